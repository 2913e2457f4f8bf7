#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class VarDlg;
}

// The options of the variable usage log.
struct VarDlgInfo {
    // How a StateDef is named: 0 its number, 1 its name, 2 number and name.
    unsigned char stateDefFormat = 0;
    // Leave out the variables that no StateDef sets.
    bool onlyUsed = true;
    // All StateDefs of a variable on its own line, separated by ", ".
    bool singleLine = true;
    bool integerList = true;
    bool floatList = true;
};

// "Options": asks how to write the variable usage log. Every run starts from
// the form's defaults.
class VarDlg : public QDialog
{
    Q_OBJECT
public:
    explicit VarDlg(QWidget* parent);
    ~VarDlg() override;

    VarDlgInfo getInfo() const;

private:
    std::unique_ptr<Ui::VarDlg> ui;
};
