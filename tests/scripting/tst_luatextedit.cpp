// Labels, scroll areas, text edits and line edits for scripts: constructors
// and table keys, signal properties, the rich-text members (search, zoom,
// selection, the colour walk) and the widgets a scroll area takes over.
#include "editormain.h"
#include "luafixture.h"
#include "scripting/lua_qdialog.h"
#include "scripting/lua_qevent.h"
#include "scripting/lua_qobject.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_qslider.h"
#include "scripting/lua_qslot.h"
#include "scripting/lua_qtextedit.h"
#include "scripting/script.h"
#include "waits.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Fixture whose Lua state knows the widget classes these tests use. From the way the tests read
// it, run() gives the error text, empty when the chunk went through, and shown() gives what
// tostring makes of an expression's value, with nil shown as "nil:". The tests make a new one for
// themselves, so Lua globals do not pass from one to the next.
class Script : public LuaFixture
{
public:
    Script()
    {
        // Base classes go in ahead of the classes built on them: object, widget and frame before
        // label and scroll area, the abstract slider before the scroll bar, the scroll area before
        // the two text edits. luabind needs a base registered before a class that names it, so a
        // new class belongs below its bases.
        add(lqobject());
        add(lqwidget());
        add(lqevent());
        add(lqframe());
        add(lqabstractslider());
        add(lqscrollbar());
        add(lqpoint());
        add(lqrect());
        add(lqsize());
        add(lqcolor());
        add(lqfont());
        add(lqmargins());
        add(lqlabel());
        add(lqabstractscrollarea());
        add(lqtextedit());
        add(lqplaintextedit());
        add(lqlineedit());
        add(lqdialog());
        add(lqprogressdialog());
        add(lqslot_globals());
    }
    // Makes `object` the global `name` as a value that does not own it.
    void setGlobal(const char* name, QObject* object)
    {
        lq_detail::push_object<QObject>(L, object);
        lua_setglobal(L, name);
    }
    // Evaluates the expression and gives the widget behind its value, or null when that widget is
    // not a W. The pointer does not keep the widget alive. Pass the name of a global or a part
    // such as "a.viewport"; with an expression that makes a widget, nothing would hold it from the
    // script's collector afterwards.
    template<class W = QWidget> W* widget(const QString& expression)
    {
        return qobject_cast<W*>(luabind::object_cast<QWidget*>(eval(expression)));
    }
};

// 300 lines, each closed by a newline, which makes 301 blocks with an empty last one. That is far
// more than the 100 pixel high edits of these tests can show, so their vertical bar must get a
// range above zero.
QString longText()
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line %1 of a text long enough to scroll\n").arg(i);
    return text;
}

} // namespace

// Qt Test runs the private slots in this order, and a slot whose name ends in _data fills the rows
// for the test of the same name. A further case of an existing test is therefore a new row there
// and needs no new slot.
class TestLuaTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void expressions_data();
    void expressions();
    void keysOfEachClass();
    void hostRegistersTheTextWidgets();
    void scrollBarPolicyKeepsTheBarShown();
    void pixmapOfALabel();

    void labelLinkSignals();
    void lineEditSignals();
    void textEditSignals();
    void textChangedWhileTheToolkitClearsIt_data();
    void textChangedWhileTheToolkitClearsIt();
    void connectionsToItsOwnSlotsStop_data();
    void connectionsToItsOwnSlotsStop();
    void handlerReadsItsOwnChange();

    void richAndPlainText();
    void findIgnoresCaseAndStopsAtTheEnd();
    void zoomByPoints();
    void pasteWithoutFormats_data();
    void pasteWithoutFormats();
    void lookColor_data();
    void lookColor();
    void lookColorLeavesTheEditAlone();
    void lookColorErrorReachesTheScript();
    void lookColorStopsWhenTheEditGoes();
    void contextMenuIsDeletedBeforeTheError();

    void tableMadeWidgetGoesOnceWithItsParent_data();
    void tableMadeWidgetGoesOnceWithItsParent();
    void scrollBarBelongsToTheArea();
    void areaOutlivingTheStateKeepsWhatItTook();
    void scrollBarIsNotMovedOrGivenTwice();
    void givenPartStaysGuarded_data();
    void givenPartStaysGuarded();
    void partReplacedInsideTheToolkitsCall_data();
    void partReplacedInsideTheToolkitsCall();
    void partLeftIsReplacedOutsideFinalisers_data();
    void partLeftIsReplacedOutsideFinalisers();
    void partWaitingForItsAreaGoesWithTheState_data();
    void partWaitingForItsAreaGoesWithTheState();
};

// Each row is a Lua expression and what tostring makes of its value; "!" and
// a text expect an error holding that text.
void TestLuaTextEdit::expressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, const char* e, const char* v) {
        QTest::newRow(name) << QString::fromLatin1(e) << QString::fromLatin1(v);
    };
    // Label
    row("label table", "(function() local l = Label{ text = 'x', wordWrap = true, TITLE = 't' }"
                       " return l.text .. tostring(l.wordWrap) .. l.windowTitle end)()",
        "xtruet");
    // A value of the wrong type for a key is passed over without an error: the 5 is not turned
    // into the text "5" and the label stays empty.
    row("number for text key", "Label{ text = 5 }.text", "");
    // Keys of a constructor table match in either case; the row below shows that a property read
    // from the object does not, where TEXT is simply unknown and gives nil.
    row("key in upper case", "Label{ TEXT = 'y', MARGIN = 3 }.text .. Label{ MARGIN = 3 }.margin",
        "y3");
    row("property in upper case", "Label('z').TEXT", "nil:");
    row("text constructor", "Label('z').text", "z");
    // Lua would turn a number into a string by itself where a string is wanted. Here it does not
    // count as text, and the constructor still accepts it and makes an empty label.
    row("number argument", "Label(5).text", "");
    row("nil argument", "Label(nil).text", "");
    row("widget argument makes no child", "Label(Widget()).parent", "nil:");
    row("text and parent",
        "(function() local w = Widget() return Label('a', w).parent == w end)()", "true");
    row("text and nil parent", "Label('a', nil).text", "a");
    row("setNum integer", "(function() local l = Label() l:setNum(5) return l.text end)()", "5");
    row("setNum fraction", "(function() local l = Label() l:setNum(2.5) return l.text end)()",
        "2.5");
    // The number is formatted with six significant digits, as Qt does for a double by default.
    // 10000000 needs eight, so it comes out in exponent form, while 5 and 2.5 above fit as they
    // are.
    row("setNum large", "(function() local l = Label() l:setNum(1e7) return l.text end)()",
        "1e+07");
    // 77 is no member of Qt's text format enumeration. The setter casts the number without a range
    // check and the getter hands the same number back.
    row("text format unchecked",
        "(function() local l = Label() l.textFormat = 77 return l.textFormat end)()", "77");
    row("no pixmap", "Label().pixmap", "nil:");
    row("setPixmap has no pixmap", "Label():setPixmap(5)", "!No matching overload");
    // An unknown key in the table raises nothing and has no effect. The buddy can be set as a
    // property only, which the next row does.
    row("buddy is no key", "Label{ buddy = Widget() }.buddy", "nil:");
    row("buddy property",
        "(function() local l, w = Label(), Widget() l.buddy = w return l.buddy == w end)()",
        "true");
    row("setText wants text", "Label():setText(5)", "!No matching overload");
    // Frame and AbstractScrollArea
    row("frame table", "Frame{ enabled = false }.enabled", "false");
    row("frame flags form", "Frame(Widget(), 0)", "!No matching overload");
    // Calling an existing object with a table sets its properties, and the area gets that from its
    // frame base. Calling the class with a table is a different thing, which the row after this
    // one expects to fail for the area.
    row("area call is the frame's",
        "(function() local a = AbstractScrollArea() a{ enabled = false } return a.enabled end)()",
        "false");
    row("area has no table constructor", "AbstractScrollArea{ enabled = false }",
        "!No matching overload");
    row("area parent",
        "(function() local w = Widget() return AbstractScrollArea(w).parent == w end)()", "true");
    row("maximumViewportSize is read-only",
        "(function() AbstractScrollArea().maximumViewportSize = Size(1, 1) end)()", "!read only");
    row("maximumViewportSize",
        "(function() local s = AbstractScrollArea().maximumViewportSize return s.w >= 0 end)()",
        "true");
    row("alignment has no form", "AbstractScrollArea():addScrollBarWidget(Widget(), 1)",
        "!No matching overload");
    row("horizontal policy",
        "(function() local a = AbstractScrollArea() a.horizontalScrollBarPolicy = 1"
        " return a.horizontalScrollBarPolicy end)()",
        "1");
    row("corner widget", "AbstractScrollArea().cornerWidget", "nil:");
    row("viewport", "AbstractScrollArea().viewport ~= nil", "true");
    row("bar of no widget", "(function() AbstractScrollArea().verticalScrollBar = 5 end)()",
        "!verticalScrollBar takes");
    // TextEdit
    row("text edit text is plain", "TextEdit{ text = '<b>x</b>' }.text", "<b>x</b>");
    // The constructor reads its string as rich text, so the tags become formatting and only "x" is
    // left. The text key in the row above stores the same string literally, tags included. The two
    // must not be merged into one setter.
    row("text edit constructor takes html", "TextEdit('<b>x</b>').text", "x");
    row("text edit html key", "TextEdit{ html = '<i>y</i>' }.plainText", "y");
    row("text edit text and parent",
        "(function() local w = Widget() local e = TextEdit('t', w)"
        " return e.text .. tostring(e.parent == w) end)()",
        "ttrue");
    row("plain edit text and parent",
        "(function() local w = Widget() local e = PlainTextEdit('t', w)"
        " return e.plainText .. tostring(e.parent == w) end)()",
        "ttrue");
    row("text edit number argument", "TextEdit(5).text", "");
    row("tab stop width", "(function() local e = TextEdit() e.tabStopWidth = 33"
                          " return e.tabStopWidth end)()",
        "33");
    row("line wrap mode", "TextEdit{ lineWrapMode = 0 }.lineWrapMode", "0");
    row("word wrap mode", "TextEdit{ wordWrapMode = 1 }.wordWrapMode", "1");
    row("italic wants a boolean", "TextEdit():setFontItalic(1)", "!No matching overload");
    row("colour wants a Color", "TextEdit():setTextColor('red')", "!No matching overload");
    // The colour applies to text inserted after the call, so the inserted "r" carries it, and the
    // edit's HTML spells Color(255, 0, 0) as #ff0000.
    row("text colour", "(function() local e = TextEdit() e:setTextColor(Color(255, 0, 0))"
                       " e:insertPlainText('r') return e.html:find('#ff0000') ~= nil end)()",
        "true");
    row("find flags have no form", "TextEdit():find('x', 1)", "!No matching overload");
    row("selected text is read-only", "(function() TextEdit().selectedText = 'x' end)()",
        "!read only");
    row("no selection", "TextEdit('abc').selectedText", "");
    // PlainTextEdit
    row("plain edit has no text key", "PlainTextEdit{ text = 'a' }.plainText", "");
    row("plain edit plainText key", "PlainTextEdit{ plainText = 'a' }.plainText", "a");
    row("plain edit has no text property", "PlainTextEdit('a').text", "nil:");
    // "a" is one block and the appended "b" starts a second, so the count is 2.
    row("plain edit append", "(function() local e = PlainTextEdit('a') e:append('b')"
                             " return e.blockCount end)()",
        "2");
    row("block count is read-only", "(function() PlainTextEdit().blockCount = 3 end)()",
        "!read only");
    row("can paste is read-only", "(function() PlainTextEdit().canPaste = true end)()",
        "!read only");
    row("plain tab stop width", "PlainTextEdit{ tabStopWidth = 40 }.tabStopWidth", "40");
    row("maximum block count", "PlainTextEdit{ maximumBlockCount = 7 }.maximumBlockCount", "7");
    // LineEdit
    row("line edit text", "LineEdit('a').text", "a");
    row("line edit number argument", "LineEdit(5).text", "");
    row("line edit text and parent",
        "(function() local w = Widget() return LineEdit('a', w).parent == w end)()", "true");
    // The name modified is a key of the line edit's map and of the widget's map as well. The table
    // constructor applies both, which sets the line edit's own flag and windowModified together.
    row("line edit modified in both maps",
        "(function() local e = LineEdit{ modified = true }"
        " return tostring(e.modified) .. tostring(e.windowModified) end)()",
        "truetrue");
    row("line edit setText wants text", "LineEdit():setText(5)", "!No matching overload");
    row("line edit nothing selected",
        "(function() local e = LineEdit('abc') return e.selectedText .. tostring(e.hasSelectedText)"
        " end)()",
        "false");
    row("line edit selection", "(function() local e = LineEdit('abc') e:selectAll()"
                               " return e.selectedText .. tostring(e.hasSelectedText) end)()",
        "abctrue");
    row("hasSelectedText is read-only", "(function() LineEdit().hasSelectedText = true end)()",
        "!read only");
    // The echo mode changes what the field draws; the text property still hands the script the
    // real characters, "pw" after the mode's 2.
    row("password mode", "(function() local e = LineEdit{ echoMode = 2, text = 'pw' }"
                         " return e.echoMode .. e.text end)()",
        "2pw");
    row("placeholder", "LineEdit{ placeholderText = 'p', inputMask = '' }.placeholderText", "p");
}

void TestLuaTextEdit::expressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    Script s;
    // For "!read only" the part after the mark, "read only", is looked up in the error text. A
    // bare expression is no Lua statement, so it is assigned to a throwaway local to make it run.
    // An expression that raises nothing gives an empty error text and fails the comparison.
    if (expected.startsWith('!')) {
        QCOMPARE(s.run("local _ = " + expression).contains(expected.mid(1)), true);
        return;
    }
    QCOMPARE(s.shown(expression), expected);
}

void TestLuaTextEdit::keysOfEachClass()
{
    Script s; // registration fills the maps
    // Works for each of the maps by taking the first member of their entries. The sort, which
    // ignores case, makes the result independent of the map's own order, so the lists below must
    // be kept in that order too.
    auto keys = [](const auto& map) {
        QStringList names;
        for (const auto& entry : map)
            names << entry.first;
        names.sort(Qt::CaseInsensitive);
        return names.join(' ');
    };
    // These lists are the full set of keys a table constructor takes from the class's own map.
    // Keys inherited from the widget, such as title or enabled, are not in them. Adding or
    // dropping a key in the class means changing the list here, and for labels and line edits the
    // sizes in the next test.
    QCOMPARE(keys(lqlabel_set_map),
        QStringLiteral("indent linkActivated linkHovered margin openExternalLinks scaledContents "
                       "text textFormat wordWrap"));
    QCOMPARE(keys(lqtextedit_set_map),
        QStringLiteral("copyAvailable cursorPositionChanged cursorWidth documentTitle html "
                       "lineWrapMode overwriteMode plainText readOnly redoAvailable "
                       "selectionChanged tabChangesFocus tabStopWidth text textChanged "
                       "undoAvailable undoRedoEnabled wordWrapMode"));
    QCOMPARE(keys(lqplaintextedit_set_map),
        QStringLiteral("backgroundVisible blockCountChanged centerOnScroll copyAvailable "
                       "cursorPositionChanged cursorWidth documentTitle lineWrapMode "
                       "maximumBlockCount overwriteMode plainText readOnly redoAvailable "
                       "selectionChanged tabChangesFocus tabStopWidth textChanged undoAvailable "
                       "undoRedoEnabled wordWrapMode"));
    QCOMPARE(keys(lqlineedit_set_map),
        QStringLiteral("cursorPositionChanged echoMode editingFinished inputMask modified "
                       "placeholderText readOnly returnPressed selectionChanged text textChanged "
                       "textEdited"));
}

void TestLuaTextEdit::hostRegistersTheTextWidgets()
{
    {
        // Makes and destroys one host before the one under test. The maps live outside the host,
        // so the second registration meets maps that are already filled; the two sizes below are
        // the number of keys listed in the test above, which shows that nothing was added twice or
        // lost.
        QScript first;
    }
    QScript s;
    QCOMPARE(int(lqlabel_set_map.size()), 9);
    QCOMPARE(int(lqlineedit_set_map.size()), 12);
    // Each class reaches the members of its bases, Frame's call included.
    s.fromString("local a = AbstractScrollArea() a{ title = 'a' }\n"
                 "local t = TextEdit{ text = 'x', title = 't' }\n"
                 "return table.concat({ Label{ text = 'l' }.text, a.windowTitle, t.windowTitle,"
                 " tostring(t.viewport ~= nil), PlainTextEdit{ plainText = 'p' }.plainText,"
                 " LineEdit{ text = 'e' }.text, t.objectName }, ' ')");
    // The chunk's returned string arrives in errorMessage(). Seven values are joined by six
    // spaces, and the last, the unset objectName, is empty, which is why the expected text ends in
    // a space.
    QCOMPARE(s.errorMessage(), QStringLiteral("l a t true p e "));
}

void TestLuaTextEdit::scrollBarPolicyKeepsTheBarShown()
{
    Script s;
    // Policy 2 is Qt's "always on". The text is one short line that needs no scrolling, so a
    // visible bar can come from the policy alone.
    QCOMPARE(s.run("a = TextEdit{ text = 'short' } a.verticalScrollBarPolicy = 2 a:show()"),
        QString());
    auto* edit = s.widget<QTextEdit>("a");
    QVERIFY(edit);
    // isVisible() is true only once the window around the bar has been shown, so the check has to
    // come after the exposure.
    QVERIFY(QTest::qWaitForWindowExposed(edit, tq::hangMs));
    QVERIFY(edit->verticalScrollBar()->isVisible());
    QCOMPARE(s.shown("a.verticalScrollBarPolicy"), QStringLiteral("2"));
}

void TestLuaTextEdit::pixmapOfALabel()
{
    Script s;
    QCOMPARE(s.run("l = Label()"), QString());
    QCOMPARE(s.shown("l.pixmap"), QStringLiteral("nil:"));
    // Scripts have no pixmap class: a label that has one cannot hand it over.
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    // Set from C++, since the script's own setPixmap has no form that would accept a value.
    s.widget<QLabel>("l")->setPixmap(pixmap);
    QVERIFY(s.run("local p = l.pixmap").contains("unregistered class"));
    QVERIFY(s.run("l.pixmap = 5").contains("No matching overload"));
}

void TestLuaTextEdit::labelLinkSignals()
{
    Script s;
    // Each handler writes its own letter ahead of the link, so the collected string tells which
    // function ran and in what order.
    QCOMPARE(s.run("got = '' l = Label{ linkActivated = function(u) got = got .. 'f' .. u end }"),
        QString());
    auto* label = s.widget<QLabel>("l");
    emit label->linkActivated(QStringLiteral("u"));
    QCOMPARE(s.shown("got"), QStringLiteral("fu"));
    // Assigning a second function replaces the first. After "u" the string is "fu"; the next link
    // adds "gv" alone, where two live connections would also have added "fv". The property then
    // reads back the very same function, not a wrapper.
    QCOMPARE(s.run("g = function(u) got = got .. 'g' .. u end l.linkActivated = g"), QString());
    emit label->linkActivated(QStringLiteral("v"));
    QCOMPARE(s.shown("got"), QStringLiteral("fugv"));
    QCOMPARE(s.shown("rawequal(l.linkActivated, g)"), QStringLiteral("true"));
    // A value that is no function or table connects nothing.
    QCOMPARE(s.shown("l.linkHovered"), QStringLiteral("nil:"));
    // Neither value raises and neither connects, so the signal sent below leaves the string as it
    // was.
    QCOMPARE(s.run("l.linkHovered = nil l.linkHovered = 5"), QString());
    QCOMPARE(s.shown("l.linkHovered"), QStringLiteral("nil:"));
    emit label->linkHovered(QStringLiteral("h"));
    QCOMPARE(s.shown("got"), QStringLiteral("fugv"));
}

void TestLuaTextEdit::lineEditSignals()
{
    Script s;
    QCOMPARE(s.run("changed, edited, moves = '', '', ''\n"
                   "e = LineEdit{ textChanged = function(t) changed = changed .. t .. ';' end,\n"
                   "  textEdited = function(t) edited = edited .. t .. ';' end }\n"
                   "e.text = 'a'"),
        QString());
    // The assignment from the script is a change of the text but no edit by the user: textChanged
    // reports "a", textEdited stays silent until the keys below.
    QCOMPARE(s.shown("changed"), QStringLiteral("a;"));
    QCOMPARE(s.shown("edited"), QString());
    auto* edit = s.widget<QLineEdit>("e");
    // Typing goes in at the cursor. With it behind the "a" the two keys give "ab" and then "abc",
    // and from there both signals report the same texts.
    edit->setCursorPosition(1);
    QTest::keyClicks(edit, "bc");
    QCOMPARE(s.shown("changed"), QStringLiteral("a;ab;abc;"));
    QCOMPARE(s.shown("edited"), QStringLiteral("ab;abc;"));
    QCOMPARE(
        s.run("e.cursorPositionChanged = function(old, new) moves = moves .. old .. '>' .. new end"),
        QString());
    // The three characters left the cursor at 3, so moving it to 1 reports the old position first
    // and the new one second.
    edit->setCursorPosition(1);
    QCOMPARE(s.shown("moves"), QStringLiteral("3>1"));
    // select('#', ...) counts the arguments, nils included. The result 1 therefore means one call
    // with no arguments; a second call or a stray argument would make it larger.
    QCOMPARE(s.run("n = 0 e.returnPressed = function(...) n = n + 1 + select('#', ...) end"),
        QString());
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(s.shown("n"), QStringLiteral("1"));
}

void TestLuaTextEdit::textEditSignals()
{
    Script s;
    QCOMPARE(s.run("log = ''\n"
                   "t = TextEdit()\n"
                   "t.textChanged = function(...) log = log .. 'c' .. select('#', ...) end\n"
                   "t.copyAvailable = function(yes) log = log .. 'y' .. tostring(yes) end\n"
                   "t.text = 'q'\n"
                   "t:selectAll()"),
        QString());
    // "c0" is one textChanged with no arguments for the assignment, and "ytrue" is one
    // copyAvailable(true) for the selection. Anything sent twice would show as a repeated piece.
    QCOMPARE(s.shown("log"), QStringLiteral("c0ytrue"));
    // A signal property without a handler reads as nil, even though the text has just changed, and
    // assigning nil to it is accepted and leaves it that way.
    QCOMPARE(s.shown("t.undoAvailable"), QStringLiteral("nil:"));
    QCOMPARE(s.run("t.undoAvailable = nil"), QString());
    QCOMPARE(s.shown("t.undoAvailable"), QStringLiteral("nil:"));
    // The block count after one line added to a line of text.
    QCOMPARE(s.run("counts = ''\n"
                   "p = PlainTextEdit{ plainText = 'a' }\n"
                   "p.blockCountChanged = function(n) counts = counts .. n .. ';' end\n"
                   "p:append('b')"),
        QString());
    QCOMPARE(s.shown("counts"), QStringLiteral("2;"));
}

// A log view's handlers: each key typed adds a line in bold, and the view
// starts a new page once it holds more than three lines.
const char* const logView = "e = PlainTextEdit() busy = false\n"
                            "e.textChanged = function()\n"
                            "  if busy then return end\n"
                            "  busy = true e:appendHtml('<b>typed</b>') busy = false\n"
                            "end\n";

// Builds rows of three kinds: key presses whose handlers clear the edit, a script's own emptying
// answered by a handler, and emptying that reaches the edit through a property or a connection.
// What they share is a handler that changes the text while the toolkit is still clearing it.
void TestLuaTextEdit::textChangedWhileTheToolkitClearsIt_data()
{
    QTest::addColumn<QString>("setup"); // makes `e` and its handlers
    QTest::addColumn<QString>("act"); // empty: the user presses Return twice
    QTest::addColumn<QString>("text"); // the edit's text at the end
    const QString returnKey;
    // The count falls to 1 when an edit of several lines is emptied, and the handler then makes
    // the call put in for %1. With "a" and "b" there are two blocks, so the clear sends 1 and sets
    // it off.
    const QString emptied = "e.blockCountChanged = function(n) if n == 1 then %1 end end ";
    // The view begins with one line, and a Return brings two more, its own and the handler's, so
    // the second press takes the count past three. The handler then clears, the count drops to 1,
    // and that nested signal makes the call in %1 while the clear is still running.
    const QString paged = QString(logView)
        + "e.blockCountChanged = function(n)\n"
          "  if n > 3 then e:clear() elseif n == 1 then %1 end\n"
          "end";
    QTest::newRow("plain, a page cleared on each new line, keys")
        << QString(logView) + "e.blockCountChanged = function() e:clear() end" << returnKey << "";
    // Inside a key's edit the toolkit shares the edit's cursor, so that
    // every change of the text copies it; inside a script's own clear only a
    // text set, which makes the cursor anew, hurts, and the appends there
    // show that a change that waited is still made.
    const struct {
        // Names the row, so that a failing one can be found and run by itself.
        const char* name;
        const char* call;
        const char* text;
        // True adds a second row for the same call, in which the script's e:clear() sets it off
        // instead of a key.
        bool scriptClears;
    } marks[] = {
        { "clear", "e:clear()", "", false },
        { "appendPlainText", "e:appendPlainText('page')", "page", true },
        { "appendHtml", "e:appendHtml('<i>page</i>')", "page", true },
        { "setPlainText", "e:setPlainText('page')", "page", true },
        { "plainText", "e.plainText = 'page'", "page", true },
        { "insertPlainText", "e:insertPlainText('page')", "page", false },
    };
    for (const auto& m : marks) {
        QTest::addRow("plain, a new page marked by %s, keys", m.name)
            << paged.arg(m.call) << returnKey << m.text;
        // Two blocks, "a" and "b", are cleared by the script, the handler answers the count of 1,
        // and the text it asked for has to be there once the clear is over.
        if (m.scriptClears) {
            QTest::addRow("plain, emptied and marked by %s", m.name)
                << "e = PlainTextEdit{ plainText = 'a' } e:appendPlainText('b') "
                    + emptied.arg(m.call)
                << "e:clear()" << m.text;
        }
    }
    // Both the emptying and the answer go through setProperty with the property's name, a second
    // way to the same text that has to wait in the same manner.
    QTest::newRow("plain, emptied through setProperty")
        << "e = PlainTextEdit{ plainText = 'a' } e:appendPlainText('b') "
            + emptied.arg("e:setProperty('plainText', 'page')")
        << "e:setProperty('plainText', '')"
        << "page";
    // Ties a line edit's textChanged to a slot of the edit, named in %1, so that the change is
    // made by a connection and not by a method called from Lua. The line edit starts with "x",
    // because assigning the text it already has would send no signal.
    const QString line = "f = LineEdit('x') connect(f, 'textChanged(QString)', e, '%1') ";
    QTest::newRow("plain, emptied through a connection")
        << "e = PlainTextEdit{ plainText = 'a' } e:appendPlainText('b') "
            + emptied.arg("e:setPlainText('page')") + line.arg("clear()")
        << "f.text = 'y'"
        << "page";
    // The reverse of the row above: the script clears the edit directly, and it is the handler's
    // answer that travels through the connection, from the line edit's text into setPlainText.
    QTest::newRow("plain, a connection's text set while it is emptied")
        << "e = PlainTextEdit{ plainText = 'a' } e:appendPlainText('b') "
            + emptied.arg("f.text = 'page'") + line.arg("setPlainText(QString)")
        << "e:clear()"
        << "page";
    // Setting an empty text also takes two blocks down to one, so the handler is reached without a
    // call of clear().
    QTest::newRow("plain, emptied by its text set to nothing")
        << "e = PlainTextEdit{ plainText = 'a' } e:appendPlainText('b') "
            + emptied.arg("e.plainText = 'page'")
        << "e:setPlainText('')"
        << "page";
    // A text edit sends no block count; its selection and its scroll bar
    // follow the clear as it runs.
    const QString hint = "e.%1 = function() if e.plainText == '' then %2 end end ";
    const struct {
        const char* name;
        const char* call;
        const char* text;
    } rich[] = {
        { "setPlainText", "e:setPlainText('hint')", "hint" },
        { "setHtml", "e:setHtml('<b>hint</b>')", "hint" },
        { "text", "e.text = 'hint'", "hint" },
        { "append", "e:append('hint')", "hint" },
    };
    // The selection is made before the handler is set, so what the handler answers is the loss of
    // the selection during the emptying. One row empties with clear(), the other by assigning an
    // empty html, so both ways are run with each answer.
    for (const auto& r : rich) {
        QTest::addRow("rich, its selection's end answered by %s", r.name)
            << "e = TextEdit('abc') e:selectAll() " + hint.arg("selectionChanged", r.call)
            << "e:clear()" << r.text;
        QTest::addRow("rich, copyAvailable answered by %s", r.name)
            << "e = TextEdit('abc') e:selectAll() " + hint.arg("copyAvailable", r.call)
            << "e.html = ''" << r.text;
    }
    QTest::newRow("rich, emptied through a connection")
        << "e = TextEdit('abc') e:selectAll() "
            + hint.arg("selectionChanged", "e:setPlainText('hint')")
            + line.arg("setHtml(QString)")
        << "f.text = ''"
        << "hint";
    // 200 lines in an edit 100 pixels high, scrolled to 50, give the bar a range that has to
    // shrink when the text goes. The edit must be shown for this, and the handler is attached last
    // so that filling and sizing do not set it off.
    const QString longEdit = "e = %1() e.plainText = string.rep('line\\n', 200) "
                             "e:resize(200, 100) e:show() e.verticalScrollBar.value = 50 "
                             "e.verticalScrollBar.rangeChanged = function() "
                             "if e.plainText == '' then e:setPlainText('top') end end ";
    QTest::newRow("rich, its scroll bar's range answered")
        << longEdit.arg("TextEdit") << "e:clear()"
        << "top";
    QTest::newRow("plain, its scroll bar's range answered")
        << longEdit.arg("PlainTextEdit") << "e:clear()"
        << "top";
}

// The toolkit clears a text edit's document with the list of its cursors set
// aside and sends signals meanwhile; a handler that changes the text then
// would leave the edit's cursor out of the list, or a freed one in it, and
// the document's end reads freed memory. The change waits until the clear
// is over, and the text ends as the script asked.
void TestLuaTextEdit::textChangedWhileTheToolkitClearsIt()
{
    QFETCH(QString, setup);
    QFETCH(QString, act);
    QFETCH(QString, text);
    Script s;
    QCOMPARE(s.run(setup), QString());
    // Keys need a window that is exposed and has the focus. The other rows run a piece of script
    // on an edit that need not be shown.
    if (act.isEmpty()) {
        auto* edit = s.widget("e");
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit, tq::hangMs));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        QCOMPARE(s.run(act), QString());
    }
    QCOMPARE(s.shown("e.plainText"), text);
    // Closes the state while the row is still running, and with it the edit that the script owns,
    // so the teardown of its document and cursors is part of what is tested.
    s.close();
}

// A slot that changes a text edit's text, connected to a signal its change
// sends again, runs without end in the toolkit (once the clear it waits for
// is over, still inside the connection that asked for it). The script's
// connections stop and raise instead of overflowing the stack, and the edit
// still answers.
void TestLuaTextEdit::connectionsToItsOwnSlotsStop_data()
{
    QTest::addColumn<QString>("code");
    // %1 is the class and %2 the act that starts it. The clear moves the cursor, the move sends
    // cursorPositionChanged, and the connection asks for the clear again.
    const QString own = "e = %1() connect(e, 'cursorPositionChanged()', e, 'clear()') %2";
    QTest::newRow("rich, its cursor moved to its clear") << own.arg("TextEdit", "e:clear()");
    QTest::newRow("plain, its cursor moved to its clear")
        << own.arg("PlainTextEdit", "e.plainText = ''");
    // The act first makes the same connection a second time, so one signal asks for two clears,
    // and then empties the edit through setProperty.
    QTest::newRow("rich, its cursor moved to its clear, twice")
        << own.arg("TextEdit",
               "connect(e, 'cursorPositionChanged()', e, 'clear()') e:setProperty('plainText', '')");
}

void TestLuaTextEdit::connectionsToItsOwnSlotsStop()
{
    QFETCH(QString, code);
    Script s;
    const QString error = s.run(code);
    QVERIFY2(error.contains("call one another without end"), qPrintable(error));
    // Raising must leave the edit usable: a property can still be set, and the text reads back
    // empty, so the joined string is "true" and nothing more.
    QCOMPARE(s.run("e.readOnly = true"), QString());
    QCOMPARE(s.text("tostring(e.readOnly) .. e.plainText"), QStringLiteral("true"));
}

// A handler's change of the text is made at once, a key's edit around it
// included, so its next lines read it; only inside the toolkit's clear does
// it wait, and the script reads it once the clear returns.
void TestLuaTextEdit::handlerReadsItsOwnChange()
{
    Script s;
    // The first handler answers the text "x" alone, so the change it makes itself, to "typed",
    // does not set it off again. The second answers an edit that has become empty. Both note what
    // they read straight after their own assignment.
    QCOMPARE(s.run("e = PlainTextEdit() seen = {}\n"
                   "e.textChanged = function()\n"
                   "  if e.plainText == 'x' then\n"
                   "    e.plainText = 'typed' seen[#seen + 1] = e.plainText\n"
                   "  end\n"
                   "end\n"
                   "e.blockCountChanged = function(n)\n"
                   "  if n == 1 and e.plainText == '' then\n"
                   "    e.plainText = 'empty' seen[#seen + 1] = e.plainText\n"
                   "  end\n"
                   "end"),
        QString());
    auto* edit = s.widget("e");
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(edit, tq::hangMs));
    edit->setFocus();
    // The key makes the text "x", the handler replaces it with "typed" and reads that back at
    // once, still inside the key's edit.
    QTest::keyClick(edit, Qt::Key_X);
    QCOMPARE(s.shown("table.concat(seen, ';')"), QStringLiteral("typed"));
    // Clearing two lines sends a count of 1 with the text empty. The assignment of "empty" has to
    // wait there, so the read after it still gives an empty string and the list becomes "typed"
    // and "", joined as "typed;". Once clear() has returned, the same script reads "empty".
    QCOMPARE(s.run("e.plainText = 'a\\nb' e:clear() after = e.plainText"), QString());
    QCOMPARE(s.shown("table.concat(seen, ';')"), QStringLiteral("typed;"));
    QCOMPARE(s.shown("after"), QStringLiteral("empty"));
    s.close();
}

void TestLuaTextEdit::richAndPlainText()
{
    Script s;
    QCOMPARE(s.run("t = TextEdit() t.text = '<b>x</b>'"), QString());
    auto* edit = s.widget<QTextEdit>("t");
    QCOMPARE(edit->toPlainText(), QStringLiteral("<b>x</b>"));
    // setText recognises the tags and makes rich text of them, unlike the text property just used.
    // Both getters then give the bare "x".
    QCOMPARE(s.run("t:setText('<b>x</b>')"), QString());
    QCOMPARE(s.shown("t.text .. t.plainText"), QStringLiteral("xx"));
    // charFormat() describes the character before the cursor. Position 1 is behind the "x", so
    // this reads the weight of that letter and not the format at the start of the block.
    QTextCursor c(edit->document());
    c.setPosition(1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    // A selection over two lines has the paragraph separator, which is no
    // Latin-1 character.
    QCOMPARE(s.run("t.text = 'ab\\ncd' t:selectAll()"), QString());
    QCOMPARE(s.shown("t.selectedText"), QStringLiteral("ab?cd"));
    QCOMPARE(s.shown("(function() local p = PlainTextEdit('ab') p:appendPlainText('cd')"
                    " p:selectAll() return p.selectedText end)()"),
        QStringLiteral("ab?cd"));
}

void TestLuaTextEdit::findIgnoresCaseAndStopsAtTheEnd()
{
    Script s;
    // The two matches are at 1 and 3. The search begins at the cursor, so the first call selects
    // 1, the second goes on to 3, and the third finds nothing, does not start again at the top and
    // leaves the selection at 3.
    QCOMPARE(s.run("t = TextEdit{ text = 'axbx' }"), QString());
    QCOMPARE(s.shown("t:find('X')"), QStringLiteral("true"));
    QCOMPARE(s.shown("t.selectedText"), QStringLiteral("x"));
    QCOMPARE(s.widget<QTextEdit>("t")->textCursor().selectionStart(), 1);
    QCOMPARE(s.shown("t:find('X')"), QStringLiteral("true"));
    QCOMPARE(s.shown("t:find('X')"), QStringLiteral("false"));
    QCOMPARE(s.widget<QTextEdit>("t")->textCursor().selectionStart(), 3);
    QCOMPARE(s.shown("PlainTextEdit('aXb'):find('x')"), QStringLiteral("true"));
}

void TestLuaTextEdit::zoomByPoints()
{
    Script s;
    QCOMPARE(s.run("t = TextEdit{ text = 'z' }"), QString());
    auto* edit = s.widget<QTextEdit>("t");
    // The starting size depends on the platform's font, so the steps are measured from it: one in
    // gives +1, three more +4, then one and two out bring it back to +1.
    const int size = edit->font().pointSize();
    QCOMPARE(s.run("t:zoomIn()"), QString());
    QCOMPARE(edit->font().pointSize(), size + 1);
    QCOMPARE(s.run("t:zoomIn(3)"), QString());
    QCOMPARE(edit->font().pointSize(), size + 4);
    QCOMPARE(s.run("t:zoomOut() t:zoomOut(2)"), QString());
    QCOMPARE(edit->font().pointSize(), size + 1);
}

void TestLuaTextEdit::pasteWithoutFormats_data()
{
    // A Lua expression that makes the edit to paste into.
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("text"); // the property holding the edit's text
    QTest::addColumn<bool>("nobody"); // no data at all, else data without formats
    const struct {
        const char* name;
        const char* make;
        const char* text;
    } edits[] = {
        { "PlainTextEdit", "PlainTextEdit()", "plainText" },
        { "TextEdit", "TextEdit()", "text" },
        { "rich TextEdit", "TextEdit{ html = '<b></b>' }", "text" },
        { "LineEdit", "LineEdit()", "text" },
    };
    // Each edit gets two rows, since a clipboard that was cleared and one holding a data object
    // without formats are different states for the toolkit.
    for (const auto& e : edits) {
        QTest::addRow("%s, data without formats", e.name) << e.make << e.text << false;
        QTest::addRow("%s, no data", e.name) << e.make << e.text << true;
    }
}

// A desktop whose clipboard nobody owns hands over data without a single
// format, which the toolkit's text fields cannot insert: a script's paste()
// pastes nothing then, as the paste key does. Text on the clipboard still
// pastes.
void TestLuaTextEdit::pasteWithoutFormats()
{
    QFETCH(QString, make);
    QFETCH(QString, text);
    QFETCH(bool, nobody);
    Script s;
    QCOMPARE(s.run("e = " + make), QString());
    // The clipboard takes ownership of the data object set in the other branch, so nothing here
    // deletes it.
    if (nobody)
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
    // Pastes twice, so that the first paste may not leave the edit in a state that upsets the
    // second.
    QCOMPARE(s.run("e:paste() e:paste()"), QString());
    QCOMPARE(s.shown("e." + text), QString());
    // The final text is "pasted" once, which shows that the pastes before it put nothing in and
    // that paste() still works after them.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QCOMPARE(s.run("e:paste()"), QString());
    QCOMPARE(s.shown("e." + text), QStringLiteral("pasted"));
}

void TestLuaTextEdit::lookColor_data()
{
    // The expected string has one piece per call of the script's function: the run's text, a bar,
    // then red, green and blue, closed by a semicolon.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("calls");
    // An empty document still gets one call, with an empty text and the default colour, so a
    // script's function has to cope with that.
    QTest::newRow("empty") << "" << "|0,0,0;";
    QTest::newRow("one colour") << "abc" << "abc|0,0,0;";
    // The run goes on over the end of the paragraph. The separator between the lines is part of
    // the text handed over, and shows as "?" because it is no Latin-1 character.
    QTest::newRow("one colour, two lines") << "<p>ab</p><p>c</p>" << "ab?c|0,0,0;";
    QTest::newRow("red then blue")
        << "<span style='color:#ff0000'>a</span><span style='color:#0000ff'>b</span>"
        << "a|255,0,0;b|0,0,255;";
    // Runs are joined only where neighbours have the same colour. The two red parts have "cd"
    // between them, so they come as separate calls, three in all.
    QTest::newRow("red, default, red")
        << "<span style='color:#ff0000'>ab</span>cd<span style='color:#ff0000'>e</span>"
        << "ab|255,0,0;cd|0,0,0;e|255,0,0;";
    QTest::newRow("blue across lines")
        << "<p><span style='color:#0000ff'>a</span></p><p><span style='color:#0000ff'>b</span>c</p>"
        << "a?b|0,0,255;c|0,0,0;";
}

void TestLuaTextEdit::lookColor()
{
    QFETCH(QString, html);
    QFETCH(QString, calls);
    Script s;
    QCOMPARE(s.run("t = TextEdit()"), QString());
    s.widget<QTextEdit>("t")->setHtml(html);
    // The function receives the edit itself, the run's text and its colour. The first argument may
    // be another Lua value for the same widget, so the assertion accepts equality as well as
    // identity.
    QCOMPARE(s.run("calls = ''\n"
                   "t:lookColor(function(e, text, c)\n"
                   "  assert(rawequal(e, t) or e == t)\n"
                   "  calls = calls .. text .. '|' .. c.red .. ',' .. c.green .. ',' .. c.blue .. ';'\n"
                   "end)"),
        QString());
    QCOMPARE(s.shown("calls"), calls);
}

void TestLuaTextEdit::lookColorLeavesTheEditAlone()
{
    Script s;
    QCOMPARE(s.run("t = TextEdit()"), QString());
    auto* edit = s.widget<QTextEdit>("t");
    edit->setHtml("<span style='color:#ff0000'>ab</span>cd");
    QTextCursor c = edit->textCursor();
    // Selects "bc" backwards, anchor at 3 and position at 1, across the border between the red run
    // and the default one. A walk that used the edit's own cursor would lose this selection, and
    // one that restored it carelessly would swap its two ends.
    c.setPosition(3);
    c.setPosition(1, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    // The spies are made after the selection is set, so that they count only what the walk causes.
    QSignalSpy moved(edit, &QTextEdit::cursorPositionChanged);
    QSignalSpy selected(edit, &QTextEdit::selectionChanged);
    QCOMPARE(s.run("n = 0 t:lookColor(function() n = n + 1 end)"), QString());
    QCOMPARE(s.shown("n"), QStringLiteral("2"));
    QCOMPARE(edit->textCursor().anchor(), 3);
    QCOMPARE(edit->textCursor().position(), 1);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(selected.count(), 0);
}

void TestLuaTextEdit::lookColorErrorReachesTheScript()
{
    Script s;
    QCOMPARE(s.run("t = TextEdit()"), QString());
    s.widget<QTextEdit>("t")->setHtml(
        "<span style='color:#ff0000'>a</span><span style='color:#0000ff'>b</span>");
    // Two colours would mean two calls. The count of 1 shows that the error ended the walk in the
    // first, and pcall shows that it arrives as an ordinary Lua error with its message intact.
    QCOMPARE(s.run("n = 0\n"
                   "ok, err = pcall(function()\n"
                   "  t:lookColor(function() n = n + 1 error('stop here') end) end)"),
        QString());
    QCOMPARE(s.shown("ok"), QStringLiteral("false"));
    QVERIFY(s.shown("err").contains("stop here"));
    QCOMPARE(s.shown("n"), QStringLiteral("1"));
    // An argument that is no function must raise too, whatever the wording.
    QVERIFY(!s.run("t:lookColor(5)").isEmpty());
}

void TestLuaTextEdit::lookColorStopsWhenTheEditGoes()
{
    Script s;
    // The edit is a child of p, so Qt deletes it together with p even though the script still
    // holds t.
    QCOMPARE(s.run("p = Widget() t = TextEdit('', p)"), QString());
    QPointer<QTextEdit> edit = s.widget<QTextEdit>("t");
    edit->setHtml("<span style='color:#ff0000'>a</span>b<span style='color:#ff0000'>c</span>");
    // Collecting the parent deletes it with the edit while the walk goes on.
    QCOMPARE(s.run("n = 0 t:lookColor(function() n = n + 1 p = nil"
                   " collectgarbage() collectgarbage() end)"),
        QString());
    QVERIFY(edit.isNull());
    // One call and not three: nothing is read from the edit after it is gone. The script's value
    // remains and raises when used.
    QCOMPARE(s.shown("n"), QStringLiteral("1"));
    QVERIFY(s.run("t:clear()").contains("deleted"));
}

void TestLuaTextEdit::contextMenuIsDeletedBeforeTheError()
{
    Script s;
    // Counts the menus among all widgets of the application, so one left without a parent would be
    // counted too.
    auto menus = [] {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            n += qobject_cast<QMenu*>(w) != nullptr;
        return n;
    };
    const int before = menus();
    // Qt leaves a standard context menu to its caller. Scripts have no class for a menu, so
    // handing it over raises, and by then the menu must already be deleted; the count below would
    // otherwise be one higher.
    QVERIFY(s.run("PlainTextEdit('a'):createStandardContextMenu()")
                .contains("unregistered class"));
    QCOMPARE(menus(), before);
}

void TestLuaTextEdit::tableMadeWidgetGoesOnceWithItsParent_data()
{
    QTest::addColumn<QString>("make");
    QTest::newRow("label") << "Label{ text = 'x' }";
    QTest::newRow("text edit") << "TextEdit{ text = 'x' }";
    QTest::newRow("plain text edit") << "PlainTextEdit{ plainText = 'x' }";
    QTest::newRow("line edit") << "LineEdit{ text = 'x' }";
    QTest::newRow("area") << "AbstractScrollArea()";
}

void TestLuaTextEdit::tableMadeWidgetGoesOnceWithItsParent()
{
    QFETCH(QString, make);
    Script s;
    // Made from a table without a parent, the widget belongs to the script at first. Assigning the
    // parent passes it to p, and from then on it must go with p and not with its Lua value.
    QCOMPARE(s.run("p = Widget() w = " + make + " w.parent = p"), QString());
    QPointer<QWidget> child = s.widget("w");
    QVERIFY(child);
    // Deletes the parent from C++ while both Lua values still exist, which takes the child along
    // through Qt's own parentage.
    delete s.widget("p");
    QVERIFY(child.isNull());
    // Collecting now must not delete either widget again. The value of the child is still held by
    // w, and using it raises.
    QCOMPARE(s.run("collectgarbage() collectgarbage()"), QString());
    QVERIFY(s.run("w:show()").contains("deleted"));
    // Dropping both names lets the finalisers run on values whose widgets are gone. A second
    // delete would happen here.
    QCOMPARE(s.run("w = nil p = nil collectgarbage() collectgarbage()"), QString());
    s.close();
}

void TestLuaTextEdit::scrollBarBelongsToTheArea()
{
    Script s;
    QCOMPARE(s.run("a = TextEdit() b = ScrollBar() a.verticalScrollBar = b"
                   " h = ScrollBar() a.horizontalScrollBar = h"),
        QString());
    // QPointers are taken before the names are dropped, so the checks afterwards tell whether the
    // bars were really deleted.
    QPointer<QScrollBar> bar = s.widget<QScrollBar>("b");
    QPointer<QScrollBar> hbar = s.widget<QScrollBar>("h");
    // The bars now belong to the area. Losing the last Lua name must therefore leave them alive
    // and in place, which the next lines check.
    QCOMPARE(s.run("b = nil h = nil collectgarbage() collectgarbage()"), QString());
    auto* edit = s.widget<QTextEdit>("a");
    QVERIFY(bar);
    QVERIFY(hbar);
    QCOMPARE(edit->verticalScrollBar(), bar.data());
    QCOMPARE(edit->horizontalScrollBar(), hbar.data());
    // Without wrapping, the row of 500 letters is far wider than the 200 pixels given below, so
    // the horizontal bar gets a range as well as the vertical one.
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setPlainText(longText() + QString(500, 'w'));
    edit->resize(200, 100);
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(edit, tq::hangMs));
    // The range is set once the text is laid out in the shown window, so this waits for it instead
    // of reading it at once.
    TQ_TRY_VERIFY(bar->maximum() > 0);
    QVERIFY(hbar->maximum() > 0);
    QCOMPARE(s.shown("a.verticalScrollBar ~= nil"), QStringLiteral("true"));
    // The bar goes with its area.
    QCOMPARE(s.run("a = nil collectgarbage() collectgarbage()"), QString());
    QVERIFY(bar.isNull());
    QVERIFY(hbar.isNull());
}

void TestLuaTextEdit::areaOutlivingTheStateKeepsWhatItTook()
{
    // Declared outside the block of the script, so it is still there when the state has closed.
    QTextEdit edit;
    {
        Script s;
        s.setGlobal("a", &edit);
        // Gives the area three widgets made by the script and then collects. None of them has a
        // Lua name, so it is the area's ownership alone that keeps them, first through the
        // collection and then through the closing of the state.
        QCOMPARE(s.run("a.verticalScrollBar = ScrollBar() a.viewport = Widget()"
                       " a.cornerWidget = Widget() collectgarbage() collectgarbage()"),
            QString());
        s.close();
    }
    QVERIFY(edit.verticalScrollBar());
    QVERIFY(edit.cornerWidget());
    // Filling and showing the edit makes it use the bar and the viewport it took, so a part that
    // had been deleted would be touched here.
    edit.setPlainText(longText());
    edit.resize(200, 100);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit, tq::hangMs));
    TQ_TRY_VERIFY(edit.verticalScrollBar()->maximum() > 0);
}

void TestLuaTextEdit::scrollBarIsNotMovedOrGivenTwice()
{
    Script s;
    // Giving an area the bar it already has must change nothing and raise nothing.
    QCOMPARE(s.run("a = TextEdit() a.verticalScrollBar = a.verticalScrollBar"), QString());
    auto* edit = s.widget<QTextEdit>("a");
    QPointer<QScrollBar> bar = edit->verticalScrollBar();
    QVERIFY(bar);
    // A bar in use by one area is refused by another. Otherwise two areas would hold the same bar,
    // and collecting the second would take it from the first.
    QVERIFY(s.run("other = TextEdit() other.verticalScrollBar = a.verticalScrollBar")
                .contains("cannot be given to another"));
    QCOMPARE(s.run("other = nil collectgarbage() collectgarbage()"), QString());
    QCOMPARE(edit->verticalScrollBar(), bar.data());
    // Qt keeps a scroll bar in a small container inside the area, so the area is the bar's
    // grandparent.
    QCOMPARE(bar->parentWidget()->parentWidget(), edit);
    // Nor does an area take a bar it is inside of.
    QVERIFY(s.run("b = ScrollBar() inner = TextEdit() inner.parent = b inner.verticalScrollBar = b")
                .contains("cannot be given to itself or to a widget inside it"));
    // After the refusal the edit is still inside the bar, which is its window because the bar
    // itself has no parent.
    QCOMPARE(s.widget("inner")->window(), s.widget("b"));
    edit->setPlainText(longText());
    edit->resize(200, 100);
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(edit, tq::hangMs));
    TQ_TRY_VERIFY(bar->maximum() > 0);
}

void TestLuaTextEdit::givenPartStaysGuarded_data()
{
    // make builds the area and its part and may already take the area away; probe is then run and
    // must end in the given error.
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("error"); // empty when the probe runs
    const QString bar = "a = TextEdit() b = ScrollBar() a.verticalScrollBar = b ";
    QTest::newRow("bar read after its area is collected")
        << bar + "a = nil collectgarbage() collectgarbage()"
        << "return b.value"
        << "has been deleted";
    // Attribute 55 is Qt's delete-on-close, so closing the area deletes it, and the bar it was
    // given goes along.
    QTest::newRow("bar read after its area is closed")
        << "a = TextEdit() b = ScrollBar() a.horizontalScrollBar = b"
           " a:setAttribute(55, true) a:show() a:close()"
        << "return b.value"
        << "has been deleted";
    // The probe stops at the refused change of parent, so the rest of its line does not run.
    QTest::newRow("bar moved into a widget that is collected")
        << bar + "w = Widget()"
        << "b.parent = w w = nil collectgarbage() collectgarbage() a:show()"
        << "belongs to its scroll area";
    // Here it is the bar that is closed with delete-on-close. The area must have a working bar
    // again when it is shown, and the probe reads a value from it without an error.
    QTest::newRow("bar closed with delete-on-close, then the area shown")
        << bar + "b:setAttribute(55, true) b:close()"
        << "a:show() return a.verticalScrollBar.value"
        << "";
    QTest::newRow("viewport moved into a widget that is collected")
        << "a = TextEdit() b = Widget() a.viewport = b w = Widget()"
        << "b.parent = w w = nil collectgarbage() collectgarbage() a:show()"
        << "belongs to its scroll area";
}

// A widget given to a scroll area is the area's from then on, and the
// script's value of it stays guarded: it raises once the area took the widget
// along, and the area can neither lose it to another widget nor be left
// pointing at it.
void TestLuaTextEdit::givenPartStaysGuarded()
{
    QFETCH(QString, make);
    QFETCH(QString, probe);
    QFETCH(QString, error);
    Script s;
    QCOMPARE(s.run(make), QString());
    // A deletion asked for by close() is only posted. Sending these events by hand carries it out
    // before the probe, as a return to the event loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString got = s.run(probe);
    if (error.isEmpty())
        QCOMPARE(got, QString());
    else
        QVERIFY2(got.contains(error), qPrintable(got));
    // Drops w and collects it for the rows whose probe was cut short. A part that had moved into w
    // after all would be deleted here and the area below would be using it.
    QCOMPARE(s.run("w = nil collectgarbage() collectgarbage()"), QString());
    // In some rows the area is gone: a is nil in one and a value of a deleted widget in another,
    // where reading a property raises and pcall gives false. The area is shown and used only if
    // neither is the case.
    if (s.truth("a ~= nil and pcall(function() return a.toolTip end)")) {
        QPointer<QAbstractScrollArea> area = s.widget<QAbstractScrollArea>("a");
        area->resize(200, 100);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area, tq::hangMs));
        QCOMPARE(s.run("a.toolTip = 'whole' a.verticalScrollBar.value = 0"), QString());
    }
    s.close();
}

void TestLuaTextEdit::partReplacedInsideTheToolkitsCall_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("part"); // what the handler replaces, as a Lua expression
    QTest::addColumn<int>("route");
    // Local to this function, so the test below compares with the number: 0 is the scroll bar's
    // action, 1 the click.
    enum { TriggerAction, ViewportClick };
    // The bar sends actionTriggered from inside its own triggerAction() and goes on using itself
    // after the handler returns, so it must not be deleted in between.
    QTest::newRow("vertical bar by its actionTriggered")
        << "b = a.verticalScrollBar b.actionTriggered = function()"
           " a.verticalScrollBar = ScrollBar() end"
        << "a.verticalScrollBar" << int(TriggerAction);
    // The filter returns false, so after asking for a new viewport it lets the click go on to the
    // old one, which has to be still there.
    QTest::newRow("viewport by its event filter on a click")
        << "a.viewport.eventFilter = function() a.viewport = Widget() return false end"
        << "a.viewport" << int(ViewportClick);
    // The click puts the text cursor under the mouse, so the signal is sent while the toolkit is
    // still handling the press on the viewport.
    QTest::newRow("viewport by cursorPositionChanged on a click")
        << "a.cursorPositionChanged = function() a.viewport = Widget() end"
        << "a.viewport" << int(ViewportClick);
}

// The toolkit deletes the scroll bar or viewport a setter replaces. Asked
// from inside the toolkit's call on that part, the replacement waits until
// the call is over; the part replaced goes then.
void TestLuaTextEdit::partReplacedInsideTheToolkitsCall()
{
    QFETCH(QString, handler);
    QFETCH(QString, part);
    QFETCH(int, route);
    Script s;
    // The text goes into a quoted Lua string, which cannot hold a raw line break, so the line ends
    // become spaces. 400 characters are enough to fill more than an edit of 200 by 100 pixels.
    QCOMPARE(s.run("a = TextEdit() a.plainText = '" + longText().left(400).replace('\n', ' ')
                 + "'"),
        QString());
    QPointer<QTextEdit> edit = s.widget<QTextEdit>("a");
    edit->resize(200, 100);
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(edit, tq::hangMs));
    // Taken before the handler is set, so it follows the part that is about to be replaced.
    QPointer<QWidget> old = s.widget(part);
    QCOMPARE(s.run(handler), QString());
    // Both routes enter through the toolkit's own code. The click is placed at 30, 10, inside the
    // first line, so that it moves the cursor away from the start.
    if (route == 0)
        QCOMPARE(s.run("a.verticalScrollBar:triggerAction(1)"), QString());
    else
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // Both halves matter: the old part is really deleted and not just hidden, and the area has a
    // new one to answer for it.
    QVERIFY(old.isNull());
    QVERIFY(s.widget(part));
    QCOMPARE(s.run("a.toolTip = 'whole' a.verticalScrollBar.value = 1"), QString());
    // A new size makes the area lay out its bar and viewport once more, which would touch a part
    // that is gone.
    edit->resize(220, 120);
    QApplication::processEvents();
    s.close();
}

void TestLuaTextEdit::partLeftIsReplacedOutsideFinalisers_data()
{
    QTest::addColumn<QString>("leave"); // has the part of `a` deleted later
    QTest::addColumn<QString>("part");
    // Closing b with delete-on-close asks for the deletion of a part the area is still using.
    QTest::newRow("vertical bar")
        << "b = ScrollBar() a.verticalScrollBar = b b:setAttribute(55, true) b:close()"
        << "verticalScrollBar";
    QTest::newRow("viewport") << "b = Widget() a.viewport = b b:setAttribute(55, true) b:close()"
                              << "viewport";
}

// An area lets go of a part about to be deleted by replacing it once
// control is back at the event loop. A finaliser may run inside any work of the toolkit, and
// events it processes there (a modal progress dialog's value) are no return
// to the loop: the part is replaced once the script is over.
void TestLuaTextEdit::partLeftIsReplacedOutsideFinalisers()
{
    QFETCH(QString, leave);
    QFETCH(QString, part);
    Script s;
    // Qt's progress dialog processes events in setValue() when it is modal. Modality 2 and a
    // duration of 0 bring it up early, so that setting the value inside the finaliser below really
    // runs such events.
    QCOMPARE(s.run("a = TextEdit() p = ProgressDialog{ maximum = 100 } p.windowModality = 2"
                   " p.minimumDuration = 0 p.value = 1 p.value = 2 " + leave),
        QString());
    QPointer<QWidget> left = s.widget("b");
    // The area lets go of it then, to replace it later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deletion asked for has been delivered and the part is still alive: the area keeps using
    // it until a replacement is in place.
    QVERIFY(left);
    // The object made by F() is garbage at once, so the collection runs its finaliser. That sets
    // the dialog's value, which processes events, and then looks at the area's part. The part must
    // still be b there, and also when the script reads it after the collection.
    QCOMPARE(s.run("class 'F'\nfunction F:__init() end\n"
                   "function F:__finalize() p.value = 5 inside = a." + part + " == b end\n"
                   "F() collectgarbage() collectgarbage() after = a." + part + " == b"),
        QString());
    QCOMPARE(s.text("inside"), QStringLiteral("true"));
    QCOMPARE(s.text("after"), QStringLiteral("true"));
    QCOMPARE(s.run("p:close()"), QString());
    // With the script over, control is back outside Lua, so the replacement may happen: b is
    // deleted and the area has another part in its place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QVERIFY(left.isNull());
    QVERIFY(s.widget("a." + part));
    QCOMPARE(s.run("a.toolTip = 'whole' a:show() a.verticalScrollBar.value = 1"), QString());
    s.close();
}

void TestLuaTextEdit::partWaitingForItsAreaGoesWithTheState_data()
{
    QTest::addColumn<QString>("script");
    // The bar's own action asks for a new bar, so the new one cannot be put in at once and is
    // still waiting when the script ends.
    QTest::newRow("bar given by its own actionTriggered")
        << "e = TextEdit() b = ScrollBar() e.verticalScrollBar = b"
           " b.actionTriggered = function() e.verticalScrollBar = ScrollBar() end"
           " b:triggerAction(1)";
    // Setting the text moves the cursor, and the handler asks for a new viewport from inside that
    // call.
    QTest::newRow("viewport given by cursorPositionChanged")
        << "e = TextEdit() e.cursorPositionChanged = function() e.viewport = Widget() end"
           " e:setPlainText('abc')";
}

// A part given to a scroll area from inside the toolkit's call waits for the
// event loop; when the state closes first, its area goes with it and so does
// the part, instead of staying behind as a window nobody owns.
void TestLuaTextEdit::partWaitingForItsAreaGoesWithTheState()
{
    QFETCH(QString, script);
    // Other windows may exist already, so they are noted first and only new ones count at the end.
    const QWidgetList before = QApplication::topLevelWidgets();
    {
        Script s;
        QCOMPARE(s.run(script), QString());
        s.close();
    }
    // Processing events can post further deletions, so these are sent once before and once after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Collects class names, so that a failure tells what kind of widget was left behind. A waiting
    // part has no parent yet and would show up here as a window of its own.
    QStringList left;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!before.contains(w))
            left << w->metaObject()->className();
    }
    QCOMPARE(left, QStringList());
}

TQ_EDITOR_TEST_MAIN(TestLuaTextEdit)
#include "tst_luatextedit.moc"
