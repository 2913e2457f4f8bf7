#pragma once

#include "foundation/pal.h"

#include <QColor>
#include <QDialog>
#include <QImage>

class QActionManager;
class QColorQuantizer;
class QImageWidget;
class QPaletteWidget;
class QPaths;
class QSprites;
class Ui_PalEditor;

// The advanced palette editor: two 256-colour palettes side by side, each with
// an 8-bit image drawn in it. The left side ("Character") shows a sprite of
// the project in one of its palettes, the right side ("Image or palette")
// whatever the user loads. Every colour operation works on the active side.
//
// Palette edits are undone through each palette widget's own history, never
// through the project's undo stack; only the commits reach the project.
// Hue/saturation and RGB adjustments are previews recomputed from basePal
// while their sliders move, until Apply or Reset.
//
// Without sprites (the image editor, or the editor run alone) the project
// controls are hidden and "Commit changes" accepts the dialog, after which
// the caller takes the left palette with getPalette().
class PalEditor : public QDialog
{
    Q_OBJECT

public:
    PalEditor(QWidget* parent, QPaths* paths, QSprites* sprites);
    ~PalEditor() override;

    // Moves the sprite slider and shows that sprite, also when the slider
    // does not move.
    void setSprite(uint n);
    // Moves the palette slider and loads that palette into the left side.
    void setPalette(uint n);
    // Shows `image` on the left (reduced to 8 bits when it is not indexed);
    // a palette given is loaded into the left side as its only history step.
    void setData(QRGBA (*pal)[256], QImage image);
    // The left palette, whichever side is active.
    void getPalette(QRGBA (&out)[256]);

    QActionManager* actionManager() const { return actions; }

signals:
    // "Commit sprite changes": the active image as shown. While it runs, the
    // archive's index() is the sprite shown. Connect directly: the image
    // lives only during the emission.
    void setSprite(QImage& image);
    // "Save as group/index...": the active palette's colours. The pointer
    // is valid only during the emission, so connect directly and copy.
    void setPalette(QRGBPal* pal);

public slots:
    void activeChar(bool checked);
    void activeImgPal(bool checked);
    void setCor1(ushort index);
    void setCor2(ushort index);
    // Opens a palette file (hides QDialog::open, which this dialog never uses:
    // callers run it with exec()).
    void open() override;
    void save();
    void zoomOut();
    void zoomIn();
    void openImg();
    void saveImg();
    void swPos();
    void grad();
    void setCor();
    void delDupl();
    void addDiff();
    void optPal();
    void autoOrg();
    void grayScale();
    void genPal();
    void insPal();
    void undo();
    void redo();
    void adaptImg();
    void invertAll();
    void saveGrpIdx();
    void commChanges();
    void commSprChanges();
    void maskToggled(bool on);
    void maskCl();
    void effectApply();
    void resetEffect(bool hue = true, bool rgb = true);
    void hueSatChanged(int value);
    void hueSatNo() { resetEffect(true, false); }
    void hueSatYes();
    void rgbChanged(int value);
    void rgbNo() { resetEffect(false, true); }
    void rgbYes();
    void selToLeft();
    void selToRight();
    void corToLeft();
    void corToRight();
    void colorClicked(uchar index, bool left);
    void pal1SelChanged();
    void pal2SelChanged();
    void pal1Changed();
    void pal2Changed();
    void imgSelChanged(int n);
    void palSelChanged(int n);

private:
    // The quantiser's colour table into the active side's palette.
    void takeColors(QColorQuantizer& quantizer);
    // Shows pal on the active image, with the selected entries in the mask
    // colour while the mask is on. Without the mask it redraws only when
    // forced. The palette itself never changes.
    void updateMask(QRGBA (&pal)[256], bool force);
    // An 8-bit indexed copy of image, quantised to 256 colours; the colours
    // become the active palette (one history step), whichever side the image
    // is meant for.
    QImage force8Bit(const QImage& image);
    QString palPath() const;
    QString imgPath() const;
    QString folderFor(const char* key) const;
    void storeFolder(const char* key, const QString& file);
    // Copies `colours` into a palette widget without a history step.
    static void loadQuietly(QPaletteWidget* widget, const QRGBA* colours);
    void selectionChanged(QPaletteWidget* side);
    void transferColours(QPaletteWidget* from, QPaletteWidget* to);
    void setSliders(bool hue, bool rgb);
    void reportUnwritten(const QString& title, const QStringList& files);

    Ui_PalEditor* ui;
    QPaths* paths;
    QSprites* sprites;
    bool effectsOn = true;
    bool hueSatOn = false;
    bool rgbOn = false;
    QPaletteWidget* pal1;
    QPaletteWidget* pal2;
    QPaletteWidget* currPal;
    QImageWidget* img1;
    QImageWidget* img2;
    QImageWidget* currImg;
    QRGBA basePal[256];
    QActionManager* actions;
    QColor maskColor;
    QColor gradStart;
    QColor gradEnd;
};
