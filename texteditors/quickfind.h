#pragma once

#include "app/intf_class.h"

#include <QMap>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;

// The one-line find and replace bar below the workspaces. It only gathers the
// request: the controller passes its signals to the current editor. The
// option buttons keep their state across runs through the configuration.
class QQuickFind : public QWidget
{
    Q_OBJECT
public:
    explicit QQuickFind(QWidget* parent = nullptr);
    ~QQuickFind() override;

public slots:
    void activate();
    void iconsChanged();
    void retranslate();

signals:
    void doFind(const QString& text, const QMap<QQuickFindOption, bool>& options);
    void doReplace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void find();
    void replace();
    void replaceAll();

private:
    QMap<QQuickFindOption, bool> options() const;

    QToolButton* optionButtons[4];
    QLineEdit* findEdit;
    QLineEdit* replaceEdit;
    QPushButton* findButton;
    QPushButton* replaceButton;
    QPushButton* replaceAllButton;
    QToolButton* closeButton;
};
