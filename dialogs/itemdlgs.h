#pragma once

#include <QDialog>
#include <QString>

class Ui_AddAnim;
class Ui_AddSom;
class Ui_DelGrp;
class Ui_ExpDlg;
class Ui_RenGrp;
class Ui_SaveItem;

// The value pickers below validate nothing beyond their spin boxes' ranges:
// a start above its end, an empty name or a negative number reach the
// caller as typed.

struct SaveItemInfo {
    quint8 mode; // 0 the current item, 1 all items, 2 one group
    bool interval; // with mode 2: only the indexes start..end
    int group;
    int start;
    int end;
};

class SaveItem : public QDialog
{
    Q_OBJECT

public:
    SaveItem(QWidget* parent, int group);
    ~SaveItem() override;

    SaveItemInfo getInfo() const;

private:
    Ui_SaveItem* ui;
};

struct RenGrpInfo {
    int group;
    int newGroup;
    int start;
    int end;
    bool entireGroup;
};

class RenGrp : public QDialog
{
    Q_OBJECT

public:
    RenGrp(QWidget* parent, int group);
    ~RenGrp() override;

    RenGrpInfo getInfo() const;

private:
    Ui_RenGrp* ui;
};

struct DelGrpInfo {
    int group;
    int start;
    int end;
    bool entireGroup;
};

class DelGrp : public QDialog
{
    Q_OBJECT

public:
    DelGrp(QWidget* parent, int group);
    ~DelGrp() override;

    DelGrpInfo getInfo() const;

private:
    Ui_DelGrp* ui;
};

struct ExpDlgInfo {
    bool allGroups;
    int group;
};

class ExpDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ExpDlg(QWidget* parent);
    ~ExpDlg() override;

    ExpDlgInfo getInfo() const;

private:
    Ui_ExpDlg* ui;
};

struct AddSomInfo {
    int group;
    int index;
    bool incrementOne; // false: the index goes up by 10
};

class AddSom : public QDialog
{
    Q_OBJECT

public:
    AddSom(QWidget* parent, bool increment);
    ~AddSom() override;

    AddSomInfo getInfo() const;

private:
    Ui_AddSom* ui;
};

struct AddAnimInfo {
    QString name; // as typed, not trimmed
    int number;
    int time;
};

class AddAnim : public QDialog
{
    Q_OBJECT

public:
    explicit AddAnim(QWidget* parent);
    ~AddAnim() override;

    AddAnimInfo getInfo() const;

private:
    Ui_AddAnim* ui;
};
