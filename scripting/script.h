#pragma once

// One run of a user script: a fresh Lua 5.1 state with base, table, io,
// string and math and the script interface, the script loaded into it, one
// entry function called through luabind's call_function, and the state
// closed. The hosts below are what the tools menu, the new-project command
// and the throw creator use.

#include "app/shellfactories.h"

#include <QString>

#include <luabind/lua_include.hpp>
#include <memory>

class QProject;
class QWidget;

// The state of the most recent run while it is open; null once it is closed.
// For binding code that must build Lua values without being handed a state.
extern lua_State* __pL;

class QScript
{
public:
    // Creates the state and registers the interface. Throws a std::exception
    // when that fails (the state is then closed).
    QScript();
    ~QScript();
    QScript(const QScript&) = delete;
    QScript& operator=(const QScript&) = delete;

    // Runs the top-level code of the script `name` (category and name, as
    // "tool/Sprites/x") of the scripts folder; sets `_SCRIPT` to the name
    // first. Throws std::runtime_error with Lua's message, which stays on the
    // stack.
    void fromFile(const QString& name);
    // The same for the text of a script; `_SCRIPT` stays nil.
    void fromString(const QString& code);
    // The same for a script's bytes as they stand in its file.
    void fromBytes(const QByteArray& code);
    // The value at the top of the stack as text (Lua's message after a
    // failure); empty when it is neither a string nor a number.
    QString errorMessage() const;

    lua_State* L;

    // Registers further classes in every new state, after the interface.
    // Tests use it for classes that are not bound yet.
    static void (*extraBindings)(lua_State* L);

private:
    void registerBindings();
    void close();

    // From the state's opening until after its close, whose finalisers run
    // script code too.
    QScriptRunning m_running;
};

// Holds back, for its lifetime, the change notifications and checks of the
// sprite archives (sprites and palettes, what scripts change one item at a
// time) of every open project and of those add()ed: a script that sets the
// axis of each of thousands of sprites would otherwise refresh the views and
// check the whole archive once per sprite. The archives notify and are
// checked once when it ends, as after an undo; each edit made meanwhile stays
// an undo step of its own. An archive deleted meanwhile is let go of.
class QScriptChangeHold
{
public:
    QScriptChangeHold();
    ~QScriptChangeHold();
    QScriptChangeHold(const QScriptChangeHold&) = delete;
    QScriptChangeHold& operator=(const QScriptChangeHold&) = delete;

    // Holds the archive of `project` too (a project not open yet); nothing
    // for null or a project already held.
    void add(QProject* project);

private:
    struct Holds;
    std::unique_ptr<Holds> d;
};

// The hosts of the controller's and the states editor's runs.
QToolScriptHost* makeToolScriptHost();
QThrowScriptHost* makeThrowScriptHost();

// Runs the template `script` (a name of the category "project") on the new
// `project`: true when its `template` returned true. A failure shows the box
// "Template script error" with `parent`; the state is closed before this
// returns, so the caller may delete a refused project.
bool runTemplateScript(QWidget* parent, const QString& script, QProject* project);
