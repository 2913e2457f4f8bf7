/*
 * Lets the user pick another open project and the range of items to take from it, and hands the
 * choice back as a plain struct. Each dialog's constructor builds its form and then calls
 * setUpCommon, which keeps the form's shared controls in the base class. The matching getInfo
 * reads them back through commonInfo and adds whatever that form alone offers.
 */
#include "projimport.h"

#include "app/intf.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "ui_animimport.h"
#include "ui_sprimport.h"
#include "ui_tabimport.h"

#include <utility>

QImportDialogBase::QImportDialogBase(QWidget* parent)
    : QDialog(parent)
{
}

// The generated form classes have no common base, only equal widget names, hence a template. Call
// it after setupUi, which creates the widgets whose pointers are copied here.
template<class Ui> void QImportDialogBase::setUpCommon(Ui* ui, QProject* current)
{
    projList = ui->projList;
    grp = ui->grp;
    onlyIdx = ui->onlyIdx;
    reNum = ui->reNum;
    add = ui->add;
    grpFrom = ui->grpFrom;
    grpTo = ui->grpTo;
    idxFrom = ui->idxFrom;
    idxTo = ui->idxTo;
    addVal = ui->addVal;

    // The controller answers project(i) past its last tab with the current
    // project, so the walk stops at its count.
    if (intf) {
        for (int i = 0; i < intf->projectCount(); ++i) {
            QProject* p = intf->project(i);
            if (!p || p == current)
                continue;
            // Both lists grow together, so a row of projList is also an index into sources. With
            // A, B and C open and B current, row 1 is C in both; sorting the combo box would break
            // this.
            sources << QPointer<QProject>(p);
            projList->addItem(p->definitions()->name(), QVariant::fromValue<void*>(p));
        }
    }

    connect(grpFrom, &QSpinBox::valueChanged, this, &QImportDialogBase::grpFChanged);
    connect(grpTo, &QSpinBox::valueChanged, this, &QImportDialogBase::grpTChanged);
    connect(addVal, &QSpinBox::valueChanged, this, &QImportDialogBase::numChanged);
}

TabImportInfo QImportDialogBase::commonInfo() const
{
    TabImportInfo info;
    const int row = projList->currentIndex();
    // An empty list has row -1, which also ends up as a null source.
    info.source = row >= 0 && row < sources.size() ? sources.at(row).data() : nullptr;
    info.groupRange = grp->isChecked();
    info.onlyIndexes = onlyIdx->isChecked();
    info.renumber = reNum->isChecked();
    info.add = add->isChecked();
    // The form may still show the bounds reversed, because lowering To moves nothing: 20 to 5 is
    // read as 5 to 20.
    info.groupFrom = qMin(grpFrom->value(), grpTo->value());
    info.groupTo = qMax(grpFrom->value(), grpTo->value());
    info.indexFrom = qMin(idxFrom->value(), idxTo->value());
    info.indexTo = qMax(idxFrom->value(), idxTo->value());
    info.addValue = addVal->value();
    return info;
}

void QImportDialogBase::grpFChanged(int)
{
    grp->setChecked(true);
    // Raising From past To drags To along: with To at 10, a From of 15 gives 15 to 15. The nested
    // grpTChanged only checks grp again, so there is no loop.
    if (grpTo->value() < grpFrom->value())
        grpTo->setValue(grpFrom->value());
}

void QImportDialogBase::grpTChanged(int)
{
    grp->setChecked(true);
}

void QImportDialogBase::numChanged(int)
{
    // Only the add choice: renumbering stays as the user left it.
    add->setChecked(true);
}

TabImport::TabImport(QWidget* parent, QProject* current, const QString& groupCaption)
    : QImportDialogBase(parent)
    , ui(new Ui_TabImport)
{
    ui->setupUi(this);
    adjustSize();
    ui->grp->setText(groupCaption);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setUpCommon(ui, current);
}

TabImport::~TabImport()
{
    delete ui;
}

TabImportInfo TabImport::getInfo() const
{
    return commonInfo();
}

sprimport::sprimport(QWidget* parent)
    : QImportDialogBase(parent)
    , ui(new Ui_sprimport)
{
    ui->setupUi(this);
    adjustSize();
    setUpCommon(ui, intf ? intf->project(-1) : nullptr);
}

sprimport::~sprimport()
{
    delete ui;
}

SprImportInfo sprimport::getInfo() const
{
    SprImportInfo info;
    // The cast must be to a reference: it assigns the inherited part of info in place, where a
    // cast by value would fill a temporary copy.
    static_cast<TabImportInfo&>(info) = commonInfo();
    info.paletteMode = ui->pal->currentIndex() + 1;
    info.paletteGroup = ui->pGrp->value();
    info.paletteIndex = ui->pIdx->value();
    return info;
}

// setupUi connects this slot by its name, so renaming it would cut the button box off from the
// dialog.
void sprimport::on_buttonBox_accepted()
{
    accept();
}

void sprimport::on_buttonBox_rejected()
{
    reject();
}

animimport::animimport(QWidget* parent)
    : QImportDialogBase(parent)
    , ui(new Ui_animimport)
{
    ui->setupUi(this);
    adjustSize();
    setUpCommon(ui, intf ? intf->project(-1) : nullptr);
}

animimport::~animimport()
{
    delete ui;
}

AnimImportInfo animimport::getInfo() const
{
    AnimImportInfo info;
    static_cast<TabImportInfo&>(info) = commonInfo();
    info.importSprites = ui->sprs->isChecked();
    return info;
}

void animimport::on_buttonBox_accepted()
{
    accept();
}

void animimport::on_buttonBox_rejected()
{
    reject();
}
