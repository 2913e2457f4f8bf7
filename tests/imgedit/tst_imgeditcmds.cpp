// The image editor window's commands: the layer list, the clipboard, the
// view, the selection, the image commands and the layer dock's controls.

#include "imgeditfixture.h"

#include "render/palwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

// Drives the image editor window through its named actions, as menus and buttons would, and checks
// the layers, pixels, selected row and undo stack afterwards. Qt Test calls the private slots in
// turn and runs a slot once for each row its _data partner supplies. A test builds its own
// EditorFixture, so windows, canvases and undo stacks are not shared; the application clipboard
// is, and cleanup() empties it. The layers made by picture() are named L0 upwards from the bottom
// and filled with 1 upwards, while row 0 is the top, so with three layers row 0 is L2 holding 3.
class TestImgEditCmds : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void add_data();
    void add();
    void deleteOnlyLayer();
    void deleteMiddleLayer();
    void duplicate();
    void mergeVisible();
    void mergeNothingVisible();
    void mergeAll();
    void activeLayerGoesWithSelectionMove();
    void selectionShowsTheLayer_data();
    void selectionShowsTheLayer();
    void controlsChangeTheLayer();
    void controlsFollowTheFormat();

    void copyNothingSelected_data();
    void copyNothingSelected();
    void copyWholeIndexedLayer();
    void copyHiddenLayer();
    void cutLeavesBackground();
    void paste();
    void pasteGrowsTheCanvas();
    void pasteEmptyClipboard();
    void pasteTooLarge();
    void pasteSmallerIntoCorner();

    void zoom_data();
    void zoom();
    void properties_data();
    void properties();
    void propertiesTooLarge();
    void propertiesCancelled();
    void resize();
    void resizeRefused();
    void flip();
    void crop();
    void rotate();
    void selections();
    void undoKeepsALayerActive_data();
    void undoKeepsALayerActive();
};

namespace {

// Reads the clipboard proper, not the X11 mouse selection. The result is a null image when no
// picture is there, which copyHiddenLayer() relies on.
QImage clipboardImage()
{
    return QApplication::clipboard()->image(QClipboard::Clipboard);
}

// Paints one pixel with the pen tool through the view, as a click does.
void penClick(EditorFixture& f, QPoint canvasPos)
{
    // Triggering the action comes first because it makes the pen the current tool; currentTool()
    // on the next line would otherwise return whichever tool was in use.
    f.trigger("imgedit_pen");
    QImageTool* pen = f.render()->currentTool();
    QCursor cursor;
    const QImageToolMouseEvent e(Qt::NoModifier, Qt::LeftButton, QPoint(), canvasPos);
    // The same event serves for press and release, so the stroke covers one point. Callers count
    // the pair as a single undo record.
    pen->mousePressed(e, cursor);
    pen->mouseReleased(e, cursor);
}

} // namespace

// Qt Test runs this after each test function and each data row. Without it a picture left by one
// test would reach copyHiddenLayer() and pasteEmptyClipboard(), which both need an empty clipboard
// at the start.
void TestImgEditCmds::cleanup()
{
    QApplication::clipboard()->clear();
}

// ---------------------------------------------------------------------------
// Layer list

void TestImgEditCmds::add_data()
{
    QTest::addColumn<int>("layers");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty list") << 0 << "Layer 1";
    QTest::newRow("three layers") << 3 << "Layer 4";
}

// The new layer is named after the count including itself, so three layers give "Layer 4". It goes
// on top, becomes selected and active, has the canvas size and is filled with index 0.
void TestImgEditCmds::add()
{
    QFETCH(int, layers);
    QFETCH(QString, name);
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(6, 4), layers);
    f.trigger("imgedit_layer_add");
    QCOMPARE(f.layers()->count(), layers + 1);
    QCOMPARE(f.at(0)->name(), name);
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
    QCOMPARE(f.selectedRow(), 0);
    QCOMPARE(f.at(0)->image().size(), QSize(6, 4));
    // The far corner of the 6 by 4 layer, so a buffer allocated or cleared too small would show up
    // here.
    QCOMPARE(rawPixel(f.at(0)->image(), 5, 3), 0u);
    QCOMPARE(f.undo()->count(), 1);
    f.trigger("imgedit_undo");
    QCOMPARE(f.layers()->count(), layers);
}

// A canvas that has layers must keep at least one. Deleting the last is ignored without an undo
// record, so there is no empty step for the user to undo.
void TestImgEditCmds::deleteOnlyLayer()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(4, 4), 1);
    f.trigger("imgedit_layer_del");
    QCOMPARE(f.layers()->count(), 1);
    QCOMPARE(f.undo()->count(), 0);
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
}

// Removing the selected middle row leaves the top row selected and active:
// a stroke lands on it. One undo puts the layer back at its row.
void TestImgEditCmds::deleteMiddleLayer()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(4, 4), 3);
    // Goes through the list view, not the canvas, so the test also covers the path from the
    // selected row to the active layer.
    f.list()->setCurrentIndex(f.layers()->index(1, 0));
    QCOMPARE(f.canvas()->activeLayer()->name(), QStringLiteral("L1"));
    f.trigger("imgedit_layer_del");
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "L2", "L0" }));
    QCOMPARE(f.selectedRow(), 0);
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
    QCOMPARE(f.undo()->count(), 1);

    // Index 77 differs from the fills 1 to 3, so finding it at the pixel proves that the stroke
    // reached this layer.
    f.edit->editorPalette()->setForeground(77);
    penClick(f, QPoint(1, 1));
    QCOMPARE(rawPixel(f.at(0)->image(), 1, 1), 77u);
    QCOMPARE(f.undo()->count(), 2);
    // Two records are taken back in reverse order: first the stroke, then the deletion. Pixel (1,
    // 1) of L2 therefore returns to its fill, 3, and L1 returns between its neighbours.
    f.trigger("imgedit_undo");
    f.trigger("imgedit_undo");
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "L2", "L1", "L0" }));
    QCOMPARE(rawPixel(f.at(0)->image(), 1, 1), 3u);
    QVERIFY(f.canvas()->activeLayer());
}

// The copy is inserted directly above its original, not at the top of the list. Cloning row 2
// leaves the copy at row 2 and pushes the original to row 3, and the copy takes over pixels and
// opacity.
void TestImgEditCmds::duplicate()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(4, 4), 3);
    // The false argument keeps the set-up off the undo stack; the count of 1 after cloning depends
    // on it.
    f.at(2)->setName(QStringLiteral("Background"), false);
    f.at(2)->setOpacity(0.25, false);
    f.list()->setCurrentIndex(f.layers()->index(2, 0));
    f.trigger("imgedit_layer_clone");
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "L2", "L1", "Background copy", "Background" }));
    QCOMPARE(f.canvas()->activeLayer(), f.at(2));
    QCOMPARE(f.selectedRow(), 2);
    QCOMPARE(f.at(2)->opacity(), 0.25);
    COMPARE_IMAGES(f.at(2)->image(), f.at(3)->image());
    QCOMPARE(f.undo()->count(), 1);
    f.trigger("imgedit_undo");
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "L2", "L1", "Background" }));
}

// Hidden layers above the visible ones: the merged layer still goes on top,
// the hidden ones keep their order below it, and one undo restores all.
void TestImgEditCmds::mergeVisible()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(4, 4), 4); // L3 L2 L1 L0
    // With L3 and L1 hidden, the merge has L2 and L0 to combine. They are not neighbours, so the
    // test also covers a hidden layer lying between merged ones.
    f.at(0)->setVisible(false);
    f.at(2)->setVisible(false);
    setRawPixel(*f.at(1)->imagePtr(), 0, 0, 0); // L2 lets L0 through there
    // A difference is compared at the end, not a fixed total, because the counter is shared by the
    // whole process.
    const int live = QImageLayer::liveCount();
    f.trigger("imgedit_layer_mergevis");
    // The merged layer takes the name of the lowest visible layer, L0, though it now sits at the
    // top.
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "L0", "L3", "L1" }));
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
    QCOMPARE(f.selectedRow(), 0);
    QVERIFY(f.at(0)->visible());
    // Pixel (0, 0) was cleared in L2, so L0's fill ending in 1 shows through. At (1, 0) L2 is
    // opaque and its fill ending in 3 covers L0.
    QCOMPARE(rawPixel(f.at(0)->image(), 0, 0), 0xFF000001u);
    QCOMPARE(rawPixel(f.at(0)->image(), 1, 0), 0xFF000003u);
    QCOMPARE(f.undo()->count(), 1);
    QCOMPARE(f.undo()->text(0), QStringLiteral("mergeVisible"));
    f.trigger("imgedit_undo");
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "L3", "L2", "L1", "L0" }));
    QVERIFY(!f.at(0)->visible());
    QVERIFY(f.at(1)->visible());
    // Redo followed by another undo checks that the record can swap the layers more than once
    // without losing or copying them. The four originals plus the merged layer then make live + 1.
    f.trigger("imgedit_redo");
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "L0", "L3", "L1" }));
    f.trigger("imgedit_undo");
    QCOMPARE(QImageLayer::liveCount(), live + 1); // the merged layer, held by its record
}

// With no visible layer to merge, the command still adds an active top layer. There is no lowest
// visible layer to name it after, so the name is empty, and its pixels are index 0.
void TestImgEditCmds::mergeNothingVisible()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(3, 2), 2);
    f.at(0)->setVisible(false);
    f.at(1)->setVisible(false);
    f.trigger("imgedit_layer_mergevis");
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "", "L1", "L0" }));
    COMPARE_IMAGES(f.at(0)->image(), indexedImage(3, 2, 0));
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
}

void TestImgEditCmds::mergeAll()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(3, 2), 3);
    // Hiding L2, filled with 3, leaves L1, filled with 2, as the topmost visible layer. The result
    // must therefore be 2 everywhere, although the hidden layer is removed from the list as well.
    f.at(0)->setVisible(false);
    f.trigger("imgedit_layer_mergeall");
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "L0" }));
    // The hidden top layer's pixels are not in the result.
    COMPARE_IMAGES(f.at(0)->image(), indexedImage(3, 2, 2));
    QCOMPARE(f.undo()->text(0), QStringLiteral("mergeAll"));
    f.trigger("imgedit_undo");
    QCOMPARE(layerNames(*f.canvas()), (QStringList { "L2", "L1", "L0" }));
}

// The active layer deleted and merged away while the selection-move tool
// holds its lifted pixels.
void TestImgEditCmds::activeLayerGoesWithSelectionMove()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(8, 8), 3);
    // The tool needs a selection before it is chosen, so that there are pixels to lift from the
    // active layer L2, which the next command deletes.
    f.canvas()->selection()->fromRect(QRect(1, 1, 3, 3));
    f.trigger("imgedit_selmove");
    f.trigger("imgedit_layer_del");
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
    auto* move = static_cast<QSelMoveTool*>(f.render()->tool(SelMove));
    // moved() is called directly after the active layer has been replaced, then again after the
    // merge and after the undos. These calls compare nothing; they check that the tool copes with
    // its layer having gone or come back.
    move->moved(QPoint(1, 1));
    f.trigger("imgedit_layer_mergevis");
    QCOMPARE(f.layers()->count(), 1);
    move->moved(QPoint(2, 0));
    f.trigger("imgedit_undo");
    f.trigger("imgedit_undo");
    f.trigger("imgedit_undo");
    QCOMPARE(f.layers()->count(), 3);
    move->moved(QPoint(1, 0));
}

void TestImgEditCmds::selectionShowsTheLayer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("blendIndex");
    QTest::addColumn<int>("shownOpacity");
    QTest::newRow("normal") << int(QPainter::CompositionMode_SourceOver) << 1.0 << 0 << 100;
    QTest::newRow("multiply, half") << int(QPainter::CompositionMode_Multiply) << 0.5 << 2 << 50;
    // 0.29 * 100 is slightly below 29 in double arithmetic, about 28.999999999999996, and the
    // control shows it truncated as 28, not rounded.
    QTest::newRow("exclusion, truncated") << int(QPainter::CompositionMode_Exclusion) << 0.29
                                          << 12 << 28;
    QTest::newRow("add, nothing") << int(QPainter::CompositionMode_Plus) << 0.0 << 1 << 0;
}

// Selecting a layer shows its mode and opacity and records nothing.
void TestImgEditCmds::selectionShowsTheLayer()
{
    QFETCH(int, mode);
    QFETCH(double, opacity);
    QFETCH(int, blendIndex);
    QFETCH(int, shownOpacity);
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(2, 2), 2);
    // Set without a record, so the undo count of 0 below can come only from the selection itself.
    // Row 1 is used because row 0 is already active and choosing it again would change nothing.
    f.at(1)->setBlendMode(QPainter::CompositionMode(mode), false);
    f.at(1)->setOpacity(opacity, false);
    f.list()->setCurrentIndex(f.layers()->index(1, 0));
    QCOMPARE(f.blending()->currentIndex(), blendIndex);
    QCOMPARE(f.opacity()->value(), shownOpacity);
    QCOMPARE(f.at(1)->blendMode(), QPainter::CompositionMode(mode));
    // Filling the controls must not write back to the layer. In the truncated row, storing the
    // shown 28 would turn the opacity from 0.29 into 0.28.
    QCOMPARE(f.at(1)->opacity(), opacity);
    QCOMPARE(f.undo()->count(), 0);
    // Checks the mapping in the other direction, from combo box index to mode. Both directions
    // have to change together when an entry is added or moved.
    QCOMPARE(ImgEdit::blendMode(blendIndex), QPainter::CompositionMode(mode));
}

// A hand-made change of a control is one record on the active layer.
void TestImgEditCmds::controlsChangeTheLayer()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(2, 2), 2);
    f.opacity()->setValue(50);
    QCOMPARE(f.at(0)->opacity(), 0.5);
    QCOMPARE(f.undo()->count(), 1);
    f.blending()->setCurrentIndex(3);
    QCOMPARE(f.at(0)->blendMode(), QPainter::CompositionMode_Screen);
    QCOMPARE(f.undo()->count(), 2);
    f.blending()->setCurrentIndex(0);
    QCOMPARE(f.at(0)->blendMode(), QPainter::CompositionMode_SourceOver);
    QCOMPARE(f.at(1)->blendMode(), QPainter::CompositionMode_SourceOver);
    // Retranslating the window must not pass for a hand-made change: the count stays at the three
    // records made above.
    f.edit->retranslate();
    QCOMPARE(f.undo()->count(), 3);
    f.trigger("imgedit_undo");
    // The first undo returns to Screen and the second to the mode before it, SourceOver. The third
    // takes back the opacity, from 0.5 to 1.0.
    f.trigger("imgedit_undo");
    QCOMPARE(f.at(0)->blendMode(), QPainter::CompositionMode_SourceOver);
    f.trigger("imgedit_undo");
    QCOMPARE(f.at(0)->opacity(), 1.0);

    // Without an active layer nothing is recorded.
    f.render()->setActiveLayer(nullptr);
    f.opacity()->setValue(20);
    f.blending()->setCurrentIndex(5);
    // Checks index(), the number of records in effect, and not count(): the three undone records
    // can still be redone and would be counted.
    QCOMPARE(f.undo()->index(), 0);
}

// Blend mode and opacity are hidden for an indexed canvas and appear once it becomes RGBA.
// isHidden() asks for the widget's own state, so the answer does not depend on whether its window
// is on screen.
void TestImgEditCmds::controlsFollowTheFormat()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(4, 4), 1);
    QVERIFY(f.blending()->isHidden());
    QVERIFY(f.opacity()->isHidden());
    f.dialogs.infoAnswer = ImgInfo { QImage::Format_ARGB32, 4, 4 };
    f.trigger("imgedit_image_properties");
    QCOMPARE(f.canvas()->format(), QImageCanvasRGBA);
    QVERIFY(!f.blending()->isHidden());
    QVERIFY(!f.opacity()->isHidden());
    // The conversion is a single undo record; showing the two controls and setting their values
    // must not add others.
    QCOMPARE(f.undo()->count(), 1);
}

// ---------------------------------------------------------------------------
// Clipboard

void TestImgEditCmds::copyNothingSelected_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<uint>("background");
    QTest::newRow("indexed: the index") << int(QImageCanvasIndexed) << 7u;
    QTest::newRow("RGBA: its colour") << int(QImageCanvasRGBA) << 0xFF0A0B0Cu;
}

// With an empty selection the copy is a canvas-sized picture of nothing but background, not an
// empty clipboard. An indexed canvas yields the index 7, an RGBA canvas the colour behind it.
void TestImgEditCmds::copyNothingSelected()
{
    QFETCH(int, format);
    QFETCH(uint, background);
    EditorFixture f;
    // The components 10, 11, 12 are 0A, 0B, 0C in hexadecimal, which gives the 0xFF0A0B0C expected
    // from both formats.
    f.edit->editorPalette()->grid()->palette()->setColor(7, QRGBA(10, 11, 12, 255));
    f.edit->editorPalette()->setBackground(7);
    f.picture(QImageCanvasFormat(format), QSize(5, 3), 1);
    // Needed because a new picture starts wholly selected; copyWholeIndexedLayer() depends on that
    // and makes no selection.
    f.trigger("imgedit_select_none");
    f.trigger("imgedit_copy");
    const QImage clip = clipboardImage();
    QCOMPARE(clip.size(), QSize(5, 3));
    if (format == QImageCanvasIndexed) {
        QCOMPARE(clip.format(), QImage::Format_Indexed8);
        QCOMPARE(clip.colorTable(), f.edit->editorPalette()->toRgbPal());
        // pixel() looks the index up in the colour table, while rawPixel() below reads the stored
        // value. Together they show that both index and table arrived.
        QCOMPARE(clip.pixel(4, 2), 0xFF0A0B0Cu);
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(rawPixel(clip, x, y), background);
    QCOMPARE(f.undo()->count(), 0);
}

// The layer itself carries no colour table, as the last check shows. The copy must be given one of
// 256 entries so that its indexes have colours outside the editor, and this must not alter the
// layer.
void TestImgEditCmds::copyWholeIndexedLayer()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(3, 3), 1);
    setRawPixel(*f.at(0)->imagePtr(), 2, 1, 200);
    f.trigger("imgedit_copy");
    const QImage clip = clipboardImage();
    QCOMPARE(clip.colorCount(), 256);
    QCOMPARE(rawPixel(clip, 2, 1), 200u);
    QCOMPARE(rawPixel(clip, 0, 0), 1u);
    QCOMPARE(f.at(0)->image().colorCount(), 0);
}

// Neither copy nor cut touches a hidden layer: the clipboard stays as cleanup() left it, and the
// cut makes no undo record.
void TestImgEditCmds::copyHiddenLayer()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(3, 3), 1);
    f.at(0)->setVisible(false);
    f.trigger("imgedit_copy");
    f.trigger("imgedit_cut");
    QVERIFY(clipboardImage().isNull());
    QCOMPARE(f.undo()->count(), 0);
}

// The selected pixels become the background index; the clipboard keeps
// them, and one undo brings them back.
void TestImgEditCmds::cutLeavesBackground()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(4, 3), 1);
    f.canvas()->selection()->fromRect(QRect(1, 1, 2, 1));
    f.trigger("imgedit_cut");
    QImage expected = indexedImage(4, 3, 1);
    setRawPixel(expected, 1, 1, 0);
    setRawPixel(expected, 2, 1, 0);
    COMPARE_IMAGES(f.at(0)->image(), expected);
    const QImage clip = clipboardImage();
    // The clipboard picture keeps the canvas coordinates and is not trimmed to the selection. The
    // cut pixel is still at (1, 1), and the unselected (0, 0) holds the background index 0.
    QCOMPARE(rawPixel(clip, 1, 1), 1u);
    QCOMPARE(rawPixel(clip, 0, 0), 0u);
    QCOMPARE(f.undo()->count(), 1);
    f.trigger("imgedit_undo");
    COMPARE_IMAGES(f.at(0)->image(), indexedImage(4, 3, 1));
}

void TestImgEditCmds::paste()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(4, 4), 3);
    QApplication::clipboard()->setImage(argbImage(4, 4, 0xFF112233u));
    f.trigger("imgedit_paste");
    QCOMPARE(f.layers()->count(), 4);
    // A pasted layer is named after the number of layers before it, 3 here, where the add command
    // would say "Layer 4".
    QCOMPARE(f.at(0)->name(), QStringLiteral("Layer 3"));
    QCOMPARE(rawPixel(f.at(0)->image(), 3, 3), 0xFF112233u);
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
    // Pasting switches to the selection-move tool, so the new layer can be dragged at once. The
    // action's check mark and the view's tool are compared separately because they have to agree.
    QVERIFY(f.action("imgedit_selmove")->isChecked());
    QCOMPARE(f.render()->currentTool(), f.render()->tool(SelMove));
    QCOMPARE(f.undo()->count(), 1);
    QCOMPARE(f.undo()->text(0), QStringLiteral("paste"));

    // An RGB picture on an indexed canvas takes the nearest palette entries.
    EditorFixture g;
    // Entry 9 is five steps of red away from the pasted colour, close but not equal, so an exact
    // search would miss it.
    g.edit->editorPalette()->grid()->palette()->setColor(9, QRGBA(250, 0, 0, 255));
    g.picture(QImageCanvasIndexed, QSize(2, 2), 1);
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QApplication::clipboard()->setImage(red);
    g.trigger("imgedit_paste");
    QCOMPARE(g.at(0)->image().format(), QImage::Format_Indexed8);
    QCOMPARE(rawPixel(g.at(0)->image(), 1, 1), 9u);
}

// A larger image sizes the canvas, the old layers re-framed around their
// centres; one undo restores size and layers.
void TestImgEditCmds::pasteGrowsTheCanvas()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(320, 240), 1);
    // These two pixels end up in opposite corners of the new frame. Layers move by half the size
    // difference, (400 - 320) / 2 = 40 across and (100 - 240) / 2 = -70 down, so (0, 70) goes to
    // (40, 0) and (319, 169) to (359, 99).
    setRawPixel(*f.at(0)->imagePtr(), 0, 70, 5);
    setRawPixel(*f.at(0)->imagePtr(), 319, 169, 6);
    QImage clip = indexedImage(400, 100, 4);
    clip.setColorCount(256);
    QApplication::clipboard()->setImage(clip);
    f.trigger("imgedit_paste");
    QCOMPARE(f.canvas()->size(), QSize(400, 100));
    QCOMPARE(f.at(0)->image().size(), QSize(400, 100));
    QCOMPARE(f.at(1)->image().size(), QSize(400, 100));
    QCOMPARE(rawPixel(f.at(1)->image(), 40, 0), 5u);
    QCOMPARE(rawPixel(f.at(1)->image(), 359, 99), 6u);
    QCOMPARE(rawPixel(f.at(0)->image(), 399, 99), 4u);
    // The axis does not follow the re-framing here, unlike in properties(), where it moves with
    // the content.
    QCOMPARE(f.edit->spriteAxis(), QPoint(0, 0));
    QCOMPARE(f.undo()->count(), 1);
    f.trigger("imgedit_undo");
    QCOMPARE(f.canvas()->size(), QSize(320, 240));
    QCOMPARE(f.layers()->count(), 1);
    QCOMPARE(rawPixel(f.at(0)->image(), 319, 169), 6u);
}

// The paste adds no layer and no record, yet it still switches to the selection-move tool and
// moves the selection from row 1 to the top row.
void TestImgEditCmds::pasteEmptyClipboard()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(4, 4), 2);
    f.list()->setCurrentIndex(f.layers()->index(1, 0));
    f.trigger("imgedit_paste");
    QCOMPARE(f.layers()->count(), 2);
    QCOMPARE(f.undo()->count(), 0);
    QCOMPARE(f.render()->currentTool(), f.render()->tool(SelMove));
    QCOMPARE(f.selectedRow(), 0);
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
}

// An image too large for a canvas is refused with one warning before
// anything changes.
void TestImgEditCmds::pasteTooLarge()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(320, 240), 1);
    // Only the width is excessive here, and only the height in the direct call below, so the limit
    // is tested on each side alone.
    QApplication::clipboard()->setImage(argbImage(33000, 2, 0xFFFFFFFFu));
    f.trigger("imgedit_paste");
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.prompts.last().kind, QPrompt::Warning);
    QCOMPARE(f.layers()->count(), 1);
    QCOMPARE(f.canvas()->size(), QSize(320, 240));
    QCOMPARE(f.undo()->count(), 0);

    // Called directly the same way.
    f.edit->newImgLayer(argbImage(10, 40000), QStringLiteral("x"));
    QCOMPARE(f.prompts.count(), 2);
    QCOMPARE(f.layers()->count(), 1);
}

// A picture that fits is neither centred nor scaled: it lies at the top left, and the rest of its
// layer is transparent.
void TestImgEditCmds::pasteSmallerIntoCorner()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(5, 4), 1);
    f.edit->newImgLayer(argbImage(2, 3, 0xFFABCDEFu), QStringLiteral("small"));
    QImage expected = argbImage(5, 4, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            setRawPixel(expected, x, y, 0xFFABCDEFu);
    COMPARE_IMAGES(f.at(0)->image(), expected);
    QCOMPARE(f.at(0)->name(), QStringLiteral("small"));
    // Wider but shorter: the canvas takes the image's size on both sides.
    f.edit->newImgLayer(argbImage(6, 2, 0xFF000001u), QStringLiteral("wide"));
    QCOMPARE(f.canvas()->size(), QSize(6, 2));
    // One record for each new layer, even where the second also changed the canvas size.
    QCOMPARE(f.undo()->count(), 2);
}

// ---------------------------------------------------------------------------
// View and image

void TestImgEditCmds::zoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("from");
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("to");
    QTest::newRow("in, capped at 10") << QSize(320, 240) << 8.0 << "imgedit_zoom_in" << 10.0;
    // Zooming out stops where the shorter side would cover 50 screen pixels: 20 * 2.5 = 50, so 2.5
    // is the floor for this picture and a full step below 3.0 is cut short.
    QTest::newRow("out, short side 50 pixels") << QSize(100, 20) << 3.0 << "imgedit_zoom_out"
                                               << 2.5;
    QTest::newRow("actual") << QSize(320, 240) << 4.0 << "imgedit_zoom_actual" << 1.0;
}

void TestImgEditCmds::zoom()
{
    QFETCH(QSize, size);
    QFETCH(double, from);
    QFETCH(QString, action);
    QFETCH(double, to);
    EditorFixture f;
    f.picture(QImageCanvasIndexed, size, 1);
    f.canvas()->setZoomLevel(from);
    f.trigger(qPrintable(action));
    QCOMPARE(f.canvas()->zoom(), to);
}

// The shift is half the size difference, rounded down. From 320 by 240 to 100 by 100 it is (-110,
// -70), so (160, 200) becomes (50, 130). From 10 to 13 it is 1.5, taken as 1, but from 10 to 7 it
// is -1.5, taken as -2; plain integer division would give -1.
void TestImgEditCmds::properties_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<QPoint>("axis");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("320x240 to 100x100") << QSize(320, 240) << QSize(100, 100) << QPoint(160, 200)
                                        << QPoint(50, 130);
    QTest::newRow("10 to 13") << QSize(10, 10) << QSize(13, 13) << QPoint(0, 0) << QPoint(1, 1);
    QTest::newRow("10 to 7") << QSize(10, 10) << QSize(7, 7) << QPoint(0, 0) << QPoint(-2, -2);
    QTest::newRow("unchanged") << QSize(10, 10) << QSize(10, 10) << QPoint(3, 4) << QPoint(3, 4);
}

// The content stays centred and the axis moves with it, one undo step.
void TestImgEditCmds::properties()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(QPoint, axis);
    QFETCH(QPoint, moved);
    EditorFixture f;
    f.picture(QImageCanvasIndexed, from, 1);
    setRawPixel(*f.at(0)->imagePtr(), from.width() / 2, from.height() / 2, 9);
    f.edit->setSpriteAxis(axis);
    f.dialogs.infoAnswer = ImgInfo { QImage::Format_Indexed8, to.width(), to.height() };
    f.trigger("imgedit_image_properties");
    // The dialog must open with the canvas's present format and size, so that accepting it
    // untouched asks for no change.
    QCOMPARE(f.dialogs.presetFormat, 0);
    QCOMPARE(f.dialogs.presetSize, from);
    QCOMPARE(f.canvas()->size(), to);
    QCOMPARE(f.edit->spriteAxis(), moved);
    // The marked centre pixel has to move by the same amount as the axis. In the first row that is
    // (160, 120) + (-110, -70) = (50, 50).
    const QPoint middle = QPoint(from.width() / 2, from.height() / 2) + moved - axis;
    QCOMPARE(rawPixel(f.at(0)->image(), middle.x(), middle.y()), 9u);
    // This holds for the "unchanged" row too: accepting the dialog with the same values is
    // recorded.
    QCOMPARE(f.undo()->count(), 1);
    QCOMPARE(f.undo()->text(0), QStringLiteral("properties"));
    f.trigger("imgedit_undo");
    QCOMPARE(f.canvas()->size(), from);
    // Undo restores the size but leaves the axis where the command put it, because the axis is not
    // part of the record.
    QCOMPARE(f.edit->spriteAxis(), moved);
}

// The answer asks for a new format as well as an impossible size. Neither may be applied, and the
// axis must not move ahead of the refusal.
void TestImgEditCmds::propertiesTooLarge()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(320, 240), 1);
    f.edit->setSpriteAxis(QPoint(5, 6));
    f.dialogs.infoAnswer = ImgInfo { QImage::Format_ARGB32, 40000, 40000 };
    f.trigger("imgedit_image_properties");
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.undo()->count(), 0);
    QCOMPARE(f.edit->spriteAxis(), QPoint(5, 6));
    QCOMPARE(f.canvas()->format(), QImageCanvasIndexed);
    QCOMPARE(f.canvas()->size(), QSize(320, 240));
}

// The fixture's dialogs have no answers set here, which counts as cancelling. The asked count
// proves that the three commands really opened their dialogs and did not simply do nothing.
void TestImgEditCmds::propertiesCancelled()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(8, 8), 1);
    for (const char* key : { "imgedit_image_properties", "imgedit_image_resize",
             "imgedit_image_rotate" })
        f.trigger(key);
    QCOMPARE(f.dialogs.asked, 3);
    QCOMPARE(f.undo()->count(), 0);
    QCOMPARE(f.canvas()->size(), QSize(8, 8));
}

void TestImgEditCmds::resize()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(320, 240), 1);
    f.edit->setSpriteAxis(QPoint(75, 201));
    f.dialogs.resizeAnswer = ImgResizeInfo { 160, 120, QImageResizeNearest };
    f.trigger("imgedit_image_resize");
    QCOMPARE(f.dialogs.presetSize, QSize(320, 240));
    QCOMPARE(f.canvas()->size(), QSize(160, 120));
    QCOMPARE(f.at(0)->image().size(), QSize(160, 120));
    // The axis is scaled with the picture and truncated: 75 * 160 / 320 = 37.5 gives 37, and 201 *
    // 120 / 240 = 100.5 gives 100.
    QCOMPARE(f.edit->spriteAxis(), QPoint(37, 100));
    QCOMPARE(f.undo()->count(), 1);
}

// A refused size leaves the axis where it was.
void TestImgEditCmds::resizeRefused()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(32, 24), 1);
    f.edit->setSpriteAxis(QPoint(10, 20));
    f.dialogs.resizeAnswer = ImgResizeInfo { 65535, 65535, QImageResizeNearest };
    f.trigger("imgedit_image_resize");
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.edit->spriteAxis(), QPoint(10, 20));
    QCOMPARE(f.canvas()->size(), QSize(32, 24));

    // A canvas without pixels gives no ratio: the axis stays.
    EditorFixture g;
    // No picture() call for this fixture, so the old width and height are zero and scaling the
    // axis would divide by them.
    g.edit->setSpriteAxis(QPoint(3, 4));
    g.dialogs.resizeAnswer = ImgResizeInfo { 10, 10, QImageResizeNearest };
    g.trigger("imgedit_image_resize");
    QCOMPARE(g.canvas()->size(), QSize(10, 10));
    QCOMPARE(g.edit->spriteAxis(), QPoint(3, 4));
}

// The axis follows the pixels; undo brings the pixels back, not the axis.
void TestImgEditCmds::flip()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(320, 10), 1);
    setRawPixel(*f.at(0)->imagePtr(), 100, 2, 8);
    f.edit->setSpriteAxis(QPoint(100, 2));
    f.trigger("imgedit_image_fliph");
    // A flip maps x to width - 1 - x, here 320 - 1 - 100 = 219. Vertically it is 10 - 1 - 2 = 7.
    // Leaving out the 1 would put the axis one pixel beside its content.
    QCOMPARE(f.edit->spriteAxis(), QPoint(219, 2));
    QCOMPARE(rawPixel(f.at(0)->image(), 219, 2), 8u);
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
    f.trigger("imgedit_image_fliph");
    QCOMPARE(f.edit->spriteAxis(), QPoint(100, 2));
    f.trigger("imgedit_image_flipv");
    QCOMPARE(f.edit->spriteAxis(), QPoint(100, 7));
    QCOMPARE(rawPixel(f.at(0)->image(), 100, 7), 8u);
    f.trigger("imgedit_undo");
    QCOMPARE(rawPixel(f.at(0)->image(), 100, 2), 8u);
    QCOMPARE(f.edit->spriteAxis(), QPoint(100, 7));
}

void TestImgEditCmds::crop()
{
    EditorFixture f;
    // Starts with no layers, since a filled layer would count as content over the whole canvas and
    // leave nothing to crop.
    f.picture(QImageCanvasIndexed, QSize(80, 60), 0);
    QImage content = indexedImage(80, 60, 0);
    setRawPixel(content, 30, 12, 4);
    setRawPixel(content, 40, 20, 4);
    f.canvas()->newRasterLayer(&content);
    // The layer was added on the canvas directly, not by a window command, so its row is selected
    // by hand.
    f.list()->setCurrentIndex(f.layers()->index(0, 0));
    f.edit->setSpriteAxis(QPoint(35, 50));
    f.trigger("imgedit_image_crop");
    // The two marked pixels are the corners of the content, both included: 40 - 30 + 1 = 11 wide
    // and 20 - 12 + 1 = 9 high.
    QCOMPARE(f.canvas()->size(), QSize(11, 9));
    // The axis moves by the cut-off corner (30, 12): (35 - 30, 50 - 12) = (5, 38). It lies below
    // the 9 pixel high result and is not clamped to it.
    QCOMPARE(f.edit->spriteAxis(), QPoint(5, 38));
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
}

void TestImgEditCmds::rotate()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(10, 20), 1);
    f.edit->setSpriteAxis(QPoint(1, 2));
    f.dialogs.rotAnswer = RotImgInfo { 90.0f, QImageResizeNearest };
    f.trigger("imgedit_image_rotate");
    QCOMPARE(f.canvas()->size(), QSize(20, 10));
    // A quarter turn swaps the canvas sides, but the axis keeps its coordinates, unlike in a flip,
    // crop or resize.
    QCOMPARE(f.edit->spriteAxis(), QPoint(1, 2));
    QCOMPARE(f.canvas()->activeLayer(), f.at(0));
    QCOMPARE(f.undo()->count(), 1);
}

// None of the selection commands is recorded; inverting keeps the mask's
// colour table, which the view draws it with.
void TestImgEditCmds::selections()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(3, 2), 1);
    QImageSelection* sel = f.canvas()->selection();
    sel->fromRect(QRect(0, 0, 1, 2));
    // A deep copy, so that later changes to the mask's own pixels cannot reach the picture it is
    // compared with.
    const QImage start = sel->mask().copy();
    f.trigger("imgedit_select_invert");
    // Mask pixels are 1 where selected and 0 elsewhere. The rectangle covered column 0, so
    // inverting clears that column and sets columns 1 and 2.
    QCOMPARE(rawPixel(sel->mask(), 0, 1), 0u);
    QCOMPARE(rawPixel(sel->mask(), 2, 1), 1u);
    QCOMPARE(sel->mask().colorCount(), 2);
    f.trigger("imgedit_select_invert");
    COMPARE_IMAGES(sel->mask(), start);
    f.trigger("imgedit_select_none");
    COMPARE_IMAGES(sel->mask(), indexedImage(3, 2, 0));
    f.trigger("imgedit_select_invert");
    COMPARE_IMAGES(sel->mask(), indexedImage(3, 2, 1));
    f.trigger("imgedit_select_none");
    f.trigger("imgedit_select_all");
    COMPARE_IMAGES(sel->mask(), indexedImage(3, 2, 1));
    QCOMPARE(f.undo()->count(), 0);
    // The overlay draws.
    f.render()->layerChanged();
}

void TestImgEditCmds::undoKeepsALayerActive_data()
{
    // Steps are action keys, "clipboard" (an image to paste) and "deselect"
    // (the selected row taken out of the selection, as Ctrl+click does).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("names");
    const QStringList three { "L2", "L1", "L0" };
    QTest::newRow("add undone") << QStringList { "imgedit_layer_add", "imgedit_undo" } << three;
    QTest::newRow("add undone twice")
        << QStringList { "imgedit_layer_add", "imgedit_layer_add", "imgedit_undo", "imgedit_undo" }
        << three;
    QTest::newRow("paste undone") << QStringList { "clipboard", "imgedit_paste", "imgedit_undo" }
                                  << three;
    QTest::newRow("duplicate undone")
        << QStringList { "imgedit_layer_clone", "imgedit_undo" } << three;
    QTest::newRow("merge visible undone")
        << QStringList { "imgedit_layer_mergevis", "imgedit_undo" } << three;
    QTest::newRow("merge all undone")
        << QStringList { "imgedit_layer_mergeall", "imgedit_undo" } << three;
    QTest::newRow("merge all redone") << QStringList { "imgedit_layer_mergeall", "imgedit_undo",
        "imgedit_redo" } << QStringList { "L0" };
    QTest::newRow("delete undone") << QStringList { "imgedit_layer_del", "imgedit_undo" } << three;
    QTest::newRow("delete redone") << QStringList { "imgedit_layer_del", "imgedit_undo",
        "imgedit_redo" } << QStringList { "L2", "L0" };
    QTest::newRow("add redone") << QStringList { "imgedit_layer_add", "imgedit_undo",
        "imgedit_redo" } << QStringList { "Layer 4", "L2", "L1", "L0" };
    QTest::newRow("row deselected") << QStringList { "deselect" } << three;
}

// Whatever undo, redo or the list did, a layer remains selected and active,
// and the next stroke lands on it.
void TestImgEditCmds::undoKeepsALayerActive()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, names);
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(4, 4), 3);
    // Starts from the middle row, so the steps have to deal with a selection that is not at the
    // top, and deletion takes L1, as the expected "L2", "L0" shows.
    f.list()->setCurrentIndex(f.layers()->index(1, 0));
    for (const QString& step : std::as_const(steps)) {
        // The 2 by 2 picture is smaller than the canvas, so pasting it adds a layer without
        // changing the canvas size.
        if (step == QLatin1String("clipboard"))
            QApplication::clipboard()->setImage(indexedImage(2, 2, 9));
        else if (step == QLatin1String("deselect"))
            f.list()->selectionModel()->select(
                f.list()->currentIndex(), QItemSelectionModel::Deselect);
        else
            f.trigger(qPrintable(step));
    }
    QCOMPARE(layerNames(*f.canvas()), names);
    const int row = f.selectedRow();
    // Checked before the row is used, because at(row) needs a real row; a negative one means that
    // the list lost its selection.
    QVERIFY(row >= 0);
    QCOMPARE(f.canvas()->activeLayer(), f.at(row));

    f.edit->editorPalette()->setForeground(77);
    // The index is compared, not the count: after an undo the new stroke replaces the records that
    // could be redone, so the count may stay the same.
    const int recorded = f.undo()->index();
    penClick(f, QPoint(2, 1));
    QCOMPARE(rawPixel(f.at(row)->image(), 2, 1), 77u);
    QCOMPARE(f.undo()->index(), recorded + 1);
}

// Supplies main() with the application object, which the widgets and the clipboard need before the
// first test runs.
QTEST_MAIN(TestImgEditCmds)
#include "tst_imgeditcmds.moc"
