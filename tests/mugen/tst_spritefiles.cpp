#include "mugen/spr.h"
#include "sprfixture.h"

#include <QTemporaryDir>
#include <QTest>

class TestSpriteFiles : public QObject
{
    Q_OBJECT

private slots:
    void saveAlignedPlacesTheAxis();
};

void TestSpriteFiles::saveAlignedPlacesTheAxis()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QTemporaryDir dir;
    QPoint axis, extent;
    s.fullAxis(false, 3, 2, 4, axis, extent);
    QSprite* sp = s.at(3); // 3x3, axis 2,2
    const QString path = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(sp->saveAligned(path, axis, extent));
    QImage out(path);
    QCOMPARE(out.size(), QSize(axis.x() + extent.x(), axis.y() + extent.y()));
    // The sprite's top-left pixel lands at common axis - own axis.
    const QImage img = sp->image(Remapped);
    QCOMPARE(out.pixel(0, 3), img.pixel(0, 0));
    QCOMPARE(out.pixel(2, 5), img.pixel(2, 2));
    QVERIFY(!s.at(9)->saveAligned(dir.filePath(QStringLiteral("b.png")), axis, extent));
}

QTEST_MAIN(TestSpriteFiles)
#include "tst_spritefiles.moc"
