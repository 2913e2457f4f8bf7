/*
 * Creates a dialog from its class name and then drives it through the object names of its widgets.
 * The typed shortcuts and press() all go through one lookup template, while type() and nextTab()
 * work on a widget the caller already holds. A failed lookup gives a warning and a null pointer,
 * so a caller that uses the result directly must be sure of the name.
 */
#pragma once

// Builds any of the small value pickers by class name with neutral presets,
// and reaches their widgets by object name.

#include "dialogs/itemdlgs.h"
#include "dialogs/paldlgs.h"
#include "dialogs/projimport.h"
#include "dialogs/sprdlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace valuepickers {

// The name must match exactly, case included: "sprimport" is found, "SprImport" is not. An unknown
// name gives null without a warning. Every dialog is made with a null parent, so the returned
// pointer is its only owner.
inline std::unique_ptr<QDialog> make(const QString& cls)
{
    if (cls == "PalDlg")
        return std::make_unique<PalDlg>(nullptr, QSubItem());
    if (cls == "AddPal")
        return std::make_unique<AddPal>(nullptr, true, true);
    if (cls == "AppPalDlg")
        return std::make_unique<AppPalDlg>(nullptr, nullptr);
    if (cls == "RemapDlg")
        return std::make_unique<RemapDlg>(nullptr);
    if (cls == "TabImport")
        return std::make_unique<TabImport>(nullptr, nullptr, QStringLiteral("Group"));
    if (cls == "sprimport")
        return std::make_unique<sprimport>(nullptr);
    if (cls == "animimport")
        return std::make_unique<animimport>(nullptr);
    if (cls == "AddSpr")
        return std::make_unique<AddSpr>(nullptr, QSubItem(), QPoint());
    if (cls == "ShareDlg")
        return std::make_unique<ShareDlg>(nullptr, nullptr, QList<uint>());
    if (cls == "OrderDlg")
        return std::make_unique<OrderDlg>(nullptr, nullptr, QList<uint>());
    if (cls == "SaveSpr")
        return std::make_unique<SaveSpr>(nullptr, 0u);
    if (cls == "SaveItem")
        return std::make_unique<SaveItem>(nullptr, 0);
    if (cls == "RenGrp")
        return std::make_unique<RenGrp>(nullptr, 0);
    if (cls == "DelGrp")
        return std::make_unique<DelGrp>(nullptr, 0);
    if (cls == "ExpDlg")
        return std::make_unique<ExpDlg>(nullptr);
    if (cls == "AddSom")
        return std::make_unique<AddSom>(nullptr, true);
    if (cls == "AddAnim")
        return std::make_unique<AddAnim>(nullptr);
    return nullptr;
}

template<class T> T* w(const QObject* dlg, const char* name)
{
    // findChild() searches the whole tree below the dialog and matches the type as well as the
    // name. A widget with the right name but another class therefore counts as missing.
    T* found = dlg->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no widget %s", name);
    return found;
}

inline QSpinBox* spin(const QObject* d, const char* n)
{
    return w<QSpinBox>(d, n);
}
inline QRadioButton* radio(const QObject* d, const char* n)
{
    return w<QRadioButton>(d, n);
}
inline QCheckBox* check(const QObject* d, const char* n)
{
    return w<QCheckBox>(d, n);
}
inline QComboBox* combo(const QObject* d, const char* n)
{
    return w<QComboBox>(d, n);
}
inline QToolButton* tool(const QObject* d, const char* n)
{
    return w<QToolButton>(d, n);
}

// Presses a standard button of the dialog's button box.
inline void press(const QObject* d, QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox* box = w<QDialogButtonBox>(d, "buttonBox");
    // A missing box and a box without this button both end as null and reach the warning below. A
    // missing box has by then also been reported by the lookup.
    QAbstractButton* b = box ? box->button(which) : nullptr;
    if (!b)
        qWarning("no such standard button");
    else
        QTest::mouseClick(b, Qt::LeftButton);
}

// Types a number into a spin box as a user would: select all, type, Enter.
inline void type(QSpinBox* s, int value)
{
    s->setFocus();
    // The typed digits must replace the old text: with 5 in the box, typing 12 has to give 12, not
    // 512 or 125.
    s->selectAll();
    QTest::keyClicks(s, QString::number(value));
    // Return commits the text, which matters for a spin box that has keyboard tracking off and
    // holds its change signal back until then.
    QTest::keyClick(s, Qt::Key_Return);
}

// The next widget that Tab reaches: labels and a spin box's inner line edit
// are skipped.
inline QWidget* nextTab(QWidget* from)
{
    QWidget* w = from->nextInFocusChain();
    // The focus chain is a ring, so the test against the start ends the loop when no other widget
    // qualifies, and the start itself is returned. Names beginning with "qt_" are those Qt gives
    // to its inner widgets.
    while (w && w != from
        && (w->focusPolicy() == Qt::NoFocus || w->objectName().startsWith(QLatin1String("qt_"))))
        w = w->nextInFocusChain();
    return w;
}

} // namespace valuepickers
