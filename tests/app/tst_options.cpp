// The options dialog run modally as the user meets it: the settings it shows
// and stores, the appearance lists and the preset's own choices, the syntax
// colours, the engine list, the shortcuts and the button row.

#include "app/options.h"
#include "corpus.h"
#include "dialogrecorder.h"
#include "foundation/iconman.h"
#include "foundation/txtutils.h"
#include "managers/actionman.h"
#include "managers/colorman.h"
#include "managers/langman.h"
#include "managers/presetman.h"
#include "managers/styleman.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "shellfixture.h"
#include "text/syncolors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The parent folders are made first, because QFile::open() does not create them. WriteOnly
    // empties an existing file, so a fixture can be written again over an older one. A failed
    // QVERIFY returns from this helper alone; the calling test goes on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that can't be opened reads as empty bytes, so a comparison can't tell a missing file
    // from an empty one. Tests that care about existence ask QFile::exists() as well.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class T> T* child(QWidget* dlg, const char* name)
{
    // The name and the type must both match. A miss ends the whole run, which is why callers use
    // the result without testing it for null.
    T* w = dlg->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

void click(QWidget* dlg, const char* button)
{
    // click() runs the connected slots before it returns. When a slot opens another modal dialog,
    // the call returns after that dialog has closed, so the answer to it has to be scheduled or
    // queued beforehand.
    child<QPushButton>(dlg, button)->click();
}

QVariant setting(const char* key)
{
    // A key that isn't stored gives an invalid QVariant, which reads as an empty string or as 0.
    // Where absence itself matters, the tests use settings.contains() instead.
    return configMan->settings.value(QString::fromLatin1(key));
}

QStringList texts(QComboBox* list)
{
    // The items are taken in list order, so comparing the result with a literal list checks the
    // sorting as well as the contents.
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Runs `body` inside the dialog's modal loop, then closes it.
bool runOptions(Options& dlg, const std::function<void(QDialog*)>& body)
{
    // The timer fires once show() has entered its event loop, and the body runs only if this
    // dialog is the active modal widget. The locals captured by reference are still alive then,
    // because show() blocks. A failed check in the body returns from the body alone, so reject()
    // is still reached and the loop ends.
    bool ran = false;
    QTimer::singleShot(0, &dlg, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (shown == &dlg) {
            ran = true;
            body(&dlg);
        }
        dlg.reject();
    });
    // The left operand is evaluated first, so the modal loop is over by the time ran is read.
    return dlg.show() || ran;
}

} // namespace

// The tests share one data folder but get fresh managers from init(). A test usually puts its
// settings into configMan, queues dialog answers, builds Options and then works the widgets inside
// runOptions(); what was stored is checked after the dialog has closed. The numbered buttons recur
// throughout: pushButton closes, pushButton_2 applies, pushButton_3 saves the configuration to a
// file, pushButton_4 opens one and pushButton_9 loads the defaults.
class TestOptions : public QObject
{
    Q_OBJECT

    QTemporaryDir data;

    QString path(const QString& relative) const { return data.path() + QLatin1Char('/') + relative; }

    // The engine entry dialog answered from a timer, as a user would.
    static void answerEngineDialog(const QString& name, const QString& exe, const QString& params)
    {
        // Call this before the click that opens the engine dialog, since that click blocks until
        // the dialog closes. The strings are captured by value because this function has returned
        // by the time the timer fires. If another widget is modal then, nothing is filled in or
        // accepted.
        QTimer::singleShot(0, [=] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != QLatin1String("MugenDlg"))
                return;
            child<QLineEdit>(w, "mugenName")->setText(name);
            child<QLineEdit>(w, "mugenExe")->setText(exe);
            child<QLineEdit>(w, "mugenParams")->setText(params);
            static_cast<QDialog*>(w)->accept();
        });
    }

private slots:
    void initTestCase()
    {
        initCodecs();
        // Paired with releaseDocuments() in cleanupTestCase(), so the document data is set up once
        // for the whole class and not for each test.
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        QVERIFY(data.isValid());
        // The program's own Classic preset, colour set and language, and a few
        // more to choose between.
        const QString src = QStringLiteral(TQ_SOURCE_DIR "/data/");
        // The shipped files are copied into the temporary folder, and the managers are pointed at
        // the copies. Tests that write or remove colour sets thus leave the source tree as it was.
        writeFile(path("presets/Classic.xml"), readFile(src + "presets/Classic.xml"));
        // A readable preset with no attributes. Selecting it proposes Classic for the icon set,
        // the style and the colour set. It also sorts first in the preset list, which
        // reloadShowsThePresetsChoicesAgain() depends on.
        writeFile(path("presets/Bare.xml"), "<?xml version=\"1.0\"?>\n<preset/>\n");
        writeFile(path("presets/Dark.xml"),
            "<preset iconset=\"Mono\" stylesheet=\"Flat\" colorset=\"Night\"/>\n");
        // The tag is never closed, so this preset is listed by its file name but can't be read.
        writeFile(path("presets/Broken.xml"), "<preset iconset=\"Mono\"");
        writeFile(path("colorsets/Classic.xml"), readFile(src + "colorsets/Classic.xml"));
        // Several tests rely on these exact values: "trigger" is italic but not bold and has the
        // colour 1,2,3, while "comment" is neither bold nor italic.
        writeFile(path("colorsets/Night.xml"),
            "<colors><color name=\"trigger\" value=\"1,2,3\" bold=\"false\" italic=\"true\"/>"
            "<color name=\"comment\" value=\"9,9,9\"/></colors>\n");
        writeFile(path("languages/en-us/info.xml"), readFile(src + "languages/en-us/info.xml"));
        // The folder name "pt-br" is the id that gets stored, and the name value "Portugues" is
        // what the list shows. Keeping the two different lets a test tell them apart.
        writeFile(path("languages/pt-br/info.xml"),
            "<language><name value=\"Portugues\"/><author value=\"Ana\"/>"
            "<contact value=\"ana@example.org\"/></language>\n");
        // Empty folders are enough here: the icon set and style lists show the folder names, and
        // the tests compare just those names.
        for (const char* dir : {"iconsets/Classic", "iconsets/Mono", "styles/Classic", "styles/Flat"})
            QDir().mkpath(path(QString::fromLatin1(dir)));
    }
    void cleanupTestCase() { releaseDocuments(); }

    void init()
    {
        // A test that fails halfway returns before it removes its own Custom.xml. Removing it here
        // keeps that file from reaching the next test, where some checks depend on it being
        // absent.
        QFile::remove(path("colorsets/Custom.xml"));
        presetMan = new QPresetManager(data.path());
        iconMan = new QIconManager(path("iconsets"));
        styleMan = new QStylesheetManager(path("styles"));
        langMan = new QLanguageManager(qobject_cast<QApplication*>(qApp), path("languages"));
        colorMan = new QColorsetManager(path("colorsets"));
        // Gives each test a known set in use. reloadWithoutAColourSetKeepsTheColours() expects
        // this "Classic" to be still current after its reload.
        colorMan->load(QStringLiteral("Classic"), false);
        synColors = new QSyntaxColors;
        configMan = new QConfigManager;
    }
    void cleanup()
    {
        // QTest calls cleanup() after a failed test too, so the managers are released in each
        // case. They go in the reverse order of their creation, and the globals are then set to
        // null so that none is left dangling before the next init().
        delete configMan;
        delete synColors;
        delete colorMan;
        delete langMan;
        delete styleMan;
        delete iconMan;
        delete presetMan;
        configMan = nullptr;
        synColors = nullptr;
        colorMan = nullptr;
        langMan = nullptr;
        styleMan = nullptr;
        iconMan = nullptr;
        presetMan = nullptr;
    }

    void formHasItsPagesAndLists()
    {
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Options"));
            auto* tabs = child<QTabWidget>(d, "tabWidget");
            QCOMPARE(tabs->count(), 5);
            QCOMPARE(tabs->currentIndex(), 0);
            QCOMPARE(tabs->tabText(3), QStringLiteral("Image"));
            QCOMPARE(child<QComboBox>(d, "codePage")->count(), codecCount());
            QCOMPARE(child<QComboBox>(d, "codePage")->itemText(0), codecName(0));
            // "Broken" is listed although it can't be parsed: being unreadable shows when it is
            // selected, not while the list is filled.
            QCOMPARE(texts(child<QComboBox>(d, "preset")),
                QStringList({"Bare", "Broken", "Classic", "Dark"}));
            // "Custom" stands first, ahead of the sorted names, even though init() has just
            // removed Custom.xml. Index 0 therefore means the user's own set wherever a test
            // compares currentIndex() with 0.
            QCOMPARE(texts(child<QComboBox>(d, "colorset")), QStringList({"Custom", "Classic", "Night"}));
            QCOMPARE(texts(child<QComboBox>(d, "langName")), QStringList({"English", "Portugues"}));
            QCOMPARE(child<QComboBox>(d, "preset")->currentText(), QStringLiteral("Classic"));
            QCOMPARE(child<QComboBox>(d, "iconset")->currentText(), QStringLiteral("Classic"));
            QCOMPARE(child<QComboBox>(d, "langName")->currentText(), QStringLiteral("English"));
            QCOMPARE(child<QLabel>(d, "langAuthor")->text(), QStringLiteral("Author: Tarvaloom"));
            // The views work on the managers' own models and not on copies. An edited colour or
            // engine entry is therefore in force at once, before "Apply" is clicked.
            QCOMPARE(child<QListView>(d, "colors")->model(), colorMan);
            QCOMPARE(child<QListView>(d, "mugenList")->model(), &configMan->mugenModel);
            // No row of the colour list is current yet, so there is no colour whose flags the box
            // could show.
            QVERIFY(!child<QCheckBox>(d, "bold")->isEnabled());
            // Enter in a field must not press "Load defaults".
            for (QPushButton* b : d->findChildren<QPushButton*>())
                QVERIFY2(!b->autoDefault(), qPrintable(b->objectName()));
        }));
    }

    // Stored radio values map onto buttons by their low byte; a value no
    // button shows reads as the first choice and is stored as such.
    void radioKinds_data()
    {
        // The test opens the dialog with the stored number, expects the named button to be
        // checked, and after "Apply" expects the applied number. The first row stores 7, which no
        // button stands for, so bkNone is checked and 0 is written back.
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("applied");
        QTest::newRow("background 7") << "background_type" << 7 << "bkNone" << 0;
        QTest::newRow("background 0") << "background_type" << 0 << "bkNone" << 0;
        QTest::newRow("background 240p") << "background_type" << 1 << "bkDef2" << 1;
        QTest::newRow("background 1080p") << "background_type" << 4 << "bkDef1" << 4;
        QTest::newRow("background custom") << "background_type" << 5 << "bkCustom" << 5;
        // 0x103 is 259, and its low byte is 3. The bkDef7 button is checked, and "Apply" writes
        // plain 3, so the upper byte is dropped from the settings.
        QTest::newRow("background low byte") << "background_type" << 0x103 << "bkDef7" << 3;
        QTest::newRow("crosshair modern") << "crosshair_type" << 1 << "crossMod" << 1;
        QTest::newRow("crosshair custom") << "crosshair_type" << 2 << "crossCustom" << 2;
        QTest::newRow("crosshair 3") << "crosshair_type" << 3 << "crossDef" << 0;
        // 0x201 is 513 with the low byte 1, so the modern crosshair is chosen and 1 is stored. The
        // row above has no such match: 3 falls back to the first choice, 0.
        QTest::newRow("crosshair low byte") << "crosshair_type" << 0x201 << "crossMod" << 1;
    }
    void radioKinds()
    {
        QFETCH(QString, key);
        QFETCH(int, stored);
        QFETCH(QString, button);
        QFETCH(int, applied);
        // Stored as text, the form a value has after it was read from a configuration file, so the
        // dialog has to convert it to a number itself.
        configMan->settings[key] = QString::number(stored);
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            QVERIFY(child<QRadioButton>(d, qPrintable(button))->isChecked());
            click(d, "pushButton_2");
        }));
        QCOMPARE(configMan->settings.value(key).toInt(), applied);
    }

    void defaultBackgroundsSetThePosition_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("240p") << "bkDef2" << -213 << -208;
        QTest::newRow("480p") << "bkDef4" << -426 << -416;
        QTest::newRow("720p") << "bkDef7" << -640 << -624;
        QTest::newRow("1080p") << "bkDef1" << -960 << -936;
    }
    void defaultBackgroundsSetThePosition()
    {
        QFETCH(QString, button);
        QFETCH(int, x);
        QFETCH(int, y);
        // The custom type with the position 11, 12 is a starting point that none of the four
        // buttons would produce, so each later position must come from the clicked button.
        configMan->settings[QStringLiteral("background_type")] = 5;
        configMan->settings[QStringLiteral("background_x")] = 11;
        configMan->settings[QStringLiteral("background_y")] = 12;
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            // The stored position wins over the button's while loading.
            QCOMPARE(child<QSpinBox>(d, "bkX")->value(), 11);
            child<QRadioButton>(d, qPrintable(button))->click();
            QCOMPARE(child<QSpinBox>(d, "bkX")->value(), x);
            QCOMPARE(child<QSpinBox>(d, "bkY")->value(), y);
            // Going back to the custom type keeps the numbers the button has just filled in. For
            // the 240p row the fields stay at -213 and -208, ready to be adjusted by hand.
            child<QRadioButton>(d, "bkCustom")->click();
            QCOMPARE(child<QSpinBox>(d, "bkX")->value(), x);
            click(d, "pushButton_2");
        }));
        // Custom was clicked last, so type 5 is stored together with the button's position, not
        // with the original 11, 12.
        QCOMPARE(setting("background_type").toInt(), 5);
        QCOMPARE(setting("background_x").toInt(), x);
        QCOMPARE(setting("background_y").toInt(), y);
    }

    // Every key the dialog shows, with values its widgets can show, comes
    // back from "Apply" unchanged.
    void everyKeySurvivesOpenAndApply()
    {
        // A family the font list holds; its own default may be a generic name.
        const QString family = QFontComboBox().itemText(0);
        // A reference to the live settings: the loop below writes straight into the configuration
        // the dialog will read.
        QMap<QString, QVariant>& s = configMan->settings;
        // The three empty choices mean "as the preset says", and with preset "Dark" the icon set
        // is then shown as "Mono". "Apply" must write them back as empty text, not as the names on
        // show. The numbers have to lie within the ranges of their widgets, or a widget would
        // clamp them and the files would differ.
        const QMap<QString, QVariant> values = {
            {"confirm_close", false}, {"confirm_delete", false}, {"ask_save_palettes", false},
            {"backup_onload", true}, {"enable_file_watcher", true}, {"sort_file_names", false},
            {"save_only_modified", false}, {"cache_type", 1}, {"cache_compression", false},
            {"language", "pt-br"}, {"preset", "Dark"}, {"iconset", ""}, {"stylesheet", ""},
            {"colorset", ""}, {"use_opengl", true}, {"crosshair_type", 2},
            {"crosshair_sprite", "/a/s.png"}, {"crosshair_animation", "/a/a.png"},
            {"crosshair_extra", "/a/e.png"}, {"sprite_over_guides", true},
            {"clsn_over_axis", true}, {"reverse_spr_axis", true}, {"onion_effect", 3},
            {"onion_opacity", 45}, {"background_type", 5}, {"background_file", "/a/b.png"},
            {"background_x", -1999}, {"background_y", 1500}, {"zoom_mode", 0},
            {"zoom_center", 1}, {"clsn_opacity", 35}, {"code_line_numbers", false},
            {"code_folding_markers", false}, {"code_highlight_line", false},
            {"code_highlight_blocks", true}, {"code_paren_matching", false},
            {"auto_expand_tree", true}, {"font_name", family}, {"font_size", 17},
            {"default_codepage", 3},
        };
        // QMap keeps one value for a repeated key, so a key listed twice would make the map
        // smaller and fail here. Adding a key to the list means raising this number.
        QCOMPARE(values.size(), 40);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            s[it.key()] = it.value();
        QVERIFY(configMan->toFile(path("before.tqc3")));
        // Read back as text, as a configuration file is.
        QVERIFY(configMan->fromFile(path("before.tqc3")));
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [](QDialog* d) {
            QVERIFY(child<QRadioButton>(d, "crossCustom")->isChecked());
            QCOMPARE(child<QComboBox>(d, "iconset")->currentText(), QStringLiteral("Mono"));
            QCOMPARE(child<QLabel>(d, "langContact")->text(), QStringLiteral("Contact: ana@example.org"));
            click(d, "pushButton_2");
        }));
        QVERIFY(configMan->toFile(path("after.tqc3")));
        // Both files are split into lines so that a failure points at the first differing line
        // instead of showing two long blocks.
        QCOMPARE(readFile(path("after.tqc3")).split('\n'), readFile(path("before.tqc3")).split('\n'));
    }

    void keysWithoutDefaultAreStoredByTheFirstApply()
    {
        // These four keys are absent from a fresh configuration. The contains() checks make sure
        // of that first, since otherwise the values found after "Apply" could have been there all
        // along.
        const QStringList keys = {"zoom_center", "clsn_over_axis", "sprite_over_guides",
            "reverse_spr_axis"};
        for (const QString& k : keys)
            QVERIFY(!configMan->settings.contains(k));
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [](QDialog* d) {
            QCOMPARE(child<QComboBox>(d, "zoomCenter")->currentText(), QStringLiteral("Sprite's axis"));
            QVERIFY(!child<QCheckBox>(d, "revAxis")->isChecked());
            click(d, "pushButton_2");
        }));
        QCOMPARE(setting("zoom_center"), QVariant(0));
        // mid(1) leaves out "zoom_center", which is stored as a number and was compared with 0
        // above. The three others are check boxes and are stored as false.
        for (const QString& k : keys.mid(1))
            QCOMPARE(configMan->settings.value(k), QVariant(false));
    }

    void closeWritesNothingAndApplyEmitsEachTime()
    {
        // QMap copies its contents on write, so this stays a snapshot while the dialog works on
        // the live settings.
        const QMap<QString, QVariant> before = configMan->settings;
        Options dlg(data.path());
        // The spy is attached to the dialog object, which is shown twice below. It counts nothing
        // for the first showing, which is closed without applying, and two signals for the second,
        // one for each click of "Apply".
        QSignalSpy applied(&dlg, &Options::applied);
        QVERIFY(runOptions(dlg, [](QDialog* d) {
            child<QCheckBox>(d, "confirmExit")->setChecked(false);
            click(d, "pushButton");
        }));
        QCOMPARE(configMan->settings.value("confirm_close"), QVariant(true));
        QCOMPARE(configMan->settings, before);
        QCOMPARE(applied.count(), 0);
        QVERIFY(runOptions(dlg, [](QDialog* d) {
            click(d, "pushButton_2");
            click(d, "pushButton_2");
        }));
        QCOMPARE(applied.count(), 2);
    }

    void loadDefaultsKeepsTheEngines()
    {
        configMan->mugenModel.add("M", "/m/mugen.exe", "%0", "");
        // window_width has no widget in this dialog. It still has to return to its default, 580,
        // which shows that the whole configuration is reset and not just the values on the pages.
        configMan->settings[QStringLiteral("window_width")] = 1234;
        configMan->settings[QStringLiteral("preset")] = QStringLiteral("Dark");
        configMan->settings[QStringLiteral("colorset")] = QStringLiteral("Night");
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [](QDialog* d) {
            QCOMPARE(colorMan->current, QStringLiteral("Night"));
            click(d, "pushButton_9");
            QCOMPARE(child<QComboBox>(d, "preset")->currentText(), QStringLiteral("Classic"));
            // The preset's own colour set, loaded again even when current.
            QCOMPARE(child<QComboBox>(d, "colorset")->currentText(), QStringLiteral("Classic"));
            QCOMPARE(colorMan->current, QStringLiteral("Classic"));
            QCOMPARE(child<QComboBox>(d, "iconset")->currentText(), QStringLiteral("Classic"));
        }));
        // "Apply" was not clicked: loading the defaults changes configMan directly. The engine
        // added above is still there because the engine list is left out of the reset.
        QCOMPARE(setting("window_width").toInt(), 580);
        QCOMPARE(setting("preset").toString(), QStringLiteral("Classic"));
        QCOMPARE(configMan->mugenModel.mugens.size(), 1);
    }

    // --- Presets and the other lists

    void presetProposesItsChoices_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("icons");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("colors");
        // The test starts from "Dark", which shows Mono, Flat and Night. Selecting "Bare" must
        // turn all three lists to Classic, so lists that were simply left alone would fail this
        // row.
        QTest::newRow("no attributes") << "Bare" << "Classic" << "Classic" << "Classic";
        QTest::newRow("all three") << "Dark" << "Mono" << "Flat" << "Night";
        // A damaged preset changes nothing.
        QTest::newRow("broken") << "Broken" << "Mono" << "Flat" << "Night";
    }
    void presetProposesItsChoices()
    {
        QFETCH(QString, preset);
        QFETCH(QString, icons);
        QFETCH(QString, style);
        QFETCH(QString, colors);
        // Sets the state the "Broken" row must keep. In the "Dark" row the preset is already
        // selected, so that row checks the choices proposed while the dialog was loading.
        configMan->settings[QStringLiteral("preset")] = QStringLiteral("Dark");
        PromptRecorder prompts;
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            selectIn(d, "preset", preset);
            QCOMPARE(child<QComboBox>(d, "iconset")->currentText(), icons);
            QCOMPARE(child<QComboBox>(d, "stylesheet")->currentText(), style);
            QCOMPARE(child<QComboBox>(d, "colorset")->currentText(), colors);
            // The colour set is loaded at once.
            QCOMPARE(colorMan->current, colors);
        }));
    }

    // A choice equal to the preset's own is stored empty; one equal to the
    // stored value is left alone.
    void choicesAreStoredAgainstThePreset_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("result");
        // The preset is "Dark", whose own icon set is Mono. Choosing Mono over a stored "Classic"
        // stores an empty text, so the setting follows the preset again. Choosing Classic is
        // stored by name. A stored "Mono" shown as Mono is unchanged and stays "Mono", although it
        // equals the preset's own.
        QTest::newRow("preset's own") << "Classic" << "Mono" << "";
        QTest::newRow("another") << "" << "Classic" << "Classic";
        QTest::newRow("unchanged, also the preset's") << "Mono" << "Mono" << "Mono";
    }
    void choicesAreStoredAgainstThePreset()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QFETCH(QString, result);
        configMan->settings[QStringLiteral("preset")] = QStringLiteral("Dark");
        configMan->settings[QStringLiteral("iconset")] = stored;
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            selectIn(d, "iconset", chosen);
            click(d, "pushButton_2");
        }));
        QCOMPARE(setting("iconset").toString(), result);
        // The style was not touched: the list shows Flat from the preset while the stored text is
        // empty, and "Apply" has to leave it empty.
        QCOMPARE(setting("stylesheet").toString(), QString());
    }

    void languageShowsNamesAndStoresIds()
    {
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            // The item is found by the shown name, "Portugues", and the value stored below is the
            // folder's id, "pt-br". Storing the item's text instead would fail the comparison.
            selectIn(d, "langName", "Portugues");
            QCOMPARE(child<QLabel>(d, "langAuthor")->text(), QStringLiteral("Author: Ana"));
            click(d, "pushButton_2");
        }));
        QCOMPARE(setting("language").toString(), QStringLiteral("pt-br"));
        // Not activated before the controller applies it.
        QCOMPARE(langMan->activeId(), QString());
    }

    void customColorsetIsWrittenByApply()
    {
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            selectIn(d, "colorset", "Night");
            QCOMPARE(colorMan->current, QStringLiteral("Night"));
            // Row 7 is "trigger". Making it current enables the bold box, and ticking the box then
            // changes that colour and turns the list to index 0, "Custom".
            editColor(d, 7);
            child<QCheckBox>(d, "bold")->setChecked(true);
            QCOMPARE(child<QComboBox>(d, "colorset")->currentIndex(), 0);
            // Flipped without loading: the edit is still there.
            QCOMPARE(colorMan->current, QStringLiteral("Night"));
            QVERIFY(colorMan->colors.value("trigger").bold);
            click(d, "pushButton_2");
        }));
        QCOMPARE(setting("colorset").toString(), QStringLiteral("Custom"));
        // Copied before load() replaces the colours in the manager, so the names read back from
        // Custom.xml can be compared with those that were edited.
        const QMap<QString, QSyntaxColor> edited = colorMan->colors;
        QVERIFY(colorMan->load(QStringLiteral("Custom"), true));
        QCOMPARE(colorMan->colors.keys(), edited.keys());
        QVERIFY(colorMan->colors.value("trigger").bold);
        // Bold was ticked by hand, while italic and the colour 1,2,3 come from Night. Together
        // they show that the whole edited set was written, not just the changed flag.
        QVERIFY(colorMan->colors.value("trigger").italic);
        QCOMPARE(colorMan->colors.value("trigger").color, QColor(1, 2, 3));
    }

    void colorsetSaveListsAndSelectsTheNewSet()
    {
        DialogRecorder dialogs;
        // The answer has no suffix, and the file expected below is Mine.xml: the suffix is added
        // when the set is saved.
        dialogs.answerFile(path("colorsets/Mine"), QStringLiteral("Tarvaloom 3 Colorset (*.xml)"));
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            click(d, "colorSave");
            // The new set takes its sorted place between Classic and Night and becomes the
            // selected one, without the dialog being opened again.
            QCOMPARE(texts(child<QComboBox>(d, "colorset")),
                QStringList({"Custom", "Classic", "Mine", "Night"}));
            QCOMPARE(child<QComboBox>(d, "colorset")->currentText(), QStringLiteral("Mine"));
        }));
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save colorset"));
        QCOMPARE(dialogs.last().dir, path("colorsets"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Tarvaloom 3 Colorset (*.xml)"));
        QVERIFY(QFile::exists(path("colorsets/Mine.xml")));
        // The folder is shared by the tests and init() removes nothing but Custom.xml, so a
        // leftover set would turn up in every later colour set list.
        QFile::remove(path("colorsets/Mine.xml"));
    }

    // --- Syntax colours

    void boldAndItalicOnlyForTextColours_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("enabled");
        // Rows 9 and 10 mark a border: the matched parenthesis can be bold or italic, the
        // parenthesis range right after it can't. Changing the order of the colour list means
        // changing these row numbers.
        QTest::newRow("comments") << 0 << true;
        QTest::newRow("matched parenthesis") << 9 << true;
        QTest::newRow("parenthesis range") << 10 << false;
        QTest::newRow("block range") << 11 << false;
        QTest::newRow("clsn 2 default") << 18 << false;
    }
    void boldAndItalicOnlyForTextColours()
    {
        QFETCH(int, row);
        QFETCH(bool, enabled);
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            editColor(d, row);
            QCOMPARE(child<QCheckBox>(d, "bold")->isEnabled(), enabled);
            QCOMPARE(child<QCheckBox>(d, "italic")->isEnabled(), enabled);
        }));
    }

    void colorDialogSetsTheColour()
    {
        DialogRecorder dialogs;
        // The answers are used in the order they are queued: the first dialog that opens is
        // cancelled, the second returns 10,20,30.
        dialogs.answerCancel();
        dialogs.answerColor(QColor(10, 20, 30));
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            // Without a current row nothing is asked.
            click(d, "setColor");
            QCOMPARE(dialogs.count(), 0);
            // Row 2 is "number". The earlier click opened no dialog, so both queued answers are
            // still waiting here.
            editColor(d, 2);
            const QColor before = colorMan->colors.value("number").color;
            click(d, "setColor");
            // The cancelled dialog was opened on the row's present colour, and afterwards neither
            // the colour nor the chosen set has changed. The second click is the one that switches
            // the list to "Custom".
            QCOMPARE(dialogs.last().initial, before);
            QCOMPARE(colorMan->colors.value("number").color, before);
            QCOMPARE(child<QComboBox>(d, "colorset")->currentText(), QStringLiteral("Classic"));
            click(d, "setColor");
            QCOMPARE(colorMan->colors.value("number").color, QColor(10, 20, 30));
            QCOMPARE(child<QComboBox>(d, "colorset")->currentIndex(), 0);
            // The list draws each entry in its own colour, so the model's foreground has to follow
            // the edit as well as the stored value.
            QCOMPARE(child<QListView>(d, "colors")->model()->index(2, 0).data(Qt::ForegroundRole)
                         .value<QBrush>().color(),
                QColor(10, 20, 30));
        }));
    }

    // Looking at the colours edits nothing: clicking rows whose flags differ
    // from the boxes' and answering the colour dialog with the colour already
    // there keep the chosen set, and "Apply" leaves the user's Custom.xml.
    void lookingAtColoursKeepsTheSet()
    {
        writeFile(path("colorsets/Custom.xml"),
            "<colors><color name=\"comment\" value=\"7,7,7\"/></colors>\n");
        const QByteArray custom = readFile(path("colorsets/Custom.xml"));
        DialogRecorder dialogs;
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            selectIn(d, "colorset", "Night");
            // A snapshot of Night's colours, whose names are compared again once the clicks are
            // done, to show that looking around added or removed none.
            const QMap<QString, QSyntaxColor> night = colorMan->colors;
            // "trigger" is italic in Night: the box follows the click.
            editColor(d, 7);
            QVERIFY(child<QCheckBox>(d, "italic")->isChecked());
            // Row 7 is italic and row 0 is not, so the box changes its state with each click.
            // Those changes come from showing a row and must not count as edits, or the list would
            // jump to "Custom".
            editColor(d, 0);
            QVERIFY(!child<QCheckBox>(d, "italic")->isChecked());
            editColor(d, 7);
            // Accepting the dialog with the colour the row already has must count as no edit, just
            // like cancelling it.
            dialogs.answerColor(colorMan->colors.value("trigger").color);
            click(d, "setColor");
            QCOMPARE(child<QComboBox>(d, "colorset")->currentText(), QStringLiteral("Night"));
            QCOMPARE(colorMan->colors.keys(), night.keys());
            click(d, "pushButton_2");
        }));
        QCOMPARE(setting("colorset").toString(), QStringLiteral("Night"));
        // Compared byte by byte: had the set been turned to "Custom", "Apply" would have written
        // Night's colours over this file.
        QCOMPARE(readFile(path("colorsets/Custom.xml")), custom);
        QFile::remove(path("colorsets/Custom.xml"));
    }

    // --- Engines

    void engineListEditsInPlace()
    {
        configMan->mugenModel.add("A", "/a.exe", "%0", "/a.png");
        configMan->mugenModel.add("B", "/b.exe", "%0", "");
        configMan->mugenModel.add("C", "/c.exe", "%0", "");
        Options dlg(data.path());
        // Reads the live engine list each time it is called, so one short text such as "A,C,B"
        // shows the order after every step.
        const auto names = [] {
            QStringList out;
            for (const QMugenInfo& m : std::as_const(configMan->mugenModel.mugens))
                out << m.name;
            return out.join(QLatin1Char(','));
        };
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            auto* list = child<QListView>(d, "mugenList");
            // Nothing selected: nothing moves.
            click(d, "mugenDown");
            click(d, "mugenDel");
            QCOMPARE(names(), QStringLiteral("A,B,C"));
            // Row 1 is B, and moving it down gives A,C,B. The current row must follow B to the
            // end, because the next click has to find it last and do nothing. If row 1 stayed
            // current, that click would move C and give A,B,C.
            list->setCurrentIndex(list->model()->index(1, 0));
            click(d, "mugenDown");
            QCOMPARE(names(), QStringLiteral("A,C,B"));
            click(d, "mugenDown");
            QCOMPARE(names(), QStringLiteral("A,C,B"));
            // Row 1 is now C, so moving it up gives C,A,B.
            list->setCurrentIndex(list->model()->index(1, 0));
            click(d, "mugenUp");
            QCOMPARE(names(), QStringLiteral("C,A,B"));

            // Scheduled before the click on "mugenAdd", which does not return until the engine
            // dialog has closed. The new entry is added at the end of the list.
            answerEngineDialog("kfm run", "/games/mugen/mugen.exe", "%0 %0");
            click(d, "mugenAdd");
            QCOMPARE(names(), QStringLiteral("C,A,B,kfm run"));
            QCOMPARE(configMan->mugenModel.mugens.last().exe, QStringLiteral("/games/mugen/mugen.exe"));
            QCOMPARE(configMan->mugenModel.mugens.last().params, QStringLiteral("%0 %0"));

            // Cancelled: unchanged.
            QTimer::singleShot(0, [] {
                if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    w->reject();
            });
            click(d, "mugenAdd");
            QCOMPARE(names(), QStringLiteral("C,A,B,kfm run"));

            // Edit fills the dialog with the entry.
            QString shownExe;
            // In C,A,B,kfm run, row 1 is the entry A with the program /a.exe, which is what the
            // edit dialog must show.
            list->setCurrentIndex(list->model()->index(1, 0));
            // Capturing by reference works because the click on "mugenEdit" further down blocks
            // until this timer has accepted the dialog, so shownExe is still alive when it is
            // written.
            QTimer::singleShot(0, [&] {
                QWidget* w = QApplication::activeModalWidget();
                shownExe = child<QLineEdit>(w, "mugenExe")->text();
                child<QLineEdit>(w, "mugenName")->setText("A2");
                static_cast<QDialog*>(w)->accept();
            });
            click(d, "mugenEdit");
            QCOMPARE(shownExe, QStringLiteral("/a.exe"));
            QCOMPARE(names(), QStringLiteral("C,A2,B,kfm run"));
            // Read through the view's model as well, so the list on show is known to carry the new
            // name and not just the stored entry.
            QCOMPARE(list->model()->index(1, 0).data().toString(), QStringLiteral("A2"));

            list->setCurrentIndex(list->model()->index(0, 0));
            click(d, "mugenDel");
            QCOMPARE(names(), QStringLiteral("A2,B,kfm run"));
            click(d, "pushButton");
        }));
        // Without "Apply".
        QCOMPARE(names(), QStringLiteral("A2,B,kfm run"));
        // The same dialog object is shown a second time. Clearing the list takes effect at once
        // too, with no "Apply" in between.
        QVERIFY(runOptions(dlg, [&](QDialog* d) { click(d, "mugenClear"); }));
        QVERIFY(configMan->mugenModel.mugens.isEmpty());
    }

    // --- Export and import

    void saveWritesTheConfigurationInForce()
    {
        DialogRecorder dialogs;
        dialogs.answerFile(path("saved"), QStringLiteral("Tarvaloom 3 Configuration (*.tqc3)"));
        configMan->mugenModel.add("E", "/e.exe", "%0 kfm", "");
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            // The box is cleared but not applied. The saved file must still say true, since it is
            // written from configMan and not from the widgets.
            child<QCheckBox>(d, "confirmExit")->setChecked(false);
            click(d, "pushButton_3");
        }));
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save configuration"));
        // A second manager reads the file, so the check can't be met by values that are still held
        // in configMan. The answer was "saved" without a suffix, and the file is found as
        // saved.tqc3.
        QConfigManager read;
        QVERIFY(read.fromFile(path("saved.tqc3")));
        QCOMPARE(read.settings.value("confirm_close").toBool(), true);
        QCOMPARE(read.mugenModel.mugens.size(), 1);
        QCOMPARE(read.mugenModel.mugens.first().params, QStringLiteral("%0 kfm"));
    }

    // A configuration or colour set that cannot be written is told once,
    // naming the file; the lists stay as they were.
    void unwritableSavesAreReported_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("filter");
        QTest::newRow("configuration") << "pushButton_3"
                                       << "Tarvaloom 3 Configuration (*.tqc3)";
        QTest::newRow("colour set") << "colorSave"
                                    << "Tarvaloom 3 Colorset (*.xml)";
    }
    void unwritableSavesAreReported()
    {
        QFETCH(QString, button);
        QFETCH(QString, filter);
        // A plain file takes the place of the folder the target path needs. Writing below it fails
        // whatever rights the user running the tests has.
        writeFile(path("blocker"), "x");
        const QString target = path("blocker/saved.") + (button == "colorSave" ? "xml" : "tqc3");
        DialogRecorder dialogs;
        dialogs.answerFile(target, filter);
        PromptRecorder prompts;
        Options dlg(data.path());
        // Kept outside the body so that the list can still be checked after the dialog has closed.
        QStringList sets;
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            const QStringList before = texts(child<QComboBox>(d, "colorset"));
            click(d, qPrintable(button));
            sets = texts(child<QComboBox>(d, "colorset"));
            QCOMPARE(sets, before);
        }));
        // Removed before the remaining checks, since a failed one returns at once and would leave
        // the file in the shared folder.
        QFile::remove(path("blocker"));
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.last().text.contains(QDir::toNativeSeparators(target)),
            qPrintable(prompts.last().text));
        QVERIFY(!sets.contains(QStringLiteral("saved")));
    }

    void openRestoresASavedConfiguration()
    {
        configMan->settings[QStringLiteral("font_size")] = 21;
        configMan->settings[QStringLiteral("background_type")] = 3;
        configMan->settings[QStringLiteral("colorset")] = QStringLiteral("Night");
        configMan->mugenModel.add("E", "/e.exe", "%0 kfm", "");
        QVERIFY(configMan->toFile(path("export.tqc3")));
        const QByteArray exported = readFile(path("export.tqc3"));
        // Everything that was exported is changed back before the import: the settings go to their
        // defaults and the engine list gets a different entry. What the dialog shows afterwards
        // must therefore come from the file.
        configMan->loadDefaults();
        configMan->mugenModel.clear();
        configMan->mugenModel.add("Other", "/o.exe", "", "");

        DialogRecorder dialogs;
        dialogs.answerFile(path("export.tqc3"));
        PromptRecorder prompts;
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            click(d, "pushButton_4");
            QCOMPARE(child<QSpinBox>(d, "fontSize")->value(), 21);
            QVERIFY(child<QRadioButton>(d, "bkDef7")->isChecked());
        }));
        QCOMPARE(dialogs.last().caption, QStringLiteral("Open configuration"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Tarvaloom 3 Configuration (*.tqc3)"));
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(colorMan->current, QStringLiteral("Night"));
        // One entry, named E: the imported list takes the place of "Other" and is not added to it.
        QCOMPARE(configMan->mugenModel.mugens.size(), 1);
        QCOMPARE(configMan->mugenModel.mugens.first().name, QStringLiteral("E"));
        // Exporting again has to give the same lines, which also covers the keys that have no
        // check of their own here.
        QVERIFY(configMan->toFile(path("again.tqc3")));
        QCOMPARE(readFile(path("again.tqc3")).split('\n'), exported.split('\n'));
    }

    // Reloading refills the lists; a preset that stays the first item must
    // still propose its own choices, or the colour-set list is left on
    // "Custom" and the next "Apply" overwrites Custom.xml.
    void reloadShowsThePresetsChoicesAgain()
    {
        configMan->settings[QStringLiteral("preset")] = QStringLiteral("Bare");
        // Exported before Night and Mono are set. The dialog thus opens with those two on show,
        // and the import has to turn both lists back to Classic.
        QVERIFY(configMan->toFile(path("bare.tqc3")));
        configMan->settings[QStringLiteral("colorset")] = QStringLiteral("Night");
        configMan->settings[QStringLiteral("iconset")] = QStringLiteral("Mono");
        DialogRecorder dialogs;
        dialogs.answerFile(path("bare.tqc3"));
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            QCOMPARE(child<QComboBox>(d, "colorset")->currentText(), QStringLiteral("Night"));
            click(d, "pushButton_4");
            // "Bare" was item 0 before the reload and is item 0 after it. The preset's choices
            // can't depend on the selected position having changed.
            QCOMPARE(child<QComboBox>(d, "preset")->currentIndex(), 0);
            QCOMPARE(child<QComboBox>(d, "colorset")->currentText(), QStringLiteral("Classic"));
            QCOMPARE(child<QComboBox>(d, "iconset")->currentText(), QStringLiteral("Classic"));
            click(d, "pushButton_2");
        }));
        // Classic is what "Bare" proposes, so the choice is stored as empty text. An empty setting
        // and no Custom.xml together show that the list did not rest on its first item.
        QCOMPARE(setting("colorset").toString(), QString());
        QVERIFY(!QFile::exists(path("colorsets/Custom.xml")));
    }

    // A preset that cannot be read selects nothing; the refilled lists must not
    // fall on their first items, the first colour set being "Custom", which
    // "Apply" would write over the user's Custom.xml.
    void unreadablePresetSelectsNothing()
    {
        writeFile(path("colorsets/Custom.xml"),
            "<colors><color name=\"comment\" value=\"7,7,7\"/></colors>\n");
        const QByteArray custom = readFile(path("colorsets/Custom.xml"));
        // No file in the presets folder has this name and no language folder is called "xx", so
        // none of the five lists has an item to select.
        configMan->settings[QStringLiteral("preset")] = QStringLiteral("Missing");
        configMan->settings[QStringLiteral("language")] = QStringLiteral("xx");
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            for (const char* list : {"preset", "iconset", "stylesheet", "colorset", "langName"})
                QVERIFY2(child<QComboBox>(d, list)->currentIndex() == -1, list);
            click(d, "pushButton_2");
        }));
        QCOMPARE(setting("colorset").toString(), QString());
        QCOMPARE(setting("iconset").toString(), QString());
        // "xx" is replaced by an empty text: with no item selected, "Apply" stores no id at all
        // instead of keeping the unknown one.
        QCOMPARE(setting("language").toString(), QString());
        QCOMPARE(readFile(path("colorsets/Custom.xml")), custom);
        QFile::remove(path("colorsets/Custom.xml"));
    }

    // With no colour set named and no preset read, there is no set to load:
    // the colours in use stay.
    void reloadWithoutAColourSetKeepsTheColours()
    {
        configMan->settings[QStringLiteral("preset")] = QStringLiteral("Missing");
        // The export names the preset "Missing". Opening it in the dialog gives the loader neither
        // a colour set of its own nor a preset to ask for one.
        QVERIFY(configMan->toFile(path("missing.tqc3")));
        DialogRecorder dialogs;
        dialogs.answerFile(path("missing.tqc3"));
        const QMap<QString, QSyntaxColor> colors = colorMan->colors;
        QVERIFY(!colors.isEmpty());
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) { click(d, "pushButton_4"); }));
        QCOMPARE(colorMan->colors.keys(), colors.keys());
        QCOMPARE(colorMan->current, QStringLiteral("Classic"));
    }

    void openOfABadFileKeepsTheConfiguration_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the bytes contain zeros, at which a plain string constructor
        // would stop. The ten bytes are four for the start, four for the line ends and the 0x1a,
        // and two zeros.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
        QTest::newRow("foreign root") << QByteArray("<preset iconset=\"x\"/>");
        // A complete font_size entry with the value 3 comes before the damage. The test expects 21
        // to stay, so nothing may be taken over until the whole file has been read.
        QTest::newRow("damaged after the root")
            << QByteArray("<configuration><config name=\"font_size\" value=\"3\"/><config");
        QTest::newRow("empty") << QByteArray();
    }
    void openOfABadFileKeepsTheConfiguration()
    {
        QFETCH(QByteArray, bytes);
        writeFile(path("bad.tqc3"), bytes);
        configMan->settings[QStringLiteral("font_size")] = 21;
        // A key the defaults don't know. Falling back to the defaults after the failed read would
        // lose it, so its survival shows that the old configuration was kept as a whole.
        configMan->settings[QStringLiteral("custom_key")] = QStringLiteral("kept");
        configMan->mugenModel.add("E", "/e.exe", "%0 kfm", "");
        const QMap<QString, QVariant> before = configMan->settings;
        DialogRecorder dialogs;
        dialogs.answerFile(path("bad.tqc3"));
        PromptRecorder prompts;
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            click(d, "pushButton_4");
            QCOMPARE(child<QSpinBox>(d, "fontSize")->value(), 21);
        }));
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QCOMPARE(configMan->settings.value("custom_key").toString(), QStringLiteral("kept"));
        QCOMPARE(configMan->settings.value("font_size").toInt(), 21);
        QCOMPARE(configMan->mugenModel.mugens.size(), 1);
        // The user's file is not copied aside.
        QVERIFY(!QFile::exists(path("bad.tqc3.bad")));
    }

    // Paths of users' content, with names in Japanese and Korean, survive an
    // export and an import: as settings and as engine entries.
    void contentPathsSurviveExportAndImport()
    {
        TQ_REQUIRE_CORPUS("public2");
        QStringList files;
        for (const QString& f : corpusFiles("public2", {"*.txt", "*.cns", "*.def", "*.sff"})) {
            // A name made purely of ASCII characters is taken only while the list has fewer than
            // two entries; other names are always taken. This keeps the list short without
            // dropping a name that is harder to encode.
            const bool ascii = std::all_of(f.cbegin(), f.cend(), [](QChar c) { return c.unicode() < 128; });
            if (!ascii || files.size() < 2)
                files << f;
        }
        // The third entry can't be an ASCII one because of the limit above, so three files
        // guarantee at least one name with other characters.
        QVERIFY(files.size() >= 3);
        configMan->mugenModel.clear();
        for (const QString& f : std::as_const(files))
            configMan->mugenModel.add(QFileInfo(f).fileName(), f, QStringLiteral("%0 %0"), QString());
        DialogRecorder dialogs;
        // Two answers with the same path: the first is used by the save, the second by the open.
        dialogs.answerFile(path("content.tqc3"));
        dialogs.answerFile(path("content.tqc3"));
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            child<QLineEdit>(d, "crossSpr")->setText(files.last());
            child<QLineEdit>(d, "bkFile")->setText(files.first());
            // The order matters. "Apply" comes first because saving writes the configuration in
            // force, not the fields. Then the engines are cleared separately, as loading the
            // defaults keeps them. The empty field checked below proves that the old path was gone
            // before the file was opened.
            click(d, "pushButton_2");
            click(d, "pushButton_3");
            click(d, "mugenClear");
            click(d, "pushButton_9");
            QCOMPARE(child<QLineEdit>(d, "crossSpr")->text(), QString());
            click(d, "pushButton_4");
            QCOMPARE(child<QLineEdit>(d, "crossSpr")->text(), files.last());
            QCOMPARE(child<QLineEdit>(d, "bkFile")->text(), files.first());
        }));
        QCOMPARE(configMan->mugenModel.mugens.size(), files.size());
        for (int i = 0; i < files.size(); ++i) {
            QCOMPARE(configMan->mugenModel.mugens.at(i).exe, files.at(i));
            QCOMPARE(configMan->mugenModel.mugens.at(i).name, QFileInfo(files.at(i)).fileName());
        }
    }

    void browseButtonsFillTheirFields()
    {
        DialogRecorder dialogs;
        // One answer for each button in the order of the clicks. The middle one is cancelled, so
        // the field "crossAir" must keep "old" while its neighbours are filled.
        dialogs.answerFile(path("cross.png"));
        dialogs.answerCancel();
        dialogs.answerFile(path("back.png"));
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            child<QLineEdit>(d, "crossAir")->setText("old");
            click(d, "pushButton_5");
            click(d, "pushButton_6");
            click(d, "pushButton_7");
            QCOMPARE(child<QLineEdit>(d, "crossSpr")->text(), path("cross.png"));
            QCOMPARE(child<QLineEdit>(d, "crossAir")->text(), QStringLiteral("old"));
            QCOMPARE(child<QLineEdit>(d, "bkFile")->text(), path("back.png"));
        }));
        QCOMPARE(dialogs.requests().at(0).caption, QStringLiteral("Sprite crosshair"));
        QCOMPARE(dialogs.requests().at(2).caption, QStringLiteral("Background image"));
        QCOMPARE(dialogs.requests().at(0).filter, QStringLiteral("Portable Network Graphic (*.png)"));
    }

    // --- Through the controller

    void applyReconfiguresEveryEditor()
    {
        Shell shell;
        shell.controller->run();
        // Entries logged while the controller started would otherwise be counted together with
        // those caused by "Apply".
        callLog().clear();
        // Set up before toolsOptions(), which blocks while the dialog is open. The dialog belongs
        // to the controller here, so runOptions() can't be used and the timer has to close it
        // itself.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            selectIn(d, "langName", "Portugues");
            click(d, "pushButton_2");
            click(d, "pushButton_2");
            d->reject();
        });
        shell.controller->toolsOptions();
        // Two clicks of "Apply" must give two reconfigurations in each of the two logged places,
        // not one shared call when the dialog closes.
        QCOMPARE(callLog().count(QStringLiteral("ed3:reconfig")), 2);
        QCOMPARE(callLog().count(QStringLiteral("ws0:reconfig")), 2);
        // Here the language has become active, unlike in languageShowsNamesAndStoresIds(), where
        // no controller listens to the dialog.
        QCOMPARE(langMan->activeId(), QStringLiteral("pt-br"));
    }

    // A colour edited in the dialog is what the highlighter formats are built
    // from once the controller has applied the configuration.
    void editedColourIsInForceAfterApply()
    {
        // Set before the controller runs, because run() is what loads the preset's colour set. The
        // check for "Night" below depends on this order.
        configMan->settings[QStringLiteral("preset")] = QStringLiteral("Dark");
        Shell shell;
        shell.controller->run();
        QCOMPARE(colorMan->current, QStringLiteral("Night"));
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(child<QComboBox>(d, "colorset")->currentText(), QStringLiteral("Night"));
            editColor(d, 7);
            // Night's "trigger" isn't bold, so ticking the box is a real change. Were it already
            // ticked, setChecked(true) would signal nothing and the set would not turn to
            // "Custom".
            QVERIFY(!child<QCheckBox>(d, "bold")->isChecked());
            child<QCheckBox>(d, "bold")->setChecked(true);
            QCOMPARE(child<QComboBox>(d, "colorset")->currentText(), QStringLiteral("Custom"));
            click(d, "pushButton_2");
            d->reject();
        });
        shell.controller->toolsOptions();
        QCOMPARE(setting("colorset").toString(), QStringLiteral("Custom"));
        QCOMPARE(colorMan->current, QStringLiteral("Custom"));
        QVERIFY(colorMan->colors.value("trigger").bold);
        QVERIFY(synColors->fromMap(colorMan->colors));
        // QCOMPARE needs the same type on both sides, hence the cast to int. The weight comes from
        // the edit, while the italic flag below was carried over from Night.
        QCOMPARE(synColors->formats[QSyntaxColorTrigger].fontWeight(), int(QFont::Bold));
        QVERIFY(synColors->formats[QSyntaxColorTrigger].fontItalic());
    }

    void shortcutsAreEditedInTheActionTable()
    {
        Shell shell;
        shell.controller->run();
        PromptRecorder prompts;
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            auto* table = child<QTableView>(d, "atalhos");
            QAbstractItemModel* model = table->model();
            // The table edits the action manager itself, so a shortcut set through this model is
            // in force without "Apply".
            QCOMPARE(model, intf->actionManager());
            QCOMPARE(table->columnWidth(0), 250);
            QCOMPARE(table->columnWidth(1), 150);
            QVERIFY(!table->verticalHeader()->isVisible());
            const int first = rowOf("file_new");
            const int second = rowOf("file_open");
            QVERIFY(first >= 0 && second >= 0);
            // The first setData() finds the key free. The second gives the same key to another
            // action, which causes the one prompt that is counted after the dialog has closed.
            QVERIFY(model->setData(model->index(first, 1), QStringLiteral("Ctrl+Shift+K")));
            QVERIFY(model->setData(model->index(second, 1), QStringLiteral("Ctrl+Shift+K")));
            d->reject();
        });
        shell.controller->toolsOptions();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Conflict!"));
        const QString file = shell.dir.path() + QStringLiteral("/shortcuts.xml");
        // The shortcuts file is read only after the controller is deleted, so that its closing
        // work is done by then. The pointer is set to null because the fixture is still alive
        // until the test ends.
        delete shell.controller;
        shell.controller = nullptr;
        const QByteArray saved = readFile(file);
        QVERIFY2(saved.contains("Ctrl+Shift+K"), saved.constData());
        // Two actions were given the same key, but it may stand in the file once: the conflict is
        // settled before anything is saved.
        QCOMPARE(saved.count("Ctrl+Shift+K"), 1);
    }

    void grabPages()
    {
        // Each page draws as an image; not compared. The images go with the
        // test's own folder.
        QTemporaryDir grabs;
        QVERIFY(grabs.isValid());
        Options dlg(data.path());
        QVERIFY(runOptions(dlg, [&](QDialog* d) {
            auto* tabs = child<QTabWidget>(d, "tabWidget");
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                // The page's title is part of the file name, so the pages need different titles or
                // one image would replace another.
                QVERIFY(d->grab().save(QDir(grabs.path()).filePath(
                    QStringLiteral("tq_options_%1.png").arg(tabs->tabText(i)))));
            }
        }));
    }

private:
    static void selectIn(QDialog* d, const char* list, const QString& text)
    {
        // setCurrentIndex() signals only a real change, so picking the item already shown does
        // nothing further. The check on findText() matters because it returns -1 for an unknown
        // text, and setting that index would clear the selection.
        auto* combo = child<QComboBox>(d, list);
        const int i = combo->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        combo->setCurrentIndex(i);
    }
    // Clicks a row of the colour list as the user does.
    static void editColor(QDialog* d, int row)
    {
        auto* view = child<QListView>(d, "colors");
        const QModelIndex index = view->model()->index(row, 0);
        view->setCurrentIndex(index);
        // Making a row current does not send "clicked", and the dialog reacts to the click. The
        // signal is therefore raised by hand after the current row has been set, the same order as
        // with a real mouse click.
        QMetaObject::invokeMethod(view, "clicked", Q_ARG(QModelIndex, index));
    }
    static int rowOf(const QString& name)
    {
        QActionManager* m = intf->actionManager();
        // A plain search by the action's internal name. The position found doubles as the row in
        // the shortcut table, since the manager is that table's model. An unknown name gives -1,
        // which the caller checks before it builds an index.
        for (int i = 0; i < m->count(); ++i)
            if (QActionInfo::of(m->at(unsigned(i)))->name == name)
                return i;
        return -1;
    }
};

QTEST_MAIN(TestOptions)
#include "moc_shellfixture.cpp"
#include "tst_options.moc"
