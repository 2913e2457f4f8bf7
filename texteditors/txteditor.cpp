/*
 * Implements a plain-text code editor widget with a side strip, word completion, highlighting of
 * matching parentheses and enclosing blocks, and folding. Cursor moves run through
 * updateHighlights, which restarts short timers; their handlers store the results in the extra
 * selections and in m_blocks, and the two paint routines read them back. The side strip holds no
 * logic of its own and passes its events to the editor, which works out line numbers, fold markers
 * and line selection. Folding hides text blocks in the document itself, so the loops that walk the
 * lines step over hidden runs, and it needs a document laid out by QTextDocLayout. Block numbers
 * are kept between events, so a change of document has to reset them.
 */
#include "txteditor.h"

#include "foundation/xmlparser.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

// The fold marker images live in this static library's resources, which are
// not registered until asked for. Q_INIT_RESOURCE declares a global function,
// so this stays outside any namespace.
static void initTextEditorResources()
{
    // The lambda runs when the first editor is built; later calls find the static already set and
    // do nothing.
    static const bool done = [] {
        Q_INIT_RESOURCE(texteditors);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// The characters that end a word: typing one closes the completion popup.
// The opening parenthesis and the space are not among them, so a call or a
// value can be completed right after them.
bool endsWord(QChar c)
{
    static const QString chars = QStringLiteral("~!@#$%^&*)_+{}|:\"<>?,./;'[]\\-=");
    return chars.contains(c);
}

// Adds the same delta to red, green and blue and clamps each to 0..255, so a channel near its
// limit moves less: 240 + 40 gives 255. The result is opaque, whatever the alpha of the colour
// passed in.
QColor shifted(const QColor& c, int delta)
{
    return QColor(qBound(0, c.red() + delta, 255), qBound(0, c.green() + delta, 255),
        qBound(0, c.blue() + delta, 255));
}

// The band colour of nesting level `i` of `count` enclosing blocks: the
// outermost levels are set off from the block-range colour, darker on a
// light colour and lighter on a dark one, and the innermost is the colour
// itself.
} // namespace

// Levels run from 0 to count inclusive. The test for i == count comes first, so with count 0 the
// plain base colour is returned. For a white base and count 4, level 0 has channels of 225, level
// 1 is halfway at 232, levels 2 and 3 are 240, and level 4 is 255.
QColor QTextEditor::blockLevelColor(const QColor& base, int i, int count)
{
    const bool light = base.value() > 128;
    const QColor c80 = shifted(base, light ? -30 : 40);
    const QColor c90 = shifted(base, light ? -15 : 20);
    if (i == count)
        return base;
    if (i == 0)
        return c80;
    if (i == count - 1)
        return c90;
    // count > 2 here: levels 0, count - 1 and count are handled above.
    const int f = i * (256 / (count - 2));
    // A fixed-point blend in steps of 1/256: f = 0 gives a, f = 256 gives b.
    auto mix = [f](int a, int b) { return (a * (256 - f) + b * f) / 256; };
    return QColor(qBound(0, mix(c80.red(), c90.red()), 255),
        qBound(0, mix(c80.green(), c90.green()), 255), qBound(0, mix(c80.blue(), c90.blue()), 255));
}

// ---------------------------------------------------------------------------
// QEditorExtraArea

QEditorExtraArea::QEditorExtraArea(QTextEditor* editor)
    : QWidget(editor)
    , m_editor(editor)
{
}

// The height of 0 has no effect on the strip, because the editor sets its geometry itself; the
// width comes from the same calculation that sets the viewport margin.
QSize QEditorExtraArea::sizeHint() const
{
    return QSize(m_editor->extraAreaWidth(nullptr), 0);
}

// Press, release and move go to one handler in the editor, which tells them apart by the event
// type. Positions stay in the strip's own coordinates.
void QEditorExtraArea::mousePressEvent(QMouseEvent* e)
{
    m_editor->extraAreaMouseEvent(e);
}

void QEditorExtraArea::mouseReleaseEvent(QMouseEvent* e)
{
    m_editor->extraAreaMouseEvent(e);
}

void QEditorExtraArea::mouseMoveEvent(QMouseEvent* e)
{
    m_editor->extraAreaMouseEvent(e);
}

// Sent to the viewport, so that the wheel scrolls the text while the pointer is over the strip.
void QEditorExtraArea::wheelEvent(QWheelEvent* e)
{
    QCoreApplication::sendEvent(m_editor->viewport(), e);
}

void QEditorExtraArea::leaveEvent(QEvent* e)
{
    m_editor->extraAreaLeaveEvent(e);
}

void QEditorExtraArea::paintEvent(QPaintEvent* e)
{
    m_editor->extraAreaPaintEvent(e);
}

// ---------------------------------------------------------------------------
// QTextEditor: construction, document, options

QTextEditor::QTextEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // Has to run before the first fold marker is drawn, since drawFoldingMarker loads its images
    // by resource path.
    initTextEditorResources();

    currentLineColor = QColor(Qt::yellow).lighter(160);
    blockRangeColor = palette().color(QPalette::Base);
    parenthesesFormat.setForeground(QBrush(Qt::red));
    mismatchFormat.setBackground(QBrush(Qt::magenta));
    parenthesesRangeFormat.setBackground(QBrush(QColor(Qt::magenta).lighter(190)));

    // Folding needs the text model's layout: the editor's own empty document
    // carries it too, so that no document shown here lacks it.
    m_ownDocument = new QTextDocument(this);
    // QPlainTextEdit accepts only documents whose layout derives from QPlainTextDocumentLayout, so
    // the layout is put in place before the document is shown.
    m_ownDocument->setDocumentLayout(new QTextDocLayout(m_ownDocument));
    // The base version is called by name because this class's setDocument uses m_parenTimer, which
    // is created further down.
    QPlainTextEdit::setDocument(m_ownDocument);

    m_completer = new QCompleter(this);
    // Lets the completer search by bisection, which relies on the words of a model being in
    // case-insensitive order. completerFromFile keeps them in the order of the file, so the file
    // has to supply that order.
    m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The popup keeps showing the whole word list and the typed prefix merely moves the current
    // row.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setWrapAround(false);
    m_completer->setWidget(this);
    // A completer attached with setWidget reports the chosen word but does not insert it;
    // insertCompletion does that.
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
        &QTextEditor::insertCompletion);

    m_extraArea = new QEditorExtraArea(this);
    m_extraArea->setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is down. The strip needs them for the
    // block under the pointer, the viewport for the preview of folded text.
    m_extraArea->setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(this, &QPlainTextEdit::blockCountChanged, this, &QTextEditor::slotUpdateExtraAreaWidth);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
        &QTextEditor::slotCursorPositionChanged);
    connect(this, &QPlainTextEdit::updateRequest, this, &QTextEditor::slotUpdateRequest);
    connect(this, &QPlainTextEdit::selectionChanged, this, &QTextEditor::slotSelectionChanged);

    m_parenTimer = new QTimer(this);
    // Both timers are single shots that start() sets back, so a burst of cursor moves ends in one
    // search rather than one per move.
    m_parenTimer->setSingleShot(true);
    connect(m_parenTimer, &QTimer::timeout, this, &QTextEditor::parenthesesMatchingTimeOut);
    m_blockTimer = new QTimer(this);
    m_blockTimer->setSingleShot(true);
    connect(m_blockTimer, &QTimer::timeout, this, &QTextEditor::blockHighlightTimeOut);

    // These two calls use the strip and both timers, so they have to stay after their creation.
    slotUpdateExtraAreaWidth();
    updateHighlights();
    setFrameStyle(QFrame::NoFrame);
}

QTextEditor::~QTextEditor()
{
    // The completer goes before the models, so that it does not outlive the one it is showing. The
    // models are created without a parent, which leaves qDeleteAll to free them.
    delete m_completer;
    m_completer = nullptr;
    qDeleteAll(m_models);
    m_previewTimer.stop();
    m_autoScrollTimer.stop();
}

void QTextEditor::setDocument(QTextDocument* document)
{
    // Cut for the duration of the switch: a cursor signal sent halfway would start the highlight
    // code while the block numbers still belong to the old document.
    disconnect(this, &QPlainTextEdit::cursorPositionChanged, this,
        &QTextEditor::slotCursorPositionChanged);
    m_parenTimer->stop();
    // These selections hold cursors into the old document. The current-line selection needs no
    // such step, as updateHighlights replaces it below.
    setExtraSelections(ParenthesesMatchingSelection, {});
    // Block numbers of the previous document mean nothing in the next one.
    clearVisibleFoldedBlock();
    m_blocks = QTextEditorHighlightBlocks();
    if (!document) {
        // Null means an empty editor: the widget falls back to its own document, emptied of
        // earlier text, so document() stays usable.
        m_ownDocument->clear();
        document = m_ownDocument;
    }
    QPlainTextEdit::setDocument(document);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
        &QTextEditor::slotCursorPositionChanged);
    // Called directly, because the new document can have a line count with more or fewer digits
    // than the old one.
    slotUpdateExtraAreaWidth();
    updateHighlights();
}

bool QTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    // Data that offers no format at all is turned down here and again in insertFromMimeData,
    // before the base class looks at it.
    return source && !source->formats().isEmpty() && QPlainTextEdit::canInsertFromMimeData(source);
}

void QTextEditor::insertFromMimeData(const QMimeData* source)
{
    if (source && !source->formats().isEmpty())
        QPlainTextEdit::insertFromMimeData(source);
}

int QTextEditor::displayedLineCount() const
{
    // Integer division, so a partly visible last line is not counted: a viewport of 405 pixels
    // with lines of 20 gives 20.
    return viewport()->height() / QFontMetrics(font()).height();
}

void QTextEditor::setCurrentLine(const QTextLinePos& pos)
{
    // The text may have changed since the position was saved (a reload in
    // another encoding can shorten it): stay inside what is there now.
    const QTextBlock block =
        document()->findBlockByNumber(qBound(0, pos.line, document()->blockCount() - 1));
    QTextCursor cursor(block);
    // length() includes the block separator, so length() - 1 is the column after the last
    // character. For a line "abc" the length is 4 and a saved column of 9 becomes 3.
    cursor.setPosition(block.position() + qBound(0, pos.column, block.length() - 1));
    setTextCursor(cursor);
    // Comes after setTextCursor, which scrolls to bring the cursor into view and would otherwise
    // override the saved scroll position.
    verticalScrollBar()->setValue(pos.scroll);
    m_parenTimer->start(50);
    const QTextCursor now = textCursor();
    // Sent explicitly because the cursor may already have been at this position, and then no
    // change signal follows. The point carries the line in x and the column in y, both counted
    // from 0.
    emit cursorChanged(QPoint(now.blockNumber(), now.positionInBlock()));
}

void QTextEditor::setCurrentLine(unsigned int line, QLineType type)
{
    const int count = document()->blockCount();
    // A line past the end becomes the last line. A document has at least one block, so count - 1
    // does not wrap around.
    const int l = int(qMin(line, unsigned(count - 1)));
    const int n = displayedLineCount();
    QTextCursor cursor(document());
    // A line that fits into the first screenful needs no positioning, so the cursor just goes
    // there.
    if (n > l) {
        cursor.setPosition(document()->findBlockByNumber(l).position());
        setTextCursor(cursor);
    } else {
        int offset = type == QLineTop ? n : type == QLineMiddle ? n / 2 : 0;
        int target = l + offset;
        if (target >= count) {
            offset = count - l - 1;
            target = count - 1;
        }
        cursor.setPosition(document()->findBlockByNumber(target).position());
        setTextCursor(cursor);
        if (offset != 0) {
            cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::MoveAnchor, offset);
            setTextCursor(cursor);
        }
    }
    m_parenTimer->start(50);
}

void QTextEditor::moveCursorVisible(bool ensureVisible)
{
    QTextCursor cursor = textCursor();
    // Folding can hide the block that holds the cursor. With visual navigation the step up skips
    // hidden blocks, so the cursor lands on a visible line above the fold.
    if (!cursor.block().isVisible()) {
        cursor.setVisualNavigation(true);
        cursor.movePosition(QTextCursor::Up);
        setTextCursor(cursor);
    }
    if (ensureVisible)
        ensureCursorVisible();
}

// ---------------------------------------------------------------------------
// Completion

bool QTextEditor::completerFromFile(const QString& path)
{
    // A missing or unreadable file, or one that start() does not accept, gives false and leaves
    // the loaded models as they were.
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser xml(&file);
    if (!xml.start("completion"))
        return false;

    bool inModel = false;
    QString prefix;
    QStringList words;
    // Words are gathered first and turned into a model when their list is complete. Before the
    // first model element inModel is false, and nothing is stored.
    auto store = [&] {
        if (!inModel)
            return;
        // A prefix that is already loaded is replaced, not extended. The completer is detached
        // from the old model before the delete, so that it is not left with a dangling pointer.
        if (QStringListModel* old = m_models.take(prefix)) {
            if (m_completer->model() == old)
                m_completer->setModel(nullptr);
            delete old;
        }
        m_models.insert(prefix, new QStringListModel(words));
    };
    while (!xml.reader.atEnd()) {
        if (xml.nextElem() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.reader.name();
        if (name == QLatin1String("model")) {
            // The start of a model element ends the one before it, so the previous words are
            // stored under their own prefix before prefix and words are reused.
            store();
            inModel = true;
            // Without the attribute the prefix is empty, and an empty prefix matches the end of
            // any text in keyPressEvent.
            prefix = xml.reader.attributes().value(QLatin1String("prefix")).toString();
            words.clear();
        } else if (name == QLatin1String("word") && inModel) {
            words << xml.reader.attributes().value(QLatin1String("value")).toString();
        }
    }
    // The last model has no following element to trigger its storing.
    store();
    xml.notifyError();
    // Models read before an error in the file are kept, and the result is still true.
    return true;
}

void QTextEditor::insertCompletion(const QString& completion)
{
    if (m_completer->widget() != this)
        return;
    // The number of characters still to be typed: for the prefix "get" and the word "getName" it
    // is 4, and "Name" is inserted. The letters already typed keep the case the user gave them.
    const int extra = int(completion.size() - m_completer->completionPrefix().size());
    QTextCursor tc = textCursor();
    // With nothing typed yet the cursor stands after a space: the word goes
    // there, not back before the space.
    if (!m_completer->completionPrefix().isEmpty()) {
        // One step left puts the cursor inside the typed word even when it stood just behind it,
        // so that EndOfWord finds the end of that word and not of the next one.
        tc.movePosition(QTextCursor::Left);
        tc.movePosition(QTextCursor::EndOfWord);
    }
    if (extra > 0)
        tc.insertText(completion.right(extra));
    setTextCursor(tc);
}

void QTextEditor::keyPressEvent(QKeyEvent* e)
{
    // The plain Insert key switches the overwrite mode and leaves early, so it neither hides the
    // mouse pointer nor touches the completion popup.
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    // The pointer is hidden while typing; mouseMoveEvent brings it back.
    setViewportCursor(Qt::BlankCursor);
    clearVisibleFoldedBlock();

    QAbstractItemView* popup = m_completer->popup();
    if (popup->isVisible()) {
        switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // While the popup is open these keys belong to the completer. Ignoring them lets it
            // accept or close, and keeps a newline or tab out of the text.
            e->ignore();
            return;
        default:
            break;
        }
    }

    // The text is changed first, since the code below looks at the line and the word as they are
    // after the key.
    QPlainTextEdit::keyPressEvent(e);

    const bool ctrlOrShift = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // A press of Ctrl or Shift alone, or a combination without text, leaves the popup as it is.
    if (ctrlOrShift && e->text().isEmpty())
        return;

    // The model whose prefix ends the line so far, spaces not counted; the
    // prefix must start a word of its own.
    const QTextCursor cursor = textCursor();
    // Spaces are removed on both sides of the comparison's end, so "x = " is matched as "x=" and a
    // prefix is still found after a space.
    QString text = cursor.block().text().left(cursor.positionInBlock());
    text.remove(QLatin1Char(' '));
    QStringListModel* model = nullptr;
    for (auto it = m_models.cbegin(); it != m_models.cend(); ++it) {
        const QString& prefix = it.key();
        if (!text.endsWith(prefix, Qt::CaseInsensitive))
            continue;
        // Index of the character in front of the prefix, or -1 if the prefix is the whole text.
        // For the prefix "new", "=new" is accepted, while "renew" is refused because of the letter
        // e before it.
        const qsizetype before = text.size() - prefix.size() - 1;
        if (before >= 0) {
            const QChar c = text.at(before);
            if (c.isLetter() || c.isDigit() || c == QLatin1Char('.'))
                continue;
        }
        model = it.value();
        break;
    }

    // The cursor is copied so that selecting the word does not show as a selection in the editor.
    QTextCursor word = cursor;
    word.select(QTextCursor::WordUnderCursor);
    const QString completionPrefix = word.selectedText();

    // True for a modifier such as Alt when neither Ctrl nor Shift is held with it.
    const bool otherModifier = e->modifiers() != Qt::NoModifier && !ctrlOrShift;
    // A popup that is open stays open without a matching model: once letters follow the prefix,
    // the line no longer ends with it. The test for empty text has to come before back(), which
    // needs at least one character.
    if ((!model && !popup->isVisible()) || otherModifier || e->text().isEmpty()
        || endsWord(e->text().back())) {
        popup->hide();
        return;
    }

    if (model && m_completer->model() != model)
        m_completer->setModel(model);
    // The row is reset only when the prefix changes, so a key that leaves the word alone keeps the
    // user's place in the list.
    if (completionPrefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(completionPrefix);
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    QRect cr = cursorRect();
    // The popup takes its width from this rectangle: the widest entry plus the scroll bar, so the
    // bar does not cover the words.
    cr.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(cr);
}

void QTextEditor::keyReleaseEvent(QKeyEvent* e)
{
    QPlainTextEdit::keyReleaseEvent(e);
}

// ---------------------------------------------------------------------------
// Highlights

void QTextEditor::setExtraSelections(ExtraSelectionKind kind,
    const QList<QTextEdit::ExtraSelection>& list)
{
    // The base class holds a single list, so the kinds are kept apart here and joined on a change.
    // Replacing an empty list with an empty one is skipped, which saves a repaint for each cursor
    // move without a match.
    if (list.isEmpty() && m_extraSelections[kind].isEmpty())
        return;
    m_extraSelections[kind] = list;
    QList<QTextEdit::ExtraSelection> all;
    for (const auto& l : m_extraSelections)
        all += l;
    QPlainTextEdit::setExtraSelections(all);
}

void QTextEditor::updateHighlights()
{
    // With a match on screen the search runs at the next turn of the event loop, so that an
    // outdated mark goes away quickly; otherwise it waits 50 ms for the cursor to settle.
    if (parenthesesMatching && hasFocus())
        m_parenTimer->start(m_extraSelections[ParenthesesMatchingSelection].isEmpty() ? 50 : 0);
    updateCurrentLineHighlight();
    if (highlightBlocks) {
        // Takes the block highlight back to the cursor's line, after the pointer in the side strip
        // may have moved it elsewhere.
        m_highlightBlockNumber = textCursor().blockNumber();
        m_blockTimer->start(100);
    }
}

void QTextEditor::updateCurrentLineHighlight()
{
    QList<QTextEdit::ExtraSelection> list;
    const QTextCursor cursor = textCursor();
    if (highlightCurrentLine) {
        QTextEdit::ExtraSelection sel;
        sel.format.setBackground(currentLineColor);
        sel.format.setProperty(QTextFormat::FullWidthSelection, true);
        sel.cursor = cursor;
        // The background is meant for the line and not for the selected text, so the copy of the
        // cursor drops its selection.
        sel.cursor.clearSelection();
        list << sel;
    }
    // Also called with an empty list, which removes the mark when the option has been switched
    // off.
    setExtraSelections(CurrentLineSelection, list);

    const int line = cursor.blockNumber();
    // Moves within the same line stop here: the strip and the signal depend on the line alone.
    if (line == m_reportedLine)
        return;
    auto strip = [this](const QTextBlock& b) {
        // The strip draws the number of the cursor's line in a stronger colour, so the old and the
        // new line are both repainted, over the full strip width.
        const QRect r = blockBoundingGeometry(b).translated(contentOffset()).toAlignedRect();
        m_extraArea->update(QRect(0, r.top(), m_extraArea->width(), r.height()));
    };
    // The remembered line may no longer exist after text was removed or the document changed; the
    // lookup then gives an invalid block.
    const QTextBlock old = document()->findBlockByNumber(m_reportedLine);
    if (m_reportedLine >= 0 && old.isValid())
        strip(old);
    const QTextBlock now = cursor.block();
    if (now.isValid() && now.isVisible())
        strip(now);
    // Stored before the signal, so that a receiver that moves the cursor is compared with the new
    // line.
    m_reportedLine = line;
    emit currentLineChanged(line);
}

void QTextEditor::parenthesesMatchingTimeOut()
{
    if (isReadOnly())
        return;
    // Two cursors, because each search marks its result by selecting the range in the cursor it is
    // given.
    QTextCursor back = textCursor();
    QTextCursor forward = textCursor();
    const bool b = QTextEditorBlockData::matchCursorBackward(&back);
    const bool f = QTextEditorBlockData::matchCursorForward(&forward);
    if (!b && !f) {
        setExtraSelections(ParenthesesMatchingSelection, {});
        return;
    }
    // The landed search reports a match or nothing; a mismatch would take the
    // whole range in mismatchFormat.
    QList<QTextEdit::ExtraSelection> list;
    for (const QTextCursor* c : { &back, &forward }) {
        if (!c->hasSelection())
            continue;
        QTextEdit::ExtraSelection sel;
        sel.cursor = *c;
        sel.format = parenthesesRangeFormat;
        list << sel;
        // Three selections come from one match: the range, then its first and last character on
        // top. A range from 10 to 20 marks 10..11 and 19..20 in parenthesesFormat. The order
        // matters, as later entries are drawn over earlier ones.
        const int start = c->selectionStart();
        const int end = c->selectionEnd();
        sel.format = parenthesesFormat;
        sel.cursor.setPosition(start);
        sel.cursor.setPosition(start + 1, QTextCursor::KeepAnchor);
        list << sel;
        sel.cursor.setPosition(end - 1);
        sel.cursor.setPosition(end, QTextCursor::KeepAnchor);
        list << sel;
    }
    setExtraSelections(ParenthesesMatchingSelection, list);
}

// ---------------------------------------------------------------------------
// Slots

void QTextEditor::slotUpdateExtraAreaWidth()
{
    // The viewport margin and the strip get the same width, so the text starts where the strip
    // ends. In a right-to-left layout both move to the right side.
    const int w = extraAreaWidth(nullptr);
    if (isLeftToRight())
        setViewportMargins(w, 0, 0, 0);
    else
        setViewportMargins(0, 0, w, 0);
    // The strip follows at once: it would otherwise keep its old width until
    // the next resize, and a new digit of the line numbers would be cut.
    const QRect cr = rect();
    m_extraArea->setGeometry(
        QStyle::visualRect(layoutDirection(), cr, QRect(cr.left(), cr.top(), w, cr.height())));
}

void QTextEditor::slotUpdateRequest(const QRect& r, int dy)
{
    // A scroll shifts the strip's pixels along with the text. For a repaint the same rows are
    // refreshed, except for very narrow areas such as a blinking text cursor, which change nothing
    // in the strip.
    if (dy != 0)
        m_extraArea->scroll(0, dy);
    else if (r.width() > 4)
        m_extraArea->update(0, r.y(), m_extraArea->width(), r.height());
    if (r.contains(viewport()->rect()))
        slotUpdateExtraAreaWidth();
}

void QTextEditor::slotCursorPositionChanged()
{
    updateHighlights();
    const QTextCursor c = textCursor();
    emit cursorChanged(QPoint(c.blockNumber(), c.positionInBlock()));
}

void QTextEditor::slotUpdateBlockNotify(const QTextBlock& block)
{
    // Handling the request can lead back into this slot. The flag stops that, so one change asks
    // for one previous block and does not run up the whole document.
    static bool blockRecursion = false;
    if (blockRecursion)
        return;
    blockRecursion = true;
    const QTextBlock previous = block.previous();
    // A block's fold marker depends on the line after it, so a differing state means that the
    // previous line may have to be drawn again.
    if (previous.isValid() && previous.userState() != block.userState())
        emit requestBlockUpdate(previous);
    blockRecursion = false;
}

void QTextEditor::slotSelectionChanged() {}

// ---------------------------------------------------------------------------
// Viewport events and timers

bool QTextEditor::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ContextMenu) {
        const auto* ce = static_cast<QContextMenuEvent*>(e);
        // A right click moves the cursor to the clicked place, so the menu acts there; an existing
        // selection is left alone, as is the cursor when the menu comes from the keyboard.
        if (ce->reason() == QContextMenuEvent::Mouse && !textCursor().hasSelection())
            setTextCursor(cursorForPosition(ce->pos()));
    } else if (e->type() == QEvent::ToolTip) {
        const auto* he = static_cast<QHelpEvent*>(e);
        // A help event carries no modifiers of its own.
        if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) {
            const QTextCursor c = cursorForPosition(he->pos());
            QString text;
            // A block may have no record attached, in which case the text stays empty and the tip
            // is hidden.
            if (const QTextEditorBlockData* d = QTextDocLayout::record(c.block()))
                text = d->message(c.positionInBlock());
            if (!text.isEmpty())
                QToolTip::showText(he->globalPos(), text, viewport());
            else
                QToolTip::hideText(); // a tip of another line would stay
        }
        // Reported as handled even without a message, so the base class does not show a tip of its
        // own.
        return true;
    }
    return QPlainTextEdit::viewportEvent(e);
}

void QTextEditor::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_previewTimer.timerId()) {
        // The delay has run out: the pending block becomes the shown one, and the repaint draws
        // its preview.
        m_previewShown = m_previewPending;
        m_previewPending = -1;
        m_previewTimer.stop();
        viewport()->update();
    } else if (e->timerId() == m_autoScrollTimer.timerId()) {
        const QPoint global = QCursor::pos();
        const QPoint p = m_extraArea->mapFromGlobal(global);
        const int h = m_extraArea->height() - 1;
        // The timer runs while the pointer is above or below the strip during a line selection;
        // the half it lies in gives the direction.
        verticalScrollBar()->triggerAction(p.y() < h / 2 ? QAbstractSlider::SliderSingleStepSub
                                                         : QAbstractSlider::SliderSingleStepAdd);
        // A pointer held still sends no moves, so one is made up after each scroll step to extend
        // the selection to the line that has come under it.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(global), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        extraAreaMouseEvent(&move);
        // The further outside, the faster. For a strip 200 high h is 199, and a pointer at y = 219
        // or y = -20 gives d = 19 and an interval of 13 ms. At d = 7 the formula gives 100 ms,
        // which joins up with the fixed value used for smaller distances.
        const int d = qMax(h - p.y(), p.y()) - h - 1;
        m_autoScrollTimer.start(d > 6 ? 4900 / (d * d) : 100, this);
    }
    QPlainTextEdit::timerEvent(e);
}

void QTextEditor::leaveEvent(QEvent* e)
{
    QPlainTextEdit::leaveEvent(e);
}

void QTextEditor::mouseReleaseEvent(QMouseEvent* e)
{
    QPlainTextEdit::mouseReleaseEvent(e);
}

void QTextEditor::setViewportCursor(Qt::CursorShape shape)
{
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

// ---------------------------------------------------------------------------
// Folding

void QTextEditor::toggleBlockVisible(const QTextBlock& block)
{
    // With a layout of another class there is no folding, and the call does nothing.
    auto* layout = qobject_cast<QTextDocLayout*>(document()->documentLayout());
    if (!layout)
        return;
    // The next block tells the present state: if it is hidden the block is folded, and the second
    // argument is then true and asks for unfolding.
    QTextDocLayout::doFoldOrUnfold(block, !block.next().isVisible());
    layout->requestUpdate();
    // The line count changed: the scroll bar follows only on a size change.
    emit layout->documentSizeChanged(layout->documentSize());
}

// The place of the "..." box in viewport coordinates. Painting and hit testing both use it, so the
// box reacts exactly where it is drawn. A block without laid-out lines gives an empty rectangle,
// which contains no point.
QRect QTextEditor::foldedMarkerRect(const QTextBlock& block) const
{
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return QRect();
    // The last row of a wrapped line, so that the box follows the end of the text.
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    const QRectF natural = line.naturalTextRect();
    const QPointF offset = contentOffset();
    const qreal top = blockBoundingGeometry(block).translated(offset).top() + line.y();
    const qreal left = natural.left() + natural.width() - 1 + offset.x() + 12;
    const QRectF r(left, top, fontMetrics().horizontalAdvance(QStringLiteral(" ... ")),
        natural.height() - 1);
    return r.toAlignedRect();
}

QTextBlock QTextEditor::foldedBlockAt(const QPoint& pos, QRect* box) const
{
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    qreal bottom = top + blockBoundingRect(block).height();
    const int height = viewport()->height();
    // Walks from the first visible block down to the lower edge of the viewport, adding up the
    // heights, so the cost depends on what is on screen and not on the length of the document.
    while (block.isValid() && top <= height) {
        QTextBlock next = block.next();
        // A folded block is recognised by being visible itself while the block after it is hidden.
        if (block.isVisible() && bottom >= 0 && next.isValid() && !next.isVisible()) {
            const QRect r = foldedMarkerRect(block);
            if (r.contains(pos)) {
                if (box)
                    *box = r;
                return block;
            }
            // Runs through the hidden blocks up to the last one; its successor is the next visible
            // line, whose top is the bottom of the folded line.
            block = next;
            while (block.next().isValid() && !block.next().isVisible())
                block = block.next();
            next = block.next();
        }
        block = next;
        top = bottom;
        bottom = top + blockBoundingRect(block).height();
    }
    return QTextBlock();
}

void QTextEditor::clearVisibleFoldedBlock()
{
    // A preview can be waiting for its timer or already on screen. Only the second case needs a
    // repaint.
    if (m_previewPending >= 0) {
        m_previewPending = -1;
        m_previewTimer.stop();
    }
    if (m_previewShown >= 0) {
        m_previewShown = -1;
        viewport()->update();
    }
}

int QTextEditor::visualIndent(const QTextBlock& block) const
{
    if (!block.isValid())
        return 0;
    const QString text = block.text();
    for (int i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSpace()) {
            QTextCursor c(block);
            c.setPosition(block.position() + i);
            // Measured from the laid-out text, so tabs count with their real width. A blank line
            // has no such character and gives 0.
            return cursorRect(c).x();
        }
    }
    return 0;
}

void QTextEditor::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QTextBlock b = foldedBlockAt(e->position().toPoint());
        if (b.isValid()) {
            // Only folded blocks have the box, so a click on it unfolds. The press still goes to
            // the base class, which places the cursor.
            toggleBlockVisible(b);
            viewport()->setCursor(Qt::IBeamCursor);
        }
    }
    QPlainTextEdit::mousePressEvent(e);
}

void QTextEditor::mouseMoveEvent(QMouseEvent* e)
{
    // With a button down the move belongs to a text selection, and no preview is started.
    if (e->buttons() != Qt::NoButton) {
        QPlainTextEdit::mouseMoveEvent(e);
    } else {
        const QTextBlock b = foldedBlockAt(e->position().toPoint());
        // The number of the first hidden block identifies the fold; paintEvent compares it with
        // m_previewShown. -1 means that the pointer is not on a box.
        const int n = b.isValid() ? b.next().blockNumber() : -1;
        if (n < 0) {
            clearVisibleFoldedBlock();
        } else if (n != m_previewShown) {
            m_previewPending = n;
            // Each move over a box that is not yet previewed starts the 40 ms anew, so the preview
            // appears once the pointer rests.
            m_previewTimer.start(40, this);
        }
        const bool on = n >= 0;
        // The shape is set on entering and leaving a box, not on each move.
        if (on != m_onFoldedMarker) {
            m_onFoldedMarker = on;
            viewport()->setCursor(on ? Qt::PointingHandCursor : Qt::IBeamCursor);
        }
    }
    if (viewport()->cursor().shape() == Qt::BlankCursor)
        viewport()->setCursor(Qt::IBeamCursor);
}

void QTextEditor::updateBlockHighlight()
{
    if (highlightBlocks)
        updateHighlights();
    else
        m_blocks.open.clear();
    // The bands in the text and the outline in the strip both come from m_blocks, so both widgets
    // are repainted.
    viewport()->update();
    m_extraArea->update();
}

void QTextEditor::blockHighlightTimeOut()
{
    QTextEditorHighlightBlocks found;
    QTextBlock block;
    // A negative number means that no block is to be marked: the loops below are skipped and the
    // empty result clears the old highlight.
    if (m_highlightBlockNumber >= 0) {
        block = document()->findBlockByNumber(m_highlightBlockNumber);
        // A line that opens a block counts as inside it.
        if (block.isValid() && block.next().isValid()
            && QTextDocLayout::foldingIndent(block.next()) > QTextDocLayout::foldingIndent(block))
            block = block.next();
    }
    QTextBlock closing = block;
    // Each turn finds one enclosing block and then goes on from its opening line. With indents 0 1
    // 2 2 1 0 and a start at block 2, the first turn finds 1 to 3, the second 0 to 4, and the
    // third ends the loop.
    while (block.isValid()) {
        const int level = QTextDocLayout::foldingIndent(block);
        // Climbs to the nearest line that is indented less, which is the line that opens the
        // block.
        while (block.previous().isValid() && QTextDocLayout::foldingIndent(block) >= level)
            block = block.previous();
        // The start of the document was reached at the same level, so nothing encloses this line.
        if (QTextDocLayout::foldingIndent(block) == level)
            break;
        // Opening lines are prepended and closing lines appended: open runs from the outside in,
        // close from the inside out. The innermost block is therefore open.last() with
        // close.first(), and foldBox and the strip's painting rely on this.
        found.open.prepend(block.blockNumber());
        // Goes on from the previous closing line, as an outer block cannot end before the one
        // inside it.
        while (closing.next().isValid() && QTextDocLayout::foldingIndent(closing.next()) >= level)
            closing = closing.next();
        found.close.append(closing.blockNumber());
        found.indent.prepend(qMin(visualIndent(block), visualIndent(closing)));
    }
    // The timer also fires when nothing has changed, and the comparison avoids a repaint then.
    if (found != m_blocks) {
        m_blocks = found;
        viewport()->update();
        m_extraArea->update();
    }
}

// ---------------------------------------------------------------------------
// Painting the text

void QTextEditor::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    QTextDocument* doc = document();
    const QPointF contentOff = contentOffset();
    const QRect er = e->rect();
    const QRect viewportRect = viewport()->rect();
    painter.setBrushOrigin(contentOff);

    // 1. Bands of the enclosing blocks.
    if (!m_blocks.isEmpty()) {
        const int count = int(m_blocks.indent.size());
        QTextBlock block = firstVisibleBlock();
        QPointF offset = contentOff;
        while (block.isValid()) {
            const QRectF r = blockBoundingRect(block).translated(offset);
            const int n = block.blockNumber();
            int depth = 0;
            for (int o : m_blocks.open)
                depth += o <= n;
            for (int c : m_blocks.close)
                depth -= c < n;
            if (count != 0 && depth >= 0) {
                // The bands are painted over each other from the outside in. Level 0 spans the
                // full width; each further one starts at its block's indent and ends 8 pixels
                // earlier on the right.
                for (int i = 0; i <= qMin(depth, count); ++i) {
                    const int indent = i == 0 ? 0 : m_blocks.indent.at(i - 1);
                    const QRectF band(r.left() + indent, r.top(),
                        viewportRect.width() - indent - 8 * i, r.height());
                    painter.fillRect(band, blockLevelColor(blockRangeColor, i, count));
                }
            }
            offset.ry() += r.height();
            if (offset.y() > viewportRect.height() + 5)
                break;
            block = block.next();
            // Hidden blocks count no lines, so looking up the first line number of a hidden block
            // leads to the next visible one.
            if (block.isValid() && !block.isVisible())
                block = doc->findBlockByLineNumber(block.firstLineNumber());
        }
    }

    // 2. Text, block by block.
    QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    painter.setPen(context.palette.text().color());
    const bool editable = !isReadOnly();
    const bool cursorHasSelection = textCursor().hasSelection();

    QTextBlock block = firstVisibleBlock();
    QPointF offset = contentOff;
    QTextLayout* cursorLayout = nullptr;
    QPointF cursorOffset;
    int cursorPos = 0;
    QPen cursorPen;
    QTextBlock previewBlock;
    QPointF previewOffset;

    while (block.isValid()) {
        const QRectF r = blockBoundingRect(block).translated(offset);
        QTextLayout* layout = block.layout();
        // Blocks outside the exposed rows are not drawn, but their height still counts towards the
        // offset below.
        if (r.bottom() >= er.top() && r.top() <= er.bottom()) {
            painter.setPen(context.palette.text().color());
            layout->setFont(doc->defaultFont());
            const int blpos = block.position();
            const int bllen = block.length();

            QList<QTextLayout::FormatRange> selections;
            QList<QTextLayout::FormatRange> onTop;
            for (int i = 0; i < context.selections.size(); ++i) {
                const QAbstractTextDocumentLayout::Selection& range = context.selections.at(i);
                // Positions relative to the block. They can be negative or exceed its length when
                // a selection spans several blocks.
                const int selStart = range.cursor.selectionStart() - blpos;
                const int selEnd = range.cursor.selectionEnd() - blpos;
                if (selEnd < 0 || selStart >= bllen || selEnd < selStart)
                    continue;
                QTextLayout::FormatRange o;
                o.start = selStart;
                o.length = selEnd - selStart;
                o.format = range.format;
                // The base class puts the user's own selection last in the context. It and pure
                // underlines are drawn after the rest, so that coloured backgrounds do not hide
                // them.
                const bool cursorSelection =
                    i == context.selections.size() - 1 && cursorHasSelection;
                const bool underlineOnly = !o.format.hasProperty(QTextFormat::ForegroundBrush)
                    && o.format.underlineStyle() != QTextCharFormat::NoUnderline
                    && o.format.background() == QBrush(Qt::NoBrush);
                (cursorSelection || underlineOnly ? onTop : selections).append(o);
            }
            selections += onTop;

            // Painted before the text, and just for the row of a wrapped line that holds the
            // cursor.
            if (highlightCurrentLine && block == textCursor().block()) {
                const QTextLine line =
                    layout->lineForTextPosition(textCursor().position() - blpos);
                if (line.isValid()) {
                    QRectF lr = line.rect();
                    lr.moveTop(lr.top() + r.top());
                    lr.setLeft(0);
                    lr.setRight(viewportRect.width() - contentOff.x());
                    painter.fillRect(lr, currentLineColor);
                }
            }

            const bool drawCursor =
                context.cursorPosition >= blpos && context.cursorPosition < blpos + bllen;
            // In overwrite mode the cursor is a filled box over a character. It is painted here,
            // ahead of the text, so that the character can be drawn on top of it.
            const bool drawCursorAsBlock = drawCursor && overwriteMode();
            if (drawCursorAsBlock) {
                const int p = context.cursorPosition - blpos;
                const QTextLine line = layout->lineForTextPosition(p);
                if (line.isValid()) {
                    qreal x = line.cursorToX(p);
                    qreal w;
                    bool tab = false;
                    if (p < line.textStart() + line.textLength()) {
                        w = line.cursorToX(p + 1) - x;
                        if (block.text().at(p) == QLatin1Char('\t')) {
                            tab = true;
                            const qreal space =
                                QFontMetricsF(layout->font()).horizontalAdvance(QLatin1Char(' '));
                            // On a tab the box is cut to the width of one space at the tab's right
                            // end: a tab of 32 with a space of 8 moves x by 24.
                            if (w > space) {
                                x += w - space;
                                w = space;
                            }
                        }
                    } else {
                        // Behind the last character there is nothing to measure, so the box is as
                        // wide as a space.
                        w = QFontMetrics(layout->font()).horizontalAdvance(QLatin1Char(' '));
                    }
                    QRectF box = line.rect();
                    box.moveTop(box.top() + r.top());
                    box.moveLeft(r.left() + x);
                    box.setWidth(w);
                    painter.fillRect(box, palette().text());
                    // The covered character is drawn again in the background colour to stay
                    // readable on the box. A tab has nothing to draw.
                    if (!tab) {
                        QTextLayout::FormatRange o;
                        o.start = p;
                        o.length = 1;
                        o.format.setForeground(palette().base());
                        selections.append(o);
                    }
                }
            }

            layout->draw(&painter, offset, selections, er);

            if ((drawCursor && !drawCursorAsBlock)
                || (editable && context.cursorPosition < -1
                    && !layout->preeditAreaText().isEmpty())) {
                // The line cursor is only noted here and drawn in step 5, after the text and the
                // fold boxes.
                cursorLayout = layout;
                cursorOffset = offset;
                // Values below -1 encode a place in text still being composed by an input method:
                // -2 is its start and -5 is three characters further on.
                cursorPos = context.cursorPosition < -1
                    ? layout->preeditAreaPosition() - (context.cursorPosition + 2)
                    : context.cursorPosition - blpos;
                cursorPen = painter.pen();
            }
        }
        offset.ry() += r.height();
        if (offset.y() > viewportRect.height())
            break;
        block = block.next();
        if (block.isValid() && !block.isVisible()) {
            // The fold under the pointer is recognised by its first hidden block. The offset at
            // this moment is the lower edge of the folded line, where the preview has to begin.
            if (block.blockNumber() == m_previewShown) {
                previewBlock = block;
                previewOffset = offset + QPointF(0, 1);
            }
            block = doc->findBlockByLineNumber(block.firstLineNumber());
        }
    }

    // 3. Below the last line.
    painter.setPen(context.palette.text().color());
    // Reached with an invalid block when the text ends above the lower edge; the rest of the
    // exposed area then gets the window colour.
    if (backgroundVisible() && !block.isValid() && offset.y() <= er.bottom()
        && (centerOnScroll() || verticalScrollBar()->maximum() == verticalScrollBar()->minimum())) {
        painter.fillRect(QRect(QPoint(er.left(), int(offset.y())), er.bottomRight()),
            palette().window());
    }

    // 4. Markers of folded blocks.
    {
        QTextBlock b = firstVisibleBlock();
        qreal top = blockBoundingGeometry(b).translated(contentOff).top();
        qreal bottom = top + blockBoundingRect(b).height();
        const QTextCursor cursor = textCursor();
        const int selStart = cursor.selectionStart();
        const int selEnd = cursor.selectionEnd();
        const bool hasSelection = cursor.hasSelection();
        while (b.isValid() && top <= er.bottom()) {
            const QTextBlock next = b.next();
            QTextBlock nextVisible = next;
            if (next.isValid() && !next.isVisible()) {
                nextVisible = doc->findBlockByLineNumber(next.firstLineNumber());
                while (nextVisible.isValid() && !nextVisible.isVisible())
                    nextVisible = nextVisible.next();
            }
            if (b.isVisible() && bottom >= er.top() && next.isValid() && !next.isVisible()) {
                const QRect box = foldedMarkerRect(b);
                // The box is shown as selected when the selection covers the start of the hidden
                // text.
                const bool selected =
                    hasSelection && next.position() >= selStart && next.position() < selEnd;
                if (selected) {
                    painter.save();
                    painter.setBrush(palette().highlight());
                }
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setPen(Qt::gray);
                // Moves the lines to pixel centres, so that the one-pixel frame stays sharp under
                // antialiasing. The shift is undone before the dots are drawn.
                painter.translate(.5, .5);
                painter.drawRoundedRect(box.adjusted(0, 0, 0, -1), 2, 2, Qt::AbsoluteSize);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.translate(-.5, -.5);
                if (selected)
                    painter.setPen(palette().highlightedText().color());
                painter.drawText(box, Qt::AlignCenter, QStringLiteral("..."));
                if (selected)
                    painter.restore();
            }
            b = nextVisible;
            // The hidden run in between takes no height, so the next visible line begins where
            // this one ends.
            top = bottom;
            bottom = top + blockBoundingRect(b).height();
        }
    }

    // 5. The text cursor.
    if (cursorLayout) {
        painter.setPen(cursorPen);
        cursorLayout->drawCursor(&painter, cursorOffset, cursorPos, cursorWidth());
    }

    // 6. The preview of a folded block.
    if (previewBlock.isValid())
        drawCollapsedBlockPopup(painter, previewBlock, previewOffset, er);
}

void QTextEditor::drawCollapsedBlockPopup(QPainter& painter, const QTextBlock& block,
    QPointF offset, const QRect& clip)
{
    // Works in two passes over the hidden run: the first adds up the height and finds the widest
    // line, the second draws the text on the frame of that size.
    const int margin = int(document()->documentMargin());
    qreal width = 0;
    qreal height = 0;
    // Hidden blocks have no height: each is shown for a moment to be
    // measured and drawn, and hidden again before anything else runs.
    for (QTextBlock b = block; b.isValid() && !b.isVisible(); b = b.next()) {
        b.setVisible(true);
        // A visible block needs a line count of at least 1, even if its layout has no lines yet.
        b.setLineCount(qMax(1, b.layout()->lineCount()));
        height += blockBoundingRect(b).height();
        const QTextLayout* layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            width = qMax(width, layout->lineAt(i).naturalTextWidth() + 2 * margin);
        // Both values go back to those of a hidden block. A count left above 0 would shift the
        // lookups by line number that step over folds.
        b.setVisible(false);
        b.setLineCount(0);
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(.5, .5);
    painter.setPen(Qt::gray);
    painter.setBrush(palette().base());
    painter.drawRoundedRect(QRectF(offset, QSizeF(width, height)), 2, 2, Qt::AbsoluteSize);
    painter.restore();

    for (QTextBlock b = block; b.isValid() && !b.isVisible(); b = b.next()) {
        b.setVisible(true);
        b.setLineCount(qMax(1, b.layout()->lineCount()));
        // Read while the block is visible, because it would be 0 once hidden.
        const qreal h = blockBoundingRect(b).height();
        b.layout()->draw(&painter, offset, {}, clip);
        b.setVisible(false);
        b.setLineCount(0);
        offset.ry() += h;
    }
}

// ---------------------------------------------------------------------------
// Side area

void QTextEditor::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = rect();
    m_extraArea->setGeometry(QStyle::visualRect(layoutDirection(), cr,
        QRect(cr.left(), cr.top(), extraAreaWidth(nullptr), cr.height())));
}

void QTextEditor::changeEvent(QEvent* e)
{
    QPlainTextEdit::changeEvent(e);
    // The strip's widths follow the font.
    if (e->type() == QEvent::FontChange)
        slotUpdateExtraAreaWidth();
}

// An even spacing grows by 1 and an odd one by 2: 16 gives 17 and 17 gives 19.
int QTextEditor::foldBoxWidth(int lineSpacing)
{
    // Odd, so that the marker and the block outline have a middle pixel.
    return lineSpacing + lineSpacing % 2 + 1;
}

int QTextEditor::foldBoxWidth(const QFontMetrics& fm)
{
    return foldBoxWidth(fm.lineSpacing());
}

// With the markers switched off the column has no width, and the calculations that subtract it
// need no case of their own.
int QTextEditor::foldColumnWidth() const
{
    return foldMarkersVisible ? foldBoxWidth(m_extraArea->fontMetrics()) : 0;
}

int QTextEditor::extraAreaWidth(int* markWidth) const
{
    if (markWidth)
        *markWidth = 0;
    const QFontMetrics fm = m_extraArea->fontMetrics();
    int width = 0;
    if (lineNumbersVisible) {
        int digits = 2;
        int m = qMax(1, blockCount());
        // Room for at least two digits, so short files do not change the width at the tenth line.
        // 1500 blocks shrink to 150 and 15, which makes four digits.
        while (m > 99) {
            m /= 10;
            ++digits;
        }
        width += fm.horizontalAdvance(QLatin1Char('9')) * digits;
    }
    width += 2 + 4;
    width += foldColumnWidth();
    return width;
}

QRect QTextEditor::foldBox()
{
    // The outline of the innermost highlighted block within the fold column, in strip coordinates.
    // It is empty when nothing is highlighted or when a remembered line no longer exists.
    if (m_blocks.isEmpty() || m_highlightBlockNumber < 0)
        return QRect();
    const QTextBlock open = document()->findBlockByNumber(m_blocks.open.last());
    const QTextBlock close = document()->findBlockByNumber(m_blocks.close.first());
    if (!open.isValid() || !close.isValid())
        return QRect();
    const int fw = foldColumnWidth();
    const QPointF off = contentOffset();
    const int top = int(blockBoundingGeometry(open).translated(off).top());
    const int bottom = int(blockBoundingGeometry(close).translated(off).bottom());
    return QRect(m_extraArea->width() - fw, top, fw, bottom - top);
}

void QTextEditor::drawFoldingMarker(QPainter* painter, const QPalette&, const QRect& rect,
    bool expanded, bool, bool) const
{
    // The image is scaled into a square as wide as the given rectangle, or 9 pixels if that is 8
    // or less.
    const int side = rect.width() <= 8 ? 9 : rect.width();
    QRect box(rect.topLeft(), QSize(side, side));
    // The offset a style may ask for: only the Mac style exists in Qt 6.
    if (QLatin1String(style()->metaObject()->className()) == QLatin1String("QMacStyle"))
        box.translate(-1, 0);
    const QPixmap image(expanded ? QStringLiteral(":/imgs/Imgs/contract.png")
                                 : QStringLiteral(":/imgs/Imgs/expand.png"));
    painter->drawPixmap(box, image);
}

void QTextEditor::extraAreaPaintEvent(QPaintEvent* e)
{
    QPalette pal = palette();
    // The colours stay those of an active window when the window loses the focus.
    pal.setCurrentColorGroup(QPalette::Active);
    QPainter painter(m_extraArea);
    const QFontMetrics fm = m_extraArea->fontMetrics();
    const QTextCursor cursor = textCursor();
    const int selStart = cursor.selectionStart();
    const int selEnd = cursor.selectionEnd();
    const bool hasSelection = cursor.hasSelection();
    const int fw = foldColumnWidth();
    const int numberWidth = m_extraArea->width() - fw;
    const QRect er = e->rect();

    painter.fillRect(er, pal.color(QPalette::Base));
    painter.fillRect(er.intersected(QRect(0, er.top(), numberWidth, er.height())),
        pal.color(QPalette::Base).darker(115));

    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    // The loop begins by taking bottom as the new top, so both start out equal.
    qreal bottom = top;

    const int start = m_blocks.isEmpty() ? -1 : m_blocks.open.last();
    const int end = m_blocks.isEmpty() ? -1 : m_blocks.close.first();
    // If the closing line is folded away, the outline ends at its opening line instead.
    const bool endVisible = end >= 0 && document()->findBlockByNumber(end).isVisible();

    while (block.isValid() && top <= er.bottom()) {
        top = bottom;
        const qreal height = blockBoundingRect(block).height();
        bottom = top + height;
        const QTextBlock next = block.next();
        QTextBlock nextVisible = next;
        int nextNumber = number + 1;
        // Jumps over the folded lines and takes the number from the block found, so the numbering
        // shows the gap.
        if (next.isValid() && !next.isVisible()) {
            nextVisible = document()->findBlockByLineNumber(next.firstLineNumber());
            nextNumber = nextVisible.blockNumber();
        }

        if (bottom >= er.top()) {
            if (foldMarkersVisible) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing, false);
                const QTextEditorBlockData* nextData = QTextDocLayout::record(next);
                // A marker belongs to a line whose successor is indented deeper. Without a record
                // for the next block there is none.
                const bool drawBox =
                    nextData && QTextDocLayout::foldingIndent(block) < nextData->foldingIndent;
                const bool active = number == start;
                const bool drawEnd = number == end || (active && !endVisible);
                const bool hovered = start >= 0 && start <= number && number <= end;
                const int b = fw;
                if (hovered) {
                    const int itop = qRound(top);
                    const int ibottom = qRound(bottom);
                    painter.save();
                    painter.setRenderHint(QPainter::Antialiasing, false);
                    painter.setPen(Qt::gray);
                    // The outline runs down the middle of the column. It starts halfway down the
                    // opening line, below the marker, and ends halfway down the closing one with a
                    // short tick to the right.
                    const int x = numberWidth - 1 + b / 2;
                    painter.drawLine(x, itop + (active ? b / 2 : 0), x,
                        ibottom - (drawEnd ? b / 2 : 0));
                    if (drawEnd)
                        painter.drawLine(x, ibottom - b / 2, x + (b / 2) / 2, ibottom - b / 2);
                    painter.restore();
                }
                if (drawBox) {
                    // Centres the marker: a column of 17 gives s = 4 and a box of 9, with 4 pixels
                    // left on each side.
                    const int s = b / 4;
                    const QRect box(numberWidth + s, int(top) + s, 2 * s + 1, 2 * s + 1);
                    drawFoldingMarker(&painter, pal, box, next.isVisible(), active, hovered);
                }
                painter.restore();
            }
            if (lineNumbersVisible) {
                const int bpos = block.position();
                // A selection that merely ends at the start of a line does
                // not mark it; the cursor's line always counts when nothing
                // is selected.
                const bool selected = (selStart < bpos + block.length() && selEnd > bpos)
                    || (!hasSelection && cursor.position() == bpos);
                QColor color = pal.color(QPalette::WindowText);
                // Numbers outside the selection and the cursor's line are dimmed through their
                // alpha.
                if (!selected)
                    color.setAlpha(100);
                painter.setPen(color);
                painter.drawText(QRectF(0, top, numberWidth - 4, height),
                    Qt::AlignRight | Qt::AlignTop, QString::number(number + 1));
            }
        }
        block = nextVisible;
        number = nextNumber;
    }
}

void QTextEditor::extraAreaMouseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // The strip and the viewport share the same top, so the height of the pointer in the strip
    // finds the line beside it.
    const QTextCursor cursor = cursorForPosition(QPoint(0, pos.y()));
    const int fw = foldColumnWidth();
    const int areaWidth = m_extraArea->width();
    const bool onFoldColumn = foldMarkersVisible && pos.x() > areaWidth - fw;

    if (foldMarkersVisible && e->type() == QEvent::MouseMove && e->buttons() == Qt::NoButton) {
        const int old = m_highlightBlockNumber;
        // Over the fold column the highlight follows the pointer; elsewhere it returns to the
        // cursor's line, or is cleared if highlightBlocks is off.
        m_highlightBlockNumber = -1;
        if (pos.x() > areaWidth - fw)
            m_highlightBlockNumber = cursor.blockNumber();
        else if (highlightBlocks)
            m_highlightBlockNumber = textCursor().blockNumber();
        // The first outline appears after 120 ms, so that crossing the strip does not make it
        // flicker. Once one is shown, the next follows at once.
        if (old != m_highlightBlockNumber)
            m_blockTimer->start(m_blocks.isEmpty() ? 120 : 0);
    }

    if (e->type() == QEvent::MouseMove) {
        const Qt::CursorShape shape = pos.x() <= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor;
        if (m_extraArea->cursor().shape() != shape)
            m_extraArea->setCursor(shape);
    }

    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        if (e->button() != Qt::LeftButton)
            return;
        if (onFoldColumn) {
            const QTextBlock block = cursor.block();
            // A click beside a folded line unfolds it. Otherwise a click inside the outline folds
            // the innermost highlighted block; a rectangle that contains the point also proves
            // that m_blocks.open is not empty.
            if (block.next().isValid() && !block.next().isVisible()) {
                toggleBlockVisible(block);
                // Folding may just have hidden the line with the cursor.
                moveCursorVisible(false);
            } else if (foldBox().contains(pos)) {
                toggleBlockVisible(document()->findBlockByNumber(m_blocks.open.last()));
                moveCursorVisible(false);
            }
        } else if (lineNumbersVisible && pos.x() > 0) {
            QTextCursor selection = cursor;
            selection.setVisualNavigation(true);
            // Remembers the line on which the selection began; a value of 0 or more means that a
            // drag is under way.
            m_selectionAnchor = selection.blockNumber();
            selection.movePosition(QTextCursor::StartOfBlock);
            // The selection takes in the line break by ending at the start of the next line. The
            // last line has no next one, so it is selected up to its end.
            if (!selection.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
                selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            setTextCursor(selection);
        }
        return;
    }

    if (m_selectionAnchor < 0)
        return;
    if (e->type() == QEvent::MouseMove) {
        const QTextBlock anchor = document()->findBlockByNumber(m_selectionAnchor);
        const QTextBlock target = cursor.block();
        // The start of the block after `b`, or the end of the text after the
        // last block.
        auto after = [](const QTextBlock& b) {
            const QTextBlock n = b.next();
            return n.isValid() ? n.position() : b.position() + b.length() - 1;
        };
        QTextCursor selection(document());
        selection.setVisualNavigation(true);
        if (target.blockNumber() < m_selectionAnchor) {
            selection.setPosition(after(anchor));
            selection.setPosition(target.position(), QTextCursor::KeepAnchor);
        } else {
            selection.setPosition(anchor.position());
            selection.setPosition(after(target), QTextCursor::KeepAnchor);
        }
        setTextCursor(selection);
        // Scrolling starts when the pointer leaves the strip above or below and stops when it
        // returns. A running timer is left alone, since timerEvent sets its pace from the
        // distance.
        if (pos.y() >= 0 && pos.y() <= m_extraArea->height())
            m_autoScrollTimer.stop();
        else if (!m_autoScrollTimer.isActive())
            m_autoScrollTimer.start(100, this);
    } else {
        // Other events that get this far, such as the release of the button, end the drag.
        m_autoScrollTimer.stop();
        m_selectionAnchor = -1;
    }
}

void QTextEditor::extraAreaLeaveEvent(QEvent*)
{
    // Leaving is treated as a move without a button to a point outside the fold column, so the
    // highlight goes back to the cursor's line or disappears.
    const QPointF local(-1, -1);
    QMouseEvent move(QEvent::MouseMove, local, m_extraArea->mapToGlobal(local), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    extraAreaMouseEvent(&move);
}
