/*
 * Checks how QConfigManager keeps its settings and its list of engines across loading and saving,
 * mostly by writing small XML files into a temporary folder, reading them in, saving them and
 * loading the result into a second manager. Tests with a `_data` partner run once for each row
 * that partner adds. Where messages to the user matter, a PromptRecorder is created before the
 * load or save, and its count tells whether the user was told. The later tests drive the engine
 * model by itself through its signals, and QPaths through the global configMan.
 */
#include "foundation/configman.h"
#include "foundation/paths.h"
#include "promptrecorder.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QIcon>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Qt Test calls the private slots by name: init and cleanup surround each test function, and each
// single row of a data-driven one, so no test sees files or settings left by another.
class TestConfigMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void defaultsAreTyped_data();
    void defaultsAreTyped();
    void defaultsWriteTheGoldenFile();
    void loadDefaultsDropsOtherKeysAndKeepsEngines();

    void loadedTextConverts_data();
    void loadedTextConverts();
    void unknownKeysSurviveASave();
    void unreadableFilesKeepTheDefaults_data();
    void unreadableFilesKeepTheDefaults();
    void syntaxErrorKeepsWhatWasRead();
    void damagedFileIsReportedAndKeptAside_data();
    void damagedFileIsReportedAndKeptAside();
    void writtenInMapOrder();

    void everyEngineIndexIsReadBack();
    void engineIndexesAreRenumberedOnSave();
    void foreignMugenKeysAreDroppedOnSave();
    void unwritableFileFails();
    void charactersXmlCannotCarryAreReplaced_data();
    void charactersXmlCannotCarryAreReplaced();
    void writableFileInReadOnlyFolderIsSaved();

    void mugenModelChanges();
    void mugenModelIcons();

    void pathsSurviveARestart();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    // Set only between init and cleanup. Each test and each data row gets a new folder, which is
    // why fixed names such as config.xml can be reused throughout.
    QTemporaryDir* dir = nullptr;
};

void TestConfigMan::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
}

void TestConfigMan::cleanup()
{
    // pathsSurviveARestart points this global at a manager on its own stack, which is gone by now.
    // Clearing it here also covers a test that returned early from a failed check.
    configMan = nullptr;
    // Deleting the object also removes the folder and what is in it, so a test that took away
    // write permission must restore it before it ends.
    delete dir;
    dir = nullptr;
}

// Puts the bytes in the temporary folder exactly as given, replacing a file of that name, and
// returns the full path, or an empty string if the file cannot be opened. The file is closed on
// return, so the caller can read it at once.
QString TestConfigMan::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

// Gives up (or takes back) the superuser's right to write in any folder, for
// the calling thread; false where that cannot be done.
static bool setWriteAnywhere(bool on)
{
#ifdef Q_OS_LINUX
    // Process id 0 means the calling thread. Version 3 of this interface splits the capability
    // sets over two structs of 32 bits each, hence the array; CAP_DAC_OVERRIDE lies in the first.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] = {};
    // The current sets are read first because capset replaces them whole: only the one bit may
    // differ.
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const quint32 bit = 1u << CAP_DAC_OVERRIDE;
    // Only the effective set changes. The permitted set keeps the bit, and that is what allows the
    // right to be taken back later. Masking with the permitted set avoids asking for a right the
    // thread never had, which the kernel would refuse.
    if (on)
        data[0].effective |= bit & data[0].permitted;
    else
        data[0].effective &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
#else
    Q_UNUSED(on);
    return false;
#endif
}

// The body goes in unchanged, so callers must escape markup characters themselves, as in `kept
// &amp; sound`.
static QByteArray configXml(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n" + body
           + "</configuration>\n";
}

void TestConfigMan::defaultsAreTyped_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // The type of each expected value matters as much as its content: 1 here is an int, while
    // cache_compression below is a bool.
    QTest::newRow("save_only_modified is an integer") << "save_only_modified" << QVariant(1);
    QTest::newRow("background_x") << "background_x" << QVariant(-213);
    QTest::newRow("background_y") << "background_y" << QVariant(-208);
    QTest::newRow("main_axis_x") << "main_axis_x" << QVariant(150);
    QTest::newRow("main_axis_y") << "main_axis_y" << QVariant(250);
    QTest::newRow("window_width") << "window_width" << QVariant(580);
    QTest::newRow("window_height") << "window_height" << QVariant(750);
    QTest::newRow("font_name") << "font_name" << QVariant(QStringLiteral("Courier"));
    QTest::newRow("font_size") << "font_size" << QVariant(10);
    QTest::newRow("preset") << "preset" << QVariant(QStringLiteral("Classic"));
    QTest::newRow("language") << "language" << QVariant(QStringLiteral("en-us"));
    QTest::newRow("empty text is valid text") << "iconset" << QVariant(QStringLiteral(""));
    QTest::newRow("crosshair_extra") << "crosshair_extra" << QVariant(QStringLiteral(""));
    QTest::newRow("cache_compression") << "cache_compression" << QVariant(true);
    QTest::newRow("use_opengl") << "use_opengl" << QVariant(false);
    QTest::newRow("confirm_editimg, read by nothing") << "confirm_editimg" << QVariant(true);
    QTest::newRow("enable_file_watcher") << "enable_file_watcher" << QVariant(false);
    QTest::newRow("undo_limit") << "undo_limit" << QVariant(64);
    QTest::newRow("max_history") << "max_history" << QVariant(30);
}

void TestConfigMan::defaultsAreTyped()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QConfigManager config;
    // The number of built-in defaults. It is repeated in two other tests, so adding or removing a
    // default means changing all three, and the golden file as well.
    QCOMPARE(config.settings.size(), 63);
    QVERIFY(config.settings.contains(key));
    const QVariant actual = config.settings.value(key);
    QVERIFY(actual.isValid());
    // Compared before the values because QVariant treats numbers of different types as equal when
    // their values match: an int 1 would pass for true.
    QCOMPARE(actual.typeId(), value.typeId());
    QCOMPARE(actual, value);
    QCOMPARE(config.mugenModel.rowCount(), 0);
}

void TestConfigMan::defaultsWriteTheGoldenFile()
{
    // TQ_SOURCE_DIR is joined to the path at compile time, so the reference file is read from the
    // source tree. The whole text is compared, which makes key order, indentation and line ends
    // part of the expected result.
    QFile golden(QStringLiteral(TQ_SOURCE_DIR "/tests/foundation/configman/defaults.xml"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QConfigManager config;
    const QString path = dir->filePath("config.xml");
    QVERIFY(config.toFile(path));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()), QString::fromUtf8(golden.readAll()));
}

void TestConfigMan::loadDefaultsDropsOtherKeysAndKeepsEngines()
{
    QConfigManager config;
    config.mugenModel.add("M", "/m/mugen.exe", "%1", "");
    // One changed default, one key outside the defaults and one engine key. After loadDefaults the
    // first is back at 10 and the size of 63 shows that both others are gone, while the engine in
    // the model stays.
    config.settings["font_size"] = 14;
    config.settings["reverse_spr_axis"] = true;
    config.settings["mugen_0_name"] = "M";
    config.loadDefaults();
    QCOMPARE(config.settings.size(), 63);
    QCOMPARE(config.settings.value("font_size"), QVariant(10));
    QVERIFY(!config.settings.contains("reverse_spr_axis"));
    QCOMPARE(config.mugenModel.rowCount(), 1);
}

void TestConfigMan::loadedTextConverts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<int>("asInt");
    // The expected values follow QVariant's conversion of strings: empty text, "0" and "false" in
    // any case are false and other text is true. Text that is not wholly a number gives 0, so
    // "12abc" is true yet 0, while spaces around a number are ignored.
    QTest::newRow("true") << "true" << true << 0;
    QTest::newRow("FALSE in capitals") << "FALSE" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("single zero") << "0" << false << 0;
    QTest::newRow("number with letters") << "12abc" << true << 0;
    QTest::newRow("number with spaces") << " 12 " << true << 12;
    QTest::newRow("negative") << "-213" << true << -213;
}

void TestConfigMan::loadedTextConverts()
{
    QFETCH(QString, text);
    QFETCH(bool, asBool);
    QFETCH(int, asInt);
    QByteArray body = "    <config name=\"x\" value=\"" + text.toUtf8() + "\"/>\n";
    const QString path = writeFile("config.xml", configXml(body));
    QConfigManager config;
    QVERIFY(config.fromFile(path));
    const QVariant v = config.settings.value("x");
    // "x" is not among the defaults, so its type comes from loading alone: values from a file stay
    // strings and are converted only when read.
    QCOMPARE(v.typeId(), int(QMetaType::QString));
    QCOMPARE(v.toBool(), asBool);
    QCOMPARE(v.toInt(), asInt);
}

void TestConfigMan::unknownKeysSurviveASave()
{
    // Covers a repeated key, where the last value wins (4, not 3), an entry inside an unknown
    // element, which is still found, and an entry without a name, which is stored under the empty
    // key.
    const QString path = writeFile("config.xml", configXml(
        "    <config name=\"use_opengl\" value=\"FALSE\"/>\n"
        "    <config name=\"font_size\" value=\"12abc\"/>\n"
        "    <config name=\"zoom_level\" value=\"3\"/>\n"
        "    <config name=\"zoom_level\" value=\"4\"/>\n"
        "    <config name=\"my_plugin_key\" value=\"kept &amp; sound\"/>\n"
        "    <group><config name=\"nested\" value=\"yes\"/></group>\n"
        "    <config value=\"nameless\"/>\n"));
    QConfigManager config;
    QVERIFY(config.fromFile(path));
    QCOMPARE(config.settings.value("use_opengl").toBool(), false);
    QCOMPARE(config.settings.value("font_size").toInt(), 0);
    QCOMPARE(config.settings.value("zoom_level").toInt(), 4);
    QCOMPARE(config.settings.value("nested").toString(), QString("yes"));
    QCOMPARE(config.settings.value("").toString(), QString("nameless"));
    // A default the file does not name keeps its type.
    QCOMPARE(config.settings.value("main_axis_x"), QVariant(150));

    const QString saved = dir->filePath("saved.xml");
    QVERIFY(config.toFile(saved));
    QConfigManager again;
    QVERIFY(again.fromFile(saved));
    QCOMPARE(again.settings.value("my_plugin_key").toString(), QString("kept & sound"));
    QCOMPARE(again.settings.value("").toString(), QString("nameless"));
    // Equal sizes show that the save dropped none of the odd keys and added none.
    QCOMPARE(again.settings.size(), config.settings.size());
}

void TestConfigMan::unreadableFilesKeepTheDefaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Empty bytes are a marker: the test function then uses a path where no file exists instead of
    // writing one.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("foreign root")
        << QByteArray("<settings><config name=\"font_size\" value=\"20\"/></settings>");
}

void TestConfigMan::unreadableFilesKeepTheDefaults()
{
    QFETCH(QByteArray, bytes);
    const QString path = bytes.isEmpty() ? dir->filePath("absent.xml")
                                         : writeFile("config.xml", bytes);
    PromptRecorder prompts;
    QConfigManager config;
    // Set before the load to show that fromFile goes back to the defaults even when it fails: the
    // result is 10, neither 99 nor the 20 in the file with the foreign root.
    config.settings["font_size"] = 99;
    QVERIFY(!config.fromFile(path));
    QCOMPARE(config.settings.value("font_size"), QVariant(10));
    QCOMPARE(config.settings.size(), 63);
    // Neither case counts as damage, so the user is not disturbed.
    QCOMPARE(prompts.count(), 0);
}

void TestConfigMan::syntaxErrorKeepsWhatWasRead()
{
    // The second entry lacks its closing `/>`, so the parser stops there. The entry before it is
    // kept, font_name stays at its default, and the load still returns true although an error is
    // shown.
    const QString path = writeFile("config.xml",
        "<configuration>\n"
        "    <config name=\"font_size\" value=\"12\"/>\n"
        "    <config name=\"font_name\" value=\"Mono\"\n"
        "</configuration>\n");
    PromptRecorder prompts;
    QConfigManager config;
    QVERIFY(config.fromFile(path));
    QCOMPARE(config.settings.value("font_size").toInt(), 12);
    QCOMPARE(config.settings.value("font_name").toString(), QString("Courier"));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Critical);
}

void TestConfigMan::damagedFileIsReportedAndKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fontSize"); // what the damaged file still gave
    const QByteArray body = "<configuration>\n    <config name=\"font_size\" value=\"12\"/>\n"
                            "</configuration>\n";
    // Where the damage comes before any entry, the font size stays at the default 10. Only the
    // last row breaks after font_size was read, and so expects 12.
    QTest::newRow("stray character before the declaration")
        << "x<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body << 10;
    QTest::newRow("unclosed comment") << "<!-- saved by hand\n" + body << 10;
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>") << 10;
    QTest::newRow("broken after the root")
        << QByteArray("<configuration>\n    <config name=\"font_size\" value=\"12\"/>\n"
                      "    <config name=\"font_name\" value=\"Mono\"\n</configuration>\n")
        << 12;
}

void TestConfigMan::damagedFileIsReportedAndKeptAside()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, fontSize);
    const QString path = writeFile("config.xml", bytes);
    const QString aside = path + ".bad";
    // An older copy already holds the name, so the check of the kept bytes below passes only if
    // the newly damaged file replaces it.
    QVERIFY(!writeFile("config.xml.bad", "an older copy").isEmpty());
    PromptRecorder prompts;
    QConfigManager config;
    config.fromFile(path);
    QCOMPARE(config.settings.value("font_size").toInt(), fontSize);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Critical);
    QVERIFY2(prompts.last().text.contains("config.xml.bad"), qPrintable(prompts.last().text));

    // The save at exit writes a sound file; the damaged one stays aside.
    QVERIFY(config.toFile(path));
    QFile kept(aside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    QConfigManager again;
    QVERIFY(again.fromFile(path));
    // Still the one prompt from the first load: neither the save nor loading the new file added
    // another.
    QCOMPARE(prompts.count(), 1);
}

void TestConfigMan::writtenInMapOrder()
{
    QConfigManager config;
    // Without the defaults only these three keys and the engine keys are written. The values cover
    // an invalid QVariant, written as empty text, an unsigned number, and text that needs
    // escaping.
    config.settings.clear();
    config.settings["b"] = QVariant();
    config.settings["a"] = 1u;
    config.settings["Z"] = QStringLiteral("<&>");
    // Eleven engines are the fewest that give an index of two digits, which is where text order
    // and number order part.
    for (int i = 0; i < 11; ++i)
        config.mugenModel.add(QString("E%1").arg(i), "", "", "");
    const QString path = dir->filePath("config.xml");
    QVERIFY(config.toFile(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Upper case sorts first; index 10 before index 1 ('0' < '_').
    const QStringList order = {
        "name=\"Z\" value=\"&lt;&amp;&gt;\"", "name=\"a\" value=\"1\"", "name=\"b\" value=\"\"",
        "mugen_0_exe", "mugen_10_exe", "mugen_1_exe", "mugen_1_icon", "mugen_1_name",
        "mugen_1_params", "mugen_2_exe"};
    // Starting at -1 lets the first fragment match at any position. A missing fragment also gives
    // -1 and so fails the same check as one out of order.
    qsizetype at = -1;
    for (const QString& fragment : order) {
        const qsizetype next = text.indexOf(fragment);
        QVERIFY2(next > at, qPrintable(fragment));
        at = next;
    }
}

void TestConfigMan::everyEngineIndexIsReadBack()
{
    QConfigManager config;
    // With 55 engines the keys in the map are not in number order (10 comes before 1), so matching
    // each row to its index shows that the loader sorts by number. The index in every field would
    // reveal values mixed up between engines.
    for (int i = 0; i < 55; ++i)
        config.mugenModel.add(QString("Engine %1").arg(i), QString("/e%1/mugen.exe").arg(i),
                              QString("-p%1").arg(i), QString("/e%1/icon.png").arg(i));
    const QString path = dir->filePath("config.xml");
    QVERIFY(config.toFile(path));

    QConfigManager loaded;
    QVERIFY(loaded.fromFile(path));
    QCOMPARE(loaded.mugenModel.rowCount(), 55);
    for (int i = 0; i < 55; ++i) {
        const QMugenInfo& m = loaded.mugenModel.mugens.at(i);
        QCOMPARE(m.name, QString("Engine %1").arg(i));
        QCOMPARE(m.exe, QString("/e%1/mugen.exe").arg(i));
        QCOMPARE(m.params, QString("-p%1").arg(i));
        QCOMPARE(m.icon, QString("/e%1/icon.png").arg(i));
    }
}

void TestConfigMan::engineIndexesAreRenumberedOnSave()
{
    // Indexes 0, 1 and 5 are given out of order and with gaps, and fields may be missing. They
    // become rows 0, 1 and 2. The keys with 01 and x make no engine, which leaves three rows.
    const QString path = writeFile("config.xml", configXml(
        "    <config name=\"mugen_5_name\" value=\"Five\"/>\n"
        "    <config name=\"mugen_5_exe\" value=\"/5\"/>\n"
        "    <config name=\"mugen_0_name\" value=\"Zero\"/>\n"
        "    <config name=\"mugen_1_name\" value=\"One\"/>\n"
        "    <config name=\"mugen_1_params\" value=\"-r\"/>\n"
        "    <config name=\"mugen_01_name\" value=\"Not canonical\"/>\n"
        "    <config name=\"mugen_x_name\" value=\"Not a number\"/>\n"));
    QConfigManager config;
    QVERIFY(config.fromFile(path));
    QCOMPARE(config.mugenModel.rowCount(), 3);
    QCOMPARE(config.mugenModel.mugens.at(0).name, QString("Zero"));
    QCOMPARE(config.mugenModel.mugens.at(1).params, QString("-r"));
    QCOMPARE(config.mugenModel.mugens.at(2).exe, QString("/5"));

    // The map keeps the loaded keys until the next save renumbers them.
    QCOMPARE(config.settings.value("mugen_5_name").toString(), QString("Five"));
    // Saving rewrites the engine keys in the map as well as in the file: the engine loaded as 5 is
    // row 2, so its keys become mugen_2_ and the old ones go.
    QVERIFY(config.toFile(dir->filePath("saved.xml")));
    QCOMPARE(config.settings.value("mugen_2_name").toString(), QString("Five"));
    QCOMPARE(config.settings.value("mugen_2_exe").toString(), QString("/5"));
    QVERIFY(!config.settings.contains("mugen_5_name"));

    // fromFile appends: a caller that reloads clears the list first.
    QVERIFY(config.fromFile(path));
    // Three rows from the first load and the same three again.
    QCOMPARE(config.mugenModel.rowCount(), 6);
}

void TestConfigMan::foreignMugenKeysAreDroppedOnSave()
{
    QConfigManager config;
    config.settings["mugen_path"] = "/games";
    config.settings["Mugen_keep"] = "upper case is no engine key";
    QVERIFY(config.toFile(dir->filePath("config.xml")));
    // toFile removes keys beginning with `mugen_` from the map before it writes the engines from
    // the model, so no other setting may use that prefix. The match is case-sensitive, so
    // `Mugen_keep` stays.
    QVERIFY(!config.settings.contains("mugen_path"));
    QVERIFY(config.settings.contains("Mugen_keep"));
}

void TestConfigMan::unwritableFileFails()
{
    PromptRecorder prompts;
    QConfigManager config;
    config.mugenModel.add("M", "/m", "", "");
    QVERIFY(!config.toFile(dir->filePath("no/such/folder/config.xml")));
    // Saved at exit by a caller that has no use for the result: the user is told.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Critical);
    QVERIFY2(prompts.last().text.contains("config.xml"), qPrintable(prompts.last().text));
    // The engine keys are in the map all the same.
    QCOMPARE(config.settings.value("mugen_0_name").toString(), QString("M"));

    // A failed write leaves the previous file whole.
    const QString path = dir->filePath("config.xml");
    QVERIFY(config.toFile(path));
    // Whether a save fails in a read-only folder depends on the user and the platform, so the file
    // is examined only if it did.
    QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool failed = !config.toFile(path);
    // Restored before any further check, since a failed check returns at once and cleanup could
    // then not empty the folder.
    QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
    if (failed) {
        QConfigManager again;
        QVERIFY(again.fromFile(path));
        QCOMPARE(again.mugenModel.rowCount(), 1);
    }
}

void TestConfigMan::charactersXmlCannotCarryAreReplaced_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");
    const QString r(QChar::ReplacementCharacter);
    // The literal is split because a hex escape takes in every hex digit after it: "\x01b" would
    // be the single character 0x1B.
    QTest::newRow("C0 control") << QString("a\x01" "b") << QString("a" + r + "b");
    QTest::newRow("escape and nul")
        << QString("a\x1b") + QChar(0) + "b" << QString("a" + r + r + "b");
    // An undecodable byte of a name read from a DEF file.
    QTest::newRow("kept byte") << QString("Kung") + QChar(0xDC81) + "Fu"
                               << QString("Kung" + r + "Fu");
    QTest::newRow("lone high surrogate last") << QString("a") + QChar(0xD83D)
                                              << QString("a" + r);
    QTest::newRow("U+FFFE and U+FFFF") << QString("a") + QChar(0xFFFE) + QChar(0xFFFF)
                                       << QString("a" + r + r);
    // The first character is a surrogate pair in UTF-16, so surrogates may be replaced only when
    // they stand alone. XML parsers turn a plain tab or line end in an attribute into a space, so
    // both must be written as character references to come back.
    QTest::newRow("pair, tab and line end kept") << QString::fromUtf8("\xF0\x9F\x98\x80\tb\nc")
                                                 << QString::fromUtf8("\xF0\x9F\x98\x80\tb\nc");
}

void TestConfigMan::charactersXmlCannotCarryAreReplaced()
{
    QFETCH(QString, value);
    QFETCH(QString, readBack);
    const QString path = dir->filePath("config.xml");
    PromptRecorder prompts;
    QConfigManager config;
    config.settings["font_name"] = value;
    // The text is tried in the three places where it can reach the file: a value, a key and an
    // engine's field.
    config.settings["key " + value] = 7;
    config.mugenModel.add(value, "/m", "", "");
    QVERIFY(config.toFile(path));
    QCOMPARE(prompts.count(), 0);

    QConfigManager again;
    QVERIFY(again.fromFile(path));
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(again.settings.value("font_name").toString(), readBack);
    QCOMPARE(again.settings.value("key " + readBack).toInt(), 7);
    QCOMPARE(again.mugenModel.rowCount(), 1);
    QCOMPARE(again.mugenModel.mugens.at(0).name, readBack);
    // The map keeps the text as it was: only the file holds the replacement.
    QCOMPARE(config.settings.value("font_name").toString(), value);
}

void TestConfigMan::writableFileInReadOnlyFolderIsSaved()
{
    const QString path = dir->filePath("config.xml");
    QConfigManager config;
    // The file has to exist before the folder is locked, as it could not be created afterwards.
    QVERIFY(config.toFile(path));
    const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QVERIFY(QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Tries to create a file, because permission bits alone do not tell whether this user is held
    // back by them. The probe is removed again if it could be created.
    const auto folderLocked = [this] {
        QFile probe(dir->filePath("probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    };
    // The superuser writes anywhere unless it gives up that right.
    const bool dropped = !folderLocked() && setWriteAnywhere(false);
    // Probed a second time, since giving up the right may have failed or made no difference.
    if (!folderLocked()) {
        // QSKIP leaves the function, so the right and the permissions are restored first.
        if (dropped)
            setWriteAnywhere(true);
        QFile::setPermissions(dir->path(), writable);
        QSKIP("this user may create files in a read-only folder");
    }

    PromptRecorder prompts;
    config.settings["font_size"] = 31;
    // No new file can appear in the folder now, so the save can succeed only by writing into the
    // existing one.
    const bool saved = config.toFile(path);
    // Both are undone before the result is checked: a failed check returns at once, and the later
    // tests run on this same thread.
    if (dropped)
        setWriteAnywhere(true);
    QFile::setPermissions(dir->path(), writable);
    QVERIFY(saved);
    QCOMPARE(prompts.count(), 0);
    QConfigManager again;
    QVERIFY(again.fromFile(path));
    QCOMPARE(again.settings.value("font_size").toInt(), 31);
}

void TestConfigMan::mugenModelChanges()
{
    QMugenModel model;
    // Watches the model's signals and reports a test failure if they do not fit its rows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.add("A", "a.exe", "", "");
    model.add("B", "b.exe", "", "");
    model.add("C", "c.exe", "", "");
    QCOMPARE(inserted.size(), 3);
    QCOMPARE(model.data(model.index(1)).toString(), QString("B"));
    QVERIFY(!model.data(model.index(1), Qt::ToolTipRole).isValid());

    model.set(1, "B2", "b2.exe", "-x", "");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(inserted.size(), 3);
    QCOMPARE(model.mugens.at(1).params, QString("-x"));

    // Row 2 changes places with the row above: A, B2, C becomes A, C, B2.
    model.moveUp(2);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(model.mugens.at(1).name, QString("C"));
    QCOMPARE(model.mugens.at(2).name, QString("B2"));
    // Row 0 has nothing above it and row 3 is past the end; both calls are ignored without a
    // signal.
    model.moveUp(0);
    model.moveUp(3);
    QCOMPARE(moved.size(), 1);

    // 3 equals the row count, so it is just past the last row, and -1 is what an invalid index
    // gives as its row.
    model.remove(3);
    model.remove(-1);
    QCOMPARE(removed.size(), 0);
    model.remove(0);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.mugens.at(0).name, QString("C"));

    model.clear();
    QCOMPARE(model.rowCount(), 0);
    // Clearing two rows sends one rowsRemoved for the whole range, which with the earlier removal
    // makes two. Clearing an empty list sends none.
    QCOMPARE(removed.size(), 2);
    model.clear();
    QCOMPARE(removed.size(), 2);
}

void TestConfigMan::mugenModelIcons()
{
    QMugenModel model;
    // Without an icon path the model must still supply a picture that can be drawn.
    model.add("Built-in", "", "", "");
    const QIcon builtIn = model.data(model.index(0), Qt::DecorationRole).value<QIcon>();
    QVERIFY(!builtIn.isNull());
    QVERIFY(!builtIn.pixmap(16, 16).isNull());

    QImage own(8, 8, QImage::Format_ARGB32);
    own.fill(Qt::green);
    const QString ownPath = dir->filePath("own.png");
    QVERIFY(own.save(ownPath));
    model.add("Own", "", "", ownPath);
    const QIcon icon = model.data(model.index(1), Qt::DecorationRole).value<QIcon>();
    // PNG is lossless and the size asked for is that of the image, so the pixel keeps its exact
    // colour.
    QCOMPARE(icon.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::green));
}

void TestConfigMan::pathsSurviveARestart()
{
    QConfigManager config;
    // QPaths is never handed the manager: the path reaches config, and so the saved file, through
    // this global.
    configMan = &config;
    QPaths paths;
    paths.setPath("spr_path", "/home/u/sprites");
    const QString path = dir->filePath("config.xml");
    QVERIFY(config.toFile(path));

    QConfigManager next;
    QVERIFY(next.fromFile(path));
    QCOMPARE(next.settings.value("spr_path").toString(), QString("/home/u/sprites"));
}

// The icon test needs the GUI application object that QTEST_MAIN sets up, because QPixmap cannot
// be used without one.
QTEST_MAIN(TestConfigMan)
#include "tst_configman.moc"
