// Dialogs, group boxes and wizards for scripts: constructor forms, table keys
// in their passes, signal properties, modal runs, and wizard pages that live
// as long as their wizard whatever becomes of their Lua values.
#include "editormain.h"
#include "scripting/lua_qdialog.h"
#include "scripting/lua_qevent.h"
#include "scripting/lua_qslot.h"
#include "scripting/lua_register.h"
#include "waits.h"
#include "widgetscript.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWizard>
#include <QWizardPage>

#include <array>
#include <functional>
#include <luabind/class.hpp>

namespace {

class Script : public WidgetScript
{
public:
    Script() { addAll(); }
    explicit Script(Host host)
        : WidgetScript(host)
    {
        addAll();
    }
    void addAll()
    {
        // As every state that gets the bindings does.
        lq_keep_modal_list();
        add(lqvariant_wrapper());
        add(lqobject());
        add(lqwidget());
        add(lqevent());
        add(lqdialog());
        add(lqframe());
        add(lqgroupbox());
        add(lqwizardpage());
        add(lqwizard());
        add(lqslot_globals());
    }
};

} // namespace

// Ends a loop no answer reached (with `end`) once a test has waited long
// enough, so that a fault fails the test rather than hang it; says whether
// it had to. Once it had to, it goes on ending loops at short intervals: a
// loop may wait under the one it ended.
class HangGuard
{
public:
    explicit HangGuard(std::function<void()> end)
        : m_end(std::move(end))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_forced = true;
            m_timer.setInterval(200);
            m_end();
        });
        m_timer.start(tq::hangMs);
    }
    bool forced() const { return m_forced; }

private:
    std::function<void()> m_end;
    QTimer m_timer;
    bool m_forced = false;
};

class TestLuaDialog : public QObject
{
    Q_OBJECT
private slots:
    void constructorForms_data();
    void constructorForms();
    void setterMapsHoldTheKeys();
    void dialogKeysAfterWidgetKeys();
    void titleIsAWidgetKeyToo();
    void signalPropertyHoldsOneHandler();
    void signalKeyConnectsLikeTheProperty();
    void groupBoxHandlerTables();
    void execReturnsTheResultCode_data();
    void execReturnsTheResultCode();
    void execOfADialogNoOneCanReachEnds_data();
    void execOfADialogNoOneCanReachEnds();
    void execFromItsOwnShowEndsAtOnce_data();
    void execFromItsOwnShowEndsAtOnce();
    void loopInsideTheToolkitsWorkOnAWindowEnds_data();
    void loopInsideTheToolkitsWorkOnAWindowEnds();
    void execWhereItCannotRunLeavesNoModalWindow_data();
    void execWhereItCannotRunLeavesNoModalWindow();
    void modalityChangedWhileShownLeavesNoModalWindow_data();
    void modalityChangedWhileShownLeavesNoModalWindow();
    void dialogWithASizeGripKeepsItsSize_data();
    void dialogWithASizeGripKeepsItsSize();
    void partsStayWhileTheToolkitShowsTheDialog_data();
    void partsStayWhileTheToolkitShowsTheDialog();
    void wizardPagesAndIds();
    void wizardKeysAndSignals();
    void wizardFieldsAreNotRegistered();
    void droppedPageStaysWithItsWizard();
    void pageIsHeldByOneWizardUnderOneId();
    void pageMovedOutLeavesItsWizard();
    void pageHoldingItsWizardIsRefused();
    void pageDeletedByTheToolkitLeavesItsWizard_data();
    void pageDeletedByTheToolkitLeavesItsWizard();
    void wizardDeletedBeforeItsPagesValues();
    void pageOfAGoneOrLeftWizardStaysGuarded_data();
    void pageOfAGoneOrLeftWizardStaysGuarded();
    void wizardOutlivingTheStateKeepsItsPages();
    void pageOutlivesTheWizardItLeft_data();
    void pageOutlivesTheWizardItLeft();
    void tableMadeDialogsLiveWithTheirParent();
    void everyScriptStateHasTheClasses();
    void pageTitlesSetAsThePageShows_data();
    void pageTitlesSetAsThePageShows();
    void pageTitledAtEveryShowEnds_data();
    void pageTitledAtEveryShowEnds();
};

void TestLuaDialog::constructorForms_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("check"); // a Lua expression true on success
    QTest::addColumn<QString>("error"); // a part of the error, or empty
    QTest::newRow("dialog") << "o = Dialog()" << "o.parent == nil" << "";
    QTest::newRow("dialog parent") << "o = Dialog(w)" << "o.parent == w" << "";
    QTest::newRow("dialog nil parent") << "o = Dialog(nil)" << "o.parent == nil" << "";
    QTest::newRow("dialog flags") << "o = Dialog(w, 0)" << "" << "No matching overload found";
    QTest::newRow("dialog string") << "o = Dialog('x')" << "o.windowTitle == ''" << "";
    QTest::newRow("group box title") << "o = GroupBox('Options')" << "o.title == 'Options'"
                                     << "";
    QTest::newRow("group box title parent")
        << "o = GroupBox('Options', w)" << "o.title == 'Options' and o.parent == w" << "";
    QTest::newRow("group box number") << "o = GroupBox(5)" << "o.title == ''" << "";
    QTest::newRow("group box number parent") << "o = GroupBox(5, w)" << ""
                                             << "No matching overload found";
    QTest::newRow("page parent") << "o = WizardPage(w)" << "o.parent == w" << "";
    QTest::newRow("wizard flags") << "o = Wizard(w, 0)" << "" << "No matching overload found";
    QTest::newRow("frame ignores dialog keys")
        << "o = Frame{ result = 1, enabled = false }" << "o.result == nil and not o.enabled"
        << "";
    QTest::newRow("call form gives the object")
        << "o = Dialog() same = o{ modal = true }" << "rawequal(same, o) and o.modal" << "";
    QTest::newRow("page ids without an id") << "o = Wizard() o:pageIds()" << ""
                                            << "No matching overload found";
    QTest::newRow("read-only current id") << "o = Wizard() o.currentId = 1" << "" << "property";
}

void TestLuaDialog::constructorForms()
{
    QFETCH(QString, code);
    QFETCH(QString, check);
    QFETCH(QString, error);
    Script s;
    QCOMPARE(s.run("w = Widget()"), QString());
    QCOMPARE(s.outcome(code, check, error), QString());
}

void TestLuaDialog::setterMapsHoldTheKeys()
{
    Script s;
    QCOMPARE(setterKeys(lqdialog_set_map),
        QStringLiteral("accepted,finished,modal,rejected,result,sizeGripEnabled"));
    QCOMPARE(setterKeys(lqgroupbox_set_map), QStringLiteral("checkable,checked,clicked,flat,title,toggled"));
    QCOMPARE(setterKeys(lqwizardpage_set_map), QStringLiteral("completeChanged,subTitle,title"));
    QCOMPARE(setterKeys(lqwizard_set_map),
        QStringLiteral("currentIdChanged,pageAdded,pageRemoved,startId"));
}

void TestLuaDialog::dialogKeysAfterWidgetKeys()
{
    Script s;
    // The Widget pass shows the dialog, then the Dialog pass makes it modal;
    // keys are found whatever their letter case, wrong types are skipped.
    QCOMPARE(s.run("d = Dialog{ visible = true, MODAL = true, result = 3.0,\n"
                   "  sizeGripEnabled = 1, windowTitle = 'dlg', nothing = 2 }"),
        QString());
    auto* d = s.object<QDialog>("d");
    QVERIFY(d->isVisible());
    QVERIFY(d->isModal());
    QCOMPARE(d->result(), 3);
    QVERIFY(!d->isSizeGripEnabled());
    QCOMPARE(d->windowTitle(), QStringLiteral("dlg"));
    QCOMPARE(s.run("d.sizeGripEnabled = true d.result = 7"), QString());
    QVERIFY(d->isSizeGripEnabled());
    QCOMPARE(s.number("d.result"), 7);
    d->hide();
    // Numbers are cut to integers as by every table key.
    QCOMPARE(s.run("d{ result = 2.7 }"), QString());
    QCOMPARE(d->result(), 2);
    // Dialog's initialiser serves derived classes: the wizard takes Widget,
    // Dialog and its own keys.
    QCOMPARE(s.run("z = Wizard{ title = 'wz', modal = true, result = 4 }\n"
                   "z:addPage(WizardPage()) z:addPage(WizardPage()) z{ startId = 1 }"),
        QString());
    auto* z = s.object<QWizard>("z");
    QCOMPARE(z->windowTitle(), QStringLiteral("wz"));
    QVERIFY(z->isModal());
    QCOMPARE(z->result(), 4);
    QCOMPARE(z->startId(), 1);
}

void TestLuaDialog::titleIsAWidgetKeyToo()
{
    Script s;
    QCOMPARE(s.run("g = GroupBox{ title = 'Options', checkable = true, flat = true }\n"
                   "p = WizardPage{ title = 'Page', subTitle = 'sub' }\n"
                   "d = Dialog{ title = 'Window' }"),
        QString());
    auto* g = s.object<QGroupBox>("g");
    QCOMPARE(g->title(), QStringLiteral("Options"));
    QCOMPARE(g->windowTitle(), QStringLiteral("Options"));
    QVERIFY(g->isCheckable() && g->isFlat());
    auto* p = s.object<QWizardPage>("p");
    QCOMPARE(p->title(), QStringLiteral("Page"));
    QCOMPARE(p->windowTitle(), QStringLiteral("Page"));
    QCOMPARE(p->subTitle(), QStringLiteral("sub"));
    QCOMPARE(s.object<QDialog>("d")->windowTitle(), QStringLiteral("Window"));
    // Reading gives the box's and the page's own title.
    g->setWindowTitle("other");
    p->setWindowTitle("other");
    QCOMPARE(s.text("g.title .. p.title"), QStringLiteral("OptionsPage"));
}

void TestLuaDialog::signalPropertyHoldsOneHandler()
{
    Script s;
    QCOMPARE(s.run("d = Dialog() before = d.accepted\n"
                   "d.accepted = 5 afterNumber = d.accepted\n"
                   "d.accepted = 'f' afterText = d.accepted\n"
                   "nf, ng = 0, 0\n"
                   "f = function() nf = nf + 1 end g = function() ng = ng + 1 end\n"
                   "d.accepted = f d.accepted = g"),
        QString());
    QCOMPARE(s.text("tostring(before) .. tostring(afterNumber) .. tostring(afterText)"),
        QStringLiteral("nilnilnil"));
    QCOMPARE(s.text("d.accepted == g"), QStringLiteral("true"));
    auto* d = s.object<QDialog>("d");
    d->accept();
    QCOMPARE(s.text("nf .. ',' .. ng"), QStringLiteral("0,1"));
    // nil silences the handler; the property then reads nil.
    QCOMPARE(s.run("d.accepted = nil"), QString());
    d->accept();
    QCOMPARE(s.text("nf .. ',' .. ng .. ',' .. tostring(d.accepted)"), QStringLiteral("0,1,nil"));
    // A failing handler is dropped; the dialog and the script go on.
    QCOMPARE(s.run("d.rejected = function() error('boom') end"), QString());
    d->reject();
    QCOMPARE(s.text("d.result"), QStringLiteral("0"));
}

void TestLuaDialog::signalKeyConnectsLikeTheProperty()
{
    Script s;
    QCOMPARE(s.run("n = 0 d = Dialog{ accepted = function() n = n + 1 end }"), QString());
    s.object<QDialog>("d")->accept();
    QCOMPARE(s.number("n"), 1);
    // The key and the global connect share the one handler.
    QCOMPARE(s.run("h = function() end connect(d, 'accepted()', h)"), QString());
    QCOMPARE(s.text("d.accepted == h"), QStringLiteral("true"));
}

void TestLuaDialog::groupBoxHandlerTables()
{
    Script s;
    QCOMPARE(s.run("class 'Receiver'\n"
                   "function Receiver:__init() self.log = '' end\n"
                   "function Receiver:onToggle(on) self.log = self.log .. 'm' .. tostring(on) end\n"
                   "r = Receiver()\n"
                   "g = GroupBox{ checkable = true } g.checked = false\n"
                   "fnLog = ''\n"
                   "g.toggled = { r, 'onToggle' }"),
        QString());
    auto* g = s.object<QGroupBox>("g");
    g->setChecked(true);
    QCOMPARE(s.text("r.log"), QStringLiteral("mtrue"));
    QCOMPARE(s.run("g.toggled = { r, function(self, on) fnLog = fnLog .. self.log .. tostring(on) end }"),
        QString());
    g->setChecked(false);
    QCOMPARE(s.text("fnLog"), QStringLiteral("mtruefalse"));
    // Without a receiver nothing is called.
    QCOMPARE(s.run("g.toggled = { function() fnLog = 'called' end }"), QString());
    g->setChecked(true);
    QCOMPARE(s.text("fnLog"), QStringLiteral("mtruefalse"));
    // clicked carries the checked state.
    QCOMPARE(s.run("g.clicked = function(on) clicked = on end"), QString());
    emit g->clicked(true);
    QCOMPARE(s.text("clicked"), QStringLiteral("true"));
}

void TestLuaDialog::execReturnsTheResultCode_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("code");
    QTest::newRow("done(5)") << "done" << 5;
    QTest::newRow("reject") << "reject" << 0;
    QTest::newRow("accept") << "accept" << 1;
}

void TestLuaDialog::execReturnsTheResultCode()
{
    QFETCH(QString, answer);
    QFETCH(int, code);
    Script s;
    QCOMPARE(s.run("d = Dialog() d.finished = function(c) got = c end"), QString());
    QPointer<QDialog> seen;
    answerModal(&seen, [answer](QDialog* d) {
        if (answer == "done")
            d->done(5);
        else if (answer == "reject")
            d->reject();
        else
            d->accept();
    });
    QCOMPARE(s.run("returned = d:exec()"), QString());
    QCOMPARE(seen.data(), s.object<QDialog>("d"));
    QCOMPARE(s.number("returned"), code);
    QCOMPARE(s.number("got"), code);
}

// A dialog's own loop ends only when the dialog hides while the loop runs.
// A dialog that is not on screen as a window once shown (hidden by a
// script's filter as it shows, inside another widget) could be closed by
// no one: exec ends as the user's Escape would end it, without a loop.
void TestLuaDialog::execOfADialogNoOneCanReachEnds_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("rejections");
    // Control: a dialog on screen runs its loop until it is answered, and
    // is no modal window after.
    QTest::newRow("a window, answered") << "" << 0 << 1;
    QTest::newRow("hidden by its filter as it shows")
        << "d.eventFilter = function(o, e) if e.type == 17 then o:hide() end end" << 0 << 1;
    QTest::newRow("closed by its filter as it shows")
        << "d.eventFilter = function(o, e) if e.type == 17 then o:done(4) end end" << 4 << 0;
    QTest::newRow("inside a hidden widget") << "d.parent = Widget()" << 0 << 1;
    QTest::newRow("inside a shown widget") << "w = Widget() w:show() d.parent = w" << 0 << 1;
    // Shown with the widget it sits in, the dialog is on screen already,
    // but as no window of its own.
    QTest::newRow("shown inside a widget") << "w = Widget() d.parent = w w:show()" << 0 << 1;
}

void TestLuaDialog::execOfADialogNoOneCanReachEnds()
{
    QFETCH(QString, setup);
    QFETCH(int, code);
    QFETCH(int, rejections);
    Script s;
    QCOMPARE(s.run("d = Dialog() rejections = 0 d.rejected = function() rejections = rejections + 1 end\n"
                   "d.finished = function(c) finished = c end\n"
                   + setup),
        QString());
    QPointer<QDialog> dialog = s.object<QDialog>("d");
    answerModal(nullptr, [](QDialog* d) { d->reject(); });
    const HangGuard guard([&] {
        if (dialog) {
            dialog->setParent(nullptr);
            dialog->show();
            dialog->reject();
        }
    });
    QCOMPARE(s.run("returned = d:exec()"), QString());
    QVERIFY2(!guard.forced(), "exec ran a loop no one could end");
    QCOMPARE(s.number("returned"), code);
    QCOMPARE(s.number("finished"), code);
    QCOMPARE(s.number("rejections"), rejections);
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->testAttribute(Qt::WA_ShowModal));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// A dialog's exec is asked for by the binding or by a connection to its
// slot (a button toggled): both routes run the same exec.
void TestLuaDialog::execFromItsOwnShowEndsAtOnce_data()
{
    QTest::addColumn<QString>("ask"); // asks for d's exec; sets `inner` to what it returned
    QTest::newRow("the binding") << "inner = o:exec()";
    QTest::newRow("a connection to its slot") << "b.checked = not b.checked inner = o.result";
}

// The toolkit counts a window visible before it tells it of its show, and
// puts it on screen only afterwards: a loop run from a filter of that show
// would wait for an answer to a window no one sees.
void TestLuaDialog::execFromItsOwnShowEndsAtOnce()
{
    QFETCH(QString, ask);
    Script s;
    QCOMPARE(s.run("d = Dialog() rejections = 0 d.rejected = function() rejections = rejections + 1 end\n"
                   "b = GroupBox{ checkable = true } assert(connect(b, 'toggled(bool)', d, 'exec()'))\n"
                   "d.eventFilter = function(o, e)\n"
                   "  if e.type == 17 and not asked then asked = true " + ask + " end\n"
                   "end"),
        QString());
    QPointer<QDialog> dialog = s.object<QDialog>("d");
    // A loop left waiting on the dialog hidden ends only as it is shown
    // and answered again.
    const HangGuard guard([&] {
        if (dialog) {
            dialog->show();
            dialog->reject();
        }
    });
    QCOMPARE(s.run("d:show()"), QString());
    QVERIFY2(!guard.forced(), "exec ran a loop no one could end");
    QCOMPARE(s.number("inner"), 0);
    // Rejected once it is on screen, by the exec, not by the guard.
    TQ_TRY_VERIFY(dialog && !dialog->isVisible());
    QVERIFY2(!guard.forced(), "the dialog stayed up until the test ended it");
    QCOMPARE(s.number("rejections"), 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestLuaDialog::loopInsideTheToolkitsWorkOnAWindowEnds_data()
{
    QTest::addColumn<QString>("filter"); // the dialog's filter; the script then runs d:exec()
    QTest::addColumn<bool>("ownLoop"); // whether the filter's exec may run a loop
    // Every event of the dialog, its show's included, asks for its exec.
    QTest::newRow("exec from every event of its show")
        << "if e.type == 17 then o:hide() end if not busy then busy = true o:exec() busy = false end"
        << false;
    // The same by a connection to its slot, from a resize of it as exec
    // shows it: a loop there would leave the outer exec waiting on a
    // dialog already answered and hidden.
    QTest::newRow("exec by a connection from every resize of it")
        << "if e.type == 14 and not busy then busy = true b.checked = not b.checked busy = false end"
        << false;
    QTest::newRow("exec by a connection from every event of its show")
        << "if e.type == 17 then o:hide() end if not busy then busy = true b.checked = not b.checked busy = false end"
        << false;
    // Another dialog's loop under the first one's show: its own window is
    // not the one worked on, and a timer ends it.
    QTest::newRow("another dialog's exec from its show")
        << "if e.type == 17 and not other then other = Dialog() other:exec() end" << true;
}

// Code the toolkit runs in the middle of its work on a dialog's window (a
// filter of its show) asks for the dialog's exec: a close of that window
// waits for the work to end, which waits for the loop, so no one could end
// it; exec ends at once, rejected. A loop of another dialog from there runs
// as any, and the first window's repaints wait without keeping it busy.
void TestLuaDialog::loopInsideTheToolkitsWorkOnAWindowEnds()
{
    QFETCH(QString, filter);
    QFETCH(bool, ownLoop);
    Script s;
    QCOMPARE(s.run("d = Dialog() d.eventFilter = function(o, e) " + filter + " end\n"
                   "b = GroupBox{ checkable = true } assert(connect(b, 'toggled(bool)', d, 'exec()'))"),
        QString());
    QPointer<QDialog> dialog = s.object<QDialog>("d");
    const HangGuard guard([] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w)) {
                d->show();
                d->reject();
            }
        }
    });
    // The user ends the other dialog's loop.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d != dialog && d->isVisible())
                d->reject();
        }
    });
    closer.start(50);
    QTimer::singleShot(200, dialog, [dialog] {
        if (dialog)
            dialog->reject();
    });
    QCOMPARE(s.run("r = d:exec()"), QString());
    QVERIFY2(!guard.forced(), "a loop no one could end ran");
    QCOMPARE(s.shown("other ~= nil"), QString(ownLoop ? "true" : "false"));
    s.close();
}

void TestLuaDialog::execWhereItCannotRunLeavesNoModalWindow_data()
{
    QTest::addColumn<QString>("code"); // asks for d's exec where no loop may run
    QTest::newRow("from a finaliser")
        << "class 'F'\nfunction F:__init() end\nfunction F:__finalize() r = d:exec() end\n"
           "F() collectgarbage() collectgarbage()";
    QTest::newRow("from a finaliser, the dialog already modal")
        << "d.modal = true\nclass 'F'\nfunction F:__init() end\n"
           "function F:__finalize() r = d:exec() end\nF() collectgarbage() collectgarbage()";
}

// Where no loop may run (a finaliser, the toolkit's work on the window),
// exec shows the dialog modal and rejects it once that is over; it gave the
// dialog its modality back while still shown, the shape above.
void TestLuaDialog::execWhereItCannotRunLeavesNoModalWindow()
{
    QFETCH(QString, code);
    Script s { Script::Host() };
    QCOMPARE(s.run("d = Dialog()\n" + code), QString());
    QPointer<QDialog> dialog = s.object<QDialog>("d");
    QVERIFY(dialog);
    TQ_TRY_VERIFY(!dialog->isVisible());
    QCOMPARE(s.number("r"), 0);
    QCOMPARE(QGuiApplication::modalWindow(), nullptr);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Shown again without exec, it is as modal as it was before.
    QCOMPARE(s.run("d:show()"), QString());
    QCOMPARE(QGuiApplication::modalWindow() != nullptr, dialog->isModal());
    QCOMPARE(s.run("d:close()"), QString());
    QCOMPARE(QGuiApplication::modalWindow(), nullptr);
}

void TestLuaDialog::modalityChangedWhileShownLeavesNoModalWindow_data()
{
    QTest::addColumn<QString>("code"); // shows d modal, changes its modality, hides it
    QTest::newRow("modal switched off") << "d.modal = true d:show() d.modal = false d:hide()";
    QTest::newRow("window modality switched off")
        << "d.windowModality = 2 d:show() d.windowModality = 0 d:hide()";
    QTest::newRow("switched off, closed") << "d.modal = true d:show() d.modal = false d:close()";
}

// The toolkit lists the modal windows on screen and takes one off only if
// it is modal as it hides: a dialog made non-modal while shown stayed
// listed once hidden and, deleted, was read there at the next input (SEGV
// in QApplication::activeModalWidget).
void TestLuaDialog::modalityChangedWhileShownLeavesNoModalWindow()
{
    QFETCH(QString, code);
    Script s;
    QCOMPARE(s.run("d = Dialog()\n" + code), QString());
    QCOMPARE(QGuiApplication::modalWindow(), nullptr);
    QCOMPARE(s.run("d:close()"), QString());
}

void TestLuaDialog::dialogWithASizeGripKeepsItsSize_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::newRow("grip, then shown") << "d.sizeGripEnabled = true d:show()";
    QTest::newRow("shown, then grip") << "d:show() d.sizeGripEnabled = true d:hide() d:show()";
    QTest::newRow("grip given in the table") << "d = Dialog{ sizeGripEnabled = true } d:show()";
    QTest::newRow("a child, then grip")
        << "g = GroupBox('g') g.parent = d d.sizeGripEnabled = true d:show()";
}

// The toolkit sizes a dialog nobody sized anew each time it shows, and with
// a size grip that size doubles: shown and hidden a few times, the window
// and the memory it paints into grow past any screen.
void TestLuaDialog::dialogWithASizeGripKeepsItsSize()
{
    QFETCH(QString, setUp);
    Script s;
    QCOMPARE(s.run("d = Dialog()\n" + setUp + "\nw, h = d.width, d.height\n"
                   "for i = 1, 4 do d:hide() d:show() end"),
        QString());
    QCOMPARE(s.text("d.width .. 'x' .. d.height"), s.text("w .. 'x' .. h"));
    QVERIFY2(s.number("w") < 2000, qPrintable(s.text("w")));
    QCOMPARE(s.run("d:close()"), QString());
}

void TestLuaDialog::partsStayWhileTheToolkitShowsTheDialog_data()
{
    QTest::addColumn<QString>("setUp"); // makes the dialog `d`
    QTest::addColumn<QString>("change"); // run from a filter of d's show, `o` = d
    QTest::addColumn<QString>("check"); // true afterwards
    QTest::newRow("size grip given") << "d = Dialog()" << "o.sizeGripEnabled = true"
                                     << "not d.sizeGripEnabled";
    QTest::newRow("size grip taken") << "d = Dialog() d.sizeGripEnabled = true"
                                     << "o.sizeGripEnabled = false" << "d.sizeGripEnabled";
    QTest::newRow("size grip given through setProperty")
        << "d = Dialog()" << "o:setProperty('sizeGripEnabled', 1)" << "not d.sizeGripEnabled";
    QTest::newRow("a wizard given a help button through setProperty")
        << "d = Wizard()" << "o:setProperty('options', 2048)" << "true";
    QTest::newRow("a wizard given another style through setProperty")
        << "d = Wizard() d:setProperty('wizardStyle', 0)" << "o:setProperty('wizardStyle', 1)"
        << "true";
}

// Members that make or drop the widgets a dialog holds (a size grip, a
// wizard's buttons) change where widgets live: from a filter of the dialog's show, the toolkit's work on
// its window, they are refused as a move is.
void TestLuaDialog::partsStayWhileTheToolkitShowsTheDialog()
{
    QFETCH(QString, setUp);
    QFETCH(QString, change);
    QFETCH(QString, check);
    Script s;
    QCOMPARE(s.run(setUp + "\nfailed = 'not run'\n"
                   "d.eventFilter = function(o, e)\n"
                   "  if e.type == 17 and not tried then\n"
                   "    tried = true\n"
                   "    local ok, err = pcall(function() " + change + " end)\n"
                   "    failed = ok and '' or tostring(err)\n"
                   "  end\n"
                   "end"),
        QString());
    QCOMPARE(s.run("d:show()"), QString());
    const QString failed = s.text("failed");
    QVERIFY2(failed.contains("cannot change where widgets live"), qPrintable(failed));
    QCOMPARE(s.shown(check), QString("true"));
    QCOMPARE(s.run("d:close()"), QString());
}

void TestLuaDialog::wizardPagesAndIds()
{
    Script s;
    QCOMPARE(s.run("z = Wizard()\n"
                   "a = WizardPage{ title = 'A' } b = WizardPage{ title = 'B' }\n"
                   "c = WizardPage{ title = 'C' }\n"
                   "ia = z:addPage(a) ib = z:addPage(b) z:setPage(7, c)"),
        QString());
    QCOMPARE(s.text("ia .. ',' .. ib"), QStringLiteral("0,1"));
    QCOMPARE(s.text("z:page(1) == b and z:pageIds(1) == b and z:page(7) == c"),
        QStringLiteral("true"));
    QCOMPARE(s.text("z:page(3)"), QStringLiteral("nil:"));
    QCOMPARE(s.text("z.currentPage"), QStringLiteral("nil:"));
    QCOMPARE(s.run("z:restart() z:next()"), QString());
    QCOMPARE(s.number("z.currentId"), 1);
    QCOMPARE(s.number("z.nextId"), 7);
    QCOMPARE(s.number("b:nextId()"), 7);
    QCOMPARE(s.text("z.currentPage.title"), QStringLiteral("B"));
    QCOMPARE(s.text("table.concat(z:visitedPages(), ',')"), QStringLiteral("0,1"));
    QCOMPARE(s.text("tostring(z:hasVisitedPage(0)) .. tostring(z:hasVisitedPage(7))"),
        QStringLiteral("truefalse"));
    QCOMPARE(s.run("z:back()"), QString());
    QCOMPARE(s.number("z.currentId"), 0);
    QCOMPARE(s.run("z:removePage(7)"), QString());
    QCOMPARE(s.text("z:page(7)"), QStringLiteral("nil:"));
    QVERIFY(s.run("z.nextId = 1").contains("property"));
    QVERIFY(s.run("z.currentPage = a").contains("property"));
}

void TestLuaDialog::wizardKeysAndSignals()
{
    Script s;
    QCOMPARE(s.run("log = ''\n"
                   "z = Wizard{ pageAdded = function(id) log = log .. 'a' .. id end,\n"
                   "  pageRemoved = function(id) log = log .. 'r' .. id end,\n"
                   "  currentIdChanged = function(id) log = log .. 'c' .. id end,\n"
                   "  accepted = function() log = log .. 'A' end }\n"
                   "p = WizardPage{ completeChanged = function() log = log .. '!' end }\n"
                   "z:addPage(p) z:addPage(WizardPage()) z:restart() z:removePage(1) z:accept()"),
        QString());
    emit s.object<QWizardPage>("p")->completeChanged();
    QCOMPARE(s.text("log"), QStringLiteral("a0a1c0r1A!"));
}

void TestLuaDialog::wizardFieldsAreNotRegistered()
{
    Script s;
    QCOMPARE(s.run("z = Wizard() z:addPage(WizardPage()) z:setField('name', 'x')\n"
                   "v = z:field('name')"),
        QString());
    // No field: the value is whatever an invalid variant gives.
    QCOMPARE(s.text("type(v) ~= 'string'"), QStringLiteral("true"));
}

// A wizard keeps plain pointers to its pages: a page deleted when its value
// was collected would be used by the next step.
void TestLuaDialog::droppedPageStaysWithItsWizard()
{
    Script s;
    QCOMPARE(s.run("z = Wizard() z:addPage(WizardPage{ title = 'one' })\n"
                   "do local p = WizardPage{ title = 'two' } z:addPage(p) end\n"
                   "collectgarbage() collectgarbage()\n"
                   "z:restart() z:next()"),
        QString());
    QCOMPARE(s.text("z.currentPage.title"), QStringLiteral("two"));
    QCOMPARE(s.text("z:page(0).title"), QStringLiteral("one"));
    // The state's closing deletes the wizard with its pages, once.
    QPointer<QWizard> z = s.object<QWizard>("z");
    QPointer<QWizardPage> page = s.object<QWizardPage>("z:page(1)");
    s.close();
    QVERIFY(z.isNull());
    QVERIFY(page.isNull());
}

void TestLuaDialog::pageIsHeldByOneWizardUnderOneId()
{
    Script s;
    QCOMPARE(s.run("z = Wizard() y = Wizard()\n"
                   "p = WizardPage() q = WizardPage()\n"
                   "z:setPage(3, p) z:setPage(3, q)\n"
                   "again = z:addPage(p) other = y:addPage(p)"),
        QString());
    QCOMPARE(s.text("z:page(3) == p"), QStringLiteral("true"));
    QCOMPARE(s.text("again .. ',' .. other"), QStringLiteral("-1,-1"));
    QCOMPARE(s.text("#y:visitedPages() .. tostring(y:page(0))"), QStringLiteral("0nil"));
    // The refused page stays the script's own: collected with its value.
    QPointer<QWidget> q = s.widget("q");
    QVERIFY(!q->parent());
    QCOMPARE(s.run("q = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(q.isNull());
    // A page removed from its wizard may join another.
    QCOMPARE(s.run("z:removePage(3) moved = y:addPage(p)"), QString());
    QCOMPARE(s.number("moved"), 0);
    QCOMPARE(s.text("y:page(0) == p"), QStringLiteral("true"));
}

// Taken out of its wizard, a page is the script's own again, and the
// wizard no longer refers to it.
void TestLuaDialog::pageMovedOutLeavesItsWizard()
{
    Script s;
    QCOMPARE(s.run("log = ''\n"
                   "z = Wizard{ pageRemoved = function(id) log = log .. id end }\n"
                   "p = WizardPage() z:addPage(p) z:addPage(WizardPage()) z:setPage(5, WizardPage())\n"
                   "z:restart() w = Widget() z:page(1).parent = w\n"
                   "p.parent = nil p = nil collectgarbage() collectgarbage()\n"
                   "z:restart() z:next()"),
        QString());
    QCOMPARE(s.text("log"), QStringLiteral("10"));
    QCOMPARE(s.number("z.currentId"), 5);
    QCOMPARE(s.text("z:page(0)"), QStringLiteral("nil:"));
    QCOMPARE(s.text("z:page(1)"), QStringLiteral("nil:"));
    QCOMPARE(s.object<QWizard>("z")->pageIds(), QList<int>({ 5 }));
    // Moved within the wizard (into a page's layout, say) it stays held.
    QCOMPARE(s.run("q = WizardPage() z:setPage(7, q) q.parent = z:page(5)"), QString());
    QCOMPARE(s.text("z:page(7) == q"), QStringLiteral("true"));
}

// The page would become a child of a wizard inside it: a cycle of parents.
void TestLuaDialog::pageHoldingItsWizardIsRefused()
{
    Script s;
    QCOMPARE(s.run("p = WizardPage() z = Wizard() z.parent = p"), QString());
    QVERIFY(s.run("z:addPage(p)").contains("cannot take a page it is inside of"));
    QVERIFY(s.run("z:setPage(3, p)").contains("cannot take a page it is inside of"));
    QVERIFY(s.object<QWizard>("z")->pageIds().isEmpty());
    QCOMPARE(s.widget("z")->window(), s.widget("p"));
    s.close();
}

void TestLuaDialog::pageDeletedByTheToolkitLeavesItsWizard_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QList<int>>("left");
    QTest::newRow("current page") << ""
                                  << "p" << QList<int>({ 1, 2 });
    QTest::newRow("next page") << ""
                               << "q" << QList<int>({ 0, 2 });
    QTest::newRow("visited page") << "z:next()"
                                  << "p" << QList<int>({ 1, 2 });
    QTest::newRow("current page after the first") << "z:next()"
                                                  << "q" << QList<int>({ 0, 2 });
}

// A page closed with the delete-on-close attribute is deleted by the
// toolkit later: the wizard lets go of it before.
void TestLuaDialog::pageDeletedByTheToolkitLeavesItsWizard()
{
    QFETCH(QString, before);
    QFETCH(QString, page);
    QFETCH(QList<int>, left);
    Script s;
    QCOMPARE(s.run("z = Wizard() p = WizardPage() q = WizardPage() z:addPage(p) z:addPage(q)"
                   " z:addPage(WizardPage()) z:restart() "
                 + before),
        QString());
    QPointer<QWidget> gone = s.widget(page);
    QCOMPARE(s.run(page + ":setAttribute(55, true) " + page + ":close()"), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gone.isNull());
    QCOMPARE(s.object<QWizard>("z")->pageIds(), left);
    QCOMPARE(s.run("z:next() z:back() z:restart() z:next() z:next()"), QString());
    QVERIFY(s.run(page + ":show()").contains("deleted"));
    s.close();
}

void TestLuaDialog::wizardDeletedBeforeItsPagesValues()
{
    Script s;
    QCOMPARE(s.run("z = Wizard() p = WizardPage() z:addPage(p) r = z:page(0)"), QString());
    QPointer<QWidget> page = s.widget("p");
    delete s.widget("z");
    QVERIFY(page.isNull());
    QVERIFY(s.run("p:show()").contains("deleted"));
    QVERIFY(s.run("r:show()").contains("deleted"));
    QCOMPARE(s.run("p = nil r = nil z = nil collectgarbage() collectgarbage()"), QString());
}

void TestLuaDialog::pageOfAGoneOrLeftWizardStaysGuarded_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("error"); // empty when the probe runs
    const QString pages = "z = Wizard() p = WizardPage{ title = 'p' } z:addPage(p)"
                          " z:addPage(WizardPage{ title = 'q' }) ";
    QTest::newRow("page read after its wizard is collected")
        << pages + "z = nil collectgarbage() collectgarbage()"
        << "return p.title" << "has been deleted";
    QTest::newRow("page read after its wizard is closed")
        << pages + "z:setAttribute(55, true) z:show() z:close()"
        << "return p.title" << "has been deleted";
    QTest::newRow("page moved into a widget that is collected")
        << pages + "w = Widget()"
        << "p.parent = w w = nil collectgarbage() collectgarbage()"
           " z:show() z:restart() z:next() z:back()"
        << "";
    QTest::newRow("page moved out and collected")
        << pages << "p.parent = nil p = nil collectgarbage() collectgarbage() z:show() z:restart()"
        << "";
}

// A page given to a wizard is the wizard's until it is moved out: its value
// raises once the wizard took it along, and a page moved out leaves the
// wizard first.
void TestLuaDialog::pageOfAGoneOrLeftWizardStaysGuarded()
{
    QFETCH(QString, make);
    QFETCH(QString, probe);
    QFETCH(QString, error);
    Script s;
    QCOMPARE(s.run(make), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString got = s.run(probe);
    if (error.isEmpty())
        QCOMPARE(got, QString());
    else
        QVERIFY2(got.contains(error), qPrintable(got));
    if (s.text("z ~= nil and pcall(function() return z.currentId end)") == "true") {
        QCOMPARE(s.object<QWizard>("z")->pageIds(), QList<int>({ 1 }));
        QCOMPARE(s.text("z:page(1).title"), QStringLiteral("q"));
    }
    s.close();
}

void TestLuaDialog::pageOutlivesTheWizardItLeft_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("expected");
    const QString nextId = "return p:nextId()";
    const QString titles = "p.title = 'a' p:setProperty('subTitle', 'b') return p.title .. p.subTitle";
    const QString again = "y = Wizard() y:addPage(p) y:addPage(WizardPage()) y:show()"
                          " return y.currentId .. p:nextId()";
    QTest::newRow("moved out, next id") << "p.parent = nil" << nextId << "-1";
    QTest::newRow("moved out, titles") << "p.parent = nil" << titles << "ab";
    QTest::newRow("moved into a widget, next id") << "w = Widget() p.parent = w" << nextId << "-1";
    QTest::newRow("moved into a group box, titles")
        << "g = GroupBox() p.parent = g" << titles << "ab";
    QTest::newRow("removed, then moved out") << "z:removePage(0) p.parent = nil" << nextId << "-1";
    QTest::newRow("the current page removed, then moved out")
        << "z:show() z:restart() z:removePage(0) p.parent = nil" << titles << "ab";
    QTest::newRow("moved out, then given to another wizard") << "p.parent = nil" << again << "01";
}

// The toolkit's page keeps pointing at the wizard it left: a page that
// outlives that wizard reads nothing of it, as a page never given to one.
void TestLuaDialog::pageOutlivesTheWizardItLeft()
{
    QFETCH(QString, leave);
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    Script s;
    QCOMPARE(s.run("z = Wizard() p = WizardPage() z:addPage(p) z:addPage(WizardPage()) " + leave),
        QString());
    QPointer<QWidget> wizard = s.widget("z");
    QCOMPARE(s.run("z = nil collectgarbage() collectgarbage()"), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(wizard.isNull());
    QCOMPARE(s.run("result = (function() " + probe + " end)()"), QString());
    QCOMPARE(s.text("result"), expected);
    s.close();
}

// The state's closing leaves the pages a wizard of the host's took.
void TestLuaDialog::wizardOutlivingTheStateKeepsItsPages()
{
    QWizard wizard;
    {
        Script s;
        s.setGlobal("z", &wizard);
        QCOMPARE(s.run("p = WizardPage{ title = 'one' } z:addPage(p)"
                       " z:addPage(WizardPage{ title = 'two' })"),
            QString());
        s.close();
    }
    QCOMPARE(wizard.pageIds(), QList<int>({ 0, 1 }));
    wizard.show();
    wizard.restart();
    wizard.next();
    QCOMPARE(wizard.currentPage()->title(), QStringLiteral("two"));
}

void TestLuaDialog::tableMadeDialogsLiveWithTheirParent()
{
    Script s;
    QCOMPARE(s.run("w = Widget()\n"
                   "d = Dialog{ title = 'd' } d.parent = w\n"
                   "g = GroupBox{ title = 'g' } g.parent = w\n"
                   "z = Wizard{} z.parent = w\n"
                   "d, g, z = nil, nil, nil collectgarbage() collectgarbage()"),
        QString());
    QWidget* w = s.widget("w");
    QCOMPARE(w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 3);
    QCOMPARE(s.run("d = Dialog{} d.parent = w"), QString());
    QPointer<QWidget> d = s.widget("d");
    delete w;
    QVERIFY(d.isNull());
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    QVERIFY(s.run("d:show()").contains("deleted"));
}

// The host's registration: every class after its base, so a wizard runs
// modally as a dialog does and a script class derives from AbstractButton.
void TestLuaDialog::everyScriptStateHasTheClasses()
{
    LuaFixture s;
    register_classes(s.L);
    QCOMPARE(s.run("for _, n in ipairs({ 'Dialog', 'Frame', 'GroupBox', 'WizardPage', 'Wizard',\n"
                   "  'AbstractButton', 'CheckBox', 'PushButton', 'RadioButton', 'ButtonGroup',\n"
                   "  'KeySequence' }) do assert(type(_G[n]) == 'userdata', n) end\n"
                   "z = Wizard{ modal = true } b = PushButton{ text = 'b', clicked = function() end }\n"
                   "c = CheckBox{ tristate = true } g = ButtonGroup{ c, b }\n"
                   "class 'Own' (AbstractButton)\n"
                   "function Own:__init() AbstractButton.__init(self) end\n"
                   "o = Own() o.checkable = true\n"
                   "assert(z.exec and z.modal and g:buttonCount() == 2 and o.checkable)"),
        QString());
}

void TestLuaDialog::pageTitlesSetAsThePageShows_data()
{
    QTest::addColumn<QString>("setUp"); // a wizard `wz` showing p1, then p2, then p3
    QTest::addColumn<QString>("route"); // shows p2; "next button" clicks Next
    QTest::addColumn<QString>("filter"); // whose filter, of which event: "p2 17"
    QTest::addColumn<QString>("change"); // what that filter sets, from p1's answer
    QTest::addColumn<QString>("shown"); // the title the wizard shows then
    const QList<QPair<const char*, const char*>> changes = {
        { "title", "p2.title = 'Hello ' .. name.text" },
        { "subtitle", "p2.subTitle = 'Hello ' .. name.text" },
        { "both", "p2.title = 'Hello ' .. name.text p2.subTitle = 'Step 2'" },
        { "both through setProperty",
            "p2:setProperty('title', 'Hello ' .. name.text) p2:setProperty('subTitle', 'Step 2')" },
        { "title in its table", "p2{ title = 'Hello ' .. name.text }" },
    };
    const QList<std::array<const char*, 3>> routes = {
        { "first show", "wz.startId = 1", "wz:show()" },
        { "next", "wz:show()", "wz:next()" },
        { "Next button", "wz:show()", "next button" },
        { "back", "wz:show() wz:next() wz:next()", "wz:back()" },
        { "current id set", "wz:show()", "wz:setProperty('currentId', 1)" },
        { "restart", "wz.startId = 1 wz:show() wz:next()", "wz:restart()" },
    };
    for (const auto& route : routes) {
        for (const auto& change : changes)
            QTest::newRow(qPrintable(QString("%1, %2").arg(route[0], change.first)))
                << route[1] << route[2] << "p2 17" << change.second << "Hello Ann";
    }
    // The page left behind, as it hides, titles the pages to come.
    QTest::newRow("hidden page sets the next page's title") << "wz:show()"
                                                            << "wz:next()"
                                                            << "p1 18"
                                                            << "p2.title = 'two'"
                                                            << "two";
    QTest::newRow("hidden page sets the last page's subtitle") << "wz:show()"
                                                               << "wz:next()"
                                                               << "p1 18"
                                                               << "p3.subTitle = 'three'"
                                                               << "";
    QTest::newRow("hidden page sets the next page's title in its table") << "wz:show()"
                                                                         << "wz:next()"
                                                                         << "p1 18"
                                                                         << "p2{ title = 'two' }"
                                                                         << "two";
    QTest::newRow("hidden page sets the next page's title through setProperty")
        << "wz:show()"
        << "wz:next()"
        << "p1 18"
        << "p2:setProperty('title', 'two')"
        << "two";
}

// Plain Qt sets a page's titles as it shows (its showEvent or the wizard's
// initializePage): a script does it from the page's Show filter, in the
// middle of every switch that shows it. The wizard lays its header out anew
// for them, which its switch does not go on with.
void TestLuaDialog::pageTitlesSetAsThePageShows()
{
    QFETCH(QString, setUp);
    QFETCH(QString, route);
    QFETCH(QString, filter);
    QFETCH(QString, change);
    QFETCH(QString, shown);
    WidgetScript s(LuaFixture::Host {});
    register_classes(s.L);
    QCOMPARE(s.run("wz = Wizard() p1 = WizardPage() p2 = WizardPage() p3 = WizardPage()\n"
                   "p1.layout = VBoxLayout() name = LineEdit() p1.layout:addWidget(name)\n"
                   "name.text = 'Ann'\n"
                   "wz:addPage(p1) wz:addPage(p2) wz:addPage(p3)\n"
                 + setUp + "\nran = false err = nil\n"
                 + filterOnce(filter.section(' ', 0, 0), filter.section(' ', 1).toInt(), change)),
        QString());
    auto* wizard = s.object<QWizard>("wz");
    if (route == "next button")
        QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
    else
        QCOMPARE(s.run(route), QString());
    QCOMPARE(s.text("ran"), QStringLiteral("true"));
    QCOMPARE(s.text("err"), QStringLiteral("nil:"));
    QVERIFY(wizard->isVisible());
    QCOMPARE(wizard->currentId(), 1);
    if (!shown.isEmpty()) {
        QStringList texts;
        for (const QLabel* label : wizard->findChildren<QLabel*>()) {
            if (label->isVisible())
                texts << label->text();
        }
        QVERIFY2(texts.contains(shown), qPrintable(texts.join('|')));
    }
    QCoreApplication::processEvents();
    QCOMPARE(s.run("wz:next() wz:back() wz:restart() wz:next() wz:resize(400, 300)"), QString());
    QCoreApplication::processEvents();
    s.close();
}

void TestLuaDialog::pageTitledAtEveryShowEnds_data()
{
    QTest::addColumn<QString>("change"); // what p2's Show filter sets at every Show
    QTest::newRow("the same titles") << "p2.title = 'Hello' p2.subTitle = 'Hello'";
    QTest::newRow("new titles") << "p2.title = 'Hello ' .. n p2.subTitle = 'Step ' .. n";
    QTest::newRow("new titles through setProperty")
        << "p2:setProperty('title', 'Hello ' .. n) p2:setProperty('subTitle', 'Step ' .. n)";
}

// Each title set has the wizard show the shown page again inside the set,
// and with it the page's Show filter: a filter that titles the page at
// every Show would nest without end, each level holding a show's worth of
// memory. It nests a few levels deep; the switch ends on the page.
void TestLuaDialog::pageTitledAtEveryShowEnds()
{
    QFETCH(QString, change);
    WidgetScript s(LuaFixture::Host {});
    register_classes(s.L);
    QCOMPARE(s.run("wz = Wizard() p1 = WizardPage() p2 = WizardPage()\n"
                   "wz:addPage(p1) wz:addPage(p2) wz:show()\n"
                   "n = 0 deepest = 0 depth = 0\n"
                   "p2.eventFilter = function(o, e)\n"
                   "  if e.type == 17 then\n"
                   "    n = n + 1 depth = depth + 1 deepest = math.max(deepest, depth)\n"
                   "    " + change + "\n"
                   "    depth = depth - 1\n"
                   "  end\n"
                   "  return false\n"
                   "end"),
        QString());
    QCOMPARE(s.run("wz:next()"), QString());
    auto* wizard = s.object<QWizard>("wz");
    QCOMPARE(wizard->currentId(), 1);
    QVERIFY(s.number("n") >= 1);
    QVERIFY2(s.number("deepest") <= 8, qPrintable(s.text("deepest")));
    QCoreApplication::processEvents();
    QCOMPARE(s.run("wz:back() wz:next()"), QString());
    QCOMPARE(wizard->currentId(), 1);
    s.close();
}

TQ_EDITOR_TEST_MAIN(TestLuaDialog)
#include "tst_luadialog.moc"
