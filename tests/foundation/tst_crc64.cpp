#include "foundation/cache.h"
#include "foundation/crc64.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The plain one-byte-at-a-time definition of the checksum, independent of the
// fast multi-byte path of crc64().
quint64 referenceCrc(const QByteArray& data)
{
    quint64 c = ~quint64(0);
    for (char ch : data) {
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0x95AC9329AC4BC9B5ULL : c >> 1;
    }
    return c;
}

// Counts live objects, so a test can see what the pool deleted.
struct Tracked {
    static int alive;
    int mark = 0;
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

} // namespace

class TestCrc64 : public QObject
{
    Q_OBJECT
private slots:
    void checkValues_data();
    void checkValues();
    void emptyInputReadsNothing();
    void matchesBytewiseDefinition();
    void poolReusesLastFreedAsIs();
    void poolFlushDeletesOnlyFreeObjects();
    void poolFlushIfDeletesOnlyTheFreeObjectsNamed();
    void poolReleaseDeletesEverything();
};

void TestCrc64::checkValues_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("empty") << QByteArray() << Q_UINT64_C(0xFFFFFFFFFFFFFFFF);
    QTest::newRow("123456789") << QByteArray("123456789") << Q_UINT64_C(0xCAA717168609F281);
    QTest::newRow("abc") << QByteArray("abc") << Q_UINT64_C(0xF10896EFC03E0514);
}

void TestCrc64::checkValues()
{
    QFETCH(QByteArray, data);
    QFETCH(quint64, expected);
    QCOMPARE(crc64(data.constData(), unsigned(data.size())), expected);
    QCOMPARE(crc64(data), expected);
}

void TestCrc64::emptyInputReadsNothing()
{
    QCOMPARE(crc64(nullptr, 0), Q_UINT64_C(0xFFFFFFFFFFFFFFFF));
}

void TestCrc64::matchesBytewiseDefinition()
{
    // Every length around the sixteen-byte steps, at every alignment.
    QRandomGenerator rng(1234);
    QByteArray buffer(96, Qt::Uninitialized);
    for (char& c : buffer)
        c = char(rng.bounded(256));
    for (int start = 0; start < 16; ++start) {
        for (int length = 0; length <= 70; ++length) {
            const QByteArray piece = buffer.mid(start, length);
            QCOMPARE(crc64(buffer.constData() + start, unsigned(length)), referenceCrc(piece));
        }
    }
    // High bytes must not be sign-extended.
    const QByteArray high(19, char(0xFF));
    QCOMPARE(crc64(high), referenceCrc(high));
}

void TestCrc64::poolReusesLastFreedAsIs()
{
    QRecycleAllocator<Tracked> pool;
    Tracked* a = pool.alloc();
    Tracked* b = pool.alloc();
    a->mark = 1;
    b->mark = 2;
    pool.freeObjects.append(a);
    pool.freeObjects.append(b);

    QCOMPARE(pool.alloc(), b);
    QCOMPARE(b->mark, 2); // handed out as it was, not constructed again
    QCOMPARE(pool.alloc(), a);
    Tracked* c = pool.alloc();
    QVERIFY(c != a && c != b);
    QCOMPARE(c->mark, 0);
    QCOMPARE(pool.objects, QList<Tracked*>({ a, b, c }));
    QVERIFY(pool.freeObjects.isEmpty());
    QCOMPARE(Tracked::alive, 3);
    pool.release();
    QCOMPARE(Tracked::alive, 0);
}

void TestCrc64::poolFlushDeletesOnlyFreeObjects()
{
    QRecycleAllocator<Tracked> pool;
    Tracked* a = pool.alloc();
    Tracked* b = pool.alloc();
    Tracked* c = pool.alloc();
    Tracked* d = pool.alloc();

    pool.flush(); // nothing free: nothing changes
    QCOMPARE(pool.objects, QList<Tracked*>({ a, b, c, d }));
    QCOMPARE(Tracked::alive, 4);

    pool.freeObjects.append(c);
    pool.freeObjects.append(a);
    pool.flush();
    QCOMPARE(pool.objects, QList<Tracked*>({ b, d }));
    QVERIFY(pool.freeObjects.isEmpty());
    QCOMPARE(Tracked::alive, 2);

    Tracked* e = pool.alloc(); // a fresh object after a flush
    QCOMPARE(pool.objects.size(), 3);
    QCOMPARE(pool.objects.last(), e);
    pool.release();
    QCOMPARE(Tracked::alive, 0);
}

// A pool shared by several owners: one owner's end deletes the free objects
// it names and leaves the others' free objects, in their order, for reuse.
void TestCrc64::poolFlushIfDeletesOnlyTheFreeObjectsNamed()
{
    QRecycleAllocator<Tracked> pool;
    Tracked* a = pool.alloc();
    Tracked* b = pool.alloc();
    Tracked* c = pool.alloc();
    Tracked* d = pool.alloc();
    Tracked* e = pool.alloc();
    a->mark = 1;
    b->mark = 2;
    c->mark = 1;
    d->mark = 2;
    e->mark = 0; // in use
    const auto byOne = [](const Tracked* t) { return t->mark == 1; };

    pool.flushIf(byOne); // nothing free: nothing changes
    QCOMPARE(Tracked::alive, 5);

    pool.freeObjects = { b, a, d, c };
    pool.flushIf(byOne);
    QCOMPARE(pool.freeObjects, QList<Tracked*>({ b, d }));
    QCOMPARE(pool.objects, QList<Tracked*>({ b, d, e }));
    QCOMPARE(Tracked::alive, 3);
    QCOMPARE(pool.alloc(), d);
    pool.release();
    QCOMPARE(Tracked::alive, 0);
}

void TestCrc64::poolReleaseDeletesEverything()
{
    {
        QRecycleAllocator<Tracked> pool;
        pool.alloc();
        pool.freeObjects.append(pool.alloc());
        pool.release(); // in use and free alike
        QCOMPARE(Tracked::alive, 0);
        QVERIFY(pool.objects.isEmpty());
    }
    {
        // The destructor frees nothing: objects outlive their pool.
        Tracked* survivor = nullptr;
        {
            QRecycleAllocator<Tracked> pool;
            survivor = pool.alloc();
        }
        QCOMPARE(Tracked::alive, 1);
        delete survivor;
    }
}

QTEST_GUILESS_MAIN(TestCrc64)
#include "tst_crc64.moc"
