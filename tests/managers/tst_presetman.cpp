/*
 * Checks how QPresetManager turns a preset file into filled toolbars, sized panels and placed
 * controls on a stub host, and how it picks the style sheet, icon set and colour set that go with
 * it. Each test writes presets into a temporary folder, calls apply() and reads the result from
 * the host, the manager's metrics and the global set managers. Lengths in a preset are scaled by
 * the screen's DPI, which is 120 when a test starts. Several tests apply two presets in a row to
 * show what is reset, what is kept and what is replaced.
 */
#include "filebytes.h"
#include "presethost.h"
#include "promptrecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A preset that mixes valid entries with ones that must be passed over: unknown names, repeated
// toolbars and controls, values in the wrong letter case and controls outside a usable panel. At
// 120 DPI every length is multiplied by 120/96 = 1.25 and the fraction cut off, so the extra
// metric 200,4,24 becomes 250,5,30.
const QByteArray layout = R"(<?xml version="1.0"?>
<preset extra-metric="200,4,24">
  <toolbar name="main">
    <button name="file_new"/><button name="file_open"/><separator/>
    <button name="no_such_action"/><button name="file_save"/>
  </toolbar>
  <toolbar name="extra"><button name="file_exit"/></toolbar>
  <toolbar name="definitions" iconsize="16"><separator/><button name="def_save"/></toolbar>
  <toolbar name="nowhere"><button name="file_exit"/><separator/></toolbar>
  <button name="file_exit"/>
  <toolbar name="main" iconsize="20"><button name="file_exit" iconsize="99"/></toolbar>
  <panel name="sprites" metric="180,2,20">
    <control name="spr_next" position="10,20" size="24,24" flat="true" icon="16"/>
    <control name="spr_label" position="40,20" align="center,center"/>
    <control name="spr_bar" position="0,100" orientation="vertical"/>
    <control name="spr_line" position="0,120"/>
    <control name="spr_hbar" position="1000,5"/>
    <control name="unknown"/>
    <control name="twin" position="0,200"/>
    <control name="twin" position="40,200"/>
    <other><control name="spr_nested" position="8,8"/></other>
  </panel>
  <panel name="palettes" parent="extra">
    <control name="pal_label" align="right,middle"/>
    <control name="pal_flat" flat="TRUE" icon="big"/>
    <control name="pal_vline" orientation="Horizontal"/>
  </panel>
  <panel name="ghost"><control name="spr_ghost"/></panel>
  <panel name="sprites" parent="extra"><control name="spr_wrongside"/></panel>
  <control name="spr_outside"/>
</preset>
)";

} // namespace

class TestPresetMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsPresetsByBaseName();
    void fillsToolbarsPanelsAndControls();
    void missingPresetLeavesEverythingEmpty_data();
    void missingPresetLeavesEverythingEmpty();
    void choosesSheetIconsAndColours_data();
    void choosesSheetIconsAndColours();
    void withoutControllerOnlyChooses();
    void malformedMetricsAreIgnored();
    void pageMetricsStayInForce();
    void malformedPresetKeepsWhatWasApplied();

private:
    QString presets() const { return dir->filePath("presets"); }
    // Called by the tests that need actions and controls. The others work with the host's bare
    // panels and lists.
    void fillHost();

    QTemporaryDir* dir = nullptr;
    StubHost* host = nullptr;
    QPresetManager* man = nullptr;
};

void TestPresetMan::init()
{
    dir = new QTemporaryDir;
    QDir d(dir->path());
    QVERIFY(d.mkpath("presets"));
    for (const char* set : {"Classic", "A", "B"}) {
        QVERIFY(d.mkpath(QStringLiteral("iconsets/") + set));
        QVERIFY(d.mkpath(QStringLiteral("styles/") + set));
        QVERIFY(d.mkpath("colorsets"));
        // A colour set is a single XML file, while icon sets and style sheets have a folder each.
        QVERIFY(writeFile(dir->filePath(QStringLiteral("colorsets/") + set + ".xml"), "<colors/>"));
    }
    // Runs after the set folders are written, so that the managers find them, and before the
    // preset manager, whose apply() works through the global ones.
    startSetManagers(dir->path());
    host = new StubHost;
    man = new QPresetManager(dir->path());
    man->setHost(host);
}

void TestPresetMan::cleanup()
{
    // Taken down in the reverse order of init(): the preset manager was given a pointer to the
    // host, so it goes before the host does.
    delete man;
    delete host;
    stopSetManagers();
    delete dir;
}

void TestPresetMan::fillHost()
{
    // The layout's "no_such_action" is left out on purpose, as is its control named "unknown", to
    // exercise names that cannot be resolved.
    for (const char* name : {"file_new", "file_open", "file_save", "file_exit", "def_save"})
        host->addAction(name);
    host->addControl("spr_next", QControlToolButton);
    host->addControl("spr_label", QControlLabel);
    host->addControl("spr_bar", QControlScrollBar);
    host->addControl("spr_line", QControlSeparator);
    host->addControl("spr_hbar", QControlScrollBar);
    // The extra argument gives this control a second widget, which the layout places with its
    // second entry of the same name.
    host->addControl("twin", QControlToolButton, true);
    host->addControl("spr_nested", QControlLabel);
    host->addControl("pal_label", QControlLabel);
    host->addControl("pal_flat", QControlToolButton);
    host->addControl("pal_vline", QControlSeparator);
    host->addControl("spr_ghost", QControlLabel);
    host->addControl("spr_wrongside", QControlLabel);
    host->addControl("spr_outside", QControlLabel);
    // The layout never mentions this one, so it must stay without a parent.
    host->addControl("unused", QControlLabel);
}

void TestPresetMan::listsPresetsByBaseName()
{
    QVERIFY(writeFile(presets() + "/Classic.xml", "<preset/>"));
    QVERIFY(writeFile(presets() + "/my.layout.xml", "<preset/>"));
    QVERIFY(writeFile(presets() + "/notes.txt", ""));
    QVERIFY(writeFile(presets() + "/.hidden.xml", "<preset/>"));
    QVERIFY(QDir(presets()).mkpath("folder.xml"));
    QPresetManager listed(dir->path());
    // The name ends at the first dot, so "my.layout.xml" becomes "my". The suffix is not checked,
    // which lets notes.txt in, while hidden files and folders are left out.
    QCOMPARE(listed.names, (QList<QString>{"Classic", "my", "notes"}));
    QCOMPARE(listed.count(), 3);
    QCOMPARE(listed[1], QStringLiteral("my"));
    // Before any apply, lengths are taken as written.
    QCOMPARE(listed.scaleToDPI(16), 16);
}

void TestPresetMan::fillsToolbarsPanelsAndControls()
{
    fillHost();
    QVERIFY(writeFile(presets() + "/Classic.xml", layout));
    QAction* save = host->actions.fromName("file_save");
    // Disabled beforehand, so that the later isEnabled() check shows that apply() switches it on
    // again.
    save->setEnabled(false);
    host->lists["text"]->addAction(save); // emptied first
    // The preset has no "text" toolbar. Its list must be emptied, but this size must stay at 40
    // and not fall back to the default.
    host->lists["text"]->iconSize = 40;
    QVERIFY(writeFile(dir->filePath("iconsets/Classic/Iconset.xml"),
        "<iconset><icon name=\"file_new\" file=\"new.png\"/></iconset>"));
    // The set describes file_new but not file_open, so apply() must leave this action without an
    // icon.
    host->actions.fromName("file_open")->setIcon(QIcon(dir->filePath("iconsets")));

    man->apply("Classic", QString(), QString(), QString());
    // The icon set goes on the controller's actions.
    QVERIFY(!host->actions.fromName("file_new")->icon().isNull());
    QVERIFY(host->actions.fromName("file_open")->icon().isNull());
    QCOMPARE(man->dpi, 120);

    // Panels: the default "220,0,30" scaled, and the preset's extra metric.
    QCOMPARE(host->left.minimumWidth(), 275);
    QCOMPARE(host->left.titleTop(), 0);
    // 30 * 1.25 = 37.5, cut to 37 and not rounded up.
    QCOMPARE(host->left.titleHeight(), 37);
    QCOMPARE(host->right.minimumWidth(), 250);
    QCOMPARE(host->right.titleTop(), 5);
    QCOMPARE(host->right.titleHeight(), 30);
    QCOMPARE(man->metrics["editor"].width, 275);
    QCOMPARE(man->metrics["extra"].titleHeight, 30);
    QCOMPARE(man->metrics["sprites"].width, 225);
    QCOMPARE(man->metrics["sprites"].titleTop, 2);
    QCOMPARE(man->metrics["sprites"].titleHeight, 25);
    // The two panels and the sprites page have entries. The palettes page has no metric attribute
    // and gets none.
    QCOMPARE(man->metrics.size(), 3);

    // Toolbars: buttons by action name, separators as null entries.
    auto names = [&](const QString& list) {
        QStringList out;
        for (QAction* a : host->lists[list]->items)
            out << (a ? QActionInfo::of(a)->name : QStringLiteral("|"));
        return out;
    };
    // The unknown button is dropped without leaving a gap, and the second "main" element adds
    // file_exit to the end and does not start the list afresh. The button that stands outside any
    // toolbar is not added.
    QCOMPARE(names("main"),
             (QStringList{"file_new", "file_open", "|", "file_save", "file_exit"}));
    // The toolbar's 20 gives 25. The iconsize of 99 on the button inside it has no effect.
    QCOMPARE(host->lists["main"]->iconSize, 25); // the second "main" replaced it
    QCOMPARE(names("extra"), QStringList{"file_exit"});
    QCOMPARE(host->lists["extra"]->iconSize, 30); // 24 by default, scaled
    QCOMPARE(names("definitions"), (QStringList{"|", "def_save"}));
    QCOMPARE(host->lists["definitions"]->iconSize, 20);
    QVERIFY(names("text").isEmpty());
    QCOMPARE(host->lists["text"]->iconSize, 40); // not named: keeps its size
    QVERIFY(save->isEnabled());

    // Controls: placed on their pages at scaled positions and styled.
    auto control = [&](const char* name) {
        return static_cast<StubControl*>(host->controlMap.value(name));
    };
    QWidget* sprites = host->pages["sprites"];
    auto* next = qobject_cast<QToolButton*>(control("spr_next")->first);
    QCOMPARE(next->parentWidget(), sprites);
    QCOMPARE(next->objectName(), QStringLiteral("spr_next"));
    // 10 * 1.25 = 12.5 is cut to 12, and 20 becomes 25.
    QCOMPARE(next->pos(), QPoint(12, 25));
    QCOMPARE(control("spr_next")->lastSize, QSize(30, 30));
    QCOMPARE(control("spr_next")->lastUnit, host->actions.translationUnit());
    QVERIFY(next->autoRaise());
    QCOMPARE(next->iconSize(), QSize(20, 20));
    QVERIFY(!next->isHidden());

    auto* label = qobject_cast<QLabel*>(control("spr_label")->first);
    QCOMPARE(label->pos(), QPoint(50, 25));
    QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    // Without a size attribute the control is passed an invalid size, not a scaled zero.
    QCOMPARE(control("spr_label")->lastSize, QSize(-1, -1));
    QCOMPARE(qobject_cast<QScrollBar*>(control("spr_bar")->first)->orientation(), Qt::Vertical);
    // This scroll bar has no orientation attribute, so horizontal is the default.
    QCOMPARE(qobject_cast<QScrollBar*>(control("spr_hbar")->first)->orientation(), Qt::Horizontal);
    // One bad number rejects the whole pair: the valid 5 would have given a y of 6.
    QCOMPARE(control("spr_hbar")->first->pos(), QPoint(0, 0)); // 1000 does not match
    QCOMPARE(qobject_cast<QFrame*>(control("spr_line")->first)->frameShape(), QFrame::HLine);

    // A control named twice places its first widget, then its second.
    StubControl* twin = control("twin");
    // Two entries mean two setups within one apply(), one for each widget.
    QCOMPARE(twin->setups, 2);
    QCOMPARE(twin->first->pos(), QPoint(0, 250));
    QCOMPARE(twin->second->pos(), QPoint(50, 250));
    QCOMPARE(twin->second->parentWidget(), sprites);
    // Nesting inside the panel does not matter.
    QCOMPARE(control("spr_nested")->first->parentWidget(), sprites);

    QWidget* palettes = host->extras["palettes"];
    auto* palLabel = qobject_cast<QLabel*>(control("pal_label")->first);
    QCOMPARE(palLabel->parentWidget(), palettes);
    QCOMPARE(palLabel->alignment(), Qt::AlignRight); // "middle" sets no vertical flag
    auto* flat = qobject_cast<QToolButton*>(control("pal_flat")->first);
    // Just the lower-case "true" counts, so "TRUE" leaves the button raised.
    QVERIFY(!flat->autoRaise());
    QCOMPARE(flat->iconSize(), QSize(0, 0)); // not a number counts as 0
    // The capital letter keeps "Horizontal" from being recognised, and the line comes out
    // vertical. The separator without the attribute, spr_line, is horizontal.
    QCOMPARE(qobject_cast<QFrame*>(control("pal_vline")->first)->frameShape(), QFrame::VLine);

    // Controls the preset does not place, or places where no page is, stay off.
    for (const char* off : {"spr_ghost", "spr_wrongside", "spr_outside", "unused"}) {
        QVERIFY2(!control(off)->first->parentWidget(), off);
        QCOMPARE(control(off)->setups, 0);
    }

    host->window.resize(600, 400);
    host->left.setTitle("Sprites");
    host->right.setTitle("Palettes");
    sprites->show();
    palettes->show();
    // For review by eye: the two panels as the preset laid them out.
    host->window.grab().save(QDir::current().filePath("preset_panels.png"));

    // Applying again resets the controls first: one setup each, not two.
    man->apply("Classic", QString(), QString(), QString());
    // One setup from each of the two calls. The toolbar likewise still has five entries and not
    // ten, because its list is emptied before it is filled.
    QCOMPARE(control("spr_next")->setups, 2);
    QCOMPARE(names("main").size(), 5);
}

void TestPresetMan::missingPresetLeavesEverythingEmpty_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << QStringLiteral("Missing") << QByteArray();
    // my.layout.xml is listed as "my", but "my" opens my.xml.
    QTest::newRow("listed by a longer name") << QStringLiteral("my") << QByteArray();
    // The file can be opened and is well formed, but its root is not preset, so it is treated like
    // a missing one.
    QTest::newRow("foreign root") << QStringLiteral("Foreign") << QByteArray("<layout/>");
    QTest::newRow("outside the folder") << QStringLiteral("../Outside") << QByteArray();
}

void TestPresetMan::missingPresetLeavesEverythingEmpty()
{
    QFETCH(QString, preset);
    QFETCH(QByteArray, content);
    fillHost();
    QVERIFY(writeFile(presets() + "/Classic.xml", layout));
    QVERIFY(writeFile(presets() + "/my.layout.xml", layout));
    // A null content stands for the full layout. Those rows do not apply Foreign.xml, so it
    // matters for the "foreign root" row alone.
    QVERIFY(writeFile(presets() + "/Foreign.xml", content.isNull() ? layout : content));
    // A complete preset lies where "../Outside" leads, so the lists would be filled if the path
    // were followed.
    QVERIFY(writeFile(dir->filePath("Outside.xml"), layout));
    // Gives the failing call something to clear, and sets style "A" as the value that must survive
    // it.
    man->apply("Classic", QString(), "A", QString());
    QVERIFY(!host->lists["main"]->items.isEmpty());
    // Changed between the two calls, so that a DPI of 120 afterwards shows that a failed apply()
    // does not read the screen again.
    setScreenDpiSource([] { return 192; });

    man->apply(preset, QString(), "B", QString());
    for (QToolBarItems* items : std::as_const(host->lists))
        QVERIFY(items->items.isEmpty());
    for (QInterfaceControl* c : std::as_const(host->controlMap))
        QVERIFY(!static_cast<StubControl*>(c)->first->parentWidget());
    // The toolbars and controls are cleared, but the DPI, the metrics and the chosen style stay as
    // the last successful preset left them.
    QCOMPARE(man->dpi, 120);
    QCOMPARE(man->metrics["editor"].width, 275);
    QCOMPARE(styleMan->current, QStringLiteral("A"));
}

void TestPresetMan::choosesSheetIconsAndColours_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("chosen");
    // X is a placeholder that the test replaces with the name of each of the three attributes.
    QTest::newRow("argument wins") << QByteArray("X=\"A\"") << "B" << "B";
    QTest::newRow("attribute") << QByteArray("X=\"A\"") << "" << "A";
    QTest::newRow("Classic by default") << QByteArray() << "" << "Classic";
    // An attribute that is present but empty is a choice of its own and does not fall back to
    // "Classic".
    QTest::newRow("empty attribute") << QByteArray("X=\"\"") << "" << "";
}

void TestPresetMan::choosesSheetIconsAndColours()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, argument);
    QFETCH(QString, chosen);
    QByteArray root = "<preset";
    for (const char* attr : {"stylesheet", "iconset", "colorset"})
        root += ' ' + QByteArray(attributes).replace("X", attr);
    QVERIFY(writeFile(presets() + "/P.xml", root + "/>"));
    // Start from another set, so that every choice is a change.
    styleMan->current = "Other";
    iconMan->current = "Other";
    colorMan->current = "Other";

    man->apply("P", argument, argument, argument);
    QCOMPARE(styleMan->current, chosen);
    QCOMPARE(iconMan->current, chosen);
    // An empty choice is passed over for the colours, whereas the style sheet and the icon set do
    // become empty.
    QCOMPARE(colorMan->current, chosen.isEmpty() ? QStringLiteral("Other") : chosen);
}

void TestPresetMan::withoutControllerOnlyChooses()
{
    fillHost();
    QVERIFY(writeFile(presets() + "/Classic.xml", layout));
    man->setHost(nullptr);
    // The third argument is the style sheet, which is why it alone differs here.
    man->apply("Classic", "A", "B", "A");
    QCOMPARE(iconMan->current, QStringLiteral("A"));
    QCOMPARE(styleMan->current, QStringLiteral("B"));
    QCOMPARE(colorMan->current, QStringLiteral("A"));
    QCOMPARE(man->dpi, 120);
    // The DPI is read even without a host, but no metrics are worked out and the former host's
    // lists and panels are not touched.
    QVERIFY(man->metrics.isEmpty());
    QVERIFY(host->lists["main"]->items.isEmpty());
    QCOMPARE(host->left.minimumWidth(), 0);
}

void TestPresetMan::malformedMetricsAreIgnored()
{
    QVERIFY(writeFile(presets() + "/Good.xml", "<preset panel-metric=\"100,10,20\"/>"));
    man->apply("Good", QString(), QString(), QString());
    QCOMPARE(host->left.minimumWidth(), 125);

    // Rejected are spaces, a number of four digits, too few or too many numbers, and a minus sign.
    for (const char* bad : {"220, 0, 30", "1000,0,30", "220,0", "220,0,30,1", "-5,0,30"}) {
        QVERIFY(writeFile(
            presets() + "/Bad.xml", QByteArray("<preset panel-metric=\"") + bad + "\"/>"));
        man->apply("Bad", QString(), QString(), QString());
        // A malformed attribute keeps the metric already in force, here 100 * 1.25 = 125. An
        // absent one brings back the default, 220 * 1.25 = 275, as the other panel shows.
        QCOMPARE(host->left.minimumWidth(), 125);
        QCOMPARE(man->metrics["editor"].width, 125);
        QCOMPARE(man->metrics["editor"].titleHeight, 25);
        // The other panel still takes its default.
        QCOMPARE(man->metrics["extra"].width, 275);
    }
}

void TestPresetMan::pageMetricsStayInForce()
{
    QVERIFY(writeFile(presets() + "/First.xml",
        "<preset><panel name=\"sprites\" metric=\"100,0,10\"/></preset>"));
    QVERIFY(writeFile(presets() + "/Second.xml", "<preset><panel name=\"sprites\"/></preset>"));
    man->apply("First", QString(), QString(), QString());
    // At 96 DPI the factor is 1, which makes values worked out anew differ from those left over
    // from the first preset.
    setScreenDpiSource([] { return 96; });
    man->apply("Second", QString(), QString(), QString());
    // The second preset gives the page no metric, so the old 125 stays, neither dropped nor
    // rescaled to 100. The editor panel is worked out afresh and gets the plain 220.
    QCOMPARE(man->metrics["sprites"].width, 125);
    QCOMPARE(man->metrics["editor"].width, 220);
    QCOMPARE(man->scaleToDPI(16), 16);
}

void TestPresetMan::malformedPresetKeepsWhatWasApplied()
{
    fillHost();
    QVERIFY(writeFile(presets() + "/Broken.xml",
        "<preset><toolbar name=\"main\"><button name=\"file_new\"/><separator/>"
        "<button name=</toolbar></preset>"));
    PromptRecorder prompts;
    man->apply("Broken", QString(), QString(), QString());
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("XML Error"));
    // The button and the separator before the broken tag stay in the list. Nothing is rolled back
    // when the parser stops.
    QCOMPARE(host->lists["main"]->items.size(), 2);
    QCOMPARE(man->metrics["editor"].width, 275);
}

QTEST_MAIN(TestPresetMan)
#include "tst_presetman.moc"
