// Buttons, button groups and key sequences for scripts: table keys and
// constructor forms, signal properties, groups filled from tables, and
// buttons that script classes paint, whose failures never cross the toolkit
// and reach the script when its own call returns.
#include "editormain.h"
#include "managers/scriptman.h"
#include "scripting/lua_qbutton.h"
#include "scripting/lua_qdialog.h"
#include "scripting/lua_qevent.h"
#include "scripting/lua_qpainter.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_qslot.h"
#include "waits.h"
#include "widgetscript.h"

#include <QCheckBox>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <luabind/class.hpp>

namespace {

// Each test makes a Script of its own, so globals such as `b`, `g` or `kept` never carry over from
// one test or data row to the next. The tests read its results the same way throughout: run()
// gives the error text, empty when the script ended well, and text() gives a string that starts
// with `nil:` when the expression is nil.
class Script : public WidgetScript
{
public:
    Script()
    {
        // luabind looks up a base class while it registers the class derived from it, so the order
        // matters: object before widget, widget before dialog and buttons, AbstractButton before
        // the check, push and radio buttons. A new class goes below its base.
        add(lqvariant_wrapper());
        add(lqrect());
        add(lqevent());
        add(lqpaintevent());
        add(lqobject());
        add(lqwidget());
        add(lqdialog());
        add(lqabstractbutton());
        add(lqcheckbox());
        add(lqpushbutton());
        add(lqradionbutton());
        add(lqbuttongroup());
        add(lqkeysequence());
        add(lqslot_globals());
        add(lqpainter());
        add(lqimage());
    }
};

// A script class that paints its buttons: counts the calls and keeps what
// it saw of the event.
const char* paintedClass = "class 'Painted' (AbstractButton)\n"
                           "function Painted:__init(parent)\n"
                           "  if parent then AbstractButton.__init(self, parent)\n"
                           "  else AbstractButton.__init(self) end\n"
                           "  self.paints = 0\n"
                           "end\n"
                           "function Painted:paintEvent(e)\n"
                           "  self.paints = self.paints + 1\n"
                           "  seenType, seenWidth, kept = e.type, e.rect.width, e\n"
                           "end\n";

// A script class whose paint event leaves its painter in the global `kept`;
// `%1` is the event's code.
const char* keeperClass = "class 'Keeper' (AbstractButton)\n"
                          "function Keeper:__init(parent)\n"
                          "  if parent then AbstractButton.__init(self, parent)\n"
                          "  else AbstractButton.__init(self) end\n"
                          "end\n"
                          "function Keeper:paintEvent(e) %1 end\n";

// How the painted button goes once its painter is kept.
enum class ButtonGoes { Stays, Deleted, WithItsParent, WithTheState };

} // namespace

// Lets addColumn and QFETCH carry the enum as test data. The macro specialises a template of the
// toolkit, so it has to stand at global scope, outside the unnamed namespace that holds the enum.
Q_DECLARE_METATYPE(ButtonGoes)

class TestLuaButton : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs these slots in the order of declaration and feeds a test from the slot of the
    // same name with `_data` added. Renaming one of such a pair without the other leaves the test
    // without its rows.
    void setterMapsHoldTheKeys();
    void tableKeysOfButtons_data();
    void tableKeysOfButtons();
    void constructorForms_data();
    void constructorForms();
    void clickRunsTheHandler();
    void connectionsCallingOneAnotherStop_data();
    void connectionsCallingOneAnotherStop();
    void checkStateIsANumber();
    void pushButtonMenuHasNoLuaClass();
    void groupTakesTheButtonsOfItsTable();
    void groupMethods();
    void groupRefusesNil_data();
    void groupRefusesNil();
    void groupGivesScriptButtonsBack();

    void scriptClassPaintsTheButton();
    void paintLooksInTheClassOnly();
    void failedPaintIsRaisedWhenExecReturns();
    void paintAfterTheValueOrStateIsGone();
    void scriptButtonTakesWidgetKeysOnly();
    void painterKeptPastThePaintEvent_data();
    void painterKeptPastThePaintEvent();
    void painterKeptPastAFilteredPaintEvent();
    void painterKeptPastARenderIntoAPainter();

    void keySequenceForms();
    void shortcutIsACopy();
    void tableMadeButtonsLiveWithTheirParent();
};

// `code` makes the button in a fresh state and `check` is a Lua expression that must hold
// afterwards. Rows about keys that are not taken still expect no error: a table with an unknown or
// mistyped key is accepted and that key is passed over.
void TestLuaButton::tableKeysOfButtons_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("check");
    QTest::newRow("check box tristate")
        << "b = CheckBox{ text = 'a', tristate = true }" << "b.text == 'a' and b.tristate";
    QTest::newRow("check box plain") << "b = CheckBox{ text = 'a' }" << "not b.tristate";
    // checkState is a property of the object but not a table key. Were it taken, the box would end
    // up at 1, partially checked; it stays at 0 although tristate itself was set.
    QTest::newRow("check state is no key")
        << "b = CheckBox{ tristate = true, checkState = 1 }" << "b.checkState == 0";
    // FLAT in capitals sets `flat`: the table's keys are matched without regard to case.
    QTest::newRow("push button keys")
        << "b = PushButton{ text = 'OK', default = true, FLAT = true, autoDefault = false }"
        << "b.text == 'OK' and b.default and b.flat and not b.autoDefault";
    // One table feeds both the button's own keys and the Widget keys, where `title` sets
    // windowTitle. `checked` needs no `checkable` beside it, as a radio button is checkable from
    // the start.
    QTest::newRow("button and widget keys")
        << "b = RadioButton{ text = 'r', checked = true, autoExclusive = false, title = 't' }"
        << "b.checked and not b.autoExclusive and b.windowTitle == 't'";
    // The Widget keys come second: disabling the button lets it up again.
    QTest::newRow("button keys first") << "b = PushButton{ down = true, enabled = false }"
                                       << "not b.down and not b.enabled";
    QTest::newRow("down stays") << "b = PushButton{ down = true }" << "b.down";
    // The keys belong to PushButton alone, so the radio button skips them, and reading `default`
    // back gives nil instead of raising.
    QTest::newRow("radio button has no push keys")
        << "b = RadioButton{ default = true, flat = true }" << "b.default == nil";
    // The number 5 is not turned into the text '5', though Lua itself would convert it, and the
    // string 'yes' does not count as true.
    QTest::newRow("wrong types skipped")
        << "b = PushButton{ text = 5, default = 'yes' }" << "b.text == '' and not b.default";
    // Calling an existing button with a table applies the keys and returns that same Lua value,
    // not a second one wrapping the button; rawequal tells the two apart.
    QTest::newRow("call form") << "b = CheckBox() same = b{ tristate = true, text = 'x' }"
                               << "rawequal(same, b) and b.tristate and b.text == 'x'";
}

void TestLuaButton::tableKeysOfButtons()
{
    QFETCH(QString, code);
    QFETCH(QString, check);
    Script s;
    QCOMPARE(s.outcome(code, check, QString()), QString());
}

// A row fills either `check` or `error`: with an error expected there is no button left to look
// at, so its check is empty.
void TestLuaButton::constructorForms_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("error");
    QTest::newRow("text") << "b = PushButton('go')" << "b.text == 'go' and b.parent == nil" << "";
    QTest::newRow("text parent") << "b = RadioButton('go', w)" << "b.text == 'go' and b.parent == w"
                                 << "";
    QTest::newRow("parent") << "b = CheckBox(w)" << "b.parent == w" << "";
    QTest::newRow("abstract") << "b = AbstractButton(w)" << "b.parent == w and b.text == ''" << "";
    // AbstractButton has no constructor from a table, unlike the concrete buttons. A script button
    // is made first and then called with its table, as in scriptButtonTakesWidgetKeysOnly.
    QTest::newRow("abstract table") << "b = AbstractButton{ text = 'x' }" << ""
                                    << "No matching overload found";
    QTest::newRow("group parent") << "b = ButtonGroup(w)" << "b.parent == w" << "";
    // A string in the parent's place raises nothing: the result is a group without buttons.
    QTest::newRow("group wrong parent") << "b = ButtonGroup('w')" << "b:buttonCount() == 0" << "";
}

void TestLuaButton::constructorForms()
{
    QFETCH(QString, code);
    QFETCH(QString, check);
    QFETCH(QString, error);
    Script s;
    // The rows name `w` as the parent, so it has to exist before their code runs. As a global it
    // also keeps the parent from being collected before the check.
    QCOMPARE(s.run("w = Widget()"), QString());
    QCOMPARE(s.outcome(code, check, error), QString());
}

// Handlers can be given as a table key or assigned later, and reading the property gives back the
// very function that was set. A signal without a handler, such as `toggled` here, reads as nil.
void TestLuaButton::clickRunsTheHandler()
{
    Script s;
    QCOMPARE(s.run("n, m = 0, 0 f = function() n = n + 1 end\n"
                   "b = PushButton{ text = 'OK', clicked = f }\n"
                   "b.pressed = function() pressed = true end\n"
                   "b.released = function() released = true end"),
        QString());
    auto* b = s.object<QPushButton>("b");
    b->resize(40, 20);
    b->show();
    // The click is sent to a real window, so the test waits until it is exposed instead of
    // clicking right after show().
    QVERIFY(QTest::qWaitForWindowExposed(b, tq::hangMs));
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(s.number("n"), 1);
    QCOMPARE(s.text("b.clicked == f and pressed and released"), QStringLiteral("true"));
    QCOMPARE(s.text("b.toggled"), QStringLiteral("nil:"));
    // Another handler replaces the first.
    QCOMPARE(s.run("b.clicked = function() m = m + 1 end b.checkable = true\n"
                   "b.toggled = function(on) state = on end"),
        QString());
    QTest::mouseClick(b, Qt::LeftButton);
    // The first handler ran for the first click only, so n stays 1. The second click brings m to
    // 1, and as the button is checkable by now it goes from unchecked to checked, which hands true
    // to `toggled`: 1, 1 and true joined make `11true`.
    QCOMPARE(s.text("n .. m .. tostring(state)"), QStringLiteral("11true"));
}

// Slots connected to signals they send again run without end in the
// toolkit; the script's connections stop and raise instead of overflowing
// the stack or, fanning out, running for ever, and the buttons stay usable.
void TestLuaButton::connectionsCallingOneAnotherStop_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("userClicks");
    // Setting checked emits toggled(true); toggle() then unchecks the button and emits
    // toggled(false), which calls toggle() again, and so on. No state is ever reached at which the
    // chain would end by itself.
    const QString one = "b = PushButton('x') b.checkable = true\n"
                        "connect(b, 'toggled(bool)', b, 'toggle()')\n";
    QTest::newRow("toggled to its own toggle") << one + "b.checked = true" << false;
    QTest::newRow("a check box's state to its own toggle")
        << "b = CheckBox('x') connect(b, 'stateChanged(int)', b, 'toggle()') b.checked = true"
        << false;
    QTest::newRow("two buttons toggling each other")
        << "b = PushButton('x') b.checkable = true c = PushButton('y') c.checkable = true\n"
           "connect(b, 'toggled(bool)', c, 'toggle()') connect(c, 'toggled(bool)', b, 'toggle()')\n"
           "b.checked = true"
        << false;
    // Only the connection is made by the script here. The chain starts with the mouse click sent
    // from C++, when no call of the script is running that could receive the error.
    QTest::newRow("the user's click") << "b = PushButton('x') connect(b, 'clicked()', b, 'click()')"
                                      << true;
    // Each toggle sets off both: the calls would double at each level.
    QTest::newRow("toggled to its own toggle, twice")
        << one + "connect(b, 'toggled(bool)', b, 'toggle()')\nb.checked = true" << false;
    QTest::newRow("two handlers of toggled each toggling it")
        << "b = PushButton('x') b.checkable = true\n"
           "for i = 1, 2 do connect(b, 'toggled(bool)', function() b.checked = not b.checked end) end\n"
           "b.checked = true"
        << false;
    QTest::newRow("a handler of toggled and a connection to toggle")
        << one + "connect(b, 'toggled(bool)', function() b.checked = not b.checked end)\nb.checked = true"
        << false;
}

void TestLuaButton::connectionsCallingOneAnotherStop()
{
    QFETCH(QString, code);
    QFETCH(bool, userClicks);
    Script s;
    const QString error = s.run(code);
    // The script has already ended without an error, so the click is what sets the chain off. What
    // is tested is that mouseClick() returns at all and that the state still works afterwards.
    if (userClicks) {
        QCOMPARE(error, QString());
        auto* b = s.object<QPushButton>("b");
        b->resize(40, 20);
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b, tq::hangMs));
        QTest::mouseClick(b, Qt::LeftButton);
    } else {
        // Handlers nested in one another reach the interpreter's own limit.
        QVERIFY2(error.contains("call one another without end")
                || error.contains("C stack overflow"),
            qPrintable(error));
    }
    // The buttons still answer, and a connection that ends still runs.
    QCOMPARE(s.run("d = PushButton('z') d.checkable = true\n"
                   "connect(d, 'toggled(bool)', b, 'setFocus()') d.checked = true"),
        QString());
    QCOMPARE(s.text("d.checked"), QStringLiteral("true"));
    // Only the type is checked, since whether `b` ends up checked depends on how many toggles ran
    // before the chain was cut.
    QCOMPARE(s.text("type(b.checked)"), QStringLiteral("boolean"));
}

// Scripts see Qt::CheckState as a plain number: 0 unchecked, 1 partially checked, 2 checked. It is
// tested in both directions, set from the script and read in C++, then the other way round.
void TestLuaButton::checkStateIsANumber()
{
    Script s;
    QCOMPARE(s.run("b = CheckBox{ tristate = true } b.checkState = 1"), QString());
    QCOMPARE(s.object<QCheckBox>("b")->checkState(), Qt::PartiallyChecked);
    s.object<QCheckBox>("b")->setCheckState(Qt::Checked);
    QCOMPARE(s.number("b.checkState"), 2);
    // A number that is no check state raises.
    QVERIFY(s.run("b.checkState = 5").contains("out of range"));
    QVERIFY(s.run("b.checkState = -1").contains("out of range"));
    // The refused values 5 and -1 changed nothing: the state is still the 2 set from C++.
    QCOMPARE(s.number("b.checkState"), 2);
}

// A button without a menu reads as nil, and nil may be assigned. Once C++ gives it a menu, reading
// raises, because QMenu is not registered with the state, yet assigning nil still takes the menu
// off.
void TestLuaButton::pushButtonMenuHasNoLuaClass()
{
    Script s;
    QCOMPARE(s.run("b = PushButton() none = b.menu b.menu = nil"), QString());
    QCOMPARE(s.text("none"), QStringLiteral("nil:"));
    auto* b = s.object<QPushButton>("b");
    // setMenu() does not take ownership, so the menu may live on the stack. It is destroyed before
    // the state, and by then the button no longer refers to it.
    QMenu menu;
    b->setMenu(&menu);
    QVERIFY(s.run("m = b.menu").contains("Trying to use unregistered class"));
    QCOMPARE(s.run("b.menu = nil"), QString());
    QVERIFY(!b->menu());
}

void TestLuaButton::groupTakesTheButtonsOfItsTable()
{
    Script s;
    QCOMPARE(s.run("r1 = RadioButton('1') r2 = RadioButton('2') label = Widget()\n"
                   "gone = CheckBox() c = CheckBox()"),
        QString());
    // Deleting the check box from C++ leaves its Lua value behind with no object under it. The
    // group below must pass over such a value instead of adding it.
    delete s.widget("gone");
    QCOMPARE(s.run("g = ButtonGroup{ exclusive = false, r1, r2, label, 5, 'x', {}, gone,\n"
                   "  named = c }"),
        QString());
    auto* g = s.object<QButtonGroup>("g");
    QVERIFY(!g->exclusive());
    // Of the table's entries r1, r2 and c count. The label is a widget but no button, 5, 'x' and
    // {} are no widgets, and `gone` has lost its object. `c` is taken although it sits under a
    // name, because its value is a button; it comes after the numbered entries.
    QCOMPARE(s.number("g:buttonCount()"), 3);
    QCOMPARE(s.text("g:buttonAt(0) == r1 and g:buttonAt(1) == r2 and g:buttonAt(2) == c"),
        QStringLiteral("true"));
    // An index past the end or below zero gives nil and does not raise, so a script can walk the
    // group until it meets nil.
    QCOMPARE(s.text("g:buttonAt(3)"), QStringLiteral("nil:"));
    QCOMPARE(s.text("g:buttonAt(-1)"), QStringLiteral("nil:"));
    // Not exclusive: both radio buttons stay checked.
    QCOMPARE(s.run("r1.checked = true r2.checked = true"), QString());
    QCOMPARE(s.text("r1.checked and r2.checked"), QStringLiteral("true"));
    // The issue's own group: two radio buttons and a label.
    QCOMPARE(s.run("h = ButtonGroup{ exclusive = false, RadioButton(), RadioButton(), Widget() }"),
        QString());
    QCOMPARE(s.number("h:buttonCount()"), 2);
    QCOMPARE(s.text("h:buttonAt(2)"), QStringLiteral("nil:"));
    // The call form adds to what is there.
    QCOMPARE(s.run("same = h{ exclusive = true, RadioButton() }"), QString());
    QCOMPARE(s.text("rawequal(same, h) and h.exclusive and h:buttonCount() == 3"),
        QStringLiteral("true"));
}

// An id given with addButton() or setId() leads back to the button through button(), while an
// unknown id gives nil. With nothing checked, checkedId() is -1 and checkedButton() is nil.
void TestLuaButton::groupMethods()
{
    Script s;
    QCOMPARE(s.run("g = ButtonGroup() a = RadioButton() b = RadioButton()\n"
                   "g:addButton(a, 4) g:addButton(b) g:setId(b, 9)"),
        QString());
    QCOMPARE(s.text("g:id(a) .. ',' .. g:id(b) .. ',' .. g:checkedId()"), QStringLiteral("4,9,-1"));
    QCOMPARE(s.text("g:button(9) == b"), QStringLiteral("true"));
    QCOMPARE(s.text("g:button(5)"), QStringLiteral("nil:"));
    QCOMPARE(s.text("g:checkedButton()"), QStringLiteral("nil:"));
    QCOMPARE(s.run("a.checked = true"), QString());
    QCOMPARE(s.text("g:checkedButton() == a and g:checkedId() == 4"), QStringLiteral("true"));
    QCOMPARE(s.run("g:removeButton(a)"), QString());
    QCOMPARE(s.number("g:buttonCount()"), 1);
    // A deleted button leaves its group.
    delete s.widget("b");
    QCOMPARE(s.number("g:buttonCount()"), 0);
}

void TestLuaButton::groupGivesScriptButtonsBack()
{
    Script s;
    QCOMPARE(s.run(QString::fromLatin1(paintedClass)
                 + "p = Painted() p.tag = 'mine' g = ButtonGroup{ p, AbstractButton() }"),
        QString());
    // `tag` is a field on the Lua instance, not a property of the button. Finding it shows that
    // the group hands back the script's own object and not a new wrapper around the same button.
    QCOMPARE(s.text("rawequal(g:buttonAt(0), p) and g:buttonAt(0).tag"), QStringLiteral("mine"));
    QCOMPARE(s.text("g:buttonAt(1).text"), QString());
    // Its instance collected while a parent keeps the button, the button
    // comes back as a plain AbstractButton.
    QCOMPARE(s.run("w = Widget() q = Painted(w) q.text = 'kept' g:addButton(q)\n"
                   "q = nil collectgarbage() collectgarbage()"),
        QString());
    // The unreferenced AbstractButton went with its value.
    QCOMPARE(s.number("g:buttonCount()"), 2);
    // `q` went in at index 2, behind `p` and the unnamed AbstractButton. Once that one was
    // collected and left the group, `q` moved up to index 1. Its text is still there because the
    // toolkit's button holds it.
    QCOMPARE(s.text("g:buttonAt(1).text"), QStringLiteral("kept"));
    // `paints` lived in the collected Lua instance, so the plain wrapper has no such field.
    QVERIFY(s.text("g:buttonAt(1).paints").startsWith("nil:"));
}

void TestLuaButton::scriptClassPaintsTheButton()
{
    Script s;
    QCOMPARE(s.run(QString::fromLatin1(paintedClass) + "b = Painted() b:resize(30, 10)"),
        QString());
    auto* b = s.object<QAbstractButton>("b");
    // The paint event reaches the script through the C++ wrapper class, so an object made from a
    // script class has to be one of those and not some other button.
    QVERIFY(dynamic_cast<QAbstractButtonWrap*>(b));
    // grab() paints at once into a pixmap, so the counts can be read right after it without
    // showing a window or waiting for events.
    b->grab();
    QCOMPARE(s.number("b.paints"), 1);
    QCOMPARE(s.number("seenType"), int(QEvent::Paint));
    QCOMPARE(s.number("seenWidth"), 30);
    QVERIFY(!lq_has_pending(s.L));
    // The event lives for the call only.
    QVERIFY(s.run("return kept.type").contains("only while"));
    // Every paint goes through the interpreter. Anything it left on the Lua stack would pile up
    // with each repaint, so the height must be the same before and after.
    const int top = lua_gettop(s.L);
    b->grab();
    QCOMPARE(s.number("b.paints"), 2);
    QCOMPARE(lua_gettop(s.L), top);
}

void TestLuaButton::paintLooksInTheClassOnly()
{
    Script s;
    // A function stored on the object is no method; nor is AbstractButton's
    // lack of one filled by anything.
    QCOMPARE(s.run("b = AbstractButton() b:resize(10, 10)\n"
                   "b.paintEvent = function() called = true end"),
        QString());
    // Painted while the script's dialog runs: raised when its exec returns.
    QCOMPARE(s.run("d = Dialog()"), QString());
    // exec() blocks until the dialog closes, so the answer is set up beforehand and runs while the
    // dialog is open. The button is painted there, inside the script's own call, which is why the
    // error can surface from that call.
    answerModal(nullptr, [&s](QDialog* d) {
        s.widget("b")->grab();
        d->reject();
    });
    const QString error = s.run("d:exec()");
    QVERIFY2(error.contains("Attempt to call nonexistent function"), qPrintable(error));
    QCOMPARE(s.text("called"), QStringLiteral("nil:"));
    QVERIFY(!lq_has_pending(s.L));
    // Painted with no call of the script running: the script messages show
    // it, and the script's next call is clean.
    QScriptManager::scriptMsgs.clear();
    s.widget("b")->grab();
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    QVERIFY(QScriptManager::scriptMsgs.at(0).text.contains("Attempt to call nonexistent function"));
    QVERIFY(!lq_has_pending(s.L));
    // Another exec() in which nothing is painted must end without an error; a failure left over
    // from the grab above would show up here.
    answerModal(nullptr, [](QDialog* d) { d->reject(); });
    QCOMPARE(s.run("d:exec()"), QString());
    // The messages are shared by the whole program and not tied to this state, so they are emptied
    // for the tests that follow.
    QScriptManager::scriptMsgs.clear();
}

// Pins the exact keys each class takes from a table, in alphabetical order. A property left out on
// purpose is covered by a test of its own, such as checkState and shortcut; a key added to a map
// must be added here too.
void TestLuaButton::setterMapsHoldTheKeys()
{
    Script s;
    QCOMPARE(setterKeys(lqab_set_map),
        QStringLiteral("autoExclusive,checkable,checked,clicked,down,pressed,released,text,toggled"));
    QCOMPARE(setterKeys(lqpb_set_map), QStringLiteral("autoDefault,default,flat"));
    QCOMPARE(setterKeys(lqrb_set_map), QString());
    QCOMPARE(setterKeys(lqcb_set_map), QStringLiteral("tristate"));
    QCOMPARE(setterKeys(lqbg_set_map), QStringLiteral("exclusive"));
}

void TestLuaButton::failedPaintIsRaisedWhenExecReturns()
{
    Script s;
    // Two kinds of failure in one dialog: `b` raises from its own paintEvent, and `n` is a plain
    // AbstractButton that has no paintEvent to call. Either may be painted first, so the test
    // accepts both messages.
    QCOMPARE(s.run("class 'Broken' (AbstractButton)\n"
                   "function Broken:__init(p) AbstractButton.__init(self, p) end\n"
                   "function Broken:paintEvent(e) error('cannot paint') end\n"
                   "d = Dialog() d:resize(60, 40)\n"
                   "b = Broken(d) b:resize(20, 20)\n"
                   "n = AbstractButton(d) n:resize(20, 20) n:move(30, 0)"),
        QString());
    auto paintAndClose = [](QDialog* dialog) {
        dialog->grab(); // paints both buttons: two failures
        dialog->reject();
    };
    // Filled by answerModal, so a dialog that never opened cannot pass as a run without failures.
    QPointer<QDialog> seen;
    answerModal(&seen, paintAndClose);
    const QString error = s.run("d:exec() after = true");
    QVERIFY(seen);
    // The first failure of the run, once; the script stops there.
    QVERIFY2(error.contains("cannot paint") || error.contains("Attempt to call nonexistent function"),
        qPrintable(error));
    // A line break would mean that both failures were joined into one message.
    QVERIFY(!error.contains("\n"));
    QCOMPARE(s.text("after"), QStringLiteral("nil:"));
    QVERIFY(!lq_has_pending(s.L));
    // A run without a failure returns its code.
    QCOMPARE(s.run("b.paintEvent = nil Broken.paintEvent = function() end n:hide()"), QString());
    answerModal(nullptr, paintAndClose);
    QCOMPARE(s.run("code = d:exec()"), QString());
    QCOMPARE(s.number("code"), 0);
}

void TestLuaButton::paintAfterTheValueOrStateIsGone()
{
    // Made outside the inner block so that it outlives the state. The buttons have a C++ parent
    // here, and the end of the test shows what closing the state does to them.
    QWidget host;
    host.resize(50, 50);
    QPointer<QAbstractButton> kept;
    {
        Script s;
        s.setGlobal("host", &host);
        // The local goes out of scope and two collections remove its value, while the button
        // itself stays because `host` is its parent. It is now a script button with no script
        // object behind it.
        QCOMPARE(s.run(QString::fromLatin1(paintedClass)
                     + "do local b = Painted(host) b:resize(20, 20) end\n"
                       "collectgarbage() collectgarbage()"),
            QString());
        // The value is gone, the button stays with its parent: it paints
        // nothing and reports nothing.
        QCOMPARE(host.findChildren<QAbstractButton*>().size(), 1);
        kept = host.findChildren<QAbstractButton*>().at(0);
        host.grab();
        QVERIFY(!lq_has_pending(s.L));
        // A second button whose value is still alive is painted in the same grab as the orphaned
        // one, and only the live one calls its paintEvent.
        QCOMPARE(s.run("b = Painted(host) b:resize(20, 20)"), QString());
        host.grab();
        QCOMPARE(s.number("b.paints"), 1);
        s.close();
    }
    // The state's closing took its buttons along, parent or not.
    QVERIFY(kept.isNull());
    QVERIFY(host.findChildren<QAbstractButton*>().isEmpty());
    // Painting the host once more would touch any button that had been freed without leaving its
    // parent.
    host.grab();
}

void TestLuaButton::painterKeptPastThePaintEvent_data()
{
    QTest::addColumn<QString>("before"); // run before the button is made
    QTest::addColumn<QString>("paint"); // the paint event's code
    QTest::addColumn<bool>("shown"); // painted on screen, else grabbed
    QTest::addColumn<ButtonGoes>("goes");
    QTest::addColumn<QString>("later"); // run once the button went

    const struct {
        const char* name;
        const char* before;
        const char* paint;
    } forms[] = {
        { "made on the button", "", "kept = Painter(self)" },
        { "begun on the button", "kept = Painter()",
            "kept = kept or Painter() began = kept:begin(self)" },
    };
    const struct {
        const char* name;
        ButtonGoes goes;
    } endings[] = {
        { "button stays", ButtonGoes::Stays },
        { "button deleted", ButtonGoes::Deleted },
        { "parent deleted", ButtonGoes::WithItsParent },
    };
    const struct {
        const char* name;
        const char* code;
    } uses[] = {
        { "then drawn with", "kept:drawLine(0, 0, 5, 5) kept:fillRect(0, 0, 9, 9, 0)" },
        { "then collected", "kept = nil collectgarbage() collectgarbage()" },
    };
    // Two forms, each grabbed and shown, with three endings times two uses and one row for the
    // closed state: 2 * 2 * (3 * 2 + 1) = 28 rows.
    for (const auto& form : forms) {
        for (const bool shown : { false, true }) {
            const QByteArray prefix
                = QByteArray(form.name) + (shown ? ", shown, " : ", grabbed, ");
            for (const auto& ending : endings) {
                for (const auto& use : uses) {
                    QTest::newRow(prefix + ending.name + ", " + use.name)
                        << form.before << form.paint << shown << ending.goes << use.code;
                }
            }
            // The state's closing deletes the button and collects the
            // painter, in either order.
            QTest::newRow(prefix + "state closed")
                << form.before << form.paint << shown << ButtonGoes::WithTheState << QString();
        }
    }
}

// A painter a script began on a widget paints only during that widget's
// paint event: what it painted on (the widget, the window's buffer, a grab's
// pixmap) may go once the event returns.
void TestLuaButton::painterKeptPastThePaintEvent()
{
    QFETCH(QString, before);
    QFETCH(QString, paint);
    QFETCH(bool, shown);
    QFETCH(ButtonGoes, goes);
    QFETCH(QString, later);

    // The QPointer turns null when the host is deleted along the way, so the delete at the end of
    // the test does nothing in the rows where the host went earlier.
    QPointer<QWidget> host = new QWidget;
    host->resize(40, 40);
    Script s;
    s.setGlobal("host", host.data());
    const bool parented = goes == ButtonGoes::WithItsParent;
    QCOMPARE(s.run(QString::fromLatin1(keeperClass).arg(paint) + before
                 + (parented ? "\nb = Keeper(host)" : "\nb = Keeper()") + " b:resize(20, 20)"),
        QString());
    QPointer<QAbstractButton> b = s.object<QAbstractButton>("b");
    // The window that is shown and waited for: the host when the button is its child, otherwise
    // the button itself, which has no parent and is its own window.
    QWidget* window = parented ? host.data() : b.data();
    // The two ways give the painter different things to paint on. repaint() draws at once into the
    // shown window's buffer; grab() draws into a pixmap of its own. In both cases the paint event
    // is over when the lambda returns.
    auto paintButton = [&] {
        if (shown) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window, tq::hangMs));
            b->repaint();
        } else {
            b->grab();
        }
    };
    paintButton();
    QVERIFY2(!lq_has_pending(s.L), "the paint event failed");
    if (!before.isEmpty())
        QCOMPARE(s.text("began"), QStringLiteral("true"));
    // Ended with the event, as the toolkit's own painters are.
    auto* painter = s.object<QPainter>("kept");
    QVERIFY(painter);
    QVERIFY(!painter->isActive());

    switch (goes) {
    case ButtonGoes::Stays:
        break;
    case ButtonGoes::Deleted:
        delete b.data();
        break;
    case ButtonGoes::WithItsParent:
        delete host.data();
        QVERIFY(b.isNull());
        break;
    // Returns from here because `later` needs an open state; the host had no part in these rows
    // and is deleted by hand.
    case ButtonGoes::WithTheState:
        s.close(); // ASan reports a painter ending on freed memory
        QVERIFY(b.isNull());
        delete host.data();
        return;
    }
    // Drawing with the ended painter, or collecting it, must raise nothing, even when the widget
    // it was begun on no longer exists.
    QCOMPARE(s.run(later), QString());
    if (b) {
        // The kept painter begins again at the next paint.
        paintButton();
        QVERIFY2(!lq_has_pending(s.L), "the second paint event failed");
        if (!before.isEmpty())
            QCOMPARE(s.text("began"), QStringLiteral("true"));
    }
    s.close();
    delete host.data();
}

// An event filter sees the paint event inside it, and may paint too.
void TestLuaButton::painterKeptPastAFilteredPaintEvent()
{
    Script s;
    // The filter gets the paint event before the widget handles it and returns false so that the
    // widget still does. A painter begun there on `w` has to end with that event just like one
    // begun in a paintEvent.
    QCOMPARE(s.run(QStringLiteral("w = Widget() w:resize(20, 20)\n"
                                  "w.eventFilter = function(o, e)\n"
                                  "  if e.type == %1 then kept = Painter(w) end\n"
                                  "  return false\n"
                                  "end")
                       .arg(int(QEvent::Paint))),
        QString());
    QPointer<QWidget> w = s.widget("w");
    w->grab();
    auto* painter = s.object<QPainter>("kept");
    QVERIFY(painter);
    QVERIFY(!painter->isActive());
    delete w.data();
    QCOMPARE(s.run("kept:drawLine(0, 0, 5, 5)"), QString());
    QCOMPARE(s.run("kept = nil collectgarbage() collectgarbage()"), QString());
}

// Rendered through a script's own painter, the button's painter shares it.
void TestLuaButton::painterKeptPastARenderIntoAPainter()
{
    Script s;
    // render() sends the button's paint event while `p` is already active on the image, so
    // Painter(self) inside paintEvent ends up painting through `p` instead of on a target of its
    // own.
    QCOMPARE(s.run(QString::fromLatin1(keeperClass).arg("kept = Painter(self)")
                 + "b = Keeper() b:resize(20, 20)\n"
                   "img = Image(20, 20, 5) img:fill(0) p = Painter(img) b:render(p)"),
        QString());
    QPointer<QWidget> b = s.widget("b");
    QVERIFY(s.object<QPainter>("p")->isActive());
    QVERIFY(!s.object<QPainter>("kept")->isActive());
    // Ending it leaves the script's painter painting.
    QCOMPARE(s.run(QStringLiteral("kept:drawLine(0, 0, 5, 5) p:fillRect(0, 0, 4, 4, %1)")
                       .arg(int(Qt::red))),
        QString());
    // The fill comes after the line and covers (0, 0) to (3, 3), so a red pixel at (1, 1) shows
    // that `p` still paints and that the kept painter's end did not end it too.
    QCOMPARE(s.object<QImage>("img")->pixel(1, 1), qRgb(255, 0, 0));
    // Takes away what the kept painter touched step by step: first the button, then `p` and the
    // image, and only then the painter itself. Using and collecting it must still raise nothing.
    delete b.data();
    // The script's painter and image go first.
    QCOMPARE(s.run("p, img = nil, nil collectgarbage() collectgarbage()"), QString());
    QCOMPARE(s.run("kept:drawLine(0, 0, 5, 5)"), QString());
    QCOMPARE(s.run("kept = nil collectgarbage() collectgarbage()"), QString());
}

void TestLuaButton::scriptButtonTakesWidgetKeysOnly()
{
    Script s;
    // The call form of a script button, and of a plain AbstractButton, knows the Widget keys only.
    // `text` and `checkable` are button keys and are passed over, while `windowTitle` and
    // `enabled` take effect.
    QCOMPARE(s.run(QString::fromLatin1(paintedClass)
                 + "b = Painted() same = b{ text = 'x', windowTitle = 't' }\n"
                   "a = AbstractButton() a{ checkable = true, enabled = false }"),
        QString());
    QCOMPARE(s.text("b.text == '' and b.windowTitle == 't' and rawequal(same, b)"),
        QStringLiteral("true"));
    QCOMPARE(s.text("not a.checkable and not a.enabled"), QStringLiteral("true"));
}

void TestLuaButton::keySequenceForms()
{
    Script s;
    // Scripts pass keys as numbers, so modifier and key are combined into one int. Each arg()
    // replaces all places of its number, which lets %1 and %2 be used several times in the script.
    const int ctrlK = (Qt::CTRL | Qt::Key_K).toCombined();
    QCOMPARE(s.run(QStringLiteral("w = Widget() b = PushButton()\n"
                                  "one = KeySequence(%1) two = KeySequence(%1, %2)\n"
                                  "text = KeySequence('Ctrl+K') digit = KeySequence('5')\n"
                                  "copy = KeySequence(two) empty = KeySequence()\n"
                                  "four = KeySequence(%2, %2, %2, %1)")
                       .arg(ctrlK)
                       .arg(int(Qt::Key_A))),
        QString());
    auto sequence = [&s](const char* name) { return *s.object<QKeySequence>(name); };
    QCOMPARE(sequence("one"), QKeySequence(Qt::CTRL | Qt::Key_K));
    QCOMPARE(sequence("text"), QKeySequence(Qt::CTRL | Qt::Key_K));
    QCOMPARE(sequence("two"), QKeySequence(ctrlK, Qt::Key_A));
    QCOMPARE(sequence("copy"), sequence("two"));
    // The string '5' has to be read as text, giving the key 5, although Lua would also accept it
    // as a number and KeySequence has a form that takes numbers.
    QCOMPARE(sequence("digit"), QKeySequence(Qt::Key_5));
    QVERIFY(sequence("empty").isEmpty());
    // Four keys are the most a QKeySequence holds, so this is the longest form there is.
    QCOMPARE(sequence("four").count(), 4);
    QVERIFY(s.number("w:grabShortcut(KeySequence('Ctrl+K'))") != 0);
    QVERIFY(s.run("KeySequence({})").contains("No matching overload found"));
}

void TestLuaButton::shortcutIsACopy()
{
    Script s;
    QCOMPARE(s.run(QStringLiteral("b = PushButton() k = KeySequence(%1, %2) b.shortcut = k\n"
                                  "s1 = b.shortcut s2 = b.shortcut")
                       .arg((Qt::CTRL | Qt::Key_K).toCombined())
                       .arg(int(Qt::Key_A))),
        QString());
    auto* b = s.object<QPushButton>("b");
    QCOMPARE(b->shortcut(), QKeySequence((Qt::CTRL | Qt::Key_K).toCombined(), int(Qt::Key_A)));
    // Each read of the property makes a new value: two reads differ from one another and from the
    // sequence that was assigned. Changing or collecting one does not touch the button.
    QCOMPARE(s.text("rawequal(s1, s2) or rawequal(s1, k)"), QStringLiteral("false"));
    // The table does not take it.
    QCOMPARE(s.run("c = PushButton{ shortcut = k }"), QString());
    QVERIFY(s.object<QPushButton>("c")->shortcut().isEmpty());
    // The copies outlive the button.
    delete b;
    QCOMPARE(*s.object<QKeySequence>("s1"), QKeySequence((Qt::CTRL | Qt::Key_K).toCombined(), int(Qt::Key_A)));
}

// A button or group given a parent belongs to that parent from then on. Collecting the Lua value
// leaves the object alive, and deleting the parent takes the object away from a value that still
// exists.
void TestLuaButton::tableMadeButtonsLiveWithTheirParent()
{
    Script s;
    QCOMPARE(s.run("w = Widget()\n"
                   "p = PushButton{ text = 'p' } p.parent = w\n"
                   "g = ButtonGroup{ p } g.parent = w\n"
                   "c = CheckBox{} c.parent = w\n"
                   "p, g, c = nil, nil, nil collectgarbage() collectgarbage()"),
        QString());
    QWidget* w = s.widget("w");
    // `p` and `c` are the two buttons; both outlived their collected values.
    QCOMPARE(w->findChildren<QAbstractButton*>().size(), 2);
    QCOMPARE(w->findChildren<QButtonGroup*>().size(), 1);
    QCOMPARE(s.run("r = RadioButton{} r.parent = w q = ButtonGroup{ r } q.parent = w"), QString());
    QPointer<QWidget> r = s.widget("r");
    delete w;
    QVERIFY(r.isNull());
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    // The values of `r` and `q` are still there after the collection, but their objects went with
    // `w`. A call on them raises an error naming the deletion instead of reaching freed memory.
    QVERIFY(s.run("r:show()").contains("deleted"));
    QVERIFY(s.run("q:buttonCount()").contains("deleted"));
}

void TestLuaButton::groupRefusesNil_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("addButton") << "g:addButton(nil)";
    QTest::newRow("addButton with an id") << "g:addButton(nil, 3)";
    QTest::newRow("removeButton") << "g:removeButton(nil)";
}

void TestLuaButton::groupRefusesNil()
{
    QFETCH(QString, call);
    Script s;
    // The group starts with one button, so the count afterwards shows that a refused call neither
    // added nor removed anything.
    QCOMPARE(s.run("g = ButtonGroup() b = RadioButton() g:addButton(b, 1)"), QString());
    const QString error = s.run(call);
    QVERIFY2(error.contains("takes a button, not nil"), qPrintable(error));
    QCOMPARE(s.text("g:buttonCount()"), QStringLiteral("1"));
    s.close();
}

// The moc file included below holds the meta-object code of the test class, which is defined in
// this source and not in a header. The include has to stay after the class and keep the source's
// base name.
TQ_EDITOR_TEST_MAIN(TestLuaButton)
#include "tst_luabutton.moc"
