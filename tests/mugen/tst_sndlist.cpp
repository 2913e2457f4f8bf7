/*
 * Writes sound lists together with their WAV files into a folder, reads them back, and checks
 * bytes, order and undo steps. A test usually fills a collection, exports or imports it in a
 * temporary folder, then compares the files or the "group,number" pairs. The file name picks the
 * form written: ".def" gives bare lines for the engine, while ".tqe" and ".DEF" give [SoundDef]
 * blocks. Import reads the block form and finds nothing in the engine form.
 */
#include "corpus.h"
#include "mugen/snd.h"
#include "sndfixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace sndfixture;

namespace {

// Flattens the collection to strings in list order, so one comparison covers both order and
// numbering; fill() gives "5,0", "3,1", "5,1", "-2,-7".
QStringList pairs(const QSounds& s)
{
    QStringList out;
    for (uint i = 0; i < s.count(); ++i)
        out << QStringLiteral("%1,%2").arg(s.info(i).group).arg(s.info(i).number);
    return out;
}

// The seed goes into two arguments of wav(), so sounds can be told apart by content. Tests call
// this again with the same seed to get the expected bytes.
QByteArray bytesOf(int seed)
{
    return wav(1, 8000, 8, 20 + seed, QByteArray(), 1, seed);
}

// Sounds (5,0) (3,1) (5,1) (-2,-7), each with its own bytes.
void fill(QSounds& s)
{
    // The index doubles as the seed: (5,1) stands at index 2 and carries bytesOf(2). The two
    // sounds of group 5 are kept apart by (3,1), so exporting that group has to skip an entry.
    const QSoundInfo infos[] = { { 5, 0 }, { 3, 1 }, { 5, 1 }, { -2, -7 } };
    // Filling must leave no undo step, since later tests count the steps from zero.
    QSounds::BusyGuard guard(&s);
    for (int i = 0; i < 4; ++i) {
        s.add();
        s.setInfo(uint(i), infos[i]);
        s.setSampleData(uint(i), bytesOf(i));
    }
    // Cleared so that a later isModified() speaks only for what the test did.
    s.setModified(false);
}

} // namespace

class TestSndList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void engineListOfOneGroup();
    void ownListOfOneGroup_data();
    void ownListOfOneGroup();
    void emptyGroupWritesNoSound();
    void cancelledExportKeepsWhatWasWritten();
    void exportImportRoundTripIsOneStep();
    void soundsSharingNumbersKeepTheirBytes_data();
    void soundsSharingNumbersKeepTheirBytes();
    void sampleSoundsSurviveExportAndImport();
    void importReadsOwnDialect_data();
    void importReadsOwnDialect();
    void importAtPositionKeepsListOrder();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestSndList::init()
{
    // Runs before each test and each data row. Replacing the pointer deletes the previous folder
    // with its contents, which the file counts below depend on.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestSndList::cleanupTestCase()
{
    QStreamCache::release();
}

void TestSndList::engineListOfOneGroup()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    s.exportGroup(5, dir->filePath("snd.def"));
    // The engine form opens with the list's base name, then has three lines for a sound: file,
    // group, number.
    QCOMPARE(readFile(dir->filePath("snd.def")),
        QByteArray("snd\n5-0.wav\n5\n0\n5-1.wav\n5\n1\n"));
    QCOMPARE(readFile(dir->filePath("5-0.wav")), bytesOf(0));
    QCOMPARE(readFile(dir->filePath("5-1.wav")), bytesOf(2));
    // The list and two WAV files; the sounds of other groups leave nothing behind.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 3);
    QVERIFY(!s.isModified());
    QCOMPARE(s.undoStack()->count(), 0);
}

void TestSndList::ownListOfOneGroup_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("tqe") << "snd.tqe";
    // Letter case counts in the suffix.
    QTest::newRow("DEF in capitals") << "snd.DEF";
}

void TestSndList::ownListOfOneGroup()
{
    QFETCH(QString, name);
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    s.exportGroup(5, dir->filePath(name));
    QCOMPARE(readFile(dir->filePath(name)),
        QByteArray("\n[SoundDef]\ngroup = 5\nsample = 0\nfile = 5-0.wav\n"
                   "\n[SoundDef]\ngroup = 5\nsample = 1\nfile = 5-1.wav\n"));
}

void TestSndList::emptyGroupWritesNoSound()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    s.exportGroup(77, dir->filePath("none.def"));
    s.exportGroup(77, dir->filePath("none.tqe"));
    // The engine form still has its name line, while the block form has no heading of its own and
    // stays empty.
    QCOMPARE(readFile(dir->filePath("none.def")), QByteArray("none\n"));
    QCOMPARE(readFile(dir->filePath("none.tqe")), QByteArray());
    // Counting two files proves that the empty none.tqe was created and that no WAV was written.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 2);
}

void TestSndList::cancelledExportKeepsWhatWasWritten()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    QList<QPair<uint, uint>> reports;
    // The handler answers through the allow reference, so it must run directly inside the export
    // call.
    connect(&s, &QSounds::progress, this, [&](uint pos, uint max, bool& allow) {
        reports.append({ pos, max });
        allow = pos < 2;
    });
    s.exportAll(dir->filePath("all.def"));
    // The total comes only with the first report; later ones carry 0. Refusing at position 2
    // leaves sounds 0 and 1 written and sound 2 absent, so the report precedes the writing. The
    // outer parentheses keep the commas in braces from splitting the macro's arguments.
    QCOMPARE(reports, (QList<QPair<uint, uint>> { { 0, 4 }, { 1, 0 }, { 2, 0 } }));
    QCOMPARE(readFile(dir->filePath("all.def")), QByteArray("all\n5-0.wav\n5\n0\n3-1.wav\n3\n1\n"));
    QVERIFY(!QFile::exists(dir->filePath("5-1.wav")));
}

void TestSndList::exportImportRoundTripIsOneStep()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    s.exportAll(dir->filePath("x.tqe"));
    // Signs are kept in file names: -2, a dash, then -7.
    QCOMPARE(readFile(dir->filePath("-2--7.wav")), bytesOf(3));

    QSounds t(nullptr, QStreamCacheFile, true, -1);
    t.import(dir->filePath("x.tqe"), 0);
    QCOMPARE(pairs(t), pairs(s));
    for (uint i = 0; i < s.count(); ++i) {
        QCOMPARE(t.sampleData(i), s.sampleData(i));
        QCOMPARE(t.wavInfo(i).duration, s.wavInfo(i).duration);
    }
    QVERIFY(t.isModified());
    QCOMPARE(t.undoStack()->count(), 1);
    QCOMPARE(t.undoStack()->command(0)->text(), QStringLiteral("import"));
    // One step with a child for each sound, so a single undo removes all four.
    QCOMPARE(t.undoStack()->command(0)->childCount(), 4);
    t.undo();
    QCOMPARE(t.count(), 0u);
    t.redo();
    QCOMPARE(pairs(t), pairs(s));
    QCOMPARE(t.sampleData(3), bytesOf(3));
}

void TestSndList::soundsSharingNumbersKeepTheirBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("list");
    // A repeated pair gets _2, _3 added to its file name only; the group and number in the list
    // stay 5 and 0.
    QTest::newRow("own list") << "x.tqe"
                              << QByteArray("\n[SoundDef]\ngroup = 5\nsample = 0\nfile = 5-0.wav\n"
                                            "\n[SoundDef]\ngroup = 3\nsample = 1\nfile = 3-1.wav\n"
                                            "\n[SoundDef]\ngroup = 5\nsample = 0\nfile = 5-0_2.wav\n"
                                            "\n[SoundDef]\ngroup = 5\nsample = 0\nfile = 5-0_3.wav\n");
    QTest::newRow("engine list") << "x.def"
                                 << QByteArray("x\n5-0.wav\n5\n0\n3-1.wav\n3\n1\n"
                                               "5-0_2.wav\n5\n0\n5-0_3.wav\n5\n0\n");
}

// Real characters hold two sounds of one group and number (the engine plays
// the first). Each gets a file of its own, so nothing exported is lost.
void TestSndList::soundsSharingNumbersKeepTheirBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, list);
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    {
        const QSoundInfo infos[] = { { 5, 0 }, { 3, 1 }, { 5, 0 }, { 5, 0 } };
        QSounds::BusyGuard guard(&s);
        for (int i = 0; i < 4; ++i) {
            s.add();
            s.setInfo(uint(i), infos[i]);
            s.setSampleData(uint(i), bytesOf(i));
        }
    }
    s.exportAll(dir->filePath(name));
    QCOMPARE(readFile(dir->filePath(name)), list);
    QCOMPARE(readFile(dir->filePath("5-0.wav")), bytesOf(0));
    QCOMPARE(readFile(dir->filePath("3-1.wav")), bytesOf(1));
    QCOMPARE(readFile(dir->filePath("5-0_2.wav")), bytesOf(2));
    QCOMPARE(readFile(dir->filePath("5-0_3.wav")), bytesOf(3));
    // Four WAV files and the list: no sound overwrote another.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 5);

    // A later export of one group names its files afresh.
    s.exportGroup(5, dir->filePath("g.tqe"));
    // Numbering restarts with each export and ignores files already there. Carrying on from the
    // first export would end at 5-0_6.wav.
    QVERIFY(readFile(dir->filePath("g.tqe")).endsWith("file = 5-0_3.wav\n"));

    // Only the block form can be imported, so the engine row ends here.
    if (!name.endsWith(QLatin1String(".tqe")))
        return;
    QSounds t(nullptr, QStreamCacheMemory, false, -1);
    t.import(dir->filePath(name), -1);
    QCOMPARE(pairs(t), pairs(s));
    for (uint i = 0; i < s.count(); ++i)
        QCOMPARE(t.sampleData(i), s.sampleData(i));
}

// Every sound of the sample content comes back from its own list with its
// bytes, its group and its number.
void TestSndList::sampleSoundsSurviveExportAndImport()
{
    const QStringList files = corpusFiles(QString(), { "*.snd" });
    if (files.isEmpty())
        QSKIP("sample content not found");
    for (const QString& file : files) {
        QSounds s(nullptr, QStreamCacheMemory, false, -1);
        QVERIFY2(s.fromFile(file), qPrintable(file));
        // The index keeps sample files with the same base name in separate folders.
        const QString folder = dir->filePath(QFileInfo(file).completeBaseName() + "-"
            + QString::number(files.indexOf(file)));
        QVERIFY(QDir().mkpath(folder));
        s.exportAll(folder + "/list.tqe");
        QSounds t(nullptr, QStreamCacheMemory, false, -1);
        t.import(folder + "/list.tqe", -1);
        QCOMPARE(pairs(t), pairs(s));
        for (uint i = 0; i < s.count(); ++i)
            QVERIFY2(t.sampleData(i) == s.sampleData(i), qPrintable(file));
    }
}

void TestSndList::importReadsOwnDialect_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("as written")
        << QByteArray("\n[SoundDef]\ngroup = 5\nsample = 1\nfile = a.wav\n") << QStringList { "5,1" };
    QTest::newRow("keys in capitals, number, negatives, comments")
        << QByteArray("; sounds\n[SoundDef] ; first\nGroup = -3\n\n; between\nNumber = -12\nFILE = a.wav\n")
        << QStringList { "-3,-12" };
    // The closing bracket is optional, and a block without a number gets 0.
    QTest::newRow("header without its bracket") << QByteArray("[SoundDef\ngroup = 1\nfile = a.wav\n")
                                                << QStringList { "1,0" };
    // The header word is case-sensitive, unlike the keys in the row above.
    QTest::newRow("header word in lower case") << QByteArray("[sounddef]\ngroup = 1\nfile = a.wav\n")
                                               << QStringList();
    // Outer spaces and the comment are cut off, the inner space stays: the name read is "b c.wav".
    QTest::newRow("name with spaces, ended by a comment")
        << QByteArray("[SoundDef]\ngroup = 2\nfile =  b c.wav ; the second\n") << QStringList { "2,0" };
    QTest::newRow("name in quotes is not found")
        << QByteArray("[SoundDef]\ngroup = 2\nfile = \"a.wav\"\n") << QStringList();
    // The first block names an absent file and the second names none; neither disturbs the third.
    QTest::newRow("missing file leaves no sound")
        << QByteArray("[SoundDef]\ngroup = 2\nfile = none.wav\n[SoundDef]\ngroup = 3\n[SoundDef]\ngroup = 4\nfile = a.wav\n")
        << QStringList { "4,0" };
    // "7 = 1" closes the block, so "sample = 9" comes too late and the number stays 0.
    QTest::newRow("a line of another kind ends the block")
        << QByteArray("[SoundDef]\ngroup = 6\nfile = a.wav\n7 = 1\nsample = 9\n") << QStringList { "6,0" };
    // An unknown key such as "weird" does not close the block, so the file after it still counts.
    QTest::newRow("other sections and lines are skipped")
        << QByteArray("junk line\n[Other]\nfile = a.wav\n[SoundDef]\ngroup = 8\nweird = 1\nfile = a.wav\n")
        << QStringList { "8,0" };
    QTest::newRow("engine dialect imports nothing") << QByteArray("snd\na.wav\n5\n0\n") << QStringList();
    // Empty and non-numeric values read as 0, and the sound is still imported.
    QTest::newRow("value missing") << QByteArray("[SoundDef]\ngroup =\nsample = x\nfile = a.wav\n")
                                   << QStringList { "0,0" };
}

void TestSndList::importReadsOwnDialect()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, expected);
    // Both WAV files exist for every row, so a sound missing from the result is down to the list
    // text.
    QVERIFY(writeFile(dir->filePath("a.wav"), bytesOf(1)));
    QVERIFY(writeFile(dir->filePath("b c.wav"), bytesOf(2)));
    QVERIFY(writeFile(dir->filePath("list.txt"), list));
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    s.import(dir->filePath("list.txt"));
    QCOMPARE(pairs(s), expected);
    for (uint i = 0; i < s.count(); ++i)
        QVERIFY(!s.sampleData(i).isEmpty());
    // A list that brings no sound records no step.
    const int steps = expected.isEmpty() ? 0 : 1;
    QCOMPARE(s.undoStack()->count(), steps);
    if (steps)
        QCOMPARE(s.undoStack()->command(0)->childCount(), int(expected.size()));
    // Skipped blocks leave no message either.
    QCOMPARE(s.messages()->size(), 0);
    s.import(dir->filePath("missing.txt"));
    QCOMPARE(s.undoStack()->count(), steps);
}

void TestSndList::importAtPositionKeepsListOrder()
{
    QVERIFY(writeFile(dir->filePath("a.wav"), bytesOf(1)));
    QVERIFY(writeFile(dir->filePath("l.tqe"),
        "[SoundDef]\ngroup = 1\nfile = a.wav\n[SoundDef]\ngroup = 2\nfile = a.wav\n"));
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    // Position 0 puts the new sounds in front in list order, not reversed.
    s.import(dir->filePath("l.tqe"), 0);
    QCOMPARE(pairs(s), (QStringList { "1,0", "2,0", "5,0", "3,1", "5,1", "-2,-7" }));
    // A position past the end appends: with six sounds present, 99 puts the new ones at 6 and 7.
    s.import(dir->filePath("l.tqe"), 99);
    QCOMPARE(pairs(s).mid(6), (QStringList { "1,0", "2,0" }));
    s.import(dir->filePath("l.tqe"));
    QCOMPARE(s.count(), 10u);
    // Three imports made three steps, so three undos bring back the filled list.
    s.undo();
    s.undo();
    s.undo();
    QCOMPARE(pairs(s), (QStringList { "5,0", "3,1", "5,1", "-2,-7" }));
}

// The Q_OBJECT class is declared in this source file, so moc's output has to be included after it.
QTEST_MAIN(TestSndList)
#include "tst_sndlist.moc"
