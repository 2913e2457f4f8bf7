#include "projfixture.h"
#include "promptrecorder.h"

#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/startup.h"
#include "text/syntaxeditor.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTest>

using namespace projfixture;

namespace {

const QStringList characterFiles { "f.air", "f.cmd", "f.cns", "f.def", "f.sff", "f.snd", "f1.act",
    "f2.act", "f2.cns", "pals/f3.act" };

QStringList backupFolders(const QString& dir)
{
    return QDir(dir + "/backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString stampAt(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd-MM-yyyy h-m-s ap"));
}

bool hasMessage(QProject& proj, const QString& part)
{
    const QMessages* m = proj.definitions()->messages();
    for (int i = 0; i < m->size(); ++i)
        if (m->at(i).text.contains(part))
            return true;
    return false;
}

} // namespace

class TestProjectCopies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void backupOfCharacter();
    void backupCancelled_data();
    void backupCancelled();
    void backupCancelKeepsTheLoadingBackup();
    void backupTakesAFolderOfItsOwn();
    void backupWithoutFolder();
    void backupOfStage();
    void backupStaysInItsFolder();

    void runCopyOfCharacter();
    void runCopyOfStage();
    void runCopyOfStageKeepsItsBytes();
    void runCopyCopiesEmptyParts();
    void runCopyStaysInItsFolder();
    void copiesLeaveTheEditsUnsaved_data();
    void copiesLeaveTheEditsUnsaved();
    void spriteCopyInAnotherVersion();

    void gifOfAnAnimation();

private:
    QConfigManager config;
    QTemporaryDir tmp;
    QString fixtureDir;
    QString fixtureDef;
};

void TestProjectCopies::initTestCase()
{
    QVERIFY(tmp.isValid());
    configMan = &config;
    initCodecs();
    initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
}

void TestProjectCopies::cleanupTestCase()
{
    configMan = nullptr;
    releaseDocuments();
}

void TestProjectCopies::init()
{
    static int n = 0;
    fixtureDir = tmp.filePath(QStringLiteral("c%1").arg(++n));
    fixtureDef = writeCharacter(fixtureDir);
}

// Acceptance: a dated folder with every part, the unsaved commands included,
// while the documents keep their names and modified state.
void TestProjectCopies::backupOfCharacter()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    proj.commands()->setPosition(0);
    proj.commands()->insText("; unsaved\n");
    ProgressLog log(&proj);
    QVERIFY(proj.backup());

    // Three listed state files: one report each, found or not.
    QCOMPARE(log.text(), steps(19, 19));
    const QStringList folders = backupFolders(fixtureDir);
    QCOMPARE(folders.size(), 1);
    static const QRegularExpression name(
        QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d{1,2}-\\d{1,2}-\\d{1,2} (am|pm)$"));
    QVERIFY2(name.match(folders.first()).hasMatch(), qPrintable(folders.first()));
    const QString folder = fixtureDir + "/backup/" + folders.first();
    QCOMPARE(tree(folder), characterFiles);
    for (const char* f : { "f.def", "f.air", "f.cns", "f2.cns", "f.snd", "f1.act", "pals/f3.act" })
        QVERIFY2(read(folder + "/" + f) == read(fixtureDir + "/" + f), f);
    QVERIFY(read(folder + "/f.cmd").startsWith("; unsaved\r\n[Command]"));

    QVERIFY(proj.commands()->isModified());
    QCOMPARE(proj.commands()->fileName(), QFileInfo(fixtureDir + "/f.cmd").absoluteFilePath());
    QCOMPARE(proj.sprites()->fileName(), fixtureDir + "/f.sff");
    QCOMPARE(proj.sounds()->fileName(), fixtureDir + "/f.snd");
    QCOMPARE(proj.definitions()->fileName(), QFileInfo(fixtureDef).absoluteFilePath());
}

void TestProjectCopies::backupCancelled_data()
{
    QTest::addColumn<uint>("cancelAt");
    QTest::newRow("first palette") << 1u;
    QTest::newRow("sprites") << 13u;
    QTest::newRow("last state") << 19u;
}

// Acceptance: a cancel leaves nothing behind.
void TestProjectCopies::backupCancelled()
{
    QFETCH(uint, cancelAt);
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    const QStringList before = tree(fixtureDir);
    ProgressLog log(&proj, cancelAt);
    QVERIFY(!proj.backup());
    QCOMPARE(log.reports.size(), int(cancelAt) + 1);
    QCOMPARE(tree(fixtureDir), before);
    QVERIFY(!QFileInfo::exists(fixtureDir + "/backup"));
}

// The copies made while loading may share the stamp of this second: a
// cancelled backup must not take them along.
void TestProjectCopies::backupCancelKeepsTheLoadingBackup()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, true, false));
    const QStringList loaded = backupFolders(fixtureDir);
    QCOMPARE(loaded.size(), 1);
    const QStringList copies = tree(fixtureDir + "/backup/" + loaded.first());
    QCOMPARE(copies, characterFiles);

    ProgressLog log(&proj, 13);
    QVERIFY(!proj.backup());
    QCOMPARE(backupFolders(fixtureDir), loaded);
    QCOMPARE(tree(fixtureDir + "/backup/" + loaded.first()), copies);
}

void TestProjectCopies::backupTakesAFolderOfItsOwn()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    // Folders for this second and the next few, each with a file of its own.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int s = 0; s < 4; ++s) {
        taken << stampAt(now.addSecs(s));
        write(fixtureDir + "/backup/" + taken.last() + "/mine.txt", "mine");
    }
    QVERIFY(proj.backup());
    const QStringList folders = backupFolders(fixtureDir);
    QCOMPARE(folders.size(), 5);
    for (const QString& t : taken)
        QCOMPARE(tree(fixtureDir + "/backup/" + t), QStringList({ "mine.txt" }));
    QStringList added = folders;
    for (const QString& t : taken)
        added.removeOne(t);
    QVERIFY2(added.first().endsWith(" (2)"), qPrintable(added.first()));
    QCOMPARE(tree(fixtureDir + "/backup/" + added.first()), characterFiles);
}

// With no folder of its own the project writes nothing, least of all a
// "/backup" at the root of the file system.
void TestProjectCopies::backupWithoutFolder()
{
    const QString stamp = stampAt(QDateTime::currentDateTime());
    QProject fresh;
    ProgressLog log(&fresh);
    QVERIFY(!fresh.backup());
    QCOMPARE(log.text(), QString());
    QVERIFY(!QFileInfo::exists("/backup/" + stamp));

    // A folder deleted since the DEF was read.
    QProject gone;
    QVERIFY(gone.open(fixtureDef, 0, false, false));
    QVERIFY(QDir(fixtureDir).removeRecursively());
    QVERIFY(!gone.backup());
    QVERIFY(!QFileInfo::exists(fixtureDir));
}

void TestProjectCopies::backupOfStage()
{
    write(fixtureDir + "/stage.def", crlf({ "[BGdef]", "spr = stages/f.sff" }));
    QProject proj;
    QVERIFY(proj.open(fixtureDir + "/stage.def", 0, false, false));
    ProgressLog log(&proj);
    QVERIFY(proj.backup());
    QCOMPARE(log.text(), steps(16, 13));
    const QStringList folders = backupFolders(fixtureDir);
    QCOMPARE(folders.size(), 1);
    QCOMPARE(tree(fixtureDir + "/backup/" + folders.first()), QStringList({ "f.sff", "stage.def" }));
}

// Acceptance: a listed name that climbs out of the folder writes nothing
// outside it, and says so.
void TestProjectCopies::backupStaysInItsFolder()
{
    const QString deep = fixtureDir + "/a/b";
    QByteArray def = defText();
    def.replace("st1 = f2.cns", "st1 = ../../escape.cns");
    def.replace("pal2 = f2.act", "pal2 = ../f2.act");
    writeCharacter(deep, def);
    write(fixtureDir + "/escape.cns", cns2Text());
    write(fixtureDir + "/a/f2.act", act(2));
    QProject proj;
    QVERIFY(proj.open(deep + "/f.def", 0, false, false));
    QCOMPARE(proj.statesCount(), 2);
    const QStringList before = tree(tmp.path());

    QVERIFY(proj.backup());
    QStringList added = tree(tmp.path());
    for (const QString& f : before)
        added.removeOne(f);
    QVERIFY(!added.isEmpty());
    for (const QString& f : added)
        QVERIFY2(f.startsWith(QFileInfo(fixtureDir).fileName() + "/a/b/backup/"), qPrintable(f));
    QVERIFY(added.filter("escape").isEmpty());
    QVERIFY(added.filter("f2.act").isEmpty());
    QVERIFY(hasMessage(proj, "../../escape.cns"));
    QVERIFY(hasMessage(proj, "../f2.act"));
}

// The test-run copy: every part under its listed name, the DEF under the
// run's name, nothing added to `written`, and no report of 0/0 that would
// restart the progress window.
void TestProjectCopies::runCopyOfCharacter()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    const QString run = tmp.filePath("run1/");
    QStringList written;
    ProgressLog log(&proj);
    QVERIFY(proj.saveToRun(run, "r0", written));
    QCOMPARE(written, QStringList());
    QCOMPARE(log.text(), steps(19, 16));
    QStringList expected = characterFiles;
    expected.removeOne("f.def");
    expected << "r0.def";
    expected.sort();
    QCOMPARE(tree(run), expected);
    QCOMPARE(read(run + "r0.def"), read(fixtureDef));
    QCOMPARE(read(run + "f.snd"), read(fixtureDir + "/f.snd"));
    QCOMPARE(proj.definitions()->fileName(), QFileInfo(fixtureDef).absoluteFilePath());
    QVERIFY(!proj.definitions()->isModified());
}

// Acceptance: a stage's copy names the run's archive in every spr line;
// the DEF on disk and in memory stay as they were.
void TestProjectCopies::runCopyOfStage()
{
    const QByteArray def = crlf({ "[Info]", "name = \"Stage\"", "", "[BGdef]",
        "spr = stages/f.sff ; sprites", "SPR=other.sff", "sprpriority = 2" });
    write(fixtureDir + "/stage.def", def);
    QProject proj;
    QVERIFY(proj.open(fixtureDir + "/stage.def", 0, false, false));
    const QString inMemory = proj.definitions()->toString();
    const QString run = tmp.filePath("run2/");
    QStringList written { "earlier" };
    ProgressLog log(&proj);
    QVERIFY(proj.saveToRun(run, "r1", written));
    QCOMPARE(written, QStringList({ "earlier", run + "r1.def", run + "r1.sff" }));
    QCOMPARE(log.text(), QString("0/16"));
    QCOMPARE(tree(run), QStringList({ "r1.def", "r1.sff" }));
    QCOMPARE(read(run + "r1.def"),
        QByteArray("[Info]\nname = \"Stage\"\n\n[BGdef]\nspr = r1.sff\nspr = r1.sff\n"
                   "sprpriority = 2\n"));
    QCOMPARE(read(fixtureDir + "/stage.def"), def);
    QCOMPARE(proj.definitions()->toString(), inMemory);
    QSprites copy(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(copy.fromFile(run + "r1.sff"));
    QCOMPARE(copy.count(), 3);
}

// A stage's copy is written in the DEF's own bytes: its codec's characters,
// and bytes that codec cannot read (a Korean word in a Shift-JIS file), come
// out as they are on disk, and such bytes do not keep the spr line from
// naming the run's archive.
void TestProjectCopies::runCopyOfStageKeepsItsBytes()
{
    QTextCodec* sjis = QTextCodec::codecForName("Shift_JIS");
    const QByteArray korean =
        QTextCodec::codecForName("windows-949")->fromUnicode(QStringLiteral("되어있을때"));
    const QByteArray def = "[Info]\r\nname = \"" + sjis->fromUnicode(QStringLiteral("ステージ"))
        + "\"\r\n; " + sjis->fromUnicode(QStringLiteral("日本語のコメントです。")) + "\r\n; "
        + korean + "\r\n\r\n[BGdef]\r\nspr = stages/f.sff\r\n; "
        + sjis->fromUnicode(QStringLiteral("もう一行の日本語です")) + "\r\n";
    write(fixtureDir + "/stage.def", def);
    QProject proj;
    QVERIFY(proj.open(fixtureDir + "/stage.def", 0, false, false));
    QStringList written;
    const QString run = tmp.filePath("run9/");
    QVERIFY(proj.saveToRun(run, "r1", written));
    QByteArray expected = def;
    expected.replace("spr = stages/f.sff", "spr = r1.sff");
    expected.replace("\r\n", "\n");
    QCOMPARE(read(run + "r1.def"), expected);
}

// Parts without content are copied from the project's folder, and copies
// never replace a file already there; written parts do.
void TestProjectCopies::runCopyCopiesEmptyParts()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    proj.animationText()->clear();
    QCOMPARE(proj.animations()->count(), 0u);
    proj.commands()->clear();
    const QString run = tmp.filePath("run3/");
    write(run + "f.cmd", "old commands");
    write(run + "f.cns", "old states");
    QStringList written;
    QVERIFY(proj.saveToRun(run, "r2", written));
    QCOMPARE(read(run + "f.air"), airText());
    QCOMPARE(read(run + "f.cmd"), QByteArray("old commands"));
    QCOMPARE(read(run + "f.cns"), cnsText());
}

void TestProjectCopies::runCopyStaysInItsFolder()
{
    const QString deep = fixtureDir + "/a/b";
    QByteArray def = defText();
    def.replace("st1 = f2.cns", "st1 = ../../escape.cns");
    def.replace("anim = f.air", "anim = ../f.air");
    writeCharacter(deep, def);
    write(fixtureDir + "/escape.cns", cns2Text());
    write(fixtureDir + "/a/f.air", airText());
    QProject proj;
    QVERIFY(proj.open(deep + "/f.def", 0, false, false));
    QCOMPARE(proj.animations()->count(), 2u);
    const QString run = tmp.filePath("run4/x/");
    const QStringList before = tree(tmp.path());
    QStringList written;
    QVERIFY(proj.saveToRun(run, "r3", written));
    QStringList added = tree(tmp.path());
    for (const QString& f : before)
        added.removeOne(f);
    for (const QString& f : added)
        QVERIFY2(f.startsWith("run4/x/"), qPrintable(f));
    QVERIFY(added.contains("run4/x/f.cns"));
    QVERIFY(hasMessage(proj, "../../escape.cns"));
    QVERIFY(hasMessage(proj, "../f.air"));
}

// A backup or a test run writes the edits as they are, and they stay
// unsaved: closing the project still asks, and a save still writes them.
void TestProjectCopies::copiesLeaveTheEditsUnsaved_data()
{
    QTest::addColumn<bool>("run");
    QTest::newRow("backup") << false;
    QTest::newRow("test run") << true;
}

void TestProjectCopies::copiesLeaveTheEditsUnsaved()
{
    QFETCH(bool, run);
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    QSprites* sprites = proj.sprites();
    QSounds* sounds = proj.sounds();
    sprites->at(0)->setOffset(QPoint(7, -3));
    sounds->setInfo(0, { 77, 5 });
    QVERIFY(sprites->isModified());
    QVERIFY(sounds->isModified());
    const uint version = sprites->getVersion();
    const QString spritesName = sprites->fileName();
    const QString soundsName = sounds->fileName();

    QStringList written;
    if (run)
        QVERIFY(proj.saveToRun(tmp.filePath("run-" + QFileInfo(fixtureDir).fileName() + "/"),
            "r0", written));
    else
        QVERIFY(proj.backup());

    QVERIFY(sprites->isModified());
    QVERIFY(sounds->isModified());
    QCOMPARE(sprites->getVersion(), version);
    QCOMPARE(sprites->fileName(), spritesName);
    QCOMPARE(sounds->fileName(), soundsName);

    // The project's own files get the edits at the next save.
    config.settings[QStringLiteral("save_only_modified")] = true;
    proj.save();
    config.settings.remove(QStringLiteral("save_only_modified"));
    QVERIFY(!sprites->isModified());
    QVERIFY(!sounds->isModified());
    QSprites savedSprites(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(savedSprites.fromFile(spritesName));
    QCOMPARE(savedSprites.at(0)->offset(), QPoint(7, -3));
    QSounds savedSounds(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(savedSounds.fromFile(soundsName));
    QCOMPARE(savedSounds.info(0).group, 77);
}

// A copy written in another version leaves the archive in its own: the
// next save writes what the user chose.
void TestProjectCopies::spriteCopyInAnotherVersion()
{
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(sprites.fromFile(fixtureDir + "/f.sff"));
    QCOMPARE(sprites.getVersion(), uint(SFFVersion101));
    sprites.at(0)->setOffset(QPoint(1, 2));
    const QString copy = tmp.filePath(QFileInfo(fixtureDir).fileName() + "-copy.sff");
    QVERIFY(sprites.toFile(copy, SFFVersion201, true));
    QCOMPARE(sprites.getVersion(), uint(SFFVersion101));
    QVERIFY(sprites.isModified());
    QCOMPARE(sprites.fileName(), fixtureDir + "/f.sff");

    QSprites read(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(read.fromFile(copy));
    QCOMPARE(read.getVersion(), uint(SFFVersion201));
    QCOMPARE(read.at(0)->offset(), QPoint(1, 2));
}

void TestProjectCopies::gifOfAnAnimation()
{
    QProject proj;
    QVERIFY(proj.open(fixtureDef, 0, false, false));
    const QString gif = tmp.filePath("a.gif");
    saveGIF(gif, &proj, 0);
    QVERIFY(read(gif).startsWith("GIF89a"));
    saveGIF(tmp.filePath("none.gif"), &proj, 7);
    saveGIF(tmp.filePath("none.gif"), &proj, -1);
    saveGIF(tmp.filePath("none.gif"), nullptr, 0);
    QVERIFY(!QFileInfo::exists(tmp.filePath("none.gif")));
}

QTEST_MAIN(TestProjectCopies)
#include "tst_project_copies.moc"
