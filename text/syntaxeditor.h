#pragma once

#include "foundation/proj_file.h"
#include "text/paramgroup.h"
#include "text/synproc.h"
#include "text/textelement.h"

#include <QMap>
#include <QTextCursor>
#include <QTimer>

class QProjectBase;

// A saved editor position: the text workspace writes it when it leaves a
// document and restores it when it shows the document again.
struct QTextLinePos {
    int line = 0; // block number
    int column = 0; // position in the block
    int scroll = 0; // vertical scroll-bar value
};

class QSyntaxTextEditor;

// What code holding only the QTextDocument needs of its document object: the
// object and the codec of its text. A child of the QTextDocument, found with
// QSyntaxTextEditorData::of().
class QSyntaxTextEditorData : public QObject
{
    Q_OBJECT
public:
    QSyntaxTextEditorData(QSyntaxTextEditor* owner, QTextDocument* document);
    static QSyntaxTextEditorData* of(const QTextDocument* document);

    QSyntaxTextEditor* owner;
    int codec = 0; // index into the codec list
    // The file began with the byte-order mark of its (UTF-8, UTF-16 or
    // UTF-32) codec; it is written back on a save in the same codec and
    // never shows in the text.
    bool bom = false;
    // The user picked `codec`: reads of the same file decode with it.
    bool chosen = false;
};

// The outline of plain text: never any entries.
class QNullSyntaxHierarchy : public QSyntaxHierarchy
{
    Q_OBJECT
public:
    void fromText(const QString&) override {}
    int lineNo(const QModelIndex&) override { return 0; }
    QModelIndex indexInLine(unsigned int) override { return QModelIndex(); }
    bool sectionExists(const QString&) override { return false; }
    QString findValue(const QString&, const QString&) override { return QString(); }

    QModelIndex index(int, int, const QModelIndex& = QModelIndex()) const override { return {}; }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    QVariant data(const QModelIndex&, int = Qt::DisplayRole) const override { return {}; }
};

// The processor of plain text: every line gets its record and state 0.
class QNullSyntaxProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    explicit QNullSyntaxProcessor(QTextDocument* document)
        : QSyntaxProcessor(document, QSyntaxPlain, nullptr)
    {
    }
    QSyntaxHierarchy* hierarchy() override { return &outline; }

    QNullSyntaxHierarchy outline;

protected:
    void highlightBlock(const QString& text) override
    {
        QSyntaxProcessor::highlightBlock(text);
        setCurrentBlockState(0);
    }
};

// The document object of every project text file: the element model of its
// text, its place in the project (messages, modified state), a syntax
// processor chosen by the language of the text, and the file with its codec.
// The outline and the project's messages follow one second after the last
// edit.
class QSyntaxTextEditor : public QElementTextEditor, public QProjectFile
{
    Q_OBJECT
public:
    // `parse`: typed edits become elements at once. `version` is the packed
    // engine version given to the processor.
    QSyntaxTextEditor(QProjectBase* project, QProjectFileType type, bool parse,
        unsigned int version, bool withOutline);
    ~QSyntaxTextEditor() override;

    // The vocabularies of the two languages, read from `dir` once at
    // start-up; a missing or bad file leaves its set (partly) empty.
    static void initProperties(const QString& dir);
    static void releaseProperties();
    static QSyntaxProperties* properties[2];

    QString fileName() const override;
    void reload(const QString& path) override;

    // False, with nothing changed, when the file cannot be read. `codec` is
    // the fallback index when detection finds nothing, and the index read
    // with when the user chose the encoding (chooseCodec) and `keepMeta` is
    // set.
    virtual bool fromFile(const QString& path, unsigned int codec, bool keepMeta);
    // False on any failure, with nothing written and the document still
    // modified. A character the codec lacks is named in a box.
    bool toFile(const QString& path, bool utf8, bool keepState);
    bool save();
    // `path` becomes the file name, and its last part the title, as after
    // reading that file; nothing is read or written.
    void takeFileName(const QString& path);
    void fromString(const QString& text);
    QString toString() const;
    // The text with what the plain-text form would change kept as it is (a
    // kept byte stays one, a no-break space stays one); lines end in LF.
    QString rawText() const;
    // `text` in the file's own bytes: its codec, with kept bytes written back
    // and its byte-order mark. False, with `badPosition` set, on a character
    // the codec lacks.
    bool encodeText(const QString& text, QByteArray* out, qsizetype* badPosition = nullptr) const;
    virtual void clear();

    QString title() const;
    void setTitle(const QString& title);
    int codecId() const { return docData->codec; }
    // The encoding the user picked for the file: saves write it, and reads of
    // the file that keep its name (a reload) decode with it instead of
    // detecting one, until another file is read or the document is emptied.
    void chooseCodec(int index);
    bool isCodecChosen() const { return docData->chosen; }
    QString codecName() const;
    bool hasBom() const { return docData->bom; }

    static QSyntaxProcessorType detectLanguage(const QString& text);
    // The language of a file: the engine's own file kinds by their
    // extension, any other file by its text.
    static QSyntaxProcessorType fileLanguage(const QString& path, const QString& text);
    void setLanguage(QSyntaxProcessorType type);
    QSyntaxProcessor* syntaxProcessor() const { return processor; }

    bool sectionExists(const QString& name);
    QString findValue(const QString& section, const QString& key);
    QSingletonParamGroup* group(QTextElementSubType subType) const;

    bool isModified() const override;
    bool isEmpty() const override;
    bool canDiscard() const override;
    void checkErrors() override;
    // The question asked before unsaved changes are dropped; a document
    // without one would lose them silently.
    virtual QString discardMsg() const;

    // Script cursor: edits through it change the text like typing, never the
    // code editor's cursor.
    bool atLineEnd() const { return scriptCursor.atBlockEnd(); }
    bool atLineStart() const { return scriptCursor.atBlockStart(); }
    bool atEnd() const { return scriptCursor.atEnd(); }
    bool atStart() const { return scriptCursor.atStart(); }
    int lineNumber() const { return scriptCursor.blockNumber(); }
    int columnNumber() const { return scriptCursor.positionInBlock(); }
    int position() const { return scriptCursor.position(); }
    void setPosition(int pos) { scriptCursor.setPosition(pos); }
    bool movePosition(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode, int n)
    {
        return scriptCursor.movePosition(op, mode, n);
    }
    void select(QTextCursor::SelectionType type) { scriptCursor.select(type); }
    // Lines end in "\n" as in the document's text: the toolkit's paragraph
    // and line separators would cross to a script's Latin-1 string as "?".
    QString selectedText() const;
    void clearSelection() { scriptCursor.clearSelection(); }
    void removeSelText() { scriptCursor.removeSelectedText(); }
    void insText(const QString& text) { scriptCursor.insertText(text); }

    QTextLinePos linePos;

signals:
    void hierarchyUpdated();

public slots:
    void updateHierarchy();

protected:
    void updateInternal(QList<QTextElementChange>& changes) override;
    virtual void hierarchyUpdateEnd() {}

private slots:
    void docChanged();

private:
    // Sets the text as a whole; a processor just attached to a non-empty
    // document would otherwise skip it until its deferred pass.
    void setWholeText(const QString& text, bool replaced);
    bool setLanguageReplacing(QSyntaxProcessorType type);
    QSingletonParamGroup* firstSingleton(QTextElement* from, QTextElementSubType sub) const;

    QSyntaxProcessor* processor = nullptr;
    QMap<QTextElementSubType, QSingletonParamGroup*> singletons;
    QSyntaxTextEditorData* docData = nullptr;
    QTextCursor scriptCursor;
    QTimer outlineTimer;
    bool withOutline;
};
