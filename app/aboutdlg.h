#pragma once

#include <QDialog>

class Ui_AboutDlg;

// The About box: product, version, rights, acknowledgements and the legal
// notice.
class AboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDlg(QWidget* parent);
    ~AboutDlg() override;

    static QString version() { return QStringLiteral("3.0.2000.2013"); }

private:
    Ui_AboutDlg* ui;
};
