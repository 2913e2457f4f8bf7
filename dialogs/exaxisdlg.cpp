/*
 * Shows a point in two spin boxes and reports edits to either as a whole point. Both boxes feed
 * valueChanged, which emits axisChanged unless reportChanges is off; display goes through
 * changeAxis and so shares that guard.
 */
#include "dialogs/exaxisdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

constexpr int axisLimit = 30000;

QSpinBox* axisBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(-axisLimit, axisLimit);
    box->setValue(0);
    return box;
}

} // namespace

ExAxisDlg::ExAxisDlg(QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("X:"), this));
    xVal = axisBox(this);
    xVal->setObjectName(QStringLiteral("xVal"));
    layout->addWidget(xVal);
    layout->addWidget(new QLabel(QStringLiteral("Y:"), this));
    yVal = axisBox(this);
    yVal->setObjectName(QStringLiteral("yVal"));
    layout->addWidget(yVal);
    resize(200, 42);
    setMinimumSize(200, 42);
    retranslate();
    resize(sizeHint());
    // Connected once the boxes have their ranges and start values, so building the window reports
    // nothing.
    connect(xVal, &QSpinBox::valueChanged, this, &ExAxisDlg::valueChanged);
    connect(yVal, &QSpinBox::valueChanged, this, &ExAxisDlg::valueChanged);
}

void ExAxisDlg::changeAxis(QPoint axis)
{
    // setValue runs the connected slot before it returns, so the flag must cover both writes.
    // Otherwise going from (0, 0) to (5, 7) would first report (5, 0).
    reportChanges = false;
    xVal->setValue(axis.x());
    yVal->setValue(axis.y());
    reportChanges = true;
}

void ExAxisDlg::display(QPoint axis)
{
    changeAxis(axis);
    setVisible(true);
}

void ExAxisDlg::retranslate()
{
    setWindowTitle(tr("Extra cross"));
}

void ExAxisDlg::reject()
{
    // Both the close button (through the dialog's close event) and Escape
    // end here: each is the user's close, announced once.
    emit axisClose();
    QDialog::reject();
}

void ExAxisDlg::valueChanged(int)
{
    if (reportChanges)
        emit axisChanged(QPoint(xVal->value(), yVal->value()));
}
