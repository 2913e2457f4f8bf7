// The image editor window: its actions, menus, tool bar and docks, tool
// switching, texts, icons, keys and destruction.

#include "imgeditfixture.h"

#include "foundation/iconman.h"
#include "foundation/trunit.h"
#include "render/palwidget.h"
#include "waits.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolBar>

// Each test builds its own EditorFixture, works the editor window through its actions, keys or
// mouse, and compares what the window, its layers, undo history and palette then show. The table
// of actions feeds one data-driven test, which runs once for every row, and two helpers turn menus
// into string lists that can be compared at once. Tests that need sizes or shortcuts first wait
// until the window is exposed or active. No fixture outlives its test; the global icon manager is
// swapped in one test and put back there.
class TestImgEdit : public QObject
{
    Q_OBJECT
private slots:
    void actions_data();
    void actions();
    void menus();
    void toolBar();
    void startState();
    void retranslate();
    void retranslateLeavesTheLayer();
    void toolSwitch();
    void keys();
    void drawsAfterUndoByKeys();
    void icons();
    void editorPalette();
    void destroyedAfterUse();
};

namespace {

// One expected action: its name, the id of its text, and its default shortcut in QKeySequence's
// text form, where an empty string means no shortcut. The ids need not rise with the position: the
// remap pen (386) stands before the eraser (385).
struct ActionRow {
    const char* key;
    int id;
    const char* keys;
};

// In the manager's order: the tools, then the menu actions as they are made
// (the sub-menus' entries before the entries of their menu).
const ActionRow actionRows[] = {
    { "imgedit_canvasmove", 379, "M" },
    { "imgedit_selmove", 380, "V" },
    { "imgedit_rectsel", 381, "S" },
    { "imgedit_freesel", 382, "F" },
    { "imgedit_picker", 383, "C" },
    { "imgedit_pen", 384, "P" },
    { "imgedit_remap_pen", 386, "R" },
    { "imgedit_eraser", 385, "E" },
    { "imgedit_paintbucket", 387, "B" },
    { "imgedit_open_file", 389, "Ctrl+O" },
    { "imgedit_open_prev", 391, "Ctrl+Shift+Left" },
    { "imgedit_open_next", 392, "Ctrl+Shift+Right" },
    { "imgedit_open_grp", 390, "" },
    { "imgedit_save_file", 394, "Ctrl+Shift+S" },
    { "imgedit_save_sprnew", 396, "" },
    { "imgedit_save_sprgrp", 395, "" },
    { "imgedit_new", 388, "Ctrl+N" },
    { "imgedit_save", 393, "Ctrl+S" },
    { "imgedit_undo", 397, "Ctrl+Z" },
    { "imgedit_redo", 398, "Ctrl+Y" },
    { "imgedit_cut", 399, "Ctrl+X" },
    { "imgedit_copy", 400, "Ctrl+C" },
    { "imgedit_paste", 401, "Ctrl+V" },
    { "imgedit_view_original", 402, "Ctrl+Shift+O" },
    { "imgedit_view_center", 403, "" },
    { "imgedit_zoom_actual", 406, "Ctrl+0" },
    { "imgedit_zoom_out", 405, "Ctrl+-" },
    { "imgedit_zoom_in", 404, "Ctrl++" },
    { "imgedit_image_rotate", 409, "Ctrl+R" },
    { "imgedit_image_fliph", 410, "" },
    { "imgedit_image_flipv", 411, "" },
    { "imgedit_image_properties", 407, "Ctrl+P" },
    { "imgedit_image_resize", 408, "Ctrl+Shift+R" },
    { "imgedit_image_crop", 412, "Ctrl+Shift+C" },
    { "imgedit_select_all", 413, "" },
    { "imgedit_select_none", 414, "" },
    { "imgedit_select_invert", 415, "" },
    { "imgedit_layer_add", 416, "Ctrl+A" },
    { "imgedit_layer_addspr", 417, "" },
    { "imgedit_layer_del", 418, "Ctrl+Del" },
    { "imgedit_layer_clone", 419, "Ctrl+D" },
    { "imgedit_layer_mergevis", 420, "" },
    { "imgedit_layer_mergeall", 421, "" },
    { "imgedit_palette_new", 422, "" },
    { "imgedit_palette_open", 423, "" },
    { "imgedit_palette_save", 424, "" },
    { "imgedit_palette_edit", 425, "" },
};

// Flattens one menu level so that a whole menu compares in one step: "-" for a separator,
// "[title]" for a sub-menu, the action's name otherwise. An action without a QActionInfo shows its
// text, so a stray entry appears in the failure output instead of being dropped.
QStringList entries(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << "-";
        else if (a->menu())
            out << "[" + a->menu()->title() + "]";
        else if (const QActionInfo* info = QActionInfo::of(a))
            out << info->name;
        else
            out << a->text();
    }
    return out;
}

// The entry is counted from 0 with separators included; entry 1 of the File menu gives "Open
// from". A plain action has no menu, so the result is then null.
QMenu* subMenu(QMenu* menu, int entry)
{
    return menu->actions().at(entry)->menu();
}

} // namespace

// Makes one test row for each table entry and names it by the action's key, so a failure tells
// which action is wrong. The running index is the position at which the manager must hold that
// action, so the order of the table is itself tested.
void TestImgEdit::actions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("keys");
    int i = 0;
    for (const ActionRow& row : actionRows) {
        QTest::newRow(row.key) << i << QString(row.key) << row.id << QString(row.keys);
        ++i;
    }
}

// The 47 actions in order, each with its text id, the scope of every editor,
// its default key or none, and a text only where a key put one.
void TestImgEdit::actions()
{
    QFETCH(int, position);
    QFETCH(QString, key);
    QFETCH(int, id);
    QFETCH(QString, keys);
    EditorFixture f;
    QActionManager* manager = f.edit->actionManager();
    // The table has 47 rows too. An action added without a row therefore fails here, on every row,
    // instead of going unnoticed.
    QCOMPARE(manager->count(), 47);
    QAction* action = manager->at(unsigned(position));
    const QActionInfo* info = QActionInfo::of(action);
    QVERIFY(info);
    QCOMPARE(info->name, key);
    QCOMPARE(info->id, id);
    QVERIFY(info->scope[QActionInfo::AllEditors]);
    QCOMPARE(action->parent(), f.edit.get());
    // Positions 0 to 8 are the tools, which stay checked while current. Of the menu actions only
    // the original view is a toggle.
    QCOMPARE(action->isCheckable(), position < 9 || key == "imgedit_view_original");
    // The shortcut is read from the carrier, not from the action itself. A missing carrier counts
    // as an empty sequence, so a row with "" accepts either no carrier or one without a shortcut.
    const QAction* carrier = manager->carrierOf(action);
    QCOMPARE(carrier ? carrier->shortcut() : QKeySequence(), QKeySequence(keys));
    // The fixture has not called retranslate() here, so most texts are still missing. Where there
    // is one, only its beginning is compared, which leaves room for anything put after the
    // translated text.
    if (keys.isEmpty())
        QVERIFY2(action->text().isEmpty(), qPrintable(action->text()));
    else
        QVERIFY(action->text().startsWith(QTranslationUnit::trText(id)));
    // The action starts without an icon; icons() shows how one arrives through iconsChanged().
    QVERIFY(action->icon().isNull());
    QCOMPARE(f.prompts.count(), 0);
}

void TestImgEdit::menus()
{
    EditorFixture f;
    // Titles are compared below, so the texts are set first.
    f.edit->retranslate();
    QMenuBar* bar = f.edit->menuBar();
    QStringList titles;
    for (const QAction* a : bar->actions())
        titles << a->menu()->title();
    QCOMPARE(titles, (QStringList { "File", "Edit", "View", "Select", "Image", "Layer", "Palette" }));
    // Menus are addressed by their place in the bar, so 0 is File and 4 is Image. The comparison
    // of titles above must come first: it ends the test when the bar differs, before an index
    // could miss its menu or run past the end.
    auto menu = [&](int i) { return bar->actions().at(i)->menu(); };
    QCOMPARE(entries(menu(0)),
        (QStringList { "imgedit_new", "[Open from]", "imgedit_save", "[Save as]" }));
    QCOMPARE(entries(subMenu(menu(0), 1)),
        (QStringList { "imgedit_open_file", "imgedit_open_prev", "imgedit_open_next",
            "imgedit_open_grp" }));
    QCOMPARE(entries(subMenu(menu(0), 3)),
        (QStringList { "imgedit_save_file", "imgedit_save_sprnew", "imgedit_save_sprgrp" }));
    QCOMPARE(entries(menu(1)),
        (QStringList { "imgedit_undo", "imgedit_redo", "-", "imgedit_cut", "imgedit_copy",
            "imgedit_paste" }));
    QCOMPARE(entries(menu(2)),
        (QStringList { "imgedit_view_original", "imgedit_view_center", "-", "imgedit_zoom_actual",
            "imgedit_zoom_out", "imgedit_zoom_in" }));
    QCOMPARE(entries(menu(3)),
        (QStringList { "imgedit_select_all", "imgedit_select_none", "imgedit_select_invert" }));
    QCOMPARE(entries(menu(4)),
        (QStringList { "imgedit_image_properties", "imgedit_image_resize", "[Rotation]",
            "imgedit_image_crop" }));
    QCOMPARE(entries(subMenu(menu(4), 2)),
        (QStringList { "imgedit_image_rotate", "imgedit_image_fliph", "imgedit_image_flipv" }));
    QCOMPARE(entries(menu(5)),
        (QStringList { "imgedit_layer_add", "imgedit_layer_addspr", "imgedit_layer_del",
            "imgedit_layer_clone", "-", "imgedit_layer_mergevis", "imgedit_layer_mergeall" }));
    QCOMPARE(entries(menu(6)),
        (QStringList { "imgedit_palette_new", "imgedit_palette_open", "imgedit_palette_save",
            "imgedit_palette_edit" }));
}

// The nine tools with their ids as data, the two swatches and the current
// tool's options.
void TestImgEdit::toolBar()
{
    EditorFixture f;
    auto* bar = f.edit->findChild<QToolBar*>(QStringLiteral("toolBar"));
    QVERIFY(bar);
    QCOMPARE(f.edit->toolBarArea(bar), Qt::LeftToolBarArea);
    QCOMPARE(bar->iconSize(), QSize(22, 22));
    const QList<QAction*> items = bar->actions();
    // Nine tools, a separator, two swatches, a separator and the options widget make 14 items. The
    // fixed indexes 9 to 13 used below depend on this layout.
    QCOMPARE(items.size(), 9 + 1 + 2 + 1 + 1);
    // The data is the tool's number, not its position: position 6, the remap pen, carries 7 and
    // position 7, the eraser, carries 6.
    const int data[] = { 0, 1, 2, 3, 4, 5, 7, 6, 8 };
    for (int i = 0; i < 9; ++i) {
        // The tool bar shows the manager's own action objects, so checking or disabling one is
        // seen in both places.
        QCOMPARE(items.at(i), f.edit->actionManager()->at(unsigned(i)));
        QCOMPARE(items.at(i)->data().toInt(), data[i]);
        QCOMPARE(items.at(i)->actionGroup()->actions().size(), 9);
    }
    QVERIFY(items.at(9)->isSeparator());
    QCOMPARE(bar->widgetForAction(items.at(10)), f.edit->editorPalette()->foregroundWidget());
    QCOMPARE(bar->widgetForAction(items.at(11)), f.edit->editorPalette()->backgroundWidget());
    QVERIFY(items.at(12)->isSeparator());
    QWidget* options = bar->widgetForAction(items.at(13));
    QVERIFY(options);
    // The options widget carries the renderer's layout itself, with one page for each of the nine
    // tools. toolSwitch() relies on the page index being the tool's number.
    QCOMPARE(options->layout(), f.render()->toolsLayout());
    QCOMPARE(f.render()->toolsLayout()->count(), 9);
}

void TestImgEdit::startState()
{
    EditorFixture f;
    ImgEdit* e = f.edit.get();
    // Everything up to the call of show() is checked on a hidden window, which has no layers yet.
    QVERIFY(e->isHidden());
    QCOMPARE(e->windowModality(), Qt::WindowModal);
    QCOMPARE(e->windowTitle(), QStringLiteral("Image editor"));
    QCOMPARE(e->objectName(), QStringLiteral("ImgEdit"));
    QCOMPARE(f.render()->currentTool(), f.render()->tool(CanvasMove));
    QVERIFY(f.action("imgedit_canvasmove")->isChecked());
    QCOMPARE(e->editorPalette()->tool(), f.render()->tool(CanvasMove));
    QVERIFY(!f.action("imgedit_view_original")->isChecked());
    QCOMPARE(f.blending()->count(), 13);
    QCOMPARE(f.blending()->currentText(), QStringLiteral("Normal"));
    // Index 12 is the last of the 13 modes, so the count and both ends of the list are fixed.
    QCOMPARE(f.blending()->itemText(12), QStringLiteral("Exclusion"));
    QCOMPARE(f.opacity()->value(), 100);
    QCOMPARE(f.opacity()->maximum(), 100);
    QVERIFY(e->isUiReady());
    QVERIFY(!e->isSpriteMode());
    QVERIFY(e->currentFileName().isEmpty());
    QCOMPARE(e->spriteAxis(), QPoint(0, 0));
    QCOMPARE(e->editorPalette()->background(), uchar(0));
    QCOMPARE(e->editorPalette()->foreground(), uchar(255));
    QCOMPARE(f.layers()->count(), 0);
    QCOMPARE(f.list()->model(), f.layers());
    QCOMPARE(f.prompts.count(), 0);

    // The 1:1 pane is hidden: the zoomed pane takes the whole view.
    e->show();
    // The widths compared below are settled only once the window has been laid out and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(e, tq::hangMs));
    QWidget* host = f.render()->hostWidget();
    QVERIFY(host);
    // Without this check a host of width 0 would let both width comparisons pass as 0 == 0.
    QVERIFY(host->width() > 0);
    QCOMPARE(f.render()->paneWidth(), host->width());
    f.trigger("imgedit_view_original");
    QVERIFY(f.action("imgedit_view_original")->isChecked());
    // With the original view on, the zoomed pane gets half of the host. The division is an integer
    // one, so a host 401 wide gives 200.
    QCOMPARE(f.render()->paneWidth(), host->width() / 2);

    for (const char* name : { "LayerDock", "palDock" }) {
        auto* dock = e->findChild<QDockWidget*>(QLatin1String(name));
        QVERIFY(dock);
        QCOMPARE(e->dockWidgetArea(dock), Qt::RightDockWidgetArea);
        QVERIFY(!dock->features().testFlag(QDockWidget::DockWidgetClosable));
    }
    QCOMPARE(e->editorPalette()->grid()->parentWidget()->objectName(), QStringLiteral("palDockWid"));
}

void TestImgEdit::retranslate()
{
    EditorFixture f;
    f.edit->retranslate();
    QActionManager* manager = f.edit->actionManager();
    // The loop runs over the manager and not over the menus, so the tools and the sub-menus'
    // entries are covered as well.
    for (int i = 0; i < manager->count(); ++i) {
        QAction* action = manager->at(unsigned(i));
        const int id = QActionInfo::of(action)->id;
        // The range 379 to 425 holds 47 ids, as many as there are actions.
        QVERIFY(id >= 379 && id <= 425);
        QVERIFY2(action->text().startsWith(QTranslationUnit::trText(id)), qPrintable(action->text()));
        // An empty translation would pass the prefix check above, since every string starts with
        // the empty one. This line rules that out.
        QVERIFY(!action->text().isEmpty());
        QCOMPARE(action->toolTip(), QTranslationUnit::trToolTip(id));
        QCOMPARE(action->statusTip(), action->toolTip());
    }
    QCOMPARE(f.action("imgedit_layer_del")->toolTip(), QStringLiteral("Remove the current layer"));
    QMenu* file = f.edit->menuBar()->actions().at(0)->menu();
    QCOMPARE(subMenu(file, 1)->title(), QStringLiteral("Open from"));
    QCOMPARE(subMenu(file, 3)->title(), QStringLiteral("Save as"));
    QMenu* image = f.edit->menuBar()->actions().at(4)->menu();
    QCOMPARE(subMenu(image, 2)->title(), QStringLiteral("Rotation"));
    QCOMPARE(f.blending()->toolTip(), QStringLiteral("Blend mode"));
    QCOMPARE(f.opacity()->statusTip(), QStringLiteral("Set the opacity for all selected layers"));
    // The refill must replace the items: appending them would give 26.
    QCOMPARE(f.blending()->count(), 13);
}

// Refilling the blend items shows "Normal" but records nothing and leaves
// the layer's mode; the next selection shows the mode again.
void TestImgEdit::retranslateLeavesTheLayer()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(4, 4), 2);
    // Set with false, the mode leaves no undo entry, which the count of 0 below depends on.
    f.at(0)->setBlendMode(QPainter::CompositionMode_Multiply, false);
    // Selecting row 1 and then row 0 makes the current index really change. Setting an index that
    // is already current emits no signal, and the blend box would not be brought up to date.
    f.list()->setCurrentIndex(f.layers()->index(1, 0));
    f.list()->setCurrentIndex(f.layers()->index(0, 0));
    // Multiply is item 2 of the blend list.
    QCOMPARE(f.blending()->currentIndex(), 2);
    f.edit->retranslate();
    QCOMPARE(f.blending()->currentText(), QStringLiteral("Normal"));
    QCOMPARE(f.at(0)->blendMode(), QPainter::CompositionMode_Multiply);
    QCOMPARE(f.undo()->count(), 0);
    QVERIFY(f.edit->isUiReady());
    // Row 0 is still current after the refill, so the selection has to leave it and come back
    // before the box shows Multiply again.
    f.list()->setCurrentIndex(f.layers()->index(1, 0));
    f.list()->setCurrentIndex(f.layers()->index(0, 0));
    QCOMPARE(f.blending()->currentIndex(), 2);
    QCOMPARE(f.undo()->count(), 0);
}

// A tool action makes its tool current and the palette's; triggering the
// checked one again runs the switch again.
void TestImgEdit::toolSwitch()
{
    EditorFixture f;
    f.picture(QImageCanvasIndexed, QSize(8, 8), 1);
    // The pen stands at both ends, so the list also covers leaving the selection-move tool and
    // returning to a tool used before.
    const struct {
        const char* key;
        QImageToolType type;
    } tools[] = { { "imgedit_pen", Pen }, { "imgedit_remap_pen", Replace },
        { "imgedit_eraser", Eraser }, { "imgedit_selmove", SelMove }, { "imgedit_pen", Pen } };
    for (const auto& t : tools) {
        f.trigger(t.key);
        QVERIFY(f.action(t.key)->isChecked());
        QCOMPARE(f.render()->currentTool(), f.render()->tool(t.type));
        QCOMPARE(f.edit->editorPalette()->tool(), f.render()->tool(t.type));
        // The options page is found by the enum value itself, so the order of the pages must
        // follow QImageToolType.
        QCOMPARE(f.render()->toolsLayout()->currentIndex(), int(t.type));
    }
    // The selection-move tool lifts the layer when it is activated: a second
    // trigger lifts again, so a changed layer is what it moves.
    f.trigger("imgedit_selmove");
    // The pixel is written straight into the image, behind the tool's back. What the first trigger
    // lifted does not contain this 9.
    setRawPixel(*f.at(0)->imagePtr(), 0, 0, 9);
    f.trigger("imgedit_selmove");
    auto* move = static_cast<QSelMoveTool*>(f.render()->tool(SelMove));
    // Moving by (1, 0) carries the pixel from (0, 0) to (1, 0). The 9 can arrive there only if the
    // second trigger lifted the layer afresh.
    move->moved(QPoint(1, 0));
    QCOMPARE(rawPixel(f.at(0)->image(), 1, 0), 9u);
}

// The keys work on the shown, active window.
void TestImgEdit::keys()
{
    EditorFixture f;
    f.picture(QImageCanvasRGBA, QSize(100, 100), 1);
    f.edit->show();
    f.edit->activateWindow();
    // Qt matches shortcuts against the active window, so keys sent before activation could be
    // lost.
    QVERIFY(QTest::qWaitForWindowActive(f.edit.get(), tq::hangMs));

    // Ctrl+A belongs to adding a layer here; selecting all has no default key. The new layer goes
    // in at index 0, above the existing one, and is the first entry in the undo history.
    QTest::keyClick(f.edit.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.layers()->count(), 2);
    QCOMPARE(f.at(0)->name(), QStringLiteral("Layer 2"));
    QCOMPARE(f.undo()->count(), 1);
    QTest::keyClick(f.edit.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.layers()->count(), 1);
    QTest::keyClick(f.edit.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.layers()->count(), 2);

    QTest::keyClick(f.edit.get(), Qt::Key_P);
    QCOMPARE(f.render()->currentTool(), f.render()->tool(Pen));
    QTest::keyClick(f.edit.get(), Qt::Key_R);
    QCOMPARE(f.render()->currentTool(), f.render()->tool(Replace));
    QTest::keyClick(f.edit.get(), Qt::Key_M);
    QCOMPARE(f.render()->currentTool(), f.render()->tool(CanvasMove));

    // Starting at 2 gives each key a visible effect: Ctrl+- goes to 1, Ctrl++ back to 2, and
    // Ctrl+0 to 1 again.
    f.canvas()->setZoomLevel(2);
    QTest::keyClick(f.edit.get(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(f.canvas()->zoom(), 1.0);
    QTest::keyClick(f.edit.get(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(f.canvas()->zoom(), 2.0);
    QTest::keyClick(f.edit.get(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(f.canvas()->zoom(), 1.0);
    QCOMPARE(f.prompts.count(), 0);
}

// What a user does on the window: a layer added and undone by keys, then
// the pen clicked on the view, paints the layer left and records the stroke.
void TestImgEdit::drawsAfterUndoByKeys()
{
    EditorFixture f;
    f.edit->resize(500, 400);
    f.edit->show();
    f.edit->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.edit.get(), tq::hangMs));
    // Showing the window opened a blank picture; this one replaces it.
    f.layers()->removeAll();
    f.picture(QImageCanvasIndexed, QSize(40, 30), 1);
    // 77 differs from the starting foreground 255, so pixels of that value show that the pen took
    // the colour set here.
    f.edit->editorPalette()->setForeground(77);

    QTest::keyClick(f.edit.get(), Qt::Key_A, Qt::ControlModifier);
    // The undone layer stays in the history as an entry that can be redone: the count is 1 and the
    // index 0.
    QTest::keyClick(f.edit.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.layers()->count(), 1);
    QTest::keyClick(f.edit.get(), Qt::Key_P);
    QWidget* host = f.render()->hostWidget();
    QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, host->rect().center());
    // Pixels are counted over the whole picture because the test does not fix which pixel lies
    // under the centre of the view. Each comparison adds 0 or 1.
    int painted = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            painted += rawPixel(f.at(0)->image(), x, y) == 77u;
    QVERIFY(painted > 0);
    // The stroke takes the place of the undone entry, so the count stays 1 while the index goes
    // from 0 to 1. An unrecorded stroke would leave the index at 0.
    QCOMPARE(f.undo()->index(), 1);
    QCOMPARE(f.undo()->count(), 1);
}

void TestImgEdit::icons()
{
    EditorFixture f;
    // Built on the icon sets in the source tree, so the test also shows that the "Classic" set
    // there has an icon for the pen.
    QIconManager shipped(QStringLiteral(TQ_SOURCE_DIR "/data/iconsets"));
    shipped.update();
    QVERIFY(shipped.names.contains(QStringLiteral("Classic")));
    shipped.apply(QStringLiteral("Classic"), nullptr, true);
    QIconManager* previous = iconMan;
    // iconsChanged() takes its icons from the global manager, so the pointer must be switched
    // before the call.
    iconMan = &shipped;
    f.edit->iconsChanged();
    QVERIFY(!f.action("imgedit_pen")->icon().isNull());

    // A set that names another key takes the pen's icon away.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("A"));
    QFile xml(dir.path() + "/A/Iconset.xml");
    QVERIFY(xml.open(QIODevice::WriteOnly));
    xml.write("<iconset><icon name=\"imgedit_eraser\" file=\"e.png\"/></iconset>");
    xml.close();
    QImage(4, 4, QImage::Format_ARGB32).save(dir.path() + "/A/e.png");
    QIconManager other(dir.path());
    // The set is looked up on disk, so its directory, XML and image are written before this call.
    other.update();
    other.apply(QStringLiteral("A"), nullptr, true);
    iconMan = &other;
    f.edit->iconsChanged();
    // Both managers are locals of this test, so the global pointer is put back before the final
    // checks and the end of the function.
    iconMan = previous;
    QVERIFY(f.action("imgedit_pen")->icon().isNull());
    QVERIFY(!f.action("imgedit_eraser")->icon().isNull());
}

// The colours come from the grid; the foreground is its one marked entry,
// and every change of the grid's colours is announced.
void TestImgEdit::editorPalette()
{
    EditorFixture f;
    ImgEditPalette* pal = f.edit->editorPalette();
    QPaletteWidget* grid = pal->grid();
    QCOMPARE(grid->geometry(), QRect(0, 0, 192, 192));
    QVERIFY(grid->isSelected(255));
    // The colour is set on the grid's palette and read through the editor palette, which shows
    // that both use the same colours. The alpha is the top byte: red 1, green 2, blue 3 and alpha
    // 4 read as 0x04010203.
    grid->palette()->setColor(3, QRGBA(1, 2, 3, 4));
    QCOMPARE(pal->color(3), 0x04010203u);
    QCOMPARE(pal->toRgbPal().at(3), 0x04010203u);
    QCOMPARE((*pal->palette())[3].b, uchar(3));
    grid->palette()->setColor(9, QRGBA(200, 10, 10, 255));
    // The lookup needs no exact match: (190, 0, 0) is off by 10 in each channel from entry 9,
    // which is (200, 10, 10), and still finds it.
    QCOMPARE(pal->index(QColor(190, 0, 0)), uchar(9));

    pal->setForeground(3);
    QCOMPARE(pal->foreground(), uchar(3));
    QVERIFY(grid->isSelected(3));
    QVERIFY(!grid->isSelected(255));
    // The background gets no mark in the grid, so entry 9 stays unselected and the foreground's
    // mark on 3 is left alone.
    pal->setBackground(9);
    QCOMPARE(pal->background(), uchar(9));
    QVERIFY(!grid->isSelected(9));
    QVERIFY(grid->isSelected(3));

    int announced = 0;
    // Connected only now, so the two colour changes made earlier are not counted and one change
    // must give exactly 1.
    QObject::connect(pal, &ImgEditPalette::paletteChanged, [&] { ++announced; });
    grid->palette()->setColor(4, QRGBA(5, 5, 5, 255));
    QCOMPARE(announced, 1);
    QCOMPARE(pal->foregroundWidget()->toolTip(), QStringLiteral("Foreground color"));
    QCOMPARE(pal->backgroundWidget()->toolTip(), QStringLiteral("Background color"));
}

// The window goes with layers, a selection, undo history and every tool
// used, the selection-move tool current.
void TestImgEdit::destroyedAfterUse()
{
    // Taken as a baseline instead of expecting 0, so layers that live elsewhere do not disturb the
    // result.
    const int before = QImageLayer::liveCount();
    {
        // The inner block ends the fixture's life, and the window's with it, before the count is
        // compared.
        EditorFixture f;
        f.picture(QImageCanvasRGBA, QSize(40, 30), 3);
        f.edit->resize(500, 400);
        f.edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.edit.get(), tq::hangMs));
        QWidget* host = f.render()->hostWidget();
        const QPoint centre(host->width() / 2, host->height() / 2);
        for (int i = 0; i < 9; ++i) {
            f.edit->actionManager()->at(unsigned(i))->trigger();
            // A press, a move by (6, 4) and a release make a short drag, so each tool goes through
            // its whole sequence of mouse events.
            QTest::mousePress(host, Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseMove(host, centre + QPoint(6, 4));
            QTest::mouseRelease(host, Qt::LeftButton, Qt::NoModifier, centre + QPoint(6, 4));
        }
        f.trigger("imgedit_layer_add");
        f.trigger("imgedit_layer_clone");
        f.canvas()->selection()->fromRect(QRect(2, 2, 5, 5));
        // The deletion is undone at once, so the history holds an undone entry when the window is
        // destroyed.
        f.trigger("imgedit_layer_del");
        f.trigger("imgedit_undo");
        f.trigger("imgedit_selmove");
        // Adding, cloning and deleting make three entries, and undoing does not lower the count.
        // More than 3 therefore means that the tools' drags were recorded too.
        QVERIFY(f.undo()->count() > 3);
    }
    // Layers kept alive by the undo history count as well, so one that is not released makes the
    // number higher than before.
    QCOMPARE(QImageLayer::liveCount(), before);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output has
// to be included after it.
QTEST_MAIN(TestImgEdit)
#include "tst_imgedit.moc"
