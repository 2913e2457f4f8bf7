// Layouts for scripts: box layouts filled from tables and their stretch
// strings; stacked, grid and form tables; layouts written in Lua, whose
// failures reach the script's own call; and every layout deleted exactly
// once, whichever of its owners goes first.
#include "editormain.h"
#include "hoststate.h"
#include "luafixture.h"
#include "scripting/lua_qlayout.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_qslot.h"
#include "scripting/lua_register.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Where a widget sits in a grid: "row,column".
QString cellOf(QGridLayout* grid, QWidget* widget)
{
    // The index finds an item placed in this grid itself. A widget sitting in a layout nested in a
    // cell gives -1 and so "none".
    const int index = grid->indexOf(widget);
    if (index < 0)
        return QStringLiteral("none");
    // getItemPosition fills all four numbers, so the spans need somewhere to go although the
    // answer leaves them out.
    int r = 0, c = 0, rs = 0, cs = 0;
    grid->getItemPosition(index, &r, &c, &rs, &cs);
    return QStringLiteral("%1,%2").arg(r).arg(c);
}

// Names an item for the helpers below, trying the kinds in a fixed order: no item gives "-", a
// label gives its text, another widget its object name, a nested layout the word "layout". What
// fits none of these gives "?". The expected strings in the data tables are built from these
// forms.
QString nameOf(QLayoutItem* item)
{
    // A form cell whose widget has gone hands back a null item. The "-" keeps its place visible,
    // as in "-=k".
    if (!item)
        return QStringLiteral("-");
    // Labels come before other widgets because a form makes its own from a string and gives them
    // no object name. The text is what tells them apart: 'Name' becomes "label:Name".
    if (auto* label = qobject_cast<QLabel*>(item->widget()))
        return "label:" + label->text();
    if (item->widget())
        return item->widget()->objectName();
    // A layout written in Lua answers this question itself. When its layout member answers nil,
    // the item falls through to "?" although it is a layout.
    if (item->layout())
        return QStringLiteral("layout");
    // Reached by spacers and by Lua layouts that answer nil for both their widget and their
    // layout.
    return QStringLiteral("?");
}

// The rows of a form: "label=field" or "[spanning]", separated by ";".
QString formRows(QFormLayout* form)
{
    QStringList rows;
    // The row count includes rows that hold nothing, and these print as "-=-". A setItem on row 3
    // of a two-row form therefore shows the empty row 2 as well.
    for (int r = 0; r < form->rowCount(); ++r) {
        // The spanning role has to be asked first. It answers only for an item that takes the
        // whole row, while the field role would return that same item and print it as an ordinary
        // field.
        if (QLayoutItem* span = form->itemAt(r, QFormLayout::SpanningRole))
            rows << "[" + nameOf(span) + "]";
        else
            rows << nameOf(form->itemAt(r, QFormLayout::LabelRole)) + "="
                    + nameOf(form->itemAt(r, QFormLayout::FieldRole));
    }
    return rows.join(';');
}

// The items of a layout in order: widget names, "layout" for a layout.
QString itemsOf(QLayout* layout)
{
    QStringList items;
    // This walks items as the layout counts them, so a form's label and field are two entries.
    // formRows is the helper that keeps rows apart.
    for (int i = 0; i < layout->count(); ++i)
        items << nameOf(layout->itemAt(i));
    return items.join(',');
}

// Counts labels that are windows of their own, which is what a form's text labels are until the
// form is installed on a widget. formLabelsGoWithAnUninstalledForm compares this count before and
// after to see whether such labels were deleted.
int parentlessLabels()
{
    int n = 0;
    // A label with a parent is not among the top-level widgets, so installing a form lowers the
    // count without deleting anything.
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<QLabel*>(w) != nullptr;
    return n;
}

// Makes the C++ helpers callable from Lua, so that a test can write itemsOf(l) in an expression
// and compare the text it gets.
luabind::scope testHelpers()
{
    using luabind::def;
    // luabind overloads the comma operator, which joins the three definitions into the one scope
    // returned.
    return (def("cellOf", &cellOf), def("formRows", &formRows), def("itemsOf", &itemsOf));
}

// A Lua state holding just the classes most layout tests need, plus the helpers above. Tests that
// need buttons, editors or the program's full set of classes use another fixture instead.
class Script : public LuaFixture
{
public:
    Script()
    {
        // The order matters: a base class is registered ahead of the classes deriving from it, so
        // object comes before widget and layout, layout before the concrete layouts, and box
        // layout before its vertical and horizontal forms.
        add(lqpoint());
        add(lqrect());
        add(lqsize());
        add(lqmargins());
        add(lqobject());
        add(lqwidget());
        add(lqlayout());
        add(lqstatckedlayout());
        add(lqformlayout());
        add(lqgridlayout());
        add(lqboxlayout());
        add(lqvboxlayout());
        add(lqhboxlayout());
        add(lqspaceritem());
        add(testHelpers());
        add(lqslot_globals());
        // Lua allows a call with a single string to drop the parentheses, so tests write named'a'
        // for a widget whose object name is "a". The widget is made by the script, and its object
        // name is what nameOf prints.
        run("function named(n) local w = Widget() w.objectName = n return w end");
    }
    // Lends the script an object that the test owns. Such an object stays the program's:
    // layoutsConnectAndSetPropertiesAsObjects sees a connection to deleteLater() refused for the
    // layout of a widget lent this way.
    template<class T> void setGlobal(const char* name, T* object)
    {
        // The pointer goes in as a QObject, yet scripts use the members of its real class on it,
        // such as host.layout.
        lq_detail::push_object<QObject>(L, object);
        lua_setglobal(L, name);
    }
    // Evaluates a Lua expression and hands out the C++ pointer behind it. The pointer keeps
    // nothing alive, so the ownership tests put it into a QPointer before they drop the Lua value.
    template<class T> T* object(const QString& expression)
    {
        // object_cast throws when the value is not of the class asked for, so a wrong expression
        // does not come back as a null pointer.
        return luabind::object_cast<T*>(eval(expression));
    }
};

// A layout written in Lua that answers every member: an empty layout of
// the given sizes. `calls` counts the members run.
const char* const scriptLayout = R"(
class 'SizedLayout' (Layout)
function SizedLayout:__init(parent)
  if parent then Layout.__init(self, parent) else Layout.__init(self) end
end
calls = 0
function SizedLayout:invalidate() calls = calls + 1 end
function SizedLayout:addItem(item) calls = calls + 1 end
function SizedLayout:minimumSize() calls = calls + 1 return Size(120, 80) end
function SizedLayout:maximumSize() calls = calls + 1 return Size(1000, 1000) end
function SizedLayout:itemAt(i) calls = calls + 1 return nil end
function SizedLayout:takeAt(i) calls = calls + 1 return nil end
function SizedLayout:indexOf(w) calls = calls + 1 return -1 end
function SizedLayout:count() calls = calls + 1 return 0 end
function SizedLayout:isEmpty() calls = calls + 1 return true end
function SizedLayout:layout() calls = calls + 1 return nil end
function SizedLayout:sizeHint() calls = calls + 1 return Size(200, 150) end
function SizedLayout:hasHeightForWidth() calls = calls + 1 return false end
function SizedLayout:heightForWidth(w) calls = calls + 1 return 0 end
function SizedLayout:minimumHeightForWidth(w) calls = calls + 1 return 0 end
function SizedLayout:widget() calls = calls + 1 return nil end
function SizedLayout:spacerItem() calls = calls + 1 return nil end
)";

} // namespace

// Qt Test runs the private slots in the order declared, once for each row of the slot's _data
// partner where there is one. Each run builds its own Lua state, so globals such as l, w or calls
// never carry over from one row to the next.
class TestLuaLayout : public QObject
{
    Q_OBJECT
private slots:
    void boxTables_data();
    void boxTables();
    void layoutKeysOnlyThroughLayoutsCall();
    void formsThatMatchNothing_data();
    void formsThatMatchNothing();
    void stretchStrings_data();
    void stretchStrings();
    void addWidgetForms();
    void misnamedLayoutFailsTheCast();
    void spacerItemsAndGeometry();
    void spacingWiderThanAnyWindowIsRefused_data();
    void spacingWiderThanAnyWindowIsRefused();
    void stackGridFormTables_data();
    void stackGridFormTables();
    void stackedSignalsAndProperties();
    void layoutsConnectAndSetPropertiesAsObjects();

    void scriptLayoutSizesAShownWidget();
    void scriptLayoutFailuresReachTheScript_data();
    void scriptLayoutFailuresReachTheScript();
    void errorInSizeHintEndsShow();
    void widgetCallsRaiseWhatTheLayoutKept_data();
    void widgetCallsRaiseWhatTheLayoutKept();
    void countBeyondItemsInstallsSafely();

    void layoutDeletedOnceWithItsWidget();
    void layoutCollectedBeforeItsWidget();
    void hboxLayoutsGoWithTheirValues();
    void scriptLayoutMadeWithParent();
    void nestedLayoutsGoOnce();
    void stackMadeInALayoutGoesWithIt();
    void stackMadeOnlyInABoxGridOrForm_data();
    void stackMadeOnlyInABoxGridOrForm();
    void collectedWidgetLeavesItsLayout_data();
    void collectedWidgetLeavesItsLayout();
    void pageHeldTwiceGoesWithItsParent_data();
    void pageHeldTwiceGoesWithItsParent();
    void switchToAPageGoingWithItsParentRaises_data();
    void switchToAPageGoingWithItsParentRaises();
    void formLabelsGoWithAnUninstalledForm();
    void closedStateIsNeverCalled();
    void collectedScriptLayoutAnswersNeutrally();

    void nilWidgetIsRefused_data();
    void nilWidgetIsRefused();
    void loopsRaise_data();
    void loopsRaise();
    void scriptLayoutAnsweringAHolderRaises_data();
    void scriptLayoutAnsweringAHolderRaises();
    void gridAndFormNumbers_data();
    void gridAndFormNumbers();
    void registeredInOrder();
    void geometryWiderThanAnIntRaises();
    void windowsKeepToASizeAScreenShows_data();
    void windowsKeepToASizeAScreenShows();
    void programsWindowsKeepTheirSizes_data();
    void programsWindowsKeepTheirSizes();
    void sizeSetWhileItsResizeIsToldIsCapped();
};
// ---------------------------------------------------------------------------
// Box layouts

void TestLuaLayout::boxTables_data()
{
    // `table` is the Lua table handed to the layout class, `items` what itemsOf gives for the
    // result, and `stretch` what layoutStrech reads back: one number and a comma for each item.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("stretch");
    // Both widgets are in place when the string is reached, so 1 goes to a and 2 to b.
    QTest::newRow("string last") << "{ named'a', named'b', '1,2' }"
                                 << "a,b"
                                 << "1,2,";
    // A string applies to the items added before it. Here only a is there: it takes the 1, the 2
    // has no item to go to, and b is added afterwards with 0.
    QTest::newRow("string between") << "{ named'a', '1,2', named'b' }"
                                    << "a,b"
                                    << "1,0,";
    // No item exists yet when the string is met, so both numbers are dropped and the widgets keep
    // 0.
    QTest::newRow("string first") << "{ '1,2', named'a', named'b' }"
                                  << "a,b"
                                  << "0,0,";
    // Values that are no widget, layout or string are passed over without an error and without
    // taking a place: b ends up directly after a. The nested plain table is skipped whole, widget
    // included.
    QTest::newRow("skipped values") << "{ named'a', SpacerItem(5, 5), 42, { named'x' }, true, "
                                       "function() end, Size(1, 1), named'b' }"
                                    << "a,b"
                                    << "0,0,";
    // A nested layout is an item with a stretch of its own, so two numbers come back.
    QTest::newRow("layout then widget") << "{ HBoxLayout{ named'x' }, named'b' }"
                                        << "layout,b"
                                        << "0,0,";
    QTest::newRow("empty") << "{}"
                           << ""
                           << "";
}

void TestLuaLayout::boxTables()
{
    QFETCH(QString, table);
    QFETCH(QString, items);
    QFETCH(QString, stretch);
    // The table rules do not depend on the direction, so both classes must give the same answers.
    for (const QString cls : { "VBoxLayout", "HBoxLayout" }) {
        Script s;
        // Here the table goes straight to the class, which makes the layout and fills it in one
        // step.
        QCOMPARE(s.run("l = " + cls + table), QString());
        QCOMPARE(s.text("itemsOf(l)"), items);
        QCOMPARE(s.text("l.layoutStrech"), stretch);
        // The call form on an existing layout adds the same again.
        QCOMPARE(s.run("m = " + cls + "() r = m" + table), QString());
        QCOMPARE(s.text("itemsOf(m)"), items);
        // rawequal compares the values without any metamethod, so "true" means that the call
        // handed back the very object it was made on, which allows calls to be chained.
        QCOMPARE(s.text("rawequal(r, m)"), QString("true"));
    }
}

// Tells apart the ways of applying a table. VBoxLayout{...}, and a call on an HBoxLayout that
// exists already, ignore a spacing key. A call on a plain BoxLayout takes it.
void TestLuaLayout::layoutKeysOnlyThroughLayoutsCall()
{
    Script s;
    // `v` gets its key as it is made, `h` and `b` through a call afterwards. BoxLayout needs the
    // two steps because BoxLayout{} matches no constructor, as formsThatMatchNothing shows.
    QCOMPARE(s.run("v = VBoxLayout{ spacing = 7 } v0 = VBoxLayout() "
                   "h = HBoxLayout() h{ spacing = 7 } "
                   "b = BoxLayout(2) b{ spacing = 7 } "
                   "s = StackedLayout{ spacing = 9 } "),
        QString());
    // The default is read from an untouched layout rather than written here as a number, so the
    // comparison does not depend on what the toolkit uses for it.
    const QString unset = s.text("v0.spacing");
    QCOMPARE(s.text("v.spacing"), unset);
    QCOMPARE(s.text("h.spacing"), s.text("HBoxLayout().spacing"));
    QCOMPARE(s.text("b.spacing"), QString("7"));
    // A stacked layout's own keys do not include Layout's.
    QCOMPARE(s.text("s.spacing"), s.text("StackedLayout().spacing"));
    // The value-type keys are never applied by a table.
    QCOMPARE(s.run("b{ contentsMargins = Margins(1, 2, 3, 4) } m = b.contentsMargins"), QString());
    // The table call raised nothing, yet the margins did not change: a left margin of 1 would mean
    // that the key had been applied.
    QVERIFY(s.text("m.left") != QString("1"));
    // Assigned directly, the same property is accepted. The method call after it replaces all four
    // values, in the order left, top, right, bottom, so the right margin must read 7.
    QCOMPARE(s.run("b.contentsMargins = Margins(1, 2, 3, 4) b:setContentsMargins(5, 6, 7, 8)"),
        QString());
    QCOMPARE(s.text("b.contentsMargins.right"), QString("7"));
    // A box without items has no numbers to list, so the string is empty and has no comma.
    QCOMPARE(s.text("BoxLayout().layoutStrech"), QString());
}

void TestLuaLayout::formsThatMatchNothing_data()
{
    // `code` is an expression that has to fail, and `error` the part of luabind's message that
    // tells a call nothing matched from one that several overloads matched equally well.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    QTest::newRow("Layout table") << "Layout{}"
                                  << "No matching overload";
    QTest::newRow("BoxLayout table") << "BoxLayout{}"
                                     << "No matching overload";
    QTest::newRow("SpacerItem()") << "SpacerItem()"
                                  << "No matching overload";
    QTest::newRow("SpacerItem table") << "SpacerItem{}"
                                      << "No matching overload";
    // A stacked layout can be made with a widget or with a layout as its parent. nil fits both
    // pointers equally, so luabind cannot choose between them.
    QTest::newRow("StackedLayout(nil)") << "StackedLayout(nil)"
                                        << "Ambiguous";
    // A grid takes a widget with its row and column, or with two spans after those. A single extra
    // number fits neither form.
    QTest::newRow("grid alignment form") << "GridLayout():addWidget(Widget(), 0, 0, 4)"
                                         << "No matching overload";
}

void TestLuaLayout::formsThatMatchNothing()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    Script s;
    const QString got = s.run("x = " + code);
    QVERIFY2(got.contains(error), qPrintable(got));
}

void TestLuaLayout::stretchStrings_data()
{
    // `items` is how many widgets the box holds before `write` is assigned, and `read` is what the
    // property then gives back.
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("read");
    // What the property reads out, trailing comma included, can be written back and gives the same
    // string.
    QTest::newRow("three back") << 3 << "0,1,0,"
                                << "0,1,0,";
    // A part that is no number is dropped before the items are counted off, so it uses up no item:
    // 2 goes to the first, 3 to the second, and the third keeps 0.
    QTest::newRow("word skipped") << 3 << "2,x,3"
                                  << "2,3,0,";
    // The 5 goes to the one widget, and the 6 has no item left and is dropped without an error.
    QTest::newRow("beyond the items") << 1 << "5,6"
                                      << "5,";
    // Empty parts are skipped in the same way, so the 4 belongs to the first widget although it
    // stands third in the string.
    QTest::newRow("empty parts") << 2 << ",,4,,"
                                 << "4,0,";
    // The toolkit's conversion allows spaces around a number.
    QTest::newRow("negative and spaces") << 2 << "-3, 2 "
                                         << "-3,2,";
    // Numbers are read in base 10 only. "0x5" counts as a word and is skipped, which moves the 9
    // to the first widget.
    QTest::newRow("not base 10") << 2 << "0x5,9"
                                 << "9,0,";
    QTest::newRow("no items") << 0 << "1,2"
                              << "";
}

void TestLuaLayout::stretchStrings()
{
    QFETCH(int, items);
    QFETCH(QString, write);
    QFETCH(QString, read);
    Script s;
    // With a count of 0 the Lua loop runs no turn, which gives the empty box that the last row
    // asks for.
    QCOMPARE(s.run(QString("b = VBoxLayout() for i = 1, %1 do b:addWidget(Widget()) end "
                           "b.layoutStrech = '%2'")
                       .arg(items)
                       .arg(write)),
        QString());
    QCOMPARE(s.text("b.layoutStrech"), read);
}

// Follows the stretch factors through the ways of adding an item: given with the widget, left out,
// given with a layout, and set later by index.
void TestLuaLayout::addWidgetForms()
{
    Script s;
    // The three additions give 1,0,3. setStretch counts items from 0, so setStretch(1, 2) changes
    // b, the second one, and the result is 1,2,3.
    QCOMPARE(s.run("b = VBoxLayout() b:addWidget(named'a', 1) b:addWidget(named'b') "
                   "b:addLayout(HBoxLayout(), 3) b:setStretch(1, 2)"),
        QString());
    QCOMPARE(s.text("b.layoutStrech"), QString("1,2,3,"));
    QCOMPARE(s.text("b:stretch(2)"), QString("3"));
    // The form with a third argument is not offered to scripts. The call fails before anything is
    // added, which the unchanged item list below confirms.
    const QString error = s.run("b:addWidget(Widget(), 1, 4)");
    QVERIFY2(error.contains("No matching overload"), qPrintable(error));
    QCOMPARE(s.text("itemsOf(b)"), QString("a,b,layout"));
}

// A Lua class can be called a layout and still derive from Widget. Such an object in a table is
// neither skipped like a stray value nor added as a widget: filling stops with a cast error.
void TestLuaLayout::misnamedLayoutFailsTheCast()
{
    Script s;
    QCOMPARE(s.run("class 'FakeLayout' (Widget)\n"
                   "function FakeLayout:__init() Widget.__init(self) end"),
        QString());
    // The box takes the object as an item, the grid as a cell in a row and the form as a spanning
    // row. Each stands between two good widgets, to show where the filling stops.
    for (const QString code : { "l = VBoxLayout() l{ named'a', FakeLayout(), named'b' }",
             "l = GridLayout() l{ { named'a', FakeLayout(), named'b' } }",
             "l = FormLayout() l{ named'a', FakeLayout(), named'b' }" }) {
        const QString error = s.run(code);
        QVERIFY2(error.contains("unable to make cast"), qPrintable(code + ": " + error));
        // There is no rollback. What came before the bad value stays in the layout, and b, which
        // comes after it, was never reached.
        QCOMPARE(s.text("itemsOf(l)"), QString("a"));
    }
}

void TestLuaLayout::spacingWiderThanAnyWindowIsRefused_data()
{
    // Each row is a script that builds a layout and sets one spacing, with %1 standing for the
    // value. The test runs it once with a refused value and once with the largest allowed one.
    QTest::addColumn<QString>("set"); // %1: the spacing
    QTest::addColumn<QString>("read");
    // A box of four shown, the last a frame with a layout of its own: the
    // toolkit's share-out of its room never ended with a spacing of 2^31
    // pixels.
    const QString frame = "f = Frame() f.layout = VBoxLayout{ LineEdit() }\n";
    const QString box = frame + "l = VBoxLayout{ LineEdit(), TextEdit(), PushButton('b'), f }\n";
    QTest::newRow("a box's spacing") << box + "l.spacing = %1" << "l.spacing";
    QTest::newRow("a box's spacing through setProperty")
        << box + "l:setProperty('spacing', %1)" << "l.spacing";
    // The key has to go through a call on a plain BoxLayout, because the vertical and horizontal
    // classes ignore a spacing key in a table. The loop adds the four widgets that the other box
    // rows pass in the table.
    QTest::newRow("a box's spacing as a table key")
        << frame + "l = BoxLayout(2) for _, x in ipairs({ LineEdit(), TextEdit(), PushButton('b'), f })"
           " do l:addWidget(x) end\nl{ spacing = %1 }"
        << "l.spacing";
    const QString grid = frame + "l = GridLayout{ { LineEdit(), TextEdit() }, { PushButton('b'), f } }\n";
    // A grid's spacing sets the gaps between rows and those between columns together, so reading
    // one of the two back is enough to see that the value arrived.
    QTest::newRow("a grid's spacing") << grid + "l.spacing = %1" << "l.verticalSpacing";
    // hSpacing and horizontalSpacing are two names for one property. This row writes the short
    // name and reads the long one, and the next does it the other way round for the rows.
    QTest::newRow("a grid's columns' spacing") << grid + "l.hSpacing = %1" << "l.horizontalSpacing";
    QTest::newRow("a grid's rows' spacing") << grid + "l.verticalSpacing = %1" << "l.vSpacing";
    const QString form = frame + "l = FormLayout{ { 'a', LineEdit() }, { 'b', TextEdit() }, { 'c', f } }\n";
    QTest::newRow("a form's spacing") << form + "l.spacing = %1" << "l.verticalSpacing";
    QTest::newRow("a form's rows' spacing") << form + "l.verticalSpacing = %1" << "l.verticalSpacing";
    QTest::newRow("a form's columns' spacing through setProperty")
        << form + "l:setProperty('horizontalSpacing', %1)" << "l:property('horizontalSpacing')";
}

// A spacing no window can show is refused by every route, and the window
// shows; one as wide as the largest window a script may have is kept.
void TestLuaLayout::spacingWiderThanAnyWindowIsRefused()
{
    QFETCH(QString, set);
    QFETCH(QString, read);
    // The rows use frames, line edits, text edits and buttons, which the smaller Script fixture
    // does not register.
    HostState s;
    // 2147483647 is the largest int. The message is kept and looked at further down, after the
    // window has been shown.
    const QString refused = s.run(set.arg(2147483647));
    // The refused layout is still usable: it keeps the spacing it had, and the window has to get
    // through being shown with it.
    QCOMPARE(s.run("w = Widget() w.layout = l w:resize(240, 200) w:show()"), QString());
    QCoreApplication::processEvents();
    QVERIFY2(refused.contains("spacing is at most 8192 pixels"), qPrintable(refused));
    // The limit itself is allowed. The whole script runs again, so `l` is now a new layout and not
    // the one already installed.
    QCOMPARE(s.run(set.arg(8192)), QString());
    QCOMPARE(s.text(read), QString("8192"));
    QCOMPARE(s.run("w = Widget() w.layout = l w:resize(200, 300) w:show()"), QString());
    QCoreApplication::processEvents();
}

// Checks which argument lands where in a spacer: width, height, horizontal policy, vertical
// policy, both when it is made and in changeSize.
void TestLuaLayout::spacerItemsAndGeometry()
{
    Script s;
    QCOMPARE(
        s.run("a = SpacerItem(10, 20) b = SpacerItem(10, 20, 7) c = SpacerItem(10, 20, 7, 0) "
              "d = SpacerItem(1, 1) d:changeSize(5, 6) e = SpacerItem(1, 1) e:changeSize(5, 6, 7) "
              "f = SpacerItem(1, 1) f:changeSize(5, 6, 0, 7)"),
        QString());
    // Folds size and policies into one string, "10x20 7 1" for 10 by 20 with horizontal policy 7
    // and vertical policy 1, so that one comparison covers the four values.
    const auto policies = [&](const char* name) {
        const QSpacerItem* item = s.object<QSpacerItem>(name);
        const QSizePolicy p = item->sizePolicy();
        return QStringLiteral("%1x%2 %3 %4")
            .arg(item->sizeHint().width())
            .arg(item->sizeHint().height())
            .arg(int(p.horizontalPolicy()))
            .arg(int(p.verticalPolicy()));
    };
    // A policy left out is 1, QSizePolicy::Minimum, the toolkit's own default for a spacer.
    QCOMPARE(policies("a"), QString("10x20 1 1"));
    QCOMPARE(policies("b"), QString("10x20 7 1"));
    QCOMPARE(policies("c"), QString("10x20 7 0"));
    // changeSize without policies leaves 1 for both, and with a single one it sets the horizontal
    // policy, as the next line shows.
    QCOMPARE(policies("d"), QString("5x6 1 1"));
    QCOMPARE(policies("e"), QString("5x6 7 1"));
    QCOMPARE(policies("f"), QString("5x6 0 7"));
    QVERIFY(!s.run("a{}").isEmpty()); // no __call
    // A layout's geometry is the toolkit's: set, read back.
    QCOMPARE(s.run("l = VBoxLayout{ named'x' } l.geometry = Rect(1, 2, 30, 40) r = l.geometry"),
        QString());
    QCOMPARE(
        s.text("r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height"), QString("1,2,30,40"));
}

// The toolkit's union of far-apart rectangles is wider than an int, which
// the layout would share out among its items in int.
void TestLuaLayout::geometryWiderThanAnIntRaises()
{
    Script s;
    // The children are shown because childrenRect leaves hidden ones out. One starts at
    // -2147483647 and the other at 2147483628, and each is 10 wide.
    QCOMPARE(s.run("far = Widget() a = Widget(far) a:setGeometry(-2^31 + 1, 0, 10, 10)"
                   " b = Widget(far) b:setGeometry(2^31 - 20, 0, 10, 10) a:show() b:show()"
                   " wide = far:childrenRect() l = VBoxLayout{ named'x' }"
                   " l.geometry = Rect(1, 2, 30, 40)"),
        QString());
    // The right child's last pixel is 2147483628 + 9 = 2147483637. From -2147483647 up to there,
    // both ends included, makes 4294967285 pixels, about twice what an int can hold.
    QCOMPARE(s.text("wide.width"), QString("4294967285"));
    const QString error = s.run("l.geometry = wide");
    QVERIFY2(error.contains("geometry: the rectangle's size is out of range"), qPrintable(error));
    // The refused assignment changed nothing: position and width are those set before it.
    QCOMPARE(s.text("l.geometry.x .. ',' .. l.geometry.width"), QString("1,30"));
}

// ---------------------------------------------------------------------------
// Stacked, grid and form tables

void TestLuaLayout::stackGridFormTables_data()
{
    // `code` builds the layout, and `expression` packs what matters about it into one string,
    // often several values joined without a separator.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    // Keys are applied before the pages are added, so index 1 meets an empty stack and has no
    // effect. The first page then becomes current, which makes the result "0" followed by "p1,p2".
    QTest::newRow("stack: index meets an empty stack")
        << "s = StackedLayout{ currentIndex = 1, named'p1', named'p2' }"
        << "s.currentIndex .. itemsOf(s)"
        << "0p1,p2";
    // For the same reason a handler given as a key is connected in time for the pages. Adding p1
    // makes it current and reports 0, adding p2 reports nothing, and the assignment reports 1.
    QTest::newRow("stack: handler sees the first page")
        << "seen = '' s = StackedLayout{ currentChanged = function(i) seen = seen .. i end, "
           "named'p1', named'p2' } s.currentIndex = 1"
        << "seen"
        << "01";
    // A stack's pages are widgets, so the other values are passed over. The layout does not become
    // a page although a box would have taken it.
    QTest::newRow("stack: layouts and strings skipped")
        << "s = StackedLayout{ VBoxLayout(), 'x', 3, named'p1' }"
        << "itemsOf(s)"
        << "p1";
    // Each inner table is a row and the place within it is the column, both counted from 0: c is
    // first in the second table and lands in cell 1,0.
    QTest::newRow("grid: two rows")
        << "a, b, c, d = named'a', named'b', named'c', named'd' "
           "g = GridLayout{ { a, b }, { c, d } }"
        << "cellOf(g, a) .. ' ' .. cellOf(g, b) .. ' ' .. cellOf(g, c) .. ' ' .. cellOf(g, d)"
        << "0,0 0,1 1,0 1,1";
    // A number within a row sets the minimum width of the column it stands in, and uses that
    // column up: 100 belongs to column 1, and b moves on to column 2.
    QTest::newRow("grid: column minimum width")
        << "a, b = named'a', named'b' g = GridLayout{ { a, 100, b } }"
        << "cellOf(g, a) .. ' ' .. cellOf(g, b) .. ' ' .. g:columnMinimumWidth(1)"
        << "0,0 0,2 100";
    // A number between rows does the same for heights: 40 becomes the minimum height of row 1, and
    // the next table fills row 2.
    QTest::newRow("grid: row minimum height")
        << "a, b = named'a', named'b' g = GridLayout{ { a }, 40, { b } }"
        << "cellOf(g, a) .. ' ' .. cellOf(g, b) .. ' ' .. g:rowMinimumHeight(1)"
        << "0,0 2,0 40";
    // Anything else outside a row adds nothing but still counts as one. The widget, the string and
    // the layout use up rows 0 to 2, so the table lands in row 3. The count of 2 shows that none
    // of the three was added.
    QTest::newRow("grid: values outside rows move the counter")
        << "a, b = named'a', named'b' g = GridLayout{ named'x', 'text', VBoxLayout(), { a, b } }"
        << "cellOf(g, a) .. ' ' .. cellOf(g, b) .. ' ' .. g.count"
        << "3,0 3,1 2";
    // A layout can fill a cell like a widget: it takes cell 0,0, a follows at 0,1, and both are
    // counted. The two short key names set the long properties read here.
    QTest::newRow("grid: layout in a cell and keys")
        << "a = named'a' g = GridLayout{ hSpacing = 3, vSpacing = 4, { VBoxLayout(), a } }"
        << "cellOf(g, a) .. ' ' .. g.horizontalSpacing .. ' ' .. g.verticalSpacing .. ' ' .. "
           "g.count"
        << "0,1 3 4 2";
    // A pair makes a label and a field. A string or a widget standing alone takes the whole row,
    // and the string becomes a label first.
    QTest::newRow("form: text row, string, widget")
        << "f = FormLayout{ { 'Name', named'edit' }, 'note', named'w' }"
        << "formRows(f)"
        << "label:Name=edit;[label:note];[w]";
    // A row needs a label that is text or a widget, and a field that is a widget or a layout. Each
    // of these tables lacks one of them and is dropped without leaving an empty row, hence a row
    // count of 0.
    QTest::newRow("form: short, false and numeric labels add nothing")
        << "f = FormLayout{ { named'a' }, { named'b', false }, { 5, named'c' }, { false, named'd' "
           "} }"
        << "formRows(f) .. '|' .. f.rowCount"
        << "|0";
    // A widget can serve as the label, and a layout can be the field or span the row on its own.
    QTest::newRow("form: widget label, layout fields")
        << "f = FormLayout{ { named'l', named'f' }, { 'T', HBoxLayout() }, VBoxLayout() }"
        << "formRows(f)"
        << "l=f;label:T=layout;[layout]";
    // Every entry after the label is put in as the field, so b takes the place of a.
    QTest::newRow("form: longer row keeps its last entry")
        << "f = FormLayout{ { 'N', named'a', named'b' } }"
        << "formRows(f)"
        << "label:N=b";
    // The three numbers are joined without separators, so "225" reads as wrap policy 2, alignment
    // 2 and spacing 5.
    QTest::newRow("form: keys")
        << "f = FormLayout{ rowWrapPolicy = 2, labelAlignment = 2, verticalSpacing = 5 }"
        << "f.rowWrapPolicy .. f.labelAlignment .. f.verticalSpacing"
        << "225";
}

void TestLuaLayout::stackGridFormTables()
{
    QFETCH(QString, code);
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    Script s;
    QCOMPARE(s.run(code), QString());
    QCOMPARE(s.text(expression), expected);
}

// Follows a stack's current page through adding, inserting, switching and collecting, with
// handlers writing what they were told into `log`.
void TestLuaLayout::stackedSignalsAndProperties()
{
    Script s;
    QCOMPARE(s.run("log = '' s = StackedLayout() p1, p2 = named'p1', named'p2' "
                   "s.currentChanged = function(i) log = log .. 'a' .. i end "
                   "s.currentChanged = function(i) log = log .. 'b' .. i end "
                   "s.widgetRemoved = function(i) log = log .. 'r' .. i end "
                   "s:addWidget(p1) n = s:insertWidget(0, p2) s:setCurrentWidget(p2) "
                   "s.stackingMode = 1"),
        QString());
    // One connection: the second function replaced the first.
    QCOMPARE(s.text("log"), QString("b0b0"));
    // Three values in one string: insertWidget returned 0, the stacking mode is 1 and the current
    // index is 0.
    QCOMPARE(s.text("n .. s.stackingMode .. s.currentIndex"), QString("010"));
    // An index past the last page answers nil instead of raising.
    QCOMPARE(s.text("s:widget(0).objectName .. tostring(s:widget(5))"), QString("p2nil"));
    QCOMPARE(s.text("s.currentWidget.objectName"), QString("p2"));
    // A page whose value goes leaves the stack; the collector runs no
    // handler.
    QCOMPARE(s.run("p2 = nil collectgarbage() collectgarbage()"), QString());
    QCOMPARE(s.text("log"), QString("b0b0"));
    // With p2 gone, p1 has moved up to index 0 and nothing is left at index 1.
    QCOMPARE(s.text("s:widget(0).objectName .. tostring(s:widget(1))"), QString("p1nil"));
    QCOMPARE(s.run("s:addWidget(named'p3') s.currentIndex = 1"), QString());
    // The connection outlived the silent removal: the switch to the new page at index 1 is logged
    // as usual.
    QCOMPARE(s.text("log"), QString("b0b0b1"));
    // Reading a signal gives a function, so a script can see that the name exists without having
    // to connect to it.
    QCOMPARE(s.text("type(s.currentChanged)"), QString("function"));
}

// A layout's signals and slots are connected, and its properties read and
// set, as any object's: a layout the script made may be deleted by a
// connection, one it was lent may not.
void TestLuaLayout::layoutsConnectAndSetPropertiesAsObjects()
{
    Script s;
    QWidget host;
    // The layout is made in C++ and owned by the host widget, so no script made it. The refusal
    // near the end depends on this difference.
    new QVBoxLayout(&host);
    s.setGlobal("host", &host);
    QCOMPARE(s.run(scriptLayout), QString());
    // The pages are added before the connections are made, so the handler hears only the switch: a
    // moves to 2, its signal moves b to 2, and b's signal sets `got`.
    QCOMPARE(s.run("a, b = StackedLayout(), StackedLayout()\n"
                   "for i = 1, 3 do a:addWidget(Widget()) b:addWidget(Widget()) end\n"
                   "assert(connect(a, 'currentChanged(int)', b, 'setCurrentIndex(int)'))\n"
                   "assert(connect(b, 'currentChanged(int)', function(i) got = i end))\n"
                   "a.currentIndex = 2"),
        QString());
    QCOMPARE(s.text("b.currentIndex .. got"), QString("22"));
    // setProperty goes through the toolkit and still fires the signal: a goes to 1 and b follows.
    // It answers true because the class declares the property.
    QCOMPARE(s.text("tostring(a:setProperty('currentIndex', 1)) .. b:property('currentIndex')"),
        QString("true1"));
    // A box layout's spacing, and a property of no class, on a layout of
    // the toolkit's and on one written in Lua.
    QCOMPARE(s.run("v = VBoxLayout() v:setProperty('spacing', 7) l = SizedLayout()\n"
                   "kept = tostring(v:setProperty('note', 'x')) .. tostring(l:setProperty('note', 3))"),
        QString());
    QCOMPARE(s.text("v.spacing .. kept .. v:property('note') .. l:property('note')"),
        QString("7falsefalsex3"));
    QVERIFY(s.run("connect(a, 'currentChanged(int)', host.layout, 'deleteLater()')")
                .contains("belongs to the program"));
    // Index 1 to 0 is a real change, so the signal fires and asks for v to be deleted.
    QCOMPARE(s.run("assert(connect(a, 'currentChanged(int)', v, 'deleteLater()')) a.currentIndex = 0"),
        QString());
    // deleteLater only posts an event. Nothing runs an event loop here, so the event is sent
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Lua still holds a value for the deleted layout. Using it has to raise an error instead of
    // reaching freed memory.
    QVERIFY(s.run("return v.spacing").contains("deleted"));
}

// ---------------------------------------------------------------------------
// Layouts written in Lua

void TestLuaLayout::scriptLayoutSizesAShownWidget()
{
    Script s;
    QCOMPARE(s.run(scriptLayout), QString());
    // `n` is stored straight after the show, before the C++ calls below can add to the counter.
    QCOMPARE(s.run("w = Widget() l = SizedLayout() w.layout = l w:show() n = calls"), QString());
    QWidget* w = s.object<QWidget>("w");
    // Behind the Lua class stands a C++ object of this type, which passes the toolkit's questions
    // on to the Lua members.
    QVERIFY(dynamic_cast<QLayoutWarp*>(w->layout()));
    // These are the sizes that minimumSize and sizeHint answer in Lua. The widget was never
    // resized, so showing it gives it the hint, 200 by 150.
    QCOMPARE(w->minimumSizeHint(), QSize(120, 80));
    QCOMPARE(w->size(), QSize(200, 150));
    QVERIFY(s.text("n").toInt() > 0);
    // A layout crossing back is its own Lua object.
    QCOMPARE(s.text("rawequal(w.layout, l)"), QString("true"));
    // Inside a box layout it is an item like any other.
    QCOMPARE(s.run("v = VBoxLayout() v:addLayout(SizedLayout()) host = Widget() host.layout = v "
                   "host:adjustSize()"),
        QString());
    // Its layout member answers nil: the box takes it for a plain item.
    QCOMPARE(s.text("itemsOf(v)"), QString("?"));
    // The box may add margins around its item, so the height is only checked from below.
    QVERIFY(s.object<QWidget>("host")->size().height() >= 150);
}

void TestLuaLayout::scriptLayoutFailuresReachTheScript_data()
{
    // `change` alters the class or makes another `l`, and has to run without an error. `use` is
    // the call during which the toolkit asks the layout, and so the call that has to raise.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("use");
    QTest::addColumn<QString>("error");
    const QString inBox = "w = Widget() v = VBoxLayout(w) v:addLayout(l) w:show()";
    QTest::newRow("isEmpty nil") << "function SizedLayout:isEmpty() return nil end" << inBox
                                 << "unable to make cast";
    // Lua itself would take '3' as a number in arithmetic, but the answer is cast strictly and a
    // string is refused.
    QTest::newRow("count a string")
        << "function SizedLayout:count() return '3' end" << inBox << "unable to make cast";
    // A function set on one object does not stand in for a member of its class: with the class's
    // isEmpty removed, the call finds nothing.
    QTest::newRow("member on the object")
        << "SizedLayout.isEmpty = nil l = SizedLayout() l.isEmpty = function() return true end"
        << inBox << "Attempt to call nonexistent function";
    // count has to answer 1 here, or itemAt would not be asked for an item. A spacer is not
    // accepted as the answer.
    QTest::newRow("itemAt a SpacerItem") << "function SizedLayout:count() return 1 end function "
                                            "SizedLayout:itemAt(i) return SpacerItem(1, 1) end"
                                         << inBox << "unable to make cast";
    // The toolkit wraps the widget in an item and gives it to addItem. The item's class is not
    // registered with luabind, so the call fails before the Lua function runs.
    QTest::newRow("addWidget with addItem") << ""
                                            << "l:addWidget(Widget())"
                                            << "Trying to use unregistered class";
    QTest::newRow("addWidget without addItem") << "SizedLayout.addItem = nil l = SizedLayout()"
                                               << "l:addWidget(Widget())"
                                               << "Attempt to call nonexistent function";
    QTest::newRow("sizeHint a table") << "function SizedLayout:sizeHint() return {} end"
                                      << "w = Widget() w.layout = l w:adjustSize()"
                                      << "unable to make cast";
    // A Layout made directly has none of the members written in Lua, so the first question the
    // toolkit asks fails.
    QTest::newRow("plain Layout") << "l = Layout()"
                                  << "w = Widget() w.layout = l w:resize(10, 10) w:show()"
                                  << "Attempt to call nonexistent function";
}

void TestLuaLayout::scriptLayoutFailuresReachTheScript()
{
    QFETCH(QString, change);
    QFETCH(QString, use);
    QFETCH(QString, error);
    Script s;
    QCOMPARE(s.run(scriptLayout), QString());
    QCOMPARE(s.run("l = SizedLayout() " + change), QString());
    // `reached` is set only if the failing call returns. That it stays nil shows that the error
    // stopped the script at that call and not at a later one.
    const QString got = s.run(use + " reached = true");
    QVERIFY2(got.contains(error), qPrintable(got));
    QCOMPARE(s.text("reached"), QString("nil"));
    // Raised once: the next call into the toolkit is clean.
    QCOMPARE(s.run("Widget():adjustSize()"), QString());
    // No error may be left waiting once it has been raised, or it would surface in an unrelated
    // call. The empty Lua stack below shows that the failed calls cleaned up after themselves.
    QVERIFY(!lq_has_pending(s.L));
    QCOMPARE(lua_gettop(s.L), 0);
}

// An error must not unwind through the toolkit's own functions. It is kept while show() runs to
// its end with a neutral answer, and is raised when control is back at the script's call.
void TestLuaLayout::errorInSizeHintEndsShow()
{
    Script s;
    QCOMPARE(s.run(scriptLayout), QString());
    QCOMPARE(s.run("function SizedLayout:sizeHint() error('no hint today') end "
                   "d = Widget() d.layout = SizedLayout()"),
        QString());
    const QString got = s.run("d:show() reached = true");
    QVERIFY2(got.contains("no hint today"), qPrintable(got));
    QCOMPARE(s.text("reached"), QString("nil"));
    // The toolkit finished its work with the neutral answer.
    QVERIFY(s.object<QWidget>("d")->isVisible());
}

void TestLuaLayout::widgetCallsRaiseWhatTheLayoutKept_data()
{
    // `member` is the one that fails, and `call` a widget call during which the toolkit asks that
    // member.
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("call");
    QTest::newRow("layout setter") << "invalidate"
                                   << "w2.layout = SizedLayout()";
    // The new layout sits inside a box, so the question reaches it through the layout that holds
    // it and not from the widget directly.
    QTest::newRow("show") << "sizeHint"
                          << "k2 = SizedLayout() w2.layout = VBoxLayout{ k2 } w2:show()";
    QTest::newRow("resize") << "minimumSize"
                            << "w:resize(300, 200)";
    QTest::newRow("resize to a size") << "maximumSize"
                                      << "w:resize(Size(310, 210))";
    QTest::newRow("adjustSize")
        << "sizeHint"
        << "k2 = SizedLayout() w2.layout = VBoxLayout{ k2 } w2:adjustSize()";
}

void TestLuaLayout::widgetCallsRaiseWhatTheLayoutKept()
{
    QFETCH(QString, member);
    QFETCH(QString, call);
    Script s;
    QCOMPARE(s.run(scriptLayout), QString());
    // Wraps four members so that the one named by `failing` raises and the others work as before.
    // The global is still nil here, so the set-up itself goes through without an error.
    QCOMPARE(
        s.run("for _, n in ipairs({ 'invalidate', 'minimumSize', 'maximumSize', 'sizeHint' }) do "
              "  local f = SizedLayout[n] "
              "  SizedLayout[n] = function(...) if failing == n then error('failed ' .. n) end "
              "  return f(...) end "
              "end "
              // With a height for its width, the box asks it again
              // at every resize.
              "function SizedLayout:hasHeightForWidth() return true end "
              "function SizedLayout:heightForWidth(x) return 50 end "
              "function SizedLayout:minimumHeightForWidth(x) return 50 end "
              "k = SizedLayout() w = Widget() w.layout = VBoxLayout{ k } w:show() w2 = Widget()"),
        QString());
    // Switched on only now, so an error can come from nothing but the call under test.
    QCOMPARE(s.run("failing = '" + member + "'"), QString());
    const QString got = s.run(call + " reached = true");
    QVERIFY2(got.contains("failed " + member), qPrintable(got));
    QCOMPARE(s.text("reached"), QString("nil"));
}

// A Lua layout can claim two items and then answer nil for both. Installing it, directly or inside
// a box, must not lead the toolkit to use an item that is not there.
void TestLuaLayout::countBeyondItemsInstallsSafely()
{
    Script s;
    QCOMPARE(s.run(scriptLayout), QString());
    QCOMPARE(
        s.run("function SizedLayout:count() return 2 end "
              "w = Widget() l = SizedLayout() w.layout = l w:show() "
              "v = VBoxLayout() v:addLayout(SizedLayout()) w2 = Widget() w2.layout = v w2:show()"),
        QString());
    QWidget* w = s.object<QWidget>("w");
    // C++ sees 0, the number of items that can really be had, although the Lua member says 2.
    QCOMPARE(w->layout()->count(), 0);
    QVERIFY(w->isVisible());
}

// ---------------------------------------------------------------------------
// Ownership

void TestLuaLayout::layoutDeletedOnceWithItsWidget()
{
    Script s;
    QCOMPARE(s.run("w = Widget() w.layout = VBoxLayout{ named'a', HBoxLayout{ named'b' } } "
                   "w:show()"),
        QString());
    // A QPointer turns null when its object is deleted, so the test can watch the deletion without
    // touching the object again.
    QPointer<QWidget> w = s.object<QWidget>("w");
    QPointer<QLayout> layout = w->layout();
    QVERIFY(layout);
    // The widget was made by the script but is deleted from C++, and its layout goes with it as
    // its child. The values in Lua do not get to delete either one a second time.
    delete w.data();
    QVERIFY(!layout);
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    // The value of the deleted widget raises instead of reaching it.
    QVERIFY(s.run("w:show()").contains("deleted"));
    // Closing releases what the state still holds, and a second deletion would show up here,
    // within the test.
    s.close();
}

void TestLuaLayout::layoutCollectedBeforeItsWidget()
{
    // Declared outside the block so that it outlives the Lua state that gives it a layout.
    QWidget host;
    {
        Script s;
        s.setGlobal("host", &host);
        // The layout is kept by no Lua variable, so the collection below takes its value while the
        // widget is still using it.
        QCOMPARE(s.run("host.layout = VBoxLayout{ named'a', named'b' }"), QString());
        QPointer<QLayout> layout = host.layout();
        QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
        // Its value is gone; the widget still holds it.
        QVERIFY(layout);
        QCOMPARE(host.layout(), layout.data());
        // The two labels' worth of widgets is still there as well: their values are gone too, but
        // they now belong to the host.
        QCOMPARE(layout->count(), 2);
        host.adjustSize();
        // Made by the script, it goes when the script's state closes.
        s.close();
        QVERIFY(!layout);
    }
    // The host has to go on working without the layout it lost, and must not keep a pointer to it.
    host.adjustSize();
    QCOMPARE(host.layout(), nullptr);
    // A widget made in Lua, collected with its layout.
    Script s;
    QCOMPARE(s.run("w = Widget() w.layout = VBoxLayout{ named'a' }"), QString());
    QPointer<QLayout> layout = s.object<QWidget>("w")->layout();
    // The widget's value owns the widget here, so collecting it deletes the widget and the layout
    // with it.
    QCOMPARE(s.run("w = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(!layout);
    s.close();
}

void TestLuaLayout::hboxLayoutsGoWithTheirValues()
{
    Script s;
    // The third layout gets a widget that no variable keeps, so the two values become garbage
    // together, and the collector may take either of them first.
    QCOMPARE(
        s.run("a = HBoxLayout() b = HBoxLayout{ named'x' } c = HBoxLayout(Widget())"), QString());
    QPointer<QLayout> a = s.object<QLayout>("a");
    QPointer<QLayout> b = s.object<QLayout>("b");
    QPointer<QLayout> c = s.object<QLayout>("c");
    QVERIFY(a && b && c);
    // Nothing else holds the layouts any more, so each has to go with its own value.
    QCOMPARE(s.run("a, b, c = nil, nil, nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(!a);
    QVERIFY(!b);
    // Made with a widget whose value went too: deleted with that widget.
    QVERIFY(!c);
    s.close();
}

void TestLuaLayout::scriptLayoutMadeWithParent()
{
    Script s;
    QCOMPARE(s.run(scriptLayout), QString());
    // The second layout is a plain one on a widget without a name, so both are left to the
    // collector below.
    QCOMPARE(s.run("w = Widget() l = SizedLayout(w) plain = Layout(Widget())"), QString());
    QWidget* w = s.object<QWidget>("w");
    QPointer<QLayout> l = w->layout();
    QVERIFY(dynamic_cast<QLayoutWarp*>(l.data()));
    QCOMPARE(s.text("rawequal(w.layout, l)"), QString("true"));
    // The widget holds the layout from here on, and the loss of its Lua value must not delete it.
    QCOMPARE(s.run("l = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(l);
    // The widget asks for sizes after the layout's Lua half has gone, and only then is its own
    // value dropped. That deletes the layout through its parent.
    QCOMPARE(
        s.run("w:adjustSize() w = nil plain = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(!l);
    s.close();
}

// Follows nested layouts as their holder changes: a layout inside another no longer goes with its
// own Lua value, but with the outermost holder.
void TestLuaLayout::nestedLayoutsGoOnce()
{
    Script s;
    QCOMPARE(s.run("inner = HBoxLayout{ named'a' } outer = VBoxLayout{ inner, named'b' } "
                   "grid = GridLayout{ { VBoxLayout{ named'c' } } } outer:addLayout(grid) "
                   "form = FormLayout{ { 'x', HBoxLayout() } } outer:addLayout(form)"),
        QString());
    QPointer<QLayout> inner = s.object<QLayout>("inner");
    QPointer<QLayout> outer = s.object<QLayout>("outer");
    // The three inner values go while `outer` still holds their layouts, so `inner` has to
    // survive.
    QCOMPARE(
        s.run("inner = nil grid = nil form = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(inner);
    // Installing moves the ownership once more. Now `outer` can lose its value too, because the
    // widget keeps it.
    QCOMPARE(s.run("w = Widget() w.layout = outer outer = nil w:show() "
                   "collectgarbage() collectgarbage()"),
        QString());
    QVERIFY(outer);
    // A single deletion at the top takes the whole tree with it.
    QCOMPARE(s.run("w = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(!outer);
    QVERIFY(!inner);
    // Layouts still in other layouts at the close go with them.
    QCOMPARE(s.run("keep = VBoxLayout{ HBoxLayout{ named'z' }, GridLayout() }"), QString());
    s.close();
}

void TestLuaLayout::stackMadeInALayoutGoesWithIt()
{
    Script s;
    // A stacked layout can be given a layout instead of a widget as its parent, and is then added
    // to it as an item straight away.
    QCOMPARE(
        s.run("b = VBoxLayout() st = StackedLayout(b) st:addWidget(named'p') "
              "g = GridLayout() st2 = StackedLayout(g) f = FormLayout() st3 = StackedLayout(f)"),
        QString());
    QPointer<QLayout> stack = s.object<QLayout>("st");
    QCOMPARE(stack->parent(), s.object<QLayout>("b"));
    // One item in each of the three parents, joined without separators.
    QCOMPARE(s.text("itemsOf(b) .. itemsOf(g) .. itemsOf(f)"), QString("layoutlayoutlayout"));
    // Its value gone, it stays in the layout it was made in.
    QCOMPARE(s.run("st, st2, st3 = nil, nil, nil collectgarbage() collectgarbage() "
                   "w = Widget() w.layout = b w:show()"),
        QString());
    QVERIFY(stack);
    QCOMPARE(s.text("itemsOf(b)"), QString("layout"));
    // With the widget and the box both out of Lua's reach, deleting the widget takes the box and
    // the stack inside it.
    QCOMPARE(s.run("w = nil b = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(!stack);
    s.close();
}

void TestLuaLayout::stackMadeOnlyInABoxGridOrForm_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("shown"); // the parent is shown on a widget afterwards
    // The last row is not shown on a widget, because a plain Layout would raise for the members it
    // lacks, as another test checks.
    QTest::newRow("stacked layout") << "StackedLayout()" << true;
    QTest::newRow("stacked layout with a page") << "StackedLayout{ named'p' }" << true;
    QTest::newRow("Lua layout") << "Layout()" << false;
}

// A layout made in another is added to it as an item while it is still being
// made: a stacked layout deletes every item that is no widget, and a Lua
// layout would hand the half-made one to the script.
void TestLuaLayout::stackMadeOnlyInABoxGridOrForm()
{
    QFETCH(QString, parent);
    QFETCH(bool, shown);
    Script s;
    const QString error = s.run("outer = " + parent + " st = StackedLayout(outer)");
    QVERIFY2(error.contains("StackedLayout"), qPrintable(error));
    // The constructor failed, so the assignment never took place and the script is left without a
    // half-made object.
    QCOMPARE(s.text("st"), QString("nil"));
    // The refused parent has to be still in order: it can be installed and shown, and a collection
    // finds nothing to stumble over.
    if (shown)
        QCOMPARE(s.run("w = Widget() w.layout = outer w:show() collectgarbage()"), QString());
    s.close();
}

void TestLuaLayout::collectedWidgetLeavesItsLayout_data()
{
    // Each script fills `l` with `keep`, which a global holds, and with widgets that nothing but
    // their Lua value owns. `items` is what is left after a collection.
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("items");
    QTest::newRow("box table") << "l = VBoxLayout{ named'a', keep }"
                               << "k";
    QTest::newRow("box method") << "l = HBoxLayout() l:addWidget(named'a', 1) l:addWidget(keep)"
                                << "k";
    QTest::newRow("grid") << "l = GridLayout{ { named'a', keep } } l:addWidget(named'b', 1, 1)"
                          << "k";
    // The form keeps the rows, emptied.
    QTest::newRow("form") << "l = FormLayout{ { named'a', keep }, { 'T', named'b' } }"
                          << "-=k;label:T=-";
    // The inserted row pushes a down to row 1, setItem puts c in row 3 and so creates an empty row
    // 2, and `keep` spans row 4. After the collection the label T and k remain. The emptied
    // spanning row prints as "-=-", since it no longer has a spanning item.
    QTest::newRow("form rows")
        << "l = FormLayout() l:addRow(named'a') l:insertRow(0, 'T', named'b') "
           "l:setItem(3, 1, named'c') l:addRow(keep)"
        << "label:T=-;-=-;-=-;-=-;[k]";
    // Added through the general method, each widget becomes the field of a new row without a
    // label.
    QTest::newRow("form through Layout")
        << "l = FormLayout() l:addWidget(named'a') l:addWidget(keep)"
        << "-=-;-=k";
    QTest::newRow("stack") << "l = StackedLayout{ named'a', keep } l:insertWidget(0, named'b')"
                           << "k";
}

// A widget made by the script and put into a layout that no widget holds
// yet goes with its value; the layout forgets it.
void TestLuaLayout::collectedWidgetLeavesItsLayout()
{
    QFETCH(QString, fill);
    QFETCH(QString, items);
    Script s;
    QCOMPARE(s.run("keep = named'k' " + fill + " collectgarbage() collectgarbage()"), QString());
    // Only a form has labelForField, so asking for the member picks the helper that shows its
    // rows.
    const bool form = s.text("l.labelForField ~= nil") == "true";
    QCOMPARE(s.text(form ? "formRows(l)" : "itemsOf(l)"), items);
    // Installing walks through the items that are left, so a reference to a collected widget would
    // be met here.
    QCOMPARE(s.run("w = Widget() w.layout = l w:show() w:adjustSize()"), QString());
    s.close();
}

void TestLuaLayout::pageHeldTwiceGoesWithItsParent_data()
{
    // Each script puts a into the stack `s` twice, with the copies placed differently around the
    // page being shown.
    QTest::addColumn<QString>("fill");
    QTest::newRow("added twice") << "s:addWidget(a) s:addWidget(b) s:addWidget(a)";
    // The table makes a current at index 0. Inserting it again in front moves the shown copy to
    // index 1, behind its double.
    QTest::newRow("inserted before itself") << "s = StackedLayout{ a, b } s:insertWidget(0, a)";
    QTest::newRow("the later one shown")
        << "s:addWidget(a) s:addWidget(b) s:addWidget(a) s.currentIndex = 2";
    // The stack holds b, a, a and shows the first a, so the page that would follow it is the same
    // widget.
    QTest::newRow("shown before itself")
        << "s:addWidget(b) s:addWidget(a) s:addWidget(a) s.currentIndex = 1";
    QTest::newRow("only itself") << "s:addWidget(a) s:addWidget(a)";
}

// A layout no widget holds can hold a widget twice: the toolkit looks for it
// only in the layout of the widget's parent. Deleted with its parent, the
// page shown must not give way to itself: the toolkit would raise a widget
// its parent has already let go of.
void TestLuaLayout::pageHeldTwiceGoesWithItsParent()
{
    QFETCH(QString, fill);
    Script s;
    // Both pages are children of p, and p does not hold the stack. Deleting p therefore deletes
    // the pages while the stack lives on.
    QCOMPARE(s.run("p = Widget() a = Widget(p) a.objectName = 'a' b = Widget(p) "
                   "b.objectName = 'b' p:show() s = StackedLayout() " + fill),
        QString());
    QCOMPARE(s.run("p, a, b = nil, nil, nil collectgarbage() collectgarbage()"), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every copy has left the stack, and an empty stack has -1 as its current index.
    QCOMPARE(s.text("itemsOf(s)"), QString());
    QCOMPARE(s.text("s.currentIndex"), QString("-1"));
    s.close();
}

void TestLuaLayout::switchToAPageGoingWithItsParentRaises_data()
{
    QTest::addColumn<QString>("watched"); // whose destroyed() the handler runs for
    QTest::addColumn<QString>("during"); // the switch the handler asks for
    // The stack holds a at 0, b at 1 and `keep` at 2, which is shown. The handler runs during b's
    // destruction and asks for b itself.
    QTest::newRow("to the page being destroyed, by index") << "b" << "s.currentIndex = 1";
    QTest::newRow("to the page being destroyed, by setCurrentIndex") << "b"
                                                                    << "s:setCurrentIndex(1)";
    // The first page shown was raised: its parent deletes it last.
    QTest::newRow("to a page its parent deletes next") << "b" << "s.currentIndex = 0";
    // Stacking mode 1 shows all pages at once, so it touches the dying ones without naming any of
    // them.
    QTest::newRow("every page shown") << "b" << "s.stackingMode = 1";
}

// Pages of a layout no widget holds live in their own windows. While their
// parent deletes its children, a handler of one's destroyed() that switches
// to a page of that parent would have the toolkit raise it in a list of
// children already half gone: the page is dead to the script.
void TestLuaLayout::switchToAPageGoingWithItsParentRaises()
{
    QFETCH(QString, watched);
    QFETCH(QString, during);
    Script s;
    // The handler catches its own error with pcall and leaves the message in `err`, since it runs
    // in the middle of the toolkit's deletion. With attribute 55 set, closing p also deletes it.
    QCOMPARE(s.run("p = Widget() a = named'a' a.parent = p b = named'b' b.parent = p p:show() s = StackedLayout() "
                   "connect(" + watched + ", 'destroyed()', function() "
                   "  ran = true local ok, e = pcall(function() " + during + " end) err = e end) "
                   "keep = named'k' s:addWidget(a) s:addWidget(b) s:addWidget(keep) "
                   "s.currentIndex = 2 p:setAttribute(55, true) p:close()"),
        QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked first: had the handler never run, the missing message would say nothing about the
    // switch.
    QCOMPARE(s.text("ran"), QString("true"));
    QVERIFY2(s.text("err").contains("deleted"), qPrintable(s.text("err")));
    // The two dead pages are gone from the stack, and the refused switch left `keep` as the page
    // shown.
    QCOMPARE(s.text("itemsOf(s)"), QString("k"));
    QCOMPARE(s.text("s.currentWidget == keep"), QString("true"));
    s.close();
}

void TestLuaLayout::formLabelsGoWithAnUninstalledForm()
{
    // Labels left by something else must not disturb the test, so it compares with the count at
    // its start.
    const int before = parentlessLabels();
    {
        Script s;
        QCOMPARE(s.run("f = FormLayout{ { 'Name', named'a' }, 'note', { 'Other', HBoxLayout() } } "
                       "f:addRow('More', named'b') f:insertRow(0, 'First', named'c')"),
            QString());
        QCOMPARE(s.text("formRows(f)"),
            QString("label:First=c;label:Name=a;[label:note];label:Other=layout;label:More=b"));
        // Five strings became labels: Name, note, Other, More and First. No widget holds the form,
        // so each of them is still a top-level widget.
        QCOMPARE(parentlessLabels(), before + 5);
        // No Lua value stands for these labels, so the form has to take them along when it goes.
        QCOMPARE(s.run("f = nil collectgarbage() collectgarbage()"), QString());
        QCOMPARE(parentlessLabels(), before);
        // Installed, they belong to the widget.
        QCOMPARE(s.run("w = Widget() w.layout = FormLayout{ { 'Name', named'a' } } "
                       "collectgarbage() collectgarbage()"),
            QString());
        QCOMPARE(parentlessLabels(), before);
        // The inner call gets a widget that is no field of the form and finds no label, so the
        // outer one is given another such widget and also answers nil.
        QCOMPARE(s.text("w.layout:labelForField(w.layout:labelForField(Widget()) or Widget())"),
            QString("nil"));
        // Left in place on purpose, to see that closing the state deletes an uninstalled form's
        // label as well.
        QCOMPARE(s.run("g = FormLayout{ { 'Kept', named'k' } }"), QString());
        s.close();
    }
    QCOMPARE(parentlessLabels(), before);
}

// After close() there is no Lua state to ask, so nothing the toolkit does later may lead to a Lua
// member being called.
void TestLuaLayout::closedStateIsNeverCalled()
{
    QWidget host;
    host.resize(50, 50);
    {
        Script s;
        s.setGlobal("host", &host);
        QCOMPARE(s.run(scriptLayout), QString());
        QCOMPARE(s.run("host.layout = SizedLayout() host:show()"), QString());
        // Makes sure that the layout really was asked while the state was open. Otherwise the rest
        // of the test would prove little.
        QVERIFY(s.text("calls").toInt() > 0);
        // Deleting a widget tells its layout of each child that goes; here
        // that happens while the state closes.
        QCOMPARE(
            s.run("w = Widget() w.layout = SizedLayout() Widget(w) Widget(w) w:show()"), QString());
        s.close();
    }
    // The layout went with the state; the widget lays out without it.
    QCOMPARE(host.layout(), nullptr);
    // Resizing, adjusting and handling events are occasions on which a widget asks its layout, had
    // one been left behind.
    host.resize(300, 200);
    host.adjustSize();
    QApplication::processEvents();
}

// Between the collection of a Lua layout's value and the closing of the state, the C++ half stays
// installed without its Lua members. It has to answer the toolkit by itself.
void TestLuaLayout::collectedScriptLayoutAnswersNeutrally()
{
    QWidget host;
    Script s;
    s.setGlobal("host", &host);
    QCOMPARE(s.run(scriptLayout), QString());
    // The counter is saved after the collection, so the later comparison shows whether any Lua
    // member still ran.
    QCOMPARE(s.run("host.layout = SizedLayout() collectgarbage() collectgarbage() before = calls"),
        QString());
    QVERIFY(dynamic_cast<QLayoutWarp*>(host.layout()));
    host.show();
    host.resize(300, 200);
    QApplication::processEvents();
    QCOMPARE(s.text("calls == before"), QString("true"));
    QVERIFY(!lq_has_pending(s.L));
    // The widget still reaches it, as a plain Layout that answers nothing.
    QCOMPARE(
        s.run("l = host.layout host:adjustSize() l:setContentsMargins(1, 1, 1, 1)"), QString());
    // The margins belong to the C++ half and can still be set and read. The joined string also
    // says that no Lua member was called meanwhile.
    QCOMPARE(s.text("l.contentsMargins.left .. tostring(calls == before)"), QString("1true"));
    s.close();
    // The layout was made by the script, so it leaves the host when the state closes, even though
    // its own value went long before.
    QCOMPARE(host.layout(), nullptr);
}

// ---------------------------------------------------------------------------
// Faults of the toolkit kept from scripts

void TestLuaLayout::nilWidgetIsRefused_data()
{
    // Each call passes nil where a widget belongs, once for each class's own way of adding one.
    QTest::addColumn<QString>("call");
    QTest::newRow("Layout addWidget") << "Layout(Widget()):addWidget(nil)";
    QTest::newRow("FormLayout addWidget") << "FormLayout():addWidget(nil)";
    QTest::newRow("StackedLayout addWidget") << "StackedLayout():addWidget(nil)";
    QTest::newRow("StackedLayout insertWidget") << "StackedLayout():insertWidget(0, nil)";
}

void TestLuaLayout::nilWidgetIsRefused()
{
    QFETCH(QString, call);
    Script s;
    const QString error = s.run(call + " reached = true");
    QVERIFY2(error.contains("takes a widget, not nil"), qPrintable(error));
    QCOMPARE(s.text("reached"), QString("nil"));
    s.close();
}

void TestLuaLayout::loopsRaise_data()
{
    QTest::addColumn<QString>("code");
    // The first addLayout is fine, and the second one closes the circle and has to raise.
    QTest::newRow("two layouts in each other") << "a = VBoxLayout() b = VBoxLayout() "
                                                  "a:addLayout(b) b:addLayout(a)";
    // Here the circle can be found only by following the layouts through two steps. The grid's
    // addLayout takes a cell as well.
    QTest::newRow("three layouts in a ring")
        << "a = VBoxLayout() b = HBoxLayout() c = GridLayout() "
           "a:addLayout(b) b:addLayout(c) c:addLayout(a, 0, 0)";
    QTest::newRow("a layout into itself") << "a = VBoxLayout() a:addLayout(a)";
    QTest::newRow("widget holding its own layout") << "w = Widget() w.layout = VBoxLayout{ w }";
    // The offending widget sits two layouts down and is met when the outer one is installed: top
    // would become a child of its own child.
    QTest::newRow("ancestor in a nested layout")
        << "top = Widget() child = Widget(top) "
           "child.layout = VBoxLayout{ HBoxLayout{ Widget(), top } }";
    // Here the layout is already on the widget, so the check has to be made as the item is added
    // and not at installation.
    QTest::newRow("ancestor of the layout's widget") << "top = Widget() child = Widget(top) "
                                                        "v = VBoxLayout(child) v:addWidget(top)";
    QTest::newRow("ancestor through a table") << "top = Widget() child = Widget(top) "
                                                 "v = VBoxLayout(child) v{ top }";
    // The inner layout may hold top as long as it stands alone. Adding it to an installed layout
    // is what would make top a child of its own child.
    QTest::newRow("ancestor in an added layout")
        << "top = Widget() child = Widget(top) v = VBoxLayout(child) "
           "v:addLayout(HBoxLayout{ top })";
    QTest::newRow("ancestor in a grid") << "top = Widget() child = Widget(top) "
                                           "g = GridLayout(child) g:addWidget(top, 0, 0)";
    QTest::newRow("ancestor in a form") << "top = Widget() child = Widget(top) "
                                           "f = FormLayout(child) f:addRow('x', top)";
    QTest::newRow("ancestor in a stack") << "top = Widget() child = Widget(top) "
                                            "s = StackedLayout(child) s:addWidget(top)";
    QTest::newRow("ancestor through Layout") << "top = Widget() child = Widget(top) "
                                                "l = Layout(child) l:addWidget(top)";
}

void TestLuaLayout::loopsRaise()
{
    QFETCH(QString, code);
    Script s;
    const QString error = s.run(code + " reached = true");
    // The refusals are worded differently for layouts and for widgets. This is a word they share.
    QVERIFY2(error.contains("layout"), qPrintable(error));
    QCOMPARE(s.text("reached"), QString("nil"));
    s.close();
}

// The toolkit walks into the layout a Lua layout answers as its layout as
// into its own items: an answer that holds the Lua layout, or an ancestor of
// its widget, is refused with a Lua error instead of a walk that never ends.
void TestLuaLayout::scriptLayoutAnsweringAHolderRaises_data()
{
    QTest::addColumn<QString>("member"); // the member answering `answer`
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    const QString held = "a layout cannot be put inside itself or inside a layout it holds";
    QTest::newRow("its own holder") << "layout"
                                    << "outer = VBoxLayout() outer:addLayout(l) l.answer = outer "
                                       "w = Widget() w.layout = outer"
                                    << held;
    // The holder answered is two levels up, so looking at the direct holder alone would miss it.
    QTest::newRow("a holder further out")
        << "layout"
        << "outer = VBoxLayout() mid = HBoxLayout() outer:addLayout(mid) mid:addLayout(l) "
           "l.answer = outer w = Widget() w.layout = outer"
        << held;
    QTest::newRow("its holder in a grid") << "layout"
                                          << "g = GridLayout() g:addLayout(l, 0, 0) l.answer = g "
                                             "w = Widget() w.layout = g w:show()"
                                          << held;
    // The outer layout is on the widget before `l` joins it, so the question is asked in another
    // order than in the first row.
    QTest::newRow("its holder set on the widget first")
        << "layout"
        << "w = Widget() outer = VBoxLayout(w) l.answer = outer outer:addLayout(l) w:show()"
        << held;
    // Neither layout answers its own holder. ha holds l, l answers hb, hb holds k, and k answers
    // ha, which closes the circle through two answers.
    QTest::newRow("two answering each other's holders")
        << "layout"
        << "k = SizedLayout() ha = VBoxLayout() ha:addLayout(l) hb = VBoxLayout() "
           "hb:addLayout(k) l.answer = hb k.answer = ha w = Widget() w.layout = ha"
        << held;
    QTest::newRow("a layout holding its widget's ancestor")
        << "layout"
        << "top = Widget() child = Widget(top) l.answer = HBoxLayout{ top } "
           "child.layout = VBoxLayout{ l }"
        << "a widget cannot be laid out by a layout";
    // The toolkit takes a layout that answers a widget for that widget's
    // item, and moves the widget into the one laid out: into itself.
    const QString own = "a widget cannot be laid out by a layout of its own";
    QTest::newRow("widget: the one laid out")
        << "widget"
        << "w = Widget() l.answer = w w.layout = VBoxLayout{ l }" << own;
    // The widget answered need not be the one laid out. Any ancestor would equally end up inside
    // its own descendant.
    QTest::newRow("widget: an ancestor of the one laid out")
        << "widget"
        << "top = Widget() mid = Widget(top) w = Widget(mid) l.answer = top "
           "w.layout = HBoxLayout{ VBoxLayout{ l } }"
        << own;
    QTest::newRow("widget: its window, in a grid")
        << "widget"
        << "top = Widget() w = Widget(top) g = GridLayout() g:addLayout(l, 0, 0) l.answer = top "
           "w.layout = g w:show()"
        << own;
}

// A Lua layout's layout or widget member answering what holds it would have
// the toolkit walk in a circle (a layout inside itself, a widget its own
// parent): the answer raises instead.
void TestLuaLayout::scriptLayoutAnsweringAHolderRaises()
{
    QFETCH(QString, member);
    QFETCH(QString, code);
    QFETCH(QString, error);
    Script s;
    QCOMPARE(s.run(scriptLayout), QString());
    // The chosen member now gives back whatever the row stored in `answer`. Until a row sets it
    // that is nil, so making and adding the layout raises nothing by itself.
    QCOMPARE(
        s.run("function SizedLayout:" + member + "() return self.answer end l = SizedLayout()"),
        QString());
    const QString got = s.run(code + " reached = true");
    QVERIFY2(got.contains(error), qPrintable(got));
    QCOMPARE(s.text("reached"), QString("nil"));
    // The toolkit took the refused answer for none, and goes on.
    QCOMPARE(s.run("probe = Widget() probe.layout = VBoxLayout() probe:show()"), QString());
    QVERIFY(!lq_has_pending(s.L));
    s.close();
}

void TestLuaLayout::gridAndFormNumbers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("result"); // "error:" + part of the message, or a value
    // A grid of two rows and one column, the starting point for the grid rows below.
    const QString two = "g = GridLayout{ { Widget() }, { Widget() } } ";
    QTest::newRow("negative stretch row") << two + "g:setRowStretch(-1, 1)"
                                          << "error:out of range";
    QTest::newRow("negative cell") << two + "g:addWidget(Widget(), -1, 0)"
                                   << "error:out of range";
    QTest::newRow("huge cell") << two + "g:addWidget(Widget(), 100000000, 0)"
                               << "error:out of range";
    QTest::newRow("huge column min") << two + "g:setColumnMinimumWidth(20000, 5)"
                                     << "error:out of range";
    QTest::newRow("zero span") << two + "g:addWidget(Widget(), 0, 0, 0, 1)"
                               << "error:out of range";
    // Spans below 1 are refused, with one exception: -1 means up to the last row or column, as the
    // row "span to the end" uses it.
    QTest::newRow("negative span") << two + "g:addLayout(VBoxLayout(), 0, 0, 1, -2)"
                                   << "error:out of range";
    QTest::newRow("negative read") << two + "x = g:columnStretch(-3)"
                                   << "error:out of range";
    QTest::newRow("span to the end") << two + "g:addWidget(Widget(), 2, 0, -1, -1) x = g.rowCount"
                                     << "3";
    // Reading beyond the grid gives 0 instead of raising. The string is the stretch of row 5 (0),
    // of row 1 (4) and the minimum height of row 9 (0).
    QTest::newRow("read past the rows") << two
            + "g:setRowStretch(1, 4) x = g:rowStretch(5) .. "
              "g:rowStretch(1) .. g:rowMinimumHeight(9)"
                                        << "040";
    // An empty rectangle stands for a cell that does not exist, so its width and height read 0 and
    // 0.
    QTest::newRow("cell rect past the grid") << two + "r = g:cellRect(7, 7) x = r.width .. r.height"
                                             << "00";
    // Index 10000 is still accepted, and as rows count from 0 the grid then has 10001 of them.
    QTest::newRow("bound itself") << two + "g:setRowMinimumHeight(10000, 1) x = g.rowCount"
                                  << "10001";
    QTest::newRow("huge form row") << "f = FormLayout() f:setItem(100000000, 1, Widget())"
                                   << "error:out of range";
    // A form has three roles, 0 to 2: label, field and spanning. 3 is the first number past them.
    QTest::newRow("bad form role") << "f = FormLayout() f:setItem(0, 3, Widget())"
                                   << "error:out of range";
    QTest::newRow("box direction") << "b = BoxLayout(99)"
                                   << "error:out of range";
    QTest::newRow("negative box direction") << "b = BoxLayout(-1, Widget())"
                                            << "error:out of range";
    QTest::newRow("box direction in range") << "b = BoxLayout(3, Widget()) x = 'ok'"
                                            << "ok";
    QTest::newRow("spacer policy") << "sp = SpacerItem(1, 2, 99)"
                                   << "error:out of range";
    QTest::newRow("changed spacer policy") << "sp = SpacerItem(1, 2) sp:changeSize(1, 2, 0, 99)"
                                           << "error:out of range";
    QTest::newRow("stacking mode") << "s = StackedLayout() s.stackingMode = 5"
                                   << "error:out of range";
    QTest::newRow("row wrap policy") << "f = FormLayout() f.rowWrapPolicy = 9"
                                     << "error:out of range";
    // Writing to row 2 of an empty form creates rows 0 and 1 too, so the count is 3.
    QTest::newRow("form row in range")
        << "f = FormLayout() f:setItem(2, 1, Widget()) x = f.rowCount"
        << "3";
}

void TestLuaLayout::gridAndFormNumbers()
{
    QFETCH(QString, code);
    QFETCH(QString, result);
    Script s;
    const QString error = s.run(code);
    // The prefix says that the call has to fail. The six characters of "error:" are cut off, and
    // the rest must appear in the message.
    if (result.startsWith("error:")) {
        QVERIFY2(error.contains(result.mid(6)), qPrintable(error));
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(s.text("x"), result);
    }
}

// Uses the program's own registration instead of the list in Script. A class registered ahead of
// its base, or left out, would show up as one of these constructors or properties failing.
void TestLuaLayout::registeredInOrder()
{
    LuaFixture s;
    register_classes(s.L);
    QCOMPARE(s.run("w = Widget() w.layout = VBoxLayout{ Widget(), HBoxLayout{ Widget() }, '1,2' } "
                   "s = StackedLayout{ Widget() } g = GridLayout{ { Widget() } } "
                   "f = FormLayout{ { 'a', Widget() } } sp = SpacerItem(1, 2, 0, 0) "
                   "b = BoxLayout(0) b{ spacing = 3 } assert(b.spacing == 3) "
                   "assert(w.layout.layoutStrech == '1,2,') "
                   "class 'Mine' (Layout) function Mine:__init() Layout.__init(self) end "
                   "m = Mine()"),
        QString());
}

void TestLuaLayout::windowsKeepToASizeAScreenShows_data()
{
    QTest::addColumn<QString>("change"); // Lua that asks the shown window `w` to grow
    // 2147483647 is the largest int, set as a minimum, which the toolkit would otherwise apply as
    // the window's size.
    QTest::newRow("minimum height") << "w.minimumHeight = 2147483647";
    QTest::newRow("minimum width") << "w.minimumWidth = 2147483647";
    QTest::newRow("resized") << "w:resize(2000000000, 2000000000)";
    QTest::newRow("resized tall") << "w:resize(100, 2147483)";
    // A style draws some widgets whole into a buffer of their size at each
    // paint, inside a window of any size.
    QTest::newRow("a combo box in it, minimum width")
        << "c = ComboBox(w) c.minimumWidth = 2147483647 c:show() assert(c.width <= " +
           QString::number(lq_window_size_cap) + ", c.width)";
    QTest::newRow("a combo box in its layout, minimum width")
        << "w.layout = VBoxLayout() c = ComboBox() w.layout:addWidget(c)\n"
           "c.minimumWidth = 2147483647 c:show() assert(c.width <= " +
           QString::number(lq_window_size_cap) + ", c.width)";
    // 16777215 is QWIDGETSIZE_MAX, the largest size the toolkit itself allows a widget. The cap
    // therefore has to lie below the toolkit's own limit.
    QTest::newRow("a button in it, resized")
        << "b = PushButton('b', w) b:show() b:resize(16777215, 16777215) assert(b.width <= " +
           QString::number(lq_window_size_cap) + ", b.width)";
}

// A window as large as a script asks would have the toolkit allocate its
// drawing buffer of gigabytes at its next paint, and so would a widget a
// script made that the style draws whole: each keeps to a size a screen
// shows, and paints.
void TestLuaLayout::windowsKeepToASizeAScreenShows()
{
    QFETCH(QString, change);
    LuaFixture s;
    register_classes(s.L);
    // The window is shown at an ordinary size first, so each row makes a living window grow.
    QCOMPARE(s.run("w = Widget() w:resize(200, 100) w:show()"), QString());
    QCoreApplication::processEvents();
    QCOMPARE(s.run(change), QString());
    const QString cap = QString::number(lq_window_size_cap);
    QCOMPARE(s.run("assert(w.width <= " + cap + " and w.height <= " + cap
                 + ", w.width .. 'x' .. w.height)"),
        QString());
    QCoreApplication::processEvents();
    // The size read earlier proves only half of it: the drawing buffer is needed at the paint, so
    // the window is made to paint at once.
    QCOMPARE(s.run("w:repaint() assert(w.width > 0 and w.height > 0)"), QString());
}

void TestLuaLayout::programsWindowsKeepTheirSizes_data()
{
    QTest::addColumn<bool>("lent"); // the script has the program's window as `p`
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("adopt"); // the program puts the script's `l` into its window
    QTest::addColumn<bool>("capped");
    // The script resizes a widget of its own and has nothing to do with the program's window,
    // which the test itself enlarges below.
    QTest::newRow("never the script's") << false << "l = Widget() l:resize(9000, 100)" << false << false;
    QTest::newRow("resized by the script") << true << "p:resize(9000, 200)" << false << true;
    QTest::newRow("its minimum set by the script") << true << "p.minimumWidth = 9000" << false << true;
    // The program puts the script's label into its layout, and the label's minimum width pushes
    // the window to grow. A script had a hand in the size, so the cap applies.
    QTest::newRow("holding the script's widget")
        << false << "l = Label('x') l.minimumWidth = 9000" << true << true;
}

// The cap guards against a script's sizes, not the program's: a window the
// program made keeps the size it asks for, while a state is open and after
// it closes, unless a script had a hand in it.
void TestLuaLayout::programsWindowsKeepTheirSizes()
{
    QFETCH(bool, lent);
    QFETCH(QString, code);
    QFETCH(bool, adopt);
    QFETCH(bool, capped);
    // The window is declared outside the block with the Lua state, so it can be checked again
    // after that state has closed.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int cap = lq_window_size_cap;
    {
        LuaFixture s;
        register_classes(s.L);
        if (lent) {
            lq_detail::push_object<QObject>(s.L, &window);
            lua_setglobal(s.L, "p");
        }
        QCOMPARE(s.run(code), QString());
        if (adopt)
            layout->addWidget(s.object<QWidget>("l"));
        // Only where the script has not touched the window does the program ask for 9000, which is
        // more than the cap allows a script.
        if (!lent && !adopt)
            window.resize(9000, 300);
        QCoreApplication::processEvents();
        // Compares two truth values: the width is exactly the cap when the row expects it, and is
        // not when it does not. The same goes for the maximum width, through which the cap shows.
        QCOMPARE(window.width() == cap, capped);
        QCOMPARE(window.maximumWidth() == cap, capped);
        // A capped window has nothing further to prove. What follows is for a window that must
        // keep the size the program gave it.
        if (capped)
            return;
        QCOMPARE(window.size(), QSize(9000, 300));
    }
    window.resize(9500, 300);
    QCoreApplication::processEvents();
    QCOMPARE(window.size(), QSize(9500, 300));
    // The toolkit's default maximum is still in place, so no limit was left behind on a window
    // that scripts never touched.
    QCOMPARE(window.maximumWidth(), QWIDGETSIZE_MAX);
}

// A hidden window is told of its size once, as it is rendered or shown; a
// size its Resize filter gives it then is never told again, yet it is the
// size the window is shown at: the cap holds for it too.
void TestLuaLayout::sizeSetWhileItsResizeIsToldIsCapped()
{
    LuaFixture s;
    register_classes(s.L);
    // Type 14 is the Resize event. Rendering the hidden window into the image has it told of its
    // size, and the filter answers by setting a huge minimum height. `done` lets it do so once, as
    // the new size could bring another Resize.
    QCOMPARE(s.run("w = Widget() w:resize(100, 100) img = Image(10, 10, 5) done = false\n"
                   "w.eventFilter = function(o, e)\n"
                   "  if e.type == 14 and not done then done = true o.minH = 2147483647 end\n"
                   "end\n"
                   "w:render(img) w:show()"),
        QString());
    QCoreApplication::processEvents();
    QWidget* window = s.object<QWidget>("w");
    // Without this check the test would also pass if the filter had never seen the event.
    QCOMPARE(s.shown("done"), QString("true"));
    QVERIFY2(window->height() <= lq_window_size_cap, qPrintable(QString::number(window->height())));
    s.close();
}

// The class is declared in a source file, so the moc output has to be included after it to supply
// its meta-object.
TQ_EDITOR_TEST_MAIN(TestLuaLayout)
#include "tst_lualayout.moc"
