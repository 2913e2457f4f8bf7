#pragma once

// A small character on disk for the project tests: CRLF text files (DEF, AIR,
// CMD, two CNS), three ACT palettes (one in a sub-folder), an SFF v1 and an
// SND both written by the program's own writers. The DEF lists f.cns twice and
// a state file that does not exist.

#include "filebytes.h"
#include "sfffixtures.h"
#include "sndfixtures.h"

#include "mugen/proj.h"
#include "mugen/snd.h"
#include "mugen/spr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>

#include <climits>

namespace projfixture {

inline QByteArray crlf(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray read(const QString& path)
{
    return readAll(path);
}

inline QByteArray defText()
{
    return crlf({ "; Fixture character", "[Info]", "name = \"Fixture\"", "mugenversion = 1.0",
        "localcoord = 320,240", "", "[Files]", "cmd = f.cmd", "cns = f.cns", "st = f.cns",
        "st1 = f2.cns", "stcommon = missing.cns", "sprite = f.sff", "anim = f.air",
        "sound = f.snd", "pal1 = f1.act", "pal2 = f2.act", "pal3 = pals\\f3.act" });
}

inline QByteArray airText()
{
    return crlf({ "; Standing", "[Begin Action 0]", "Clsn2Default: 1",
        " Clsn2[0] = -10,0, 10,-60", "9000,0, 0,0, 5", "9000,1, 0,0, 5", "", "[Begin Action 1]",
        "0,0, 0,0, -1" });
}

inline QByteArray cmdText()
{
    return crlf({ "[Command]", "name = \"a\"", "command = a", "", "[Command]", "name = \"hold\"",
        "command = /F, a", "", "[Statedef -1]", "", "[State -1, a]", "type = ChangeState",
        "value = 200", "trigger1 = command = \"a\"" });
}

inline QByteArray cnsText()
{
    return crlf({ "[Data]", "life = 1000", "", "[Statedef 0]", "type = S", "",
        "[State 0, 1]", "type = ChangeAnim", "trigger1 = 1", "value = 0" });
}

inline QByteArray cns2Text()
{
    return crlf({ "[Statedef 200]", "type = S", "anim = 1", "", "[State 200, end]",
        "type = ChangeState", "trigger1 = AnimTime = 0", "value = 0", "ctrl = 1" });
}

// Palette n: a ramp whose first colour tells the palettes apart.
inline QByteArray act(int n)
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(n * 10)).append(char(i)).append(char(255 - i));
    return b;
}

// Writes the character into `dir` and returns the DEF's path.
inline QString writeCharacter(const QString& dir, const QByteArray& def = defText())
{
    write(dir + "/f.def", def);
    write(dir + "/f.air", airText());
    write(dir + "/f.cmd", cmdText());
    write(dir + "/f.cns", cnsText());
    write(dir + "/f2.cns", cns2Text());
    write(dir + "/f1.act", act(1));
    write(dir + "/f2.act", act(2));
    write(dir + "/pals/f3.act", act(3));

    // The archives as the program writes them.
    write(dir + "/raw.sff", sfffixture::v1Archive());
    {
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        sprites.fromFile(dir + "/raw.sff");
        sprites.toFile(dir + "/f.sff", SFFVersion101, false);
    }
    QFile::remove(dir + "/raw.sff");
    write(dir + "/raw.snd", sndfixture::snd(sndfixture::referenceSounds()));
    {
        QSounds sounds(nullptr, QStreamCacheMemory, false, -1);
        sounds.fromFile(dir + "/raw.snd");
        sounds.toFile(dir + "/f.snd");
    }
    QFile::remove(dir + "/raw.snd");
    return dir + "/f.def";
}

// Every progress report as "pos/max"; clears `allow` at the report
// `cancelAt`.
struct ProgressLog {
    explicit ProgressLog(QProject* project, uint cancelAt = UINT_MAX)
        : cancelAt(cancelAt)
    {
        QObject::connect(project, &QProject::progress, project,
            [this](uint pos, uint max, bool& allow) {
                reports << QStringLiteral("%1/%2").arg(pos).arg(max);
                if (pos == this->cancelAt && reports.size() > 1)
                    allow = false;
            });
    }
    QString text() const { return reports.join(' '); }

    uint cancelAt;
    QStringList reports;
};

// "0/total 1/0 2/0 ... last/0".
inline QString steps(uint total, uint last)
{
    QStringList s { QStringLiteral("0/%1").arg(total) };
    for (uint i = 1; i <= last; ++i)
        s << QStringLiteral("%1/0").arg(i);
    return s.join(' ');
}

// The files under `dir`, relative, sorted.
inline QStringList tree(const QString& dir)
{
    QStringList out;
    QDir root(dir);
    const QFileInfoList all = [&] {
        QFileInfoList l;
        QList<QString> pending { dir };
        while (!pending.isEmpty()) {
            QDir d(pending.takeFirst());
            for (const QFileInfo& fi :
                d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                l << fi;
                if (fi.isDir() && !fi.isSymLink())
                    pending << fi.absoluteFilePath();
            }
        }
        return l;
    }();
    for (const QFileInfo& fi : all)
        if (fi.isFile())
            out << root.relativeFilePath(fi.absoluteFilePath());
    out.sort();
    return out;
}

} // namespace projfixture
