/*
 * Runs the editing tools over real sprites taken from sprite archives, one data row per archive.
 * For a sample of sprites it builds a renderer, host and canvas in the sprite's own format, then
 * picks, selects, moves, draws, erases and fills through the mouse and key handlers. Each edit
 * must leave one undo step, and undoing them all must restore the original pixels. Nothing is
 * carried over between sprites, since palette, renderer and widgets are built anew for each.
 */
#include "corpus.h"
#include "imgedit/imgrender.h"
#include "imgfixture.h"
#include "mugen/spr.h"
#include "promptrecorder.h"

#include <QApplication>
#include <QDirIterator>
#include <QMouseEvent>
#include <QTest>

#include <memory>

// Real sprites from the sample content in the view with its tools, driven
// by the mouse as the host hands it on: every stroke, drag and fill undoes
// to the picture it started from, and picks read the pixels' own entries.
class TestImgToolCorpus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sprites_data();
    void sprites();
};

void TestImgToolCorpus::initTestCase()
{
    // initTestCase() runs once before the first test function, so this set-up is done before an
    // archive is opened.
    QSprites::init();
}

void TestImgToolCorpus::sprites_data()
{
    QTest::addColumn<QString>("archive");
    TQ_REQUIRE_CORPUS("public2");
    // Rows are named by the path below the corpus folder; the + 1 drops the separator after it.
    for (const QString& path : corpusFiles(QStringLiteral("public2"), { QStringLiteral("*.sff") }))
        QTest::newRow(qPrintable(path.mid(corpusPath().size() + 1))) << path;
}

namespace {

void mouse(QImageRender& r, QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton,
    Qt::KeyboardModifiers m = Qt::NoModifier)
{
    // Follows Qt's rules for the two button arguments: a move names no causing button but keeps b
    // in the held set, and a release names b while the held set is already empty.
    QMouseEvent e(type, QPointF(p), QPointF(p), type == QEvent::MouseMove ? Qt::NoButton : b,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b), m);
    if (type == QEvent::MouseButtonPress)
        r.mousePressed(&e);
    else if (type == QEvent::MouseMove)
        r.mouseMoved(&e);
    else
        r.mouseReleased(&e);
}

// Sends press, midpoint, end point and release. With equal end points it is a click that still
// carries two moves, so the tools must cope with moves that go nowhere.
void drag(QImageRender& r, QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton,
    Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(r, QEvent::MouseButtonPress, from, b, m);
    mouse(r, QEvent::MouseMove, (from + to) / 2, b, m);
    mouse(r, QEvent::MouseMove, to, b, m);
    mouse(r, QEvent::MouseButtonRelease, to, b, m);
}

} // namespace

void TestImgToolCorpus::sprites()
{
    QFETCH(QString, archive);
    PromptRecorder prompt;
    QSprites sff(nullptr, QStreamCacheMemory, false, -1);
    // An archive that cannot be read skips its row instead of failing it.
    if (!sff.fromFile(archive))
        QSKIP("the archive does not open");
    const uint count = sff.count();
    // Spreads the sample over the archive: 20 sprites give step 3 and positions 0, 3, up to 18.
    // Fewer than 6 would give step 0 and an endless loop, which qMax prevents.
    const uint step = qMax(1u, count / 6);
    for (uint pos = 0; pos < count; pos += step) {
        const QImage sprite = sff.at(pos)->image(Default);
        // Null sprites and those above 76800 pixels are passed over, which bounds the run time.
        if (sprite.isNull() || sprite.width() * sprite.height() > 320 * 240)
            continue;
        const QString where = QStringLiteral("sprite %1").arg(pos);
        const bool indexed = sprite.format() == QImage::Format_Indexed8;
        TestPalette pal;
        // An indexed sprite brings its own colours, so the palette takes over its table; other
        // sprites keep the default palette.
        if (indexed) {
            QList<QRgb> table = sprite.colorTable();
            getRGBPal(table, pal.pal);
        }
        auto render = std::make_unique<QImageRender>(&pal);
        auto host = std::make_unique<QRenderWidget>(render.get());
        auto options = std::make_unique<QWidget>();
        options->setLayout(render->toolsLayout());
        render->initTools();
        render->setVisibility(false, true);
        render->setCurrentTool(CanvasMove);
        host->resize(500, 400);
        render->sizeChanged();
        QImageCanvas* canvas = render->canvas();
        setUpCanvas(*canvas, indexed ? QImageCanvasIndexed : QImageCanvasRGBA, sprite.size());
        QImage picture = sprite;
        QImageLayer* layer = canvas->newRasterLayer(&picture);
        render->setActiveLayer(layer);
        // Drops what the set-up recorded, so the count further down covers the edits alone.
        canvas->undoStack()->clear();
        const QString original = imageText(layer->image());
        const QRect z = render->zoomedRect();
        const QPoint mid = z.center();

        // Picks read the entry under the pointer.
        render->setCurrentTool(Picker);
        drag(*render, mid, mid);
        const QPoint at = render->mapToCanvas(mid, true);
        // mapToCanvas() does not clamp, so the point is checked before the pixel is read. For RGBA
        // sprites the nearest entry would be chosen, and no exact one can be expected.
        if (indexed && layer->image().rect().contains(at))
            QVERIFY2(pal.fg == rawPixel(layer->image(), at.x(), at.y()), qPrintable(where));

        // A selection, moved by a drag and two arrows, a pen stroke, an
        // eraser stroke with the other button and a fill.
        render->setCurrentTool(RectSel);
        drag(*render, z.topLeft() + QPoint(z.width() / 4, z.height() / 4), mid);
        render->setCurrentTool(SelMove);
        drag(*render, mid, mid + QPoint(17, -9));
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        render->keyPressed(&left);
        render->keyPressed(&left);
        render->setCurrentTool(Pen);
        drag(*render, z.topLeft(), z.bottomRight() + QPoint(20, 20));
        render->setCurrentTool(Eraser);
        drag(*render, z.bottomLeft(), z.topRight(), Qt::RightButton);
        render->setCurrentTool(FloodFill);
        drag(*render, mid, mid);
        QCOMPARE(layer->image().size(), sprite.size());
        // One step for the drag, two for the arrows and one each for pen, eraser and fill. The
        // picker and the rectangle selection record nothing.
        QCOMPARE(canvas->undoStack()->count(), 6);
        while (canvas->undoStack()->canUndo())
            canvas->undoStack()->undo();
        // Compared as text with the sprite's position in the message, since a row covers several
        // sprites.
        QVERIFY2(imageText(layer->image()) == original, qPrintable(where));

        // Options widget, host, renderer: the host was built on the renderer and therefore goes
        // before it.
        options.reset();
        host.reset();
        render.reset();
    }
}

QTEST_MAIN(TestImgToolCorpus)
#include "tst_imgtoolcorpus.moc"
