// The sprites editor's files: the archive opened and saved on its own,
// sprites written as image files (plain or on a common canvas), exported and
// imported through sprite lists, and copied from another open project.

#include "editors/intf_spr.h"

#include "app/intf.h"
#include "dialogs/editdlgs.h"
#include "editors/stillshown.h"
#include "foundation/configman.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "mugen/image.h"
#include "mugen/proj.h"
#include "mugen/spr.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const QString imageSaveFilter = QStringLiteral(
    "Portable Network Graphic (*.png);;Personal Computer eXchange (*.pcx);;Bitmap (*.bmp)");

QString settingText(const char* key)
{
    return configMan ? configMan->settings.value(QLatin1String(key)).toString() : QString();
}

} // namespace

QString QSpritesEditor::imgPath() const
{
    QString path;
    if (project) {
        path = project->folders.value(QStringLiteral("spr_path"));
        if (path.isEmpty())
            path = project->folders.value(QStringLiteral("proj_path"));
    }
    if (path.isEmpty())
        path = settingText("spr_path");
    if (path.isEmpty())
        path = settingText("proj_path");
    return path;
}

void QSpritesEditor::open()
{
    if (!sprites || !project || !sprites->canDiscard())
        return;
    QWidget* parent = intf->mainWindow();
    const QPointer<QSprites> asked(sprites);
    const QString name = QStdDialogs::getOpenFileName(parent, QTranslationUnit::trText(71),
        project->folders.value(QStringLiteral("proj_path")), QLatin1String(sffSaveExt));
    // The user agreed to discard this archive only.
    if (name.isEmpty() || !stillShown(asked, sprites.data()))
        return;
    switchToThisEditor();
    // A character's archive keeps the name its definition gives it, which
    // the load (taking contents only) would otherwise leave empty.
    const bool keepName = project->type() == QProjectCharacter;
    const QString kept = sprites->fileName();
    {
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(parent, false, tr("Loading sprites..."));
        connect(sprites, &QSprites::progress, &progress, &QProgress::onProgress);
        if (sprites->fromFile(name, keepName) && keepName)
            sprites->setFileName(kept);
    }
    sprites->setIndex(0);
    updateRange();
}

void QSpritesEditor::save()
{
    if (!sprites)
        return;
    if (!QFileInfo(sprites->fileName()).isFile()) {
        saveAs();
        return;
    }
    if (!sprites->isModified() || !sprites->canSave(sprites->getVersion()))
        return;
    switchToThisEditor();
    const QString name = sprites->fileName();
    bool written;
    {
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(intf->mainWindow(), false, tr("Saving sprites..."));
        connect(sprites, &QSprites::progress, &progress, &QProgress::onProgress);
        written = sprites->toFile(name, 0, false);
    }
    if (!written)
        QPrompt::unwritten(intf->mainWindow(), QTranslationUnit::trText(72), { name });
    selPosChanged(sprites->index());
}

void QSpritesEditor::saveAs()
{
    if (!sprites || !project)
        return;
    const quint32 version = intf->spritesVersionToSave(sprites->getVersion());
    if (version == 0 || !sprites->canSave(version))
        return;
    switchToThisEditor();
    QWidget* parent = intf->mainWindow();
    const QPointer<QSprites> asked(sprites);
    const QString name = getSaveFileNameWithExtension(parent, QTranslationUnit::trText(72),
        project->folders.value(QStringLiteral("proj_path")), QLatin1String(sffSaveExt));
    if (name.isEmpty() || !stillShown(asked, sprites.data()))
        return;
    bool written;
    {
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(parent, false, tr("Saving sprites..."));
        connect(sprites, &QSprites::progress, &progress, &QProgress::onProgress);
        written = sprites->toFile(name, version, false);
    }
    if (!written)
        QPrompt::unwritten(parent, QTranslationUnit::trText(72), { name });
    selPosChanged(sprites->index());
}

namespace {

// The sprites a save-images record chooses, each written by `write` under
// prefix + "group-index.suffix", with a progress window that can stop it.
// Returns how many could not be written.
int saveEach(QWidget* parent, QSprites* sprites, const SaveItemInfo& info,
    const QString& chosen, const std::function<bool(QSprite*, const QString&)>& write)
{
    const QFileInfo file(chosen);
    const QString prefix = file.absolutePath() + QLatin1Char('/') + file.completeBaseName()
        + QLatin1Char('_');
    const QString suffix = file.suffix();
    QProgress progress(
        parent, true, QCoreApplication::translate("QSpritesEditor", "Saving images..."));
    bool allow = true;
    progress.onProgress(0, uint(sprites->count()), allow);
    int failed = 0;
    for (int i = 0; i < sprites->count(); ++i) {
        QSprite* s = sprites->at(uint(i));
        if (info.mode == 2
            && (s->itemGroup() != info.group
                || (info.interval
                    && (s->itemIndex() < info.start || s->itemIndex() > info.end))))
            continue;
        if (!write(s,
                prefix
                    + QStringLiteral("%1-%2.%3").arg(s->itemGroup()).arg(s->itemIndex()).arg(suffix)))
            ++failed;
        progress.onProgress(uint(i + 1), 0, allow);
        if (!allow)
            break;
    }
    return failed;
}

// A file that could not be written is told, rather than passed over as saved.
void reportUnwritten(QWidget* parent, const QString& title, int failed)
{
    if (failed > 0)
        QPrompt::warning(parent, title,
            QCoreApplication::translate("QSpritesEditor", "%n image(s) could not be written.",
                nullptr, failed));
}

// The two questions of an image save, which sprites and under what name;
// the folder chosen becomes the sprite images' folder. Nothing when either
// is cancelled, or when the archive asked about went meanwhile (`still`).
std::optional<std::pair<SaveItemInfo, QString>> askImageSave(QWidget* parent, int group,
    QTranslationID caption, const QString& start, const std::function<QProject*()>& still)
{
    const std::optional<SaveItemInfo> info = QEditDialogs::instance()->saveItem(parent, group);
    if (!info || !still())
        return std::nullopt;
    const QString name = getSaveFileNameWithExtension(
        parent, QTranslationUnit::trText(caption), start, imageSaveFilter);
    QProject* project = name.isEmpty() ? nullptr : still();
    if (!project)
        return std::nullopt;
    project->folders.setPath(QStringLiteral("spr_path"), QFileInfo(name).absolutePath());
    return std::make_pair(*info, name);
}

} // namespace

void QSpritesEditor::saveImg()
{
    QSprite* s = sprites && project ? sprites->at(uint(sprites->index())) : nullptr;
    if (!s)
        return;
    switchToThisEditor();
    QWidget* parent = intf->mainWindow();
    const QPointer<QSprites> shown(sprites);
    const auto asked = askImageSave(parent, s->itemGroup(), 77, imgPath(),
        [&] { return stillShown(shown, sprites.data()) ? project : nullptr; });
    // The dialogs run the event loop: the current sprite may have changed.
    if (!asked || !(s = sprites->at(uint(sprites->index()))))
        return;
    const auto& [info, name] = *asked;
    const QInterface::ProjectJob job(intf, project);
    const int failed = info.mode == 0
        ? (saveImage(name, s->image(Remapped)) ? 0 : 1)
        : saveEach(parent, sprites, info, name, [](QSprite* sprite, const QString& path) {
              return saveImage(path, sprite->image(Remapped));
          });
    reportUnwritten(parent, QTranslationUnit::trText(77), failed);
}

void QSpritesEditor::saveImgAlign()
{
    QSprite* s = sprites && project ? sprites->at(uint(sprites->index())) : nullptr;
    if (!s)
        return;
    switchToThisEditor();
    QWidget* parent = intf->mainWindow();
    const QPointer<QSprites> shown(sprites);
    const auto asked = askImageSave(parent, s->itemGroup(), 78, imgPath(),
        [&] { return stillShown(shown, sprites.data()) ? project : nullptr; });
    // The dialogs run the event loop: the current sprite may have changed.
    if (!asked || !(s = sprites->at(uint(sprites->index()))))
        return;
    const auto& [info, name] = *asked;
    const QString folder = QFileInfo(name).absolutePath();
    const QInterface::ProjectJob job(intf, project);

    // The canvas spans the whole group (or archive), whatever interval was
    // chosen, so that images saved apart still line up.
    QPoint axis;
    QPoint extent;
    sprites->fullAxis(info.mode == 1, info.group, 0, 65535, axis, extent);
    const int failed = info.mode == 0
        ? (s->saveAligned(name, axis, extent) ? 0 : 1)
        : saveEach(parent, sprites, info, name,
              [axis, extent](QSprite* sprite, const QString& path) {
                  return sprite->saveAligned(path, axis, extent);
              });
    reportUnwritten(parent, QTranslationUnit::trText(78), failed);

    if (QPrompt::question(parent, tr("Perfect axis"),
            tr("The axis is X: %1, Y: %2. Do you want to save this information to a file?")
                .arg(axis.x())
                .arg(axis.y()),
            QPrompt::Yes | QPrompt::No, QPrompt::No)
        != QPrompt::Yes)
        return;
    QFile file(folder + QStringLiteral("/axis.txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QStringLiteral("X axis: %1\nY axis: %2").arg(axis.x()).arg(axis.y()).toLatin1());
}

void QSpritesEditor::fileExport()
{
    if (!sprites || !project)
        return;
    QWidget* parent = intf->mainWindow();
    const QPointer<QSprites> asked(sprites);
    const std::optional<ExpDlgInfo> info = QEditDialogs::instance()->exp(parent);
    if (!info || !stillShown(asked, sprites.data()))
        return;
    const QString name = getSaveFileNameWithExtension(parent, QTranslationUnit::trText(86),
        imgPath(), QLatin1String(expSaveExt) + QStringLiteral(";;Elecbyte SprMaker 2 (*.def)"));
    if (name.isEmpty() || !stillShown(asked, sprites.data()))
        return;
    project->folders.setPath(QStringLiteral("spr_path"), QFileInfo(name).absolutePath());
    QStringList unwritten;
    {
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(parent, true, tr("Exporting sprites..."));
        connect(sprites, &QSprites::progress, &progress, &QProgress::onProgress);
        unwritten
            = info->allGroups ? sprites->exportAll(name) : sprites->exportGroup(info->group, name);
    }
    QPrompt::unwritten(parent, QTranslationUnit::trText(86), unwritten);
}

void QSpritesEditor::fileImport()
{
    if (!sprites || !project)
        return;
    QWidget* parent = intf->mainWindow();
    const QPointer<QSprites> asked(sprites);
    const QString name = QStdDialogs::getOpenFileName(
        parent, QTranslationUnit::trText(87), imgPath(), QLatin1String(expSaveExt));
    if (name.isEmpty() || !stillShown(asked, sprites.data()))
        return;
    project->folders.setPath(QStringLiteral("spr_path"), QFileInfo(name).absolutePath());
    switchToThisEditor();
    const int before = sprites->count();
    {
        const QInterface::ProjectJob job(intf, project);
        QProgress progress(parent, false, tr("Importing sprites..."));
        connect(sprites, &QSprites::progress, &progress, &QProgress::onProgress);
        sprites->import(name, before > 0 ? sprites->index() + 1 : 0);
    }
    // Onto the first imported sprite: past the current one, or the first of
    // an archive that was empty; an import that added nothing moves nothing.
    if (before > 0 && sprites->count() > before && sprites->index() < sprites->count())
        sprites->setIndex(uint(sprites->index() + 1));
    updateRange();
}

void QSpritesEditor::projImport()
{
    if (!sprites || !project)
        return;
    QWidget* parent = intf->mainWindow();
    if (intf->projectCount() < 2) {
        QPrompt::warning(parent, tr("Warning"), tr("You can't import from the destination project!"));
        return;
    }
    switchToThisEditor();
    const std::optional<SprImportInfo> info = QEditDialogs::instance()->sprImport(parent);
    if (!info || !info->source || !info->source->sprites() || info->source->sprites() == sprites)
        return;
    const QSprites* source = info->source->sprites();
    auto taken = [&info](const QSprite* from) {
        const int group = from->itemGroup();
        const int index = from->itemIndex();
        return (!info->groupRange || (group >= info->groupFrom && group <= info->groupTo))
            && (!info->onlyIndexes || (index >= info->indexFrom && index <= info->indexTo));
    };
    auto newGroup = [&info](int group) {
        return info->renumber ? (info->add ? group + info->addValue : info->addValue) : group;
    };
    // A renumbering past what the archive holds imports nothing: the numbers
    // would wrap round when saved.
    uint toImport = 0;
    for (int i = 0; i < source->count(); ++i) {
        const QSprite* from = source->at(uint(i));
        if (!taken(from))
            continue;
        ++toImport;
        const int group = newGroup(from->itemGroup());
        if (group < 0 || group > sffNumberMax || from->itemIndex() < 0
            || from->itemIndex() > sffNumberMax) {
            QPrompt::warning(parent, QTranslationUnit::trText(87),
                tr("The sprite %1,%2 would be numbered beyond what the file holds (0 to %3): "
                   "nothing was imported.")
                    .arg(from->itemGroup())
                    .arg(from->itemIndex())
                    .arg(sffNumberMax));
            return;
        }
    }
    const int count = sprites->count();
    const uint first = count > 0 ? uint(sprites->index() + 1) : 0;
    uint pos = first;
    int imported = 0;
    {
        // Thousands of sprites take a while: Cancel stops after the sprite
        // being imported, and what came in stays, as one step to undo. Both
        // projects stay open while the window runs the event loop.
        const QInterface::ProjectJob job(intf, project);
        const QInterface::ProjectJob reading(intf, info->source);
        QProgress progress(parent, true, tr("Importing sprites..."));
        connect(sprites, &QSprites::progress, &progress, &QProgress::onProgress);
        bool go = sprites->reportProgress(0, toImport);
        // A report runs the event loop: one per hundredth of the job.
        const uint step = std::max(1u, toImport / 100);
        // Opened with the first sprite: nothing imported leaves no step.
        std::optional<QSprites::ChangeBracket> bracket;
        for (int i = 0; go && i < source->count(); ++i) {
            const QSprite* from = source->at(uint(i));
            if (!taken(from))
                continue;
            if (!bracket)
                bracket.emplace(sprites, tr("Import sprites"));
            QSprite* s = sprites->insert(pos++);
            s->setImage(from->image(Default), Share, false, QSpritePaletteMode(info->paletteMode),
                QSubItem(info->paletteGroup, info->paletteIndex));
            s->setProperties(QSubItem(newGroup(from->itemGroup()), from->itemIndex()),
                from->offset(), s->palette(), from->flags());
            ++imported;
            if (uint(imported) % step == 0 || uint(imported) == toImport)
                go = sprites->reportProgress(uint(imported), toImport);
        }
    }
    const QString title = QTranslationUnit::trText(87);
    if (imported == 0) {
        QPrompt::information(parent, title, tr("No sprite imported!"));
        return;
    }
    sprites->setIndex(first);
    updateRange();
    QPrompt::information(parent, title, tr("%n sprite(s) were imported!", nullptr, imported));
}

void QSpritesEditor::sheetImport()
{
    if (!sprites || !project)
        return;
    switchToThisEditor();
    // The sprites found on the sheet shown when the importer closes are added
    // as image files are.
    const QList<QImage> found = QEditDialogs::instance()->sprSheet(intf->mainWindow());
    if (!found.isEmpty())
        addImages(int(found.size()), [&found](int i) { return found.at(i); });
}
