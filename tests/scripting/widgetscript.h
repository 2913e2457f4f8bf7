#pragma once

// A Lua state for widget binding tests: reads numbers, texts and widgets
// back from expressions, hands toolkit objects to the script, and answers
// the modal dialog a script runs.

#include "luafixture.h"
#include "scripting/lua_qobject.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class WidgetScript : public LuaFixture
{
public:
    using LuaFixture::LuaFixture;
    // Makes `object` the global `name` as a value that does not own it.
    template<class T> void setGlobal(const char* name, T* object)
    {
        lq_detail::push_object<QObject>(L, object);
        lua_setglobal(L, name);
    }
    int number(const QString& expression)
    {
        const luabind::object v = eval(expression);
        return v.is_valid() && luabind::type(v) == LUA_TNUMBER ? luabind::object_cast<int>(v) : -99999;
    }
    // tostring of the value; "nil:" and the error when it failed or is nil.
    QString text(const QString& expression)
    {
        const luabind::object v = eval(expression);
        if (!v.is_valid() || luabind::type(v) == LUA_TNIL)
            return "nil:" + lastError;
        lua_getglobal(L, "tostring");
        v.push(L);
        lua_call(L, 1, 1);
        const QString t = QString::fromLatin1(lua_tostring(L, -1));
        lua_pop(L, 1);
        return t;
    }
    template<class T = QWidget> T* object(const QString& expression)
    {
        return luabind::object_cast<T*>(eval(expression));
    }
    QWidget* widget(const QString& expression) { return object<QWidget>(expression); }

    // Runs `code`: with `error` empty it must run and leave `check` true,
    // else its error must contain `error`. Empty when it went so, else what
    // went otherwise.
    QString outcome(const QString& code, const QString& check, const QString& error)
    {
        const QString got = run(code);
        if (!error.isEmpty())
            return got.contains(error) ? QString() : "error: " + got;
        if (!got.isEmpty())
            return "error: " + got;
        const QString value = text(check);
        return value == QLatin1String("true") ? QString() : "check: " + value;
    }
};

// The keys of a setter map, joined by commas in the map's order.
template<class Map> QString setterKeys(const Map& map)
{
    QStringList names;
    for (const auto& entry : map)
        names << entry.first;
    return names.join(',');
}

// Once the event loop runs (inside a script's modal exec), hands the active
// modal dialog to `answer`; records which dialog that was.
inline void answerModal(QPointer<QDialog>* seen, std::function<void(QDialog*)> answer)
{
    QTimer::singleShot(0, [seen, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (seen)
            *seen = dialog;
        if (dialog) {
            answer(dialog);
            return;
        }
        // No modal dialog: end every running one rather than hang the test.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->reject();
        }
    });
}
