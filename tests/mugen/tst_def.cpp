/*
 * Checks how the text of a definition file becomes the state of a project: its type, file list,
 * name, coordinate space and version. Text goes in through fromString, fromFile or single-line
 * edits, and the tests read the results from QDefinitions and from the project around it. Some
 * results follow each edit at once, the type is found anew when the hierarchy is rebuilt, and the
 * version reaches the syntax checks only after a pause, so the order of edit, rebuild and
 * comparison matters. The registered text kinds are shared by all tests and live from initTestCase
 * to cleanupTestCase.
 */
#include "corpus.h"
#include "deffixture.h"
#include "fntfixtures.h"
#include "mugen/fnt.h"
#include "mugen/cmd.h"
#include "mugen/proj.h"
#include "mugen/spr.h"

#include "foundation/progress.h"
#include "waits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using namespace deffixture;

namespace {

// Whether a "Caching textures..." window exists right now.
bool cachingWindowShown()
{
    // The class and the title must both match, so another progress window does not count. The
    // title is compared as literal text and has to change along with the one the program sets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgress*>(w) && w->windowTitle() == QLatin1String("Caching textures..."))
            return true;
    return false;
}

// Ends the last line with a newline as well. The list index of a line is also its number for
// removeLine, insertLine and replaceLine, which count from 0.
QString lines(const QStringList& l)
{
    return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

class TestDef : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. The kinds go into the static list
    // QElementTextEditor::regElems, which the parser tests depend on, and cleanupTestCase releases
    // them after the last test.
    void initTestCase()
    {
        registerKinds();
        QSprites::init();
    }
    void cleanupTestCase() { releaseKinds(); }

    void registrationOrder();
    void keysAndIds_data();
    void keysAndIds();
    void typeDetection_data();
    void typeDetection();
    void typeFollowsTheText();
    void setTypeStoresOnly();
    void corpusTypes_data();
    void corpusTypes();
    void files_data();
    void files();
    void localCoord_data();
    void localCoord();
    void nameFollowsInfo();
    void versionTimer();
    void fontVersionSkipsAnimations();
    void spritesCheckedForTheDetectedType();
    void baseDirectory();
};

// The 48 kinds come first, in this order: later registrations (the AIR's
// kinds, the common ones) must not shadow a DEF line.
void TestDef::registrationOrder()
{
    const QList<QTextElementReg*>& regs = QElementTextEditor::regElems;
    // Guards the at(i) calls below. More than 48 entries are fine, since only the first 48 have a
    // fixed order.
    QVERIFY(regs.size() >= 48);
    QStringList kinds;
    for (int i = 0; i < 48; ++i)
        kinds << QStringLiteral("%1:%2").arg(regs.at(i)->type()).arg(int(regs.at(i)->subType()));
    QStringList expected;
    // Each entry is type:subtype. The list adds up to 5 + 34 + 8 + 1 = 48.
    expected << "64:16" << "16:1" << "16:4" << "16:8" << "64:17";
    // One entry for each key of [Files] as listed in keysAndIds_data: nine named keys, st0 to st12
    // and pal1 to pal12. A new key there shifts everything after it and needs a change here too.
    for (int i = 0; i < 9 + 13 + 12; ++i)
        expected << "16:9";
    for (int g : { 19, 23, 24, 25, 26, 27, 28, 29 })
        expected << QStringLiteral("64:%1").arg(g);
    expected << "16:9";
    QCOMPARE(kinds, expected);
}

void TestDef::keysAndIds_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kind");
    // An id packs the key number into the low 16 bits and an index above them. st5, for example,
    // is 10 | 5 << 16 = 327690. The shift binds tighter than the |, and the outer parentheses keep
    // it apart from the streaming operators.
    auto row = [](const char* group, const QString& key, int k, int index, int kind) {
        QTest::newRow(qPrintable(key)) << QString(group) << key << (k | index << 16) << kind;
    };
    row("Info", "name", 1, 0, QSubString);
    row("Info", "localcoord", 2, 0, QSubIntN);
    row("Info", "mugenversion", 3, 0, QSubVersion);
    row("Files", "sprite", 4, 0, QSubFile);
    row("Files", "spr", 5, 0, QSubFile);
    row("Files", "sff", 6, 0, QSubFile);
    row("Files", "anim", 7, 0, QSubFile);
    row("Files", "sound", 8, 0, QSubFile);
    row("Files", "cmd", 9, 0, QSubFile);
    // All state files share key number 10 and differ by index: 0 to 12 for st0 to st12, then 13
    // for st, 14 for cns and 15 for stcommon, so the unnumbered keys cannot collide with numbered
    // ones.
    row("Files", "cns", 10, 14, QSubFile);
    row("Files", "stcommon", 10, 15, QSubFile);
    row("Files", "st", 10, 13, QSubFile);
    for (int n = 0; n <= 12; ++n)
        row("Files", QStringLiteral("st%1").arg(n), 10, n, QSubFile);
    // Palette keys count from 1 and their indices from 0: pal1 has index 0 and pal12 index 11,
    // which match the slots that files() fills.
    for (int n = 1; n <= 12; ++n)
        row("Files", QStringLiteral("pal%1").arg(n), 11, n - 1, QSubFile);
    row("Def", "file", 12, 0, QSubFile);
}

void TestDef::keysAndIds()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(int, id);
    QFETCH(int, kind);
    // A QDefinitions works without a project, which is enough for tests of the parsing alone.
    QDefinitions def(nullptr);
    // Keys in another case are the same keys.
    const QString value = kind == QSubString ? "\"x\"" : kind == QSubIntN ? "1,2"
        : kind == QSubVersion                  ? "1.0"
                                               : "x.y";
    def.fromString(QStringLiteral("[%1]\n%2 = %3\n").arg(group, key.toUpper(), value));
    const int sub = group == "Info" ? QSubInfo : group == "Files" ? QSubFiles : QSubDef;
    QSingletonParamGroup* g = def.group(QTextElementSubType(sub));
    QVERIFY(g);
    // Exactly one parameter shows that the line was recognised and that no second kind claimed it
    // as well.
    QCOMPARE(g->parameterCount(), 1);
    QCOMPARE(int(g->parameter(0)->paramID()), id);
    QCOMPARE(int(g->parameter(0)->subType()), kind);
}

void TestDef::typeDetection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    // Character is what remains when no telling group is found; [Info] and [Files] decide nothing
    // by themselves.
    QTest::newRow("none") << "[Info]\nname = \"a\"\n[Files]\n" << int(QProjectCharacter);
    QTest::newRow("stage") << "[Info]\n[BGdef]\nspr = a.sff\n" << int(QProjectStage);
    QTest::newRow("stage capitals") << "[BGDEF]\n" << int(QProjectStage);
    // Where several telling groups are present a fixed ranking decides: stage before storyboard
    // before font. In this row the storyboard header comes first in the text and still loses.
    QTest::newRow("stage before storyboard") << "[SceneDef]\n[BGdef]\n" << int(QProjectStage);
    QTest::newRow("storyboard") << "[scenedef]\nspr = a.sff\n" << int(QProjectStoryboard);
    QTest::newRow("storyboard before font") << "[Def]\n[SCENEDEF]\n" << int(QProjectStoryboard);
    QTest::newRow("font") << "[DEF]\nfile = f.fnt\n" << int(QProjectFont);
    QTest::newRow("system") << "[Files]\n[TitleBGdef]\n" << int(QProjectSystem);
    // Both [FightFx] and [LIFEBAR] are present, so this row does not tell which of them makes the
    // type.
    QTest::newRow("fight") << "[Files]\n[FightFx]\n[LIFEBAR]\n" << int(QProjectFight);
}

// The type, the project's copy of it, the animations' text and the window
// that exists only while typeChanged runs.
void TestDef::typeDetection()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QProject proj;
    QDefinitions* def = proj.definitions();
    QSignalSpy changed(def, &QDefinitions::typeChanged);
    bool windowDuringSignal = false;
    QProject* sender = nullptr;
    // Sender and receiver share a thread, so the lambda runs inside the emit. That is the one
    // moment at which the window can be observed, since it is gone again when fromString returns.
    connect(def, &QDefinitions::typeChanged, this, [&](QProject* p) {
        windowDuringSignal = cachingWindowShown();
        sender = p;
    });
    def->fromString(text);

    QCOMPARE(int(def->type()), type);
    QCOMPARE(int(proj.type()), type);
    // A new project is already a character. Finding that type again is no change, and so there is
    // no signal.
    QCOMPARE(changed.size(), type == QProjectCharacter ? 0 : 1);
    if (!changed.isEmpty()) {
        QCOMPARE(sender, &proj);
        QVERIFY(windowDuringSignal);
    }
    QVERIFY(!cachingWindowShown());

    // Animations are read from the definition text itself for stages, storyboards, system and
    // fight files. A character keeps them in a text of its own, and a font has none.
    QSyntaxTextEditor* expected = def;
    if (type == QProjectCharacter)
        expected = proj.animationText();
    else if (type == QProjectFont)
        expected = nullptr;
    QCOMPARE(proj.animations()->textEditor(), expected);
}

// A stage whose [BGdef] header goes is a character again, with one signal;
// a rebuild that finds the same type says nothing.
void TestDef::typeFollowsTheText()
{
    QProject proj;
    QDefinitions* def = proj.definitions();
    def->fromString(lines({ "[Info]", "name = \"s\"", "[BGdef]", "spr = a.sff", "",
        "[Begin Action 1]", "0,0, 0,0, -1" }));
    QCOMPARE(def->type(), QProjectStage);
    // The action was counted from the definition text, so the animations were already switched to
    // it when fromString returned.
    QCOMPARE(proj.animations()->count(), 1u);

    // The spy is created after the first load, so the change from character to stage is not in its
    // count.
    QSignalSpy changed(def, &QDefinitions::typeChanged);
    removeLine(*def, 2);
    // The rebuild is called directly, so the test need not wait for one to follow the edit. The
    // type is compared after it, not right after the line was removed.
    def->updateHierarchy();
    QCOMPARE(def->type(), QProjectCharacter);
    QCOMPARE(proj.type(), QProjectCharacter);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(proj.animations()->textEditor(), proj.animationText());
    // The action is still in the definition text, but the animations now read the character's own
    // animation text, which is empty.
    QCOMPARE(proj.animations()->count(), 0u);

    def->updateHierarchy();
    QCOMPARE(changed.size(), 1);

    // The header returns in yet another case and counts the same. The animation is found again in
    // the text that held it all along.
    insertLine(*def, 2, "[bgDef]");
    def->updateHierarchy();
    QCOMPARE(def->type(), QProjectStage);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(proj.animations()->textEditor(), def);
    QCOMPARE(proj.animations()->count(), 1u);
}

// setType changes the stored value in the project and its definitions and nothing else: no signal,
// and the animations keep their text. Code that needs those effects has to get them from a
// rebuild.
void TestDef::setTypeStoresOnly()
{
    QProject proj;
    QSignalSpy changed(proj.definitions(), &QDefinitions::typeChanged);
    proj.setType(QProjectStage);
    QCOMPARE(proj.type(), QProjectStage);
    QCOMPARE(proj.definitions()->type(), QProjectStage);
    QCOMPARE(proj.animations()->textEditor(), proj.animationText());
    QCOMPARE(changed.size(), 0);
    // The next rebuild detects again.
    proj.definitions()->updateHierarchy();
    QCOMPARE(proj.type(), QProjectCharacter);
    // The empty text is a character, while the stored type was stage. Detection compares with the
    // stored value, so this counts as a change and gives a signal.
    QCOMPARE(changed.size(), 1);
}

void TestDef::corpusTypes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("sprites");
    QTest::newRow("character") << "mugen11a/chars/kfm/kfm.def" << int(QProjectCharacter)
                               << "kfm.sff";
    QTest::newRow("stage") << "mugen11a/stages/kfm.def" << int(QProjectStage) << "kfm.sff";
    QTest::newRow("storyboard") << "mugen11a/chars/kfm/intro.def" << int(QProjectStoryboard)
                                << "intro.sff";
    QTest::newRow("font") << "mugen11a/font/f-4x6.def" << int(QProjectFont) << "f-4x6.sff";
    QTest::newRow("system") << "mugen11a/data/system.def" << int(QProjectSystem) << "system.sff";
    QTest::newRow("fight") << "mugen11a/data/fight.def" << int(QProjectFight) << "fight.sff";
}

void TestDef::corpusTypes()
{
    QFETCH(QString, file);
    QFETCH(int, type);
    QFETCH(QString, sprites);
    TQ_REQUIRE_CORPUS(file);
    QProject proj;
    QVERIFY(proj.definitions()->fromFile(corpusPath(file), 0, false));
    QCOMPARE(int(proj.type()), type);
    QCOMPARE(proj.definitions()->files().sprites, sprites);
    if (type == QProjectCharacter) {
        const QProjectFiles f = proj.definitions()->files();
        QCOMPARE(f.animations, QString("kfm.air"));
        QCOMPARE(f.sounds, QString("kfm.snd"));
        QCOMPARE(f.commands, QString("kfm.cmd"));
        // The list holds the state file and the common one together, each as a bare name without a
        // folder.
        QCOMPARE(f.states, QStringList({ "kfm.cns", "common1.cns" }));
        QCOMPARE(proj.definitions()->name(), QString("Kung Fu Man"));
        // A version keeps the major number in the top byte and the minor one in the byte below:
        // 1.0 is 0x01000000 and 1.1 is 0x01010000.
        QCOMPARE(proj.definitions()->version(), 0x01000000u);
    }
}

void TestDef::files_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("summary");
    // The second a.st is dropped as a repeat, but A.st stays because the comparison respects case.
    // Backslashes come out as slashes.
    QTest::newRow("states once by exact text")
        << "[Files]\nst = a.st\nst1 = a.st\nst2 = A.st\ncns = b\\c.cns\n"
        << "spr= air= snd= cmd= st=a.st,A.st,b/c.cns pal=";
    QTest::newRow("palette slot, slashes") << "[Files]\npal3 = x\\y.act\npal12 = z.act\n"
                                           << "spr= air= snd= cmd= st= pal=2:x/y.act,11:z.act";
    // sprite and spr are different keys for the same entry, so the one further down in the text
    // replaces the other.
    QTest::newRow("later single key wins")
        << "[Files]\nsprite = a.sff\nspr = b.sff\nanim = a.air\nsound = s.snd\ncmd = c.cmd\n"
        << "spr=b.sff air=a.air snd=s.snd cmd=c.cmd st= pal=";
    QTest::newRow("only the first [Files]") << "[Files]\ncmd = a.cmd\n[Files]\ncmd = b.cmd\n"
                                            << "spr= air= snd= cmd=a.cmd st= pal=";
    QTest::newRow("no [Files]") << "[Info]\nname = \"x\"\n" << "spr= air= snd= cmd= st= pal=";
    // For a stage a leading stages folder is removed, in any case and with either slash; the next
    // row shows the same with a slash in front. The whole folder name has to match, so mystages/
    // stays.
    QTest::newRow("stage backslashes") << "[BGdef]\nspr = Stages\\kfm.sff\n"
                                       << "spr=kfm.sff air= snd= cmd= st= pal=";
    QTest::newRow("stage root slash") << "[BGdef]\nspr = /stages/kfm.sff\n"
                                      << "spr=kfm.sff air= snd= cmd= st= pal=";
    QTest::newRow("stage other folder") << "[BGdef]\nspr = mystages/kfm.sff\n"
                                        << "spr=mystages/kfm.sff air= snd= cmd= st= pal=";
    // In a stage the sprites come from [BGdef] and [Files] is not read at all, unlike in the
    // system screen at the end of this table.
    QTest::newRow("stage ignores [Files]") << "[Files]\ncmd = a.cmd\n[BGdef]\n"
                                           << "spr= air= snd= cmd= st= pal=";
    QTest::newRow("font") << "[Def]\nfile = fonts\\f.fnt\n" << "spr=fonts/f.fnt air= snd= cmd= st= pal=";
    QTest::newRow("storyboard") << "[SceneDef]\nspr = a\\intro.sff\n"
                                << "spr=a/intro.sff air= snd= cmd= st= pal=";
    QTest::newRow("system screen reads [Files]") << "[Files]\nspr = system.sff\n[TitleBGdef]\n"
                                                 << "spr=system.sff air= snd= cmd= st= pal=";
}

void TestDef::files()
{
    QFETCH(QString, text);
    QFETCH(QString, summary);
    QDefinitions def(nullptr);
    def.fromString(text);
    const QProjectFiles f = def.files();
    QStringList pals;
    // Palettes sit in 12 fixed slots, so a gap is an empty string and not a shorter list. The slot
    // number is printed with the name to show that pal3 lands in slot 2.
    for (int i = 0; i < 12; ++i)
        if (!f.palettes[i].isEmpty())
            pals << QStringLiteral("%1:%2").arg(i).arg(f.palettes[i]);
    // Passing all strings in one arg call replaces the markers in a single step, so a percent sign
    // in a file name could not be mistaken for a marker.
    QCOMPARE(QStringLiteral("spr=%1 air=%2 snd=%3 cmd=%4 st=%5 pal=%6")
                 .arg(f.sprites, f.animations, f.sounds, f.commands, f.states.join(','),
                     pals.join(',')),
        summary);
}

void TestDef::localCoord_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QPoint>("coord");
    QTest::newRow("two values") << "localcoord = 640, 480" << QPoint(640, 480);
    // One value or three are not completed or cut down: anything but two gives the default of 320
    // x 240.
    QTest::newRow("one value") << "localcoord = 640" << QPoint(320, 240);
    QTest::newRow("three values") << "localcoord = 640,480,1" << QPoint(320, 240);
    // The test puts [Info] in front of this text, so the key ends up under [Files] although an
    // [Info] group exists.
    QTest::newRow("outside [Info]") << "[Files]\nlocalcoord = 640,480" << QPoint(320, 240);
}

void TestDef::localCoord()
{
    QFETCH(QString, line);
    QFETCH(QPoint, coord);
    QDefinitions def(nullptr);
    // The default holds before any text has been loaded.
    QCOMPARE(def.localCoord(), QPoint(320, 240));
    def.fromString("[Info]\n" + line + "\n");
    QCOMPARE(def.localCoord(), coord);
    // Without the line the default is back.
    def.fromString("[Info]\nlocalcoord = 1280,720\n");
    QCOMPARE(def.localCoord(), QPoint(1280, 720));
    // Index 1 is the localcoord line. The value changes with the edit itself, without a call to
    // updateHierarchy.
    removeLine(def, 1);
    QCOMPARE(def.localCoord(), QPoint(320, 240));
}

void TestDef::nameFollowsInfo()
{
    QProject proj;
    QDefinitions* def = proj.definitions();
    QSignalSpy named(def, &QDefinitions::nameChanged);
    QProject* sender = nullptr;
    connect(def, &QDefinitions::nameChanged, this, [&sender](QProject* p) { sender = p; });
    def->fromString(lines({ "[Info]", "name = \"Kung Fu Man\"", "[Files]", "cmd = a.cmd" }));
    QCOMPARE(def->name(), QString("Kung Fu Man"));
    QCOMPARE(named.size(), 1);
    QCOMPARE(sender, &proj);
    // The signal carries the project first and the new name second.
    QCOMPARE(named.at(0).at(1).toString(), QString("Kung Fu Man"));

    // An edit elsewhere leaves the name alone.
    replaceLine(*def, 3, "cmd = b.cmd");
    QCOMPARE(named.size(), 1);

    // Removing the line gives an empty name and a signal. The line is put back at the same index
    // afterwards, so index 3 is again the one under [Files] for the last edit.
    removeLine(*def, 1);
    QCOMPARE(def->name(), QString());
    QCOMPARE(named.size(), 2);
    QCOMPARE(named.at(1).at(1).toString(), QString());

    insertLine(*def, 1, "name = \"Kung Fu Man\"");
    QCOMPARE(named.size(), 3);
    QCOMPARE(named.at(2).at(1).toString(), QString("Kung Fu Man"));

    // setName stores the name without a signal, so the count stays at 3. The next edit of the name
    // line replaces it and is reported again.
    def->setName("Script");
    QCOMPARE(def->name(), QString("Script"));
    QCOMPARE(named.size(), 3);
    replaceLine(*def, 1, "name = \"KFM\"");
    QCOMPARE(def->name(), QString("KFM"));
    QCOMPARE(named.size(), 4);

    // A name in another group is no name.
    replaceLine(*def, 3, "name = \"other\"");
    QCOMPARE(def->name(), QString("KFM"));
    QCOMPARE(named.size(), 4);
}

// Two changes within 250 ms: two signals at once, one update of every
// check after the pause.
void TestDef::versionTimer()
{
    QProject proj;
    QDefinitions* def = proj.definitions();
    // The state document is added before any version is known, so it begins with 0 and shows
    // whether the later update reaches documents that already exist.
    QSyntaxTextEditor* st = proj.addStates("a.cns");
    QSignalSpy changed(def, &QDefinitions::versionChanged);
    def->fromString(lines({ "[Info]", "mugenversion = 1.0" }));
    QCOMPARE(def->version(), 0x01000000u);
    QCOMPARE(changed.size(), 1);
    replaceLine(*def, 1, "mugenversion = 1.1");
    QCOMPARE(def->version(), 0x01010000u);
    QCOMPARE(changed.size(), 2);
    // The line changes but the version does not, so there is no third signal: the value is
    // compared, not the text.
    replaceLine(*def, 1, "mugenversion = 1.1 ; same");
    QCOMPARE(changed.size(), 2);

    // The checks still carry what they started with.
    QCOMPARE(def->syntaxProcessor()->engineVersion(), 0u);
    QCOMPARE(st->syntaxProcessor()->engineVersion(), 0u);
    // Only this comparison waits. All documents are brought up to date together, so the others can
    // be compared directly afterwards.
    TQ_TRY_COMPARE(def->syntaxProcessor()->engineVersion(), 0x01010000u);
    QSyntaxTextEditor* cmd = proj.commands();
    for (QSyntaxTextEditor* doc : { proj.animationText(), cmd, st })
        QCOMPARE(doc->syntaxProcessor()->engineVersion(), 0x01010000u);

    // A new state document starts with the present version.
    QCOMPARE(proj.addStates("b.cns")->syntaxProcessor()->engineVersion(), 0x01010000u);

    // Without the line the version is 0 at once, with a signal of its own; the checks are not
    // looked at again here.
    removeLine(*def, 1);
    QCOMPARE(def->version(), 0u);
    QCOMPARE(changed.size(), 3);
}

void TestDef::fontVersionSkipsAnimations()
{
    QProject proj;
    QDefinitions* def = proj.definitions();
    def->fromString(lines({ "[Info]", "mugenversion = 1.0", "[Def]", "file = f.fnt" }));
    QCOMPARE(proj.type(), QProjectFont);
    QCOMPARE(proj.animations()->textEditor(), nullptr);
    TQ_TRY_COMPARE(def->syntaxProcessor()->engineVersion(), 0x01000000u);
    QCOMPARE(proj.commands()->syntaxProcessor()->engineVersion(), 0x01000000u);
    // The definition and the commands get 1.0, while the animation text stays at 1.1 (0x01010000):
    // a font has no animations, so the update passes them by. The wait above has to come first, or
    // this would hold simply because nothing had been updated yet.
    QCOMPARE(proj.animationText()->syntaxProcessor()->engineVersion(), 0x01010000u);
}

// An imported font is checked at first as the character every new project is:
// once its definition shows a font, the common sprites a character needs are
// no longer missing, and they are again when the text turns it back.
void TestDef::spritesCheckedForTheDetectedType()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("f.fnt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The map names two glyphs, A at 0 with width 6 and B at 6 with width 5, and each becomes one
    // sprite, which gives the count of 2 below.
    f.write(fntfixture::fontBytes(fntfixture::gridPicture(16, 8),
        "; f\r\n[Def]\r\nSize = 8,8\r\nType = Variable\r\n[Map]\r\nA 0 6\r\nB 6 5\r\n"));
    // Closing writes out what is still buffered; loadFont opens the file by its path and would
    // otherwise find it incomplete.
    f.close();

    QProject proj;
    QVERIFY(loadFont(path, proj.definitions(), proj.sprites()));
    QCOMPARE(proj.sprites()->count(), 2);
    // What the document's outline timer does once the typing stops.
    proj.definitions()->updateHierarchy();
    QCOMPARE(proj.type(), QProjectFont);
    QCOMPARE(proj.sprites()->messages()->size(), 0);

    // The new text has no [Def], so the type falls back to character. The sprites themselves are
    // untouched, and only the change of type brings the 63 messages.
    proj.definitions()->fromString(lines({ "[Files]", "sprite = f.sff" }));
    QCOMPARE(proj.type(), QProjectCharacter);
    QCOMPARE(proj.sprites()->messages()->size(), 63);
    QCOMPARE(proj.sprites()->messages()->at(0).text,
        QStringLiteral("Required sprite 5000, 0 is missing!"));
}

void TestDef::baseDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("sub/x.def");
    // QFile does not create folders, so the one below the temporary folder has to exist before the
    // file is opened.
    QVERIFY(QDir().mkpath(dir.filePath("sub")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Files]\r\nsprite = x.sff\r\n");
    f.close();

    QDefinitions def(nullptr);
    QVERIFY(def.fromFile(path, 0, false));
    // The base directory is the absolute folder of the file without its name. files() hands out
    // the same value, so its relative names can be resolved without the definitions.
    QCOMPARE(def.baseDirectory(), QFileInfo(path).absolutePath());
    QCOMPARE(def.files().baseDirectory, def.baseDirectory());
    // A failed load does not keep the former folder but empties it. The file is then loaded once
    // more so that clear() has a folder to remove.
    QVERIFY(!def.fromFile(dir.filePath("missing.def"), 0, false));
    QCOMPARE(def.baseDirectory(), QString());
    QVERIFY(def.fromFile(path, 0, false));
    def.clear();
    QCOMPARE(def.baseDirectory(), QString());
}

// This runs with a full QApplication, because the tests look for a progress window among the
// top-level widgets.
QTEST_MAIN(TestDef)
#include "tst_def.moc"
