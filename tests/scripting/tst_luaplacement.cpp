// Where widgets live while the toolkit works: code the toolkit runs in the
// middle of its work on a window (a filter of anything but a timer or the
// user's input, an overridden event, an item's or a layout's member, a
// finaliser) may change how the window's widgets look, never where they
// live; handlers, timers, the script's top level and filters of the user's
// input keep moving widgets freely. Every route here crashed or hung the
// editor (under ASan with freed memory filled) before the rule held.
#include "editormain.h"
#include "hoststate.h"
#include "luafixture.h"
#include "scripting/lua_binding.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_register.h"
#include "waits.h"
#include "widgetscript.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QWizard>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

namespace {

const char* const refusal = "cannot change where widgets live";
// What the views' guard says of a change of the items the toolkit holds.
const char* const viewRefusal = "the view cannot change its items";
const char* const deadRefusal = "has been deleted or is being deleted";

using Host = HostState;

// Lua: once(f) is a handler that runs f once, keeping its error in `err`.
const char* const once = "ran = false err = nil\n"
                         "function once(f)\n"
                         "  return function(...)\n"
                         "    if ran then return end\n"
                         "    ran = true\n"
                         "    local ok, e = pcall(f, ...)\n"
                         "    if not ok then err = tostring(e) end\n"
                         "  end\n"
                         "end\n";

// Runs `code` on every event of the objects it watches, before they get it.
class FunctionFilter : public QObject
{
public:
    explicit FunctionFilter(std::function<bool(QObject*, QEvent*)> code)
        : m_code(std::move(code))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_code(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_code;
};

// Does what `action` names to the widgets of `s`, each as the window
// system delivers it where it can: "click X" clicks the widget X, "next X"
// clicks the Next button of the wizard X, "type X" gives X the focus and
// types into it, "return X" presses Return in it, "focus out X" takes the
// focus from X as a window losing it does, "activate X" makes the window
// X the active one as the window system does, "expand X" expands the
// current item of the tree X with the keyboard ("collapse X" collapses it),
// "close button X" closes the window X as its title bar's button does,
// "repaint X" repaints X's viewport; anything else is run as Lua. Empty when
// done, else why not.
QString act(Host& s, const QString& action)
{
    const QString name = action.section(' ', -1);
    if (action.startsWith("click ")) {
        QTest::mouseClick(s.widget(name), Qt::LeftButton);
    } else if (action.startsWith("next ")) {
        auto* wizard = qobject_cast<QWizard*>(s.widget(name));
        QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
    } else if (action.startsWith("type ")) {
        QWidget* field = s.widget(name);
        field->activateWindow();
        if (!QTest::qWaitForWindowActive(field, tq::hangMs))
            return "the window never became active";
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(field, "5");
    } else if (action.startsWith("return ")) {
        QTest::keyClick(s.widget(name), Qt::Key_Return);
    } else if (action.startsWith("focus out ")) {
        // Delivered as the test library delivers the window system's input.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QSpontaneKeyEvent::setSpontaneous(&out);
        QCoreApplication::instance()->notify(s.widget(name), &out);
    } else if (action.startsWith("close button ")) {
        // What the window system's close of the platform window sends it.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QCoreApplication::instance()->notify(s.widget(name)->windowHandle(), &close);
    } else if (action.startsWith("activate ")) {
        // The window system makes another window the active one.
        QWidget* window = s.widget(name);
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, tq::hangMs))
            return "the window never became active";
    } else if (action.startsWith("expand ")) {
        // The user expands the tree's current item with the keyboard.
        QTest::keyClick(s.widget(name), Qt::Key_Plus);
    } else if (action.startsWith("collapse ")) {
        QTest::keyClick(s.widget(name), Qt::Key_Minus);
    } else if (action.startsWith("repaint ")) {
        qobject_cast<QAbstractScrollArea*>(s.widget(name))->viewport()->repaint();
    } else {
        return s.run(action);
    }
    return QString();
}

// Empty when the filter's change was refused (`refused`) or went through as
// asked; else what went wrong.
QString answerMismatch(Host& s, bool refused)
{
    if (s.shown("ran") != "true")
        return "the code did not run";
    const QString err = s.shown("err");
    if (refused)
        return err.contains(refusal) ? QString() : "not refused: " + err;
    return s.shown("err == nil") == "true" ? QString() : "refused: " + err;
}

} // namespace

class TestLuaPlacement : public QObject
{
    Q_OBJECT
private slots:
    void layoutPassKeepsItsItems_data();
    void layoutPassKeepsItsItems();
    void luaLayoutsSizeKeepsItsWindowsItems_data();
    void luaLayoutsSizeKeepsItsWindowsItems();
    void stackKeepsItsPagesWhileItSwitches_data();
    void stackKeepsItsPagesWhileItSwitches();
    void wizardKeepsItsPagesWhileItSwitches_data();
    void wizardKeepsItsPagesWhileItSwitches();
    void connectedPageSwitchRunsOutsideTheSwitch();
    void layingOutWindowsIntoEachOtherIsRefused();
    void windowFlagsMoveAWidgetAsAParentDoes_data();
    void windowFlagsMoveAWidgetAsAParentDoes();
    void heldLineEditIsLetGoBeforeItMoves();
    void finaliserMovesNoWidget();
    void finaliserStartsNoWizard_data();
    void finaliserStartsNoWizard();
    void heldLineEditDeletedOnlyOnceNoScriptRuns();
    void inputAndTimersStillRearrangeWindows_data();
    void inputAndTimersStillRearrangeWindows();
    void handlersInsideTheToolkitsWorkKeepItsWindow_data();
    void handlersInsideTheToolkitsWorkKeepItsWindow();
    void handlersKeepTheirWindowOnlyInsideTheToolkitsWorks_data();
    void handlersKeepTheirWindowOnlyInsideTheToolkitsWorks();
    void eachWorkKeepsOnlyWhatItGoesOnWith_data();
    void eachWorkKeepsOnlyWhatItGoesOnWith();
    void windowDeletedDuringItsWorkIsNotReadAgain();
    void paintChangesOnlyHowWidgetsLook_data();
    void paintChangesOnlyHowWidgetsLook();
    void memberBoundWithoutAKindIsRefused();
    void windowPaintedWaitsForItsNewSize_data();
    void childrenDestroyedWithTheirParentKeepItsWindow_data();
    void childrenDestroyedWithTheirParentKeepItsWindow();
    void windowOfADyingBoxIsNotLaidOutToBeShownLater_data();
    void windowOfADyingBoxIsNotLaidOutToBeShownLater();
    void widgetBeingPaintedIsNotRenderedAgain_data();
    void widgetBeingPaintedIsNotRenderedAgain();
    void widgetDeletingItsChildrenIsNotRendered_data();
    void widgetDeletingItsChildrenIsNotRendered();
    void windowPaintedWaitsForItsNewSize();
};

void TestLuaPlacement::layoutPassKeepsItsItems_data()
{
    QTest::addColumn<QString>("layout"); // builds `w`, laid out, with the items `a`, `b`, `c`
    QTest::addColumn<int>("event"); // the filter's, on `a`
    QTest::addColumn<QString>("during"); // the filter's code, inside the layout pass
    QTest::addColumn<QString>("check"); // true once the events are processed
    const QString box = "w.layout = VBoxLayout() other = VBoxLayout() w.layout:addLayout(other)\n"
                        "for _, x in ipairs({ a, b, c }) do w.layout:addWidget(x) end";
    const QString form = "w.layout = FormLayout() w.layout:addRow(b, a) w.layout:addRow('c', c)";
    const int moved = 13;
    const int resized = 14;
    QTest::newRow("box: a later item given a parent")
        << box << resized << "c.parent = nil" << "c.parent == w";
    QTest::newRow("box: a later item laid out again in the window")
        << box << resized << "other:addWidget(c)" << "c.parent == w";
    QTest::newRow("box: the item takes itself out") << box << resized << "a.parent = nil"
                                                    << "a.parent == w";
    QTest::newRow("box: moved, a later item given a parent")
        << box << moved << "c.parent = keep" << "c.parent == w";
    QTest::newRow("form: a field takes its own row's label")
        << form << resized << "b.parent = nil" << "b.parent == w";
    QTest::newRow("form: a field takes a later row's field")
        << form << resized << "c.parent = keep" << "c.parent == w";
    QTest::newRow("form: a field set in another row")
        << form << resized << "w.layout:setItem(3, 1, c)" << "c.parent == w";
    // A new layout takes the widget out of the one that lays it out at once,
    // whether a widget holds the new one yet or not.
    QTest::newRow("box: a later item in a new box's table")
        << box << resized << "VBoxLayout{ c }" << "c.parent == w";
    QTest::newRow("box: a later item added to a new box")
        << box << resized << "HBoxLayout():addWidget(c)" << "c.parent == w";
    QTest::newRow("box: a later item in a new form's row")
        << box << resized << "FormLayout{ { 'x', c } }" << "c.parent == w";
    QTest::newRow("form: a later field in a new box's table")
        << form << resized << "HBoxLayout{ c }" << "c.parent == w";
}

// A layout places its items one by one, and a filter of one item's move or
// resize runs in the middle: the layout would go on with an item it no
// longer has.
void TestLuaPlacement::layoutPassKeepsItsItems()
{
    QFETCH(QString, layout);
    QFETCH(int, event);
    QFETCH(QString, during);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("w = Widget() a = PushButton('a') b = PushButton('b') c = PushButton('c')\n"
                   "keep = Widget() ran = false err = nil\n"
                   + layout + "\n w:resize(400, 400) w:show()"),
        QString());
    QCoreApplication::processEvents();
    // Smaller, the window is laid out again from its first item on.
    QCOMPARE(s.run(filterOnce("a", event, during) + "w:resize(200, 150)"), QString());
    const QString mismatch = answerMismatch(s, true);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(" + check + ")"), QString());
    QCOMPARE(s.run("w:resize(300, 500) w:resize(120, 90)"), QString());
    s.close();
}

// A layout written in Lua answering every member with an empty layout; its
// size hint, once `armed`, runs DURING once.
const char* const hintedLayout = R"(
class 'Hinted' (Layout)
function Hinted:__init(p) Layout.__init(self, p) end
function Hinted:invalidate() end
function Hinted:addItem(item) end
function Hinted:minimumSize() return Size(20, 20) end
function Hinted:maximumSize() return Size(1000, 1000) end
function Hinted:itemAt(i) return nil end
function Hinted:takeAt(i) return nil end
function Hinted:indexOf(w) return -1 end
function Hinted:count() return 0 end
function Hinted:isEmpty() return true end
function Hinted:layout() return nil end
function Hinted:hasHeightForWidth() return false end
function Hinted:heightForWidth(w) return 0 end
function Hinted:minimumHeightForWidth(w) return 0 end
function Hinted:widget() return nil end
function Hinted:spacerItem() return nil end
function Hinted:sizeHint()
  if armed and not ran then
    ran = true
    local ok, x = pcall(function() DURING end)
    if not ok then err = tostring(x) end
  end
  return Size(60, 30)
end
)";

void TestLuaPlacement::luaLayoutsSizeKeepsItsWindowsItems_data()
{
    QTest::addColumn<QString>("during"); // the size hint's code, `c` laid out after it
    QTest::newRow("a later item given a parent") << "c.parent = nil";
    QTest::newRow("a later item in a new box's table") << "VBoxLayout{ c }";
    QTest::newRow("a later item added to a new box") << "HBoxLayout():addWidget(c)";
    QTest::newRow("a later item in a new form's row") << "FormLayout{ { 'x', c } }";
}

// The window's box layout measures its items one by one, and asks a layout
// written in Lua for the size of the widget it is set on in the middle: the
// box would go on with an item it no longer has.
void TestLuaPlacement::luaLayoutsSizeKeepsItsWindowsItems()
{
    QFETCH(QString, during);
    Host s;
    QCOMPARE(s.run(QString(hintedLayout).replace("DURING", during)
                   + "w = Widget() w.layout = VBoxLayout() a = PushButton('a')\n"
                     "inner = Widget() Hinted(inner) b = PushButton('b') c = PushButton('c')\n"
                     "for _, x in ipairs({ a, inner, b, c }) do w.layout:addWidget(x) end\n"
                     "ran = false err = nil w:resize(300, 300) w:show()"),
        QString());
    QCoreApplication::processEvents();
    QCOMPARE(s.run("armed = true inner:updateGeometry() w:resize(200, 150)"), QString());
    QCoreApplication::processEvents();
    const QString mismatch = answerMismatch(s, true);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(s.run("assert(c.parent == w) inner:updateGeometry() w:resize(320, 500)"), QString());
    QCoreApplication::processEvents();
    s.close();
}

void TestLuaPlacement::stackKeepsItsPagesWhileItSwitches_data()
{
    QTest::addColumn<QString>("switchPage"); // shows the second page
    QTest::addColumn<QString>("during"); // the first page's Hide filter
    QTest::newRow("index, next page taken out") << "st:setCurrentIndex(1)" << "p2.parent = nil";
    QTest::newRow("index property, next page taken out") << "st.currentIndex = 1"
                                                         << "p2.parent = nil";
    QTest::newRow("current widget, last page taken out") << "st.currentWidget = p2"
                                                         << "p3.parent = nil";
    QTest::newRow("index, another page shown") << "st:setCurrentIndex(1)" << "st.currentIndex = 2";
    QTest::newRow("index, a page added") << "st:setCurrentIndex(1)" << "st:addWidget(Widget())";
}

void TestLuaPlacement::wizardKeepsItsPagesWhileItSwitches_data()
{
    QTest::addColumn<QString>("during"); // the first page's Hide filter, as the wizard goes on
    QTest::newRow("next page removed") << "wz:removePage(1)";
    QTest::newRow("on again") << "wz:next()";
    QTest::newRow("back again") << "wz:back()";
    QTest::newRow("restarted") << "wz:restart()";
    QTest::newRow("next page moved out") << "p2.parent = nil";
    QTest::newRow("current id set through setProperty") << "wz:setProperty('currentId', 2)";
    QTest::newRow("a line edit's text connected to next")
        << "local le = LineEdit() connect(le, 'textChanged(QString)', wz, 'next()') le.text = 'on'";
    QTest::newRow("a line edit's text connected to back")
        << "local le = LineEdit() connect(le, 'textChanged(QString)', wz, 'back()') le.text = 'on'";
    QTest::newRow("a line edit's text connected to the current id")
        << "local sp = IntEdit() sp.maximum = 5\n"
           "connect(sp, 'valueChanged(int)', wz, 'setCurrentId(int)') sp.value = 2";
}

// A wizard hides its current page and shows the next one, and goes on
// with both.
void TestLuaPlacement::wizardKeepsItsPagesWhileItSwitches()
{
    QFETCH(QString, during);
    Host s;
    QCOMPARE(s.run("wz = Wizard() p1 = WizardPage() p2 = WizardPage() p3 = WizardPage()\n"
                   "wz:addPage(p1) wz:addPage(p2) wz:addPage(p3) wz:show()\n"
                   "ran = false err = nil\n"
                   + filterOnce("p1", 18, during) + "wz:next()"),
        QString());
    const QString mismatch = answerMismatch(s, true);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(wz.currentPage == p2 and wz:page(1) == p2)\n"
                   "wz:next() wz:back() wz:restart() wz:resize(300, 200)"),
        QString());
    s.close();
}

// A connection to a toolkit slot that switches pages runs as the signal
// fires anywhere but in the middle of the toolkit's work, and takes only
// what the signal gives.
void TestLuaPlacement::connectedPageSwitchRunsOutsideTheSwitch()
{
    Host s;
    QCOMPARE(s.run("wz = Wizard() for i = 1, 3 do wz:addPage(WizardPage()) end wz:show()\n"
                   "le = LineEdit() sp = IntEdit() sp.maximum = 5\n"
                   "assert(connect(le, 'textChanged(QString)', wz, 'next()'))\n"
                   "assert(connect(sp, 'valueChanged(int)', wz, 'setCurrentId(int)'))\n"
                   "assert(not connect(le, 'textChanged(QString)', wz, 'setCurrentId(int)'))\n"
                   "le.text = 'on' assert(wz.currentId == 1, wz.currentId)\n"
                   "sp.value = 2 assert(wz.currentId == 2, wz.currentId)"),
        QString());
    s.close();
}

// A stacked layout hides its current page and shows another, telling both,
// and goes on with its list of pages: a page gone meanwhile left its index
// past the last page.
void TestLuaPlacement::stackKeepsItsPagesWhileItSwitches()
{
    QFETCH(QString, switchPage);
    QFETCH(QString, during);
    Host s;
    QCOMPARE(s.run("w = Widget() st = StackedLayout() w.layout = st\n"
                   "p1 = Widget() p2 = Widget() p3 = Widget()\n"
                   "st:addWidget(p1) st:addWidget(p2) st:addWidget(p3) w:show()\n"
                   "ran = false err = nil\n"
                   + filterOnce("p1", 18, during) + switchPage),
        QString());
    const QString mismatch = answerMismatch(s, true);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(st:widget(0) == p1 and st:widget(2) == p3 and st.currentWidget == p2)\n"
                   "assert(p1.parent == w and p2.parent == w and p3.parent == w)\n"
                   "st.currentIndex = 2 w:resize(50, 40)"),
        QString());
    s.close();
}

// Window B laid into window A's layout is hidden first; its Hide filter
// lays A into B's layout meanwhile: each would be the other's parent, and
// the toolkit walks up their parents without end.
void TestLuaPlacement::layingOutWindowsIntoEachOtherIsRefused()
{
    Host s;
    QCOMPARE(s.run("A = Widget() A.layout = VBoxLayout() B = Widget() B.layout = VBoxLayout()\n"
                   "A:show() B:show() ran = false err = nil\n"
                   + filterOnce("B", 18, "B.layout:addWidget(A)") + "A.layout:addWidget(B)"),
        QString());
    const QString mismatch = answerMismatch(s, true);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(B.parent == A and A.parent == nil) A:show() A:resize(90, 90)"),
        QString());
    s.close();
}

void TestLuaPlacement::windowFlagsMoveAWidgetAsAParentDoes_data()
{
    QTest::addColumn<QString>("setUp"); // `b`, inside the shown window `w`
    QTest::addColumn<QString>("then"); // makes the code run
    QTest::addColumn<QString>("during");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("check"); // true once the events are processed
    const QString paints = "class 'P' (AbstractButton)\n"
                           "function P:__init(p) AbstractButton.__init(self, p) end\n"
                           "function P:paintEvent(e)\n"
                           "  if not ran then ran = true\n"
                           "    local ok, x = pcall(function() DURING end)\n"
                           "    if not ok then err = tostring(x) end\n"
                           "  end\n"
                           "end\n"
                           "b = P(w) b:resize(40, 20) w:show()";
    const QString filtered = "b = PushButton('b', w) w:show()\n" + filterOnce("b", 14, "DURING");
    const QString windowFiltered = "b = PushButton('b', w) w:show()\n" + filterOnce("w", 14, "DURING");
    QTest::newRow("a paint makes its button a window, then a child")
        << paints << "b:repaint()" << "self.windowFlags = 1 self.windowFlags = 0" << true
        << "not b.isWindow and b.parent == w";
    QTest::newRow("a resize makes its button a window")
        << filtered << "b:resize(70, 30)" << "b.windowFlags = 1" << true << "not b.isWindow";
    QTest::newRow("a resize rebuilds its window with other flags")
        << windowFiltered << "w:resize(330, 120)" << "w.windowFlags = 2049" << true
        << "w.isWindow and w.windowFlags ~= 2049";
    // No property of a widget is its flags: the name makes a dynamic one.
    QTest::newRow("a paint sets a property named windowFlags")
        << paints << "b:repaint()" << "self:setProperty('windowFlags', 1)" << false
        << "not b.isWindow and b.parent == w";
    QTest::newRow("a handler makes the button a window")
        << "b = PushButton('b', w) w:show() ran = true b.windowFlags = 1" << "" << "" << false
        << "b.isWindow and b.parent == w";
}

// A widget's flags that make it a window, or a child, give it its parent
// anew inside the toolkit: from code in the middle of the toolkit's work
// that is a move like any other.
void TestLuaPlacement::windowFlagsMoveAWidgetAsAParentDoes()
{
    QFETCH(QString, setUp);
    QFETCH(QString, then);
    QFETCH(QString, during);
    QFETCH(bool, refused);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("w = Widget() w:resize(200, 100) ran = false err = nil\n"
                   + QString(setUp).replace("DURING", during)),
        QString());
    QCoreApplication::processEvents();
    QCOMPARE(s.run(then), QString());
    QCoreApplication::processEvents();
    const QString mismatch = answerMismatch(s, refused);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(s.run("assert(" + check + ") b:repaint() w:repaint()"), QString());
    s.close();
}

// A combo box lets go of a line edit a script gave it when the line edit is
// moved out: it ceases to be editable, which asks the focused box's input
// method. Let go from inside the toolkit's move, the box asked a line edit
// the move had half taken apart.
void TestLuaPlacement::heldLineEditIsLetGoBeforeItMoves()
{
    Host s;
    QCOMPARE(s.run("w = Widget() c = ComboBox(w) c.editable = true le = LineEdit()\n"
                   "c:setLineEdit(le) w:show() w:activateWindow()"),
        QString());
    QVERIFY(QTest::qWaitForWindowActive(s.widget("w"), tq::hangMs));
    // The box takes the focus for its line edit.
    QCOMPARE(s.run("le:setFocus()"), QString());
    QCOMPARE(QApplication::focusWidget(), s.widget("c"));
    QCOMPARE(s.run("le.parent = nil"), QString());
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(le.parent == nil and c.lineEdit ~= le and c.editable)\n"
                   "le:show() le.text = 'kept' c.lineEdit.text = 'new'"),
        QString());
    // Out of the box, its input hints are its own again: asked as it becomes
    // a password field, and by the input method once it has the focus.
    QCOMPARE(s.run("le.echoMode = 2 le:activateWindow()"), QString());
    QVERIFY(QTest::qWaitForWindowActive(s.widget("le"), tq::hangMs));
    QCOMPARE(s.run("le:setFocus() le.text = 'secret' le:clear() assert(le.echoMode == 2)"),
        QString());
    s.close();
}

// A finaliser runs at whatever allocation starts a collection, also in the
// middle of a binding's own work on any widget.
void TestLuaPlacement::finaliserMovesNoWidget()
{
    Host s;
    QCOMPARE(s.run("w = Widget() a = Widget(w) other = Widget() w:show() err = nil\n"
                   "local p = newproxy(true)\n"
                   "getmetatable(p).__gc = function()\n"
                   "  ran = true\n"
                   "  local ok, x = pcall(function() a.parent = other end)\n"
                   "  if not ok then err = tostring(x) end\n"
                   "end\n"
                   "p = nil collectgarbage() collectgarbage()"),
        QString());
    const QString mismatch = answerMismatch(s, true);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(s.run("assert(a.parent == w) a.parent = other assert(a.parent == other)"), QString());
    s.close();
}

void TestLuaPlacement::finaliserStartsNoWizard_data()
{
    QTest::addColumn<QString>("show"); // run from the finaliser, on the wizard `z`
    QTest::addColumn<bool>("started"); // `z` was shown and hidden before
    QTest::addColumn<bool>("pages"); // `z` has two pages
    QTest::newRow("show") << "z:show()" << false << true;
    QTest::newRow("visible") << "z.visible = true" << false << true;
    QTest::newRow("hidden") << "z.hidden = false" << false << true;
    QTest::newRow("showNormal") << "z:showNormal()" << false << true;
    QTest::newRow("showMaximized") << "z:showMaximized()" << false << true;
    QTest::newRow("open") << "z:open()" << false << true;
    QTest::newRow("started, shown again") << "z:show()" << true << true;
    // One with no page lays out its parts all the same.
    QTest::newRow("no page") << "z:show()" << false << false;
}

// A wizard shown for the first time starts: it switches to its first page
// and builds that page's part of its window, which code the toolkit runs in
// the middle of its work may not ask for. Shown again, it only shows.
void TestLuaPlacement::finaliserStartsNoWizard()
{
    QFETCH(QString, show);
    QFETCH(bool, started);
    QFETCH(bool, pages);
    Host s;
    QCOMPARE(s.run("z = Wizard() err = nil\n"
            + QString(pages ? "z:addPage(WizardPage()) z:addPage(WizardPage())\n" : "")
            + QString(started ? "z:show() z:hide()\n" : "")
            + "local p = newproxy(true)\n"
              "getmetatable(p).__gc = function()\n"
              "  ran = true\n"
              "  local ok, x = pcall(function() " + show + " end)\n"
              "  if not ok then err = tostring(x) end\n"
              "end\n"
              "p = nil collectgarbage() collectgarbage()"),
        QString());
    const QString mismatch = answerMismatch(s, !started);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(s.shown("z.currentId"), QString(started ? "0" : "-1"));
    QCOMPARE(s.run("z:show() z:close()"), QString());
    s.close();
}

// A combo box replaces a line edit a script gave it as the line edit is
// deleted. A deletion delivered while a script runs (events its code lets
// run: a finaliser setting a modal progress dialog's value) waits for the
// run's end, and so does the replacement, which lays a new line edit into
// the box.
void TestLuaPlacement::heldLineEditDeletedOnlyOnceNoScriptRuns()
{
    Host s;
    QCOMPARE(s.run("c = ComboBox() c.editable = true le = LineEdit() c:setLineEdit(le) c:show()"),
        QString());
    QPointer<QWidget> edit = s.widget("le");
    {
        const lq_script_run running;
        edit->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(edit);
        QCOMPARE(s.shown("c.lineEdit == le"), QString("true"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY_WITH_TIMEOUT(!edit, tq::hangMs);
    QCOMPARE(s.run("assert(c.editable and c.lineEdit ~= nil) c.lineEdit.text = 'x' c:close()"),
        QString());
    s.close();
}

void TestLuaPlacement::inputAndTimersStillRearrangeWindows_data()
{
    QTest::addColumn<QString>("setUp"); // the code that moves, run by what `action` sets off
    QTest::addColumn<QString>("action"); // "click", "key", or Lua code
    QTest::addColumn<QString>("check");
    const QString move = "if not ran then ran = true "
                         "local ok, x = pcall(function() a.parent = other other.layout:addWidget(b) end) "
                         "if not ok then err = tostring(x) end end";
    const QString moved = "a.parent == other and b.parent == other";
    QTest::newRow("a click's filter")
        << "a.eventFilter = function(o, e) if e.type == 2 then " + move + " end end" << "click"
        << moved;
    QTest::newRow("a key's filter")
        << "b.eventFilter = function(o, e) if e.type == 6 then " + move + " end end" << "key"
        << moved;
    QTest::newRow("a click's handler") << "a.clicked = function() " + move + " end" << "click"
                                       << moved;
    QTest::newRow("a timer started by a resize filter")
        << "a.eventFilter = function(o, e) if e.type == 14 then Timer.singleShot(0, function() "
               + move + " end) end end"
        << "a:resize(77, 33)" << moved;
    QTest::newRow("a click's filter lays its own window out elsewhere")
        << "a.eventFilter = function(o, e) if e.type == 2 and not ran then ran = true "
           "local ok, x = pcall(function() other.layout:addWidget(w) end) "
           "if not ok then err = tostring(x) end end end"
        << "click" << "w.parent == other";
}

// Handlers, timers and filters of the user's input run outside the
// toolkit's work on the window: tools rearrange their windows from there.
void TestLuaPlacement::inputAndTimersStillRearrangeWindows()
{
    QFETCH(QString, setUp);
    QFETCH(QString, action);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("w = Widget() w.layout = VBoxLayout() a = PushButton('a') b = LineEdit()\n"
                   "w.layout:addWidget(a) w.layout:addWidget(b)\n"
                   "other = Widget() other.layout = VBoxLayout() other:show()\n"
                   "w:show() ran = false err = nil\n" + setUp),
        QString());
    QCoreApplication::processEvents();
    if (action == "click")
        QTest::mouseClick(s.widget("a"), Qt::LeftButton);
    else if (action == "key")
        QTest::keyClick(s.widget("b"), Qt::Key_X);
    else
        QCOMPARE(s.run(action), QString());
    TQ_TRY_VERIFY(s.shown("ran") == "true");
    QCOMPARE(s.shown("err"), QString("nil:"));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(" + check + ") w:show() other:resize(150, 150)"), QString());
    s.close();
}

void TestLuaPlacement::handlersInsideTheToolkitsWorkKeepItsWindow_data()
{
    QTest::addColumn<QString>("signal"); // connected on `bar`, the text field's vertical bar
    QTest::addColumn<QString>("during"); // the handler's code
    QTest::addColumn<QString>("check"); // true once the window is laid out again
    QTest::newRow("range: a later item given a parent")
        << "rangeChanged(int,int)" << "c.parent = nil" << "c.parent == w";
    QTest::newRow("range: a later item laid out in another window")
        << "rangeChanged(int,int)" << "other.layout:addWidget(c)" << "c.parent == w";
    QTest::newRow("value: the text field taken out")
        << "valueChanged(int)" << "t.parent = nil" << "t.parent == w";
}

// The toolkit emits signals in the middle of its own work on a window: a
// text field's scroll bar gets a smaller range, and brings its value within
// it, as the layout gives the field its new size, item after item. A handler there
// runs inside that pass as a filter of it does.
void TestLuaPlacement::handlersInsideTheToolkitsWorkKeepItsWindow()
{
    QFETCH(QString, signal);
    QFETCH(QString, during);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("w = Widget() t = TextEdit() c = PushButton('c') d = PushButton('d')\n"
                   "w.layout = VBoxLayout() w.layout:addWidget(t) w.layout:addWidget(c)\n"
                   "w.layout:addWidget(d) other = Widget() other.layout = VBoxLayout()\n"
                   "local lines = {} for i = 1, 80 do lines[i] = 'line ' .. i end\n"
                   "t.plainText = table.concat(lines, '\\n') bar = t.verticalScrollBar\n"
                   "w:resize(200, 120) w:show() ran = false err = nil"),
        QString());
    QCoreApplication::processEvents();
    QCOMPARE(s.run("bar.value = bar.maximum\n"
                   "connect(bar, '" + signal + "', function()\n"
                   "  if ran then return end\n"
                   "  ran = true\n"
                   "  local ok, x = pcall(function() " + during + " end)\n"
                   "  if not ok then err = tostring(x) end\n"
                   "end)\n"
                   "w:resize(300, 700)"),
        QString());
    const QString mismatch = answerMismatch(s, true);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("assert(" + check + ") w:resize(260, 900) w:resize(150, 100)"), QString());
    QCoreApplication::processEvents();
    s.close();
}

void TestLuaPlacement::handlersKeepTheirWindowOnlyInsideTheToolkitsWorks_data()
{
    QTest::addColumn<QString>("setUp"); // connects the handler, once(...)
    QTest::addColumn<QStringList>("actions"); // see act(): the last one sends the signal
    QTest::addColumn<QString>("work"); // named by the refusal; empty: the handler is free
    QTest::addColumn<QString>("check"); // true once the events are processed
    const QString free;
    // Outside the toolkit's works: a focus change, a close, a key, a page
    // shown as the switch tells of it last.
    const QString fields = "w = Widget() w.layout = FormLayout() f1 = LineEdit() f2 = LineEdit()\n"
                           "w.layout:addRow('a', f1) w.layout:addRow('b', f2) w:show()\n"
                           "f1.editingFinished = once(function()\n"
                           "  added = LineEdit() w.layout:addRow('c', added)\n"
                           "end)";
    const QString added = "added ~= nil and added.parent == w";
    QTest::newRow("a field left for another with a click")
        << fields << QStringList { "type f1", "click f2" } << free << added;
    QTest::newRow("a field left as the window system takes the focus")
        << fields << QStringList { "type f1", "focus out f1" } << free << added;
    QTest::newRow("a field ended with Return")
        << fields << QStringList { "type f1", "return f1" } << free << added;
    const QString dialog = "d = Dialog() st = StackedLayout() d.layout = st\n"
                           "st:addWidget(Widget()) d:show()\n"
                           "d.finished = once(function()\n"
                           "  fresh = Widget() st:addWidget(fresh) st.currentWidget = fresh\n"
                           "end)";
    const QString fresh = "fresh ~= nil and fresh.parent == d and st.currentWidget == fresh";
    QTest::newRow("a dialog's end after close()")
        << dialog << QStringList { "d:close()" } << free << fresh;
    QTest::newRow("a dialog's end after its close button")
        << dialog << QStringList { "close button d" } << free << fresh;
    // A switch of pages tells of the new page last: its handler fills the page.
    const QString fill = "once(function() filled = Label('x') p2.layout:addWidget(filled) end)";
    const QString filled = "filled ~= nil and filled.parent == p2";
    QTest::newRow("a stacked layout's new page filled as it tells of it")
        << "w = Widget() st = StackedLayout() w.layout = st p1 = Widget() p2 = Widget()\n"
           "p2.layout = VBoxLayout() st:addWidget(p1) st:addWidget(p2) w:show()\n"
           "st.currentChanged = "
            + fill
        << QStringList { "st.currentIndex = 1" } << free << filled;
    const QString pages = "wz = Wizard() wz:addPage(WizardPage()) wz:addPage(WizardPage())\n"
                          "p2 = wz:page(1) p2.layout = VBoxLayout() wz:show()\n"
                          "wz.currentIdChanged = "
        + fill;
    QTest::newRow("a wizard's new page filled as it tells of it")
        << pages << QStringList { "wz:next()" } << free << filled;
    QTest::newRow("a wizard's new page filled as its Next button shows it")
        << pages << QStringList { "next wz" } << free << filled;

    // Inside them: the work goes on with the window once the handler returns.
    // `t`'s text is longer than it shows.
    const QString text = "local lines = {} for i = 1, 80 do lines[i] = 'line ' .. i end\n"
                         "t.plainText = table.concat(lines, '\\n')\n";
    const auto onRange = [](const QString& code) {
        return "connect(t.verticalScrollBar, 'rangeChanged(int,int)',\n"
               "  once(function() "
            + code + " end))";
    };
    const QString layOut = "w = Widget() c = PushButton('c') w.layout = VBoxLayout()\n";
    QTest::newRow("a layout's pass: a text field's range")
        << layOut + "t = TextEdit() w.layout:addWidget(t) w.layout:addWidget(c)\n" + text
            + "w:resize(200, 120) w:show()\n" + onRange("c.parent = nil")
        << QStringList { "w:resize(300, 700)" } << "a layout places its items"
        << "c.parent == w";
    QTest::newRow("a window resized: its text field's range")
        << "t = TextEdit() t:resize(200, 120) t:show() other = Widget()\n" + text
            + onRange("t.parent = other")
        << QStringList { "t:resize(300, 700)" } << "resizes or moves a window"
        << "t.parent == nil and t.isWindow";
    const QString stack = "w = Widget() st = StackedLayout() w.layout = st\n"
                          "p1 = Widget() p1.layout = VBoxLayout() f = LineEdit()\n"
                          "p1.layout:addWidget(f) p2 = Widget() p3 = Widget()\n"
                          "st:addWidget(p1) st:addWidget(p2) st:addWidget(p3) w:show()\n";
    QTest::newRow("a stacked layout's switch: a field on the page it hides")
        << stack + "f.editingFinished = once(function() p3.parent = nil end)"
        << QStringList { "type f", "st.currentIndex = 2" } << "shows another page"
        << "st.currentWidget == p3 and p3.parent == w";
    // A switch leaves every page where it is: switched again meanwhile (the
    // focus leaving the page it hides), the stack ends on the inner switch's
    // page, as in any program.
    QTest::newRow("a stacked layout's switch: switched again")
        << stack + "f.editingFinished = once(function() st.currentIndex = 1 end)"
        << QStringList { "type f", "st.currentIndex = 2" } << free
        << "st.currentWidget == p2 and p2.visible and not p3.visible";
    const QString wizard = "wz = Wizard() p1 = WizardPage() p1.layout = VBoxLayout()\n"
                           "f = LineEdit() p1.layout:addWidget(f) p2 = WizardPage()\n"
                           "p3 = WizardPage() wz:addPage(p1) wz:addPage(p2) wz:addPage(p3)\n"
                           "wz:show()\n";
    // A wizard looks its pages up by id at each step of its switch: a
    // handler inside it is free, as in any program (both switches go on; a
    // page taken out leaves the wizard, which falls back to its first).
    QTest::newRow("a wizard's switch: on again from the page it hides")
        << wizard + "f.editingFinished = once(function() wz:next() end)"
        << QStringList { "type f", "wz:next()" } << ""
        << "wz.currentPage == p3 and p3.visible";
    QTest::newRow("a wizard's switch: the next page moved out")
        << wizard + "f.editingFinished = once(function() p2.parent = nil end)"
        << QStringList { "type f", "wz:next()" } << ""
        << "p2.parent == nil and wz:page(1) == nil and wz.currentId == 0";
    // A view lays its items out anew when it comes to paint them, if that
    // waits, and gives an item's widget its new size from inside the paint,
    // which goes on with nothing beside the view.
    QTest::newRow("a paint: an item's widget resized")
        << layOut
            + "v = ListWidget() it = ListWidgetItem('a') v:addItem(it)\n"
              "t = TextEdit() v:setItemWidget(it, t) w.layout:addWidget(v)\n"
              "w.layout:addWidget(c) w:resize(300, 300) w:show()\n"
            + text
        << QStringList { "v.font = Font('Sans', 40)\n" + onRange("c.parent = nil"), "repaint v" }
        << "" << "c.parent == nil";
    // A spin box that tells of a typed value only once it is done tells of
    // it as it is hidden, from inside the hide of the panel it is on: the
    // hide walks the panel's children, and goes on with nothing beside it.
    const QString hidden = layOut
        + "p = Widget() sp = IntEdit() sp.keyboardTracking = false\n"
          "p.layout = VBoxLayout() p.layout:addWidget(sp) w.layout:addWidget(p)\n"
          "w.layout:addWidget(c) w:show()\n";
    QTest::newRow("a hide: a typed value told, a widget beside moved")
        << hidden + "sp.valueChanged = once(function() c.parent = nil end)"
        << QStringList { "type sp", "p:hide()" } << ""
        << "c.parent == nil";
}

// A handler of a signal the toolkit sends in the middle of a work that
// holds plain pointers into a window (a layout's pass, a paint, a show or
// hide, a switch of pages, a window resized) keeps that window: a move there
// raises, naming the work and telling the handler to use a timer. Sent
// anywhere else (a focus change, a close, a key, a page shown), the handler
// runs as in any program and may rearrange its window.
void TestLuaPlacement::handlersKeepTheirWindowOnlyInsideTheToolkitsWorks()
{
    QFETCH(QString, setUp);
    QFETCH(QStringList, actions);
    QFETCH(QString, work);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run(once + setUp), QString());
    QCoreApplication::processEvents();
    for (const QString& action : actions)
        QCOMPARE(act(s, action), QString());
    TQ_TRY_VERIFY(s.shown("ran") == "true");
    const QString err = s.shown("err");
    if (work.isEmpty())
        QCOMPARE(err, QString("nil:"));
    else if (work == viewRefusal || work == deadRefusal)
        QVERIFY2(err.contains(work), qPrintable(err));
    else
        QVERIFY2(err.contains(refusal) && err.contains(work) && err.contains("do it from a timer"),
            qPrintable(err));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(s.run("assert(" + check + ")"), QString());
    s.close();
}

void TestLuaPlacement::eachWorkKeepsOnlyWhatItGoesOnWith_data()
{
    QTest::addColumn<QString>("setUp"); // connects the handler, once(...)
    QTest::addColumn<QStringList>("actions"); // see act(): the last one sends the signal
    QTest::addColumn<QString>("work"); // named by the refusal; empty: the change is free
    QTest::addColumn<QString>("check"); // true once the events are processed

    // What the window `%1` holds besides what a work goes on with: a label
    // `x` in a panel, a panel `panel` with a form, a stacked layout `st`
    // with two pages, an editable combo box `cb`, a table `tb` with a cell
    // widget `cw`, a list `lv` with an item; and `keep`, a widget of no
    // window.
    const QString holds
        = "do local holder = Widget() x = Label('x', holder) %1.layout:addWidget(holder)\n"
          "panel = Widget() panel.layout = FormLayout() %1.layout:addWidget(panel)\n"
          "local pages = Widget() st = StackedLayout() pages.layout = st\n"
          "st:addWidget(Widget()) st:addWidget(Widget()) %1.layout:addWidget(pages)\n"
          "cb = ComboBox() cb.editable = true %1.layout:addWidget(cb)\n"
          "tb = TableWidget(1, 1) cw = Label('c') tb:setCellWidget(0, 0, cw)\n"
          "%1.layout:addWidget(tb) lv = ListWidget() lv:addItem('i') %1.layout:addWidget(lv)\n"
          "keep = Widget() end\n";
    struct Change {
        const char* name;
        QString code;
        QString check;
        // What the change meets: the work's refusal, nothing (the work is
        // on it yet does not go on with it), or another rule's answer.
        QString answer = "work";
    };
    // Changes of what is in a window.
    const Change inside[] = {
        { "a widget added to a layout", "added = LineEdit() panel.layout:addRow('n', added)",
            "added.parent == panel" },
        { "a widget taken out", "x.parent = nil", "x.parent == nil" },
        { "a widget given another parent", "x.parent = panel", "x.parent == panel" },
        { "a widget made a window", "x.windowFlags = 1", "x.isWindow" },
        { "a widget deleted", "x:setAttribute(55, true) x:close()",
            "not pcall(function() return x.text end)" },
        { "a page switched", "st.currentIndex = 1", "st.currentIndex == 1" },
        { "a part replaced", "edit = LineEdit() cb:setLineEdit(edit)", "cb.lineEdit == edit" },
        { "a cell widget dropped", "tb:removeCellWidget(0, 0)",
            "not pcall(function() return cw.parent end) or cw.parent ~= tb" },
        { "an item taken", "lv:takeItem(0)", "lv.count == 0" },
    };
    struct Work {
        const char* name;
        QString setUp; // %2: the handler's code
        QStringList actions;
        QString entered; // the window the switch makes the active one
        QString left; // the one it leaves
    };
    const QString activating = "the toolkit switches the active window";
    const Work switches[] = {
        // As a dialog becomes the active window its list takes the focus
        // and makes its first row current: its detail panel is built then.
        { "a dialog's list takes the focus",
            "left = Widget() left:show() owner = Widget()\n"
            "d = Dialog(owner) d.layout = HBoxLayout() l = ListWidget() l:addItem('a') l:addItem('b')\n"
            "d.layout:addWidget(l) "
                + holds.arg("d") + "l.currentItemChanged = once(function() %2 end)",
            { "activate left", "d:open()" }, "d", "left" },
        // A field's edit ends as the user makes another window the active
        // one: a history row is added then.
        { "a field left for another window",
            "d = Widget() d.layout = VBoxLayout() f = LineEdit() d.layout:addWidget(f)\n"
                + holds.arg("d")
                + "d:show() owner = Widget() left = Dialog(owner) left:show()\n"
                  "f.editingFinished = once(function() %2 end)",
            { "type f", "activate left" }, "left", "d" },
    };
    for (const Work& work : switches) {
        const auto row = [&](const char* change, const QString& code, const QString& refusal,
                             const QString& check) {
            QTest::addRow("the active window's switch, %s: %s", work.name, change)
                << QString(work.setUp).replace("%2", code) << work.actions << refusal << check;
        };
        // The switch goes on with both windows as windows: nothing in them
        // is its.
        for (const Change& change : inside)
            row(change.name, change.code, QString(), change.check);
        for (const QString& window : { work.entered, work.left }) {
            const bool entered = window == work.entered;
            row(entered ? "the window it activates given a parent"
                        : "the window it leaves given a parent",
                window + ".parent = keep", activating, window + ".parent ~= keep");
        }
        // Either window rebuilt with other flags stays a window.
        for (const QString& window : { work.entered, work.left })
            row(window == work.entered ? "the window it activates given other flags"
                                       : "the window it leaves given other flags",
                window + ".windowFlags = 0x801", QString(), window + ".windowFlags == 0x801");
        // The window it activates has an owner: without a window's flags it
        // is a child of it.
        row("the window it activates made a child", work.entered + ".windowFlags = 0", activating,
            work.entered + ".isWindow");
        // Its deletion waits for the switch to end.
        row("the window it leaves deleted",
            work.left + ":setAttribute(55, true) " + work.left + ":close()", QString(),
            "not pcall(function() return " + work.left + ".visible end)");
    }

    // A window made a child as it was the active one is active no more: the
    // switch that follows leaves no window, and goes on with nothing of it.
    QTest::addRow("the active window's switch, %s: the window active before, made a child since, "
                  "given another parent",
        switches[0].name)
        << QString(switches[0].setUp).replace("%2", "left.parent = keep")
        << QStringList { "activate left", "holder = Widget() left.parent = holder", "d:open()" }
        << QString() << "left.parent == keep";

    // A tree's expansion goes on with no item once it tells of it; the
    // handler fills the branch, as a tree filled lazily does.
    const QString tree = "v = TreeWidget() a = TreeWidgetItem({'a'}) v:addTopLevelItem(a)\n"
                         "a:addChild(TreeWidgetItem({'loading'})) b = TreeWidgetItem({'b'})\n"
                         "v:addTopLevelItem(b) v:show()\n"
                         "v.itemExpanded = once(function(it) %1 end)";
    const Change expansions[] = {
        { "the placeholder replaced by the children",
            "it:takeChildren() it:addChild(TreeWidgetItem({'1'})) "
            "it:addChild(TreeWidgetItem({'2'}))",
            "a:childCount() == 2 and a:child(1):text(0) == '2' and a.expanded" },
        { "the placeholder taken alone", "it:takeChild(0)", "a:childCount() == 0" },
        { "another item taken", "v:takeTopLevelItem(1)", "v:topLevelItemCount() == 1" },
        { "a widget set on a new child",
            "local c = TreeWidgetItem({'c'}) it:addChild(c) v:setItemWidget(c, 0, Label('w'))",
            "a:childCount() == 2" },
    };
    // The item expanded or collapsed itself: free, unless the script's own
    // `expanded` setter is still running on it (the item stays then).
    const struct {
        Change change;
        QString gone;
    } expanded[] = {
        { { "the expanded item taken", "v:takeTopLevelItem(0)",
              "v:topLevelItemCount() == 2 and v:topLevelItem(0):text(0) == 'a'" },
            "v:topLevelItemCount() == 1 and v:topLevelItem(0):text(0) == 'b'" },
        { { "the tree cleared", "v:clear()", "v:topLevelItemCount() == 2" },
            "v:topLevelItemCount() == 0" },
    };
    const auto expansion = [&](const Change& change, const QString& refusal, const QString& gone) {
        QTest::addRow("a tree's expansion by the script: %s", change.name)
            << tree.arg(change.code) << QStringList { "a.expanded = true" } << refusal
            << change.check;
        QTest::addRow("a tree's expansion by the user: %s", change.name)
            << tree.arg(change.code) << QStringList { "v:setCurrentItem(a)", "expand v" }
            << QString() << gone;
    };
    for (const Change& change : expansions)
        expansion(change, QString(), change.check);
    for (const auto& item : expanded)
        expansion(item.change, viewRefusal, item.gone);
    // What the toolkit does after the handler of an expansion or a collapse:
    // it animates the branch and keeps the current item in view.
    const QString animated = "\nv:setProperty('animated', 1) assert(v:property('animated'))";
    const QString collapse = QString(tree).replace("itemExpanded", "itemCollapsed");
    const struct {
        const char* name;
        QString setUp;
        QStringList actions;
        bool setter; // the item's own `expanded` setter runs it
    } turns[] = {
        { "an animated expansion by the script", tree + animated, { "v:expandItem(a)" }, false },
        { "an animated expansion by the user of the selected item", tree + animated,
            { "v:setCurrentItem(a) a.selected = true", "expand v" }, false },
        { "a collapse by the script", collapse, { "a.expanded = true", "a.expanded = false" },
            true },
        { "an animated collapse by the user", collapse + animated,
            { "v:setCurrentItem(a) a.expanded = true", "collapse v" }, false },
    };
    for (const auto& turn : turns) {
        for (const auto& item : expanded) {
            QTest::addRow("%s: %s", turn.name, item.change.name)
                << turn.setUp.arg(item.change.code) << turn.actions
                << (turn.setter ? viewRefusal : QString())
                << (turn.setter ? item.change.check : item.gone);
        }
    }

    // The works that go on with a part of their window. Each route runs a
    // handler inside its work; `%3` builds the window's things (`holds`)
    // where a row puts them, `%2` is the handler's code. Built in `held`,
    // they are what the work goes on with; built in `beside`, they share its
    // window and are not. `own` changes what the work itself is on.
    const QString text = "local lines = {} for i = 1, 80 do lines[i] = 'line ' .. i end\n"
                         "t.plainText = table.concat(lines, '\\n')\n";
    const QString onRange
        = "connect(t.verticalScrollBar, 'rangeChanged(int,int)', once(function() %2 end))";
    struct Route {
        const char* name;
        QString work; // named by the refusal
        QString setUp;
        QStringList actions;
        QString held; // empty: nothing in it can hold the window's things
        QString beside; // empty: nothing in its window is beside it
        std::vector<Change> own;
        QString on = {}; // what it is on, yet goes on with nothing in
        // What is built in `held` is beside what the work goes on with (a
        // pass walks its layouts' items only, not what they hold).
        bool heldFree = false;
    };
    // A window `w` whose layout lays out a box `B`, and more.
    const QString boxed
        = "w = Widget() w.layout = VBoxLayout() B = Widget() B.layout = VBoxLayout()\n"
          "w.layout:addWidget(B) ";
    // A panel placed by hand, its layout holding a text field longer than
    // it shows, beside the box.
    const QString panel = boxed
        + "P = Widget(w) P.layout = VBoxLayout()\n"
          "t = TextEdit() P.layout:addWidget(t)\n"
        + text + "%3 P:resize(200, 300) w:resize(400, 400) w:show()\n" + onRange;
    const std::vector<Change> panelOwn = {
        { "the panel laid out given a parent", "P.parent = keep", "P.parent == keep", "" },
        { "the panel laid out made a window", "P.windowFlags = 1", "P.isWindow", "" },
        { "the field told taken out", "t.parent = nil", "t.parent == P" },
        { "the last item taken out", "lv.parent = nil", "lv.parent == P" },
    };
    const QString stack = boxed
        + "pw = Widget() sw = StackedLayout() pw.layout = sw\n"
          "p1 = Widget() p1.layout = VBoxLayout() f = LineEdit() p1.layout:addWidget(f)\n"
          "p2 = Widget() p2.layout = VBoxLayout() sw:addWidget(p1) sw:addWidget(p2)\n"
          "w.layout:addWidget(pw) %3 w:show()\n"
          "f.editingFinished = once(function() %2 end)";
    const QString wizard
        = "wz = Wizard() p1 = WizardPage() p1.layout = VBoxLayout() f = LineEdit()\n"
          "p1.layout:addWidget(f) p2 = WizardPage() p2.layout = VBoxLayout()\n"
          "wz:addPage(p1) wz:addPage(p2) wz:addPage(WizardPage()) %3 wz:show()\n"
          "f.editingFinished = once(function() %2 end)";
    // A stacked layout reads its list of pages again at the index it set
    // before hiding the old page: a page taken out meanwhile left that index
    // past the list, read as the stack is laid out.
    // A switch again leaves them where they are, by every route to it.
    const QString back = "sw.currentIndex == 0 and p1.visible and not p2.visible";
    const std::vector<Change> stackOwn = {
        { "the page it shows taken out", "p2.parent = nil", "p2.parent ~= nil" },
        { "the page it hides taken out", "p1.parent = nil", "p1.parent ~= nil" },
        { "switched back by its index", "sw.currentIndex = 0", back, "" },
        { "switched back by setCurrentIndex", "sw:setCurrentIndex(0)", back, "" },
        { "switched back to the page it hides", "sw.currentWidget = p1", back, "" },
        { "switched back by setCurrentWidget", "sw:setCurrentWidget(p1)", back, "" },
        { "switched back through setProperty", "sw:setProperty('currentIndex', 0)", back, "" },
        { "switched back through a connection",
            "local sp = IntEdit() sp.value = 1\n"
            "connect(sp, 'valueChanged(int)', sw, 'setCurrentIndex(int)') sp.value = 0",
            back, "" },
        { "made to show every page", "sw.stackingMode = 1", "sw.stackingMode == 1", "" },
    };
    // A wizard looks its pages up by id at each step of its switch.
    const std::vector<Change> wizardOwn = {
        { "the page it shows taken out", "p2.parent = nil", "p2.parent == nil", "" },
    };
    const QString moved = boxed
        + "f = LineEdit() w.layout:addWidget(f)\n"
          "other = Widget() other.layout = VBoxLayout() %3 w:show() other:show()\n"
          "f.editingFinished = once(function() %2 end)";
    // A child's move hides no platform window: the toolkit goes on with
    // nothing of it, and the later move wins.
    const std::vector<Change> movedOwn = {
        { "the moved field given another parent", "f.parent = keep", "f.parent == other", "" },
        { "the moved field laid out where it was", "B.layout:addWidget(f)", "f.parent == other",
            "" },
        { "the moved field made a window", "f.windowFlags = 1", "f.parent == other", "" },
    };
    // A window made a child hides its platform window first and goes on
    // with it.
    std::vector<Change> windowMovedOwn = movedOwn;
    for (Change& change : windowMovedOwn)
        change.answer = "work";
    // It goes on with that window as a window only: what is in it is free.
    windowMovedOwn.push_back(
        { "a child of the moved window taken out", "fc.parent = nil", "fc.parent == nil", "" });
    windowMovedOwn.push_back({ "a widget given the moved window as its parent",
        "n = Label('n') n.parent = f", "n.parent == f", "" });
    // The toolkit takes a moved widget off its old parent's list and tells
    // the parent before it lists the widget under the new one: a stacked
    // layout whose shown page leaves takes it out and tells of its new page
    // then. Moved again meanwhile, the page would be listed by two parents.
    const std::vector<Change> unlistedOwn = {
        { "the moved page given another parent", "p1.parent = keep", "p1.parent == other" },
        { "the moved page laid out where it was", "B.layout:addWidget(p1)", "p1.parent == other" },
        { "the moved page made a window", "p1.windowFlags = 1", "p1.parent == other" },
    };
    // A layout the page joins takes it out of the stacked layout before it
    // moves it: the layout tells of the new page while the page is still
    // listed where it was, and the later move wins.
    std::vector<Change> takenOutOwn = unlistedOwn;
    for (Change& change : takenOutOwn)
        change.answer = "";
    const QString pageOut = boxed
        + "pw = Widget() sw = StackedLayout() pw.layout = sw p1 = Widget() p2 = Widget()\n"
          "sw:addWidget(p1) sw:addWidget(p2) B.layout:addWidget(pw)\n"
          "other = Widget() other.layout = VBoxLayout() %3 w:show() other:show()\n"
          "sw.currentChanged = once(function() %2 end)";
    // A frame `box` holding a field (and `more`), laid into `into` and
    // deleted on close; the handler runs as the field goes, once the window
    // is shown (and `then` has run).
    const auto boxDeleting = [&boxed](const QString& into, const QString& more,
                                 const QString& then) {
        return boxed
            + "box = Frame() box.layout = VBoxLayout() field = LineEdit()\n"
              "box.layout:addWidget(field) "
            + more + into + ".layout:addWidget(box)\n%3 w:show() " + then
            + "\nconnect(field, 'destroyed()', once(function() %2 end))";
    };
    const QStringList boxClosed { "box:setAttribute(55, true) box:close()" };
    const Route routes[] = {
        { "a panel's layout pass as it is resized", "a layout places its items", panel,
            { "P:resize(300, 700)" }, "P", "B", panelOwn, QString(), true },
        { "a panel's layout pass as its layout asks", "a layout places its items", panel,
            { "P.layout:setContentsMargins(0, 150, 0, 0)" }, "P", "B", panelOwn, QString(), true },
        // A window with no layout: its text field's range changes as the
        // window system gives it its new size.
        { "a window resized", "the toolkit resizes or moves a window",
            "t = TextEdit() " + text
                + "inner = Widget(t) inner.layout = VBoxLayout() %3 inner:resize(300, 400)\n"
                  "t:resize(200, 120) t:show()\n"
                + onRange,
            { "t:resize(300, 700)" }, QString(), "inner",
            { { "the window given a parent", "t.parent = keep", "t.isWindow" } } },
        { "a stacked layout's switch", "shows another page", stack,
            { "type f", "sw.currentIndex = 1", "pw:resize(310, 310)" }, QString(), "B", stackOwn,
            "p1" },
        { "a wizard's switch by the script", "shows another page", wizard,
            { "type f", "wz:next()" }, QString(), QString(), wizardOwn, "p2" },
        // A spin box that tells of a typed value only once it is done tells
        // of it as it is hidden with the panel it is on.
        { "a spin box told of its value as its panel hides", "shows or hides a widget",
            "w = Widget() w.layout = VBoxLayout() p = Widget() p.layout = VBoxLayout()\n"
            "sp = IntEdit() sp.keyboardTracking = false p.layout:addWidget(sp)\n"
            "w.layout:addWidget(p) %3 w:show() sp.valueChanged = once(function() %2 end)",
            { "type sp", "p:hide()" }, QString(), "p",
            { { "the spin box taken out", "sp.parent = nil", "sp.parent == nil", "" },
                { "the spin box made a window", "sp.windowFlags = 1", "sp.isWindow", "" } } },
        // The toolkit hides a focused field it moves: the focus leaves it.
        { "a field moved by a layout", "moves a widget to another parent", moved,
            { "type f", "other.layout:addWidget(f)" }, QString(), "B", movedOwn },
        { "a field moved by its parent", "moves a widget to another parent", moved,
            { "type f", "f.parent = other" }, QString(), "B", movedOwn },
        // A field that is a window of its own: the toolkit hides its
        // platform window as it makes it a child.
        { "a field that is a window laid into another window", "moves a widget to another parent",
            boxed
                + "f = LineEdit() fc = Label('fc') fc.parent = f\n"
                  "other = Widget() other.layout = VBoxLayout() %3\n"
                  "w:show() other:show() f:show() f.editingFinished = once(function() %2 end)",
            { "type f", "other.layout:addWidget(f)" }, QString(), "B", windowMovedOwn },
        { "a stacked layout's shown page moved out by a layout", "moves a widget to another parent",
            pageOut, { "other.layout:addWidget(p1)" }, QString(), "B", takenOutOwn },
        { "a stacked layout's shown page moved out by its parent",
            "moves a widget to another parent", pageOut, { "p1.parent = other" }, QString(), "B",
            unlistedOwn },
        { "a box deleting its children", "deletes its children",
            boxDeleting("w", "f2 = LineEdit() box.layout:addWidget(f2) ", ""), boxClosed, QString(),
            "B",
            // A child it has yet to delete is dead to scripts already.
            { { "its window given a parent", "w.parent = keep", "w.isWindow" },
                { "a child it has yet to delete taken out", "f2.parent = nil", "true", deadRefusal },
                { "a child it has yet to delete laid out in its window", "w.layout:addWidget(f2)",
                    "true", deadRefusal },
                { "a child it has yet to delete made a window", "f2.windowFlags = 1", "true",
                    deadRefusal } } },
        // The toolkit makes a platform window for a shown widget made a
        // window, or made native, at once, walking everything inside it: the
        // box's half-gone list too, when the widget holds the box. Taken out,
        // it waits for a show to get one.
        { "a box in a panel deleting its children", "deletes its children",
            boxDeleting("B", "", ""), boxClosed, QString(), "w",
            { { "the panel holding it made a window", "B.windowFlags = 1", "not B.isWindow" },
                { "the panel holding it made native", "B:setAttribute(100, true)",
                    "not B:testAttribute(100)" },
                { "the panel holding it taken out", "B.parent = nil", "B.parent == nil", "" },
                { "the panel holding it given other flags as a child", "B.windowFlags = 0x800",
                    "B.windowFlags == 0x800", "" } } },
        // A window made a child and a window again has its platform window
        // made anew only when it is shown; a widget in it made a window gets
        // its own at once, and its window's first. Made native, it waits.
        { "a box deleting its children in a window not made again", "deletes its children",
            boxDeleting("w", "", "local h = Widget() w.parent = h w.parent = nil"), boxClosed,
            QString(), "w",
            { { "a panel beside it made a window", "B.windowFlags = 1", "not B.isWindow" },
                { "a panel beside it made native", "B:setAttribute(100, true)",
                    "B:testAttribute(100)", "" } } },
        // A view lays its items out anew as it comes to paint them, and
        // gives an item's widget its new size from inside the paint; the
        // handler is connected once the window is shown. The view is in a
        // panel `A`, below a label `s`.
        { "a paint", "paints a window",
            "w = Widget() w.layout = VBoxLayout() A = Widget() A.layout = VBoxLayout()\n"
            "w.layout:addWidget(A) s = Label('s') A.layout:addWidget(s)\n"
            "v = ListWidget() it = ListWidgetItem('a')\n"
            "v:addItem(it) t = TextEdit() v:setItemWidget(it, t) A.layout:addWidget(v)\n"
            "%3 w:resize(300, 300) w:show()\n"
                + text,
            { "v.font = Font('Sans', 40)\n" + onRange, "repaint v" }, QString(), "w",
            // The toolkit goes on with the window's platform parts, the
            // view it paints where it is, and the view's item widgets; what
            // holds the view has been painted down to it, and is free.
            { { "the window painted given a parent", "w.parent = keep", "w.isWindow" },
                { "the view painted made a window", "v.parent = nil", "v.parent == A" },
                { "the view painted cleared", "v:clear()", "v.count == 1" },
                // The paint walks the list of the view's item widgets, which
                // the clear frees, also when the one it held has left it.
                { "the view painted cleared once its item widget left it",
                    "t.parent = keep v:clear()", "v.count == 1 and t.parent == keep" },
                { "the panel holding the view painted given a parent", "A.parent = keep",
                    "A.parent == keep", "" },
                { "the panel holding the view painted made a window", "A.windowFlags = 1",
                    "A.isWindow", "" },
                { "a widget laid out beside the view painted",
                    "n = Label('n') A.layout:addWidget(n)", "n.parent == A", "" },
                { "the label beside the view painted taken out", "s.parent = nil",
                    "s.parent == nil", "" },
                { "the window painted given other flags", "w.windowFlags = 0x801",
                    "w.windowFlags == 0x801", "" },
                { "the item widget of the view painted given another parent", "t.parent = keep",
                    "t.parent == keep", "" },
                // A widget joining the view is placed as it is laid out next:
                // the paint walks on over the widgets it has, the hash of
                // them grown or not.
                { "a widget set on a new item of the view painted",
                    "nx = ListWidgetItem('b') v:addItem(nx) nw = Label('w') v:setItemWidget(nx, nw)",
                    "v:itemWidget(nx) == nw", "" },
                { "widgets set on a hundred new items of the view painted",
                    "for i = 1, 100 do local x = ListWidgetItem('r' .. i) v:addItem(x)\n"
                    "  v:setItemWidget(x, Label('w' .. i)) end",
                    "v.count == 101 and v:itemWidget(v:item(100)) ~= nil", "" },
                { "a widget given the view painted as its parent", "n = Label('n') n.parent = v",
                    "n.parent == v", "" } } },
    };
    for (const Route& route : routes) {
        const auto row = [&](const QString& where, const QString& change, const QString& code,
                             const QString& refusal, const QString& check) {
            const QString fixture = holds.arg(where);
            QStringList actions = route.actions;
            for (QString& action : actions)
                action.replace("%2", code);
            QTest::addRow("%s: %s", route.name, qPrintable(change))
                << QString(route.setUp).replace("%3", fixture).replace("%2", code) << actions
                << refusal << check;
        };
        for (const Change& change : inside) {
            // A deletion waits for the event loop, as in every script call;
            // a list's item holds no widget.
            const bool waits = change.code.contains(":close()") || change.code.contains("takeItem");
            const bool free = waits || route.heldFree;
            if (!route.held.isEmpty())
                row(route.held, QString(change.name) + ", held", change.code,
                    free ? QString() : route.work, free ? change.check : "true");
            if (!route.on.isEmpty())
                row(route.on, QString(change.name) + ", on what it is on", change.code, QString(),
                    change.check);
            if (!route.beside.isEmpty())
                row(route.beside, QString(change.name) + ", beside", change.code, QString(),
                    change.check);
        }
        const QString home = !route.held.isEmpty() ? route.held
            : !route.on.isEmpty()                  ? route.on
                                                   : route.beside;
        for (const Change& change : route.own)
            row(home, change.name, change.code, change.answer == "work" ? route.work : change.answer,
                change.check);
    }

    // A layout places its items walking their list by index, its length
    // taken before the walk: an item taken out of the list while one before
    // it is resized (the window shrinking, the text field `t` first) leaves
    // the walk reading the freed item; a grid given a row past its rows
    // frees the heights it reads. What stays in the list (an item made a
    // window, which the walk passes over) and a stacked layout showing one
    // page (which walks nothing) stay free, as does the widget laid out.
    const QString range = "connect(t.verticalScrollBar, 'rangeChanged(int,int)',\n"
                          "  once(function() %1 end))\n";
    const QString placing = "a layout places its items";
    const QString allPages = "w = Widget() st = StackedLayout() st.stackingMode = 1 w.layout = st\n"
                             "t = TextEdit() st:addWidget(t) p2 = Label('p2') st:addWidget(p2)\n"
                             "last = Label('p3') st:addWidget(last)\n";
    const struct {
        const char* name;
        QString setUp; // %1: the handler's code
        QString code;
        QString work;
        QString check;
    } passes[] = {
        { "a box's pass: its last item taken out", "w = Widget() w.layout = VBoxLayout()\n"
            "t = TextEdit() w.layout:addWidget(t) a = Label('a') w.layout:addWidget(a)\n"
            "last = Label('z') w.layout:addWidget(last)\n",
            "last.parent = nil", placing, "last.parent == w" },
        { "a box's pass: its last item given another parent", "w = Widget() w.layout = VBoxLayout()\n"
            "t = TextEdit() w.layout:addWidget(t) a = Label('a') w.layout:addWidget(a)\n"
            "last = Label('z') w.layout:addWidget(last)\n",
            "last.parent = keep", placing, "last.parent == w" },
        { "a box's pass: its last item made a window", "w = Widget() w.layout = VBoxLayout()\n"
            "t = TextEdit() w.layout:addWidget(t) a = Label('a') w.layout:addWidget(a)\n"
            "last = Label('z') w.layout:addWidget(last)\n",
            "last.windowFlags = 1", QString(), "last.isWindow and last.parent == w" },
        { "a grid's pass: its last item taken out", "w = Widget() g = GridLayout() w.layout = g\n"
            "t = TextEdit() g:addWidget(t, 0, 0) a = Label('a') g:addWidget(a, 1, 0)\n"
            "last = Label('z') g:addWidget(last, 2, 0)\n",
            "last.parent = nil", placing, "last.parent == w" },
        { "a grid's pass with a wrapping label: a row added past its rows",
            "w = Widget() g = GridLayout() w.layout = g\n"
            "t = TextEdit() g:addWidget(t, 0, 0) a = Label('a label that wraps when narrow')\n"
            "a.wordWrap = true g:addWidget(a, 1, 0) last = Label('z') g:addWidget(last, 2, 0)\n",
            "g:addWidget(Label('new'), 40, 0)", placing, "g.count == 3" },
        // Added to the list, an item is walked or not, but frees nothing
        // the walk reads: the box walks a copy of its sizes, the form
        // reads its rows again.
        { "a box's pass: a widget added", "w = Widget() w.layout = VBoxLayout()\n"
            "t = TextEdit() w.layout:addWidget(t) a = Label('a') w.layout:addWidget(a)\n"
            "last = Label('z') w.layout:addWidget(last)\n",
            "n = Label('new') w.layout:addWidget(n)", QString(), "n.parent == w" },
        { "a form's pass: a row added", "w = Widget() f = FormLayout() w.layout = f\n"
            "t = TextEdit() last = Label('z') f:addRow(t, last) f:addRow('a', Label('a'))\n",
            "f:addRow('n', Label('new'))", QString(), "f.rowCount == 3" },
        { "a form's pass: a row put first", "w = Widget() f = FormLayout() w.layout = f\n"
            "t = TextEdit() last = Label('z') f:addRow(t, last) f:addRow('a', Label('a'))\n",
            "f:insertRow(0, 'n', Label('new'))", QString(), "f.rowCount == 3" },
        { "a form's pass: a row's field taken out as its label is resized",
            "w = Widget() f = FormLayout() w.layout = f\n"
            "t = TextEdit() last = Label('z') f:addRow(t, last) f:addRow('a', Label('a'))\n",
            "last.parent = nil", placing, "last.parent == w" },
        // A stacked layout showing every page walks them all by index, its
        // count taken before the walk: a page taken out while one before it
        // is resized leaves the walk reading the freed item of the last.
        { "a stacked layout's pass over every page: its last page taken out", allPages,
            "last.parent = nil", placing, "last.parent == w" },
        { "a stacked layout's pass over every page: its last page given another parent",
            allPages, "last.parent = keep", placing, "last.parent == w" },
        { "a stacked layout's pass over every page: its last page laid out elsewhere", allPages,
            "local o = Widget() o.layout = VBoxLayout() o.layout:addWidget(last)", placing,
            "last.parent == w" },
        { "a stacked layout's pass over every page: the page resized taken out", allPages,
            "t.parent = nil", placing, "t.parent == w" },
        { "a stacked layout's pass over every page: its last page deleted", allPages,
            "last:setAttribute(55, true) last:close()", QString(),
            "not pcall(function() return last.text end)" },
        // A page added is walked or not, and frees nothing the walk reads.
        { "a stacked layout's pass over every page: a page added", allPages,
            "n = Label('new') st:addWidget(n)", QString(), "n.parent == w and st:widget(3) == n" },
        { "a stacked layout's pass over every page: a page put first", allPages,
            "n = Label('new') st:insertWidget(0, n)", QString(),
            "n.parent == w and st:widget(0) == n" },
        { "a stacked layout's pass: its pages switched and taken out",
            "w = Widget() st = StackedLayout() w.layout = st\n"
            "t = TextEdit() st:addWidget(t) p2 = Label('p2') st:addWidget(p2)\n"
            "last = Label('p3') st:addWidget(last)\n",
            "st.currentIndex = 2 last.parent = nil p2.parent = nil", QString(),
            "last.parent == nil and p2.parent == nil" },
        // A switch or a change of mode picks from the list and takes nothing
        // out of it: the walk goes on over every page, by every route.
        { "a stacked layout's pass over every page: another page shown", allPages,
            "st.currentIndex = 2", QString(), "st.currentIndex == 2" },
        { "a stacked layout's pass over every page: another page shown through setProperty",
            allPages, "st:setProperty('currentIndex', 2)", QString(), "st.currentIndex == 2" },
        { "a stacked layout's pass over every page: another page shown through a connection",
            allPages, "local s = Slider() s.maximum = 5\n"
            "connect(s, 'valueChanged(int)', st, 'setCurrentIndex(int)') s.value = 2",
            QString(), "st.currentIndex == 2" },
        { "a stacked layout's pass over every page: its page made current", allPages,
            "st:setCurrentWidget(last)", QString(), "st.currentWidget == last" },
        { "a stacked layout's pass over every page: one page shown at a time", allPages,
            "st.stackingMode = 0", QString(), "st.stackingMode == 0" },
    };
    for (const auto& pass : passes) {
        QTest::addRow("%s", pass.name)
            << "keep = Widget()\n" + pass.setUp + text + "w:resize(300, 600) w:show()\n"
                + range.arg(pass.code)
            << QStringList { "w:resize(300, 300)" } << pass.work << pass.check;
    }
    // The window system gives a window its new size (maximised) through its
    // platform window, which the toolkit goes on with once the window's own
    // resize is delivered: made a child, the window's platform window is gone.
    QTest::newRow("a window maximised: the window given a parent")
        << "keep = Widget() t = TextEdit() " + text + "t:resize(200, 120) t:show()\n"
            + range.arg("t.parent = keep")
        << QStringList { "t:showMaximized()" } << "resizes or moves a window"
        << "t.isWindow";
}

// Each of the toolkit's works keeps what it goes on with once the code it
// runs returns, and nothing else: a handler of a signal sent inside one
// changes anything else as it would anywhere, and a change of what the work
// holds raises, naming the work.
void TestLuaPlacement::eachWorkKeepsOnlyWhatItGoesOnWith()
{
    handlersKeepTheirWindowOnlyInsideTheToolkitsWorks();
}

void TestLuaPlacement::paintChangesOnlyHowWidgetsLook_data()
{
    QTest::addColumn<QString>("setUp"); // made inside the shown window `w`, beside `k`
    QTest::addColumn<QString>("during"); // run from `k`'s Paint filter
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("check"); // true once the window is painted again
    const QString table = "t = TableWidget(w) t.rowCount = 2 t.columnCount = 2\n"
                          "cw = PushButton('cell') t:setCellWidget(0, 0, cw)";
    const QString tree = "tr = TreeWidget(w) it = TreeWidgetItem({ 'a' }) tr:addTopLevelItem(it)\n"
                         "iw = PushButton('item') tr:setItemWidget(it, 0, iw)";
    const QString list = "l = ListWidget(w) li = ListWidgetItem('a') l:addItem(li)\n"
                         "lw = PushButton('item') l:setItemWidget(li, lw)";
    const QString area = "ar = TextEdit('', w) corner = PushButton('c') ar.cornerWidget = corner";
    const QString attribute = "k:setAttribute(%1, true)";
    const QString unset = "not k:testAttribute(%1)";
    QTest::newRow("a table's cell widget removed")
        << table << "t:removeCellWidget(0, 0)" << true << "t:cellWidget(0, 0) == cw";
    QTest::newRow("a table's cell widget set to nil")
        << table << "t:setCellWidget(0, 0, nil)" << true << "t:cellWidget(0, 0) == cw";
    QTest::newRow("a tree's item widget removed")
        << tree << "tr:removeItemWidget(it, 0)" << true << "tr:itemWidget(it, 0) == iw";
    QTest::newRow("a tree's item widget set to nil")
        << tree << "tr:setItemWidget(it, 0, nil)" << true << "tr:itemWidget(it, 0) == iw";
    QTest::newRow("a list's item widget set to nil")
        << list << "l:setItemWidget(li, nil)" << true << "l:itemWidget(li) == lw";
    QTest::newRow("an area's corner widget set to nil")
        << area << "ar.cornerWidget = nil" << true << "ar.cornerWidget == corner";
    QTest::newRow("the toolkit's own state attribute set")
        << "" << attribute.arg(int(Qt::WA_WState_Hidden)) << true
        << unset.arg(int(Qt::WA_WState_Hidden));
    QTest::newRow("a native window asked for")
        << "" << attribute.arg(int(Qt::WA_NativeWindow)) << true
        << unset.arg(int(Qt::WA_NativeWindow));
    // How widgets look stays free.
    QTest::newRow("a cell made current, a text and colours set")
        << table + "\n" + area
        << "t:setCurrentCell(1, 1) ar.plainText = 'painted' k.styleSheet = 'color: red'\n"
           "k.toolTip = 'tip' k.enabled = false k:resize(30, 30)"
        << false << "t.currentRow == 1 and ar.plainText == 'painted' and k.width == 30";
    QTest::newRow("an attribute of how it paints set")
        << "" << attribute.arg(int(Qt::WA_OpaquePaintEvent)) << false
        << "k:testAttribute(" + QString::number(int(Qt::WA_OpaquePaintEvent)) + ")";
    QTest::newRow("a property of how it looks set through setProperty")
        << "" << "k:setProperty('toolTip', 'tip') k:setProperty('tag', 'kept')" << false
        << "k.toolTip == 'tip' and k:property('tag') == 'kept'";
    // The toolkit asks who grabs the input at each event it delivers.
    QTest::newRow("the input grabs taken and let go")
        << "" << "k:grabKeyboard() k:grabMouse() w:grabKeyboard() k:releaseMouse()\n"
                 "w:releaseKeyboard() grabbed = true"
        << false << "grabbed";
}

// Paint code may change how the window's widgets look, nothing else: every
// member that changes where its widgets live raises, whatever the member,
// and whatever its arguments.
void TestLuaPlacement::paintChangesOnlyHowWidgetsLook()
{
    QFETCH(QString, setUp);
    QFETCH(QString, during);
    QFETCH(bool, refused);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("w = Widget() w:resize(300, 300) ran = false err = nil\n" + setUp
                   + "\nk = Frame(w) k:resize(20, 20) w:show()"),
        QString());
    QVERIFY(QTest::qWaitForWindowExposed(s.widget("w"), tq::hangMs));
    QCOMPARE(s.run(filterOnce("k", 12, during)), QString());
    s.widget("w")->repaint();
    TQ_TRY_VERIFY(s.shown("ran") == "true");
    const QString mismatch = answerMismatch(s, refused);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    s.widget("w")->repaint();
    QCOMPARE(s.run("assert(" + check + ")"), QString());
    s.close();
}

// A delivery's work keeps its window as the code it runs may delete it:
// a script call made after the deletion finds the work's window gone.
void TestLuaPlacement::windowDeletedDuringItsWorkIsNotReadAgain()
{
    Host s;
    QCOMPARE(s.run("b = PushButton('b') clicks = 0 b.clicked = function() clicks = clicks + 1 end"),
        QString());
    auto* button = s.object<QAbstractButton>("b");
    QVERIFY(button);
    QPointer<QWidget> window = new QWidget;
    new QVBoxLayout(window);
    window->resize(100, 80);
    FunctionFilter deleting([&](QObject* watched, QEvent* event) {
        if (watched != window || event->type() != QEvent::Resize)
            return false;
        delete window.data();
        button->click();
        return true;
    });
    window->installEventFilter(&deleting);
    // Laid out as it is resized, the window is a work of the toolkit's.
    QResizeEvent resize(QSize(120, 90), QSize(100, 80));
    QCoreApplication::sendEvent(window, &resize);
    QVERIFY(window.isNull());
    QCOMPARE(s.number("clicks"), 1);
    s.close();
}

namespace {

// A widget class bound with a member whose kind it does not declare.
class Poked : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void poke() { ++pokes; }
    int pokes = 0;
};

int pokesOf(const Poked* p)
{
    return p->pokes;
}

luabind::scope pokedClass()
{
    using namespace luabind;
    return myclass_<Poked, bases<QWidget>, lq_ptr<Poked>>("Poked", nullptr)
        .kinds(lq_kind::reads, { "pokes" })
        .def(constructor<QWidget*>())
        .def("poke", &Poked::poke)
        .property("pokes", &pokesOf);
}

} // namespace

// A member bound with no kind is refused from code the toolkit runs in the
// middle of its work, and runs everywhere else.
void TestLuaPlacement::memberBoundWithoutAKindIsRefused()
{
    Host s;
    s.add(pokedClass());
    QCOMPARE(s.run("w = Widget() w:resize(100, 100) p = Poked(w) p:resize(30, 30)\n"
                   "ran = false err = nil w:show()\n"
                   + filterOnce("p", 12, "p:poke()")),
        QString());
    QVERIFY(QTest::qWaitForWindowExposed(s.widget("w"), tq::hangMs));
    s.widget("w")->repaint();
    TQ_TRY_VERIFY(s.shown("ran") == "true");
    const QString mismatch = answerMismatch(s, true);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(s.run("assert(p.pokes == 0) p:poke() assert(p.pokes == 1)"), QString());
    s.close();
}

void TestLuaPlacement::windowPaintedWaitsForItsNewSize_data()
{
    QTest::addColumn<QString>("during"); // run from the field's Paint filter
    QTest::addColumn<QString>("check"); // true once the window is painted again
    QTest::newRow("maximised") << "w:showMaximized()" << "w.windowState == 2";
    QTest::newRow("full screen") << "w:showFullScreen()" << "w.windowState == 4";
    QTest::newRow("resized") << "w:resize(640, 480)" << "w.width == 640";
    QTest::newRow("a field resized") << "field:resize(300, 300)" << "true";
    QTest::newRow("minimum size") << "w.minimumWidth = 500" << "w.width >= 500";
    QTest::newRow("a window state set") << "w.windowState = 2" << "w.windowState == 2";
}

// A window's size and state are how it looks, which paint code may change;
// an event loop the code runs (a progress dialog's value) must not have the
// window take its new size while the toolkit paints it: the paint would go
// on with what the new size freed.
void TestLuaPlacement::windowPaintedWaitsForItsNewSize()
{
    QFETCH(QString, during);
    QFETCH(QString, check);
    Host s;
    QCOMPARE(s.run("w = Widget() w:resize(200, 100) field = LineEdit() w.layout = VBoxLayout{ field }\n"
                   "p = ProgressDialog() p.modal = true p.minDuration = 0 p.maximum = 100 p.value = 1 p:show()\n"
                   "ran = false err = nil n = 0\n"
                   "field.eventFilter = function(o, e)\n"
                   "  if e.type ~= 12 or n >= 3 then return end\n"
                   "  n = n + 1 ran = true\n"
                   "  local ok, e = pcall(function() " + during + " p.value = n + 1 end)\n"
                   "  if not ok then err = tostring(e) end\n"
                   "end\n"
                   "w:show()"),
        QString());
    TQ_TRY_VERIFY(s.shown("ran") == "true");
    QVERIFY2(s.shown("err == nil") == "true", qPrintable(s.shown("err")));
    QTest::qWait(50);
    s.widget("w")->repaint();
    TQ_TRY_VERIFY(s.shown(check) == "true");
    s.close();
}

void TestLuaPlacement::childrenDestroyedWithTheirParentKeepItsWindow_data()
{
    QTest::addColumn<QString>("deleted"); // deleted later: `box` (holding `field`) or `field` alone
    QTest::addColumn<QString>("during"); // run from `field`'s destroyed() handler
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("shown"); // `w` shown before
    QTest::newRow("the window moved into a new one, shown")
        << "box" << "x = Widget() w.parent = x x:show()" << true << true;
    QTest::newRow("the window laid out in another one")
        << "box" << "other.layout:addWidget(w) other:show()" << true << true;
    // The box's list of children is its own: its window's layout is free.
    QTest::newRow("a widget added beside the box") << "box" << "w.layout:addWidget(PushButton('new'))"
                                                   << false << true;
    // A widget deleted alone leaves its parent whole: its handler may
    // rearrange the window.
    QTest::newRow("a field deleted alone: a new one in its place")
        << "field" << "box.layout:addWidget(LineEdit()) w.parent = other" << false << true;
    // A window shown polishes and, the first time, makes its platform
    // window, walking every list of children inside it, the box's half gone
    // among them; a window beside it walks none of them.
    QTest::newRow("the window never shown, shown") << "box" << "w:show()" << true << false;
    QTest::newRow("the window never shown, made visible")
        << "box" << "w:setProperty('visible', 1)" << true << false;
    QTest::newRow("a window never shown beside it, shown") << "box" << "other:show()" << false
                                                           << false;
    // A show walks down to the box, polishing what it has not polished.
    QTest::newRow("the window shown again") << "box" << "w:hide() w:show()" << true << true;
    QTest::newRow("another window shown") << "box" << "w:hide() other:show()" << false << true;
}

// A handler of the destroyed() of a widget deleted with its parent runs
// while the parent deletes its children, its list of them half gone: the
// window must not be walked then (shown in another window, laid out), nor
// the box be given new neighbours.
void TestLuaPlacement::childrenDestroyedWithTheirParentKeepItsWindow()
{
    QFETCH(QString, deleted);
    QFETCH(QString, during);
    QFETCH(bool, refused);
    QFETCH(bool, shown);
    Host s;
    QCOMPARE(s.run(QString(once)
                   + "w = Widget() box = Frame() field = LineEdit(box) box.layout = VBoxLayout{ field }\n"
                     "w.layout = VBoxLayout{ box } other = Widget() other.layout = VBoxLayout()\n"
                   + (shown ? "w:show()\n" : "")
                   + "connect(field, 'destroyed()', once(function() "
                   + during + " end))\n"
                     "connect(other, 'objectNameChanged(QString)', " + deleted + ", 'deleteLater()')\n"
                     "other.objectName = 'go'"),
        QString());
    TQ_TRY_VERIFY(s.shown("ran") == "true");
    const QString mismatch = answerMismatch(s, refused);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    s.close();
}

void TestLuaPlacement::windowOfADyingBoxIsNotLaidOutToBeShownLater_data()
{
    QTest::addColumn<QString>("layout"); // the layout of the shown window `other`
    QTest::addColumn<QString>("move"); // run from the destroyed() handler of `dying`
    QTest::addColumn<QString>("dying"); // the box, or its field
    QTest::addColumn<bool>("refused");
    QTest::newRow("parent") << "VBoxLayout()" << "w.parent = other" << "box" << false;
    QTest::newRow("box layout") << "VBoxLayout()" << "other.layout:addWidget(w)" << "box" << true;
    QTest::newRow("grid layout")
        << "GridLayout()" << "other.layout:addWidget(w, 0, 0)" << "box" << true;
    QTest::newRow("form layout") << "FormLayout()" << "other.layout:addRow('x', w)" << "box" << true;
    // A stacked layout shows its page at once, the box's list whole, or
    // hides it: it posts no show.
    QTest::newRow("stacked layout")
        << "StackedLayout()" << "other.layout:addWidget(w)" << "box" << false;
    QTest::newRow("stacked layout's second page")
        << "StackedLayout{ Widget() }" << "other.layout:addWidget(w)" << "box" << false;
    // A window holding nothing that dies is shown later as anywhere else.
    QTest::newRow("a window beside it laid out") << "VBoxLayout()"
        << "local x = Widget() x:show() other.layout:addWidget(x)" << "box" << false;
    // As the box deletes its field, the field's place in the box's list is
    // already empty: the check walks past it and meets the box.
    QTest::newRow("box layout, from the field's end")
        << "VBoxLayout()" << "other.layout:addWidget(w)" << "field" << true;
}

// The box's destroyed() is sent before it deletes its children. A layout of
// a shown window that takes the box's window shows it later, by a call the
// toolkit posts: a loop run while the box deletes its children (a dialog
// opened by a child's destroyed() handler) delivers it, and the show walks
// the box's half-gone list of children. A parent set posts no show.
void TestLuaPlacement::windowOfADyingBoxIsNotLaidOutToBeShownLater()
{
    QFETCH(QString, layout);
    QFETCH(QString, move);
    QFETCH(QString, dying);
    QFETCH(bool, refused);
    Host s;
    QCOMPARE(s.run(QString(once)
                   + "w = Widget() box = Frame() field = LineEdit(box) box.layout = VBoxLayout{ field }\n"
                     "w.layout = VBoxLayout{ LineEdit(), box } other = Widget()\n"
                     "other.layout = " + layout + " other:show() w:show()\n"
                     "connect(" + dying + ", 'destroyed()', once(function() " + move + " end))\n"
                     "connect(other, 'objectNameChanged(QString)', box, 'deleteLater()')"),
        QString());
    QObject::connect(s.widget("field"), &QObject::destroyed,
        [] { QCoreApplication::processEvents(); });
    QCOMPARE(s.run("other.objectName = 'go'"), QString());
    TQ_TRY_VERIFY(s.shown("ran") == "true");
    const QString mismatch = answerMismatch(s, refused);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCoreApplication::processEvents();
    s.close();
}

void TestLuaPlacement::widgetBeingPaintedIsNotRenderedAgain_data()
{
    QTest::addColumn<QString>("render"); // run from the focused field's Paint filter
    QTest::addColumn<bool>("refused");
    QTest::newRow("the field into an image") << "field:render(img)" << true;
    QTest::newRow("the field at an offset") << "field:render(img, Point(2, 2))" << true;
    QTest::newRow("its window into an image") << "w:render(img)" << true;
    QTest::newRow("its window through a painter")
        << "local p = Painter(img) local ok, m = pcall(w.render, w, p) p:done() assert(ok, m)"
        << true;
    QTest::newRow("its window into another widget") << "w:render(other)" << true;
    // What is not being painted renders as anywhere else.
    QTest::newRow("a button beside it") << "button:render(img)" << false;
}

// Rendering a widget that the toolkit is painting (or one holding it) from
// that paint's code paints it again inside its own paint: the inner paint
// ends it for the toolkit, which then paints the rest of it with no painter
// (a focused line edit's cursor read a null paint engine).
void TestLuaPlacement::widgetBeingPaintedIsNotRenderedAgain()
{
    QFETCH(QString, render);
    QFETCH(bool, refused);
    Host s;
    QCOMPARE(s.run("w = Widget() w:resize(200, 80) field = LineEdit('text', w) field:resize(150, 30)\n"
                   "button = PushButton('b', w) button:move(0, 40) other = Widget()\n"
                   "img = Image(200, 80, 5) img:fill(0) ran = false failed = nil w:show()"),
        QString());
    QWidget* window = s.widget("w");
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, tq::hangMs));
    s.widget("field")->setFocus();
    QCOMPARE(s.run("field.eventFilter = function(o, e)\n"
                   "  if e.type == 12 and not ran then\n"
                   "    ran = true local ok, m = pcall(function() " + render + " end)\n"
                   "    failed = not ok and tostring(m) or false\n"
                   "  end\n"
                   "end"),
        QString());
    s.widget("field")->update();
    TQ_TRY_VERIFY(s.shown("ran") == "true");
    const QString failed = s.shown("failed");
    if (refused)
        QVERIFY2(failed.contains("being painted"), qPrintable(failed));
    else
        QVERIFY2(s.shown("failed == false") == "true", qPrintable(failed));
    // Painted whole, the field paints again as ever.
    window->repaint();
    QCOMPARE(s.run("assert(field.text == 'text')"), QString());
    s.close();
}

void TestLuaPlacement::widgetDeletingItsChildrenIsNotRendered_data()
{
    QTest::addColumn<QString>("render"); // run from a handler of f2's destroyed()
    QTest::addColumn<bool>("refused");
    QTest::newRow("its window into an image") << "w:render(img)" << true;
    QTest::newRow("its window through a painter")
        << "local p = Painter(img) local ok, m = pcall(w.render, w, p) p:done() assert(ok, m)"
        << true;
    QTest::newRow("its window into another widget") << "w:render(other)" << true;
    QTest::newRow("a button beside the box") << "button:render(img)" << false;
}

// A widget deleting its children empties its list of them one entry at a
// time: rendering it, or a widget holding it, from a handler of a child's
// destroyed() would walk that list.
void TestLuaPlacement::widgetDeletingItsChildrenIsNotRendered()
{
    QFETCH(QString, render);
    QFETCH(bool, refused);
    Host s;
    QCOMPARE(s.run("w = Widget() w:resize(200, 80) box = Frame(w) box:resize(150, 30)\n"
                   "f1 = LineEdit('a', box) f2 = LineEdit('b', box) f2:move(0, 15)\n"
                   "button = PushButton('b', w) button:move(0, 40) other = Widget()\n"
                   "img = Image(200, 80, 5) img:fill(0) ran = false failed = nil w:show()\n"
                   "connect(f2, 'destroyed()', function()\n"
                   "  ran = true local ok, m = pcall(function() " + render + " end)\n"
                   "  failed = not ok and tostring(m) or false\n"
                   "end)\n"
                   "box:setAttribute(55, true) box:close()"),
        QString());
    TQ_TRY_VERIFY(s.shown("ran") == "true");
    const QString failed = s.shown("failed");
    if (refused)
        QVERIFY2(failed.contains("deleting its children"), qPrintable(failed));
    else
        QVERIFY2(s.shown("failed == false") == "true", qPrintable(failed));
    QCOMPARE(s.run("w:render(img)"), QString());
    s.close();
}

TQ_EDITOR_TEST_MAIN(TestLuaPlacement)
#include "tst_luaplacement.moc"
