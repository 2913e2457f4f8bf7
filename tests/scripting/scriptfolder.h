#pragma once

// A scripts folder of its own for a test: a temporary folder with "scripts"
// in it, and the script manager over it installed as scriptMan.

#include "managers/scriptman.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class ScriptFolder
{
public:
    ScriptFolder() { rescan(); }
    ~ScriptFolder()
    {
        if (scriptMan == manager.get())
            scriptMan = nullptr;
    }
    ScriptFolder(const ScriptFolder&) = delete;
    ScriptFolder& operator=(const ScriptFolder&) = delete;

    bool isValid() const { return dir.isValid(); }
    QString path() const { return dir.path(); }
    // The file of the script `name` (category and name, as "tool/Sub/x").
    QString scriptPath(const QString& name) const
    {
        return dir.path() + QStringLiteral("/scripts/") + name + QStringLiteral(".lua");
    }
    bool write(const QString& name, const QByteArray& bytes) const
    {
        return writeFile(scriptPath(name), bytes);
    }
    // A new manager, which lists the folder as it is now.
    void rescan()
    {
        if (scriptMan == manager.get())
            scriptMan = nullptr;
        manager = std::make_unique<QScriptManager>(nullptr, dir.path());
        scriptMan = manager.get();
    }

private:
    QTemporaryDir dir;
    std::unique_ptr<QScriptManager> manager;
};
