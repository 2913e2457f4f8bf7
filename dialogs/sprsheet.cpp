/*
 * Shows a sprite sheet, finds the separate sprites on it and cuts them out. Opening a file gives
 * the image to the renderer; detection stores the rectangles there and the image's cache key in
 * detectedOn. sprites() cuts only while the shown image still has that key, so each newly opened
 * sheet needs a detection of its own.
 */
#include "sprsheet.h"

#include "foundation/configman.h"
#include "foundation/iconman.h"
#include "foundation/stddialogs.h"
#include "foundation/trunit.h"
#include "fulltable.h"
#include "mugen/image.h"
#include "mugen/image_ops.h"
#include "ui_sprsheet.h"

SprSheetDlg::SprSheetDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_SprSheetDlg)
{
    ui->setupUi(this);
    // Without an icon the zoom buttons would be blank.
    if (iconMan) {
        ui->zplus->setIcon(iconMan->icon(QStringLiteral("view_zoomin")));
        ui->zminus->setIcon(iconMan->icon(QStringLiteral("view_zoomout")));
    }
    const bool openGL
        = configMan && configMan->settings.value(QStringLiteral("use_opengl")).toBool();
    // Both kinds of view draw through the same renderer. The setting is read once, so a change to
    // it takes effect with the next dialog.
    if (openGL)
        host = new QOGLRenderWidget(&render, this);
    else
        host = new QRenderWidget(&render, this);
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->verticalLayout->addWidget(host);
}

SprSheetDlg::~SprSheetDlg()
{
    delete ui;
    // The view forwards its events to the renderer, which goes before the
    // dialog's children would.
    delete host;
}

QList<QImage> SprSheetDlg::sprites() const
{
    QList<QImage> found;
    const QImage sheet = render.image();
    if (sheet.isNull() || sheet.cacheKey() != detectedOn)
        return found;
    for (const QRect& r : render.rects)
        found << sheet.copy(r);
    return found;
}

void SprSheetDlg::on_open_clicked()
{
    // The entry covering all three formats comes first, which makes it the one initially selected.
    const QString filter = QTranslationUnit::trText(429) + QStringLiteral(" (*.pcx *.png *.bmp);;")
        + QStringLiteral("Personal Computer eXchange (*.pcx);;Portable Network Graphic (*.png);;"
                         "Bitmap (*.bmp)");
    const QString file
        = QStdDialogs::getOpenFileName(this, tr("Open sprite sheet"), QString(), filter);
    if (file.isEmpty())
        return;
    render.setImage(withFullColorTable(loadImage(file)));
}

void SprSheetDlg::on_autoDet_clicked()
{
    const QImage image = render.image();
    if (image.isNull())
        return;
    // The rectangles are written straight into the renderer's field, so the view has to be told to
    // repaint.
    render.rects = extractSpriteSheet(image);
    detectedOn = image.cacheKey();
    if (QWidget* w = render.hostWidget())
        w->update();
}

void SprSheetDlg::on_selTool_toggled(bool)
{
}

void SprSheetDlg::on_zplus_clicked()
{
    render.addZoom();
}

void SprSheetDlg::on_zminus_clicked()
{
    render.subZoom();
}
