#pragma once

#include "app/intf_class.h"

#include <QDialog>
#include <QMap>

namespace Ui {
class FindDlgMlt;
}

// The window "Find/Replace (multi-line)": search and replacement texts that
// may span lines. It searches nothing itself; its requests go, as signals, to
// the current editor's find and replace. It lives for the whole run and
// closing it only hides it.
class FindDlgMlt : public QDialog
{
    Q_OBJECT
public:
    explicit FindDlgMlt(QWidget* parent = nullptr);
    ~FindDlgMlt() override;

    // Where the window was when it was last closed; (0, 0) before.
    QPoint closedAt() const { return QPoint(lastX, lastY); }

public slots:
    void retranslate();

signals:
    void find(const QString& text, const QMap<QQuickFindOption, bool>& options);
    void replace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_pushButton_4_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_6_clicked();
    void on_pushButton_clicked();

private:
    // Case always; backward only when asked (a forward request carries no
    // backward key). Regular expression and circular are never sent.
    QMap<QQuickFindOption, bool> options(bool backward) const;
    // After every request: to the front, the find text selected for typing.
    void refocus();

    Ui::FindDlgMlt* form;
    int lastX = 0;
    int lastY = 0;
};
