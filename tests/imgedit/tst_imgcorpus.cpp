#include "corpus.h"
#include "imgfixture.h"
#include "mugen/spr.h"
#include "promptrecorder.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QTest>

#include <memory>

// Real sprites from the sample content, opened as the editor opens a picture
// (one layer, the sprite's palette as the editor palette), through every
// canvas operation that must give back what it was given.
class TestImgCorpus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sprites_data();
    void sprites();
};

void TestImgCorpus::initTestCase()
{
    QSprites::init();
}

void TestImgCorpus::sprites_data()
{
    QTest::addColumn<QString>("archive");
    TQ_REQUIRE_CORPUS("public2");
    for (const QString& path : corpusFiles(QStringLiteral("public2"), { QStringLiteral("*.sff") }))
        QTest::newRow(qPrintable(path.mid(corpusPath().size() + 1))) << path;
}

void TestImgCorpus::sprites()
{
    QFETCH(QString, archive);
    PromptRecorder prompt;
    QSprites sff(nullptr, QStreamCacheMemory, false, -1);
    if (!sff.fromFile(archive))
        QSKIP("the archive does not open");
    // A dozen sprites spread over the archive, small enough to go through
    // every operation quickly under the sanitizers.
    const uint count = sff.count();
    const uint step = qMax(1u, count / 12);
    int tried = 0;
    for (uint pos = 0; pos < count; pos += step) {
        const QImage sprite = sff.at(pos)->image(Default);
        if (sprite.isNull() || sprite.width() * sprite.height() > 320 * 240)
            continue;
        ++tried;
        const QString where = QStringLiteral("sprite %1 (%2 x %3)")
                                  .arg(pos)
                                  .arg(sprite.width())
                                  .arg(sprite.height());
        const bool indexed = sprite.format() == QImage::Format_Indexed8;
        TestPalette pal;
        if (indexed) {
            QList<QRgb> table = sprite.colorTable();
            getRGBPal(table, pal.pal);
        }
        pal.pal[0].a = 0;
        QImageCanvas canvas(&pal);
        setUpCanvas(canvas, indexed ? QImageCanvasIndexed : QImageCanvasRGBA, sprite.size());
        QImage picture = sprite;
        QImageLayer* layer = canvas.newRasterLayer(&picture);
        canvas.setActiveLayer(layer);
        canvas.undoStack()->clear();
        const QImage original = layer->image().copy();

        // One opaque layer merges to itself.
        if (indexed) {
            const QImage merged = canvas.mergeLayers(nullptr);
            for (int y = 0; y < merged.height(); ++y)
                for (int x = 0; x < merged.width(); ++x) {
                    const uint i = rawPixel(original, x, y);
                    if (pal.pal[i].a == 255)
                        QVERIFY2(rawPixel(merged, x, y) == i, qPrintable(where));
                    else if (pal.pal[i].a == 0)
                        QVERIFY2(rawPixel(merged, x, y) == 0, qPrintable(where));
                }
        }

        // Through the other format and back, every pixel keeps its colour.
        canvas.setFormat(indexed ? QImageCanvasRGBA : QImageCanvasIndexed, true);
        canvas.setFormat(indexed ? QImageCanvasIndexed : QImageCanvasRGBA, true);
        if (indexed) {
            for (int y = 0; y < original.height(); ++y)
                for (int x = 0; x < original.width(); ++x)
                    QVERIFY2(pal.pal[rawPixel(layer->image(), x, y)]
                            == pal.pal[rawPixel(original, x, y)],
                        qPrintable(where));
        }

        // Crop keeps exactly the content; on an indexed canvas it then
        // touches every edge. (An RGBA image's background is its top-left
        // pixel, which a crop changes.)
        const QRect content = layer->cropRect();
        const QImage uncropped = layer->image().copy();
        const QPoint offset = canvas.crop();
        if (content.right() >= content.left()) {
            QCOMPARE(offset, -content.topLeft());
            QCOMPARE(canvas.size(), content.size());
            COMPARE_IMAGES(layer->image(), uncropped.copy(content));
            if (indexed)
                QCOMPARE(layer->cropRect(), QRect(QPoint(0, 0), content.size()));
        } else {
            QCOMPARE(offset, QPoint(0, 0));
            QCOMPARE(canvas.size(), sprite.size());
        }

        // A fill from the centre, a turn and a flip; all of it undoes.
        QImagePainter* painter = canvas.painter();
        QVERIFY(painter);
        painter->setColor(pal.foreground());
        canvas.changing(layer);
        painter->floodFill(QPoint(canvas.size().width() / 2, canvas.size().height() / 2));
        QVERIFY(canvas.rotate(0.7f, QImageResizeNearest));
        canvas.flip(true, true);
        while (canvas.undoStack()->canUndo())
            canvas.undoStack()->undo();
        QCOMPARE(canvas.size(), sprite.size());
        COMPARE_IMAGES(layer->image(), original);
        while (canvas.undoStack()->canRedo())
            canvas.undoStack()->redo();
        QCOMPARE(canvas.size(), layer->image().size());
    }
    QCOMPARE(prompt.count(), 0);
    if (tried == 0)
        QSKIP("no sprite small enough");
}

IMGEDIT_TEST_MAIN(TestImgCorpus)
#include "tst_imgcorpus.moc"
