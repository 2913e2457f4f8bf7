#pragma once

#include "foundation/cache.h"
#include "foundation/filewatch.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>

class QElementTextEditor;
class QTextDocument;
class QTokenizer;

// Kind bits of an element. type() combines them; groupType() is the one bit
// that names the element's own kind.
enum QTextElementType : unsigned int {
    QTextLineElement = 1,
    QTextGroupHeader = 2,
    QTextParamGroup = 4,
    QTextNameComment = 8,
    QTextGroupParam = 16,
    QTextUnknownGroup = 32,
    QTextSingletonGroup = 64,
    // 128 to 4096 belong to the MUGEN document kinds.
};

// The kind within a type; 0 is none. 1 to 9 are the parameter value kinds,
// 16 to 29 the one-per-document groups of a definitions file.
enum QTextElementSubType : int {
    QSubNone = 0,
    QSubString = 1,
    QSubValue = 2,
    QSubInt = 3,
    QSubIntN = 4,
    QSubFloat = 5,
    QSubFloatN = 6,
    QSubCommand = 7,
    QSubVersion = 8,
    QSubFile = 9,
};

// One token of a parsed line. Code 1 marks the two tokens the parser adds
// itself: the comment token (text = the line's comment) and the end-of-line
// token (empty text); their column means nothing.
struct QTextToken {
    int type = 0;
    int column = 0;
    QString text;
};

// The text cursor through which the element model edits its own text: every
// edit is parsed at once instead of waiting for the document's notice.
class QElementTextCursor : public QTextCursor
{
public:
    QElementTextCursor() = default;
    explicit QElementTextCursor(QElementTextEditor* editor);

    void insertText(const QString& text);
    void removeSelectedText();

    QElementTextEditor* editor = nullptr;
};

// One recognised line of a text document. release() gives it back to the
// pool of its class, which hands it out again with whatever it held, so
// create() and update() must fill every field a kind reads. What a document
// gave back is deleted when that document ends
// (QElementPoolBase::flushGivenBackBy): nothing may keep an element past its
// document's end (see QElementFollower).
class QTextElement : public QObject
{
public:
    QTextElement() = default;

    virtual unsigned int type() const { return groupType() | QTextLineElement; }
    virtual unsigned int groupType() const = 0;
    virtual QTextElementSubType subType() const { return QSubNone; }
    virtual int firstLine() const { return block.blockNumber(); }
    virtual int lastLine() const { return block.blockNumber(); }
    // Deletes the element's lines; the edit is parsed at once.
    virtual void remove(bool all);
    // Drops the links to other elements and gives the object back to its pool.
    virtual void clean() = 0;
    virtual void update(const QList<QTextToken>& tokens) = 0;

    // clean(), then out of the document's list.
    void release();

    int startPosition() const;
    // Where the line after lastLine() starts. For the last line of the
    // document that is the character count, one past the last cursor
    // position; a group reaching the end (lastLine() is the line count) gives
    // the character count minus 1.
    int endPosition() const;
    // The element's lines, selected on a copy of the editor's element cursor.
    // The end is kept inside the document, so that an element on the last line
    // can still be removed.
    QElementTextCursor select() const;
    QElementTextCursor selectAll() const;

    QTextElement* previousValid() const;
    QTextElement* nextValid() const;
    // The nearest valid element whose type() has every bit of `mask`. A valid
    // element sharing bits with the low 31 bits of `stop` ends the walk: any
    // common bit when the top bit of `stop` is set, all of them otherwise.
    // Invalid elements are skipped and never stop it.
    QTextElement* next(unsigned int mask, unsigned int stop) const;
    QTextElement* previous(unsigned int mask, unsigned int stop) const;
    // The nearest valid element with every bit of `mask` and that sub-type.
    QTextElement* next(unsigned int mask, QTextElementSubType sub) const;
    QTextElement* previous(unsigned int mask, QTextElementSubType sub) const;

    // Replaces the text of the element's own line. With `parse` false the
    // element keeps what it parsed before and no change is reported.
    void changeText(const QString& text, bool parse);

    QElementTextEditor* editor = nullptr; // null while in the pool
    QTextElement* prevElement = nullptr;
    QTextElement* nextElement = nullptr;
    QTextBlock block;
    bool valid = true; // cleared once the element is reported removed
    // Counts the returns to the pool: a reference kept outside the model (a
    // script's value) that noted the count sees that its element was reused.
    unsigned int uses = 0;
    // The document that gave the element back, while it waits in its pool;
    // null while in use. That document's end deletes it.
    const QElementTextEditor* givenBackBy = nullptr;
};

// A pool of one element kind. The pools are shared by every document of the
// process; each is listed so that a document's end reaches every kind and
// deletes what it gave back, while what other documents gave back (still
// named by a kept script value, or about to be reused) stays.
class QElementPoolBase
{
public:
    QElementPoolBase(const QElementPoolBase&) = delete;
    QElementPoolBase& operator=(const QElementPoolBase&) = delete;

    // Deletes the free elements that `editor` gave back, in every pool.
    static void flushGivenBackBy(const QElementTextEditor* editor);

protected:
    QElementPoolBase();
    ~QElementPoolBase();
    virtual void flushOwnedBy(const QElementTextEditor* editor) = 0;
};

template<class T> class QElementPool : public QRecycleAllocator<T>, private QElementPoolBase
{
private:
    void flushOwnedBy(const QElementTextEditor* editor) override
    {
        this->flushIf([editor](const T* e) { return e->givenBackBy == editor; });
    }
};

// Keeps pointers to a document's elements outside the document (a list that
// follows its text). Told at the document's end, before any of its elements
// is given back or deleted, so that it lets go of them first; it is no
// follower afterwards.
class QElementFollower
{
public:
    virtual void documentEnding(QElementTextEditor* editor) = 0;

protected:
    ~QElementFollower() = default;
};

// One entry of a change batch.
struct QTextElementChange {
    enum Kind { Removed = 0, Added = 1, Updated = 2 };
    int kind = Removed;
    QTextElement* element = nullptr;
};

// Knows one line kind: tests the tokens of a line against it and makes its
// elements. Registrations are global and owned by the registry.
class QTextElementReg
{
public:
    virtual ~QTextElementReg() = default;
    virtual unsigned int type() const = 0;
    virtual QTextElementSubType subType() const { return QSubNone; }
    // First-character code: byte 0 the rule, bytes 1 to 3 characters.
    virtual unsigned int beginsWith() const = 0;
    // Called for each token of a line in order, from index 0; false once the
    // line cannot be of this kind.
    virtual bool matchToken(unsigned int index, QTextToken token) = 0;
    virtual QTextElement* create() = 0;
};

// Whether a line whose first token starts with `c` can be of a kind with the
// first-character code `code`.
bool validFirstChar(unsigned int code, QChar c);

// The document beneath every project text document: it parses each changed
// line into at most one element and reports each edit as one batch.
class QElementTextEditor : public QFileWatchObject
{
    Q_OBJECT
public:
    // With `parse` false only element-cursor edits and updateAllElements()
    // are parsed, not the user's.
    explicit QElementTextEditor(bool parse);
    ~QElementTextEditor() override;

    QTextDocument* document() const { return m_document; }
    QElementTextCursor& cursor() { return m_cursor; }
    QTextElement* firstElement() const { return m_first; }

    // A bracket of element-cursor edits: each edit is still parsed and
    // reported at once, but updated() comes once, at the outermost end.
    void beginChange();
    void endChange();
    // beginChange() that, outside any bracket, reopens the document's last
    // undo step: a rewrite that follows from an edit undoes together with it.
    void joinChange();

    // True while the batch of the document's own undo or redo is delivered.
    // The text then comes back exactly as it was; a listener that writes
    // into it now would record a new step and lose the redo history.
    bool isReplaying() const { return m_replaying; }

    // New lines above the element: above its own line with `ownLine`, else
    // above the first line of its extent.
    void insertBefore(QTextElement* element, const QString& text, bool ownLine);
    // New lines below the element: below its own line with `ownLine`, else
    // below its extent.
    void insertAfter(QTextElement* element, const QString& text, bool ownLine);
    void insert(const QString& text);

    void updateAllElements();

    void enableElement(bool enable, QTextElementType type, QTextElementSubType subType);
    bool isEnabled(unsigned int type, QTextElementSubType subType) const;

    void addFollower(QElementFollower* follower);
    void removeFollower(QElementFollower* follower);

    static void registerElement(QTextElementReg* reg);
    // Deletes every registration; at shutdown.
    static void release();
    static QList<QTextElementReg*> regElems;

signals:
    // Connect directly: the batch is passed by reference.
    void update(QElementTextEditor* editor, QList<QTextElementChange>& changes);
    void updated(bool countChanged);

public slots:
    void contentsChanged(int position, int charsRemoved, int charsAdded);

private slots:
    void documentChanged(int position, int charsRemoved, int charsAdded);

protected:
    // Called with every non-empty batch, before its removed elements are
    // released.
    virtual void updateInternal(QList<QTextElementChange>& changes);
    // A document's end, the one way its elements are freed: whoever follows
    // the text lets go of them, every element goes back to its pool, and
    // what this document gave back, now or before, is deleted; what other
    // documents gave back stays for reuse. A document class calls it first
    // in its destructor. Without it the elements only go back to their
    // pools, for the next document to take.
    void endElements();

private:
    friend class QTextElement;
    friend class QElementTextCursor;

    QTextElementReg* regMatch(
        const QTextBlock& block, QTokenizer* tokenizer, int first, QList<QTextToken>& tokens);
    // The registrations this document parses, in registration order.
    const QList<QTextElementReg*>& enabledKinds();
    int processBlock(
        const QTextBlock& block, QTextElement*& last, QList<QTextElementChange>& changes);
    void finishParse(int flags, QList<QTextElementChange>& changes);
    void linkAfter(QTextElement* element, QTextElement* last);
    void letFollowersGo();
    void noteUndoState();

    QTextDocument* m_document = nullptr;
    QElementTextCursor m_cursor;
    int m_suppress = 1;
    int m_depth = 0;
    bool m_pendingCountChanged = false;
    // The document's undo count after the last edit seen, and whether it
    // recorded a new step since.
    int m_undoSteps = 0;
    bool m_stepRecorded = false;
    bool m_replaying = false;
    QTextElement* m_first = nullptr;
    QList<QElementFollower*> m_followers;
    QMap<qint64, int> m_enabled;
    // enabledKinds() as last worked out, and the registry generation it
    // belongs to; -1 once enableElement() changed the picture.
    QList<QTextElementReg*> m_enabledKinds;
    int m_enabledGeneration = -1;
    static int regGeneration;
};
