#pragma once

// The chooser of File > New: the templates of the category "project" as
// icons, one tab per sub-folder.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class ProjDlg;
}

class ProjDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ProjDlg(QWidget* parent = nullptr);
    ~ProjDlg() override;

    // The current tab's sub-folder, "/" and the first selected template of
    // that tab; empty when there is no tab or nothing is selected there.
    QString getScript() const;

private:
    std::unique_ptr<Ui::ProjDlg> ui;
};

// The controller's template chooser: whether the dialog was accepted, with
// `script` the chosen template (empty for an empty project) either way.
bool chooseProjectTemplate(QWidget* parent, QString& script);
