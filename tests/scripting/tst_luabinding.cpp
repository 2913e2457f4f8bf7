// The binding framework: setter maps filled by registration, table
// initialisers that apply only the Lua types their setters take, objects
// made from tables, indexed properties and initialisation along a class
// chain.
#include "editormain.h"
#include "luafixture.h"
#include "scripting/lua_binding.h"
#include "scripting/lua_qrect.h"
#include "scripting/lua_register.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <luabind/return_reference_to_policy.hpp>

namespace {

// Binds a small C++ class and a child of it to Lua, then checks what the table constructors do
// with each kind of value. Registration fills one setter map per class; the initialisers look up a
// table's keys in that map and call the setters whose type fits. The maps and this log outlive
// each Lua state, so they carry over from one test to the next. The log records the order in which
// setters of the two classes ran. The last tests cover the stack, errors raised in setters and the
// member kinds of the classes the host registers.
QStringList setterLog;

// A class with one setter of every kind a table may apply.
class Thing
{
public:
    virtual ~Thing() = default;

    double ratio() const { return m_ratio; }
    void setRatio(double r) { m_ratio = r; }
    int count() const { return m_count; }
    void setCount(int c)
    {
        m_count = c;
        setterLog << QStringLiteral("thing count %1").arg(c);
    }
    bool flag() const { return m_flag; }
    void setFlag(bool f) { m_flag = f; }
    QString text() const { return m_text; }
    void setText(const QString& t) { m_text = t; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a) { m_alignment = a; }
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation o) { m_orientation = o; }
    QPoint pos() const { return m_pos; }
    void setPos(const QPoint& p) { m_pos = p; }
    // An index that was never set gives an empty text and adds no entry.
    QString item(int i) const { return m_items.value(i); }
    void setItem(int i, const QString& t) { m_items[i] = t; }

    std::string anyKind; // the Lua class name of what was given for "any"

private:
    double m_ratio = 0;
    int m_count = 0;
    bool m_flag = false;
    QString m_text;
    // Left and horizontal both have the value 1, which is the '1 1' in the expected texts of
    // untouched things.
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Qt::Orientation m_orientation = Qt::Horizontal;
    QPoint m_pos;
    QMap<int, QString> m_items;
};

class ThingChild : public Thing
{
public:
    int extra() const { return m_extra; }
    void setExtra(int e)
    {
        m_extra = e;
        setterLog << QStringLiteral("child extra %1").arg(e);
    }
    // Logs without storing, so the count a child holds comes from the base setter alone.
    void setChildCount(int c) { setterLog << QStringLiteral("child count %1").arg(c); }

private:
    int m_extra = 0;
};

// Lua sees the alignment as a plain number, so the flags are turned into an int here and back in
// the setter below.
int thingAlignment(Thing* t)
{
    return enum_filter_get_value(t, &Thing::alignment);
}
void thingSetAlignment(Thing* t, int a)
{
    enum_filter_set_value<Thing, Qt::Alignment>(t, &Thing::setAlignment, a);
}
int thingOrientation(Thing* t)
{
    return int(t->orientation());
}
void thingSetOrientation(Thing* t, int o)
{
    t->setOrientation(Qt::Orientation(o));
}
// Gives back an empty object: the properties bound to it exist for their setters, and what was
// given is read from C++ instead.
luabind::object thingAny(const Thing*)
{
    return luabind::object();
}
void thingSetAny(Thing* t, const luabind::object& o)
{
    // Keeps the name of the kind, not the value: 5 leaves 'number' and Point(1, 2) leaves 'Point'.
    t->anyKind = obj_name(o);
}
// Raises a Lua error with the value as its message.
void thingSetFail(Thing*, const luabind::object& o)
{
    lua_State* L = o.interpreter();
    // lua_error takes its message from the top of the stack, so the value must be pushed first.
    o.push(L);
    lua_error(L);
}

// One map per class for the whole process. Registering the class in another Lua state writes to
// the same entries again.
setter_map<Thing> thing_set_map;
setter_map<ThingChild> thingchild_set_map;

// Serves both the table constructor and the call form on an existing object, so the two treat a
// table alike.
Thing* thing_init(Thing* obj, const luabind::object& table)
{
    return lq_general_init(obj, table, thing_set_map);
}

// Applies the whole table twice, through the base's map and then through the child's own. A key
// found in both maps therefore runs two setters, the child's last.
ThingChild* thingchild_init(ThingChild* obj, const luabind::object& table)
{
    thing_init(obj, table);
    return lq_general_init(obj, table, thingchild_set_map);
}

luabind::scope lqthing()
{
    using namespace luabind;
    // Properties added with _property go into the map and can be table keys, except the indexed
    // item, which becomes two methods. plainCount goes through luabind's own property and stays
    // out of the map. return_reference_to(_1) makes a call hand back the very object it was made
    // on.
    return myclass_<Thing>("Thing", &thing_set_map)
        .def(constructor<>())
        .def("__call", &thing_init, return_reference_to(_1))
        .def("__init", &table_init_general<Thing, &thing_init>)
        ._property("ratio", &Thing::ratio, &Thing::setRatio)
        ._property("count", &Thing::count, &Thing::setCount)
        ._property("flag", &Thing::flag, &Thing::setFlag)
        ._property("text", &Thing::text, &Thing::setText)
        ._property("alignment", &thingAlignment, &thingSetAlignment)
        ._property("orientation", &thingOrientation, &thingSetOrientation)
        ._property("pos", &Thing::pos, &Thing::setPos)
        ._property("any", &thingAny, &thingSetAny)
        ._property("fail", &thingAny, &thingSetFail)
        ._property("item", &Thing::item, &Thing::setItem)
        .luabind::class_<Thing>::property("plainCount", &Thing::count, &Thing::setCount);
}

luabind::scope lqthingchild()
{
    using namespace luabind;
    // COUNT differs from the base's count only in case, so a table key count matches an entry in
    // both maps. It reads through the base getter but writes through the child's setter.
    return myclass_<ThingChild, Thing>("ThingChild", &thingchild_set_map)
        .def(constructor<>())
        .def("__call", &thingchild_init, return_reference_to(_1))
        .def("__init", &table_init_general<ThingChild, &thingchild_init>)
        ._property("extra", &ThingChild::extra, &ThingChild::setExtra)
        ._property("COUNT", &ThingChild::count, &ThingChild::setChildCount);
}

// Registers Point, which the pos property deals in, and Thing before ThingChild, since luabind
// must know a base before a class derived from it.
class Things : public LuaFixture
{
public:
    Things()
    {
        add(lqpoint());
        add(lqthing());
        add(lqthingchild());
    }
    Thing* thing(const QString& expression)
    {
        return luabind::object_cast<Thing*>(eval(expression));
    }
};

} // namespace

class TestLuaBinding : public QObject
{
    Q_OBJECT
private slots:
    void tableAppliesMatchingTypesOnly_data();
    void tableAppliesMatchingTypesOnly();
    void registeringAgainKeepsOneEntryPerName();
    void namesDifferingInCaseAreOneKey();
    void tableAndCallShareTheInitialiser();
    void indexedPropertyIsTwoMethods();
    void everyLevelAppliesTheWholeTable();
    void initialiserLeavesTheStackAsItWas();
    void luaErrorInSetterKeepsItsMessage();
    void everyMemberOfWhatLivesInWindowsHasAKind();
};

void TestLuaBinding::tableAppliesMatchingTypesOnly_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    // The table's source is also the row's name. A plain C string ends at its first zero, so the
    // row with a zero in its text is written out by hand with its length of 27.
    auto row = [](const char* table, const char* expected) {
        QTest::newRow(table) << QString::fromLatin1(table) << QString::fromLatin1(expected);
    };
    // ratio count flag text alignment orientation pos any
    row("{}", "0 0 false '' 1 1 (0,0) -");
    row("{ ratio = 2.5 }", "2.5 0 false '' 1 1 (0,0) -");
    // Lua would turn '2.5' into a number in arithmetic; the initialiser goes by the value's own
    // type and skips it.
    row("{ ratio = '2.5' }", "0 0 false '' 1 1 (0,0) -");
    // Keys match whatever their case, so RATIO reaches ratio.
    row("{ RATIO = 1e300 }", "1e+300 0 false '' 1 1 (0,0) -");
    row("{ count = 3.9 }", "0 3 false '' 1 1 (0,0) -");
    // The fraction is cut off towards zero: -3.9 gives -3, where rounding down would give -4.
    row("{ count = -3.9 }", "0 -3 false '' 1 1 (0,0) -");
    row("{ count = '3' }", "0 0 false '' 1 1 (0,0) -");
    row("{ count = true }", "0 0 false '' 1 1 (0,0) -");
    row("{ flag = true }", "0 0 true '' 1 1 (0,0) -");
    // Only a real boolean sets flag, although Lua counts 1 as true in a condition.
    row("{ flag = 1 }", "0 0 false '' 1 1 (0,0) -");
    row("{ flag = 'true' }", "0 0 false '' 1 1 (0,0) -");
    row("{ text = 'abc' }", "0 0 false 'abc' 1 1 (0,0) -");
    row("{ text = 5 }", "0 0 false '' 1 1 (0,0) -");
    // Text crosses whole, its zero included.
    QTest::newRow("{ Text = 'a\\0b' }") << QStringLiteral("{ Text = 'a\\0b' }")
                                        << QString::fromLatin1("0 0 false 'a\0b' 1 1 (0,0) -", 27);
    // 132 is 128 + 4, two alignment flags in one number, and both must arrive.
    row("{ alignment = 132 }", "0 0 false '' 132 1 (0,0) -");
    row("{ alignment = '4' }", "0 0 false '' 1 1 (0,0) -");
    row("{ orientation = 2 }", "0 0 false '' 1 2 (0,0) -");
    // pos has an entry in the map, yet a Point given in a table leaves it at (0,0).
    row("{ pos = Point(1, 2) }", "0 0 false '' 1 1 (0,0) -");
    // A setter that takes a luabind object accepts each kind of value tried here, and a bound
    // object is named by its class.
    row("{ any = 5 }", "0 0 false '' 1 1 (0,0) number");
    row("{ any = 'x' }", "0 0 false '' 1 1 (0,0) string");
    row("{ any = {} }", "0 0 false '' 1 1 (0,0) table");
    row("{ any = Point(1, 2) }", "0 0 false '' 1 1 (0,0) Point");
    row("{ any = print }", "0 0 false '' 1 1 (0,0) function");
    // Array items, other keys and unknown names are skipped.
    row("{ 1, 2, [1.5] = 3, [true] = 4, nothing = 5, ['count '] = 6 }", "0 0 false '' 1 1 (0,0) -");
    // Registered through luabind's own property: not a key.
    row("{ plainCount = 9 }", "0 0 false '' 1 1 (0,0) -");
    // An indexed property has no entry in the map, so its name is skipped like an unknown one.
    row("{ item = 'x' }", "0 0 false '' 1 1 (0,0) -");
}

void TestLuaBinding::tableAppliesMatchingTypesOnly()
{
    QFETCH(QString, table);
    QFETCH(QString, expected);
    Things lua;
    // The table text directly after the name is Lua's short call form: Thing{ count = 3.9 }.
    const Thing* t = lua.thing("Thing" + table);
    QVERIFY2(t, qPrintable(lua.lastError));
    const QString got = QStringLiteral("%1 %2 %3 '%4' %5 %6 (%7,%8) %9")
                            .arg(t->ratio())
                            .arg(t->count())
                            .arg(t->flag() ? "true" : "false")
                            .arg(t->text())
                            .arg(int(t->alignment()))
                            .arg(int(t->orientation()))
                            .arg(t->pos().x())
                            .arg(t->pos().y())
                            .arg(t->anyKind.empty() ? "-" : t->anyKind.c_str());
    QCOMPARE(got, expected);
}

void TestLuaBinding::registeringAgainKeepsOneEntryPerName()
{
    // Every script run registers the classes again into its own state.
    for (int run = 0; run < 2; ++run) {
        // Each pass has a new state but meets the maps the previous pass filled. Equal sizes in
        // both passes show that entries are replaced and not added.
        LuaFixture lua;
        lua.add(lqpoint());
        lua.add(lqline());
        lua.add(lqrect());
        lua.add(lqsize());
        lua.add(lqmargins());
        lua.add(lqcolor());
        lua.add(lqbrush());
        lua.add(lqpen());
        lua.add(lqfont());
        lua.add(lqthing());
        QCOMPARE(lqpoint_set_map.size(), size_t(2));
        QCOMPARE(lqline_set_map.size(), size_t(2));
        QCOMPARE(lqrect_set_map.size(), size_t(15));
        QCOMPARE(lqsize_set_map.size(), size_t(4));
        QCOMPARE(lqmargins_set_map.size(), size_t(4));
        QCOMPARE(lqcolor_set_map.size(), size_t(7));
        QCOMPARE(lqbrush_set_map.size(), size_t(2));
        QCOMPARE(lqfont_set_map.size(), size_t(15));
        // Ten names are registered with _property; item is indexed and leaves no entry, which
        // makes nine.
        QCOMPARE(thing_set_map.size(), size_t(9));
        QVERIFY(lua.eval("Rect{ x = 1, y = 2, w = 3, h = 4 }").is_valid());
    }
    // The kinds as recorded.
    QCOMPARE(lqrect_set_map.at("width").type_tag, 3);
    QCOMPARE(lqrect_set_map.at("size").type_tag, 0);
    QCOMPARE(lqrect_set_map.at("size").mode, 2);
    QCOMPARE(lqcolor_set_map.at("name").type_tag, 4);
    QCOMPARE(lqfont_set_map.at("bold").type_tag, 1);
    QCOMPARE(lqfont_set_map.at("wordSpacing").type_tag, 21);
    QCOMPARE(thing_set_map.at("any").type_tag, 777);
    // Not every property of a bound class is a table key.
    QVERIFY(!lqrect_set_map.count("center"));
}

void TestLuaBinding::namesDifferingInCaseAreOneKey()
{
    // A map of its own, so the counts do not depend on other tests. No Lua state is needed: the
    // entries are recorded while the class description is built.
    setter_map<Thing> map;
    QVERIFY(map.find("TEXT") == map.end());
    myclass_<Thing>("A", &map)._property("text", &Thing::text, &Thing::setText);
    // The same name in capitals, now with an int setter in place of the text setter.
    myclass_<Thing>("B", &map)._property("TEXT", &Thing::count, &Thing::setCount);
    QCOMPARE(map.size(), size_t(1));
    const ValueSetter<Thing>& entry = map.at("Text");
    // The later registration replaced every field, the text setter included.
    QCOMPARE(entry.type_tag, 3);
    QVERIFY(entry.set_int);
    // If the old text setter survived beside the new int one, the entry would claim two types.
    QVERIFY(!entry.set_string);

    // A class without a map registers its properties and records nothing.
    myclass_<Thing>("C", nullptr)._property("text", &Thing::text, &Thing::setText);
    QCOMPARE(map.size(), size_t(1));
    QCOMPARE(ValueSetter<Thing>().mode, 0);
}

void TestLuaBinding::tableAndCallShareTheInitialiser()
{
    Things lua;
    // Calling the object with a table changes it and returns it, and calling it with 5 changes
    // nothing but still returns it. rawequal compares identity, so a copy would fail.
    QVERIFY(lua.run("t = Thing{ count = 2 }\n"
                    "u = t{ text = 'x' }\n"
                    "assert(rawequal(t, u))\n"
                    "assert(rawequal(t(5), t))\n"
                    "assert(t.count == 2 and t.text == 'x')\n"
                    "t.alignment = 4\n"
                    "assert(t.alignment == 4)\n")
                .isEmpty());
    // A Lua class derived from a bound one keeps its own name.
    QCOMPARE(lua.run("class 'Derived' (Thing)\n"
                     "function Derived:__init() Thing.__init(self) end\n"
                     "d = Derived()\n"
                     "d{ count = 3 }\n"
                     "assert(d.count == 3)\n"),
        QString());
    QCOMPARE(obj_name(lua.eval("d")), std::string("Derived"));
}

void TestLuaBinding::indexedPropertyIsTwoMethods()
{
    Things lua;
    QCOMPARE(
        lua.run(
            "t = Thing() t:setItem(2, 'two') assert(t:item(2) == 'two') assert(t:item(1) == '')"),
        QString());
    // Neither the property's name nor that of the method made from it may turn into a table key.
    QVERIFY(!thing_set_map.count("item"));
    QVERIFY(!thing_set_map.count("setItem"));
}

void TestLuaBinding::everyLevelAppliesTheWholeTable()
{
    Things lua;
    // Other tests set counts too and leave lines in the shared log.
    setterLog.clear();
    const luabind::object child = lua.eval("ThingChild{ count = 1, extra = 2 }");
    QVERIFY2(child.is_valid(), qPrintable(lua.lastError));
    // The base level first, then the class's own keys (in the table's
    // order); a name in both maps is applied by both.
    QCOMPARE(setterLog.size(), 3);
    QCOMPARE(setterLog.takeFirst(), QStringLiteral("thing count 1"));
    // Only the base's line has a fixed place. The child's two lines follow Lua's traversal order,
    // which is unspecified, so they are sorted before comparing.
    setterLog.sort();
    QCOMPARE(setterLog, QStringList({ "child count 1", "child extra 2" }));
    QCOMPARE(obj_name(child), std::string("ThingChild"));
}

void TestLuaBinding::initialiserLeavesTheStackAsItWas()
{
    Things lua;
    // eval restores the stack itself, so a difference found later comes from the initialiser.
    const int top = lua_gettop(lua.L);
    Thing t;
    lq_general_init(&t, lua.eval("{ count = 4, text = 'z' }"), thing_set_map);
    QCOMPARE(lua_gettop(lua.L), top);
    QCOMPARE(t.count(), 4);
    QCOMPARE(t.text(), QStringLiteral("z"));
    // Not a table: unchanged, nothing pushed.
    lq_general_init(&t, lua.eval("5"), thing_set_map);
    // A default-built object belongs to no Lua state, so the initialiser has to turn it away
    // before it uses the stack.
    lq_general_init(&t, luabind::object(), thing_set_map);
    QCOMPARE(lua_gettop(lua.L), top);
    QCOMPARE(t.count(), 4);
}

namespace {

Thing errorThing;

// Lets a script call the initialiser directly, with the table as argument 1. An error from a
// setter then passes through the initialiser's frame on its way to the protected call in run().
int initErrorThing(lua_State* L)
{
    lq_general_init(&errorThing, luabind::object(luabind::from_stack(L, 1)), thing_set_map);
    return 0;
}

} // namespace

void TestLuaBinding::luaErrorInSetterKeepsItsMessage()
{
    Things lua;
    lua_register(lua.L, "initErrorThing", &initErrorThing);
    // The fail setter raises the value it is given, and the text must come through intact for a
    // script's user to see what went wrong.
    const QString error = lua.run("initErrorThing({ fail = 'boom from the setter' })");
    QVERIFY2(error.contains("boom from the setter"), qPrintable(error));
}

// Every member of the classes whose objects live in windows (widgets,
// layouts, and every object's own) says what it does, and every kind
// declared names a member, or a property or slot of the toolkit's class: a
// member bound with none is refused from code the toolkit runs in the
// middle of its work.
void TestLuaBinding::everyMemberOfWhatLivesInWindowsHasAKind()
{
    LuaFixture s;
    // Both lists below depend on the full registration, so this must come first.
    register_classes(s.L);
    // The names are joined into one text, so a failure prints the members concerned and not merely
    // a count.
    QCOMPARE(lq_members_without_kind().join(", "), QString());
    QCOMPARE(lq_kinds_naming_nothing().join(", "), QString());
}

TQ_EDITOR_TEST_MAIN(TestLuaBinding)
#include "tst_luabinding.moc"
