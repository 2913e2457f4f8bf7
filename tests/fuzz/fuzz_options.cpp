// The options dialog fed what a user can hand it: the first byte picks a
// configuration opened with "Open..." or a preset chosen in the preset list,
// the rest is the file. Whatever the dialog shows, "Apply" must store a
// configuration that shows and stores the same again, and an opened file the
// dialog refuses must leave the configuration in force as it was.

#include "app/options.h"
#include "foundation/configman.h"
#include "foundation/iconman.h"
#include "foundation/stddialogs.h"
#include "fuzzsupport.h"
#include "managers/colorman.h"
#include "managers/langman.h"
#include "managers/presetman.h"
#include "managers/styleman.h"
#include "text/syncolors.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>

#include <cstddef>
#include <cstdint>

namespace {

// Answers every file dialog with one name.
class FileAnswer : public QStdDialogs
{
public:
    QString file;
    // Accepts with the current value of `file` whatever is requested, so the name must be set
    // before the click that opens a dialog.
    Answer ask(const Request&) override
    {
        Answer a;
        a.files << file;
        a.accepted = true;
        return a;
    }
};

// Fills the program's global manager pointers once and keeps them for all inputs. The object is
// static in the entry point, so the pointer to `answer` given to install() stays valid between
// inputs.
struct Managers {
    QString folder = fuzz::tempDir().filePath(QStringLiteral("optionsdata"));
    FileAnswer answer;

    Managers()
    {
        for (const char* sub : { "presets", "colorsets", "languages/en-us", "iconsets/Classic",
                 "styles/Classic" })
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
        for (const char* file : { "presets/Classic.xml", "colorsets/Classic.xml",
                 "languages/en-us/info.xml" }) {
            // QFile::copy() does not overwrite, so a copy already in the folder has to go first or
            // it would stay in place of the shipped one.
            QFile::remove(folder + QLatin1Char('/') + QLatin1String(file));
            QFile::copy(fuzz::dataDir() + QLatin1Char('/') + QLatin1String(file),
                        folder + QLatin1Char('/') + QLatin1String(file));
        }
        presetMan = new QPresetManager(folder);
        iconMan = new QIconManager(folder + QStringLiteral("/iconsets"));
        styleMan = new QStylesheetManager(folder + QStringLiteral("/styles"));
        langMan = new QLanguageManager(qobject_cast<QApplication*>(qApp),
                                       folder + QStringLiteral("/languages"));
        colorMan = new QColorsetManager(folder + QStringLiteral("/colorsets"));
        synColors = new QSyntaxColors;
        configMan = new QConfigManager;
        QStdDialogs::install(&answer);
    }
};

// Passes the configuration in force through a new dialog: loadConfig() shows it, saveConfig()
// stores what the controls then hold, and the bytes written to `out` are returned for comparison.
QByteArray applied(const QString& appDir, const QString& out)
{
    Options dlg(appDir);
    dlg.loadConfig();
    dlg.saveConfig();
    fuzz::require(configMan->toFile(out), "the configuration could not be written");
    return fuzz::readFile(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::widgetApplication();
    // Built after widgetApplication() because the language manager is given qApp.
    static Managers m;
    const QByteArray file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    // The configuration outlives an input, so it is reset here. The single engine "kept" is a
    // marker that shows later whether an opened file replaced the list.
    configMan->loadDefaults();
    configMan->mugenModel.clear();
    configMan->mugenModel.add(QStringLiteral("kept"), QStringLiteral("/m.exe"), QStringLiteral("%0"),
                              QString());

    // An even first byte opens a file and an odd one chooses a preset: 6 opens, 7 chooses.
    if (data[0] % 2 == 0) {
        m.answer.file = fuzz::writeTemp(QStringLiteral("fuzz.tqc3"), file);
        // Copied before the dialog exists, so a change made by loading or opening shows up as a
        // difference.
        const QMap<QString, QVariant> before = configMan->settings;
        Options dlg(m.folder);
        dlg.loadConfig();
        dlg.findChild<QPushButton*>(QStringLiteral("pushButton_4"))->click();
        const bool refused = configMan->mugenModel.mugens.size() == 1
            && configMan->mugenModel.mugens.first().name == QLatin1String("kept")
            && configMan->settings == before;
        // With "kept" still first, the file must count as refused: one engine and equal settings.
        // "kept" beside a second engine, or with one setting changed, fails.
        fuzz::require(refused || configMan->mugenModel.mugens.isEmpty()
                          || configMan->mugenModel.mugens.first().name != QLatin1String("kept"),
                      "an opened file kept part of the old engine list");
    } else {
        fuzz::writeTemp(QStringLiteral("optionsdata/presets/Fuzz.xml"), file);
        presetMan->update();
        // Only the name is set here; the dialogs made in applied() meet the preset through the
        // configuration.
        configMan->settings[QStringLiteral("preset")] = QStringLiteral("Fuzz");
    }

    const QString first = fuzz::tempDir().filePath(QStringLiteral("first.tqc3"));
    const QString second = fuzz::tempDir().filePath(QStringLiteral("second.tqc3"));
    const QByteArray a = applied(m.folder, first);
    // Emptied so that engines present after the reading come from the stored file.
    configMan->mugenModel.clear();
    fuzz::require(configMan->fromFile(first), "a stored configuration did not read back");
    const QByteArray b = applied(m.folder, second);
    // The input itself is not compared, since the first pass may change what it held; only the
    // second pass must reproduce the first byte for byte.
    fuzz::require(a == b, "a stored configuration shows and stores differently");
    // Otherwise the next input would find this preset in the list. After the opening branch there
    // is no such file, and remove() just returns false.
    QFile::remove(fuzz::tempDir().filePath(QStringLiteral("optionsdata/presets/Fuzz.xml")));
    presetMan->update();
    return 0;
}
