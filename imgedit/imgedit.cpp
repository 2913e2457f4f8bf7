/*
 * Builds the image editor window and keeps its layer list, layer controls, tools and menus in step
 * with the canvas, which is reached through the render object. A newly selected row leads through
 * layerChanged to showLayer, which makes that layer active and loads its blend mode and opacity
 * into the controls while uiReady is false. Commands that alter the list make a row current and
 * then call followSelection, which covers the case where no selection signal came. Tool actions
 * carry their type as data, which toolChanged hands to the render object.
 */
#include "imgedit.h"

#include "imgeditpal.h"
#include "imgrender.h"
#include "render/palwidget.h"
#include "render/renderwidget.h"
#include "ui_imgedit.h"

#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMenu>

namespace {

// The scope of every action: all editors, so the keys work whatever editor
// the action manager was told of.
const int allEditors[] = { QActionInfo::AllEditors, -1 };

// Entries are paired by position with the toolActions array in the constructor, so both must keep
// the same order and length. The type ends up in the action's data, where toolChanged reads it.
struct ToolEntry {
    const char* key;
    QTranslationID text;
    QImageToolType type;
    const char* keys;
};

// In tool bar order; the remap pen comes before the eraser there.
const ToolEntry toolTable[] = {
    { "imgedit_canvasmove", 379, CanvasMove, "M" },
    { "imgedit_selmove", 380, SelMove, "V" },
    { "imgedit_rectsel", 381, RectSel, "S" },
    { "imgedit_freesel", 382, PenSel, "F" },
    { "imgedit_picker", 383, Picker, "C" },
    { "imgedit_pen", 384, Pen, "P" },
    { "imgedit_remap_pen", 386, Replace, "R" },
    { "imgedit_eraser", 385, Eraser, "E" },
    { "imgedit_paintbucket", 387, FloodFill, "B" },
};

// The default keys of the menu actions; the window's keys are never loaded
// from or saved to the shortcut file.
const struct {
    // Must be spelt exactly as in createActions, because the shortcut is assigned by looking the
    // action up under this name. An action without an entry here, such as imgedit_view_center,
    // gets no key from this table.
    const char* key;
    const char* keys;
} menuKeys[] = {
    { "imgedit_new", "Ctrl+N" },
    { "imgedit_open_file", "Ctrl+O" },
    { "imgedit_open_prev", "Ctrl+Shift+Left" },
    { "imgedit_open_next", "Ctrl+Shift+Right" },
    { "imgedit_save", "Ctrl+S" },
    { "imgedit_save_file", "Ctrl+Shift+S" },
    { "imgedit_undo", "Ctrl+Z" },
    { "imgedit_redo", "Ctrl+Y" },
    { "imgedit_cut", "Ctrl+X" },
    { "imgedit_copy", "Ctrl+C" },
    { "imgedit_paste", "Ctrl+V" },
    { "imgedit_view_original", "Ctrl+Shift+O" },
    { "imgedit_zoom_actual", "Ctrl+0" },
    { "imgedit_zoom_out", "Ctrl+-" },
    { "imgedit_zoom_in", "Ctrl++" },
    { "imgedit_image_properties", "Ctrl+P" },
    { "imgedit_image_resize", "Ctrl+Shift+R" },
    { "imgedit_image_rotate", "Ctrl+R" },
    { "imgedit_image_crop", "Ctrl+Shift+C" },
    { "imgedit_layer_add", "Ctrl+A" },
    { "imgedit_layer_del", "Ctrl+Del" },
    { "imgedit_layer_clone", "Ctrl+D" },
};

} // namespace

// The order follows the dependencies: the palette needs its widget, the render object needs the
// palette, and the layer list needs the canvas that comes with the render object. Shortcuts come
// after createActions because they are assigned to actions that must already be registered.
ImgEdit::ImgEdit(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui_ImgEdit)
    , actions(this)
    , toolGroup(this)
{
    ui->setupUi(this);
    fillBlending();

    // The controls are connected only now: filling them above must not reach
    // a layer.
    connect(ui->blending, &QComboBox::currentIndexChanged, this, &ImgEdit::layerBlending);
    connect(ui->opacity, &QSpinBox::valueChanged, this, &ImgEdit::layerOpacity);
    // These two signals carry a layer's values to the controls, whose own change signals then call
    // layerBlending and layerOpacity. That echo is why showLayer lowers uiReady around them.
    connect(this, &ImgEdit::setLayerBlending, ui->blending, &QComboBox::setCurrentIndex);
    connect(this, &ImgEdit::setLayerOpacity, ui->opacity, &QSpinBox::setValue);

    paletteWidget = new QPaletteWidget(ui->palDockWid);
    paletteWidget->setGeometry(0, 0, 192, 192);
    palette = new ImgEditPalette(paletteWidget);
    palette->setBackground(0);
    palette->setForeground(255);

    render = new QImageRender(palette);
    renderWidget = new QRenderWidget(render, this);
    renderWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->horizontalLayout->addWidget(renderWidget);

    // The selection model exists only once the list has its model.
    ui->layersList->setModel(canvas()->layers());
    // setModel gives the view a new selection model, so a later setModel call would need this
    // connection made again.
    connect(ui->layersList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &ImgEdit::layerChanged);

    // Same order as toolTable, since index i picks the table entry and the member together. A new
    // tool has to be added to both, and the count of 9 in the two loops raised.
    QAction** toolActions[] = { &toolCanvasMove, &toolSelMove, &toolRectSel, &toolFreeSel,
        &toolPicker, &toolPen, &toolRemapPen, &toolEraser, &toolPaintBucket };
    for (int i = 0; i < 9; ++i) {
        // No slot is passed: a tool action reports through toolGroup, whose triggered signal is
        // connected below.
        QAction* action = actions.add(
            allEditors, QLatin1String(toolTable[i].key), toolTable[i].text, true);
        // A QActionGroup is exclusive by default, so checking one tool unchecks the previous one.
        toolGroup.addAction(action);
        ui->toolBar->addAction(action);
        *toolActions[i] = action;
    }

    ui->toolBar->addSeparator();
    ui->toolBar->addWidget(palette->foregroundWidget());
    ui->toolBar->addWidget(palette->backgroundWidget());
    ui->toolBar->addSeparator();
    auto* options = new QWidget(ui->toolBar);
    options->setLayout(render->toolsLayout());
    ui->toolBar->addWidget(options);
    render->initTools();

    connect(&toolGroup, &QActionGroup::triggered, this, &ImgEdit::toolChanged);

    createActions();

    // Has to happen before the first toolChanged call below, which reads the type back from the
    // action.
    for (int i = 0; i < 9; ++i)
        (*toolActions[i])->setData(int(toolTable[i].type));

    viewOriginal->setChecked(false);
    viewOrig(false);
    toolCanvasMove->setChecked(true);
    // setChecked does not emit triggered, the signal the group passes on, so the starting tool is
    // put into effect by a direct call.
    toolChanged(toolCanvasMove);

    for (const ToolEntry& entry : toolTable)
        actions.setShortcut(actions[QLatin1String(entry.key)], QKeySequence(entry.keys));
    // Runs after createActions, which registers the names looked up here.
    for (const auto& entry : menuKeys)
        actions.setShortcut(actions[QLatin1String(entry.key)], QKeySequence(entry.keys));
    // A new manager knows no editor, and in none of them does a key fire.
    actions.editorSwitched(QActionInfo::AllEditors);

    // Connected last, so format changes made while the window is being built do not reach
    // fmtChanged.
    connect(canvas(), &QImageCanvas::formatChanged, this, &ImgEdit::fmtChanged);
}

// Registers each menu command with the action manager and puts it in its menu; the order of the
// calls is the order of the items. The slots are given as SLOT() strings, which the compiler does
// not check, so renaming a slot means changing its string here too.
void ImgEdit::createActions()
{
    // Returns the action so that a caller can keep it, as is done for viewOriginal.
    auto add = [this](QMenu* menu, const char* key, QTranslationID id, const char* slot,
                   bool checkable = false) {
        QAction* action = actions.add(allEditors, QLatin1String(key), id, checkable, this, slot);
        menu->addAction(action);
        return action;
    };

    // The submenus get no title here; retranslate() sets it, so that it follows the language.
    openMenu = new QMenu(ui->menuFile);
    add(openMenu, "imgedit_open_file", 389, SLOT(fileOpen()));
    add(openMenu, "imgedit_open_prev", 391, SLOT(fileOpenPrev()));
    add(openMenu, "imgedit_open_next", 392, SLOT(fileOpenNext()));
    add(openMenu, "imgedit_open_grp", 390, SLOT(fileOpenGrp()));
    saveAsMenu = new QMenu(ui->menuFile);
    add(saveAsMenu, "imgedit_save_file", 394, SLOT(fileSaveAs()));
    add(saveAsMenu, "imgedit_save_sprnew", 396, SLOT(fileSaveSprNew()));
    add(saveAsMenu, "imgedit_save_sprgrp", 395, SLOT(fileSaveSprGrp()));
    // The two submenus are filled above but attached only around here, which gives the order New,
    // Open from, Save, Save as.
    add(ui->menuFile, "imgedit_new", 388, SLOT(fileNew()));
    ui->menuFile->addMenu(openMenu);
    add(ui->menuFile, "imgedit_save", 393, SLOT(fileSave()));
    ui->menuFile->addMenu(saveAsMenu);

    add(ui->menuEdit, "imgedit_undo", 397, SLOT(editUndo()));
    add(ui->menuEdit, "imgedit_redo", 398, SLOT(editRedo()));
    ui->menuEdit->addSeparator();
    add(ui->menuEdit, "imgedit_cut", 399, SLOT(editCut()));
    add(ui->menuEdit, "imgedit_copy", 400, SLOT(editCopy()));
    add(ui->menuEdit, "imgedit_paste", 401, SLOT(editPaste()));

    // The only checkable command here: its slot takes the checked state as a bool. The action is
    // kept because the constructor sets its starting state.
    viewOriginal = add(ui->menuView, "imgedit_view_original", 402, SLOT(viewOrig(bool)), true);
    add(ui->menuView, "imgedit_view_center", 403, SLOT(viewCenter()));
    ui->menuView->addSeparator();
    add(ui->menuView, "imgedit_zoom_actual", 406, SLOT(viewZoomActual()));
    add(ui->menuView, "imgedit_zoom_out", 405, SLOT(viewZoomOut()));
    add(ui->menuView, "imgedit_zoom_in", 404, SLOT(viewZoomIn()));

    rotationMenu = new QMenu(ui->menuImage);
    add(rotationMenu, "imgedit_image_rotate", 409, SLOT(imgRotate()));
    add(rotationMenu, "imgedit_image_fliph", 410, SLOT(imgFlipH()));
    add(rotationMenu, "imgedit_image_flipv", 411, SLOT(imgFlipV()));
    add(ui->menuImage, "imgedit_image_properties", 407, SLOT(imgProps()));
    add(ui->menuImage, "imgedit_image_resize", 408, SLOT(imgSize()));
    ui->menuImage->addMenu(rotationMenu);
    add(ui->menuImage, "imgedit_image_crop", 412, SLOT(imgCrop()));

    add(ui->menuSelect, "imgedit_select_all", 413, SLOT(selAll()));
    add(ui->menuSelect, "imgedit_select_none", 414, SLOT(selNone()));
    add(ui->menuSelect, "imgedit_select_invert", 415, SLOT(selInv()));

    add(ui->menuLayer, "imgedit_layer_add", 416, SLOT(layerAdd()));
    add(ui->menuLayer, "imgedit_layer_addspr", 417, SLOT(layerAddSpr()));
    add(ui->menuLayer, "imgedit_layer_del", 418, SLOT(layerDel()));
    add(ui->menuLayer, "imgedit_layer_clone", 419, SLOT(layerClone()));
    ui->menuLayer->addSeparator();
    add(ui->menuLayer, "imgedit_layer_mergevis", 420, SLOT(layerMergeVis()));
    add(ui->menuLayer, "imgedit_layer_mergeall", 421, SLOT(layerMergeAll()));

    add(ui->menuPalette, "imgedit_palette_new", 422, SLOT(palNew()));
    add(ui->menuPalette, "imgedit_palette_open", 423, SLOT(palOpen()));
    add(ui->menuPalette, "imgedit_palette_save", 424, SLOT(palSave()));
    add(ui->menuPalette, "imgedit_palette_edit", 425, SLOT(palEdit()));
}

// Takes things down in the reverse order of their making: the widget was built on the render
// object, and the render object on the palette. The selection model is disconnected first, so that
// dropping the list's model cannot call layerChanged during the teardown.
ImgEdit::~ImgEdit()
{
    // The list shows the canvas's layers and the host draws through the
    // view: both let go of them before the view (and its canvas) goes.
    if (QItemSelectionModel* selection = ui->layersList->selectionModel())
        selection->disconnect(this);
    ui->layersList->setModel(nullptr);
    delete renderWidget;
    renderWidget = nullptr;
    delete render;
    render = nullptr;
    delete palette;
    palette = nullptr;
    // Frees only the structure of pointers; the widgets are children of the window and go with its
    // base class.
    delete ui;
}

// The order is a contract with blendIndex and blendMode: after "Normal", the items follow Qt's
// composition modes from Plus to Exclusion without a gap. An item moved or inserted out of that
// order would select the wrong mode.
void ImgEdit::fillBlending()
{
    ui->blending->clear();
    ui->blending->insertItems(0,
        { tr("Normal"), tr("Add"), tr("Multiply"), tr("Screen"), tr("Overlay"), tr("Darken"),
            tr("Lighten"), tr("Color Dodge"), tr("Color Burn"), tr("Hard Light"),
            tr("Soft Light"), tr("Difference"), tr("Exclusion") });
}

void ImgEdit::retranslate()
{
    // Refilling the blend items moves the combo to "Normal", which must not
    // reach the active layer.
    uiReady = false;
    // Sets the texts that come from the form. The blend items, the actions and the three submenu
    // titles are made in code, so each is renewed separately below.
    ui->retranslateUi(this);
    fillBlending();
    uiReady = true;
    actions.retranslate();
    openMenu->setTitle(tr("Open from"));
    saveAsMenu->setTitle(tr("Save as"));
    rotationMenu->setTitle(tr("Rotation"));
}

void ImgEdit::iconsChanged()
{
    actions.applyIconSet(QString(), false);
}

// Usable only while render exists, from its creation in the constructor to its deletion in the
// destructor.
QImageCanvas* ImgEdit::canvas() const
{
    return render->canvas();
}

// Does nothing for a null action or for a type outside CanvasMove to FloodFill. That test relies
// on the two being the lowest and highest tool types.
void ImgEdit::toolChanged(QAction* tool)
{
    if (!tool)
        return;
    const int type = tool->data().toInt();
    if (type < CanvasMove || type > FloodFill)
        return;
    render->setCurrentTool(QImageToolType(type));
    // Comes after setCurrentTool, so that the palette is given the new tool and not the one
    // before.
    palette->setTool(render->currentTool());
}

// Turns a mode into its row in the blend box. SourceOver is row 0, and the rest are shifted by 11:
// Plus, which is 12, gives 1, and Exclusion, which is 23, gives 12. The modes from 1 to 11 have no
// item in the box.
int ImgEdit::blendIndex(QPainter::CompositionMode mode)
{
    return mode == QPainter::CompositionMode_SourceOver ? 0 : int(mode) - 11;
}

// The inverse of blendIndex, for rows 0 to 12: row 3 gives 14, which is Screen.
QPainter::CompositionMode ImgEdit::blendMode(int index)
{
    return index == 0 ? QPainter::CompositionMode_SourceOver
                      : QPainter::CompositionMode(index + 11);
}

// ---------------------------------------------------------------------------
// Layer list

void ImgEdit::makeRowCurrent(int row)
{
    // Reaches layerChanged only if the selection really changes. If the row is already selected no
    // signal comes, which is why the commands call followSelection afterwards.
    ui->layersList->setCurrentIndex(canvas()->layers()->index(row, 0));
}

// Needs a layer that is not null. The signals are delivered directly, so the controls have already
// changed when uiReady is raised again; without the flag, showing a layer would look like the user
// editing it.
void ImgEdit::showLayer(QImageLayer* layer)
{
    render->setActiveLayer(layer);
    uiReady = false;
    emit setLayerBlending(blendIndex(layer->blendMode()));
    // The layer keeps opacity as a fraction and the box shows percent, so 0.5 appears as 50.
    emit setLayerOpacity(int(layer->opacity() * 100));
    uiReady = true;
}

void ImgEdit::layerChanged(const QItemSelection& selected, const QItemSelection&)
{
    QImageLayers* layers = canvas()->layers();
    // Holds only the rows newly selected by this change, so it is empty when a row was merely
    // deselected or removed.
    const QModelIndexList rows = selected.indexes();
    if (!rows.isEmpty()) {
        const int row = rows.first().row();
        if (row >= 0 && row < layers->count())
            showLayer(layers->at(unsigned(row)));
        return;
    }
    // The layer that was active may be leaving the list. It goes first, so
    // that the top row made current below is the one left active.
    render->setActiveLayer(nullptr);
    // Selecting the row calls this method again, now with a selected row, and that inner call
    // shows the layer.
    if (layers->count() > 0)
        makeRowCurrent(0);
}

// Brings the active layer into line with the selected row when the list has changed under an
// unchanged selection. It does nothing for an empty list or when the two already agree, so it may
// be called after any list change.
void ImgEdit::followSelection()
{
    QImageLayers* layers = canvas()->layers();
    if (layers->count() == 0)
        return;
    QItemSelectionModel* selection = ui->layersList->selectionModel();
    QModelIndexList rows = selection->selectedIndexes();
    if (rows.isEmpty()) {
        // An undone addition or a redone deletion takes the selected row
        // with it: the top row takes over.
        makeRowCurrent(0);
        rows = selection->selectedIndexes();
        if (rows.isEmpty())
            return;
    }
    const int row = rows.first().row();
    // Compares layers, not rows, because a different layer can come to lie at the same row number.
    if (row >= 0 && row < layers->count() && layers->at(unsigned(row)) != canvas()->activeLayer())
        showLayer(layers->at(unsigned(row)));
}

void ImgEdit::layerAdd()
{
    QImageLayer* layer = canvas()->newRasterLayer(nullptr);
    // Named after the layer has joined the list, so the count includes it: the third layer becomes
    // "Layer 3". Passing false keeps the name from becoming an undo step of its own.
    layer->setName(tr("Layer %1").arg(canvas()->layers()->count()), false);
    // New layers go on top, which is row 0.
    makeRowCurrent(0);
    followSelection();
}

void ImgEdit::layerDel()
{
    QImageLayers* layers = canvas()->layers();
    // The last layer is never deleted, so the canvas keeps at least one to draw on.
    if (QImageLayer* active = canvas()->activeLayer(); active && layers->count() > 1) {
        // Removed with an undo record, which holds a reference and so keeps the layer alive to be
        // restored.
        layers->remove(active, true);
        makeRowCurrent(0);
        followSelection();
    }
    renderWidget->repaint();
}

void ImgEdit::layerClone()
{
    QImageLayer* active = canvas()->activeLayer();
    if (!active)
        return;
    // Inserting at the active layer's own row puts the copy directly above it: for row 2 the copy
    // takes row 2 and the original moves to row 3.
    const int row = active->index();
    QImageLayer* copy = active->duplicate();
    copy->setName(tr("%1 copy").arg(active->name()), false);
    // With undo the list takes over the reference that duplicate() created, so it is not released
    // here.
    canvas()->layers()->insert(copy, row, true);
    makeRowCurrent(row);
    followSelection();
}

// Flattens the visible layers into one new top layer. With all set, hidden layers are removed too,
// although their pixels are not part of the result.
void ImgEdit::mergeLayers(bool all)
{
    QImageCanvas* c = canvas();
    QImageLayers* layers = c->layers();
    // The macro turns the removals and the addition into one undo step.
    c->undoStack()->beginMacro(all ? QStringLiteral("mergeAll") : QStringLiteral("mergeVisible"));
    QString name;
    // Has to come before the removals, since it reads the layers that are about to go.
    QImage merged = c->mergeLayers(&name);
    // Runs from the bottom up, so that a removal does not shift the rows still to be visited. With
    // rows 0 and 2 of three visible, row 2 goes, then row 0, and the hidden layer stays below the
    // merged one.
    for (int row = layers->count() - 1; row >= 0; --row)
        if (all || layers->at(unsigned(row))->visible())
            layers->remove(unsigned(row), true);
    c->newRasterLayer(&merged)->setName(name, false);
    c->undoStack()->endMacro();
    makeRowCurrent(0);
    followSelection();
}

void ImgEdit::layerMergeVis()
{
    mergeLayers(false);
}

void ImgEdit::layerMergeAll()
{
    mergeLayers(true);
}
