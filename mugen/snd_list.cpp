// Sound lists: the engine's sound-maker list (suffix "def") and the program's
// own "[SoundDef]" list, each written beside one WAV file per sound. Only the
// own list is read back.

#include "mugen/listreader_p.h"
#include "mugen/listwriter_p.h"
#include "mugen/snd.h"
#include "mugen/snd_undo.h"

#include <QHash>
#include <QPair>

#include <optional>

namespace {

// "group-number.wav"; a later sound of the same group and number gets
// "_2", "_3", ... so that each keeps a file of its own.
QString wavName(const QSample* s, QHash<QPair<int, int>, int>& taken)
{
    const QString base = QStringLiteral("%1-%2").arg(s->group).arg(s->number);
    const int n = ++taken[{ s->group, s->number }];
    return n == 1 ? base + QStringLiteral(".wav") : QStringLiteral("%1_%2.wav").arg(base).arg(n);
}

} // namespace

QStringList QSounds::exportAll(const QString& path)
{
    QList<uint> chosen;
    for (uint i = 0; i < count(); ++i)
        chosen.append(i);
    return exportSounds(chosen, path);
}

QStringList QSounds::exportGroup(int group, const QString& path)
{
    QList<uint> chosen;
    for (uint i = 0; i < count(); ++i) {
        if (samples.at(int(i))->group == group)
            chosen.append(i);
    }
    return exportSounds(chosen, path);
}

QStringList QSounds::exportSounds(const QList<uint>& chosen, const QString& path)
{
    ListWriter out(path);
    if (!out.open())
        return { path };
    const QString folder = out.folder();
    const bool makerList = out.makerList();
    // What could not be written, told whether the export ends or is cancelled.
    QStringList unwritten;
    auto finish = [&]() {
        if (!out.close())
            unwritten.prepend(path);
        return unwritten;
    };

    bool allow = true;
    emit progress(0, uint(chosen.size()), allow);
    if (makerList)
        out.write(out.baseName() + QLatin1Char('\n'));
    uint done = 0;
    QHash<QPair<int, int>, int> taken;
    for (uint i : chosen) {
        const QSample* s = samples.at(int(i));
        const QString name = wavName(s, taken);
        if (makerList)
            out.write(QStringLiteral("%1\n%2\n%3\n").arg(name).arg(s->group).arg(s->number));
        else
            out.write(QStringLiteral("\n[SoundDef]\ngroup = %1\nsample = %2\n")
                          .arg(s->group)
                          .arg(s->number)
                + QStringLiteral("file = %1\n").arg(name));
        if (!saveSample(i, folder + name))
            unwritten << folder + name;
        allow = true;
        emit progress(++done, 0, allow);
        if (!allow)
            return finish();
    }
    return finish();
}

void QSounds::import(const QString& path, int index)
{
    QString text;
    QString folder;
    if (!readListFile(path, text, folder))
        return;
    uint p = index < 0 ? count() : uint(index);
    // The undo step opens with the first sound kept: a list that brings
    // none leaves the undo history as it was.
    ChangeBracket hold(this);
    std::optional<ChangeBracket> step;

    ListReader r(text);
    auto skipToHeader = [&r]() {
        while (r.tok != tokEnd && r.tok != tokLeftBracket)
            r.nextLine();
    };
    skipToHeader();

    while (r.tok == tokLeftBracket) {
        r.tok = r.t.getToken();
        // The rest of the header line is not examined: "[SoundDef" counts.
        if (r.tok != tokIdentifier || r.t.getTokenString() != QLatin1String("SoundDef")) {
            r.nextLine();
            skipToHeader();
            continue;
        }
        r.nextLine();

        const uint at = qMin(p, count());
        {
            BusyGuard guard(this);
            insert(at);
        }
        QSample* s = samples.at(int(at));
        while (r.tok == tokIdentifier) {
            const QString key = r.t.getTokenString().toLower();
            int value;
            QString name;
            if (key == QLatin1String("group")) {
                if (r.readInt(value))
                    s->group = value;
            } else if (key == QLatin1String("number") || key == QLatin1String("sample")) {
                if (r.readInt(value))
                    s->number = value;
            } else if (key == QLatin1String("file")) {
                if (r.readName(name)) {
                    BusyGuard guard(this);
                    change(at, folder + name);
                }
            }
            // A '[' where a value belongs starts the next block.
            if (r.tok == tokLeftBracket)
                break;
            r.nextLine();
        }

        if (s->item) {
            if (!step)
                step.emplace(this, QStringLiteral("import"));
            if (busy == 0)
                pushCommand(new SoundInsert(this, at, sampleData(at), QSoundInfo { s->group, s->number }));
            ++p;
        } else {
            BusyGuard guard(this);
            remove(at);
        }
        skipToHeader();
    }
    setModified(true);
}
