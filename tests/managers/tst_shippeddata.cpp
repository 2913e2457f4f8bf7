/*
 * Loads the icon set, colour set, style sheet, preset and shortcuts through the managers that use
 * them and checks that they fit together. Several tests also read the XML directly, to learn which
 * names the managers will have to know. PromptRecorder counts the messages raised on the way, and
 * a count of zero is part of passing. Style sheet and screen dpi are application-wide, so
 * cleanup() resets them after each test.
 */
#include "presethost.h"
#include "promptrecorder.h"

#include "foundation/iconman.h"
#include "managers/colorman.h"
#include "managers/screendpi.h"
#include "managers/styleman.h"
#include "text/mugenhier.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// The data files that ship with the program, read from the source tree.
class TestShippedData : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void cleanupTestCase() { QMugenSyntaxHierarchy::release(); }

    void iconSetNamesExistingImages();
    void iconSetHasEveryNameAskedFor();
    void colourSetHasEveryKeyInTheWritersForm();
    void styleSheetScalesAndFindsItsImages();
    void presetFillsEveryList();
    void shortcutsApplyWithoutConflict();

private:
    // The macro has to be a string literal, because it is joined to the folder name at compile
    // time.
    static QString data(const QString& path) { return QStringLiteral(TQ_SOURCE_DIR "/data/") + path; }
};

// Without this, a test that follows the style sheet test would run with its sheet and at 144 dpi.
void TestShippedData::cleanup()
{
    qApp->setStyleSheet(QString());
    setScreenDpiSource(nullptr);
}

void TestShippedData::iconSetNamesExistingImages()
{
    PromptRecorder prompts;
    QIconManager icons(data("iconsets"));
    QVERIFY(icons.names.contains("Classic"));
    icons.apply("Classic", nullptr, true);
    QCOMPARE(prompts.count(), 0);
    // A lower bound rather than the exact number, so that icons can be added without touching the
    // test.
    QVERIFY(icons.icons.size() > 300);
    const QDir set(data("iconsets/Classic"));
    // The values are file names relative to the set's folder, which is how QDir::exists() resolves
    // them.
    for (auto it = icons.icons.cbegin(); it != icons.icons.cend(); ++it)
        QVERIFY2(set.exists(it.value()), qPrintable(it.key() + " -> " + it.value()));
    // The outline's statedefs, controllers and key lines have pictures.
    for (const char* key : {"st_", "st_s", "st_a", "st_varset", "st_changestate", "st_command",
                            "st_commands", "st_info", "st_anim", "st_const", "st_quote"})
        QVERIFY2(icons.icons.contains(key), key);
    for (const char* action : {"file_open", "file_save", "editor_sff", "edit_undo", "txt_goto"})
        QVERIFY2(icons.icons.contains(action), action);
}

// Asks the outline for the icon of every entry below `parent`.
static void askForIcons(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // The result is dropped on purpose: asking is enough, since a name the set lacks is then
        // recorded in the icon manager, where the caller finds it.
        model.data(index, Qt::DecorationRole);
        askForIcons(model, index);
    }
}

void TestShippedData::iconSetHasEveryNameAskedFor()
{
    PromptRecorder prompts;
    QIconManager icons(data("iconsets"));
    icons.apply("Classic", nullptr, true);
    QCOMPARE(prompts.count(), 0);
    QIconManager* const before = iconMan;
    // The outline's requests go through this global, so it points at the local set while they are
    // made and is put back afterwards.
    iconMan = &icons;

    // The outline names an entry's icon by its kind: the header's word, a
    // statedef's type or a controller's type. A character's files hold every
    // section below and any controller of the vocabulary.
    QString text = QStringLiteral(
        "[Info]\nname = \"x\"\n[Files]\ncmd = x.cmd\n[Arcade]\nintro.storyboard =\n"
        "[Palette Keymap]\nx = 1\n[Remap]\nx = x\n[Defaults]\ncommand.time = 15\n"
        "[Command]\nname = \"a\"\ncommand = x\n[Data]\nlife = 1000\n[Size]\nxscale = 1\n"
        "[Velocity]\nwalk.fwd = 2\n[Movement]\nyaccel = .44\n[Quotes]\nvictory1 = \"v\"\n"
        "[Begin Action 0]\n0,0, 0,0, 10\n");
    // One statedef for each type, since the type decides the icon asked for.
    for (const char* type : {"S", "C", "A", "L", "U"})
        text += QStringLiteral("[Statedef 0]\ntype = %1\n").arg(QLatin1String(type));
    QFile vocabulary(data("syntax_mugen.xml"));
    QVERIFY(vocabulary.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&vocabulary);
    int controllers = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.name() == QLatin1String("state_controller")) {
            // Each controller of the vocabulary becomes a small state block, so ChangeState would
            // add a block with the line type = ChangeState. A controller added to the vocabulary
            // is thereby covered without a change here.
            text += QStringLiteral("[State 0, 1]\ntype = %1\ntrigger1 = 1\n")
                        .arg(xml.attributes().value("name"));
            ++controllers;
        }
    // atEnd() is also true after a parse error, so the end of the loop alone does not show that
    // the whole file was read.
    QVERIFY(!xml.hasError());
    // Guards against an element name that no longer matches, which would leave the outline almost
    // empty and the test passing.
    QVERIFY(controllers > 80);
    QMugenSyntaxHierarchy outline;
    outline.fromText(text);
    askForIcons(outline);

    // Names asked for in code rather than through a preset: the script
    // editor's tool bar and the quick-search bar's buttons.
    for (const char* name : {"script_new", "script_open", "script_save", "script_saveas",
                             "script_run", "script_translate", "quick_search_regexp",
                             "quick_search_case", "quick_search_backward",
                             "quick_search_circular", "quick_search_close"})
        icons.icon(QLatin1String(name));
    // And every action the preset puts on a tool bar.
    QFile preset(data("presets/Classic.xml"));
    QVERIFY(preset.open(QIODevice::ReadOnly));
    QXmlStreamReader buttons(&preset);
    while (!buttons.atEnd())
        if (buttons.readNext() == QXmlStreamReader::StartElement
            && buttons.name() == QLatin1String("button"))
            icons.icon(buttons.attributes().value("name").toString());
    // All requests are made by now; what follows reads only the map they filled.
    iconMan = before;

    // A name the set does not map is recorded with no file.
    QStringList missing;
    // Collects every bad name before failing, so one run shows the full list. The empty value is
    // tested first, as it stands for a name without a file.
    const QDir set(data("iconsets/Classic"));
    for (auto it = icons.icons.cbegin(); it != icons.icons.cend(); ++it)
        if (it.value().isEmpty() || !set.exists(it.value()))
            missing << it.key();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    // The loop above judges only names that got into the map; these two must be there at all.
    QVERIFY(icons.icons.contains("st_remappal"));
    QVERIFY(icons.icons.contains("st_defaults"));
}

void TestShippedData::colourSetHasEveryKeyInTheWritersForm()
{
    PromptRecorder prompts;
    QColorsetManager colors(data("colorsets"));
    QVERIFY(colors.names.contains("Classic"));
    QVERIFY(colors.load("Classic", false));
    QCOMPARE(prompts.count(), 0);
    // The equal count and the lookup of each row's name together rule out both surplus and missing
    // keys.
    QCOMPARE(colors.colors.size(), QColorsetManager::RowCount);
    for (int row = 0; row < QColorsetManager::RowCount; ++row)
        QVERIFY2(colors.colors.contains(QColorsetManager::name(row)),
                 qPrintable(QColorsetManager::name(row)));

    // Saved as the options dialog would save it, it stays byte for byte.
    QTemporaryDir dir;
    // Written to a temporary folder, so the shipped file is never touched.
    QVERIFY(colors.save(dir.filePath("Classic.xml"), false));
    QFile original(data("colorsets/Classic.xml"));
    QFile saved(dir.filePath("Classic.xml"));
    QVERIFY(original.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
    // Neither file is opened in text mode, so line ends count too. An edit of the shipped file by
    // hand must keep the exact layout that save() produces.
    QCOMPARE(saved.readAll(), original.readAll());
}

void TestShippedData::styleSheetScalesAndFindsItsImages()
{
    // A fixed value, so that the result does not depend on the screen of the machine. Set before
    // apply(), which does the scaling.
    setScreenDpiSource([] { return 144; });
    QStylesheetManager styles(data("styles"));
    styles.apply("Classic");
    const QString sheet = qApp->styleSheet();
    QVERIFY(!sheet.isEmpty());
    // A number left in brackets would be a size that was not scaled.
    QVERIFY(!sheet.contains(QRegularExpression(QStringLiteral("\\[\\d+\\]"))));
    // 9 * 144 / 96 is 13.5, and the fraction is dropped.
    QVERIFY(sheet.contains("width: 13px")); // [9] at 144 dpi
    // Captures whatever stands between the parentheses, so a path must not itself contain a
    // closing one.
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int urls = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext(); ++urls) {
        // The path has to be absolute, since a relative one would be looked up from the current
        // folder of the process.
        const QString file = it.next().captured(1);
        QVERIFY2(QFileInfo(file).isAbsolute() && QFileInfo::exists(file), qPrintable(file));
    }
    // Without a match the loop would have checked nothing.
    QVERIFY(urls > 0);
}

void TestShippedData::presetFillsEveryList()
{
    PromptRecorder prompts;
    // Pinned so that the sizes compared at the end are the same on every screen.
    setScreenDpiSource([] { return 96; });
    QPresetManager presets(QStringLiteral(TQ_SOURCE_DIR "/data"));
    QVERIFY(presets.names.contains("Classic"));

    // Every action a toolbar names, as the controller and editors will make them.
    QFile file(data("presets/Classic.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    StubHost host;
    // A set, so a toolbar name that occurs twice counts once.
    QSet<QString> lists;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("button"))
                host.addAction(xml.attributes().value("name").toString());
            else if (xml.name() == QLatin1String("toolbar"))
                lists.insert(xml.attributes().value("name").toString());
        }
    QVERIFY(!xml.hasError());
    QCOMPARE(lists.size(), 10);

    // The host already holds the actions and is handed over before apply(), which fills its lists.
    presets.setHost(&host);
    presets.apply("Classic", QString(), QString(), QString());
    QCOMPARE(prompts.count(), 0);
    // An empty list would mean a toolbar whose buttons found no action.
    for (auto it = host.lists.cbegin(); it != host.lists.cend(); ++it)
        QVERIFY2(!it.value()->items.isEmpty(), qPrintable(it.key()));
    QCOMPARE(host.lists["main"]->iconSize, 24);
    QCOMPARE(presets.metrics["editor"].width, 220);
    QCOMPARE(presets.metrics["extra"].titleHeight, 30);
}

// Reads the file twice: first to register every action it names, then through shortcutsFromFile()
// to assign the keys. The order matters, since a shortcut can only go to an action that is already
// known.
void TestShippedData::shortcutsApplyWithoutConflict()
{
    QFile file(data("shortcuts.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // Declared before the action manager that is given its address, and so destroyed after it.
    QWidget window;
    QActionManager actions(&window);
    const int all[] = {8, -1};
    int entries = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("shortcut")) {
            actions.add(all, xml.attributes().value("action").toString(), 0, false);
            ++entries;
        }
    QVERIFY(entries > 0);

    PromptRecorder prompts;
    QVERIFY(actions.shortcutsFromFile(data("shortcuts.xml")));
    QCOMPARE(prompts.count(), 0);
    // Every registered action must have a carrier, the object that holds its shortcut.
    for (int i = 0; i < actions.count(); ++i)
        QVERIFY(actions.carrierOf(actions.at(i)));
    QCOMPARE(actions.carrierOf(actions.fromName("view_zoomin"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_Plus));
}

QTEST_MAIN(TestShippedData)
#include "tst_shippeddata.moc"
