#pragma once

#include "foundation/scopedmark.h"

#include <QList>
#include <QString>
#include <optional>

class QProject;
class QSprites;
class QWidget;

// One run of a tool script in a fresh interpreter, destroyed after the run.
// run() loads the script `path` (relative to the scripts folder, without
// ".lua") and calls its global main(); any failure throws an exception whose
// what() describes it, and errorMessage() then gives the interpreter's own
// message (the top of its stack).
class QToolScriptHost
{
public:
    virtual ~QToolScriptHost() = default;
    virtual void run(const QString& path) = 0;
    virtual QString errorMessage() const = 0;
};

// Held by the script host for as long as a script's state is open. A script's
// dialogs and progress windows run the event loop inside its run, and work
// that must not reach the projects a script is changing (a file handed over by
// a later start) waits until no script runs.
class QScriptRunning : public QScopedMark<QScriptRunning>
{
};

// The PalFX parameters the states editor writes into a state as a PalFX
// block: channels in the order red, green, blue.
struct QPalFXValues {
    int add[3] = { 0, 0, 0 };
    int mul[3] = { 256, 256, 256 };
    int sinAdd[3] = { 0, 0, 0 };
    int sinPeriod = 1;
    int colorLevel = 256;
    bool invertAll = false;
};

// Where the thrown opponent is held in one frame of its animation: its axis
// relative to the thrower's (x to the right, y downwards) and its sprite
// priority.
struct Bind {
    double x = 75.0;
    double y = 0.0;
    int sprPriority = 0;
};

// A throw as the throw creator lays it out: the thrower's StateDef and
// animations (action numbers), the opponent's animation and final
// velocities, and one bind per frame of the opponent's animation.
struct ThrowInfo {
    int stateDef = 0;
    int p1AnimStart = 0;
    int p1Anim = 0;
    int p2Anim = 0;
    int xVelocity = 0;
    int yVelocity = 0;
    QList<Bind> binds;
};

// The script that turns a throw into state code, in an interpreter of its
// own that lives as long as this object.
//   fromFile(path)   loads the script `path` (relative to the scripts folder,
//                    without ".lua"; the states editor asks for "common/Throw")
//   makeThrow(info)  builds two tables and calls the script's global
//                    makeThrow(throw, binds) for one result. The first table
//                    has the integer keys "StateDef", "P1AnimStart", "P1Anim",
//                    "P2Anim", "XVelocity", "YVelocity" and "BindCount" (the
//                    number of binds), set in that order; the second holds
//                    the binds at 1..BindCount in frame order, each a table
//                    with "X" and "Y" (numbers) and "SprPriority" (integer).
//                    The result must be a string; its bytes are read as
//                    Latin-1.
// Any failure (a missing or failing script, a Lua error, a result that is not
// a string) throws a std::exception; errorMessage() then gives the
// interpreter's own message (the top of its stack).
class QThrowScriptHost
{
public:
    virtual ~QThrowScriptHost() = default;
    virtual void fromFile(const QString& path) = 0;
    virtual QString makeThrow(const ThrowInfo& info) = 0;
    virtual QString errorMessage() const = 0;
};

// The windows the controller holds but that live in the layers above it (the
// text editors' quick-find bar and tool windows). The executable fills this
// table before the controller is built; tests fill it with fakes. An entry
// left null gets an inert stand-in with the same signals and slots.
//
// What the controller expects of each widget, reached by name:
//   quickFind        signals doFind(QString,QMap<QQuickFindOption,bool>) and
//                    doReplace(QString,QString,QMap<QQuickFindOption,bool>,bool);
//                    slots activate(), iconsChanged(), retranslate()
//   findDialog       signals find(QString,QMap<QQuickFindOption,bool>) and
//                    replace(QString,QString,QMap<QQuickFindOption,bool>,bool);
//                    slot retranslate()
//   calculator       slot retranslate()
//   clipboardDialog  signal execAction(QClipboardAction); slot retranslate()
//   errorDialog      signal navigateTo(QProjectFileType,int,int,int);
//                    slot setMessages(QMessageList*)
// Each is made with the main window as parent; the quick-find bar is placed
// below the workspaces, the others are windows of their own.
//
// The states editor's tools run modally through the same table:
//   palFX            the PalFX editor over a sprite archive and the folder of
//                    PalFX templates (the folder "palFX" beside the
//                    executable); the values chosen, or nothing when the user
//                    closed the editor without inserting
//   offset           the offset viewer over a project; it hands nothing back
//   throwCreator     the throw creator over a project; the throw laid out, or
//                    nothing when the user closed it without inserting
//   throwScript      a fresh host for the throw script (owned by the caller)
struct QShellFactories {
    using Make = QWidget* (*)(QWidget* parent);
    using PalFX = std::optional<QPalFXValues> (*)(
        QWidget* parent, QSprites* sprites, const QString& templatesFolder);
    using Offset = void (*)(QWidget* parent, QProject* project);
    using Throw = std::optional<ThrowInfo> (*)(QWidget* parent, QProject* project);

    Make quickFind = nullptr;
    Make findDialog = nullptr;
    Make calculator = nullptr;
    Make clipboardDialog = nullptr;
    Make errorDialog = nullptr;
    // A fresh host for one tool script, and the script editor (a modal
    // dialog). The stand-ins run nothing and show no editor.
    QToolScriptHost* (*toolScript)() = nullptr;
    Make scriptEditor = nullptr;
    PalFX palFX = nullptr;
    Offset offset = nullptr;
    // The throw creator's stand-in says in a box that the tool is not
    // available and hands back nothing; the stand-in host throws on every
    // call.
    Throw throwCreator = nullptr;
    QThrowScriptHost* (*throwScript)() = nullptr;
};

// The table in force; all entries null until someone fills them.
QShellFactories& shellFactories();

// The inert stand-ins, entry by entry: what a controller built without the
// layers above it (in tests) runs in place of the program's windows and tools.
QShellFactories standInFactories();
