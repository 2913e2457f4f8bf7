#pragma once

#include "dialogs/itemdlgs.h"
#include "dialogs/paldlgs.h"
#include "dialogs/projimport.h"
#include "dialogs/sprdlgs.h"

#include <QImage>
#include <QList>
#include <QPoint>

#include <functional>
#include <optional>

class QAnimations;
class QProject;
class QSprites;
class QWidget;

// The questions the sprite, sound and palette editors ask through small
// modal dialogs, one function each: the record read back from the dialog, or
// nothing when the user cancelled. Like QPrompt for message boxes it is one
// replaceable object, so a test installs scripted answers instead of running
// a dialog; the default runs the real dialogs.
class QEditDialogs
{
public:
    virtual ~QEditDialogs() = default;

    virtual std::optional<AddAnimInfo> addAnim(QWidget* parent);
    virtual std::optional<AddPalInfo> addPal(QWidget* parent, bool steps, bool reversed);
    virtual std::optional<AddSomInfo> addSom(QWidget* parent, bool increment);
    virtual std::optional<AddSprInfo> addSpr(QWidget* parent, QSubItem palette, QPoint axis);
    // The groups chosen to take a palette.
    virtual std::optional<QList<int>> appPal(QWidget* parent, QSprites* sprites);
    virtual std::optional<DelGrpInfo> delGrp(QWidget* parent, int group);
    virtual std::optional<ExpDlgInfo> exp(QWidget* parent);
    // "Wrong sprite order": both answers accept; "Auto organize" has changed
    // the archive already when this returns.
    virtual void order(QWidget* parent, QSprites* sprites, const QList<uint>& items);
    virtual std::optional<PalDlgInfo> pal(QWidget* parent, QSubItem palette);
    virtual std::optional<RenGrpInfo> renGrp(QWidget* parent, int group);
    virtual std::optional<SaveItemInfo> saveItem(QWidget* parent, int group);
    // The SFF version to save with (0x01000100, 0x02000000 or 0x02000100).
    virtual std::optional<uint> saveSpr(QWidget* parent, uint version);
    // Which of the sprites sharing a replaced image keep sharing it.
    virtual std::optional<QList<uint>> share(QWidget* parent, QSprites* sprites,
                                             const QList<uint>& items);
    virtual std::optional<SprImportInfo> sprImport(QWidget* parent);
    virtual std::optional<AnimImportInfo> animImport(QWidget* parent);
    virtual std::optional<TabImportInfo> tabImport(QWidget* parent, QProject* current,
                                                   const QString& groupCaption);
    // The sprite sheet importer: shows sheets and finds their sprites; hands
    // back the sprites found on the sheet shown when it closes, each cut out
    // with the sheet's colours.
    virtual QList<QImage> sprSheet(QWidget* parent);
    // The alignment tools over many animations or sprites of a project: they
    // change the project themselves and call `update` after each Apply that
    // changed something, so that the editor redraws its current item. Without
    // a list nothing runs.
    virtual void alignAnimations(QWidget* parent, QAnimations* animations,
                                 const std::function<void()>& update);
    virtual void alignSprites(QWidget* parent, QSprites* sprites,
                              const std::function<void()>& update);

    // The object in force; never null.
    static QEditDialogs* instance();
    // Installs a replacement (null restores the real dialogs) and returns the
    // one it replaces. The caller keeps ownership.
    static QEditDialogs* install(QEditDialogs* dialogs);
};
