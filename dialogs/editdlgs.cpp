/*
 * Answers each editor question by running a modal dialog that lives on the stack for the length of
 * the call. Most functions pass the dialog to runAccepted with a small lambda that reads the
 * record from it. The sheet importer, the order question and the alignment tools call exec
 * themselves and ignore its result. Callers reach these functions through instance, so a
 * replacement put in by install takes over every question it overrides.
 */
#include "editdlgs.h"

#include "animalign.h"
#include "spralign.h"
#include "sprsheet.h"

#include "foundation/dialogseam.h"

namespace {

// Runs an alignment tool over a list, `update` called after each Apply that
// changed something; nothing without a list.
template<typename Tool, typename List>
void runAlignTool(QWidget* parent, List* list, const std::function<void()>& update)
{
    if (!list)
        return;
    // Only a real list gets this far, so a tool never has to open on a null one.
    Tool d(parent, list);
    // Capturing by reference works because exec blocks here and the connection ends with d, while
    // the caller's function still exists.
    QObject::connect(&d, &Tool::update, &d, [&update] {
        // Calling an empty std::function would throw, so a caller that needs no redraw may pass
        // one.
        if (update)
            update();
    });
    // The result is not read: the tool edits the list while it runs, so closing it leaves nothing
    // to hand back.
    d.exec();
}

} // namespace

QEditDialogs* QEditDialogs::instance()
{
    return QSeamSlot<QEditDialogs>::instance();
}

QEditDialogs* QEditDialogs::install(QEditDialogs* dialogs)
{
    // The slot does not own the object. Whoever installs a replacement must install the returned
    // one again before destroying it, or instance would hand out a dangling pointer.
    return QSeamSlot<QEditDialogs>::install(dialogs);
}

std::optional<AddAnimInfo> QEditDialogs::addAnim(QWidget* parent)
{
    AddAnim d(parent);
    // The lambda reads the widgets while the dialog still exists; the record is a value and
    // outlives it.
    return runAccepted(d, [](AddAnim& x) { return x.getInfo(); });
}

std::optional<AddPalInfo> QEditDialogs::addPal(QWidget* parent, bool steps, bool reversed)
{
    AddPal d(parent, steps, reversed);
    return runAccepted(d, [](AddPal& x) { return x.getInfo(); });
}

std::optional<AddSomInfo> QEditDialogs::addSom(QWidget* parent, bool increment)
{
    // increment only enables the two step choices; the record carries incrementOne either way.
    AddSom d(parent, increment);
    return runAccepted(d, [](AddSom& x) { return x.getInfo(); });
}

std::optional<AddSprInfo> QEditDialogs::addSpr(QWidget* parent, QSubItem palette, QPoint axis)
{
    AddSpr d(parent, palette, axis);
    return runAccepted(d, [](AddSpr& x) { return x.getInfo(); });
}

std::optional<QList<int>> QEditDialogs::appPal(QWidget* parent, QSprites* sprites)
{
    AppPalDlg d(parent, sprites);
    return runAccepted(d, [](AppPalDlg& x) { return x.list(); });
}

std::optional<DelGrpInfo> QEditDialogs::delGrp(QWidget* parent, int group)
{
    // group only prefills the spin box. The group to act on is the one in the returned record,
    // which the user may have changed.
    DelGrp d(parent, group);
    return runAccepted(d, [](DelGrp& x) { return x.getInfo(); });
}

std::optional<ExpDlgInfo> QEditDialogs::exp(QWidget* parent)
{
    ExpDlg d(parent);
    return runAccepted(d, [](ExpDlg& x) { return x.getInfo(); });
}

void QEditDialogs::order(QWidget* parent, QSprites* sprites, const QList<uint>& items)
{
    OrderDlg d(parent, sprites, items);
    d.exec();
}

std::optional<PalDlgInfo> QEditDialogs::pal(QWidget* parent, QSubItem palette)
{
    PalDlg d(parent, palette);
    return runAccepted(d, [](PalDlg& x) { return x.getInfo(); });
}

std::optional<RenGrpInfo> QEditDialogs::renGrp(QWidget* parent, int group)
{
    RenGrp d(parent, group);
    return runAccepted(d, [](RenGrp& x) { return x.getInfo(); });
}

std::optional<SaveItemInfo> QEditDialogs::saveItem(QWidget* parent, int group)
{
    SaveItem d(parent, group);
    return runAccepted(d, [](SaveItem& x) { return x.getInfo(); });
}

std::optional<uint> QEditDialogs::saveSpr(QWidget* parent, uint version)
{
    SaveSpr d(parent, version);
    return runAccepted(d, [](SaveSpr& x) { return x.getVersion(); });
}

std::optional<QList<uint>> QEditDialogs::share(QWidget* parent, QSprites* sprites,
                                               const QList<uint>& items)
{
    ShareDlg d(parent, sprites, items);
    return runAccepted(d, [](ShareDlg& x) { return x.selected(); });
}

std::optional<SprImportInfo> QEditDialogs::sprImport(QWidget* parent)
{
    sprimport d(parent);
    return runAccepted(d, [](sprimport& x) { return x.getInfo(); });
}

std::optional<AnimImportInfo> QEditDialogs::animImport(QWidget* parent)
{
    animimport d(parent);
    return runAccepted(d, [](animimport& x) { return x.getInfo(); });
}

std::optional<TabImportInfo> QEditDialogs::tabImport(QWidget* parent, QProject* current,
                                                     const QString& groupCaption)
{
    TabImport d(parent, current, groupCaption);
    return runAccepted(d, [](TabImport& x) { return x.getInfo(); });
}

QList<QImage> QEditDialogs::sprSheet(QWidget* parent)
{
    SprSheetDlg d(parent);
    d.exec();
    // exec only hides the dialog, so its sprites can still be read. They are returned however it
    // was closed, and an empty list is the only sign of no result.
    return d.sprites();
}

void QEditDialogs::alignAnimations(QWidget* parent, QAnimations* animations,
                                   const std::function<void()>& update)
{
    // Only the tool type is named; the list type follows from the pointer passed.
    runAlignTool<AnimAlign>(parent, animations, update);
}

void QEditDialogs::alignSprites(QWidget* parent, QSprites* sprites,
                                const std::function<void()>& update)
{
    runAlignTool<SprAlign>(parent, sprites, update);
}
