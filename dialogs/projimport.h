#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QProject;
class Ui_TabImport;
class Ui_animimport;
class Ui_sprimport;

// What to import from another open project. Each range is in ascending
// order whichever way it was typed. `source` is null when no other project
// is open, or when the chosen one was closed while the dialog ran.
struct TabImportInfo {
    QProject* source;
    bool groupRange;
    bool onlyIndexes;
    bool renumber;
    bool add;
    int groupFrom;
    int groupTo;
    int indexFrom;
    int indexTo;
    int addValue;
};

struct SprImportInfo : TabImportInfo {
    int paletteMode; // QSpritePaletteMode 1..3
    int paletteGroup;
    int paletteIndex;
};

struct AnimImportInfo : TabImportInfo {
    bool importSprites;
};

// The shared half of the three import dialogs: the source list and the
// range and renumbering controls, which every form names alike.
class QImportDialogBase : public QDialog
{
    Q_OBJECT

protected:
    explicit QImportDialogBase(QWidget* parent);

    // Takes the common controls of a built form and lists every open project
    // of the controller but `current`.
    template<class Ui> void setUpCommon(Ui* ui, QProject* current);
    TabImportInfo commonInfo() const;

protected slots:
    void grpFChanged(int value);
    void grpTChanged(int value);
    void numChanged(int value);

private:
    QComboBox* projList = nullptr;
    QRadioButton* grp = nullptr;
    QCheckBox* onlyIdx = nullptr;
    QRadioButton* reNum = nullptr;
    QCheckBox* add = nullptr;
    QSpinBox* grpFrom = nullptr;
    QSpinBox* grpTo = nullptr;
    QSpinBox* idxFrom = nullptr;
    QSpinBox* idxTo = nullptr;
    QSpinBox* addVal = nullptr;
    // Held weakly: a project closed while the dialog runs must not come back
    // as a dangling source.
    QList<QPointer<QProject>> sources;
};

// Sounds.
class TabImport : public QImportDialogBase
{
    Q_OBJECT

public:
    TabImport(QWidget* parent, QProject* current, const QString& groupCaption);
    ~TabImport() override;

    TabImportInfo getInfo() const;

private:
    Ui_TabImport* ui;
};

// Sprites, from the controller's current project.
class sprimport : public QImportDialogBase
{
    Q_OBJECT

public:
    explicit sprimport(QWidget* parent);
    ~sprimport() override;

    SprImportInfo getInfo() const;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui_sprimport* ui;
};

// Animations, from the controller's current project.
class animimport : public QImportDialogBase
{
    Q_OBJECT

public:
    explicit animimport(QWidget* parent);
    ~animimport() override;

    AnimImportInfo getInfo() const;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui_animimport* ui;
};
