#pragma once

#include "foundation/pal.h"
#include "managers/actionman.h"

#include <QActionGroup>
#include <QImage>
#include <QItemSelection>
#include <QMainWindow>
#include <QPainter>
#include <QPoint>
#include <QString>

class ImgEditPalette;
class QAction;
class QCloseEvent;
class QShowEvent;
class QSprites;
class QImageCanvas;
class QImageLayer;
class QImageRender;
class QMenu;
class QPaletteWidget;
class QRenderWidget;
class Ui_ImgEdit;

// The window of the layered pixel editor: nine tools on a tool bar, seven
// menus, the view in the centre and the layer and palette docks. It owns the
// view (which owns the canvas and the tools), the editor palette over its
// grid, and an action manager of its own whose keys work in this window
// alone and are never read from or written to the shortcut file.
class ImgEdit : public QMainWindow
{
    Q_OBJECT

public:
    explicit ImgEdit(QWidget* parent = nullptr);
    ~ImgEdit() override;

    void retranslate();
    void iconsChanged();

    // Adds the image as a new top layer in the canvas format, the canvas
    // growing to take a larger one, all in one undo step; a null image adds
    // nothing.
    void newImgLayer(QImage image, QString name);
    // Makes the image the whole picture, one layer named `name`, the canvas
    // format and palette following it, with a fresh undo history. False, with
    // nothing changed, for a null image or one too large for a canvas.
    bool setImage(QImage& image, const QString& name);
    // A blank picture ("Background"); forgets the axis, the group extent and
    // the file Save would write. False, after a warning and with nothing
    // changed, for a size no canvas can take.
    bool newImage(unsigned int width, unsigned int height, QImage::Format format);

    // Whether the layers are to follow new colours; asked on an indexed
    // canvas only.
    bool adaptPal();
    // Gives every pixel of an indexed canvas the entry of `palette` nearest to
    // its colour in the editor palette, which still holds the old colours.
    // The old indices would garble the layers, so the undo history goes too.
    void palChanging(QRGBA (&palette)[256]);

    QImageRender* renderer() const { return render; }
    ImgEditPalette* editorPalette() const { return palette; }
    QActionManager* actionManager() { return &actions; }
    QPoint spriteAxis() const { return axis; }
    // The axis of the picture being edited; the image commands move it with
    // the pixels.
    void setSpriteAxis(QPoint point) { axis = point; }
    bool isSpriteMode() const { return spriteMode; }
    const QString& currentFileName() const { return fileName; }
    bool isUiReady() const { return uiReady; }

    // The layer dock's blend item of a composition mode, and back: 0 is
    // SourceOver, 1 to 12 the modes Plus to Exclusion.
    static int blendIndex(QPainter::CompositionMode mode);
    static QPainter::CompositionMode blendMode(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

signals:
    void setSprite(QImage& image);
    void closed();
    void setLayerBlending(int index);
    void setLayerOpacity(int value);

private slots:
    void fmtChanged();
    void toolChanged(QAction* tool);
    void layerChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void fileNew();
    void fileOpen();
    void fileOpenGrp();
    void fileOpenPrev();
    void fileOpenNext();
    void fileSave();
    void fileSaveAs();
    void fileSaveSprGrp();
    void fileSaveSprNew();
    void editUndo();
    void editRedo();
    void editCut();
    void editCopy();
    void editPaste();
    void viewOrig(bool checked);
    void viewCenter();
    void viewZoomActual();
    void viewZoomOut();
    void viewZoomIn();
    void selAll();
    void selNone();
    void selInv();
    void imgProps();
    void imgSize();
    void imgRotate();
    void imgFlipH();
    void imgFlipV();
    void imgCrop();
    void layerBlending(int index);
    void layerOpacity(int value);
    void layerAdd();
    void layerAddSpr();
    void layerDel();
    void layerClone();
    void layerMergeVis();
    void layerMergeAll();
    void palNew();
    void palOpen();
    void palSave();
    void palEdit();

private:
    void createActions();
    // The blend items, in the current language; the combo shows "Normal".
    void fillBlending();
    QImageCanvas* canvas() const;
    // Selects the row, which activates its layer through layerChanged.
    void makeRowCurrent(int row);
    // The layer becomes the active one and the dock controls show its blend
    // mode and opacity, without recording anything.
    void showLayer(QImageLayer* layer);
    // Removing rows empties the selection, which leaves no layer active, and
    // selecting a row that is already selected tells nobody: after every
    // change of the list a row is selected again while layers remain, and
    // the selected row's layer is made active.
    void followSelection();
    // The active layer when it is shown; Cut and Copy work on nothing else.
    QImageLayer* visibleActiveLayer() const;
    // The background index, or its colour on an RGBA canvas.
    uint backgroundValue() const;
    // The active layer's selected pixels over the background, canvas-sized.
    QImage clipboardImage(const QImageLayer* layer) const;
    void mergeLayers(bool all);
    void flip(bool horizontal);
    // The current project's archive; null without one.
    static QSprites* archive();
    // The archive's current sprite as the picture, or a blank one.
    void loadCurrentSprite();
    // The sprite at the position as the picture (the axis its own); false
    // when it has no image or the canvas cannot take it.
    bool openSprite(int position);
    // The colours become the editor palette; with `refresh` the swatches and
    // the grid's mark follow.
    void setEditorPalette(const QRGBA* colours, bool refresh);
    void refreshColours();
    // Replaces the editor palette after the question, then redraws.
    void installPalette(QRGBA (&colours)[256], bool adapt);
    void selectFirstRow();

    Ui_ImgEdit* ui;
    QActionManager actions;
    QActionGroup toolGroup;
    QAction* toolCanvasMove = nullptr;
    QAction* toolSelMove = nullptr;
    QAction* toolRectSel = nullptr;
    QAction* toolFreeSel = nullptr;
    QAction* toolPicker = nullptr;
    QAction* toolPen = nullptr;
    QAction* toolRemapPen = nullptr;
    QAction* toolEraser = nullptr;
    QAction* toolPaintBucket = nullptr;
    QAction* viewOriginal = nullptr;
    QMenu* openMenu = nullptr;
    QMenu* saveAsMenu = nullptr;
    QMenu* rotationMenu = nullptr;
    QPaletteWidget* paletteWidget = nullptr;
    QRenderWidget* renderWidget = nullptr;
    QImageRender* render = nullptr;
    ImgEditPalette* palette = nullptr;
    bool uiReady = true;
    bool spriteMode = false;
    QString fileName;
    QPoint axis;
    QPoint extent;
};
