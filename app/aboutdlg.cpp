#include "app/aboutdlg.h"

#include "ui_aboutdlg.h"

// The button pictures and the logo live in this static library's resources,
// registered on first use. Q_INIT_RESOURCE declares a global function, so
// this stays outside any namespace.
static void initAppResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(done);
}

AboutDlg::AboutDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_AboutDlg)
{
    initAppResources();
    ui->setupUi(this);
    ui->ver->setText(version());
    ui->rights->setText(tr("Copyright © the Tarvaloom developers. All rights reserved."));
    adjustSize();
}

AboutDlg::~AboutDlg()
{
    delete ui;
}
