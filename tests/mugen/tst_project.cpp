/*
 * Opens, edits and saves whole projects and compares the outcome with what lies on disk. Qt Test
 * calls init before each test, which writes a fresh character folder, and most tests then open its
 * DEF in a local QProject, sometimes after altering a file. The helpers turn a project or a folder
 * into plain lists and maps: names, modification times or bytes, taken before and after a save.
 * ProgressLog and PromptRecorder record the progress steps and the questions that the project
 * raises on the way. The config object and the temporary folder are shared by the whole run, so
 * the set-up order in initTestCase and init matters.
 */
#include "corpus.h"
#include "projfixture.h"
#include "promptrecorder.h"

#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/startup.h"
#include "text/syntaxeditor.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace projfixture;

namespace {

// Gives each palette as "group,index" in archive order, so a comparison checks the order as well
// as the content.
QStringList paletteIds(const QSprites* s)
{
    QStringList out;
    for (int i = 0; i < s->paletteCount(); ++i)
        out << QStringLiteral("%1,%2").arg(s->paletteAt(uint(i))->itemGroup()).arg(s->paletteAt(uint(i))->itemIndex());
    return out;
}

// Drops the folder and keeps the letter case of each name, in state order. A state that has no
// file yet gives an empty string.
QStringList stateNames(const QProject& p)
{
    QStringList out;
    for (int i = 0; i < p.statesCount(); ++i)
        out << QFileInfo(p.states(i)->fileName()).fileName();
    return out;
}

// The modification times of the files, to tell which a save rewrote.
QMap<QString, QDateTime> stamps(const QString& dir)
{
    QMap<QString, QDateTime> out;
    for (const QString& f : tree(dir))
        out.insert(f, QFileInfo(dir + "/" + f).fileTime(QFileDevice::FileModificationTime));
    return out;
}

// Walks the files present now. A new file counts as changed, because its missing entry in before
// yields an invalid time; a deleted file is not reported. QMap iterates by key, so expected lists
// must be sorted by name.
QStringList changedSince(const QString& dir, const QMap<QString, QDateTime>& before)
{
    QStringList out;
    const QMap<QString, QDateTime> now = stamps(dir);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (before.value(it.key()) != it.value())
            out << it.key();
    return out;
}

// Keyed by path relative to dir. Comparing two such maps for equality therefore also catches a
// file that was added or removed, not just changed bytes.
QMap<QString, QByteArray> contents(const QString& dir)
{
    QMap<QString, QByteArray> out;
    for (const QString& f : tree(dir))
        out.insert(f, read(dir + "/" + f));
    return out;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs the tests in the order
// declared. The slots initTestCase, cleanupTestCase and init are called by their names around
// them, and a slot ending in _data feeds rows to the test of the same name.
class TestProject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void newProjectIsEmpty();
    void removeAndMoveRenumberStates();
    void canDiscardStopsAtTheFirstRefusal();
    void deletingAStageRebindsFirst();

    void openFixture();
    void openMissingDef();
    void openCancelled_data();
    void openCancelled();
    void openMissingPaletteCostsNoStep();
    void openWithoutSpritesIsUnchanged_data();
    void openWithoutSpritesIsUnchanged();
    void openStage();
    void openVersion2ReplacesPalettes();
    void openWithBackupFirst();
    void openBackupSkipsEscapingNames();
    void openKeepNames();
    void openCorpusCharacter();
    void openFindsNamesInAnotherCase();
    void openCorpusNamesInAnotherCase();

    void saveOnlyModified();
    void saveEverything();
    void saveOnlyTheChangedCommands();
    void saveNewCharacterAsksForNames();
    void saveStage();
    void saveAsWithoutAnswers();
    void saveAsAnswered();
    void saveCorpusRoundTrip();

private:
    // The global configMan points here from initTestCase to cleanupTestCase, so a value that a
    // test writes is seen by the project code at once.
    QConfigManager config;
    // Removed from disk with its contents when the test object dies, so the fixture copies need no
    // clean-up of their own.
    QTemporaryDir tmp;
    QString fixtureDir;
    QString fixtureDef;
};

// A failure here makes Qt Test skip the tests. TQ_SOURCE_DIR is joined to "/data" as adjacent
// literals, so it must expand to a string literal.
void TestProject::initTestCase()
{
    QVERIFY(tmp.isValid());
    configMan = &config;
    initCodecs();
    initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
}

// The global pointer is cleared because config is a member and dies with the test object.
void TestProject::cleanupTestCase()
{
    configMan = nullptr;
    releaseDocuments();
}

// A fresh copy of the fixture for every test, so that writes stay apart.
void TestProject::init()
{
    // Static, so the count goes on over all calls: the folders are c1, c2, c3 and so on. Each data
    // row gets its own folder too, since init runs once per row.
    static int n = 0;
    fixtureDir = tmp.filePath(QStringLiteral("c%1").arg(++n));
    fixtureDef = writeCharacter(fixtureDir);
    // Several save tests write save_only_modified into the shared config, so the defaults are
    // loaded again before each test.
    config.loadDefaults();
}

// Adding a state is enough to make a project non-empty, even with no text in it. The name passed
// in becomes the title, while the file name stays empty until the state is saved somewhere.
// Message numbers count from 0 in the order of adding.
void TestProject::newProjectIsEmpty()
{
    QProject proj;
    QVERIFY(proj.isEmpty());
    QCOMPARE(proj.type(), QProjectCharacter);
    QCOMPARE(proj.statesCount(), 0);
    QSyntaxTextEditor* st = proj.addStates("new.cns");
    QVERIFY(!proj.isEmpty());
    QCOMPARE(proj.statesCount(), 1);
    QCOMPARE(proj.states(0), st);
    QCOMPARE(st->title(), QString("new.cns"));
    QCOMPARE(st->fileName(), QString());
    QCOMPARE(st->messages()->number(), 0);
    QCOMPARE(st->messages()->file(), QProjectFileSt);
    QCOMPARE(proj.addStates("b")->messages()->number(), 1);
}

// A state's message number must equal its place in the list after each change, or its problems
// would be shown under another file's number.
void TestProject::removeAndMoveRenumberStates()
{
    QProject proj;
    for (const char* t : { "A", "B", "C", "D" })
        proj.addStates(t);
    // Created after the four states are added, so it counts from the removal on. Its size adds up:
    // 1 after the removal, 2 after the move, that is one update per operation and not one per
    // renumbered state.
    QSignalSpy updated(proj.messages(), &QMessageList::updated);
    proj.removeStates(1);
    QCOMPARE(updated.size(), 1);
    QStringList titles;
    for (int i = 0; i < proj.statesCount(); ++i) {
        titles << proj.states(i)->title();
        QCOMPARE(proj.states(i)->messages()->number(), i);
    }
    QCOMPARE(titles, QStringList({ "A", "C", "D" }));

    // The second argument is the place the state ends up at: moving 0 to 2 in A, C, D gives C, D,
    // A.
    proj.moveStates(0, 2);
    QCOMPARE(updated.size(), 2);
    titles.clear();
    for (int i = 0; i < proj.statesCount(); ++i) {
        titles << proj.states(i)->title();
        QCOMPARE(proj.states(i)->messages()->number(), i);
    }
    QCOMPARE(titles, QStringList({ "C", "D", "A" }));
}

// With nothing modified the project may be discarded at once. After one sprite edit a single part
// is modified, so each call asks one question and the answer decides the result.
void TestProject::canDiscardStopsAtTheFirstRefusal()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    QVERIFY(proj.canDiscard());
    proj.sprites()->at(0)->setOffset(QPoint(7, 7));
    QVERIFY(proj.sprites()->isModified());

    PromptRecorder prompts;
    // The answer is set before the call that asks; the recorder hands it back when the question
    // comes. Its count keeps growing over both calls.
    prompts.answer(QPrompt::No);
    QVERIFY(!proj.canDiscard());
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QString("Discard changes"));
    prompts.answer(QPrompt::Yes);
    QVERIFY(proj.canDiscard());
    QCOMPARE(prompts.count(), 2);
}

// The model empties the text it works on when it dies; with the stage's
// model on the definitions, deleting those first would be a use after free.
void TestProject::deletingAStageRebindsFirst()
{
    // On the heap, so that the deletion is an explicit step of the test. No check follows it: the
    // test passes when the destructor gets through.
    auto* proj = new QProject;
    // A text with a [BGdef] section is enough to bind the animations to the definitions; setType
    // is not called.
    proj->definitions()->fromString("[BGdef]\nspr = a.sff\n\n[Begin Action 1]\n0,0, 0,0, -1\n");
    QCOMPARE(proj->animations()->textEditor(), proj->definitions());
    QCOMPARE(proj->animations()->count(), 1u);
    delete proj;
}

// Acceptance: three palettes, a state file listed twice and one missing.
void TestProject::openFixture()
{
    QProject proj;
    ProgressLog log(&proj);
    // The total is 12 palette slots, 4 steps for sprites, animations, sounds and commands, and 3
    // state files: 19. The state file listed twice counts once.
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    // 3 listed state files: total 19; the missing one costs no step.
    QCOMPARE(log.text(), steps(19, 18));
    QCOMPARE(proj.type(), QProjectCharacter);
    // Two states from three distinct names: the repeated name adds no second document and the
    // missing file adds none at all.
    QCOMPARE(proj.statesCount(), 2);
    QCOMPARE(stateNames(proj), QStringList({ "f.cns", "f2.cns" }));
    QCOMPARE(proj.states(1)->messages()->number(), 1);
    QCOMPARE(proj.definitions()->name(), QString("Fixture"));

    // The v1 archive keeps the DEF's palettes, in slot order.
    const QStringList pals = paletteIds(proj.sprites());
    // Compares the first three only, which leaves room for further palettes behind those of the
    // DEF.
    QCOMPARE(pals.mid(0, 3), QStringList({ "1,1", "1,2", "1,3" }));
    // An ACT file holds its colours last first.
    QCOMPARE(proj.sprites()->paletteAt(2)->colorTable().value(0) & 0xFFFFFF, 0x1EFF00u);
    QCOMPARE(proj.sprites()->count(), 3);
    QCOMPARE(proj.animations()->count(), 2u);
    QCOMPARE(proj.sounds()->count(), 3u);
    QVERIFY(proj.commands()->toString().startsWith("[Command]\nname = \"a\""));
    QCOMPARE(proj.commands()->count(), 2u);
    QCOMPARE(QFileInfo(proj.commands()->fileName()).fileName(), QString("f.cmd"));
    QCOMPARE(QFileInfo(proj.sprites()->fileName()).fileName(), QString("f.sff"));
    QVERIFY(!proj.isEmpty());

    // Reading reports no problem of its own: the fixture is clean text.
    for (QMessages* m : proj.messages()->files())
        if (m->file() != QProjectFileSff)
            QCOMPARE(m->count(QMsgError), 0);
}

// Asks for a backup as well, to show that a DEF that is not there ends the call before a step is
// reported or a backup folder is made. The project stays as empty as it was.
void TestProject::openMissingDef()
{
    QProject proj;
    ProgressLog log(&proj);
    QVERIFY(!proj.open(fixtureDir + "/none.def", 0, true, false));
    QCOMPARE(log.text(), QString());
    QVERIFY(!QFileInfo::exists(fixtureDir + "/backup"));
    QVERIFY(proj.isEmpty());
}

// Each row names the step to cancel at and what must be loaded by then. Steps 1 to 12 are the
// palette slots, 13 the sprites, 14 the animations, 15 the sounds, 16 the commands and 17 the
// first state.
void TestProject::openCancelled_data()
{
    QTest::addColumn<uint>("cancelAt");
    QTest::addColumn<int>("palettes");
    QTest::addColumn<int>("sprites");
    QTest::addColumn<int>("states");
    QTest::newRow("first palette") << 1u << 1 << 0 << 0;
    QTest::newRow("sprites") << 13u << 3 << 3 << 0;
    QTest::newRow("commands") << 16u << 3 << 3 << 0;
    QTest::newRow("first state") << 17u << 3 << 3 << 1;
}

// A cancelled open returns false but keeps what was read so far; nothing is rolled back. The step
// being reported is already done, so cancelling at 13 leaves all three sprites in place and
// cancelling at 17 leaves one state.
void TestProject::openCancelled()
{
    QFETCH(uint, cancelAt);
    QFETCH(int, palettes);
    QFETCH(int, sprites);
    QFETCH(int, states);
    QProject proj;
    ProgressLog log(&proj, cancelAt);
    QVERIFY(!proj.open(fixtureDef, 0, false, false));
    // Reports start at 0, so cancelling at step 13 gives 14 of them, and none may follow the
    // cancelled one.
    QCOMPARE(log.reports.size(), int(cancelAt) + 1);
    QCOMPARE(paletteIds(proj.sprites()).mid(0, palettes),
        QStringList({ "1,1", "1,2", "1,3" }).mid(0, palettes));
    QCOMPARE(proj.sprites()->count(), sprites);
    QCOMPARE(proj.statesCount(), states);
}

// The total is still 19, as it counts listed files before they are looked for, but the last step
// falls from 18 to 17. The third palette keeps its number 1,3: the gap left by the second is not
// closed up.
void TestProject::openMissingPaletteCostsNoStep()
{
    QFile::remove(fixtureDir + "/f2.act");
    QProject proj;
    ProgressLog log(&proj);
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    QCOMPARE(log.text(), steps(19, 17));
    QCOMPARE(paletteIds(proj.sprites()).mid(0, 2), QStringList({ "1,1", "1,3" }));
}

void TestProject::openWithoutSpritesIsUnchanged_data()
{
    QTest::addColumn<QByteArray>("sff");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("unreadable") << QByteArray("not an archive");
}

// The DEF's palettes fill an archive that has no file to read: that is what
// was opened, not a change, so an untouched project closes without a
// question and the palettes cannot be undone away.
void TestProject::openWithoutSpritesIsUnchanged()
{
    QFETCH(QByteArray, sff);
    // Removed for both rows. An empty value in the row means that no file is put back, which gives
    // the missing case.
    QFile::remove(fixtureDir + "/f.sff");
    if (!sff.isEmpty())
        write(fixtureDir + "/f.sff", sff);
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    QCOMPARE(proj.sprites()->count(), 0);
    QCOMPARE(paletteIds(proj.sprites()), QStringList({ "1,1", "1,2", "1,3" }));
    QVERIFY(!proj.sprites()->isModified());
    QCOMPARE(proj.sprites()->undoStack()->count(), 0);
    PromptRecorder prompts;
    QVERIFY(proj.canDiscard());
    QCOMPARE(prompts.count(), 0);
}

// The type comes from the text: [BGdef] makes it a stage. The sprite name carries a folder and a
// backslash and must still lead to the three sprites. With no state files the total is 12 + 4 =
// 16, and since empty slots do cost a step, all 16 are reached.
void TestProject::openStage()
{
    write(fixtureDir + "/stage.def",
        crlf({ "[Info]", "name = \"Stage\"", "[BGdef]", "spr = stages\\f.sff", "",
            "[Begin Action 5]", "0,0, 0,0, -1" }));
    QProject proj;
    ProgressLog log(&proj);
    QVERIFY(proj.open(fixtureDir + "/stage.def", 0, false, false));
    QCOMPARE(proj.type(), QProjectStage);
    // Twelve empty palette slots, then sprites, animations, sounds, commands.
    QCOMPARE(log.text(), steps(16, 16));
    QCOMPARE(proj.sprites()->count(), 3);
    // A stage keeps its animations in the DEF itself, so the animation model works on that text
    // and the separate animation text stays empty.
    QCOMPARE(proj.animations()->textEditor(), proj.definitions());
    QCOMPARE(proj.animations()->count(), 1u);
    QVERIFY(proj.animationText()->isEmpty());
    QCOMPARE(proj.statesCount(), 0);
}

// A version 2 archive brings its own palettes; those of the DEF go.
void TestProject::openVersion2ReplacesPalettes()
{
    write(fixtureDir + "/f.sff", sfffixture::v2Archive());
    QProject proj;
    ProgressLog log(&proj);
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    // The same steps as with the version 1 archive: the DEF's palettes are still read and counted,
    // and give way once the sprites are loaded.
    QCOMPARE(log.text(), steps(19, 18));
    QCOMPARE(paletteIds(proj.sprites()), QStringList({ "1,1" }));
    QCOMPARE(proj.sprites()->paletteAt(0)->colorTable().size(), 256);
}

// One open makes one folder below backup. It holds the files the DEF names and the DEF itself,
// with subfolders kept, as pals/f3.act shows. The missing state file leaves no trace there.
void TestProject::openWithBackupFirst()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, true, false));
    const QStringList folders = QDir(fixtureDir + "/backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    const QString folder = fixtureDir + "/backup/" + folders.first();
    QCOMPARE(tree(folder),
        QStringList({ "f.air", "f.cmd", "f.cns", "f.def", "f.sff", "f.snd", "f1.act", "f2.act",
            "f2.cns", "pals/f3.act" }));
    for (const QString& f : tree(folder))
        QCOMPARE(read(folder + "/" + f), read(fixtureDir + "/" + f));

    // A second open within the same second finds its copies in place and
    // replaces none of them.
    write(folder + "/f.cmd", "kept");
    QProject again;
    QVERIFY(again.open(fixtureDef, 0, true, false));
    const QStringList after = QDir(fixtureDir + "/backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // If the clock moved on to the next second between the two opens, a second folder exists and
    // the check does not apply, so it runs only when the folder list is unchanged.
    if (after == folders)
        QCOMPARE(read(folder + "/f.cmd"), QByteArray("kept"));
    QCOMPARE(again.statesCount(), 2);
}

// A name leading out of the folder is read where it lies but never copied
// outside the backup folder.
void TestProject::openBackupSkipsEscapingNames()
{
    // The DEF sits one level deeper here, so that "../escape.cns" still lands inside the test's
    // own temporary folder.
    QDir().mkpath(fixtureDir + "/in");
    QByteArray def = defText();
    def.replace("st1 = f2.cns", "st1 = ../escape.cns");
    write(fixtureDir + "/in/f.def", def);
    write(fixtureDir + "/escape.cns", cns2Text());
    for (const char* f : { "f.air", "f.cmd", "f.cns", "f.sff", "f.snd" })
        QFile::copy(fixtureDir + "/" + f, fixtureDir + "/in/" + f);
    // Taken after the input files are written, so that the later difference is exactly what the
    // open created, anywhere in the temporary folder.
    const QStringList before = tree(tmp.path());

    QProject proj;
    QVERIFY(proj.open(fixtureDir + "/in/f.def", 0, true, false));
    QCOMPARE(stateNames(proj), QStringList({ "f.cns", "escape.cns" }));
    QStringList added = tree(tmp.path());
    for (const QString& f : before)
        added.removeOne(f);
    // Paths are relative to the temporary folder, so an allowed one starts with the fixture
    // folder's own name, then in/backup/.
    for (const QString& f : added)
        QVERIFY2(f.startsWith(QFileInfo(fixtureDir).fileName() + "/in/backup/"), qPrintable(f));
    // Also catches a copy that was placed inside the backup folder under the same file name, which
    // the prefix check would let through.
    QVERIFY(added.filter("escape").isEmpty());

    bool reported = false;
    const QMessages* m = proj.definitions()->messages();
    for (int i = 0; i < m->size(); ++i)
        if (m->at(i).text.contains("../escape.cns")) {
            reported = true;
            QCOMPARE(m->at(i).type, QMsgWarning);
            QCOMPARE(m->at(i).line, 10);
        }
    // Without this flag the loop would pass when no message mentions the file at all.
    QVERIFY(reported);
}

// A backup copy loaded into the project is read from the backup's folder and
// replaces the project's documents, which keep the project's own names and
// folder and are each marked for saving.
void TestProject::openKeepNames()
{
    const QString copy = fixtureDir + "/copy";
    QDir().mkpath(copy);
    // The list is built once, before the first copy is made, so files arriving in copy/ during the
    // loop are not visited.
    for (const QString& f : tree(fixtureDir))
        if (!f.startsWith("copy/")) {
            // QFile::copy does not create folders, and pals/f3.act needs one.
            QDir().mkpath(QFileInfo(copy + "/" + f).absolutePath());
            QFile::copy(fixtureDir + "/" + f, copy + "/" + f);
        }
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    // The same project object is opened a second time; the last argument makes it keep the names
    // it got from the first open while reading the texts from copy.
    QVERIFY(proj.open(copy + "/f.def", 0, false, true));
    QCOMPARE(proj.definitions()->fileName(), QFileInfo(fixtureDef).absoluteFilePath());
    QCOMPARE(proj.definitions()->baseDirectory(), QFileInfo(fixtureDef).absolutePath());
    QCOMPARE(proj.commands()->fileName(), QFileInfo(fixtureDir + "/f.cmd").absoluteFilePath());
    QCOMPARE(proj.sprites()->fileName(), fixtureDir + "/f.sff");
    QCOMPARE(proj.sounds()->fileName(), fixtureDir + "/f.snd");
    QCOMPARE(proj.animationText()->fileName(), QFileInfo(fixtureDir + "/f.air").absoluteFilePath());
    QCOMPARE(proj.sprites()->count(), 3);
    QVERIFY(proj.sprites()->isModified());
    // Two states and not four: the second open replaces the list instead of adding to it.
    QCOMPARE(stateNames(proj), QStringList({ "f.cns", "f2.cns" }));
    for (int i = 0; i < proj.statesCount(); ++i) {
        QCOMPARE(QFileInfo(proj.states(i)->fileName()).absolutePath(),
            QFileInfo(fixtureDef).absolutePath());
        QVERIFY(proj.states(i)->isModified());
    }
}

// Twelve palette slots, 4 parts and 2 distinct state names give 18. The common states are not
// loaded as a document, so the last step is 17 and one state remains.
void TestProject::openCorpusCharacter()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QProject proj;
    ProgressLog log(&proj);
    QVERIFY(proj.open(corpusPath("mugen11a/chars/kfm/kfm.def"), 0, false, false));
    // kfm.cns is listed twice, common1.cns lives elsewhere: total 18, one state.
    QCOMPARE(log.text(), steps(18, 17));
    QCOMPARE(proj.type(), QProjectCharacter);
    QCOMPARE(stateNames(proj), QStringList({ "kfm.cns" }));
    QVERIFY(proj.sprites()->count() > 100);
    QVERIFY(proj.animations()->count() > 50);
    QVERIFY(proj.sounds()->count() > 10);
    QVERIFY(proj.commands()->count() > 20);
    // The byte order mark has to be remembered on reading, or saveCorpusRoundTrip could not get
    // the same bytes back.
    QVERIFY(proj.commands()->hasBom());
    QCOMPARE(proj.definitions()->version(), 0x01000000u);
}

// The engine finds a file whatever the letter case of its name: so does the
// project, an exact name first, and the backups and the test-run copy take
// the files it found. A listed file found under no name is reported on its
// line.
void TestProject::openFindsNamesInAnotherCase()
{
    QByteArray def = defText();
    def.replace("cmd = f.cmd", "cmd = F.CMD");
    def.replace("st1 = f2.cns", "st1 = F2.Cns");
    def.replace("anim = f.air", "anim = f.AIR");
    def.replace("pal1 = f1.act", "pal1 = F1.act");
    def.replace("pal2 = f2.act", "pal2 = F2.ACT");
    // Adds a fourth palette whose file exists under no spelling. The new line ends the way the
    // rest of the DEF does, with CR LF.
    def.replace("pal3 = pals\\f3.act", "pal3 = PALS\\F3.act\r\npal4 = none.act");
    write(fixtureDef, def);
    // Both spellings on disk: the exact one is taken.
    write(fixtureDir + "/F1.act", act(4));

    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, true, false));
    QCOMPARE(paletteIds(proj.sprites()).mid(0, 3), QStringList({ "1,1", "1,2", "1,3" }));
    // The first colour tells which file was read: 0x28FF00 is that of the F1.act written above
    // with act(4), so the exact spelling won over f1.act.
    QCOMPARE(proj.sprites()->paletteAt(0)->colorTable().value(0) & 0xFFFFFF, 0x28FF00u);
    QCOMPARE(proj.sprites()->paletteAt(2)->colorTable().value(0) & 0xFFFFFF, 0x1EFF00u);
    QCOMPARE(stateNames(proj), QStringList({ "f.cns", "f2.cns" }));
    QCOMPARE(proj.commands()->count(), 2u);
    QCOMPARE(proj.animations()->count(), 2u);

    // Maps each reported name to its line. The name is what stands between the first two quotes:
    // from a text such as x "none.act" y, section 1 is none.act.
    QMap<QString, int> reported;
    const QMessages* m = proj.definitions()->messages();
    for (int i = 0; i < m->size(); ++i)
        if (m->at(i).text.contains("not found"))
            reported.insert(m->at(i).text.section('"', 1, 1), m->at(i).line);
    // Comparing the whole map also fails on a report too many. The outer parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE(reported, (QMap<QString, int>({ { "missing.cns", 11 }, { "none.act", 18 } })));

    // Names as they are on disk, not as the DEF spells them: F2.Cns is expected as f2.cns and
    // PALS\F3.act as pals/f3.act. Capital F sorts before small f, hence F1.act comes first.
    const QStringList found { "F1.act", "f.air", "f.cmd", "f.cns", "f.sff", "f.snd", "f2.act",
        "f2.cns", "pals/f3.act" };
    QStringList backupFiles = QStringList(found) << "f.def";
    // The DEF was appended at the end and has to move to its sorted place to match the tree.
    backupFiles.sort();
    const QStringList folders = QDir(fixtureDir + "/backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    QCOMPARE(tree(fixtureDir + "/backup/" + folders.first()), backupFiles);

    // An explicit backup may fall into the same second as the one made on opening or into a later
    // one, so there can be one folder or two, and each must hold the full set.
    QVERIFY(proj.backup());
    for (const QString& folder :
        QDir(fixtureDir + "/backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QCOMPARE(tree(fixtureDir + "/backup/" + folder), backupFiles);

    const QString run = tmp.filePath("run-case/");
    QStringList written;
    QVERIFY(proj.saveToRun(run, "r0", written));
    // The run copy has the DEF under the name given to saveToRun, while the other files keep their
    // own names.
    QStringList runFiles = QStringList(found) << "r0.def";
    runFiles.sort();
    QCOMPARE(tree(run), runFiles);
}

// Real characters name their files in any case; the common states lie in the
// engine's data folder, which is no missing file.
void TestProject::openCorpusNamesInAnotherCase()
{
    TQ_REQUIRE_CORPUS("public2/calebe94-woiemugen/chars/DC/Nightwing/Nightwing.def");
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QProject proj;
    QVERIFY(proj.open(corpusPath("public2/calebe94-woiemugen/chars/DC/Nightwing/Nightwing.def"), 0,
        false, false));
    // The list follows the DEF's order and shows the mixed spelling of the files.
    QCOMPARE(stateNames(proj),
        QStringList({ "nightwing.cns", "BASICS.ST", "SPECIALS.ST", "HYPERS.ST", "overrides.st" }));

    QProject kfm;
    QVERIFY(kfm.open(corpusPath("mugen11a/chars/kfm/kfm.def"), 0, false, false));
    const QMessages* m = kfm.definitions()->messages();
    for (int i = 0; i < m->size(); ++i)
        QVERIFY2(!m->at(i).text.contains("common1.cns"), qPrintable(m->at(i).text));
}

// Acceptance: nothing edited, only changes saved: the DEF alone is written,
// byte for byte.
void TestProject::saveOnlyModified()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    // The save tests set this value as a number, a text or a boolean; each form has to work as a
    // yes or no.
    config.settings["save_only_modified"] = 1;
    const auto before = stamps(fixtureDir);
    const auto bytes = contents(fixtureDir);
    // A pause, so that a file written again gets a different modification time. Without it a
    // rewrite could fall on the same time stamp and go unnoticed.
    QThread::msleep(20);
    ProgressLog log(&proj);
    QVERIFY(proj.save());
    // A part that is skipped still counts as a step, so the log is the same six steps as when
    // commands are written in saveOnlyTheChangedCommands.
    QCOMPARE(log.text(), steps(6, 6));
    QCOMPARE(changedSince(fixtureDir, before), QStringList({ "f.def" }));
    QCOMPARE(contents(fixtureDir), bytes);
}

// With every part written: the text files and our own SND come back byte
// for byte; the SFF is written again and reads the same.
void TestProject::saveEverything()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    config.settings["save_only_modified"] = "0";
    const auto before = stamps(fixtureDir);
    const auto bytes = contents(fixtureDir);
    QThread::msleep(20);
    PromptRecorder prompts;
    QVERIFY(proj.save());
    QCOMPARE(prompts.count(), 0);
    // The ACT files are read on opening but not written by a save, and the missing state file is
    // not created.
    QCOMPARE(changedSince(fixtureDir, before),
        QStringList({ "f.air", "f.cmd", "f.cns", "f.def", "f.sff", "f.snd", "f2.cns" }));
    const auto after = contents(fixtureDir);
    for (const char* f : { "f.def", "f.air", "f.cmd", "f.cns", "f2.cns", "f.snd", "f1.act" })
        QVERIFY2(after.value(f) == bytes.value(f), f);
    // A separate archive object reads the file from disk, so the check does not rest on what the
    // project still holds in memory.
    QSprites again(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(again.fromFile(fixtureDir + "/f.sff"));
    QCOMPARE(again.count(), 3);
    QVERIFY(!proj.commands()->isModified());
}

void TestProject::saveOnlyTheChangedCommands()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    config.settings["save_only_modified"] = true;
    // The insertion goes in at the cursor, so moving it to 0 puts the new line first in the file.
    // It is inserted with LF and reaches the disk with CR LF.
    proj.commands()->setPosition(0);
    proj.commands()->insText("; changed\n");
    QVERIFY(proj.commands()->isModified());
    const auto before = stamps(fixtureDir);
    QThread::msleep(20);
    ProgressLog log(&proj);
    proj.save();
    QCOMPARE(log.text(), steps(6, 6));
    QCOMPARE(changedSince(fixtureDir, before), QStringList({ "f.cmd", "f.def" }));
    QVERIFY(read(fixtureDir + "/f.cmd").startsWith("; changed\r\n[Command]\r\n"));
    QVERIFY(!proj.commands()->isModified());
}

// Parts without files ask for a name, in order; parts without content are
// skipped without a question. No receiver writes nothing.
void TestProject::saveNewCharacterAsksForNames()
{
    QProject proj;
    proj.definitions()->fromString("[Files]\n");
    // The sprites come from a file here, yet the save below still asks for a name for them, as for
    // a part that has none.
    proj.sprites()->fromFile(fixtureDir + "/f.sff", true);
    proj.commands()->fromString("[Command]\nname = \"x\"\ncommand = a\n");
    proj.addStates("a.cns")->fromString("[Statedef 0]\n");
    proj.addStates("empty.cns");
    const QStringList files = tree(fixtureDir);
    QVERIFY(proj.save()); // nobody answers: nothing is written
    QCOMPARE(tree(fixtureDir), files);

    QStringList asked;
    QList<quint32> versions;
    // The signal has a return value: what the connected lambda returns is the answer the project
    // gets. Answering 0 still lets the archive be written.
    connect(&proj, &QProject::spritesVersionToSave, this, [&versions](quint32 v) {
        versions << v;
        return quint32(0);
    });
    connect(&proj, &QProject::saveFileName, this,
        [&asked, this](QProjectFileType f, const QString& folder) {
            asked << QStringLiteral("%1:%2").arg(int(f)).arg(folder);
            return fixtureDir + QStringLiteral("/new%1.out").arg(int(f));
        });
    proj.folders.insert("proj_path", "/start");
    ProgressLog log(&proj);
    QVERIFY(proj.save());
    QCOMPARE(versions, QList<quint32>({ SFFVersion101 }));
    // The numbers are file kinds: 1 sprites, 3 commands, 4 states. Animations (2) and sounds (5)
    // are empty and not asked for, and neither is the second state, so 4 appears once. The folder
    // offered is the proj_path entry.
    QCOMPARE(asked, QStringList({ "1:/start", "3:/start", "4:/start" }));
    QCOMPARE(log.text(), steps(6, 6));
    QVERIFY(QFileInfo::exists(fixtureDir + "/new1.out"));
    QCOMPARE(read(fixtureDir + "/new3.out"), QByteArray("[Command]\r\nname = \"x\"\r\ncommand = a\r\n"));
    // The chosen name becomes the part's own, so a later save has a file to write to.
    QCOMPARE(proj.commands()->fileName(), fixtureDir + "/new3.out");
    QCOMPARE(proj.states(0)->fileName(), fixtureDir + "/new4.out");
}

void TestProject::saveStage()
{
    write(fixtureDir + "/stage.def", crlf({ "[BGdef]", "spr = f.sff" }));
    QProject proj;
    QVERIFY(proj.open(fixtureDir + "/stage.def", 0, false, false));
    // A state with content in a stage project: even with every part to be written, the save must
    // leave it out, create no file and touch just the archive and the DEF.
    proj.addStates("x")->fromString("[Statedef 0]\n");
    config.settings["save_only_modified"] = 0;
    const auto before = stamps(fixtureDir);
    QThread::msleep(20);
    ProgressLog log(&proj);
    proj.save();
    QCOMPARE(log.text(), QString("0/5 1/0"));
    QCOMPARE(changedSince(fixtureDir, before), QStringList({ "f.sff", "stage.def" }));
}

// The DEF goes to the new path and the project takes that name over, but with nobody to answer for
// the other parts they keep their files: the sprites still belong to f.sff.
void TestProject::saveAsWithoutAnswers()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    ProgressLog log(&proj);
    const QString target = fixtureDir + "/renamed.def";
    proj.saveAs(target, false);
    QCOMPARE(log.text(), steps(6, 6));
    QCOMPARE(read(target), read(fixtureDef));
    QCOMPARE(proj.definitions()->fileName(), target);
    QCOMPARE(proj.sprites()->fileName(), fixtureDir + "/f.sff");
    // Definitions are never written by the per-part save.
    proj.saveAs(QProjectFileDef, false, 0);
}

void TestProject::saveAsAnswered()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    const QString out = fixtureDir + "/out";
    QDir().mkpath(out);
    QStringList asked;
    connect(&proj, &QProject::spritesVersionToSave, this, [](quint32) { return quint32(0); });
    connect(&proj, &QProject::saveFileName, this,
        [&asked, &out](QProjectFileType f, const QString&) {
            // Indexed by the numeric value of the file kind, so the entries must stay in the order
            // of QProjectFileType: definitions first, sounds last.
            static const char* names[] = { "d.def", "s.sff", "a.air", "c.cmd", "st.cns", "n.snd" };
            asked << QString::number(int(f));
            return out + "/" + names[int(f)];
        });
    proj.saveAs(out + "/d.def", true);
    // Kind 4 is asked twice, once per state. Both get st.cns as the answer, so the two share one
    // file and the folder ends up with six files. Kind 0 is absent, since the DEF's path was
    // passed in.
    QCOMPARE(asked, QStringList({ "1", "2", "3", "4", "4", "5" }));
    QCOMPARE(tree(out), QStringList({ "a.air", "c.cmd", "d.def", "n.snd", "s.sff", "st.cns" }));
    // UTF-8 of plain ASCII: the same bytes.
    QCOMPARE(read(out + "/a.air"), airText());
    QCOMPARE(proj.animationText()->fileName(), out + "/a.air");
    QCOMPARE(read(out + "/n.snd"), read(fixtureDir + "/f.snd"));
}

// The corpus character saved in a copy: its BOM-carrying texts come back
// unchanged.
void TestProject::saveCorpusRoundTrip()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    const QString dir = tmp.filePath("kfm");
    QDir().mkpath(dir);
    // Only the character's own files are copied; the common states that its DEF names are not
    // needed for it to open.
    for (const char* f : { "kfm.def", "kfm.air", "kfm.cmd", "kfm.cns", "kfm.sff", "kfm.snd" }) {
        QVERIFY(
            copyCorpusFile(corpusPath(QStringLiteral("mugen11a/chars/kfm/") + f), dir + "/" + f));
    }
    const auto bytes = contents(dir);
    QProject proj;
    QVERIFY(proj.open(dir + "/kfm.def", 0, false, false));
    config.settings["save_only_modified"] = 0;
    PromptRecorder prompts;
    proj.save();
    const auto after = contents(dir);
    // Text files only: the sprite and sound archives are written too but are not compared here.
    for (const char* f : { "kfm.def", "kfm.air", "kfm.cmd", "kfm.cns" })
        QVERIFY2(after.value(f) == bytes.value(f), f);
}

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file; its
// meta-object code has to be compiled in here, after the class.
QTEST_MAIN(TestProject)
#include "tst_project.moc"
