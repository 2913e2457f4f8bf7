/*
 * Runs each dialog from the stack until it closes and copies the result out while the dialog still
 * exists; where a result is expected, closing without accepting gives an empty optional.
 */
#include "statetools.h"

#include "offsetdlg.h"
#include "palfx.h"
#include "thrwdlg.h"

std::optional<QPalFXValues> runPalFXDlg(
    QWidget* parent, QSprites* sprites, const QString& templatesFolder)
{
    PalFXDlg d(parent, sprites, templatesFolder);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.values();
}

void runOffsetDlg(QWidget* parent, QProject* project)
{
    OffsetDlg d(parent, project);
    d.exec();
}

std::optional<ThrowInfo> runThrowDlg(QWidget* parent, QProject* project)
{
    ThrwDlg d(parent, project);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.getThrow();
}
