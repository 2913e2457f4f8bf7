/*
 * Checks how a file name gets its extension from the selected dialog filter, and how QPaths
 * remembers a folder under a key. setPath stores into QPaths and, when the global configMan is
 * set, into its settings as well, so that pointer is state shared between the tests and is reset
 * after each one. The save dialog test ties both halves together: a DialogRecorder takes the
 * queued answer, getSaveFileName completes the name, and the folder becomes the next starting
 * point.
 */
#include "foundation/configman.h"
#include "foundation/paths.h"

#include "dialogrecorder.h"

#include <QTest>

class TestPaths : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each test function, even one that stopped at a failed check.
    // setPathWritesBothMaps points configMan at a local object, so without the reset later tests
    // would hold a dangling pointer.
    void cleanup() { configMan = nullptr; }

    void appendsSelectedFilterExtension_data();
    void appendsSelectedFilterExtension();
    void stateFilterOffersFourKinds();
    void setPathWritesBothMaps();
    void setPathWithoutConfiguration();
    void saveDialogStartsInKeyFolderAndKeepsChoice();
};

void TestPaths::appendsSelectedFilterExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("result");

    QTest::newRow("sprites") << "/x/a" << sffSaveExt << "/x/a.sff";
    // An empty name means the dialog was cancelled and has to stay empty; a bare ".sff" would look
    // like a chosen file.
    QTest::newRow("cancelled") << "" << sffSaveExt << "";
    QTest::newRow("cancelled, no filter") << ""
                                          << ""
                                          << "";
    QTest::newRow("export") << "/x/kfm" << expSaveExt << "/x/kfm.tqe";
    QTest::newRow("wav, spaces in the text") << "/s/hit" << wavSaveExt << "/s/hit.wav";
    // A dot alone does not count as having the extension: "/x/kfm.v2" does not end in the filter's
    // own extension, so it still gets it.
    QTest::newRow("other dot in the name") << "/x/kfm.v2" << defSaveExt << "/x/kfm.v2.def";
    QTest::newRow("already has it") << "/x/a.sff" << sffSaveExt << "/x/a.sff";
    QTest::newRow("already has it, other case") << "/x/A.SFF" << sffSaveExt << "/x/A.SFF";
    QTest::newRow("no selected filter") << "/x/a"
                                        << ""
                                        << "/x/a";
    QTest::newRow("no pattern") << "/x/a"
                                << "Sprites"
                                << "/x/a";
    QTest::newRow("text after the brackets") << "/x/a"
                                             << "Sprites (*.sff) old"
                                             << "/x/a";
    // An existing extension is matched in any case, but an added one is copied as the pattern
    // spells it.
    QTest::newRow("case-sensitive pattern") << "/x/a"
                                            << "Sprites (*.SFF)"
                                            << "/x/a.SFF";
    QTest::newRow("several patterns") << "/x/a"
                                      << "Images (*.png *.bmp)"
                                      << "/x/a.png";
    QTest::newRow("wildcard extension") << "/x/a"
                                        << "All files (*.*)"
                                        << "/x/a";
    QTest::newRow("any file") << "/x/a"
                              << "All files (*)"
                              << "/x/a";
}

void TestPaths::appendsSelectedFilterExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, result);
    QCOMPARE(appendFilterExtension(name, filter), result);
}

// The dialog hands back the selected one of the ";;"-separated filters.
void TestPaths::stateFilterOffersFourKinds()
{
    const QStringList kinds = QString(stSaveExt).split(";;");
    QCOMPARE(kinds.size(), 4);
    QCOMPARE(kinds.at(1), QString("States (*.st)"));
    QCOMPARE(appendFilterExtension("/c/kfm", kinds.at(1)), QString("/c/kfm.st"));
    QCOMPARE(appendFilterExtension("/c/kfm", kinds.at(3)), QString("/c/kfm.lua"));
}

void TestPaths::setPathWritesBothMaps()
{
    QConfigManager config;
    configMan = &config;
    // The old entry shows that setPath overwrites a setting, while gif_path, not set beforehand
    // here, covers a new key.
    config.settings["spr_path"] = QString("/old");

    QPaths paths;
    QCOMPARE(paths.setPath("spr_path", "/home/u/sprites"), QString("/home/u/sprites"));
    QCOMPARE(paths.setPath("gif_path", "/tmp/gif"), QString("/tmp/gif"));
    QCOMPARE(paths.value("spr_path"), QString("/home/u/sprites"));
    QCOMPARE(paths.value("gif_path"), QString("/tmp/gif"));
    QCOMPARE(config.settings.value("spr_path").toString(), QString("/home/u/sprites"));
    QCOMPARE(config.settings.value("gif_path").toString(), QString("/tmp/gif"));
    QCOMPARE(paths.size(), 2);
}

void TestPaths::setPathWithoutConfiguration()
{
    // configMan is null here, and the path must still be stored and returned.
    QPaths paths;
    QCOMPARE(paths.setPath("pal_path", "/p"), QString("/p"));
    QCOMPARE(paths.value("pal_path"), QString("/p"));
    QCOMPARE(paths.parentWidget(), nullptr);
}

// The dialog starts in the key's folder; an accepted name gets the selected
// filter's extension and its folder becomes the key's; a cancelled one
// changes nothing.
void TestPaths::saveDialogStartsInKeyFolderAndKeepsChoice()
{
    // The recorder must exist before the save call: the tests run without a GUI application, so a
    // real dialog cannot open.
    DialogRecorder dialogs;
    QPaths paths;
    paths.setPath("snd_path", "/old");

    dialogs.answerFile("/new/dir/hit", "Wave (*.wav)");
    QCOMPARE(paths.getSaveFileName("snd_path", "Save", "Wave (*.wav);;Any (*)"),
             QString("/new/dir/hit.wav"));
    QCOMPARE(dialogs.last().kind, QStdDialogs::SaveFile);
    QCOMPARE(dialogs.last().dir, QString("/old"));
    QCOMPARE(dialogs.last().caption, QString("Save"));
    QCOMPARE(paths.value("snd_path"), QString("/new/dir"));

    dialogs.answerCancel();
    QCOMPARE(paths.getSaveFileName("snd_path", "Save", "Wave (*.wav)"), QString());
    // The cancelled call started in "/new/dir", so the folder stored by the first call is the one
    // in use.
    QCOMPARE(dialogs.last().dir, QString("/new/dir"));
    QCOMPARE(paths.value("snd_path"), QString("/new/dir"));
    QCOMPARE(dialogs.count(), 2);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
