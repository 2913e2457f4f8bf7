#pragma once

#include <QString>
#include <QWidget>

// The container of a side panel: paints a bold title into a band at its top
// and keeps a layout placed in it below that band (top margin 30). The band's
// place comes from the active preset through setTitleMetric.
class QPanelWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QPanelWidget(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    int titleTop() const { return m_titleTop; }
    int titleHeight() const { return m_titleHeight; }
    // No repaint: the caller applies a whole preset and the panel is shown
    // or relaid out afterwards.
    void setTitleMetric(int top, int height);

public slots:
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    int m_titleTop = 0;
    int m_titleHeight = 0;
};
