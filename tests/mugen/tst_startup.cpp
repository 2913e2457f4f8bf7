#include "sfffixtures.h"

#include "foundation/txtutils.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The document side of start-up, as the program runs it: before it a
// sprite's payload has no decoder and shows empty; after it sprites decode
// and a DEF is typed by its sections.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { releaseDocuments(); }
    void spritesNeedTheStartUp();

private:
    QString writeArchive();
    QTemporaryDir dir;
};

void TestStartup::initTestCase()
{
    QVERIFY(dir.isValid());
}

QString TestStartup::writeArchive()
{
    const QString path = dir.filePath("a.sff");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(sfffixture::v1Archive());
    return path;
}

void TestStartup::spritesNeedTheStartUp()
{
    const QString path = writeArchive();
    {
        QSprites before(nullptr, QStreamCacheMemory, false, -1);
        QVERIFY(before.fromFile(path));
        QCOMPARE(before.count(), 3);
        QVERIFY(before.at(0)->image(Default).isNull());
    }

    initCodecs();
    initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));

    QProject proj;
    QVERIFY(proj.sprites()->fromFile(path));
    const QImage image = proj.sprites()->at(0)->image(Default);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(3, 1));
    proj.definitions()->fromString("[Info]\nname = \"x\"\n[BGdef]\nspr = a.sff\n");
    QCOMPARE(proj.type(), QProjectStage);
    QCOMPARE(proj.definitions()->name(), QString("x"));
    QCOMPARE(proj.definitions()->files().sprites, QString("a.sff"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
