#include "sprrender.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

void QSprRender::render(QPainter* painter, QPaintEvent* event)
{
    renderOnRaster(painter, event->rect(),
        [this](QPainter* p, const QRect& area) { renderScene(p, area); });
}

void QSprRender::renderScene(QPainter* painter, const QRect& area)
{
    painter->fillRect(area, m_bgBrush);
    const float z = zoomFactor();
    const uchar t = m_zoomIndex > 2 ? uchar(z) : 1;

    if (!m_paused) {
        if (!m_bgImage.isNull())
            renderBackground(painter);
        if (m_onionOn && !m_onionImage.isNull()) {
            painter->setOpacity(m_onionOpacity);
            painter->drawImage(m_rects[QLayerOnion], m_onionImage);
            painter->setOpacity(1);
        }
        if (m_spriteOverGuides)
            renderGuides(painter, z, t);
        renderSprite(painter);
        if (m_boxesOverCrosses)
            renderAxis(painter);
        if (m_renderMode == QRenderAnimation)
            renderCLSNs(painter, t);
        if (!m_boxesOverCrosses)
            renderAxis(painter);
        if (!m_spriteOverGuides)
            renderGuides(painter, z, t);
    }
    if (m_rulersVisible)
        renderRulers(painter);
}


void QSprRender::renderBackground(QPainter* painter)
{
    m_bgDraw.draw(painter, m_rects[QLayerBackground], m_bgImage);
}

void QSprRender::renderSprite(QPainter* painter)
{
    if (!m_sprites || m_image.isNull())
        return;
    const bool indexed = !m_colorTable.isEmpty();
    // The transparent colour is shown by making entry 0 opaque; pixels are
    // never converted, only the colour table of the 8-bit image changes.
    auto plainTable = [&] {
        QVector<QRgb> table = m_colorTable;
        if (m_showTransparent)
            table[0] = table[0] | 0xff000000u;
        return table;
    };

    if (!m_frame) {
        if (indexed)
            m_image.setColorTable(plainTable());
        painter->drawImage(m_rects[QLayerSprite], m_image);
        return;
    }

    const float z = zoomFactor();
    painter->save();
    painter->translate(m_crossPos);
    // In double: the angle and the image axis may be at the int minimum.
    painter->rotate(-double(frameAngle));
    painter->scale(drawnScale(frameScaleX) * double(z), drawnScale(frameScaleY) * double(z));
    painter->translate(-QPointF(m_imageAxis));

    const QPointF origin(0, 0);
    switch (m_frame->blend()) {
    case QBlendAdd:
    case QBlendSub: {
        if (m_showTransparent && indexed) {
            // Only the transparent pixels, in their palette colour.
            QVector<QRgb> inverse = m_colorTable;
            for (QRgb& c : inverse)
                c = (c & 0x00ffffffu) | (QRgb(255 - qAlpha(c)) << 24);
            m_image.setColorTable(inverse);
            painter->drawImage(origin, m_image);
        }
        if (indexed)
            m_image.setColorTable(m_colorTable);
        if (m_frame->blend() == QBlendSub) {
            // Lighten then Difference: max(dst - src, 0) where the sprite is
            // opaque.
            painter->setCompositionMode(QPainter::CompositionMode_Lighten);
            painter->drawImage(origin, m_image);
            painter->setCompositionMode(QPainter::CompositionMode_Difference);
            painter->drawImage(origin, m_image);
            break;
        }
        if (blendDst <= 254) {
            // Darkens what lies under the opaque pixels by dst / 255 first.
            if (indexed) {
                const int d = std::clamp<int>(blendDst, 0, 255);
                QVector<QRgb> dark = m_colorTable;
                for (QRgb& c : dark)
                    c = qRgba(d, d, d, qAlpha(c));
                m_image.setColorTable(dark);
            }
            painter->setCompositionMode(QPainter::CompositionMode_Multiply);
            painter->drawImage(origin, m_image);
            if (indexed)
                m_image.setColorTable(m_colorTable);
        }
        painter->setCompositionMode(QPainter::CompositionMode_Plus);
        painter->setOpacity(double(blendSrc) * 0.00390625);
        painter->drawImage(origin, m_image);
        break;
    }
    default:
        if (indexed)
            m_image.setColorTable(plainTable());
        painter->drawImage(origin, m_image);
        break;
    }
    painter->restore();
}

void QSprRender::renderAxis(QPainter* painter)
{
    if (m_spriteCrossVisible)
        painter->drawImage(m_rects[QLayerSpriteCross], m_spriteCross);
    if (m_animCrossVisible && m_renderMode == QRenderAnimation)
        painter->drawImage(m_rects[QLayerAnimCross], m_animCross);
    if (m_extraCrossVisible)
        painter->drawImage(m_rects[QLayerExtraCross], m_extraCross);
}

void QSprRender::renderGuides(QPainter* painter, float z, uchar t)
{
    if (!m_guidesVisible)
        return;
    QWidget* host = hostWidget();
    const int w = host ? host->width() : 0;
    const int h = host ? host->height() : 0;
    painter->setPen(QPen(QColor(0, 255, 255), roundHalfUp(z), Qt::SolidLine));
    const int y = viewPixel(double(m_crossPos.y()) + double(m_guidePos.y()) * z + double(t / 2));
    painter->drawLine(-t, y, w + t, y);
    const int x = viewPixel(double(m_crossPos.x()) + double(m_guidePos.x()) * z + double(t / 2));
    painter->drawLine(x, -t, x, h + t);
}

namespace {

// A left-ruler label, centred in its box. The band is only 30 pixels wide:
// a label wider than that ("-1200" far above the axis, or any longer one in
// a large font) would be clipped at both ends, its minus sign lost at the
// host's edge, so it is drawn in a font just small enough to fit.
void drawBandLabel(QPainter* painter, const QRect& box, const QString& label)
{
    const int room = box.width() - 2; // a pixel clear of each edge
    const QFont font = painter->font();
    int width = QFontMetrics(font, painter->device()).horizontalAdvance(label);
    if (width <= room) {
        painter->drawText(box, Qt::AlignCenter, label);
        return;
    }
    QFont small = font;
    const bool points = font.pointSizeF() > 0;
    qreal size = points ? font.pointSizeF() : qreal(font.pixelSize());
    // Glyph widths do not scale exactly with the size: shrink until it fits.
    while (width > room && size > 1) {
        size = std::max<qreal>(1, size * qreal(room) / qreal(width) - (points ? 0.25 : 1));
        if (points)
            small.setPointSizeF(size);
        else
            small.setPixelSize(int(size));
        width = QFontMetrics(small, painter->device()).horizontalAdvance(label);
    }
    painter->setFont(small);
    painter->drawText(box, Qt::AlignCenter, label);
    painter->setFont(font);
}

} // namespace

void QSprRender::renderRulers(QPainter* painter)
{
    QWidget* host = hostWidget();
    if (!host)
        return;
    const int W = host->width();
    const int H = host->height();
    painter->fillRect(QRect(QPoint(0, 0), QPoint(29, H - 1)), m_bgTop);
    painter->fillRect(QRect(QPoint(30, 0), QPoint(W - 1, 29)), m_bgTop);
    painter->fillRect(QRect(QPoint(10, 10), QPoint(19, H + 9)), Qt::white);
    painter->fillRect(QRect(QPoint(20, 10), QPoint(W + 9, 19)), Qt::white);

    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    const QPoint step = rulerStep(zoomFactor());
    const int u = step.x();
    const int s = step.y();
    if (s <= 0)
        return;

    // Ticks every s view pixels, a long tick and a label every fifth, the
    // labels counting sprite pixels from the main axis.
    auto ruler = [&](int extent, int cross, bool top) {
        const int n = (extent - 30) / s;
        const int first = ((cross - 30) % s) + 30;
        const int k = (cross - first) / s;
        for (int i = 0; i <= n; ++i) {
            const int p = first + i * s;
            const bool major = (k - i) % 5 == 0;
            const int from = major ? 20 : 24;
            if (top)
                painter->drawLine(p, from, p, 29);
            else
                painter->drawLine(from, p, 29, p);
            if (major && i > 0) {
                const QString label = QStringLiteral("%1").arg((i - k) * u);
                if (top)
                    painter->drawText(QRect(p - 5 * s, 0, 10 * s, 30), Qt::AlignCenter, label);
                else
                    drawBandLabel(painter, QRect(0, p - 5 * s, 30, 10 * s), label);
            }
        }
    };
    ruler(W, m_crossPos.x(), true);
    ruler(H, m_crossPos.y(), false);
}
