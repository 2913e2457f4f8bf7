/*
 * Ties one text document to its file, encoding, highlighter and outline. Loading reads the bytes,
 * settles on a codec, decodes, picks the language and swaps the highlighter if needed, then
 * replaces the text and rebuilds the outline; saving encodes the whole text before it opens the
 * target. Path and title live in the document's meta information, the encoding state in a record
 * parented to the document. Edits restart a timer that ends in updateHierarchy, which also
 * collects the messages left in the line records. Parser batches pass through updateInternal,
 * which keeps the map of singleton groups.
 */
#include "text/syntaxeditor.h"

#include "foundation/prompt.h"
#include "foundation/proj_base.h"
#include "foundation/savefile.h"
#include "foundation/txtutils.h"
#include "text/doccodec.h"
#include "text/luasyntax.h"
#include "text/mugenprops.h"
#include "text/mugensyntax.h"
#include "text/syncolors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextDocument>

// Shared by all editors: slot 0 is the Mugen vocabulary, slot 1 the Lua one. setLanguageReplacing
// casts by these positions, and a processor takes the pointer when it is built, so initProperties
// has to run before the first editor is made.
QSyntaxProperties* QSyntaxTextEditor::properties[2] = { nullptr, nullptr };

namespace {

// Index 0 stands for the locale's codec; a listed name that the toolkit cannot resolve ends there
// too.
QTextCodec* codecOf(int index)
{
    const QString name = codecName(index);
    if (index >= 1)
        if (QTextCodec* c = QTextCodec::codecForName(name.toLatin1()))
            return c;
    return QTextCodec::codecForLocale();
}

int utf8Index()
{
    return codecIndex("UTF-8");
}

// The index of a listed codec to read and write the data with, for the codec
// detection chose; `used` becomes that codec. The toolkit serves some codecs
// by name that it does not list (ISO-8859-16): a document cannot store those,
// and saving in whatever index 0 stands for would change the file. Then a
// listed name of the same codec serves, else a listed codec that reads the
// data alike, else the fallback's codec, which keeps the bytes it cannot read.
int listedIndex(const QByteArray& data, QTextCodec*& used, unsigned int fallback)
{
    const QByteArray name = used->name();
    if (name == "System")
        return 0;
    // A result of 0 is taken as "not listed", so the search goes on with the aliases.
    if (const int index = codecIndex(name.constData()))
        return index;
    const QList<QByteArray> aliases = used->aliases();
    for (const QByteArray& alias : aliases)
        if (const int index = codecIndex(alias.constData()))
            return index;

    const QString text = DocCodec::decode(data, used, nullptr);
    // A lone surrogate is a byte the chosen codec could not read, so there is no true text to
    // compare other codecs with.
    if (!DocCodec::hasLoneSurrogate(text)) {
        QList<QTextCodec*> tried;
        // Starts at 1 because 0 is the locale's codec. Several listed names can resolve to one
        // codec, and `tried` spares decoding the data again for each of them.
        for (int index = 1; index < codecCount(); ++index) {
            QTextCodec* other = QTextCodec::codecForName(codecName(index).toLatin1());
            if (!other || tried.contains(other))
                continue;
            tried << other;
            // Whole-text checks only: the list is long and most fail at once.
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            if (other->toUnicode(data.constData(), int(data.size()), &state) != text
                || state.invalidChars || state.remainingChars)
                continue;
            QByteArray back;
            // Reading alike is not enough: the codec must also turn the text back into the same
            // bytes, or a save would alter the file.
            if (DocCodec::encode(text, other, false, &back, nullptr) && back == data) {
                used = other;
                return index;
            }
        }
    }
    // An index out of range becomes 0. A negative one cast to unsigned, such as -1 becoming
    // 4294967295, is caught by the same test. `used` changes along with it, so that index and
    // codec stay a pair.
    const int index = fallback < unsigned(codecCount()) ? int(fallback) : 0;
    used = codecOf(index);
    return index;
}

} // namespace

// ---------------------------------------------------------------- data record

QSyntaxTextEditorData::QSyntaxTextEditorData(QSyntaxTextEditor* owner, QTextDocument* document)
    : QObject(document)
    , owner(owner)
{
    // The record is a direct child of the document, and of() finds it there by this name.
    setObjectName(QStringLiteral("QSyntaxTextEditorData"));
}

QSyntaxTextEditorData* QSyntaxTextEditorData::of(const QTextDocument* document)
{
    return document ? document->findChild<QSyntaxTextEditorData*>(
               QStringLiteral("QSyntaxTextEditorData"), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

// ---------------------------------------------------------------- editor

QSyntaxTextEditor::QSyntaxTextEditor(QProjectBase* project, QProjectFileType type, bool parse,
    unsigned int version, bool withOutline)
    : QElementTextEditor(parse)
    , QProjectFile(project, type)
    , withOutline(withOutline)
{
    // Owned by the document, not by the editor, so it is not deleted here.
    docData = new QSyntaxTextEditorData(this, document());
    docData->codec = utf8Index();
    if (synColors)
        document()->setDefaultFont(synColors->font);
    connect(document(), &QTextDocument::contentsChanged, this, &QSyntaxTextEditor::docChanged);
    scriptCursor = QTextCursor(document());
    // Creates the first processor, which the setVersion call below needs. From here until the
    // destructor each language change puts a new one in its place, so other methods use it without
    // a null check.
    setLanguage(QSyntaxMugen);
    processor->setVersion(version);
    outlineTimer.setSingleShot(true);
    connect(&outlineTimer, &QTimer::timeout, this, &QSyntaxTextEditor::updateHierarchy);
    enableElement(true, QTextUnknownGroup, QSubNone);
}

QSyntaxTextEditor::~QSyntaxTextEditor()
{
    fileNameChanging();
    endElements();
    // The highlighter is a child of the document and goes with it. Deleted
    // while the document lives, it would first take the formats off every
    // line: a text layout made for each, and an edit of the whole text that
    // the element parser would read again, all for a document about to go.
    disconnect(processor->hierarchy(), nullptr, this, nullptr);
    processor = nullptr;
}

void QSyntaxTextEditor::initProperties(const QString& dir)
{
    releaseProperties();
    auto* mugen = new QMugenSyntaxProperties;
    mugen->fromFile(dir + QStringLiteral("/syntax_mugen.xml"));
    properties[0] = mugen;
    auto* lua = new QLuaSyntaxProperties;
    lua->fromFile(dir + QStringLiteral("/syntax_lua.xml"));
    properties[1] = lua;
}

// Processors keep these pointers without owning them, so none that uses a vocabulary may outlive
// this call. That holds for initProperties as well, which releases the old pair first.
void QSyntaxTextEditor::releaseProperties()
{
    delete properties[0];
    delete properties[1];
    properties[0] = properties[1] = nullptr;
}

QString QSyntaxTextEditor::fileName() const
{
    return document()->metaInformation(QTextDocument::DocumentUrl);
}

// Rereads with the current codec and keeps title and stored path, even if `path` is another file.
// As the metadata is kept, a codec set by chooseCodec is used as it is instead of detected.
void QSyntaxTextEditor::reload(const QString& path)
{
    fromFile(path, unsigned(docData->codec), true);
}

// The cursor returns U+2029 between blocks and U+2028 for line breaks inside a block; both become
// ordinary newlines.
QString QSyntaxTextEditor::selectedText() const
{
    QString text = scriptCursor.selectedText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return text;
}

bool QSyntaxTextEditor::fromFile(const QString& path, unsigned int codec, bool keepMeta)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // readAll returns what it has got when a read fails, so without this check a partial file
    // would be shown as the whole. Up to here nothing in the document has changed.
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();

    // A reread in the encoding the user picked must not be second-guessed.
    docData->chosen = docData->chosen && keepMeta && codec < unsigned(codecCount());
    QTextCodec* used = docData->chosen ? codecOf(int(codec))
                                       : DocCodec::codecOfMark(data, getCodec(data, codec));
    // Must come before the decoding: listedIndex may swap `used`, and the text has to be read with
    // the codec that the stored index will later save with.
    const int index = docData->chosen ? int(codec) : listedIndex(data, used, codec);
    bool bom = false;
    const QString text = DocCodec::decode(data, used, &bom);
    docData->codec = index;
    docData->bom = bom;

    const bool replaced = setLanguageReplacing(fileLanguage(path, text));
    // Title and path are taken before setWholeText, as replacing the content of a QTextDocument
    // can drop its meta information.
    const QString oldTitle = title();
    const QString oldPath = fileName();
    setWholeText(text, replaced);
    if (!keepMeta) {
        takeFileName(path);
    } else {
        setTitle(oldTitle);
        document()->setMetaInformation(QTextDocument::DocumentUrl, oldPath);
    }
    document()->setModified(false);
    // Rebuilds at once and stops the timer that replacing the text has just started, so no second
    // rebuild follows.
    updateHierarchy();
    return true;
}

// With `utf8` the text is written as UTF-8 whatever the document's codec is. With `keepState` the
// modified flag, path and title stay, as for a copy written elsewhere.
bool QSyntaxTextEditor::toFile(const QString& path, bool utf8, bool keepState)
{
    const int index = utf8 ? utf8Index() : docData->codec;
    QTextCodec* codec = codecOf(index);

    QString text = rawText();
    // Lines are written with CR LF whatever the file had when it was read. `bad` is a position in
    // this lengthened text.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));

    QByteArray bytes;
    qsizetype bad = -1;
    // Encoding first: a text that cannot be written leaves the file alone.
    const bool encoded = utf8 ? DocCodec::encode(text, codec, false, &bytes, &bad)
                              : encodeText(text, &bytes, &bad);
    if (!encoded) {
        const int line = int(QStringView(text).left(bad).count(QLatin1Char('\n'))) + 1;
        QPrompt::warning(nullptr, tr("Save"),
            tr("The file \"%1\" was not saved: line %2 holds a character that the encoding %3 "
               "cannot write.")
                .arg(QFileInfo(path).fileName())
                .arg(line)
                .arg(QString::fromLatin1(codec->name())));
        return false;
    }
    // The UTF-8 branch encodes without a mark, while encodeText adds its own. The mark is added
    // here only if the document itself is UTF-8 with one; a UTF-16 document with a mark gets none
    // in its UTF-8 copy.
    if (utf8 && docData->bom && index == docData->codec)
        bytes.prepend(DocCodec::mark(codec));

    // A new file replaces the old one only once it is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Raised before the target can change and left raised after a successful save; only a failed
    // write lowers it again.
    ownWrite = true;
    if (file.write(bytes) != bytes.size() || !commitWhole(file)) {
        file.cancelWriting();
        ownWrite = false;
        return false;
    }
    if (!keepState) {
        document()->setModified(false);
        document()->setMetaInformation(QTextDocument::DocumentUrl, path);
        setTitle(QFileInfo(path).fileName());
    }
    return true;
}

// Writes only over a file that still exists. A document without a path, or whose file is gone,
// returns false with nothing written.
bool QSyntaxTextEditor::save()
{
    const QString path = fileName();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return toFile(path, false, false);
}

// There is no path and so no suffix to go by; the content alone decides the language. The encoding
// returns to UTF-8 without a mark, and a codec picked by the user is forgotten.
void QSyntaxTextEditor::fromString(const QString& text)
{
    const bool replaced = setLanguageReplacing(detectLanguage(text));
    setWholeText(text, replaced);
    document()->setModified(false);
    docData->codec = utf8Index();
    docData->bom = false;
    docData->chosen = false;
    updateHierarchy();
}

QString QSyntaxTextEditor::toString() const
{
    return document()->toPlainText();
}

QString QSyntaxTextEditor::rawText() const
{
    // The plain-text export would turn a no-break space into a blank and a
    // kept byte into a '?'.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

bool QSyntaxTextEditor::encodeText(const QString& text, QByteArray* out, qsizetype* badPosition) const
{
    QTextCodec* codec = codecOf(docData->codec);
    if (!DocCodec::encode(text, codec, true, out, badPosition))
        return false;
    // A mark found on loading is written back, so that saving does not drop it.
    if (docData->bom)
        out->prepend(DocCodec::mark(codec));
    return true;
}

void QSyntaxTextEditor::takeFileName(const QString& path)
{
    setTitle(QFileInfo(path).fileName());
    // Called while fileName() still gives the old path; fileNameChanged below runs once it gives
    // the new one. Keep the path change between the two.
    fileNameChanging();
    document()->setMetaInformation(QTextDocument::DocumentUrl, QFileInfo(path).absoluteFilePath());
    fileNameChanged();
}

void QSyntaxTextEditor::clear()
{
    // Has to run before the path is emptied below. No fileNameChanged follows, and the current
    // language stays.
    fileNameChanging();
    document()->clear();
    document()->setModified(false);
    document()->setMetaInformation(QTextDocument::DocumentUrl, QString());
    setTitle(QString());
    docData->codec = utf8Index();
    docData->bom = false;
    docData->chosen = false;
    updateHierarchy();
}

QString QSyntaxTextEditor::title() const
{
    return document()->metaInformation(QTextDocument::DocumentTitle);
}

void QSyntaxTextEditor::setTitle(const QString& title)
{
    document()->setMetaInformation(QTextDocument::DocumentTitle, title);
}

// Does not touch the text: the codec counts from the next save or reload. Loading a file without
// keepMeta clears the choice.
void QSyntaxTextEditor::chooseCodec(int index)
{
    docData->codec = index;
    docData->chosen = true;
}

QString QSyntaxTextEditor::codecName() const
{
    // The :: reaches the free function, which this method's own name hides.
    return ::codecName(docData->codec);
}

QSyntaxProcessorType QSyntaxTextEditor::detectLanguage(const QString& text)
{
    static const QRegularExpression mugen(QStringLiteral("^\\s*[;\\[]"));
    static const QRegularExpression lua(QStringLiteral("\\bfunction\\b"));
    // The expressions match nothing in text that is not valid UTF-16, and a
    // kept byte is a lone surrogate.
    if (DocCodec::hasLoneSurrogate(text))
        return detectLanguage(DocCodec::forPatterns(text));
    // Tested before Lua, so "  [Info]" is Mugen even if a "function" follows. "local function f()"
    // is Lua, while "functions" alone is plain, as the whole word is required.
    if (mugen.match(text, 0, QRegularExpression::NormalMatch,
            QRegularExpression::AnchorAtOffsetMatchOption).hasMatch())
        return QSyntaxMugen;
    if (lua.match(text).hasMatch())
        return QSyntaxLua;
    return QSyntaxPlain;
}

QSyntaxProcessorType QSyntaxTextEditor::fileLanguage(const QString& path, const QString& text)
{
    // Their authors open them with a title, a blank line or anything else
    // the engine skips, which the content rule would take for plain text.
    static const char* const mugenSuffixes[] = { "def", "cns", "st", "cmd", "air" };
    // Only the part after the last dot counts, in any case: "a.b.DEF" gives "DEF" and is Mugen.
    // Other suffixes, .lua included, leave the decision to the content.
    const QString suffix = QFileInfo(path).suffix();
    for (const char* s : mugenSuffixes)
        if (suffix.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return QSyntaxMugen;
    return detectLanguage(text);
}

void QSyntaxTextEditor::setLanguage(QSyntaxProcessorType type)
{
    setLanguageReplacing(type);
}

// Returns true when the processor was replaced while the document held text; setWholeText then has
// to highlight explicitly. The same language keeps its processor and returns false.
bool QSyntaxTextEditor::setLanguageReplacing(QSyntaxProcessorType type)
{
    if (processor && processor->type == type)
        return false;
    const bool hadText = !document()->isEmpty();
    // Deleted before the new one is built, so that two highlighters never work on the document at
    // once. Its outline goes with it, so the outline's signal is connected anew below.
    delete processor;
    processor = nullptr;
    switch (type) {
    case QSyntaxMugen:
        processor = new QMugenSyntaxProcessor(
            document(), static_cast<QMugenSyntaxProperties*>(properties[0]), true);
        break;
    case QSyntaxLua:
        processor = new QLuaSyntaxProcessor(
            document(), static_cast<QLuaSyntaxProperties*>(properties[1]));
        break;
    default:
        processor = new QNullSyntaxProcessor(document());
        break;
    }
    connect(processor->hierarchy(), &QSyntaxHierarchy::updated, this,
        &QSyntaxTextEditor::hierarchyUpdated);
    return hadText;
}

void QSyntaxTextEditor::setWholeText(const QString& text, bool replaced)
{
    document()->setPlainText(text);
    // A highlighter attached to a document that already has text puts off its first pass to the
    // event loop. Run now, it fills the line records before the caller's updateHierarchy collects
    // messages from them.
    if (replaced)
        processor->rehighlight();
}

bool QSyntaxTextEditor::sectionExists(const QString& name)
{
    // Answered from the outline, not the text, so after an edit it lags until the next
    // updateHierarchy; findValue below does the same.
    return processor->hierarchy()->sectionExists(name);
}

QString QSyntaxTextEditor::findValue(const QString& section, const QString& key)
{
    return processor->hierarchy()->findValue(section, key);
}

QSingletonParamGroup* QSyntaxTextEditor::group(QTextElementSubType subType) const
{
    // Null when the text has no such group; updateInternal keeps the map.
    return singletons.value(subType, nullptr);
}

bool QSyntaxTextEditor::isModified() const
{
    return document()->isModified();
}

bool QSyntaxTextEditor::isEmpty() const
{
    return document()->isEmpty();
}

bool QSyntaxTextEditor::canDiscard() const
{
    if (!isModified())
        return true;
    const QString msg = discardMsg();
    // An empty message means there is nothing to ask, and counts as consent.
    if (msg.isEmpty())
        return true;
    return QPrompt::question(nullptr, tr("Discard changes"), msg,
               QPrompt::Buttons(QPrompt::Yes | QPrompt::No), QPrompt::No)
        == QPrompt::Yes;
}

QString QSyntaxTextEditor::discardMsg() const
{
    const QString name = title();
    if (name.isEmpty())
        return tr("Do you really want to discard the changes made in the text?");
    return tr("Do you really want to discard the changes made in \"%1\"?").arg(name);
}

// Checks no text itself: it gathers what highlighting stored in the line records. Deprecations are
// passed on as warnings, and lines count from 0.
void QSyntaxTextEditor::checkErrors()
{
    m_messages.beginChange();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (const QTextEditorBlockData* d = QSyntaxProcessor::blockData(b.userData()))
            for (const QSynMsg& m : d->messages)
                m_messages.add(m.type == QSynMsgError ? QMsgError : QMsgWarning, m.text, m.start,
                    b.blockNumber());
    m_messages.endChange();
}

void QSyntaxTextEditor::updateHierarchy()
{
    outlineTimer.stop();
    // Without an outline only the rebuild is skipped; listeners are still told and the messages
    // still collected.
    if (withOutline && processor->hierarchy())
        processor->hierarchy()->fromText(document()->toPlainText());
    hierarchyUpdateEnd();
    emit hierarchyUpdated();
    checkErrors();
}

void QSyntaxTextEditor::docChanged()
{
    // Starting a running timer restarts it, so the rebuild waits for a pause: edits at 0 and 600
    // ms give one rebuild at 1600 ms.
    outlineTimer.start(1000);
}

// Searches from `from` itself onwards and skips invalid elements; a null start gives null.
QSingletonParamGroup* QSyntaxTextEditor::firstSingleton(
    QTextElement* from, QTextElementSubType sub) const
{
    for (QTextElement* e = from; e; e = e->nextElement)
        if (e->valid && e->groupType() == QTextSingletonGroup && e->subType() == sub)
            return static_cast<QSingletonParamGroup*>(e);
    return nullptr;
}

void QSyntaxTextEditor::updateInternal(QList<QTextElementChange>& changes)
{
    // Runs first, so that groups and parameters are linked before the batch is handed on.
    updateCommonElements(changes);
    for (const QTextElementChange& c : changes) {
        QTextElement* e = c.element;
        if (!e || e->groupType() != QTextSingletonGroup)
            continue;
        const QTextElementSubType sub = e->subType();
        // A second [Files] added below the first leaves the entry alone; one added above it takes
        // the entry over.
        if (c.kind == QTextElementChange::Added) {
            // Only the first group of its kind in the text takes the entry.
            if (firstSingleton(firstElement(), sub) == e)
                singletons.insert(sub, static_cast<QSingletonParamGroup*>(e));
        } else if (c.kind == QTextElementChange::Removed) {
            // Only the group holding the entry gives it up. It was the first of its kind, so the
            // search can start behind it; if none is left, null is stored.
            if (singletons.value(sub, nullptr) == e)
                singletons.insert(sub, firstSingleton(e->nextElement, sub));
        }
    }
    // Comes last, so that the base class works on the batch with the singleton map already up to
    // date.
    QElementTextEditor::updateInternal(changes);
}
