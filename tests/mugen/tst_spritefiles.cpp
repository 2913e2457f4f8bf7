/*
 * Tests the sprite archive's work with single files: saving one sprite on a canvas shared with
 * others, and writing and reading a palette file. Both tests start from the archive that
 * buildArchive makes and address its sprites and palettes by position, so a change to that fixture
 * moves the expected values here too.
 */
#include "mugen/spr.h"
#include "sprfixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestSpriteFiles : public QObject
{
    Q_OBJECT

private slots:
    void saveAlignedPlacesTheAxis();
    void paletteFilesRoundTripWithUndo();
};

void TestSpriteFiles::saveAlignedPlacesTheAxis()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QTemporaryDir dir;
    QPoint axis, extent;
    // Gives axis (2, 5) and extent (6, 1), so the canvas is 8 x 6. The 3x3 sprite with axis (2, 2)
    // then starts at (2 - 2, 5 - 2) = (0, 3).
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
    // Sprite 9 has no image, so there is nothing to save.
    QVERIFY(!s.at(9)->saveAligned(dir.filePath(QStringLiteral("b.png")), axis, extent));
}

void TestSpriteFiles::paletteFilesRoundTripWithUndo()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QTemporaryDir dir;
    const QString act = dir.filePath(QStringLiteral("c.act"));
    QVERIFY(s.paletteAt(3)->toFile(act));
    // 256 colours of three bytes each; alpha is not stored, hence the comparison by toRGB below.
    QCOMPARE(QFileInfo(act).size(), qint64(768));

    // Palettes 0 and 2 share one record: loading into it changes both.
    const QStringList before = snapshot(s);
    s.setModified(false);
    QVERIFY(s.paletteAt(2)->fromFile(act));
    QVERIFY(s.isModified());
    for (int k = 1; k < 256; ++k) {
        QCOMPARE(s.paletteAt(0)->colors()[k].toRGB(), s.paletteAt(3)->colors()[k].toRGB());
        QCOMPARE(s.paletteAt(2)->colors()[k].toRGB(), s.paletteAt(3)->colors()[k].toRGB());
    }
    // Two palettes changed, but through one record, so one step takes both back.
    QCOMPARE(s.undoStack()->count(), 1);
    s.undo();
    QCOMPARE(snapshot(s), before);

    // A failed read reports it; the archive already counts as modified.
    s.setModified(false);
    QVERIFY(!s.paletteAt(3)->fromFile(dir.filePath(QStringLiteral("missing.act"))));
    QVERIFY(s.isModified());
}

QTEST_MAIN(TestSpriteFiles)
#include "tst_spritefiles.moc"
