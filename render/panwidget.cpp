#include "panwidget.h"

#include <QPainter>
#include <QStyleOption>

QPanelWidget::QPanelWidget(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
{
    setContentsMargins(2, 30, 2, 2);
}

void QPanelWidget::setTitleMetric(int top, int height)
{
    m_titleTop = top;
    m_titleHeight = height;
}

void QPanelWidget::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void QPanelWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A plain QWidget subclass draws no style-sheet background unless it asks
    // the style to, so panels could not be styled otherwise.
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);

    QFont font = p.font();
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(palette().color(QPalette::Active, QPalette::Dark));
    p.drawText(QRect(0, m_titleTop, width(), m_titleHeight), Qt::AlignHCenter | Qt::AlignVCenter,
        m_title);
}
