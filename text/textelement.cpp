#include "text/textelement.h"

#include "foundation/tokenizer.h"
#include "text/doclayout.h"

#include <QTextDocument>
#include <QVarLengthArray>

#include <algorithm>

QList<QTextElementReg*> QElementTextEditor::regElems;
int QElementTextEditor::regGeneration = 0;

namespace {

qint64 kindKey(unsigned int type, QTextElementSubType subType)
{
    return qint64(qint32(type)) | (qint64(subType) << 32);
}

QTextElement* elementOf(const QTextBlock& block)
{
    const QTextEditorBlockData* d = QTextDocLayout::record(block);
    return d ? d->element : nullptr;
}

// The stop test of next()/previous(): true when `e` ends the walk.
bool stops(const QTextElement* e, unsigned int stop)
{
    const unsigned int s = stop & 0x7fffffffu;
    if (s == 0)
        return false;
    const unsigned int common = e->type() & s;
    return (stop & 0x80000000u) ? common != 0 : common == s;
}

// Every element pool of the process. Made by the first pool and so gone
// only after the last.
QList<QElementPoolBase*>& elementPools()
{
    static QList<QElementPoolBase*> pools;
    return pools;
}

} // namespace

// QElementPoolBase ---------------------------------------------------------

QElementPoolBase::QElementPoolBase()
{
    elementPools().append(this);
}

QElementPoolBase::~QElementPoolBase()
{
    elementPools().removeOne(this);
}

void QElementPoolBase::flushGivenBackBy(const QElementTextEditor* editor)
{
    for (QElementPoolBase* pool : std::as_const(elementPools()))
        pool->flushOwnedBy(editor);
}

bool validFirstChar(unsigned int code, QChar c)
{
    const char16_t u = c.unicode();
    const char16_t c1 = (code >> 8) & 0xff;
    const char16_t c2 = (code >> 16) & 0xff;
    const char16_t c3 = (code >> 24) & 0xff;
    // Rules 6 to 8 name upper-case letters and accept their lower-case forms.
    auto either = [u](char16_t k) { return u == k || u == k + 32; };
    switch (code & 0xff) {
    case 1:
        return true;
    case 2:
        return c.isDigit() || u == '-';
    case 3:
        return u == c1;
    case 4:
        return u == c1 || u == c2;
    case 5:
        return u == c1 || u == c2 || u == c3;
    case 6:
        return either(c1);
    case 7:
        return either(c1) || either(c2);
    case 8:
        return either(c1) || either(c2) || either(c3);
    default:
        return false;
    }
}

// QElementTextCursor -------------------------------------------------------

QElementTextCursor::QElementTextCursor(QElementTextEditor* e)
    : QTextCursor(e->document())
    , editor(e)
{
}

// The document's own notice of the edit is ignored: the edit is parsed here at
// once. The removed count is one more than the selection, so that it is never
// 0 and the parse always looks for elements whose lines went away.
void QElementTextCursor::insertText(const QString& text)
{
    const int start = selectionStart();
    const int end = selectionEnd();
    ++editor->m_suppress;
    QTextCursor::insertText(text);
    --editor->m_suppress;
    editor->noteUndoState();
    editor->contentsChanged(start, end + 1 - start, int(text.size()));
}

void QElementTextCursor::removeSelectedText()
{
    const int start = selectionStart();
    const int end = selectionEnd();
    ++editor->m_suppress;
    QTextCursor::removeSelectedText();
    --editor->m_suppress;
    editor->noteUndoState();
    editor->contentsChanged(start, end + 1 - start, 0);
}

// QTextElement -------------------------------------------------------------

void QTextElement::remove(bool all)
{
    QElementTextCursor c = all ? selectAll() : select();
    c.removeSelectedText();
}

void QTextElement::release()
{
    ++uses;
    givenBackBy = editor;
    clean();
    if (prevElement)
        prevElement->nextElement = nextElement;
    if (nextElement)
        nextElement->prevElement = prevElement;
    if (editor && editor->m_first == this)
        editor->m_first = nextElement;
    editor = nullptr;
    prevElement = nullptr;
    nextElement = nullptr;
    block = QTextBlock();
}

int QTextElement::startPosition() const
{
    return editor->document()->findBlockByNumber(firstLine()).position();
}

int QTextElement::endPosition() const
{
    const QTextDocument* doc = editor->document();
    const QTextBlock b = doc->findBlockByNumber(lastLine());
    if (!b.isValid())
        return doc->characterCount() - 1;
    return b.position() + b.length();
}

QElementTextCursor QTextElement::select() const
{
    QElementTextCursor c = editor->cursor();
    // The character count is past the last position the cursor accepts; left
    // as it is, the selection would stay empty and remove() do nothing.
    const int end = std::min(endPosition(), editor->document()->characterCount() - 1);
    c.setPosition(startPosition());
    c.setPosition(end, QTextCursor::KeepAnchor);
    return c;
}

QElementTextCursor QTextElement::selectAll() const
{
    return select();
}

QTextElement* QTextElement::previousValid() const
{
    QTextElement* e = prevElement;
    while (e && !e->valid)
        e = e->prevElement;
    return e;
}

QTextElement* QTextElement::nextValid() const
{
    QTextElement* e = nextElement;
    while (e && !e->valid)
        e = e->nextElement;
    return e;
}

QTextElement* QTextElement::next(unsigned int mask, unsigned int stop) const
{
    for (QTextElement* e = nextElement; e; e = e->nextElement) {
        if (!e->valid)
            continue;
        if ((e->type() & mask) == mask)
            return e;
        if (stops(e, stop))
            return nullptr;
    }
    return nullptr;
}

QTextElement* QTextElement::previous(unsigned int mask, unsigned int stop) const
{
    for (QTextElement* e = prevElement; e; e = e->prevElement) {
        if (!e->valid)
            continue;
        if ((e->type() & mask) == mask)
            return e;
        if (stops(e, stop))
            return nullptr;
    }
    return nullptr;
}

QTextElement* QTextElement::next(unsigned int mask, QTextElementSubType sub) const
{
    for (QTextElement* e = nextElement; e; e = e->nextElement)
        if (e->valid && (e->type() & mask) == mask && e->subType() == sub)
            return e;
    return nullptr;
}

QTextElement* QTextElement::previous(unsigned int mask, QTextElementSubType sub) const
{
    for (QTextElement* e = prevElement; e; e = e->prevElement)
        if (e->valid && (e->type() & mask) == mask && e->subType() == sub)
            return e;
    return nullptr;
}

void QTextElement::changeText(const QString& text, bool parse)
{
    QElementTextCursor c = editor->cursor();
    c.setPosition(block.position());
    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    if (!parse)
        ++editor->m_suppress;
    c.insertText(text);
    if (!parse)
        --editor->m_suppress;
}

// QElementTextEditor -------------------------------------------------------

QElementTextEditor::QElementTextEditor(bool parse)
    : QFileWatchObject(nullptr)
    , m_document(new QTextDocument(nullptr))
{
    if (parse)
        connect(
            m_document, &QTextDocument::contentsChange, this, &QElementTextEditor::documentChanged);
    connect(m_document, &QTextDocument::undoCommandAdded, this, [this]() { m_stepRecorded = true; });
    m_document->setDocumentLayout(new QTextDocLayout(m_document));
    m_cursor = QElementTextCursor(this);
    m_suppress = 0;
}

QElementTextEditor::~QElementTextEditor()
{
    letFollowersGo();
    while (m_first)
        m_first->release();
    delete m_document;
}

void QElementTextEditor::letFollowersGo()
{
    while (!m_followers.isEmpty())
        m_followers.takeLast()->documentEnding(this);
}

void QElementTextEditor::endElements()
{
    letFollowersGo();
    while (m_first)
        m_first->release();
    // A script's value kept on anything this document gave back, now or
    // before, watches the element itself and refuses it once it is deleted.
    QElementPoolBase::flushGivenBackBy(this);
}

void QElementTextEditor::addFollower(QElementFollower* follower)
{
    if (!m_followers.contains(follower))
        m_followers.append(follower);
}

void QElementTextEditor::removeFollower(QElementFollower* follower)
{
    m_followers.removeOne(follower);
}

void QElementTextEditor::beginChange()
{
    ++m_depth;
    m_pendingCountChanged = false;
    m_cursor.beginEditBlock();
}

void QElementTextEditor::endChange()
{
    // The document reports the block's edits once more as it closes; they
    // were parsed one by one already.
    ++m_suppress;
    m_cursor.endEditBlock();
    --m_suppress;
    noteUndoState();
    if (--m_depth == 0)
        emit updated(m_pendingCountChanged);
}

void QElementTextEditor::joinChange()
{
    if (m_depth > 0) {
        beginChange();
        return;
    }
    ++m_depth;
    m_pendingCountChanged = false;
    m_cursor.joinPreviousEditBlock();
}

void QElementTextEditor::noteUndoState()
{
    m_undoSteps = m_document->availableUndoSteps();
    m_stepRecorded = false;
}

void QElementTextEditor::documentChanged(int position, int charsRemoved, int charsAdded)
{
    // The document tells no undo from an edit; its undo count does. An edit
    // records a step or joins the last one, so the count never falls and
    // rises only with a recorded step; undo and redo move it without one. A
    // reset of the text (a file read) empties the history, undo and redo
    // alike.
    const int undo = m_document->availableUndoSteps();
    const bool replaying = !m_stepRecorded && undo != m_undoSteps
        && (undo > m_undoSteps || m_document->isRedoAvailable());
    const bool outer = m_replaying;
    m_replaying = replaying;
    contentsChanged(position, charsRemoved, charsAdded);
    m_replaying = outer;
    noteUndoState();
}

void QElementTextEditor::insertBefore(QTextElement* element, const QString& text, bool ownLine)
{
    const int line = !element ? 0 : ownLine ? element->block.blockNumber() : element->firstLine();
    if (line > 0) {
        m_cursor.setPosition(m_document->findBlockByNumber(line).position() - 1);
        m_cursor.insertText(QLatin1Char('\n') + text);
    } else {
        m_cursor.setPosition(0);
        m_cursor.insertText(text + QLatin1Char('\n'));
    }
}

void QElementTextEditor::insertAfter(QTextElement* element, const QString& text, bool ownLine)
{
    const int count = m_document->characterCount();
    int position = count - 1;
    if (element && ownLine) {
        position = element->block.position() + element->block.length() - 1;
    } else if (element) {
        position = std::min(count, element->endPosition()) - 1;
        // A group that reaches the end of the document ends one past its last
        // line. When that line is empty the position above is the end of the
        // text before it; otherwise it would split the last line.
        if (element->lastLine() >= m_document->blockCount() && m_document->lastBlock().length() > 1)
            position = count - 1;
    }
    m_cursor.setPosition(position);
    m_cursor.insertText(QLatin1Char('\n') + text);
}

void QElementTextEditor::insert(const QString& text)
{
    m_cursor.movePosition(QTextCursor::End);
    m_cursor.insertText(QLatin1Char('\n') + text);
}

void QElementTextEditor::enableElement(
    bool enable, QTextElementType type, QTextElementSubType subType)
{
    m_enabled[kindKey(type, subType)] += enable ? 1 : -1;
    m_enabledGeneration = -1;
}

bool QElementTextEditor::isEnabled(unsigned int type, QTextElementSubType subType) const
{
    return m_enabled.value(kindKey(type, subType)) > 0;
}

void QElementTextEditor::registerElement(QTextElementReg* reg)
{
    regElems.append(reg);
    ++regGeneration;
}

void QElementTextEditor::release()
{
    while (!regElems.isEmpty())
        delete regElems.takeFirst();
    ++regGeneration;
}

void QElementTextEditor::updateInternal(QList<QTextElementChange>& changes)
{
    emit update(this, changes);
}

// Every line is offered to the kinds this document parses; working them out
// once per change of the registry or of the enabled kinds spares a map look-up
// for each registered kind on each line.
const QList<QTextElementReg*>& QElementTextEditor::enabledKinds()
{
    if (m_enabledGeneration != regGeneration) {
        m_enabledKinds.clear();
        for (QTextElementReg* reg : std::as_const(regElems))
            if (isEnabled(reg->type(), reg->subType()))
                m_enabledKinds.append(reg);
        m_enabledGeneration = regGeneration;
    }
    return m_enabledKinds;
}

QTextElementReg* QElementTextEditor::regMatch(
    const QTextBlock& block, QTokenizer* tk, int token, QList<QTextToken>& tokens)
{
    QString text = token ? tk->getTokenString() : QString();
    const QChar first = text.isEmpty() ? QChar() : text.at(0);

    QVarLengthArray<QTextElementReg*, 32> candidates;
    if (token || tk->hasComment())
        for (QTextElementReg* reg : enabledKinds())
            if (validFirstChar(reg->beginsWith(), first))
                candidates.append(reg);

    // Candidates are offered each token from the last to the first, so a
    // refusal can be dropped in place.
    auto offer = [&candidates](unsigned int index, const QTextToken& t) {
        for (qsizetype i = candidates.size() - 1; i >= 0; --i)
            if (!candidates[i]->matchToken(index, t))
                candidates.remove(i);
    };

    unsigned int index = 0;
    while (token && !candidates.isEmpty()) {
        const int column = tk->getColumn() - int(text.size());
        tokens.append(QTextToken { token, column, text });
        offer(index++, tokens.last());
        if (candidates.isEmpty())
            break;
        token = tk->getToken();
        text = token ? tk->getTokenString() : QString();
    }
    if (candidates.isEmpty())
        return nullptr;

    // A comment takes part only above a group header, so that a comment line
    // can name the group below it. Empty lines are looked through; a line of
    // blanks is not.
    if (tk->hasComment()) {
        QTextBlock b = block.next();
        while (b.isValid() && b.length() <= 1)
            b = b.next();
        if (b.isValid() && m_document->characterAt(b.position()) == QLatin1Char('[')) {
            tokens.append(QTextToken { tokEndOfLine, 0, tk->getComment() });
            offer(index++, tokens.last());
        }
    }
    offer(index, QTextToken { tokEndOfLine, 0, QString() });

    if (tokens.isEmpty() || candidates.isEmpty())
        return nullptr;
    return candidates.first();
}

void QElementTextEditor::linkAfter(QTextElement* e, QTextElement* last)
{
    if (!last) {
        e->prevElement = nullptr;
        e->nextElement = m_first;
        if (m_first)
            m_first->prevElement = e;
        m_first = e;
    } else {
        e->prevElement = last;
        e->nextElement = last->nextElement;
        if (last->nextElement)
            last->nextElement->prevElement = e;
        last->nextElement = e;
    }
}

int QElementTextEditor::processBlock(
    const QTextBlock& block, QTextElement*& last, QList<QTextElementChange>& changes)
{
    QTextEditorBlockData* data = QTextDocLayout::ensureRecord(block);
    QTextElement* old = data->element;

    QTokenizer tk(block.text());
    const int token = tk.getToken();
    int flags = 0;

    // A removed element stays in the list, invalid, until the batch has been
    // delivered; new elements are linked after it.
    auto drop = [&]() {
        changes.append({ QTextElementChange::Removed, old });
        old->valid = false;
        last = old;
        data->element = nullptr;
        old = nullptr;
        flags = 1;
    };

    if (token == tokEnd && !tk.hasComment()) {
        if (old)
            drop();
        return flags;
    }

    QList<QTextToken> tokens;
    QTextElementReg* reg = regMatch(block, &tk, token, tokens);
    if (old && (!reg || reg->type() != old->groupType() || reg->subType() != old->subType()))
        drop();
    if (!reg)
        return flags;

    if (old) {
        old->update(tokens);
        changes.append({ QTextElementChange::Updated, old });
        last = old;
        return flags | 2;
    }

    QTextElement* e = reg->create();
    e->valid = true;
    e->editor = this;
    e->givenBackBy = nullptr;
    e->block = block;
    linkAfter(e, last);
    data->element = e;
    e->update(tokens);
    changes.append({ QTextElementChange::Added, e });
    last = e;
    return flags | 1;
}

void QElementTextEditor::finishParse(int flags, QList<QTextElementChange>& changes)
{
    if (flags == 0)
        return;
    updateInternal(changes);
    for (const QTextElementChange& c : std::as_const(changes))
        if (c.kind == QTextElementChange::Removed)
            c.element->release();
    if (m_depth < 1)
        emit updated(flags & 1);
    else if (flags & 1)
        m_pendingCountChanged = true;
}

void QElementTextEditor::contentsChanged(int position, int charsRemoved, int charsAdded)
{
    if (m_suppress != 0)
        return;
    const QTextBlock start = m_document->findBlock(position);
    if (!start.isValid())
        return;
    QTextBlock end = m_document->findBlock(position + charsAdded + (charsRemoved > 0 ? 1 : 0));
    if (end.isValid())
        end = end.next();

    QTextElement* last = nullptr;
    for (QTextBlock b = start.previous(); b.isValid() && !last; b = b.previous())
        last = elementOf(b);

    QList<QTextElementChange> changes;
    int flags = 0;
    // Elements whose lines the edit took away are still listed. They lie
    // between `last` and the first element below the parsed lines, among the
    // elements of those lines. Joining a line with the one above keeps the
    // upper line, so a lost element can also follow the one that stays.
    if (charsRemoved > 0 && m_first) {
        QVarLengthArray<QTextElement*, 8> kept;
        QTextElement* bound = nullptr;
        bool inRange = true;
        for (QTextBlock b = start; b.isValid() && !bound; b = b.next()) {
            if (b == end)
                inRange = false;
            if (QTextElement* x = elementOf(b)) {
                if (inRange)
                    kept.append(x);
                else
                    bound = x;
            }
        }
        // Both lists run in line order.
        qsizetype k = 0;
        for (QTextElement* c = last ? last->nextElement : m_first; c && c != bound;
             c = c->nextElement) {
            if (k < kept.size() && c == kept[k]) {
                ++k;
                continue;
            }
            // An edit made by a listener while a batch is delivered finds
            // that batch's removed elements still listed; they must not be
            // reported, and so released, twice.
            if (c->valid) {
                changes.append({ QTextElementChange::Removed, c });
                c->valid = false;
                flags = 1;
            }
            // New elements of the first parsed line go after the lost ones
            // above it.
            if (k == 0)
                last = c;
        }
    }

    for (QTextBlock b = start; b.isValid() && b != end; b = b.next())
        flags |= processBlock(b, last, changes);
    finishParse(flags, changes);
}

void QElementTextEditor::updateAllElements()
{
    QTextElement* last = nullptr;
    QList<QTextElementChange> changes;
    int flags = 0;
    for (QTextBlock b = m_document->firstBlock(); b.isValid(); b = b.next())
        flags |= processBlock(b, last, changes);
    finishParse(flags, changes);
}
