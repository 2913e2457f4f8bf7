/*
 * Keeps a project's definition text parsed and derives from it the project's name, version,
 * coordinate size, type and list of files. init() registers the recognised sections and keys, and
 * the constructor enables the matching element kinds for this document. After each parsed batch,
 * updateInternal() refreshes the cached [Info] values and signals changes of name or version,
 * while a timer passes a new version on to the syntax processors a little later.
 * hierarchyUpdateEnd() works out the project type from the sections present, and files() uses that
 * type to decide which section names the files.
 */
#include "mugen/def.h"

#include "foundation/dirutils.h"
#include "foundation/progress.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/proj.h"
#include "mugen/spr.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

// Packs two numbers into one ID: the key in the low 16 bits and the index above them. "pal3" has
// index 2, so its ID is QDefKeyPalette | 0x20000. files() and infoKeyBit() take it apart again
// with the same split, so a key must stay below 0x10000.
QGroupParamID paramId(int key, int index = 0)
{
    return QGroupParamID(key | (index << 16));
}

QTextElementSubType sub(int kind)
{
    return QTextElementSubType(kind);
}

QString slashed(QString name)
{
    return name.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The bit of a key of [Info] the definitions follow, 0 for any other line.
unsigned int infoKeyBit(QTextElement* e)
{
    if (e->groupType() != QTextGroupParam)
        return 0;
    auto* p = static_cast<QGroupParam*>(e);
    const QParamGroup* g = p->group();
    // A line that is not linked to a group counts as no [Info] line, which is why updateInternal()
    // has to call this at the right moment for each kind of change.
    if (!g || int(g->subType()) != QSubInfo)
        return 0;
    const int key = p->paramID() & 0xFFFF;
    // The range test comes before the shift, so only the small [Info] key values ever become a
    // shift count.
    return key >= QDefKeyName && key <= QDefKeyMugenVersion ? 1u << key : 0;
}

} // namespace

QDefinitions::QDefinitions(QProject* project)
    : QSyntaxTextEditor(project, QProjectFileDef, true, 0, true)
    , m_owner(project)
{
    m_versionTimer.setSingleShot(true);
    // Every version change restarts this single-shot timer, so a run of edits less than 250 ms
    // apart reaches the syntax processors once, with the last value.
    m_versionTimer.setInterval(250);
    connect(&m_versionTimer, &QTimer::timeout, this, &QDefinitions::verTimeOut);
    // Relies on the section kinds from QSubInfo to QSubDef being consecutive values; a new kind
    // has to lie within that range to be enabled here.
    for (int kind = QSubInfo; kind <= QSubDef; ++kind)
        enableElement(true, QTextSingletonGroup, sub(kind));
    for (QTextElementSubType kind : { QSubString, QSubVersion, QSubIntN, QSubFile })
        enableElement(true, QTextGroupParam, kind);
}

QDefinitions::~QDefinitions() = default;

void QDefinitions::init()
{
    auto group = [](const char* name, int kind) {
        QElementTextEditor::registerElement(new SingletonGroupReg(name, nullptr, sub(kind)));
    };
    auto file = [](const QString& key, int id, int index) {
        QElementTextEditor::registerElement(
            new ParamReg<QFileParam>(key, paramId(id, index), &fpAlloc));
    };

    group("info", QSubInfo);
    QElementTextEditor::registerElement(
        new ParamReg<QStringParam>(QStringLiteral("name"), paramId(QDefKeyName), &strAlloc));
    QElementTextEditor::registerElement(new ParamReg<QIntNParam>(
        QStringLiteral("localcoord"), paramId(QDefKeyLocalCoord), &intnAlloc));
    QElementTextEditor::registerElement(new ParamReg<QVersionParam>(
        QStringLiteral("mugenversion"), paramId(QDefKeyMugenVersion), &verAlloc));

    group("files", QSubFiles);
    file(QStringLiteral("sprite"), QDefKeySprite, 0);
    file(QStringLiteral("spr"), QDefKeySpr, 0);
    file(QStringLiteral("sff"), QDefKeySff, 0);
    file(QStringLiteral("anim"), QDefKeyAnim, 0);
    file(QStringLiteral("sound"), QDefKeySound, 0);
    file(QStringLiteral("cmd"), QDefKeyCmd, 0);
    // Indexes 13 to 15 keep these three keys apart from "st0" to "st12", which use 0 to 12. All
    // share QDefKeyStates, so files() gathers them in one list.
    file(QStringLiteral("cns"), QDefKeyStates, 14);
    file(QStringLiteral("stcommon"), QDefKeyStates, 15);
    file(QStringLiteral("st"), QDefKeyStates, 13);
    for (int n = 0; n <= 12; ++n)
        file(QStringLiteral("st%1").arg(n), QDefKeyStates, n);
    // The key counts from 1 but the index from 0: "pal1" is stored as index 0 and "pal12" as 11,
    // matching the slots of the palettes array in files().
    for (int n = 1; n <= 12; ++n)
        file(QStringLiteral("pal%1").arg(n), QDefKeyPalette, n - 1);

    group("bgdef", QSubBGDef);
    group("titlebgdef", QSubTitleBGDef);
    group("selectbgdef", QSubSelectBGDef);
    group("versusbgdef", QSubVersusBGDef);
    group("victorybgdef", QSubVictoryBGDef);
    group("optionbgdef", QSubOptionBGDef);
    group("scenedef", QSubSceneDef);
    group("def", QSubDef);
    file(QStringLiteral("file"), QDefKeyFile, 0);
}

void QDefinitions::storeType(QProjectType type)
{
    m_type = type;
    // The qualified name calls the base version directly, bypassing any override of setType() in
    // the project.
    if (m_owner)
        m_owner->QProjectBase::setType(type);
}

// Stores the type without emitting typeChanged() or switching the animations' text. The next
// hierarchyUpdateEnd() replaces it with the type the sections show.
void QDefinitions::setType(QProjectType type)
{
    storeType(type);
}

bool QDefinitions::fromFile(const QString& path, unsigned int codec, bool keepMeta)
{
    const bool ok = QSyntaxTextEditor::fromFile(path, codec, keepMeta);
    // After a failed read the directory is empty, and files() then returns names as written
    // instead of looking them up on disk.
    m_baseDirectory = ok ? QFileInfo(path).absolutePath() : QString();
    return ok;
}

void QDefinitions::clear()
{
    QSyntaxTextEditor::clear();
    m_baseDirectory.clear();
}

void QDefinitions::updateInternal(QList<QTextElementChange>& changes)
{
    // A removed line loses its group while the base links the batch, an added
    // one gains it: look before and after.
    unsigned int touched = 0;
    for (const QTextElementChange& c : std::as_const(changes))
        if (c.kind == QTextElementChange::Removed)
            touched |= infoKeyBit(c.element);
    QSyntaxTextEditor::updateInternal(changes);
    for (const QTextElementChange& c : std::as_const(changes))
        if (c.kind != QTextElementChange::Removed)
            touched |= infoKeyBit(c.element);
    if (!touched)
        return;

    // The listed line of each key is the one that counts, whichever of its
    // lines changed.
    const QSingletonParamGroup* info = group(sub(QSubInfo));
    // Checking the subtype here is what makes the static casts below valid: a line of another kind
    // comes back as null, just like a missing one.
    auto listed = [info](int key, QTextElementSubType kind) -> QGroupParam* {
        QGroupParam* p = info ? info->parameter(paramId(key)) : nullptr;
        return p && p->valid && p->subType() == kind ? p : nullptr;
    };

    if (touched & (1u << QDefKeyName)) {
        auto* p = static_cast<QStringParam*>(listed(QDefKeyName, QSubString));
        const QString name = p ? p->value : QString();
        // Retyping the same name emits nothing. Removing the last name line gives an empty name,
        // which does count as a change.
        if (name != m_name) {
            m_name = name;
            emit nameChanged(m_owner, m_name);
        }
    }
    if (touched & (1u << QDefKeyMugenVersion)) {
        auto* p = static_cast<QVersionParam*>(listed(QDefKeyMugenVersion, QSubVersion));
        const unsigned int version = p ? p->value : 0;
        if (version != m_version) {
            m_version = version;
            m_versionTimer.stop();
            m_versionTimer.start();
            // Receivers hear of the version at once, while the syntax processors still work with
            // the old one until the timer fires.
            emit versionChanged(m_owner);
        }
    }
    if (touched & (1u << QDefKeyLocalCoord)) {
        auto* p = static_cast<QIntNParam*>(listed(QDefKeyLocalCoord, QSubIntN));
        // Anything but exactly two numbers, including a missing line, falls back to 320 by 240.
        m_localCoord = p && p->count == 2 ? QPoint(p->values[0], p->values[1]) : QPoint(320, 240);
    }
}

// Reads m_version when the timer fires, not when it was started. The document's own processor is
// updated even without a project; animations, their text and commands may each be absent.
void QDefinitions::verTimeOut()
{
    syntaxProcessor()->setVersion(m_version);
    if (!m_owner)
        return;
    if (QAnimations* anims = m_owner->animations())
        if (QSyntaxTextEditor* text = anims->textEditor())
            text->syntaxProcessor()->setVersion(m_version);
    if (QSyntaxTextEditor* cmd = m_owner->commands())
        cmd->syntaxProcessor()->setVersion(m_version);
    for (int i = 0; i < m_owner->statesCount(); ++i)
        m_owner->states(i)->syntaxProcessor()->setVersion(m_version);
}

void QDefinitions::hierarchyUpdateEnd()
{
    static const struct {
        const char* section;
        QProjectType type;
    } tests[] = {
        { "bgdef", QProjectStage },
        { "scenedef", QProjectStoryboard },
        { "def", QProjectFont },
        { "titlebgdef", QProjectSystem },
        { "lifebar", QProjectFight },
    };
    const QProjectType old = m_type;
    // The first section found in table order decides: a text with both "bgdef" and "scenedef" is a
    // stage. With none of them present the project is a character.
    QProjectType found = QProjectCharacter;
    for (const auto& t : tests)
        if (sectionExists(QLatin1String(t.section))) {
            found = t.type;
            break;
        }
    // Stored before anything is told, so code reached from the calls below already sees the new
    // type.
    storeType(found);
    if (found == old)
        return;

    if (m_owner && m_owner->animations()) {
        // A font has no animation text, a character has a separate one, and for the other types
        // the animations are read from this very document.
        QSyntaxTextEditor* text = this;
        if (found == QProjectFont)
            text = nullptr;
        else if (found == QProjectCharacter)
            text = m_owner->animationText();
        m_owner->animations()->setTextEditor(text);
    }
    // What the archive must hold depends on the type (a character's common
    // sprites): its messages were made for the type before.
    if (m_owner && m_owner->sprites())
        m_owner->sprites()->checkErrors();

    // Receivers may rebuild the sprites' textures, reporting through the
    // archive. A window needs the widget application; headless runs go
    // without one.
    std::unique_ptr<QProgress> window;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        window = std::make_unique<QProgress>(nullptr, false, tr("Caching textures..."));
        if (m_owner && m_owner->sprites())
            connect(m_owner->sprites(), &QSprites::progress, window.get(), &QProgress::onProgress);
    }
    // Directly connected receivers run inside this emit, while the progress window still exists;
    // it closes when the function returns.
    emit typeChanged(m_owner);
}

QProjectFiles QDefinitions::files() const
{
    QProjectFiles result;
    result.baseDirectory = m_baseDirectory;
    switch (m_type) {
    case QProjectStage:
        if (const QSingletonParamGroup* g = group(sub(QSubBGDef))) {
            // Drops a leading "stages/" in any case, since names are looked up from the definition
            // file's own folder. "Stages\cave.sff" first becomes "Stages/cave.sff" and then
            // "cave.sff".
            static const QRegularExpression stages(
                QStringLiteral("^/?stages/"), QRegularExpression::CaseInsensitiveOption);
            result.sprites = slashed(g->paramAsString(paramId(QDefKeySpr), QString()))
                                 .remove(stages);
        }
        break;
    case QProjectFont:
        if (const QSingletonParamGroup* g = group(sub(QSubDef)))
            result.sprites = slashed(g->paramAsString(paramId(QDefKeyFile), QString()));
        break;
    case QProjectStoryboard:
        if (const QSingletonParamGroup* g = group(sub(QSubSceneDef)))
            result.sprites = slashed(g->paramAsString(paramId(QDefKeySpr), QString()));
        break;
    default: {
        const QSingletonParamGroup* g = group(sub(QSubFiles));
        if (!g)
            break;
        // Lines are taken in the group's order, so when several valid lines name the sprites,
        // under any of the three keys, the last one wins.
        for (QGroupParam* p : g->parameters()) {
            if (!p->valid || p->subType() != QSubFile)
                continue;
            const QString value = slashed(static_cast<QFileParam*>(p)->value);
            const int key = p->paramID() & 0xFFFF;
            // Going through unsigned keeps the shift from copying a sign bit into the index.
            const int index = int(unsigned(p->paramID()) >> 16);
            switch (key) {
            case QDefKeySprite:
            case QDefKeySpr:
            case QDefKeySff:
                result.sprites = value;
                break;
            case QDefKeyAnim:
                result.animations = value;
                break;
            case QDefKeySound:
                result.sounds = value;
                break;
            case QDefKeyCmd:
                result.commands = value;
                break;
            case QDefKeyPalette:
                if (index >= 0 && index < 12)
                    result.palettes[index] = value;
                break;
            case QDefKeyStates:
                // Keeps the first mention of each state file and its place in the order; the index
                // plays no part.
                if (!result.states.contains(value))
                    result.states.append(value);
                break;
            default:
                break;
            }
        }
        break;
    }
    }

    if (m_baseDirectory.isEmpty())
        return result;
    const QString& base = m_baseDirectory;
    result.sprites = diskName(base, result.sprites);
    result.animations = diskName(base, result.animations);
    result.sounds = diskName(base, result.sounds);
    result.commands = diskName(base, result.commands);
    for (QString& palette : result.palettes)
        palette = diskName(base, palette);
    // Two spellings of one file name it once.
    QStringList states;
    // The earlier duplicate test compared names as written, so it has to be repeated on the names
    // found on disk.
    for (const QString& name : std::as_const(result.states)) {
        const QString found = diskName(base, name);
        if (!states.contains(found))
            states.append(found);
    }
    result.states = states;
    return result;
}
