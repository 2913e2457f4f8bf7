/*
 * Exercises the layered canvas through its layer list, undo stack, painter and zoom. A fresh
 * palette and canvas are built before each test run, and afterwards the canvas is destroyed and
 * the number of live layers compared with the earlier count, so a leaked or over-released layer
 * fails the run that caused it. Tests set size and format first and then add layers, which land at
 * row 0: adding C, B, A gives A, B, C from the top. Undo counts are checked against a count taken
 * after set-up, or after the stack is cleared.
 */
#include "imgedit/imgundo.h"
#include "imgfixture.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// One step of a layer sequence, on a canvas whose layers are named A, B, C
// from the top.
using Step = std::function<void(QImageCanvas&)>;

// Searches from the top, so with duplicate names the uppermost layer wins. Gives null when no
// layer in the list has the name; layers held only by an undo record are not found.
QImageLayer* layerNamed(QImageCanvas& canvas, const QString& name)
{
    for (int i = 0; i < canvas.layers()->count(); ++i)
        if (canvas.layers()->at(unsigned(i))->name() == name)
            return canvas.layers()->at(unsigned(i));
    return nullptr;
}

// A pixel record on the top layer: drops every undone record above it.
void draw(QImageCanvas& canvas)
{
    // The record has to be made before the pixel is written, because undo brings back the image as
    // it was at the call to changing. The write itself goes straight to the image, past painter
    // and selection.
    QImageLayer* layer = canvas.layers()->at(0);
    canvas.changing(layer);
    setRawPixel(*layer->imagePtr(), 0, 0, 9);
}

} // namespace

// QTest stores data columns by meta-type, so the step type and its list are declared here for the
// steps column of references_data.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(QList<Step>)

class TestImgCanvas : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void blankLayer_data();
    void blankLayer();
    void layerFromImage();
    void zoom_data();
    void zoom();
    void checkState_data();
    void checkState();
    void invalidIndex();
    void renameThroughModel();
    void layerProperties();
    void removeAllOnEmptyList();
    void removeAllDropsEverything();
    void references_data();
    void references();
    void deletionUndoneKeepsItsRow();
    void destroyingTheCanvasFreesEveryLayer();
    void activeLayerForgotten();
    void painterFollowsActiveLayer();
    void pixelRecord();
    void unchangedFormatStillRecorded();
    void duplicateCopiesEverything();

private:
    // The canvas works on a raw pointer to this palette. It is declared first because members are
    // destroyed in reverse order, which keeps the palette alive until the canvas is gone.
    std::unique_ptr<TestPalette> m_pal;
    std::unique_ptr<QImageCanvas> m_canvas;
    // Live layers are counted for the whole process, so tests compare against this starting value
    // rather than against zero.
    int m_liveBefore = 0;
};

void TestImgCanvas::initTestCase()
{
    // With no QApplication running, nothing these tests reach can depend on widgets: creating a
    // QWidget would abort the program.
    QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
}

// QTest calls this before each data row as well as each plain test. The count is read before the
// canvas exists, and the old palette can be replaced because cleanup has already reset the canvas
// that used it.
void TestImgCanvas::init()
{
    m_liveBefore = QImageLayer::liveCount();
    m_pal = std::make_unique<TestPalette>();
    m_canvas = std::make_unique<QImageCanvas>(m_pal.get());
}

void TestImgCanvas::cleanup()
{
    // Destroying the canvas must let go of the layers held by its list and by its undo records. A
    // test that keeps a reference of its own has to release it before it ends, or the comparison
    // below fails.
    m_canvas.reset();
    QCOMPARE(QImageLayer::liveCount(), m_liveBefore);
}

void TestImgCanvas::blankLayer_data()
{
    // The enums travel as int, so they need no meta-type of their own; the test casts the canvas
    // format back.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("imageFormat");
    QTest::newRow("indexed") << int(QImageCanvasIndexed) << int(QImage::Format_Indexed8);
    QTest::newRow("rgba") << int(QImageCanvasRGBA) << int(QImage::Format_ARGB32);
}

void TestImgCanvas::blankLayer()
{
    QFETCH(int, format);
    QFETCH(int, imageFormat);
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasFormat(format), QSize(3, 2));
    // With a layer already present, row 0 proves that the new one goes on top and not merely that
    // it is the only one.
    namedLayer(canvas, QStringLiteral("below"));
    QSignalSpy changed(canvas.layers(), &QImageLayers::changed);
    const int steps = canvas.undoStack()->count();

    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(canvas.layers()->at(0), layer);
    QCOMPARE(layer->index(), 0);
    QCOMPARE(canvas.undoStack()->count(), steps + 1);
    // Adding a layer does not make it active; a caller that wants to paint on it must call
    // setActiveLayer.
    QVERIFY(canvas.activeLayer() != layer);
    QCOMPARE(int(layer->image().format()), imageFormat);
    QCOMPARE(layer->image().size(), QSize(3, 2));
    // Indexed layers carry no colour table, only indices. For ARGB32 the count is 0 in any case.
    QCOMPARE(layer->image().colorCount(), 0);
    // A blank pixel is raw 0: index 0 on an indexed canvas, fully transparent black on an RGBA
    // one.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(rawPixel(layer->image(), x, y), 0u);
    QVERIFY(layer->visible());
    QVERIFY(layer->name().isEmpty());
    QCOMPARE(layer->blendMode(), QPainter::CompositionMode_SourceOver);
    QCOMPARE(layer->opacity(), 1.0);
    // The list and the record hold it.
    QCOMPARE(layer->refCount(), 2);
}

void TestImgCanvas::layerFromImage()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(2, 2));
    QImage indexed = indexedImage(2, 2, 5);
    // A full table is attached on purpose: the layer must drop it and still keep the pixel
    // indices, here 5.
    indexed.setColorTable(QList<QRgb>(256, 0xFF00FF00u));
    QImageLayer* kept = canvas.newRasterLayer(&indexed);
    QCOMPARE(kept->image().format(), QImage::Format_Indexed8);
    QCOMPARE(kept->image().colorCount(), 0);
    QCOMPARE(rawPixel(kept->image(), 1, 1), 5u);
    // The caller's image keeps its table.
    QCOMPARE(indexed.colorCount(), 256);

    // The canvas is indexed, yet a source that is not indexed becomes ARGB32 instead of being
    // matched to the palette. The fill has alpha FF, so the raw value 0xFF102030 survives the
    // conversion unchanged.
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(0xFF102030u);
    QImageLayer* converted = canvas.newRasterLayer(&rgb);
    QCOMPARE(converted->image().format(), QImage::Format_ARGB32);
    QCOMPARE(rawPixel(converted->image(), 0, 1), 0xFF102030u);
    QCOMPARE(layerNames(canvas).size(), 2);
    QCOMPARE(canvas.layers()->at(0), converted);
}

void TestImgCanvas::zoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("zoom");

    // The rows fix how the two limits combine. A zoom that leaves the short side below 50 is
    // raised to 50 / side, even past 10; otherwise anything above 10 becomes 10. With a side of 4,
    // asking for 1 gives 4, so the result is 50 / 4 = 12.5, while asking for 20 gives 80, which is
    // enough, and is cut to 10.
    QTest::newRow("narrow: short side at 50") << QSize(4, 100) << 1.0 << 12.5;
    QTest::newRow("narrow: upper bound") << QSize(4, 100) << 20.0 << 10.0;
    QTest::newRow("low: short side at 50") << QSize(100, 4) << 1.0 << 12.5;
    QTest::newRow("square kept") << QSize(20, 20) << 3.0 << 3.0;
    // 20 x 2 = 40 is under 50, so the zoom rises to 50 / 20 = 2.5. The row above asks for 3, which
    // gives 60 and stays.
    QTest::newRow("square raised") << QSize(20, 20) << 2.0 << 2.5;
    QTest::newRow("tie counts as the width") << QSize(10, 10) << 1.0 << 5.0;
    QTest::newRow("large kept") << QSize(640, 480) << 0.5 << 0.5;
    QTest::newRow("large above 10") << QSize(640, 480) << 12.0 << 10.0;
    // An empty side sets no lower limit, since 50 / 0 has no usable result. The upper bound of 10
    // still holds.
    QTest::newRow("no area: upper bound only") << QSize(0, 0) << 20.0 << 10.0;
    QTest::newRow("no area: kept") << QSize(0, 0) << 0.25 << 0.25;
    QTest::newRow("no height") << QSize(5, 0) << 2.0 << 2.0;
}

void TestImgCanvas::zoom()
{
    QFETCH(QSize, size);
    QFETCH(double, asked);
    QFETCH(double, zoom);
    QImageCanvas& canvas = *m_canvas;
    canvas.setSize(size, QPoint(0, 0), false);
    QSignalSpy spy(&canvas, &QImageCanvas::zoomChanged);
    canvas.setZoomLevel(asked);
    QCOMPARE(canvas.zoom(), zoom);
    // Asking again must give the same zoom with no drift, and the signal goes out a second time
    // although nothing changed.
    canvas.setZoomLevel(asked);
    QCOMPARE(canvas.zoom(), zoom);
    QCOMPARE(spy.count(), 2);
}

void TestImgCanvas::checkState_data()
{
    QTest::addColumn<bool>("visibleBefore");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("visibleAfter");
    // The states are the Qt::CheckState values 0, 1 and 2. Only 2 shows the layer; the partly
    // checked 1 counts as unchecked.
    QTest::newRow("checked shows") << false << 2 << true;
    QTest::newRow("partly checked hides") << true << 1 << false;
    QTest::newRow("unchecked hides") << true << 0 << false;
    QTest::newRow("checked stays") << true << 2 << true;
    QTest::newRow("unchecked stays") << false << 0 << false;
}

void TestImgCanvas::checkState()
{
    QFETCH(bool, visibleBefore);
    QFETCH(int, state);
    QFETCH(bool, visibleAfter);
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 2));
    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    // Done before the spies are created, so the signals of this preparation are not counted.
    layer->setVisible(visibleBefore);
    const int steps = canvas.undoStack()->count();
    QSignalSpy changed(canvas.layers(), &QImageLayers::changed);
    QSignalSpy layerChanged(&canvas, &QImageCanvas::layerChanged);
    QImageLayers* list = canvas.layers();

    QVERIFY(list->setData(list->index(0), state, Qt::CheckStateRole));
    QCOMPARE(layer->visible(), visibleAfter);
    // The model reports only the two full states, so writing 1 reads back as 0.
    QCOMPARE(list->data(list->index(0), Qt::CheckStateRole).toInt(), visibleAfter ? 2 : 0);
    // The canvas signal is sent even when the state was already the requested one, while the list
    // signal needs a real change of visibility. Neither case adds an undo step.
    QCOMPARE(layerChanged.count(), 1);
    QCOMPARE(changed.count(), visibleBefore != visibleAfter ? 1 : 0);
    QCOMPARE(canvas.undoStack()->count(), steps);
}

void TestImgCanvas::invalidIndex()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 2));
    canvas.newRasterLayer(nullptr);
    QImageLayers* list = canvas.layers();
    // An invalid index stands for the area outside the rows: enabled, but not selectable, editable
    // or checkable.
    QCOMPARE(list->flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsEnabled));
    const Qt::ItemFlags valid = list->flags(list->index(0));
    QVERIFY(valid.testFlags(
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    // setData answers false both for an invalid index and for a role it does not handle, even when
    // the index is good.
    QVERIFY(!list->setData(QModelIndex(), 2, Qt::CheckStateRole));
    QVERIFY(!list->setData(QModelIndex(), QStringLiteral("x"), Qt::EditRole));
    QVERIFY(!list->setData(list->index(0), 2, Qt::ToolTipRole));
    QVERIFY(!list->data(QModelIndex(), Qt::DisplayRole).isValid());
    QVERIFY(!list->data(list->index(0), Qt::ToolTipRole).isValid());
    QCOMPARE(list->rowCount(), 1);
}

void TestImgCanvas::renameThroughModel()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 2));
    QImageLayer* layer = namedLayer(canvas, QStringLiteral("old"));
    QImageLayers* list = canvas.layers();
    QSignalSpy layerChanged(&canvas, &QImageCanvas::layerChanged);
    const int steps = canvas.undoStack()->count();

    QVERIFY(list->setData(list->index(0), QStringLiteral("new"), Qt::EditRole));
    QCOMPARE(layer->name(), QStringLiteral("new"));
    QCOMPARE(list->data(list->index(0), Qt::DisplayRole).toString(), QStringLiteral("new"));
    QCOMPARE(canvas.undoStack()->count(), steps + 1);
    // The count before the rename is also the position of the record it pushed, so command(steps)
    // is that record.
    QVERIFY(canvas.undoStack()->command(steps)->text().isEmpty());
    canvas.undoStack()->undo();
    QCOMPARE(layer->name(), QStringLiteral("old"));
    canvas.undoStack()->redo();
    QCOMPARE(layer->name(), QStringLiteral("new"));
    canvas.undoStack()->undo();
    QCOMPARE(list->data(list->index(0), Qt::EditRole).toString(), QStringLiteral("old"));
    // Renaming, undoing and redoing a name leave this signal silent, because a name does not alter
    // the picture.
    QCOMPARE(layerChanged.count(), 0);
}

void TestImgCanvas::layerProperties()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 2));
    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    QSignalSpy layerChanged(&canvas, &QImageCanvas::layerChanged);
    QUndoStack* stack = canvas.undoStack();
    const int steps = stack->count();

    layer->setBlendMode(QPainter::CompositionMode_Multiply, true);
    layer->setOpacity(0.25, true);
    QCOMPARE(layerChanged.count(), 2);
    QCOMPARE(stack->count(), steps + 2);
    // Records come back in reverse order: the opacity was set last, so it is restored first and
    // the blend mode second.
    stack->undo();
    QCOMPARE(layer->opacity(), 1.0);
    stack->undo();
    QCOMPARE(layer->blendMode(), QPainter::CompositionMode_SourceOver);
    stack->redo();
    stack->redo();
    QCOMPARE(layer->blendMode(), QPainter::CompositionMode_Multiply);
    QCOMPARE(layer->opacity(), 0.25);
    // Two changes, two undos and two redos each send the signal once: 2 + 2 + 2 = 6.
    QCOMPARE(layerChanged.count(), 6);

    // Without undo: stored and signalled, not recorded.
    layer->setOpacity(0.5, false);
    layer->setName(QStringLiteral("n"), false);
    layer->setVisible(false);
    QCOMPARE(stack->count(), steps + 2);
    // Six so far, plus one for the opacity and one for the visibility. setName adds none, as in
    // renameThroughModel.
    QCOMPARE(layerChanged.count(), 8);
}

void TestImgCanvas::removeAllOnEmptyList()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 2));
    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    // Removing with a record, undoing and removing without one leaves the list empty while the
    // stack still holds records. That is the state this test needs.
    canvas.layers()->remove(layer, true);
    canvas.undoStack()->undo();
    canvas.layers()->remove(layer, false);
    QCOMPARE(canvas.layers()->count(), 0);
    QSignalSpy changed(canvas.layers(), &QImageLayers::changed);
    const int steps = canvas.undoStack()->count();
    // Without records on the stack, the check that removeAll keeps them would prove nothing.
    QVERIFY(steps > 0);
    canvas.layers()->removeAll();
    QCOMPARE(canvas.undoStack()->count(), steps);
    QCOMPARE(changed.count(), 0);
}

void TestImgCanvas::removeAllDropsEverything()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 2));
    QImageLayer* gone = namedLayer(canvas, QStringLiteral("A"));
    QImageLayer* kept = namedLayer(canvas, QStringLiteral("B"));
    // From here on this layer lives only through its undo record, so removeAll has to clear the
    // stack to free it.
    canvas.layers()->remove(gone, true);
    canvas.setActiveLayer(kept);
    QSignalSpy changed(canvas.layers(), &QImageLayers::changed);
    canvas.layers()->removeAll();
    // One signal covers the whole removal, not one for each layer.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(canvas.layers()->count(), 0);
    QCOMPARE(canvas.undoStack()->count(), 0);
    QVERIFY(canvas.activeLayer() == nullptr);
    // Checked while the canvas still exists: the layers must die in removeAll and not wait for the
    // canvas to be destroyed.
    QCOMPARE(QImageLayer::liveCount(), m_liveBefore);
}

void TestImgCanvas::references_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("names");
    // Counts all live layers created by the test, those in the list and those kept only by an undo
    // record.
    QTest::addColumn<int>("alive");

    const Step undo = [](QImageCanvas& c) { c.undoStack()->undo(); };
    const Step redo = [](QImageCanvas& c) { c.undoStack()->redo(); };
    const Step drawTop = [](QImageCanvas& c) { draw(c); };
    const Step addD = [](QImageCanvas& c) { namedLayer(c, QStringLiteral("D")); };
    const Step clear = [](QImageCanvas& c) { c.undoStack()->clear(); };
    // The row is captured by value, because the returned step runs later, after this call has
    // ended.
    auto removeRow = [](int row) {
        return Step([row](QImageCanvas& c) { c.layers()->remove(unsigned(row), true); });
    };
    // The copy goes in at the source's own row, which pushes the source one row down. duplicate
    // hands back one reference and it is not released here, so the list must take it over;
    // otherwise the copy would outlive its dropped record and the rows expecting 3 would fail.
    auto duplicateRow = [](int row) {
        return Step([row](QImageCanvas& c) {
            QImageLayer* copy = c.layers()->at(unsigned(row))->duplicate();
            copy->setName(copy->name() + QStringLiteral(" copy"), false);
            c.layers()->insert(copy, row, true);
        });
    };
    // The window's merge: every row removed from the bottom up, the flat
    // image added on top, one macro.
    const Step merge = [](QImageCanvas& c) {
        c.undoStack()->beginMacro(QStringLiteral("mergeAll"));
        QString name;
        // The flat image is made before the loop, while the layers are still in the list.
        QImage flat = c.mergeLayers(&name);
        // Undo runs the removals backwards, so row 0 returns first, then 1, then 2, and each
        // stored row is valid at the moment it is used.
        for (int row = c.layers()->count() - 1; row >= 0; --row)
            c.layers()->remove(unsigned(row), true);
        namedLayer(c, QStringLiteral("M"), &flat);
        c.undoStack()->endMacro();
    };
    const QStringList abc { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };

    // After the undo only the undone record holds D. Drawing discards that record, and D with it,
    // leaving 3; the next row stops before drawing and still counts 4.
    QTest::newRow("add, undo, draw: the added layer dies")
        << QList<Step> { addD, undo, drawTop } << abc << 3;
    QTest::newRow("add, undo: the record keeps it") << QList<Step> { addD, undo } << abc << 4;
    // B is back in the list when its deletion record is discarded, so dropping the record must not
    // free it.
    QTest::newRow("delete, undo, draw: it stays")
        << QList<Step> { removeRow(1), undo, drawTop } << abc << 3;
    QTest::newRow("delete, undo, draw, clear: it stays")
        << QList<Step> { removeRow(1), undo, drawTop, clear } << abc << 3;
    // The record holds the last reference to B once it has left the list, so clearing the stack
    // destroys it.
    QTest::newRow("delete, clear: it dies")
        << QList<Step> { removeRow(1), clear }
        << QStringList { QStringLiteral("A"), QStringLiteral("C") } << 2;
    QTest::newRow("merge undone: the order comes back") << QList<Step> { merge, undo } << abc << 4;
    // The list holds M, and the records of the merge hold A, B and C: 1 + 3 = 4.
    QTest::newRow("merge undone and redone")
        << QList<Step> { merge, undo, redo } << QStringList { QStringLiteral("M") } << 4;
    QTest::newRow("merge, undo, draw: the merged layer dies")
        << QList<Step> { merge, undo, drawTop } << abc << 3;
    // The duplicate gives A, B copy, B, C, so row 3 is C. After both undos the copy survives only
    // in its undone record, which makes 4; drawing in the next row drops it to 3.
    QTest::newRow("duplicate, delete below, undo twice")
        << QList<Step> { duplicateRow(1), removeRow(3), undo, undo } << abc << 4;
    QTest::newRow("duplicate, delete below, undo twice, draw")
        << QList<Step> { duplicateRow(1), removeRow(3), undo, undo, drawTop } << abc << 3;
    QTest::newRow("duplicate, delete below, undo twice, redo twice")
        << QList<Step> { duplicateRow(1), removeRow(3), undo, undo, redo, redo }
        << QStringList { QStringLiteral("A"), QStringLiteral("B copy"), QStringLiteral("B") } << 4;
    // The list goes from A, B, C copy, C to B, C copy, C, which moves the copy from row 2 to row
    // 1. The undos must put A back and then take out the copy, not whichever layer is at an
    // outdated row.
    QTest::newRow("duplicate, move it by deleting above, undo all")
        << QList<Step> { duplicateRow(2), removeRow(0), undo, undo } << abc << 4;
}

// Every sequence ends with a list of the expected names and exactly the
// expected number of live layers; the sanitizer catches any use of a layer
// that died early.
void TestImgCanvas::references()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, names);
    QFETCH(int, alive);
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(2, 2));
    for (const char* n : { "C", "B", "A" })
        namedLayer(canvas, QString::fromLatin1(n));
    // Drops the records of the set-up, so that A, B and C are held by the list alone. A reference
    // released once too often then frees a layer at once instead of being hidden by a spare one.
    canvas.undoStack()->clear();
    for (const Step& step : steps)
        step(canvas);
    QCOMPARE(layerNames(canvas), names);
    QCOMPARE(QImageLayer::liveCount() - m_liveBefore, alive);
    for (int i = 0; i < canvas.layers()->count(); ++i) {
        // A layer's own idea of its row must agree with the list after any mix of undo and redo.
        QCOMPARE(canvas.layers()->at(unsigned(i))->index(), i);
        QVERIFY(canvas.layers()->at(unsigned(i))->refCount() >= 1);
    }
}

void TestImgCanvas::deletionUndoneKeepsItsRow()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(2, 2));
    for (const char* n : { "C", "B", "A" })
        namedLayer(canvas, QString::fromLatin1(n));
    QImageLayer* c = layerNamed(canvas, QStringLiteral("C"));
    canvas.layers()->remove(2, true);
    // Out of the list the index is -1, but the pointer is still good because the undo record keeps
    // the layer alive.
    QCOMPARE(c->index(), -1);
    canvas.undoStack()->undo();
    // The layer returns to the row it was taken from, not to the top where new layers go.
    QCOMPARE(c->index(), 2);
    canvas.undoStack()->redo();
    QCOMPARE(layerNames(canvas), (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
    // A layer out of the list is left alone.
    canvas.layers()->remove(c, true);
    QCOMPARE(layerNames(canvas).size(), 2);
}

void TestImgCanvas::destroyingTheCanvasFreesEveryLayer()
{
    const int before = QImageLayer::liveCount();
    {
        // The canvas gets its own scope so that its destruction can be measured here. The palette
        // comes first and therefore outlives it.
        TestPalette pal;
        QImageCanvas canvas(&pal);
        setUpCanvas(canvas, QImageCanvasRGBA, QSize(3, 3));
        for (int i = 0; i < 4; ++i)
            canvas.newRasterLayer(nullptr);
        canvas.layers()->remove(1, true);
        // The suffix is needed: a plain 0 is also a null pointer constant and would fit the
        // overload taking a layer equally well.
        canvas.layers()->remove(0u, true);
        canvas.undoStack()->undo();
        canvas.setActiveLayer(canvas.layers()->at(0));
        // Three layers are in the list, one of them also held by an undone record, and the fourth
        // is held by a deletion record alone. None may die yet, and the end of the scope must free
        // all four.
        QCOMPARE(QImageLayer::liveCount(), before + 4);
    }
    QCOMPARE(QImageLayer::liveCount(), before);
}

void TestImgCanvas::activeLayerForgotten()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 2));
    QImageLayer* a = canvas.newRasterLayer(nullptr);
    QImageLayer* b = canvas.newRasterLayer(nullptr);
    canvas.setActiveLayer(a);
    QImagePainter* painter = canvas.painter();
    QCOMPARE(painter->image(), a->imagePtr());
    // Removing the active layer clears the active pointer and detaches the painter from its image.
    // The painter object itself remains, which is why it can still be asked for its image.
    canvas.layers()->remove(a, true);
    QVERIFY(canvas.activeLayer() == nullptr);
    QVERIFY(painter->image() == nullptr);
    QVERIFY(canvas.painter() == nullptr);
    // Undo puts the layer back in the list but does not make it active again.
    canvas.undoStack()->undo();
    QVERIFY(canvas.activeLayer() == nullptr);

    // A layer made active outside the list is forgotten when it dies.
    QImageLayer* loose = b->duplicate();
    canvas.setActiveLayer(loose);
    // The duplicate never entered the list, so this releases its only reference and destroys it.
    // The canvas must not keep a pointer to it.
    loose->release();
    QVERIFY(canvas.activeLayer() == nullptr);
}

void TestImgCanvas::painterFollowsActiveLayer()
{
    QImageCanvas& canvas = *m_canvas;
    QVERIFY(canvas.painter() == nullptr);
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(4, 4));
    QImageLayer* a = canvas.newRasterLayer(nullptr);
    QImageLayer* b = canvas.newRasterLayer(nullptr);
    // Having layers is not enough; without an active one there is no painter.
    QVERIFY(canvas.painter() == nullptr);
    canvas.setActiveLayer(a);
    QImagePainter* painter = canvas.painter();
    QVERIFY(painter);
    painter->setColor(3);
    painter->setWidth(1);
    painter->point(QPoint(1, 1));
    canvas.setActiveLayer(b);
    // Switching layers keeps the same painter and points it at the new image. Colour and width
    // carry over, so the next point writes 3 into b without being set up again.
    QCOMPARE(canvas.painter(), painter);
    painter->point(QPoint(2, 2));
    QCOMPARE(rawPixel(a->image(), 1, 1), 3u);
    QCOMPARE(rawPixel(a->image(), 2, 2), 0u);
    QCOMPARE(rawPixel(b->image(), 2, 2), 3u);

    // A format change makes a new painter of the other kind.
    canvas.setFormat(QImageCanvasRGBA, false);
    // The earlier painter pointer is not used after the format change, since a new painter has
    // taken its place.
    QVERIFY(dynamic_cast<QRGBAPainter*>(canvas.painter()));
    // This overload hands the painter to the caller, hence the unique_ptr. It shares the canvas's
    // selection but starts without an image.
    std::unique_ptr<QImagePainter> own(canvas.painter(QImageCanvasIndexed, m_pal.get()));
    QVERIFY(dynamic_cast<QIndexPainter*>(own.get()));
    QCOMPARE(own->selection(), canvas.selection());
    QVERIFY(own->image() == nullptr);
}

void TestImgCanvas::pixelRecord()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(4, 4));
    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    canvas.setActiveLayer(layer);
    canvas.undoStack()->clear();
    const QImage before = layer->image();
    // Takes the state to go back to, so it comes before the stroke. The painter adds no record
    // itself, which is why the stack holds exactly one afterwards.
    canvas.changing(layer);
    QImagePainter* painter = canvas.painter();
    painter->setColor(6);
    painter->setWidth(2);
    painter->point(QPoint(1, 1));
    // A deep copy, so that undo and redo on the layer cannot reach the reference picture.
    const QImage after = layer->image().copy();
    // Guards the comparisons below: if the stroke changed nothing, they would pass without testing
    // the record.
    QVERIFY(imageText(after) != imageText(before));
    QCOMPARE(canvas.undoStack()->count(), 1);
    QVERIFY(canvas.undoStack()->command(0)->text().isEmpty());
    canvas.undoStack()->undo();
    COMPARE_IMAGES(layer->image(), before);
    canvas.undoStack()->redo();
    COMPARE_IMAGES(layer->image(), after);
    // A second undo shows that the record survives a full cycle and can still restore the first
    // image.
    canvas.undoStack()->undo();
    COMPARE_IMAGES(layer->image(), before);
    QCOMPARE(layer->image().colorCount(), 0);
}

void TestImgCanvas::unchangedFormatStillRecorded()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasIndexed, QSize(2, 2));
    QImageLayer* layer = canvas.newRasterLayer(nullptr);
    canvas.undoStack()->clear();
    QSignalSpy formatChanged(&canvas, &QImageCanvas::formatChanged);
    QImagePainter* painter = canvas.painter(); // none active: null
    QVERIFY(!painter);
    canvas.setActiveLayer(layer);
    QImagePainter* kept = canvas.painter();
    // Asking for the format already in use still pushes a record and sends the signal, but the
    // painter is kept because its kind still fits.
    canvas.setFormat(QImageCanvasIndexed, true);
    QCOMPARE(canvas.painter(), kept);
    QCOMPARE(formatChanged.count(), 1);
    QCOMPARE(canvas.undoStack()->count(), 1);
    QCOMPARE(describe(canvas.undoStack()->command(0)), QStringLiteral("setFormat[-]"));
    canvas.undoStack()->undo();
    QCOMPARE(canvas.format(), QImageCanvasIndexed);
    QCOMPARE(layer->image().format(), QImage::Format_Indexed8);
}

void TestImgCanvas::duplicateCopiesEverything()
{
    QImageCanvas& canvas = *m_canvas;
    setUpCanvas(canvas, QImageCanvasRGBA, QSize(2, 2));
    // Half-transparent, so a copy that lost its alpha would be noticed.
    QImage image = argbImage(2, 2, 0x80112233u);
    QImageLayer* layer = namedLayer(canvas, QStringLiteral("Background"), &image);
    layer->setBlendMode(QPainter::CompositionMode_Screen, false);
    layer->setOpacity(0.5, false);
    layer->setVisible(false);
    QImageLayer* copy = layer->duplicate();
    // The caller owns the single reference, and the copy belongs to no list until it is inserted,
    // hence the index of -1.
    QCOMPARE(copy->refCount(), 1);
    QCOMPARE(copy->index(), -1);
    QCOMPARE(copy->name(), QStringLiteral("Background"));
    QCOMPARE(copy->blendMode(), QPainter::CompositionMode_Screen);
    QCOMPARE(copy->opacity(), 0.5);
    QVERIFY(!copy->visible());
    COMPARE_IMAGES(copy->image(), layer->image());
    // The canvas knows nothing of this copy; without the release it would stay alive and cleanup
    // would count one layer too many.
    copy->release();
}

IMGEDIT_TEST_MAIN(TestImgCanvas)
#include "tst_imgcanvas.moc"
