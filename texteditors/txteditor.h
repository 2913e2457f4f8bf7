#pragma once

#include "text/syntaxeditor.h"

#include <QBasicTimer>
#include <QList>
#include <QMap>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextEdit>

class QCompleter;
class QStringListModel;
class QTimer;
class QTextEditor;

// Where setCurrentLine(line, type) puts a line in the view.
enum QLineType : int {
    QLineBottom = 0,
    QLineTop = 1,
    QLineMiddle = 2,
};

// The blocks enclosing the highlighted line, innermost last: the numbers of
// their first lines (outermost first), of their last lines (innermost first)
// and their indents (outermost first).
struct QTextEditorHighlightBlocks {
    QList<int> open;
    QList<int> close;
    QList<int> indent;

    bool isEmpty() const { return open.isEmpty() || close.isEmpty() || indent.isEmpty(); }
    bool operator==(const QTextEditorHighlightBlocks& o) const
    {
        return open == o.open && close == o.close && indent == o.indent;
    }
    bool operator!=(const QTextEditorHighlightBlocks& o) const { return !(*this == o); }
};

// The strip beside the text: line numbers and fold markers. It only forwards
// its events; the editor does the work.
class QEditorExtraArea : public QWidget
{
    Q_OBJECT
public:
    explicit QEditorExtraArea(QTextEditor* editor);
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QTextEditor* m_editor;
};

// The code editor: a plain-text editor over a document of the text model,
// with line numbers and fold markers beside the text, current-line, bracket
// and enclosing-block highlighting, folding with a preview of the hidden
// lines, message tooltips and word completion. It analyses no text: levels,
// brackets and messages are read from the line records the syntax
// processors fill.
class QTextEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum ExtraSelectionKind {
        CurrentLineSelection = 0,
        ParenthesesMatchingSelection = 1,
        OtherSelection2 = 2,
        OtherSelection3 = 3,
        NSelections = 4,
    };

    explicit QTextEditor(QWidget* parent = nullptr);
    ~QTextEditor() override;

    // Null detaches: the editor then shows an empty document of its own.
    void setDocument(QTextDocument* document);
    int displayedLineCount() const;
    // A saved position may be older than its text: line and column are
    // clamped to what the document holds now.
    void setCurrentLine(const QTextLinePos& pos);
    void setCurrentLine(unsigned int line, QLineType type);
    void moveCursorVisible(bool ensureVisible);
    bool completerFromFile(const QString& path);
    void setExtraSelections(ExtraSelectionKind kind, const QList<QTextEdit::ExtraSelection>& list);
    QList<QTextEdit::ExtraSelection> extraSelections(ExtraSelectionKind kind) const
    {
        return m_extraSelections[kind];
    }
    void updateHighlights();
    void updateCurrentLineHighlight();
    void updateBlockHighlight();

    // Options, written by the text workspace from the settings.
    bool lineNumbersVisible = true;
    bool foldMarkersVisible = true;
    bool highlightCurrentLine = true;
    bool highlightBlocks = false;
    bool parenthesesMatching = true;
    QColor currentLineColor;
    QColor blockRangeColor;
    QTextCharFormat parenthesesFormat;
    QTextCharFormat mismatchFormat;
    QTextCharFormat parenthesesRangeFormat;

    QCompleter* completer() const { return m_completer; }
    QStringListModel* completionModel(const QString& prefix) const { return m_models.value(prefix); }
    QStringList completionPrefixes() const { return m_models.keys(); }

    // Painting and folding.
    QTextBlock foldedBlockAt(const QPoint& pos, QRect* box = nullptr) const;
    void toggleBlockVisible(const QTextBlock& block);
    void clearVisibleFoldedBlock();
    int visualIndent(const QTextBlock& block) const;
    const QTextEditorHighlightBlocks& highlightBlocksInfo() const { return m_blocks; }
    int highlightedBlockNumber() const { return m_highlightBlockNumber; }
    int previewBlockNumber() const { return m_previewShown; }
    // The band colour of nesting level `i` (0 = outside every block) of
    // `count` enclosing blocks.
    static QColor blockLevelColor(const QColor& blockRange, int i, int count);

    // Side area.
    QEditorExtraArea* extraArea() const { return m_extraArea; }
    static int foldBoxWidth(const QFontMetrics& fm);
    static int foldBoxWidth(int lineSpacing);
    virtual int extraAreaWidth(int* markWidth) const;
    virtual void extraAreaPaintEvent(QPaintEvent* e);
    virtual void extraAreaLeaveEvent(QEvent* e);
    virtual void extraAreaMouseEvent(QMouseEvent* e);
    QRect foldBox();

signals:
    void requestBlockUpdate(const QTextBlock& block);
    void cursorChanged(QPoint pos);
    void currentLineChanged(int line);

protected:
    void timerEvent(QTimerEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Data without a single format (what a desktop reports for a clipboard
    // nobody owns) pastes and drops nothing: the toolkit's own insertion
    // reads the first format without checking there is one.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    bool viewportEvent(QEvent* e) override;

    void drawCollapsedBlockPopup(QPainter& painter, const QTextBlock& block, QPointF offset,
        const QRect& clip);
    void drawFoldingMarker(QPainter* painter, const QPalette& pal, const QRect& rect, bool expanded,
        bool active, bool hovered) const;

protected slots:
    void slotUpdateExtraAreaWidth();
    void slotUpdateRequest(const QRect& r, int dy);
    void slotCursorPositionChanged();
    void slotUpdateBlockNotify(const QTextBlock& block);
    void slotSelectionChanged();

private slots:
    void insertCompletion(const QString& completion);
    void parenthesesMatchingTimeOut();
    void blockHighlightTimeOut();

private:
    QRect foldedMarkerRect(const QTextBlock& block) const;
    int foldColumnWidth() const;
    void setViewportCursor(Qt::CursorShape shape);

    QCompleter* m_completer = nullptr;
    QMap<QString, QStringListModel*> m_models;
    int m_reportedLine = -1;
    QList<QTextEdit::ExtraSelection> m_extraSelections[NSelections];
    QTimer* m_parenTimer = nullptr;
    QTimer* m_blockTimer = nullptr;
    QTextEditorHighlightBlocks m_blocks;
    int m_highlightBlockNumber = -1;
    int m_previewShown = -1;
    int m_previewPending = -1;
    QBasicTimer m_previewTimer;
    bool m_onFoldedMarker = false;
    QEditorExtraArea* m_extraArea = nullptr;
    QBasicTimer m_autoScrollTimer;
    int m_selectionAnchor = -1;
    QTextDocument* m_ownDocument = nullptr;
};
