// Opening, saving and copying a project.

#include "mugen/proj.h"

#include "foundation/configman.h"
#include "foundation/dirutils.h"
#include "foundation/pal.h"
#include "foundation/txtutils.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "text/doccodec.h"
#include "text/syntaxeditor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUndoStack>

namespace {

// The name of a backup folder: day, month and year with leading zeros, the
// hour on the 12-hour clock, minute and second without, and am or pm.
QString backupStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy h-m-s ap"));
}

bool fileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

// The line of the DEF that names `name`, for a message pointing at it.
int lineNaming(QDefinitions* def, const QString& name)
{
    for (QTextElement* e = def->firstElement(); e; e = e->nextElement) {
        if (!e->valid || e->groupType() != QTextGroupParam || e->subType() != QSubFile)
            continue;
        QString value = static_cast<QFileParam*>(e)->value;
        // The name may be the file's own spelling of it.
        if (value.replace(QLatin1Char('\\'), QLatin1Char('/')).compare(name, Qt::CaseInsensitive) == 0)
            return e->block.blockNumber();
    }
    return 0;
}

// Replaces every match of `pattern` in `text`. A pattern cannot run over kept
// bytes: it searches a copy where each stands as U+FFFD, and the text is
// changed at the same places.
void replaceAround(QString& text, const QRegularExpression& pattern, const QString& with)
{
    QList<QRegularExpressionMatch> matches;
    for (auto it = pattern.globalMatch(DocCodec::forPatterns(text)); it.hasNext();)
        matches.append(it.next());
    for (auto m = matches.crbegin(); m != matches.crend(); ++m)
        text.replace(m->capturedStart(), m->capturedLength(), with);
}

} // namespace

QString QProject::targetInside(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return QString();
    const QString target = pathInside(folder, name);
    if (target.isEmpty())
        m_definitions->messages()->add(QMsgWarning,
            tr("The file \"%1\" lies outside the folder \"%2\"; it was not copied there.")
                .arg(name, QDir::toNativeSeparators(QDir::cleanPath(folder))),
            0, lineNaming(m_definitions, name));
    return target;
}

// ---------------------------------------------------------------- open

bool QProject::open(const QString& path, unsigned int codepage, bool backupFirst, bool keepNames)
{
    // A missing DEF has no folder: the backup would land at the root.
    QString backupDir;
    const QString defFolder = QFileInfo(path).canonicalPath();
    if (backupFirst && !defFolder.isEmpty()) {
        backupDir = defFolder + QStringLiteral("/backup/") + backupStamp() + QLatin1Char('/');
        QDir().mkpath(backupDir);
        QFile::copy(path, backupDir + QFileInfo(path).fileName());
    }
    // Copies never replace what a same-second backup holds already.
    auto copyFirst = [this, &backupDir](const QString& source, const QString& name) {
        if (backupDir.isEmpty() || !fileExists(source))
            return;
        const QString target = targetInside(backupDir, name);
        if (target.isEmpty())
            return;
        forcePath(target);
        QFile::copy(source, target);
    };

    // A backup read into the open project (`keepNames`) replaces its
    // documents under the project's own names: the base folder, the state
    // documents' names and the palettes are the project's, and every
    // document restored is marked modified so that a save writes it over the
    // later version on disk. A cancel leaves every document the read has not
    // reached as it was.
    const QString ownBase = m_definitions->baseDirectory();
    QList<QSyntaxTextEditor*> previousStates;
    bool complete = false;
    const auto settle = qScopeGuard([&] {
        if (!keepNames)
            return;
        m_definitions->setBaseDirectory(ownBase);
        // Documents the backup has no file for go; after a cancel the ones
        // not reached yet stay.
        if (complete) {
            for (QSyntaxTextEditor* doc : std::as_const(previousStates)) {
                m_droppedStates.append(doc);
                doc->deleteLater();
            }
        } else {
            m_states.append(previousStates);
        }
        renumberStates(0);
    });

    if (!m_definitions->fromFile(path, codepage, keepNames))
        return false;
    if (keepNames) {
        m_definitions->document()->setModified(true);
        previousStates.swap(m_states);
    }
    auto restored = [keepNames](bool read, auto&& mark) {
        if (keepNames && read)
            mark();
    };

    const QProjectFiles files = m_definitions->files();
    const QString base = files.baseDirectory + QLatin1Char('/');
    // The engine goes on without a listed file, and so does the project; the
    // user is told, on the line that names it. The engine looks for a state
    // file in its own data folder as well (the common states usually live
    // there), which lies somewhere above the character's folder.
    auto inEngineData = [&base](const QString& name) {
        QDir dir(base);
        for (int up = 0; up < 4 && dir.cdUp(); ++up) {
            const QString data = dir.filePath(QStringLiteral("data"));
            if (QFileInfo(data + QLatin1Char('/') + diskName(data, name)).isFile())
                return true;
        }
        return false;
    };
    auto reportMissing = [this, &base, &inEngineData](const QString& name, bool engineData) {
        if (name.isEmpty() || QFileInfo::exists(base + name))
            return;
        if (engineData && inEngineData(name))
            return;
        m_definitions->messages()->add(QMsgWarning,
            tr("The file \"%1\" was not found; it was not loaded.").arg(name), 0,
            lineNaming(m_definitions, name));
    };
    for (const QString& name : files.palettes)
        reportMissing(name, false);
    reportMissing(files.sprites, false);
    if (type() == QProjectCharacter)
        reportMissing(files.animations, false);
    reportMissing(files.sounds, false);
    reportMissing(files.commands, false);
    for (const QString& name : files.states)
        reportMissing(name, true);
    report(0, uint(files.states.size()) + 16);

    // In a backup read the DEF's palettes wait for the sprites' step, which
    // replaces the whole archive: a cancel before it leaves the project's
    // sprites, palettes and their undo steps as they were.
    struct Palette {
        int slot;
        QVector<QRGBA> colors;
    };
    QList<Palette> heldPalettes;
    // An empty slot names the base folder, which exists: it costs a step and
    // adds nothing. A named file that is missing costs none.
    uint step = 1;
    for (int n = 1; n <= 12; ++n) {
        const QString name = files.palettes[n - 1];
        const QString file = base + name;
        if (!QFileInfo::exists(file))
            continue;
        copyFirst(file, name);
        QRGBA colors[256];
        QRGBPalette palette(&colors);
        if (palette.fromFile(file)) {
            if (keepNames)
                heldPalettes.append({ n, QVector<QRGBA>(colors, colors + 256) });
            else
                m_sprites->addPalette(colors, 0, 1, n);
        }
        if (!report(step++))
            return false;
    }

    // The archives empty themselves, name included, before they read: a
    // backup copy read into the project keeps the project's own names.
    const QString spritesName = m_sprites->fileName();
    const QString soundsName = m_sounds->fileName();
    if (keepNames) {
        // The palettes read above would join the project's present ones.
        m_sprites->clear();
        m_sprites->clearPalettes();
        for (Palette& held : heldPalettes)
            m_sprites->addPalette(held.colors.data(), 0, 1, held.slot);
    }

    copyFirst(base + files.sprites, files.sprites);
    if (!m_sprites->fromFile(base + files.sprites, keepNames) && !keepNames) {
        // Without an archive to read, the DEF's palettes are what was opened:
        // no change to save or to undo. (A backup read into an open project
        // does change it.)
        m_sprites->undoStack()->clear();
        m_sprites->setModified(false);
    }
    if (keepNames) {
        m_sprites->setFileName(spritesName);
        m_sprites->setModified(true);
    }
    if (!report(step))
        return false;

    if (type() == QProjectCharacter) {
        copyFirst(base + files.animations, files.animations);
        restored(m_animations->fromFile(base + files.animations, codepage, keepNames),
            [this] { m_animations->textEditor()->document()->setModified(true); });
    }
    if (!report(step + 1))
        return false;

    copyFirst(base + files.sounds, files.sounds);
    restored(m_sounds->fromFile(base + files.sounds, keepNames),
        [this] { m_sounds->setModified(true); });
    if (keepNames)
        m_sounds->setFileName(soundsName);
    if (!report(step + 2))
        return false;

    copyFirst(base + files.commands, files.commands);
    restored(m_commands->fromFile(base + files.commands, codepage, keepNames),
        [this] { m_commands->document()->setModified(true); });
    if (!report(step + 3))
        return false;

    step += 4;
    for (const QString& name : files.states) {
        const QString file = base + name;
        if (!QFileInfo::exists(file) || file.endsWith(QLatin1Char('/')))
            continue;
        copyFirst(file, name);
        // In a backup read, the project's own document of that name takes
        // the backup's text; a file the project has no document for gets
        // one named in the project's folder.
        QSyntaxTextEditor* doc = nullptr;
        if (keepNames) {
            const QString tail = QLatin1Char('/') + name;
            for (int i = 0; i < previousStates.size() && !doc; ++i)
                if (previousStates.at(i)->fileName().endsWith(tail, Qt::CaseSensitive))
                    doc = previousStates.takeAt(i);
        }
        const bool own = doc != nullptr;
        if (!doc)
            doc = newStates();
        const bool read = doc->fromFile(file, codepage, keepNames);
        if (keepNames && !own)
            doc->takeFileName(ownBase + QLatin1Char('/') + name);
        restored(read, [doc] { doc->document()->setModified(true); });
        m_states.append(doc);
        if (!report(step++))
            return false;
    }
    complete = true;
    return true;
}

// ---------------------------------------------------------------- save

void QProject::saveAs(QProjectFileType file, bool unicode, unsigned int index)
{
    const QString folder = folders.value(QStringLiteral("proj_path"));
    switch (file) {
    case QProjectFileSff: {
        if (m_sprites->count() == 0)
            return;
        const quint32 version = emit spritesVersionToSave(m_sprites->getVersion());
        if (!m_sprites->canSave(version))
            return;
        const QString name = emit saveFileName(QProjectFileSff, folder);
        if (!name.isEmpty())
            noteWrite(m_sprites->toFile(name, version, false), name);
        break;
    }
    case QProjectFileAir: {
        if (m_animations->count() == 0 || !m_animations->canSave(0))
            return;
        const QString name = emit saveFileName(QProjectFileAir, folder);
        if (!name.isEmpty())
            noteWrite(m_animations->toFile(name, unicode, false), name);
        break;
    }
    case QProjectFileCmd: {
        if (m_commands->isEmpty() || !m_commands->canSave(0))
            return;
        const QString name = emit saveFileName(QProjectFileCmd, folder);
        if (!name.isEmpty())
            noteWrite(m_commands->toFile(name, unicode, false), name);
        break;
    }
    case QProjectFileSt: {
        QSyntaxTextEditor* doc = m_states.at(int(index));
        if (doc->isEmpty() || !doc->canSave(0))
            return;
        const QString name = emit saveFileName(QProjectFileSt, folder);
        if (!name.isEmpty())
            noteWrite(doc->toFile(name, unicode, false), name);
        break;
    }
    case QProjectFileSnd: {
        if (m_sounds->count() == 0 || !m_sounds->canSave(0))
            return;
        const QString name = emit saveFileName(QProjectFileSnd, folder);
        if (!name.isEmpty())
            noteWrite(m_sounds->toFile(name, false), name);
        break;
    }
    default:
        break;
    }
}

void QProject::noteWrite(bool written, const QString& path)
{
    if (!written)
        m_unwritten << path;
}

bool QProject::save()
{
    m_unwritten.clear();
    const QString defName = m_definitions->fileName();
    if (!defName.isEmpty() && fileExists(defName))
        noteWrite(m_definitions->save(), defName);
    const uint total = uint(m_states.size()) + 4;
    report(0, total);
    const bool onlyModified = configMan
        && configMan->settings.value(QStringLiteral("save_only_modified")).toBool();

    // A part with a file of its own is rewritten there (unless it is unchanged
    // and only changes are saved) when it can be saved in `version`; a part
    // without one asks for a name.
    auto savePart = [this, onlyModified](const QString& fileName, const QProjectFile* part,
                        unsigned int version, auto&& write, auto&& saveAsNew) {
        if (!fileName.isEmpty() && fileExists(fileName)) {
            if (onlyModified && !part->isModified())
                return;
            if (part->canSave(version))
                noteWrite(write(fileName), fileName);
        } else {
            saveAsNew();
        }
    };

    savePart(
        m_sprites->fileName(), m_sprites, m_sprites->getVersion(),
        [this](const QString& f) { return m_sprites->toFile(f, 0, false); },
        [this] { saveAs(QProjectFileSff, false, 0); });
    report(1);
    // Other projects keep their animations in the DEF, written above.
    if (type() != QProjectCharacter)
        return m_unwritten.isEmpty();

    const QString airName = m_animations->textEditor() ? m_animations->textEditor()->fileName()
                                                        : QString();
    savePart(
        airName, m_animations, 0,
        [this](const QString& f) { return m_animations->toFile(f, false, false); },
        [this] { saveAs(QProjectFileAir, false, 0); });
    report(2);
    savePart(
        m_commands->fileName(), m_commands, 0,
        [this](const QString& f) { return m_commands->toFile(f, false, false); },
        [this] { saveAs(QProjectFileCmd, false, 0); });
    report(3);
    for (int i = 0; i < m_states.size(); ++i) {
        QSyntaxTextEditor* doc = m_states.at(i);
        savePart(
            doc->fileName(), doc, 0, [doc](const QString& f) { return doc->toFile(f, false, false); },
            [this, i] { saveAs(QProjectFileSt, false, unsigned(i)); });
        report(uint(4 + i));
    }
    savePart(
        m_sounds->fileName(), m_sounds, 0,
        [this](const QString& f) { return m_sounds->toFile(f, false); },
        [this] { saveAs(QProjectFileSnd, false, 0); });
    report(total);
    return m_unwritten.isEmpty();
}

void QProject::saveAs(const QString& path, bool unicode)
{
    m_unwritten.clear();
    noteWrite(m_definitions->toFile(path, unicode, false), path);
    const uint total = uint(m_states.size()) + 4;
    report(0, total);
    saveAs(QProjectFileSff, unicode, 0);
    report(1);
    if (type() != QProjectCharacter)
        return;
    saveAs(QProjectFileAir, unicode, 0);
    report(2);
    saveAs(QProjectFileCmd, unicode, 0);
    report(3);
    for (int i = 0; i < m_states.size(); ++i) {
        saveAs(QProjectFileSt, unicode, unsigned(i));
        report(uint(4 + i));
    }
    saveAs(QProjectFileSnd, unicode, 0);
    report(total);
}

// ---------------------------------------------------------------- copies

bool QProject::backup()
{
    m_unwritten.clear();
    // Without a folder of its own the project has nowhere to put a backup;
    // "/backup/..." at the root is no place for one.
    const QString base = m_definitions->baseDirectory();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return false;

    // A folder of this second may hold the copies made while loading: this
    // backup takes a folder of its own, which a cancel can remove whole.
    const QString parent = base + QStringLiteral("/backup/");
    const bool parentExisted = QFileInfo(parent).isDir();
    const QString stamp = backupStamp();
    QString folder = parent + stamp;
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = parent + stamp + QStringLiteral(" (%1)").arg(n);
    folder += QLatin1Char('/');
    if (!QDir().mkpath(folder)) {
        m_unwritten << folder;
        return false;
    }
    // A cancelled backup, or one that could not be written whole, leaves no
    // folder that a reload would take for a backup.
    auto cancelled = [&]() {
        removeDir(folder);
        if (!parentExisted)
            QDir().rmdir(parent);
        return false;
    };
    auto stopped = [&]() {
        m_unwritten.clear();
        return cancelled();
    };
    auto finished = [&]() { return m_unwritten.isEmpty() || cancelled(); };

    const QProjectFiles files = m_definitions->files();
    const QString defTarget = folder + QFileInfo(m_definitions->fileName()).fileName();
    noteWrite(m_definitions->toFile(defTarget, false, true), defTarget);
    if (!report(0, uint(files.states.size()) + 16))
        return stopped();

    for (int n = 1; n <= 12; ++n) {
        const QString target = targetInside(folder, files.palettes[n - 1]);
        const int pos = target.isEmpty() ? -1 : m_sprites->findPalette(0, 1, n);
        if (pos >= 0) {
            forcePath(target);
            noteWrite(m_sprites->paletteAt(uint(pos))->toFile(target), target);
        }
        if (!report(uint(n)))
            return stopped();
    }

    QString target = targetInside(folder, files.sprites);
    if (!target.isEmpty()) {
        forcePath(target);
        noteWrite(m_sprites->toFile(target, 0, true), target);
    }
    if (!report(13))
        return stopped();
    if (type() != QProjectCharacter)
        return finished();

    target = targetInside(folder, files.animations);
    if (!target.isEmpty()) {
        forcePath(target);
        noteWrite(m_animations->toFile(target, false, true), target);
    }
    if (!report(14))
        return stopped();
    target = targetInside(folder, files.sounds);
    if (!target.isEmpty()) {
        forcePath(target);
        noteWrite(m_sounds->toFile(target, true), target);
    }
    if (!report(15))
        return stopped();
    target = targetInside(folder, files.commands);
    if (!target.isEmpty()) {
        forcePath(target);
        noteWrite(m_commands->toFile(target, false, true), target);
    }
    if (!report(16))
        return stopped();

    uint step = 17;
    for (const QString& name : files.states) {
        QSyntaxTextEditor* doc = statesNamed(name);
        target = targetInside(folder, name);
        if (doc && !target.isEmpty()) {
            forcePath(target);
            noteWrite(doc->toFile(target, false, true), target);
        }
        if (!report(step++))
            return stopped();
    }
    return finished();
}

bool QProject::saveToRun(const QString& folder, const QString& runName, QStringList& written)
{
    const QProjectFiles files = m_definitions->files();
    const QString base = files.baseDirectory + QLatin1Char('/');
    const QString defTarget = folder + runName + QStringLiteral(".def");
    forcePath(defTarget);

    QString spritesName = files.sprites;
    if (type() == QProjectStage) {
        // The engine finds a stage's sprites by the DEF's spr line; the copy
        // names the run's own archive there.
        static const QRegularExpression spr(
            QStringLiteral("spr\\s*=\\s*[^\\r\\n]*"), QRegularExpression::CaseInsensitiveOption);
        // Written in the DEF's own bytes, so what its codec cannot read (a
        // Korean comment in a Shift-JIS file) reaches the copy unchanged.
        QString text = m_definitions->rawText();
        replaceAround(text, spr, QStringLiteral("spr = ") + runName + QStringLiteral(".sff"));
        // A character typed that the codec lacks becomes its stand-in, as the
        // engine could not read it either.
        QByteArray bytes;
        if (!m_definitions->encodeText(text, &bytes))
            bytes = stringToData(text, m_definitions->codecId());
        QFile file(defTarget);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        spritesName = runName + QStringLiteral(".sff");
        written << defTarget << folder + spritesName;
    } else {
        m_definitions->toFile(defTarget, false, true);
    }
    report(0, uint(files.states.size()) + 16);

    // A part with content is written; an empty one is copied from the
    // project's folder when there is a file, never over an existing one.
    auto copyOrWrite = [this, &folder, &base](const QString& name, const QString& sourceName,
                           bool hasContent, auto&& write) {
        const QString target = targetInside(folder, name);
        if (target.isEmpty())
            return;
        if (hasContent) {
            forcePath(target);
            write(target);
        } else if (!sourceName.isEmpty() && fileExists(base + sourceName)) {
            forcePath(target);
            QFile::copy(base + sourceName, target);
        }
    };

    copyOrWrite(spritesName, files.sprites, m_sprites->count() > 0,
        [this](const QString& t) { m_sprites->toFile(t, 0, true); });
    // No report here: a report of position 0 would restart the window's range.
    if (type() != QProjectCharacter)
        return true;

    for (int n = 1; n <= 12; ++n) {
        const QString name = files.palettes[n - 1];
        const int pos = m_sprites->findPalette(0, 1, n);
        copyOrWrite(name, name, pos >= 0,
            [this, pos](const QString& t) { m_sprites->paletteAt(uint(pos))->toFile(t); });
        report(uint(n));
    }
    copyOrWrite(files.animations, files.animations, m_animations->count() > 0,
        [this](const QString& t) { m_animations->toFile(t, false, true); });
    report(13);
    copyOrWrite(files.sounds, files.sounds, m_sounds->count() > 0,
        [this](const QString& t) { m_sounds->toFile(t, true); });
    report(14);
    copyOrWrite(files.commands, files.commands, !m_commands->isEmpty(),
        [this](const QString& t) { m_commands->toFile(t, false, true); });
    report(15);
    for (const QString& name : files.states) {
        QSyntaxTextEditor* doc = statesNamed(name);
        copyOrWrite(name, name, doc != nullptr,
            [doc](const QString& t) { doc->toFile(t, false, true); });
    }
    report(16);
    return true;
}
