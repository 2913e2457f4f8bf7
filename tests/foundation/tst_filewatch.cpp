/*
 * Drives the file watcher manager with small documents that record reload requests instead of
 * loading anything. Around every test a fresh temporary directory, configuration and manager are
 * put behind the globals configMan and watchMan. Some tests hand the manager a change notice
 * directly and check the outcome right after the call; others change real files and poll until the
 * notice has been handled. Where a question is expected, its answer is given to PromptRecorder
 * before the notice can arrive. Documents take part by registering a path, and the ownWrite flag
 * marks a change as their own.
 */
#include "foundation/configman.h"
#include "foundation/filewatch.h"
#include "promptrecorder.h"
#include "waits.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A document as the text documents take part: it unregisters before its
// name changes and registers after.
class Doc : public QFileWatchObject
{
public:
    // The first fileNameChanging() runs here while name is still empty, so letting go of a
    // document that was not registered has to be harmless.
    explicit Doc(const QString& path = QString()) { open(path); }
    // Must happen in this destructor: once the base destructor runs, fileName() no longer reaches
    // this class and name is gone.
    ~Doc() override { fileNameChanging(); }

    // An empty path closes the document: the old file is let go and no new one is watched.
    void open(const QString& path)
    {
        fileNameChanging();
        name = path;
        fileNameChanged();
    }
    QString fileName() const override { return name; }
    void reload(const QString& path) override { reloads << path; }

    QString name;
    // Holds the paths in call order. Tests compare the whole list, so a second reload fails them
    // just as a missing one does.
    QStringList reloads;
};

// Changes the file in place and creates it if it is missing, which the delete tests depend on. The
// file is closed on return, so the bytes are written out before the caller starts to wait.
bool appendTo(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size();
}

// How most editors save: write a new file, then rename it over the old one.
bool replaceAtomically(const QString& path, const QByteArray& bytes)
{
    // The file at path stays untouched until commit() renames the temporary one over it. If
    // opening or writing fails, commit() is skipped and the temporary file is dropped.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

const char* const question = "The file '%1' has been modified. Do you want to reload all other "
                             "instances of this file now?";

} // namespace

class TestFileWatch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // The change notice itself, delivered by hand.
    void asksOnceAndReloadsOnYes();
    void noKeepsDocuments();
    void ignoredWhenOffOrMissing_data();
    void ignoredWhenOffOrMissing();
    void ownWriteSkipsOneNoticeOfAnyFile();
    void pathsCompareExactly();
    void closingOneDocumentKeepsWatchForTheOther();
    void destroyedDocumentIsForgotten();
    void destroyedDocumentLeavesNoWatch();

    // Real changes by another program.
    void externalWriteReloadsBothDocuments();
    void ownSaveThenExternalChange();
    void atomicReplaceStaysWatched();
    void deletedAndWrittenAnewStaysWatched();
    void deletedFileOfClosedDocumentIsLetGo();
    void removedWatchIsNotAddedAgain();

private:
    // The slot is found by name, so renaming it breaks the tests at run time, not at compile time.
    // Manager and test share a thread, so the call is direct and the notice is fully handled on
    // return. A failing QVERIFY leaves just this helper, not the calling test.
    void notify(const QString& path)
    {
        QVERIFY(QMetaObject::invokeMethod(watchMan, "fileChanged", Q_ARG(QString, path)));
    }
    // Returns a null string if the file cannot be opened or its 7 bytes are not all accepted.
    QString makeFile(const QString& name)
    {
        const QString path = dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("[Data]\n") != 7)
            return QString();
        return path;
    }

    QTemporaryDir* dir = nullptr;
    QConfigManager* config = nullptr;
};

void TestFileWatch::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    config = new QConfigManager;
    config->settings["enable_file_watcher"] = true;
    // Set before the manager is created, so that the manager never exists without a configuration
    // behind the global.
    configMan = config;
    watchMan = new QFileWatcherManager;
}

void TestFileWatch::cleanup()
{
    // Takes down init() in reverse: the manager goes while its configuration and the directory
    // still exist. Documents are locals of the tests and have already unregistered by now.
    delete watchMan;
    watchMan = nullptr;
    configMan = nullptr;
    delete config;
    delete dir;
}

void TestFileWatch::asksOnceAndReloadsOnYes()
{
    const QString path = makeFile("kfm.cns");
    Doc a(path), b(path), other(makeFile("kfm.cmd"));
    QCOMPARE(watchMan->watchedFiles().count(path), 1);

    PromptRecorder rec;
    rec.answer(QPrompt::Yes);
    notify(path);
    QCOMPARE(rec.count(), 1);
    QCOMPARE(rec.last().kind, QPrompt::Question);
    QCOMPARE(rec.last().title, QString("File modified"));
    QCOMPARE(rec.last().text, QString(question).arg(path));
    QCOMPARE(rec.last().buttons, QPrompt::Buttons(QPrompt::Yes | QPrompt::No));
    QCOMPARE(rec.last().defaultButton, QPrompt::No);
    QCOMPARE(a.reloads, QStringList { path });
    QCOMPARE(b.reloads, QStringList { path });
    QVERIFY(other.reloads.isEmpty());
    // Handling the notice must neither lose the watch nor add a second entry for the same path.
    QCOMPARE(watchMan->watchedFiles().count(path), 1);
}

void TestFileWatch::noKeepsDocuments()
{
    const QString path = makeFile("kfm.cns");
    Doc a(path);
    PromptRecorder rec;
    rec.answer(QPrompt::No);
    notify(path);
    QCOMPARE(rec.count(), 1);
    QVERIFY(a.reloads.isEmpty());
}

void TestFileWatch::ignoredWhenOffOrMissing_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("setting off") << QVariant(false) << false;
    // An invalid variant makes the test remove the key, so a missing setting has to count as off.
    QTest::newRow("setting never set") << QVariant() << false;
    QTest::newRow("file deleted") << QVariant(true) << true;
}

// Nothing is asked, reloaded or cleared.
void TestFileWatch::ignoredWhenOffOrMissing()
{
    QFETCH(QVariant, setting);
    QFETCH(bool, deleted);

    // The setting changes after init() has created the manager, so a value read once at
    // construction would fail the first two rows.
    if (setting.isValid())
        config->settings["enable_file_watcher"] = setting;
    else
        config->settings.remove("enable_file_watcher");
    const QString path = makeFile("kfm.cns");
    Doc a(path), saved(path);
    // Serves as a probe: a handled notice clears the flag, so finding it still set at the end
    // shows that the notice was dropped.
    saved.ownWrite = true;
    if (deleted)
        QVERIFY(QFile::remove(path));

    PromptRecorder rec;
    rec.answer(QPrompt::Yes);
    notify(path);
    QCOMPARE(rec.count(), 0);
    QVERIFY(a.reloads.isEmpty());
    QVERIFY(saved.ownWrite);
}

void TestFileWatch::ownWriteSkipsOneNoticeOfAnyFile()
{
    const QString cns = makeFile("kfm.cns");
    const QString cmd = makeFile("kfm.cmd");
    Doc a(cns), savedCns(cns), savedCmd(cmd);
    savedCns.ownWrite = true;
    savedCmd.ownWrite = true;

    PromptRecorder rec;
    rec.answer(QPrompt::Yes);
    // One question is asked because of a, which has no flag. Saying yes reloads a but skips
    // savedCns, whose flag marks the change as its own.
    notify(cns);
    QCOMPARE(rec.count(), 1);
    QCOMPARE(a.reloads, QStringList { cns });
    QVERIFY(savedCns.reloads.isEmpty());
    // The flag of the document on the other file is spent as well.
    QVERIFY(!savedCns.ownWrite);
    QVERIFY(!savedCmd.ownWrite);

    // The notice for the other file already used up the flag of savedCmd, so this one asks and
    // reloads, bringing the count to 2.
    rec.answer(QPrompt::Yes);
    notify(cmd);
    QCOMPARE(rec.count(), 2);
    QCOMPARE(savedCmd.reloads, QStringList { cmd });

    // Only the saving document on its own file: no question at all.
    savedCmd.ownWrite = true;
    notify(cmd);
    QCOMPARE(rec.count(), 2);
}

void TestFileWatch::pathsCompareExactly()
{
    const QString path = makeFile("kfm.cns");
    // The names differ in letter case alone. Even where the file system treats them as one file,
    // the notice carries a different string and must not match.
    const QString upper = makeFile("KFM.cns");
    Doc a(upper);
    PromptRecorder rec;
    notify(path);
    QCOMPARE(rec.count(), 0);
}

void TestFileWatch::closingOneDocumentKeepsWatchForTheOther()
{
    const QString path = makeFile("kfm.cns");
    Doc b(path);
    {
        Doc a(path);
        // The watch on path has to stay, since b still uses it. When a is destroyed it unregisters
        // once more, now with an empty name, and that must not disturb b either.
        a.open(QString());
        QCOMPARE(watchMan->watchedFiles(), QStringList { path });
    }
    QCOMPARE(watchMan->watchedDocuments().size(), 1);
    b.open(QString());
    QVERIFY(watchMan->watchedFiles().isEmpty());
    QVERIFY(watchMan->watchedDocuments().isEmpty());
}

// A document that never unregistered must not be called after its end.
void TestFileWatch::destroyedDocumentIsForgotten()
{
    class Careless : public Doc
    {
    public:
        using Doc::Doc;
        // Runs before ~Doc(), whose fileNameChanging() then sees an empty name. Removing the
        // document therefore cannot depend on looking it up by path.
        ~Careless() override { name.clear(); }
    };
    const QString path = makeFile("kfm.cns");
    Doc kept(path);
    {
        Careless gone(path);
        QCOMPARE(watchMan->watchedDocuments().size(), 2);
    }
    QCOMPARE(watchMan->watchedDocuments().size(), 1);
    PromptRecorder rec;
    rec.answer(QPrompt::Yes);
    notify(path);
    QCOMPARE(kept.reloads, QStringList { path });
}

// A document whose own destructor no longer knows its file name (it is
// cleared, or the derived part is gone) still takes its watch with it.
void TestFileWatch::destroyedDocumentLeavesNoWatch()
{
    class Careless : public Doc
    {
    public:
        using Doc::Doc;
        ~Careless() override { name.clear(); }
    };
    // Never calls fileNameChanging(), so the base destructor alone is left to unregister it, at a
    // time when name no longer exists.
    class Silent : public QFileWatchObject
    {
    public:
        explicit Silent(const QString& path)
            : name(path)
        {
            // In this constructor body the object already counts as a Silent and name is set, so a
            // virtual call to fileName() gives the right path.
            fileNameChanged();
        }
        QString fileName() const override { return name; }
        void reload(const QString&) override { }
        QString name;
    };
    const QString cns = makeFile("kfm.cns");
    const QString cmd = makeFile("kfm.cmd");
    {
        Careless a(cns);
        Silent b(cmd);
        QCOMPARE(watchMan->watchedFiles().size(), 2);
    }
    QVERIFY(watchMan->watchedFiles().isEmpty());
    QVERIFY(watchMan->watchedDocuments().isEmpty());
}

void TestFileWatch::externalWriteReloadsBothDocuments()
{
    const QString path = makeFile("kfm.cns");
    Doc a(path), b(path);
    PromptRecorder rec;
    rec.answer(QPrompt::Yes);
    QVERIFY(appendTo(path, "x = 1\n"));
    // A lower bound, because the system may report one write more than once.
    TQ_TRY_VERIFY(rec.count() >= 1);
    QCOMPARE(rec.last().text, QString(question).arg(path));
    QCOMPARE(a.reloads, QStringList { path });
    QCOMPARE(b.reloads, QStringList { path });
}

void TestFileWatch::ownSaveThenExternalChange()
{
    const QString path = makeFile("kfm.cns");
    Doc a(path);
    PromptRecorder rec;

    // The flag has to be set before the change is noticed, or the document's own save would raise
    // a question.
    a.ownWrite = true;
    QVERIFY(appendTo(path, "saved\n"));
    TQ_TRY_VERIFY(!a.ownWrite); // the notice came
    QCOMPARE(rec.count(), 0);

    // The second write waits until the first notice is handled. Were both seen as one change, the
    // flag would hide the external one too.
    rec.answer(QPrompt::Yes);
    QVERIFY(appendTo(path, "external\n"));
    TQ_TRY_VERIFY(rec.count() >= 1);
    QCOMPARE(a.reloads, QStringList { path });
}

void TestFileWatch::atomicReplaceStaysWatched()
{
    const QString path = makeFile("kfm.cns");
    Doc a(path);
    PromptRecorder rec;

    a.ownWrite = true;
    QVERIFY(replaceAtomically(path, "saved by us\n"));
    TQ_TRY_VERIFY(!a.ownWrite);
    // The rename removes the file that was being watched, so the path may drop out of the list for
    // a moment; hence the polling.
    TQ_TRY_COMPARE(watchMan->watchedFiles(), QStringList { path });

    rec.answer(QPrompt::Yes);
    QVERIFY(replaceAtomically(path, "saved by another editor\n"));
    TQ_TRY_VERIFY(rec.count() >= 1);
    QCOMPARE(a.reloads, QStringList { path });
    TQ_TRY_COMPARE(watchMan->watchedFiles(), QStringList { path });

    // And the replaced file is the one watched now.
    const int asked = rec.count();
    rec.answer(QPrompt::Yes);
    QVERIFY(appendTo(path, "more\n"));
    TQ_TRY_VERIFY(rec.count() > asked);
    QCOMPARE(a.reloads, QStringList({ path, path }));
}

// Some programs save by deleting the file and writing a new one; the watch
// must survive the moment the file does not exist.
void TestFileWatch::deletedAndWrittenAnewStaysWatched()
{
    const QString path = makeFile("kfm.cns");
    Doc a(path);
    PromptRecorder rec;

    QVERIFY(QFile::remove(path));
    // Waits until the loss is noticed. Deleting and writing without a pause could pass for a plain
    // change and would not test the gap.
    TQ_TRY_VERIFY(!watchMan->watchedFiles().contains(path));
    QCOMPARE(rec.count(), 0); // a missing file asks nothing

    rec.answer(QPrompt::Yes);
    QVERIFY(appendTo(path, "written anew\n"));
    TQ_TRY_VERIFY(rec.count() >= 1);
    QCOMPARE(rec.last().text, QString(question).arg(path));
    QCOMPARE(a.reloads, QStringList { path });
    TQ_TRY_COMPARE(watchMan->watchedFiles(), QStringList { path });

    // Later changes are still seen.
    const int asked = rec.count();
    rec.answer(QPrompt::Yes);
    QVERIFY(appendTo(path, "changed again\n"));
    TQ_TRY_VERIFY(rec.count() > asked);
    QCOMPARE(a.reloads, QStringList({ path, path }));
}

// Closing the document while its file is missing ends the wait for it.
void TestFileWatch::deletedFileOfClosedDocumentIsLetGo()
{
    const QString path = makeFile("kfm.cns");
    const QString other = makeFile("kfm.cmd");
    Doc a(path), b(other);
    PromptRecorder rec;

    QVERIFY(QFile::remove(path));
    TQ_TRY_VERIFY(!watchMan->watchedFiles().contains(path));
    a.open(QString());

    QVERIFY(appendTo(path, "written anew\n"));
    // Nothing visible happens when a file is rightly ignored, so a change to the other file serves
    // as a marker: once this flag is cleared, the checks below are worth making.
    b.ownWrite = true;
    QVERIFY(appendTo(other, "sync\n"));
    TQ_TRY_VERIFY(!b.ownWrite); // a later notice has been handled
    QCOMPARE(watchMan->watchedFiles(), QStringList { other });
    QCOMPARE(rec.count(), 0);
    QVERIFY(a.reloads.isEmpty());
}

void TestFileWatch::removedWatchIsNotAddedAgain()
{
    const QString path = makeFile("kfm.cns");
    const QString other = makeFile("kfm.cmd");
    Doc a(path), b(other);
    a.open(QString());
    QCOMPARE(watchMan->watchedFiles(), QStringList { other });

    PromptRecorder rec;
    // The file still exists but no document has it open, so neither this notice nor the real
    // replacement below may bring its watch back.
    notify(path);
    QVERIFY(replaceAtomically(path, "new\n"));
    QVERIFY(appendTo(other, "sync\n"));
    // Setting the flag after the write is still in time, as events are not processed until the
    // wait below.
    b.ownWrite = true;
    TQ_TRY_VERIFY(!b.ownWrite); // a later notice has been handled
    QCOMPARE(watchMan->watchedFiles(), QStringList { other });
    QCOMPARE(rec.count(), 0);
}

QTEST_GUILESS_MAIN(TestFileWatch)
#include "tst_filewatch.moc"
