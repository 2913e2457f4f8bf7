/*
 * Tests the sound archive class QSounds: reading, checking, saving and previewing, and the facts
 * taken from WAV data. Most tests build an archive in memory, write it into one temporary folder
 * and load it from there, then compare sounds and messages as plain lists. Loading and editing
 * differ on purpose: edits bring the messages up to date, while a load runs no check. The last two
 * tests do the same with real archives from the corpus.
 */
#include "corpus.h"
#include "mugen/snd.h"
#include "sndfixtures.h"
#include "waits.h"

#include <QAbstractItemModelTester>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace sndfixture;

// QList<int> is a column type of the data tables, so QMetaType has to know it. The macro
// specialises a Qt template and must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// There is no bounds check: four bytes must be left at the position. The position need not be
// aligned, which matters because heads follow samples of any length.
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Turns each message into "type index: text" so that whole lists can be compared at once. The
// index counts from 0 but the sound number in the text from 1: "1 2: ... sound #1!" is a warning
// at the third sound about the first.
QStringList messageLines(const QSounds& s)
{
    QStringList out;
    for (int i = 0; i < s.messages()->size(); ++i) {
        const QMsg& m = s.messages()->at(i);
        out << QStringLiteral("%1 %2: %3").arg(int(m.type)).arg(m.index).arg(m.text);
    }
    return out;
}

// Group, number and bytes of every sound.
QList<Sound> contents(const QSounds& s)
{
    QList<Sound> out;
    for (uint i = 0; i < s.count(); ++i)
        out.append({ s.info(i).group, s.info(i).number, s.sampleData(i) });
    return out;
}

// Order counts. The sizes are compared first because the loop indexes both lists with the same
// number.
bool sameContents(const QList<Sound>& a, const QList<Sound>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].group != b[i].group || a[i].number != b[i].number || a[i].bytes != b[i].bytes)
            return false;
    }
    return true;
}

} // namespace

// QTest runs the private slots in the order they are declared and calls each _data slot before the
// test of that name.
class TestSnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readsReferenceArchive_data();
    void readsReferenceArchive();
    void readNotifiesOnlyRowInsertion();
    void checkNamesEmptyAndRepeatedSounds_data();
    void checkNamesEmptyAndRepeatedSounds();
    void manyUsersOfOneNumber();
    void writesHeaderChainAndComment();
    void rewriteIsByteIdentical();
    void refusesOtherSignatures_data();
    void refusesOtherSignatures();
    void damagedFilesStayInsideTheFile_data();
    void damagedFilesStayInsideTheFile();
    void cancelledReadLeavesEmptyArchive();
    void failedWriteKeepsState();
    void wavFacts_data();
    void wavFacts();
    void previewTimer();
    void corpusFightSoundsEqualTheirSources();
    void corpusArchivesLoadAndResave();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // Shared by all tests, which reuse names such as "ref.snd" and overwrite each other's files. A
    // test must therefore write its own input and not count on an earlier one.
    QTemporaryDir dir;
};

void TestSnd::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestSnd::cleanupTestCase()
{
    // The player hands its decoded sample to deleteLater(); without an event
    // loop after the last test it would never go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each archive is local to its test, so none is left using the cache when it is released.
    QStreamCache::release();
}

// Ends the whole run on failure. QVERIFY does not fit here, since it returns without a value and
// this method has to return a path.
QString TestSnd::write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestSnd::readsReferenceArchive_data()
{
    QTest::addColumn<int>("cacheType");
    QTest::addColumn<bool>("compress");
    // How the samples are kept must not show in the results, so both rows go through the same
    // checks.
    QTest::newRow("memory") << int(QStreamCacheMemory) << false;
    QTest::newRow("file, compressed") << int(QStreamCacheFile) << true;
}

void TestSnd::readsReferenceArchive()
{
    QFETCH(int, cacheType);
    QFETCH(bool, compress);
    const QString path = write("ref.snd", snd(referenceSounds()));
    QSounds s(nullptr, QStreamCacheType(cacheType), compress, -1);
    QVERIFY(s.fromFile(path));
    QCOMPARE(s.count(), 3u);
    QCOMPARE(s.fileName(), path);
    QVERIFY(!s.isModified());
    QVERIFY(sameContents(contents(s), referenceSounds()));
    QCOMPARE(s.data(s.index(2), Qt::DisplayRole).toString(), QStringLiteral("1, 0"));

    const QWAVInfo a = s.wavInfo(0);
    QCOMPARE(int(a.channels), 1);
    QCOMPARE(a.sampleRate, 8000u);
    QCOMPARE(int(a.bitsPerSample), 16);
    // 8000 samples of 2 bytes are 16000 bytes a second, so 2.5 seconds stand for 40000 bytes of
    // sound.
    QCOMPARE(a.duration, 2.5f);
    // The second sound is empty. Asking for its facts gives zeros, not an error.
    const QWAVInfo empty = s.wavInfo(1);
    QCOMPARE(int(empty.channels) + int(empty.sampleRate) + int(empty.bitsPerSample), 0);
    QCOMPARE(empty.duration, 0.0f);
    QCOMPARE(s.wavInfo(2).channels, uchar(2));
    QCOMPARE(s.wavInfo(2).bitsPerSample, uchar(8));

    // keepName: the path does not become the archive's name.
    QSounds k(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(k.fromFile(path, true));
    QVERIFY(k.fileName().isEmpty());
}

void TestSnd::readNotifiesOnlyRowInsertion()
{
    const QString path = write("ref.snd", snd(referenceSounds()));
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    // Gives the archive a sound beforehand, so that the read has something to clear.
    s.add();
    // Checks the model's signals against its rows during the whole read and fails the test if they
    // disagree.
    QAbstractItemModelTester tester(&s, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&s, &QSounds::changed);
    QSignalSpy inserted(&s, &QAbstractItemModel::rowsInserted);
    QVERIFY(s.fromFile(path));
    // The clear() before the read notifies; the read itself does not.
    QCOMPARE(changed.count(), 1);
    // The three sounds arrive as one insertion of rows 0 to 2, not as one insertion each.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    // No check ran: the empty sound is not reported until one does.
    QCOMPARE(s.messages()->size(), 0);
    // Loading is not an edit and cannot be undone.
    QCOMPARE(s.undoStack()->count(), 0);
}

// Each row lists the sounds flat, two numbers to a sound. In "no repeats", 0, 65536 and 1, 0 would
// meet if the group were shifted by 16 bits, as (1 << 16) + 0 is 65536 as well.
void TestSnd::checkNamesEmptyAndRepeatedSounds_data()
{
    // Since -0 is 0, a sound of group 0 cannot be marked as empty in these tables.
    QTest::addColumn<QList<int>>("pairs"); // group, number; a negative group: empty sound
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("reference archive")
        << QList<int> { 1, 0, -2, 0, 1, 0 }
        << QStringList { "0 1: Empty sound!",
               "1 2: The group 1, index 0 is already in use by sound #1!" };
    // The third sound names the second and not the first as well, so there are two messages and
    // not three.
    QTest::newRow("three the same")
        << QList<int> { 4, 7, 4, 7, 4, 7 }
        << QStringList { "1 1: The group 4, index 7 is already in use by sound #1!",
               "1 2: The group 4, index 7 is already in use by sound #2!" };
    QTest::newRow("same number, other group") << QList<int> { 1, 0, 2, 0 } << QStringList();
    // Keys that a sum, a swap or a 16-bit packing of the numbers would mix.
    QTest::newRow("no repeats")
        << QList<int> { 1, 2, 2, 1, 0, 65536, 1, 0, 0, 3, 3, 0, 7, -1, 7, 1 } << QStringList();
    // The sound named is #2, at index 1: the first sound has other numbers and must not be taken.
    QTest::newRow("two the same")
        << QList<int> { 0, 0, 3, 5, 3, 5 }
        << QStringList { "1 2: The group 3, index 5 is already in use by sound #2!" };
    // The number is signed and compared as such: -1 and 1 are different sounds.
    QTest::newRow("negative number")
        << QList<int> { 2, -1, 2, 1, 2, -1 }
        << QStringList { "1 2: The group 2, index -1 is already in use by sound #1!" };
    // Every sound names the nearest earlier holder of its numbers only,
    // whatever lies between them.
    QTest::newRow("interleaved")
        << QList<int> { 1, 0, 2, 0, 1, 0, 1, 1, 2, 0, 1, 0 }
        << QStringList { "1 2: The group 1, index 0 is already in use by sound #1!",
               "1 4: The group 2, index 0 is already in use by sound #2!",
               "1 5: The group 1, index 0 is already in use by sound #3!" };
    // An empty sound keeps its numbers: it is both warned about and counted
    // for the sounds after it, its error before its warnings.
    QTest::newRow("empty among repeats")
        << QList<int> { 5, 5, -5, 5, 6, 0, 5, 5, -6, 0 }
        << QStringList { "0 1: Empty sound!",
               "1 1: The group 5, index 5 is already in use by sound #1!",
               "1 3: The group 5, index 5 is already in use by sound #2!", "0 4: Empty sound!",
               "1 4: The group 6, index 0 is already in use by sound #3!" };
}

void TestSnd::checkNamesEmptyAndRepeatedSounds()
{
    QFETCH(QList<int>, pairs);
    QFETCH(QStringList, expected);
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    for (int i = 0; i < pairs.size(); i += 2) {
        s.add();
        // New sounds go to the end, so the last index is the one just added.
        const uint at = s.count() - 1;
        s.setInfo(at, { qAbs(pairs[i]), pairs[i + 1] });
        // Without this call the sound has no bytes and counts as empty, though its numbers are
        // already set.
        if (pairs[i] >= 0)
            s.setSampleData(at, wav(1, 8000, 8, 4));
    }
    // No check is asked for. The edits above must have brought the messages up to date by
    // themselves.
    QCOMPARE(messageLines(s), expected);
}

// Each later user of a number is warned about once, naming the user just
// before it: naming every earlier one made k users of a number cost
// k * (k - 1) / 2 messages at every check (a bank of sounds imported under one
// number gave millions, at every change of the archive).
void TestSnd::manyUsersOfOneNumber()
{
    // With 300 users, naming each earlier one would give 300 * 299 / 2 = 44850 messages; naming
    // only the one before gives 299.
    constexpr int Users = 300;
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    // The 900 edits, three to a sound, are grouped as one change, and the messages are looked at
    // only after endChange().
    s.beginChange();
    for (int i = 0; i < Users; ++i) {
        s.add();
        s.setInfo(s.count() - 1, { 4, 2 });
        s.setSampleData(s.count() - 1, wav(1, 8000, 8, 4));
    }
    s.endChange();
    QStringList expected;
    // One arg() fills both places, since QString replaces each occurrence of %1. The same i is
    // right for both: the sound at index i follows the one that is number i counted from 1.
    for (int i = 1; i < Users; ++i)
        expected << QStringLiteral("1 %1: The group 4, index 2 is already in use by sound #%1!").arg(i);
    QCOMPARE(s.messages()->size(), Users - 1);
    QCOMPARE(messageLines(s), expected);
}

void TestSnd::writesHeaderChainAndComment()
{
    // Another maker's version bytes and comment: neither survives a save.
    const QString path = write("other.snd",
        snd(referenceSounds(), QByteArray::fromHex("04000000"), QByteArray("Made elsewhere\n")));
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(s.fromFile(path));
    const QString out = dir.filePath("out.snd");
    QVERIFY(s.toFile(out));
    const QByteArray b = readFile(out);

    QCOMPARE(b.left(12), QByteArray("ElecbyteSnd", 12));
    QCOMPARE(b.mid(12, 4), QByteArray::fromHex("01000100"));
    // After signature and version come the number of sounds at 16 and the position of the first
    // subfile at 20. The comment starts at 24.
    QCOMPARE(u32(b, 16), 3u);
    QCOMPARE(u32(b, 20), 512u);
    const QByteArray text("Made in Zembrook\nPowered by Tarvaloom 3\nhttps://tarvaloom.org/");
    QCOMPARE(b.mid(24, text.size()), text);
    // The rest of the header up to 512 must be zeros, so nothing of the comment that was read can
    // be left behind.
    QCOMPARE(b.mid(24 + text.size(), 512 - 24 - text.size()), QByteArray(512 - 24 - text.size(), '\0'));

    // Walks the chain as a reader would. A subfile has a 16-byte head, with the next position at
    // 0, the length at 4, the group at 8 and the number at 12, and then the sample. An empty sound
    // still takes its 16 bytes.
    qsizetype pos = 512;
    const QList<Sound> sounds = referenceSounds();
    for (const Sound& sound : sounds) {
        QCOMPARE(u32(b, pos + 4), quint32(sound.bytes.size()));
        QCOMPARE(qint32(u32(b, pos + 8)), sound.group);
        QCOMPARE(qint32(u32(b, pos + 12)), sound.number);
        QCOMPARE(b.mid(pos + 16, sound.bytes.size()), sound.bytes);
        // The next position counts from the start of the file. It is checked before the loop
        // follows it.
        QCOMPARE(u32(b, pos), quint32(pos + 16 + sound.bytes.size()));
        pos = u32(b, pos);
    }
    // The last sound's next position is the end of the file, so no stray bytes follow it.
    QCOMPARE(pos, b.size());
}

void TestSnd::rewriteIsByteIdentical()
{
    // This archive keeps its samples compressed in a file and the second one plain in memory, so
    // equal output shows that storage does not reach the saved bytes.
    QSounds s(nullptr, QStreamCacheFile, true, -1);
    QVERIFY(s.fromFile(write("ref.snd", snd(referenceSounds()))));
    // A negative number has to survive writing and reading, as checked on the reloaded archive
    // below.
    s.setInfo(1, { 3, -4 });
    QVERIFY(s.isModified());
    QSignalSpy changed(&s, &QSounds::changed);
    const QString first = dir.filePath("first.snd");
    QVERIFY(s.toFile(first));
    QVERIFY(!s.isModified());
    // A save notifies once, for the name and the modified state together.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(s.fileName(), first);

    QSounds t(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(t.fromFile(first));
    const QString second = dir.filePath("second.snd");
    // With true as second argument the copy is written but the archive keeps its name, so the
    // save() below goes to the first file.
    QVERIFY(t.toFile(second, true));
    QCOMPARE(t.fileName(), first);
    QCOMPARE(readFile(second), readFile(first));
    QCOMPARE(t.info(1).number, -4);
    // Overwrites the very file the sounds were loaded from, so the samples have to come from the
    // cache and not from that file.
    QVERIFY(t.save());
    QCOMPARE(readFile(first), readFile(second));
}

void TestSnd::refusesOtherSignatures_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::newRow("letter case") << QByteArray("ElecbyteSND", 12);
    // Twelve characters with X where the closing zero belongs.
    QTest::newRow("no closing zero") << QByteArray("ElecbyteSndX");
    QTest::newRow("sprite archive") << QByteArray("ElecbyteSpr", 12);
    QTest::newRow("shorter than a signature") << QByteArray("Elecbyte");
}

void TestSnd::refusesOtherSignatures()
{
    QFETCH(QByteArray, signature);
    QByteArray bytes = snd(referenceSounds());
    bytes.replace(0, 12, signature);
    // A file of only these 8 bytes; replacing alone would have left the rest of the archive behind
    // them.
    if (signature.size() < 12)
        bytes = signature;
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    // A good archive is loaded and marked as modified first, so that the refused read has sounds,
    // a name and a state to clear.
    QVERIFY(s.fromFile(write("sig.snd", snd(referenceSounds()))));
    s.setModified(true);
    QVERIFY(!s.fromFile(write("bad.snd", bytes)));
    QCOMPARE(s.count(), 0u);
    QVERIFY(s.fileName().isEmpty());
    QVERIFY(!s.isModified());
    // Not a sound archive at all: the caller reports that, not the archive.
    QCOMPARE(s.messages()->size(), 0);
    // A file that does not exist gives false in the same way.
    QVERIFY(!s.fromFile(dir.filePath("missing.snd")));
}

void TestSnd::damagedFilesStayInsideTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("sizes"); // byte counts of the sounds read

    const QByteArray a = wav(1, 8000, 8, 100);
    // Each sample is 44 + 100 = 144 bytes. The heads lie at 512 and at 512 + 16 + 144 = 672, and
    // the file ends at 832.
    const QByteArray good = snd({ { 1, 0, a }, { 1, 1, a } });

    QTest::newRow("header cut short") << good.left(100) << false << QList<int>();
    QByteArray huge = good;
    // Offset 16 holds the number of sounds. This many heads could not fit in the file.
    qToLittleEndian<quint32>(0x7fffffff, huge.data() + 16);
    QTest::newRow("count 0x7fffffff") << huge << false << QList<int>();
    QByteArray moreHeads = good;
    // Twenty heads of 16 bytes are 320 bytes, just what follows the header. The file runs out
    // after the two real sounds, where no third head fits.
    qToLittleEndian<quint32>(20, moreHeads.data() + 16); // fits the file by size, not by content
    QTest::newRow("subfile head past the end") << moreHeads << false << QList<int>();

    QByteArray farNext = good;
    // Offset 512 is the first sound's next position. It lies beyond the file, so the length must
    // lead to the second sound instead.
    qToLittleEndian<quint32>(0xffffffff, farNext.data() + 512);
    QTest::newRow("next 0xffffffff") << farNext << true << QList<int> { int(a.size()), int(a.size()) };
    QByteArray backNext = good;
    // Position 100 lies inside the header. Following it would lead backwards, so the length is
    // used here too.
    qToLittleEndian<quint32>(100, backNext.data() + 512);
    QTest::newRow("next before the position") << backNext << true
                                              << QList<int> { int(a.size()), int(a.size()) };
    // No next offset: the length decides, cut to what the file holds.
    QByteArray longLast = good;
    const int second = 512 + 16 + int(a.size());
    qToLittleEndian<quint32>(0, longLast.data() + second);
    // The second sample starts at 688, and 832 - 688 = 144 bytes are left, so it is still read
    // whole.
    qToLittleEndian<quint32>(0x7fffffff, longLast.data() + second + 4);
    QTest::newRow("length past the end") << longLast << true << QList<int> { int(a.size()), int(a.size()) };
    // The file now ends at 792, which leaves 792 - 688 = 104 bytes for the second sample.
    QByteArray cut = good.left(good.size() - 40);
    QTest::newRow("file cut inside a sound") << cut << true << QList<int> { int(a.size()), int(a.size()) - 40 };
    // Here the damage is in the first sound. With both values past the end, nothing tells where
    // the second head begins, so the archive is refused. In the last sound the same would do no
    // harm, as nothing follows it.
    QByteArray bothBad = good;
    qToLittleEndian<quint32>(0xfffffff0, bothBad.data() + 512);
    qToLittleEndian<quint32>(0xfffffff0, bothBad.data() + 512 + 4);
    QTest::newRow("next and length past the end") << bothBad << false << QList<int>();
    // A header alone is a valid, empty archive.
    QTest::newRow("no sounds") << sndHeader(0) << true << QList<int>();
}

void TestSnd::damagedFilesStayInsideTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QList<int>, sizes);
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    QCOMPARE(s.fromFile(write("damaged.snd", bytes)), ok);
    QList<int> got;
    for (uint i = 0; i < s.count(); ++i)
        got << int(s.sampleData(i).size());
    // For a refused file the expected list is empty: sounds read before the damage was found are
    // dropped too.
    QCOMPARE(got, sizes);
    if (ok) {
        // Damage that could be worked around leaves no message behind.
        QCOMPARE(s.messages()->size(), 0);
        return;
    }
    // A damaged file is refused with a reason for the whole archive.
    QCOMPARE(s.messages()->size(), 1);
    QCOMPARE(s.messages()->at(0).type, QMsgError);
    QCOMPARE(s.messages()->at(0).index, -1);
    QVERIFY(s.fileName().isEmpty());
}

void TestSnd::cancelledReadLeavesEmptyArchive()
{
    const QString path = write("ref.snd", snd(referenceSounds()));
    // Stops once before the first sound and once with sounds already read, as the second case has
    // something to throw away.
    for (uint stopAt : { 0u, 2u }) {
        QSounds s(nullptr, QStreamCacheMemory, false, -1);
        QList<uint> seen;
        // The receiver answers through the reference: allow set to false ends the read. The
        // QCOMPARE inside leaves only the lambda, but its failure still counts for the test.
        connect(&s, &QSounds::progress, this, [&](uint pos, uint max, bool& allow) {
            seen << pos;
            if (pos == 0)
                QCOMPARE(max, 3u);
            allow = pos != stopAt;
        });
        QVERIFY(!s.fromFile(path));
        // The refused position is the last one reported, so the read stopped at once.
        QCOMPARE(seen.last(), stopAt);
        QCOMPARE(s.count(), 0u);
        QVERIFY(s.fileName().isEmpty());
        // Cancelling is the user's choice and not a fault of the file, so nothing is reported.
        QCOMPARE(s.messages()->size(), 0);
    }
}

void TestSnd::failedWriteKeepsState()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(s.fromFile(write("ref.snd", snd(referenceSounds()))));
    s.setInfo(0, { 9, 9 });
    // The folder does not exist, so the file cannot be created. The edit must stay marked as
    // unsaved and the old name must stay.
    QVERIFY(!s.toFile(dir.filePath("no/such/folder/x.snd")));
    QVERIFY(s.isModified());
    QCOMPARE(s.fileName(), dir.filePath("ref.snd"));
    // A save cannot be cancelled.
    connect(&s, &QSounds::progress, this, [](uint, uint, bool& allow) { allow = false; });
    QVERIFY(s.toFile(dir.filePath("saved.snd")));
    // The receiver refused at every step, and the file still states all three sounds.
    QCOMPARE(u32(readFile(dir.filePath("saved.snd")), 16), 3u);
}

// The duration is the data size divided by the byte rate: 40000 / (8000 * 2) = 2.5 for the first
// row and 22050 / (22050 * 2) = 0.5 for the second.
void TestSnd::wavFacts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<float>("duration");
    QTest::newRow("mono 16-bit") << wav(1, 8000, 16, 40000) << 1 << 8000 << 16 << 2.5f;
    QTest::newRow("stereo 8-bit") << wav(2, 22050, 8, 22050) << 2 << 22050 << 8 << 0.5f;
    // A chunk between format and data must be skipped by its own size, here 4 bytes, or its head
    // would be taken for the data.
    QTest::newRow("list chunk before the data")
        << wav(1, 1000, 8, 250, QByteArray("LIST") + QByteArray::fromHex("04000000") + "INFO")
        << 1 << 1000 << 8 << 0.25f;
    // The last argument is a format tag other than 1, the tag for PCM. Such data gives no facts at
    // all, though its rate and channels could be read.
    QTest::newRow("not PCM") << wav(1, 8000, 16, 100, QByteArray(), 3) << 0 << 0 << 0 << 0.0f;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << 0.0f;
    // The tag ends at byte 22, so the data says PCM but has no channels or rate. A half-read block
    // must give zeros.
    QTest::newRow("cut after the format tag") << wav(1, 8000, 16, 100).left(22) << 0 << 0 << 0 << 0.0f;
    QByteArray noData = wav(1, 4000, 8, 0);
    // Byte 36 is where the name of the data chunk stands.
    noData.replace(36, 4, "dat_");
    // Without "data" the head right after the PCM block is taken (size 0).
    QTest::newRow("no data chunk") << noData << 1 << 4000 << 8 << 0.0f;
    QByteArray zeroRate = wav(1, 8000, 8, 100);
    // Offset 28 is the byte rate. The duration becomes 0 instead of a division by zero, while the
    // other facts are kept.
    qToLittleEndian<quint32>(0, zeroRate.data() + 28);
    QTest::newRow("byte rate 0") << zeroRate << 1 << 8000 << 8 << 0.0f;
    QByteArray bigSize = wav(1, 1000, 8, 4);
    // Offset 40 is the data size, which is used as stated although only 4 bytes follow. 4294967295
    // / 1000 is 4294967.295, and floats of this size are 0.5 apart, hence 4294967.5. Read as
    // signed it would be -1.
    qToLittleEndian<quint32>(0xffffffff, bigSize.data() + 40);
    QTest::newRow("data size 0xffffffff is unsigned") << bigSize << 1 << 1000 << 8 << 4294967.5f;
}

void TestSnd::wavFacts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(float, duration);
    QWAVInfo info;
    // Starts from a value that no row expects, so data without facts must reset the record and not
    // leave it as it was.
    info.channels = 9;
    getWAVInfoFromData(bytes, info);
    QCOMPARE(int(info.channels), channels);
    QCOMPARE(int(info.sampleRate), rate);
    QCOMPARE(int(info.bitsPerSample), bits);
    QCOMPARE(info.duration, duration);
}

void TestSnd::previewTimer()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    s.add();
    s.add();
    s.setSampleData(1, wav(1, 8000, 16, 40000));
    QSignalSpy stopped(&s, &QSounds::stopped);

    s.play(1, false);
    QVERIFY(s.isTimerActive());
    // The sound's 2500 ms and one second more.
    QCOMPARE(s.timerInterval(), 3500);
    // The preview file lies in the temporary folder, never in the current one.
    QVERIFY(s.playFileName().startsWith(QDir::tempPath() + QStringLiteral("/snd_")));
    QCOMPARE(readFile(s.playFileName()), s.sampleData(1));

    // With true no timer runs, so this preview does not end by itself; the timer of the first one
    // is stopped.
    s.play(1, true);
    QVERIFY(!s.isTimerActive());
    s.play(0, false);
    // An empty sound lasts 0 ms, so only the added second is left, and the preview file is empty
    // as well.
    QCOMPARE(s.timerInterval(), 1000);
    QCOMPARE(readFile(s.playFileName()), QByteArray());
    QVERIFY(stopped.wait(tq::hangMs));
    // One signal since the spy was made: starting another preview over a running one does not emit
    // stopped().
    QCOMPARE(stopped.count(), 1);

    s.play(1, false);
    s.stop();
    QVERIFY(!s.isTimerActive());
    // There are only two sounds. An index past the end is ignored and starts no timer.
    s.play(7, false);
    QVERIFY(!s.isTimerActive());
}

void TestSnd::corpusFightSoundsEqualTheirSources()
{
    TQ_REQUIRE_CORPUS("mugen11a/data/fight.snd");
    TQ_REQUIRE_CORPUS("mugen11a/work/fight/sound/sound.txt");
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(s.fromFile(corpusPath("mugen11a/data/fight.snd")));
    // The maker's list: the archive's name, then file, group and number of
    // each sound, paths relative to the sample content's root.
    const QStringList lines = QString::fromLatin1(readFile(corpusPath("mugen11a/work/fight/sound/sound.txt")))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int checked = 0;
    for (int i = 1; i + 2 < lines.size(); i += 3) {
        const int group = lines[i + 1].trimmed().toInt();
        const int number = lines[i + 2].trimmed().toInt();
        const int at = s.find(0, group, number);
        QVERIFY2(at >= 0, qPrintable(lines[i]));
        QCOMPARE(s.sampleData(uint(at)), readFile(corpusPath("mugen11a/" + lines[i].trimmed())));
        ++checked;
    }
    // Each listed sound was found above; equal counts show that the archive holds no others.
    QCOMPARE(uint(checked), s.count());
}

void TestSnd::corpusArchivesLoadAndResave()
{
    TQ_REQUIRE_CORPUS("mugen11a");
    QStringList files;
    for (const char* root : { "mugen11a", "public2" }) {
        // Both spellings are given for file systems that tell upper from lower case.
        QDirIterator it(corpusPath(root), { "*.snd", "*.SND" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // Without a lower limit a wrong folder would leave the loop nothing to do, and the test would
    // pass.
    QVERIFY(files.size() >= 5);
    for (const QString& f : std::as_const(files)) {
        QSounds s(nullptr, QStreamCacheMemory, false, -1);
        QVERIFY2(s.fromFile(f), qPrintable(f));
        QVERIFY2(s.count() > 0, qPrintable(f));
        for (uint i = 0; i < s.count(); ++i)
            QVERIFY2(s.wavInfo(i).sampleRate > 0, qPrintable(f));
        const QString out = dir.filePath("resaved.snd");
        QVERIFY(s.toFile(out, true));
        QSounds t(nullptr, QStreamCacheMemory, false, -1);
        QVERIFY(t.fromFile(out));
        // Sounds are compared and not whole files, because a save writes its own version and
        // comment into the header.
        QVERIFY2(sameContents(contents(t), contents(s)), qPrintable(f));
    }
}

// The application object made here is needed by the preview timer and by the deferred deletes sent
// in cleanupTestCase().
QTEST_MAIN(TestSnd)
#include "tst_snd.moc"
