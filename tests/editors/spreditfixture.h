#pragma once

// The sprites editor over a real controller and workspace, with scripted
// answers for its small dialogs, for the tests of its operations, files and
// search.

#include "../app/shellfixture.h"
#include "dialogs/editdlgs.h"
#include "editors/intf_spr.h"
#include "editors/work_animspr.h"
#include "foundation/cache.h"
#include "foundation/txtutils.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>

namespace spredit {

// Scripted records for the editor's dialogs; an unset one answers as a
// cancel. Every call is counted by dialog name.
class Answers : public QEditDialogs
{
public:
    Answers() { previous = QEditDialogs::install(this); }
    ~Answers() override { QEditDialogs::install(previous); }
    Q_DISABLE_COPY(Answers)

    std::optional<AddSprInfo> addSpr(QWidget*, QSubItem palette, QPoint axis) override
    {
        asked << QStringLiteral("addSpr %1,%2 %3,%4")
                     .arg(palette.group)
                     .arg(palette.index)
                     .arg(axis.x())
                     .arg(axis.y());
        return addSprInfo;
    }
    std::optional<PalDlgInfo> pal(QWidget*, QSubItem palette) override
    {
        asked << QStringLiteral("pal %1,%2").arg(palette.group).arg(palette.index);
        return palInfo;
    }
    std::optional<SaveItemInfo> saveItem(QWidget*, int group) override
    {
        asked << QStringLiteral("saveItem %1").arg(group);
        return saveItemInfo;
    }
    std::optional<DelGrpInfo> delGrp(QWidget*, int group) override
    {
        asked << QStringLiteral("delGrp %1").arg(group);
        return delGrpInfo;
    }
    std::optional<RenGrpInfo> renGrp(QWidget*, int group) override
    {
        asked << QStringLiteral("renGrp %1").arg(group);
        return renGrpInfo;
    }
    std::optional<ExpDlgInfo> exp(QWidget*) override
    {
        asked << QStringLiteral("exp");
        return expInfo;
    }
    std::optional<SprImportInfo> sprImport(QWidget*) override
    {
        asked << QStringLiteral("sprImport");
        return sprImportInfo;
    }
    // The import dialog answered with every sprite of the source, as they are.
    void importEverySprite(QProject* source)
    {
        SprImportInfo info {};
        info.source = source;
        info.paletteMode = Ignore;
        sprImportInfo = info;
    }
    std::optional<QList<uint>> share(QWidget*, QSprites*, const QList<uint>& items) override
    {
        asked << QStringLiteral("share");
        sharedAsked = items;
        return shareInfo;
    }
    void order(QWidget*, QSprites*, const QList<uint>&) override { asked << QStringLiteral("order"); }
    QList<QImage> sprSheet(QWidget*) override
    {
        asked << QStringLiteral("sprSheet");
        return sheetSprites;
    }
    std::optional<AddAnimInfo> addAnim(QWidget*) override
    {
        asked << QStringLiteral("addAnim");
        return std::nullopt;
    }
    // Runs `align` over the archive as the tool would, then the editor's
    // redraw.
    void alignSprites(QWidget* parent, QSprites* s, const std::function<void()>& update) override
    {
        asked << QStringLiteral("alignSprites");
        alignParent = parent;
        alignArchive = s;
        if (align)
            align(s);
        update();
    }

    std::optional<AddSprInfo> addSprInfo;
    std::optional<PalDlgInfo> palInfo;
    std::optional<SaveItemInfo> saveItemInfo;
    std::optional<DelGrpInfo> delGrpInfo;
    std::optional<RenGrpInfo> renGrpInfo;
    std::optional<ExpDlgInfo> expInfo;
    std::optional<SprImportInfo> sprImportInfo;
    std::optional<QList<uint>> shareInfo;
    // The sprites the sheet importer hands back.
    QList<QImage> sheetSprites;
    QList<uint> sharedAsked;
    std::function<void(QSprites*)> align;
    QWidget* alignParent = nullptr;
    QSprites* alignArchive = nullptr;
    QStringList asked;

private:
    QEditDialogs* previous;
};

// The numbering dialog's answer: the first sprite's numbers, a step of 1 or
// 10, each image on its own palette.
inline AddSprInfo addInfo(QSubItem item, bool byOne, quint8 preset = 0, QPoint axis = QPoint(),
    quint8 crop = 0)
{
    AddSprInfo info {};
    info.axis = axis;
    info.item = item;
    info.palette = QSubItem(1, 1);
    info.paletteMode = OwnPalette;
    info.incrementOne = byOne;
    info.axisPreset = preset;
    info.crop = crop;
    info.reversed = false;
    return info;
}

// A grey 256-colour table, entry 0 transparent.
inline QList<QRgb> greyTable(int shift = 0)
{
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgba((i + shift) & 0xff, i, i, i == 0 ? 0 : 255);
    return table;
}

// A w x h indexed image with the grey table; `border` empty (index 0)
// pixels around a block of colour `fill`.
inline QImage indexed(int w, int h, int fill = 3, int border = 0, int shift = 0)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable(greyTable(shift));
    img.fill(0);
    for (int y = border; y < h - border; ++y)
        for (int x = border; x < w - border; ++x)
            img.setPixel(x, y, uint(fill));
    return img;
}

// Sprites (group, index) with 8 x 6 images on palette 1,1, axis (index, group),
// current position 0, nothing to undo.
inline void fill(QSprites* s, const QList<QSubItem>& items)
{
    {
        QSprites::BusyGuard busy(s);
        s->beginChange();
        QSpritePalette* pal = s->addPalette(QVector<QRgb>(greyTable()), 0, 1, 1);
        for (const QSubItem& item : items) {
            QSprite* sp = s->add();
            sp->setImage(indexed(8, 6), NoShare, false, Ignore, QSubItem());
            sp->setProperties(item, QPoint(item.index, item.group), pal, 0);
        }
        s->endChange();
    }
    s->setModified(false);
    s->undoStack()->clear();
    s->setIndex(0);
}

inline QStringList items(const QSprites* s)
{
    QStringList out;
    for (int i = 0; i < s->count(); ++i)
        out << QStringLiteral("%1,%2").arg(s->at(uint(i))->itemGroup()).arg(s->at(uint(i))->itemIndex());
    return out;
}

// The controller with the real workspace and sprites editor; the other
// editors and panels are the shell's fakes.
struct Editor {
    explicit Editor(const QList<QSubItem>& sprites = {})
        : shell(false)
    {
        QInterface* c = shell.controller;
        c->registerWorkspace(new FakeWorkspace(QWorkspaceText, "text"));
        work = new QAnimSpriteWorkspace(c);
        c->registerWorkspace(work);
        c->registerEditor(new FakeEditor(editorTraits[0]));
        ed = new QSpritesEditor(c);
        c->registerEditor(ed);
        for (int i = 2; i < 6; ++i)
            c->registerEditor(new FakeEditor(editorTraits[i]));
        c->registerExtraEditor(new FakeExtra(QExtraOrganizer, "organizer", 297));
        c->registerExtraEditor(new FakeExtra(QExtraPalettes, "palettes", 116));
        c->registerExtraEditor(new FakeExtra(QExtraThumbnails, "thumbnails", 305));
        project = std::make_unique<QProject>();
        fill(project->sprites(), sprites);
        show({ project.get() });
    }
    // The test's projects are not the controller's to delete.
    ~Editor() { shell.controller->setProjectsForTest({}, nullptr); }

    // The first project is current.
    void show(const QList<QProject*>& list)
    {
        shell.controller->setProjectsForTest(list, list.first());
        shell.controller->updateCurrentProject();
        shell.controller->switchEditor(QEditorSprites);
    }
    QSprites* sprites() const { return ed->archive(); }
    QUndoStack* undo() const { return sprites()->undoStack(); }
    void select(int pos) { ed->definePos(pos); }

    Shell shell;
    QAnimSpriteWorkspace* work = nullptr;
    QSpritesEditor* ed = nullptr;
    std::unique_ptr<QProject> project;
};

// Writes each image as name in dir; returns the paths in the given order.
inline QStringList writeImages(const QDir& dir, const QList<QPair<QString, QImage>>& files)
{
    QStringList paths;
    for (const auto& f : files) {
        const QString path = dir.filePath(f.first);
        f.second.save(path);
        paths << path;
    }
    return paths;
}

} // namespace spredit
