// The controller's backups, tools menu of scripts, HTML export, reference
// documentation and About box, over the shell fixture and a small character
// on disk. Dialogs are answered through the controller's dialog runner, file
// dialogs by DialogRecorder, boxes by PromptRecorder.

#include "../mugen/projfixture.h"
#include "../app/bakanswer.h"
#include "app/aboutdlg.h"
#include "app/bakdlg.h"
#include "app/exphtmldlg.h"
#include "corpus.h"
#include "dialogrecorder.h"
#include "filesizelimit.h"
#include "foundation/progress.h"
#include "foundation/trunit.h"
#include "foundation/txtutils.h"
#include "managers/scriptman.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "shellfixture.h"
#include "text/syntaxeditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <stdexcept>

namespace {

// The tool-script host of the tests: records the script it runs and throws
// when asked to.
struct FakeHost : QToolScriptHost {
    // The list is static because the controller makes its hosts through a factory and a test never
    // holds one. It outlives a single test, so a test clears it before counting runs.
    static QStringList& runs()
    {
        static QStringList list;
        return list;
    }
    // Chooses how run() ends: empty text lets it succeed, "*" makes it throw an int, and other
    // text becomes the message of a std::runtime_error. It is shared like runs(), so a test that
    // sets it clears it again.
    static QString& failure()
    {
        static QString text;
        return text;
    }
    void run(const QString& path) override
    {
        // Recorded before the throw, so failed runs count too: one good run and two failing ones
        // leave three entries.
        runs() << path;
        // An int is no std::exception, so only a catch-all handler gets it, and such a handler has
        // no what() text to show.
        if (failure() == QLatin1String("*"))
            throw 7;
        if (!failure().isEmpty())
            throw std::runtime_error(failure().toStdString());
    }
    // Fixed text standing for the host's own error. The controller puts it behind the exception's
    // text, so "boom" is shown as "boom - x.lua:1: attempt to call nil".
    QString errorMessage() const override { return QStringLiteral("x.lua:1: attempt to call nil"); }
};

// QDesktopServices calls its handler by slot name, so this must be a QObject with a slot named
// open that takes a const QUrl&. Renaming the slot breaks the lookup only at run time, not at
// compile time.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// Entries of a menu as "text=data", sub-menus as "[title: ...]", separators
// as "-".
QStringList entries(QMenu* menu)
{
    // Recurses into sub-menus, so one string list pins titles, order, nesting and script paths at
    // once. A folder a with two scripts becomes the single element "[a: x=tool/a/x y=tool/a/y]";
    // an action without data ends in a bare "=".
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << QStringLiteral("[%1: %2]").arg(a->text(), entries(a->menu()).join(' '));
        else
            out << a->text() + QLatin1Char('=') + a->data().toString();
    }
    return out;
}

// Each document of a project as bytes that tell its versions apart; the
// state documents by their file names.
QMap<QString, QByteArray> documents(QProject* p)
{
    // A QMap keeps its keys sorted, so two snapshots of the same project can be compared key by
    // key whatever order the documents were added in.
    QMap<QString, QByteArray> out;
    QByteArray sprites;
    {
        QDataStream s(&sprites, QIODevice::WriteOnly);
        for (int i = 0; i < p->sprites()->count(); ++i) {
            const QSprite* sprite = p->sprites()->at(uint(i));
            // The offset is part of the bytes because the tests make their later version of the
            // archive by moving a sprite's axis, which leaves its image alone.
            s << sprite->itemGroup() << sprite->itemIndex() << sprite->offset()
              << sprite->image();
        }
    }
    out.insert(QStringLiteral("sprites"), sprites);
    // Palettes get an entry of their own although they are saved with the sprites: a load that
    // brought back only one of the two would otherwise still look like a change of the archive.
    QByteArray palettes;
    {
        QDataStream s(&palettes, QIODevice::WriteOnly);
        for (int i = 0; i < p->sprites()->paletteCount(); ++i) {
            const QSpritePalette* palette = p->sprites()->paletteAt(uint(i));
            s << palette->itemGroup() << palette->itemIndex() << palette->colorTable();
        }
    }
    out.insert(QStringLiteral("palettes"), palettes);
    QByteArray sounds;
    {
        QDataStream s(&sounds, QIODevice::WriteOnly);
        // Group and number are written with the samples, since the tests change a sound only
        // through setInfo() and leave its data as it is.
        for (uint i = 0; i < p->sounds()->count(); ++i)
            s << p->sounds()->info(i).group << p->sounds()->info(i).number
              << p->sounds()->sampleData(i);
    }
    out.insert(QStringLiteral("sounds"), sounds);
    // The raw editor text is compared rather than the parsed animations, so an inserted comment
    // line such as "; later" is enough to tell two versions apart.
    out.insert(QStringLiteral("animations"), p->animations()->textEditor()->rawText().toUtf8());
    out.insert(QStringLiteral("commands"), p->commands()->rawText().toUtf8());
    for (int i = 0; i < p->statesCount(); ++i)
        out.insert(QStringLiteral("states ") + QFileInfo(p->states(i)->fileName()).fileName(),
            p->states(i)->rawText().toUtf8());
    return out;
}

// The documents marked for saving, named as documents() names them (the
// sprite archive, palettes included, as "sprites").
QStringList modifiedDocuments(QProject* p)
{
    QStringList out;
    if (p->sprites()->isModified())
        out << QStringLiteral("sprites");
    if (p->sounds()->isModified())
        out << QStringLiteral("sounds");
    if (p->animations()->isModified())
        out << QStringLiteral("animations");
    if (p->commands()->isModified())
        out << QStringLiteral("commands");
    for (int i = 0; i < p->statesCount(); ++i)
        if (p->states(i)->isModified())
            out << QStringLiteral("states ") + QFileInfo(p->states(i)->fileName()).fileName();
    // States are added in project order behind the fixed names; sorting lets a caller compare with
    // its own sorted list without knowing that order.
    out.sort();
    return out;
}

} // namespace

// Each test builds its own Shell or QProject and works in its own sub-folder of one temporary
// directory. What the tests share is global: configMan, the call log, the dialog runner, the
// script manager and the shell factories. init() and cleanup() renew the settings and the runner;
// a test that sets one of the others has to deal with its leftovers itself.
class TestIntfTools : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole run, so every test needs folder names of its own; files left by
    // an earlier test are still there.
    QTemporaryDir tmp;
    // Numbers the fixture folders: raised before use, it gives c1, c2 and so on. Some tests also
    // build their output folder's name from it, after calling fixture(), to keep that name unique.
    int fixtureNo = 0;

    // Writes a fresh character into a folder not used before and returns the path of its DEF. The
    // tests take the character's folder from that path.
    QString fixture(const QByteArray& def = projfixture::defText())
    {
        const QString dir = tmp.path() + QStringLiteral("/c%1").arg(++fixtureNo);
        PromptRecorder quiet;
        return projfixture::writeCharacter(dir, def);
    }

    // The log is cleared after run(), so a later check for an entry such as "ed0:setProject"
    // cannot be met by a call made during start-up.
    static void start(Shell& shell)
    {
        shell.controller->run();
        callLog().clear();
    }

    // A started controller, saving only what changed, with a fresh copy of
    // the character open; returns its DEF's path.
    QString openCharacter(Shell& shell)
    {
        start(shell);
        configMan->settings[QStringLiteral("save_only_modified")] = true;
        const QString def = fixture();
        shell.controller->openProject(def);
        return def;
    }

    // Finds the menu by position, as the last but one of the menu bar. A menu added behind it, or
    // a change of order, makes the tests look at the wrong one.
    static QMenu* toolsMenu(Shell& shell)
    {
        const QList<QAction*> bar = shell.window->menuBar()->actions();
        return bar.at(bar.size() - 2)->menu();
    }

private slots:
    void initTestCase()
    {
        // Checked first because the fixtures and outputs are written below this directory. The
        // document data loaded here once serves all tests and is released in cleanupTestCase().
        QVERIFY(tmp.isValid());
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    void init()
    {
        // Every test starts from default settings in a new manager, so a setting such as
        // save_only_modified or language does not reach the next test. cleanup() deletes it and
        // sets the global back to null.
        configMan = new QConfigManager;
        configMan->loadDefaults();
        callLog().clear();
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        // The runner is static and would go on answering the dialogs of later tests. One answer
        // also counts through a pointer to a local variable of its test, which must not be used
        // once that test has returned.
        QInterface::runDialog = nullptr;
        delete configMan;
        configMan = nullptr;
    }

    // --- Backups

    // The backup folders in name order; hidden folders and files are left
    // out; a DEF without backups lists nothing.
    void backupList()
    {
        const QString dir = tmp.path() + QStringLiteral("/list/demo");
        // Made in an order other than the expected one, so the comparison below really tests the
        // sorting. The order is that of the text, not of the dates: "01-02-2013" comes before
        // "31-01-2013" although 31 January is the earlier day.
        for (const char* name : { "31-01-2013 9-0-0 pm", "01-02-2013 10-5-0 am", ".hidden" })
            QDir().mkpath(dir + "/backup/" + name);
        // A plain file beside the backup folders; the row count of 2 shows that it is not taken
        // for a backup.
        projfixture::write(dir + "/backup/notes.txt", "x");
        projfixture::write(dir + "/demo.def", "[Info]\r\n");
        QBakManager model(dir + "/demo.def");
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("01-02-2013 10-5-0 am"));
        QCOMPARE(model.data(model.index(1)).toString(), QStringLiteral("31-01-2013 9-0-0 pm"));
        QVERIFY(!model.data(model.index(0), Qt::DecorationRole).isValid());
        // The model answers with canonical paths. Where the temporary directory is reached through
        // a symbolic link, the path as written here would differ, so the expected names are built
        // from the canonical one.
        const QString canonical = QDir(dir).canonicalPath();
        // The name is the backup folder plus the DEF's own file name, so row 0 leads to the copy
        // of demo.def inside "01-02-2013 10-5-0 am".
        QCOMPARE(model.getFileName(model.index(0)),
            canonical + QStringLiteral("/backup/01-02-2013 10-5-0 am/demo.def"));

        BakDlg dlg(nullptr, dir + "/demo.def");
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Load backup"));
        QCOMPARE(dlg.size(), QSize(280, 260));
        // Nothing is current in a newly opened dialog, and the file name is then empty. This is
        // the state in which an accepted chooser has to load nothing.
        QVERIFY(dlg.getFileName().isEmpty());
        dlg.list()->setCurrentIndex(dlg.list()->model()->index(1, 0));
        QCOMPARE(
            dlg.getFileName(), canonical + QStringLiteral("/backup/31-01-2013 9-0-0 pm/demo.def"));

        // The folder "other" does not exist at all, so this covers a missing parent folder as well
        // as a missing backup folder.
        QBakManager none(tmp.path() + QStringLiteral("/list/other/x.def"));
        QCOMPARE(none.rowCount(), 0);
    }

    // A backup, an edit, and the reload from the backup: the edit is gone,
    // the documents still name their own files, and the editors show the
    // project again.
    void backupAndReload()
    {
        PromptRecorder prompts;
        Shell shell;
        const QString def = openCharacter(shell);
        QInterface* c = shell.controller;
        // The same pointer is read before and after the reload: the backup's contents must arrive
        // in the open project, not in a new one.
        QProject* p = c->project(-1);
        // Joins file name and title, as "name|title", so a single comparison notices a state file
        // that was doubled, dropped, reordered, or renamed to its path in the backup.
        auto stateNames = [p] {
            QStringList names;
            for (int i = 0; i < p->statesCount(); ++i)
                names << p->states(i)->fileName() + QLatin1Char('|') + p->states(i)->title();
            return names;
        };
        const QStringList states = stateNames();
        QCOMPARE(states.size(), 2);
        const int palettes = p->sprites()->paletteCount();
        // Taken before any edit, so the backup holds the fixture's own version, which every later
        // comparison goes back to.
        c->fileBackup();
        const QString dir = QFileInfo(def).path();
        const QStringList backups
            = QDir(dir + "/backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(backups.size(), 1);
        const QString backup = dir + "/backup/" + backups.first();
        QVERIFY(QFileInfo::exists(backup + "/f.cmd"));

        const QString cmdName = p->commands()->fileName();
        const QString defName = p->definitions()->fileName();
        const QString spritesName = p->sprites()->fileName();
        const QString soundsName = p->sounds()->fileName();
        const unsigned int commands = p->commands()->count();
        // The position is set first so that the block lands at the start of the text, ahead of the
        // existing sections, where it counts as exactly one more command.
        p->commands()->setPosition(0);
        p->commands()->insText("[Command]\nname = \"extra\"\ncommand = x\n\n");
        QCOMPARE(p->commands()->count(), commands + 1);

        // A later version of every part goes to disk.
        for (int i = 0; i < p->statesCount(); ++i) {
            p->states(i)->setPosition(0);
            p->states(i)->insText("; later\n");
        }
        p->animations()->textEditor()->setPosition(0);
        p->animations()->textEditor()->insText("; later\n");
        // Kept before the axis moves to (40, 41): the reload must bring this value back.
        const QPoint axis = p->sprites()->at(0)->offset();
        p->sprites()->at(0)->setOffset(QPoint(40, 41));
        p->sounds()->setInfo(0, { 42, 43 });
        // Loads the second palette's colours into the first one, so that after the save f1.act on
        // disk differs from its copy in the backup.
        QSpritePalette* first = p->sprites()->paletteAt(uint(p->sprites()->findPalette(0, 1, 1)));
        QVERIFY(first->fromFile(dir + "/f2.act"));
        // The answer is queued before the save asks. The count below proves that it asks once; the
        // recorder is then emptied, so the later zero covers the loads alone.
        prompts.answer(QPrompt::Yes);
        c->fileSave();
        QCOMPARE(prompts.count(), 1);
        prompts.clear();
        // f.def is left out of the check for differences, as none of the edits touches it, but it
        // stays in the list because the final check compares it too.
        const QStringList parts { "f.def", "f.cmd", "f.cns", "f2.cns", "f.air", "f.sff", "f.snd",
            "f1.act" };
        for (const QString& f : parts)
            if (f != QLatin1String("f.def"))
                QVERIFY2(projfixture::read(dir + "/" + f) != projfixture::read(backup + "/" + f),
                    qPrintable(f));

        // A rejected chooser and an accepted one without a current entry
        // load nothing.
        callLog().clear();
        // The runner answers without showing the dialog. Returning Accepted straight away
        // therefore leaves the chooser without a current entry, which is the second case tested
        // here.
        QInterface::runDialog = [](QDialog*) { return int(QDialog::Rejected); };
        c->fileLoadBackup();
        QInterface::runDialog = [](QDialog*) { return int(QDialog::Accepted); };
        c->fileLoadBackup();
        // The added command is still counted and no editor was given the project again, so neither
        // call reached the load.
        QCOMPARE(p->commands()->count(), commands + 1);
        QVERIFY(!callLog().contains(QStringLiteral("ed0:setProject")));

        QInterface::runDialog = chooseFirstBackup;
        c->fileLoadBackup();
        QVERIFY(callLog().contains(QStringLiteral("ed0:setProject")));
        QCOMPARE(prompts.count(), 0);

        // The backup's documents, each once, under the project's own names,
        // each to be saved.
        QCOMPARE(p->commands()->count(), commands);
        QCOMPARE(p->commands()->fileName(), cmdName);
        QCOMPARE(p->definitions()->fileName(), defName);
        QCOMPARE(p->sprites()->fileName(), spritesName);
        QCOMPARE(p->sounds()->fileName(), soundsName);
        QCOMPARE(stateNames(), states);
        // The base directory must remain the project's folder. Left at the backup's folder, it
        // would make relative file names in the DEF lead into the backup.
        QCOMPARE(p->definitions()->baseDirectory(), QFileInfo(def).absolutePath());
        QCOMPARE(p->sprites()->paletteCount(), palettes);
        QCOMPARE(p->sprites()->at(0)->offset(), axis);
        // The marks matter because save_only_modified is on: a restored document without one would
        // be skipped by the next save, and the later version would stay on disk.
        QVERIFY(p->definitions()->isModified());
        QVERIFY(p->commands()->isModified());
        QVERIFY(p->animations()->isModified());
        QVERIFY(p->sprites()->isModified());
        QVERIFY(p->sounds()->isModified());
        for (int i = 0; i < p->statesCount(); ++i)
            QVERIFY(p->states(i)->isModified());

        // Saving only what changed writes the restored contents over the
        // later versions; nothing asks for a name.
        prompts.answer(QPrompt::Yes);
        c->fileSave();
        QCOMPARE(prompts.count(), 1);
        // Compares bytes, so a restored document must be written exactly as the backup has it.
        // f.def takes part here, which also catches file names rewritten to point into the backup.
        for (const QString& f : parts)
            QVERIFY2(projfixture::read(dir + "/" + f) == projfixture::read(backup + "/" + f),
                qPrintable(f));
    }

    // Escape in the window of a backup load, at each of its steps (0 shows
    // the window, 1 to 12 read the DEF's palettes, 13 the sprites, 14 the
    // animations, 15 the sounds, 16 the commands, 17 and 18 the two state
    // files), stops the load at the step after: every document it had not
    // reached is as it was and not marked for saving, undo steps included;
    // the ones it reached hold the backup's version, marked.
    void backupLoadCancelled_data()
    {
        // Gives 19 rows, one for each step from 0 to 18, so that every boundary between two
        // documents is tried.
        QTest::addColumn<int>("escapeAt");
        for (int step = 0; step <= 18; ++step)
            QTest::addRow("Escape at step %d", step) << step;
    }
    void backupLoadCancelled()
    {
        QFETCH(int, escapeAt);
        PromptRecorder prompts;
        Shell shell;
        const QString def = openCharacter(shell);
        QInterface* c = shell.controller;
        QProject* p = c->project(-1);
        c->fileBackup();
        QCOMPARE(prompts.count(), 0);

        // A later version of every document, saved.
        p->sprites()->at(0)->setOffset(QPoint(40, 41));
        QSpritePalette* first = p->sprites()->paletteAt(uint(p->sprites()->findPalette(0, 1, 1)));
        QVERIFY(first->fromFile(QFileInfo(def).path() + "/f2.act"));
        p->sounds()->setInfo(0, { 42, 43 });
        // Animations, commands and states are handled through their common editor type, so one
        // loop gives each of them the same later version.
        QList<QSyntaxTextEditor*> texts { p->animations()->textEditor(), p->commands() };
        for (int i = 0; i < p->statesCount(); ++i)
            texts << p->states(i);
        for (QSyntaxTextEditor* text : texts) {
            text->setPosition(0);
            text->insText("; later\n");
        }
        prompts.answer(QPrompt::Yes);
        c->fileSave();
        QCOMPARE(prompts.count(), 1);
        prompts.clear();
        // With no marks left after the save, every mark found at the end must come from the load.
        QCOMPARE(modifiedDocuments(p), QStringList());
        // Taken after the save, so this is the later version, which differs from the backup in
        // every document. Without such a difference an unread document could not be told from a
        // read one.
        const QMap<QString, QByteArray> before = documents(p);
        // At least one step must exist; otherwise the comparison after the load would hold even if
        // the undo history had been lost.
        const int undoSteps = p->sprites()->undoStack()->count();
        QVERIFY(undoSteps > 0);

        // Pressed while the window shows the step, as a user does: the key
        // reaches the window as the step's report lets events through.
        connect(p, &QProject::progress, p, [&](uint pos, uint, bool&) {
            // The signal comes for every step of the load; only the chosen one presses the key.
            if (int(pos) != escapeAt)
                return;
            // Looked up inside the callback because the progress window belongs to the running
            // load and is not there when the signal is connected.
            QProgress* window = shell.window->findChild<QProgress*>();
            QVERIFY(window);
            // The event is posted, not sent, so it waits in the queue until events are next
            // processed. The queue takes ownership of the event, which is why it is made with new
            // and not deleted here.
            QCoreApplication::postEvent(
                window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        QInterface::runDialog = chooseFirstBackup;
        c->fileLoadBackup();
        QCOMPARE(prompts.count(), 0);

        // The step at which each document is read. Sprites and palettes share step 13, so they
        // must change together or not at all.
        const QList<QPair<QString, int>> steps { { "sprites", 13 }, { "palettes", 13 },
            { "animations", 14 }, { "sounds", 15 }, { "commands", 16 }, { "states f.cns", 17 },
            { "states f2.cns", 18 } };
        const QMap<QString, QByteArray> after = documents(p);
        QCOMPARE(after.keys(), before.keys());
        QStringList reached;
        for (const auto& [name, step] : steps) {
            // The key takes effect one step late. Escape at step 12 still lets step 13 read the
            // sprites but not step 14 the animations; at step 11 nothing is read; at 17 and 18
            // everything is.
            const bool read = step <= escapeAt + 1;
            // Compares two truth values, so it fails both for a document that should have been
            // read and was not, and for one that changed although the load had stopped before it.
            QVERIFY2((after.value(name) != before.value(name)) == read,
                qPrintable(name + (read ? " not read" : " changed")));
            // Palettes are skipped because modifiedDocuments() reports them under "sprites";
            // listing both would make the comparison fail.
            if (read && name != QLatin1String("palettes"))
                reached << name;
        }
        reached.sort();
        QCOMPARE(modifiedDocuments(p), reached);
        // Holds for an Escape before step 12. From there on the sprites have been replaced, and
        // the old number of undo steps says nothing about them.
        if (!reached.contains(QLatin1String("sprites")))
            QCOMPARE(p->sprites()->undoStack()->count(), undoSteps);
    }

    // The sample character: its one state file stays one document under its
    // own name, and a save of the changed documents only writes the backup's
    // contents back.
    void backupReloadOfTheSampleCharacter()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
        const QString dir = tmp.path() + QStringLiteral("/kfm");
        QDir().mkpath(dir);
        // The test works on copies because it makes a backup, edits and saves in the character's
        // folder, which would alter the samples.
        for (const QString& f : QDir(corpusPath("mugen11a/chars/kfm")).entryList(QDir::Files))
            QVERIFY(copyCorpusFile(corpusPath("mugen11a/chars/kfm/" + f), dir + "/" + f));
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        configMan->settings[QStringLiteral("save_only_modified")] = true;
        QInterface* c = shell.controller;
        c->openProject(dir + "/kfm.def");
        QProject* p = c->project(-1);
        QCOMPARE(p->statesCount(), 1);
        const QString states = p->states(0)->fileName();
        const int palettes = p->sprites()->paletteCount();
        c->fileBackup();
        const QStringList backups
            = QDir(dir + "/backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(backups.size(), 1);
        const QString backup = dir + "/backup/" + backups.first();

        p->states(0)->setPosition(0);
        p->states(0)->insText("; later\n");
        p->sounds()->setInfo(0, { 9999, 1 });
        c->fileSave();
        // Emptied here so that the zero at the end covers the backup load and the second save
        // alone.
        prompts.clear();
        // Makes sure the edit did reach the disk. Had the first save written nothing, the final
        // comparison would succeed without the reload doing any work.
        QVERIFY(projfixture::read(dir + "/kfm.cns") != projfixture::read(backup + "/kfm.cns"));

        QInterface::runDialog = chooseFirstBackup;
        c->fileLoadBackup();
        QCOMPARE(p->statesCount(), 1);
        QCOMPARE(p->states(0)->fileName(), states);
        QCOMPARE(p->states(0)->title(), QStringLiteral("kfm.cns"));
        QCOMPARE(p->sprites()->paletteCount(), palettes);
        c->fileSave();
        // Only the states and the sounds were edited. The other three files are compared to show
        // that a reload followed by a save does not alter documents that equalled the backup.
        for (const char* f : { "kfm.cns", "kfm.snd", "kfm.cmd", "kfm.air", "kfm.sff" })
            QVERIFY2(projfixture::read(dir + "/" + f) == projfixture::read(backup + "/" + f), f);
        QCOMPARE(prompts.count(), 0);
    }

    // A backup that cannot be written whole says so, naming what failed,
    // and leaves no partial backup to be reloaded later.
    void failedBackupIsReported_data()
    {
        // The two rows fail at different points: in the first the backup folder itself cannot be
        // made, in the second it can but the files inside cannot be written.
        QTest::addColumn<bool>("folderTaken");
        QTest::newRow("backup folder taken by a file") << true;
        QTest::newRow("copies cut short") << false;
    }
    void failedBackupIsReported()
    {
        QFETCH(bool, folderTaken);
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        const QString def = fixture();
        const QString dir = QFileInfo(def).path();
        c->openProject(def);
        if (folderTaken) {
            // A plain file already has the name of the backup folder, so the folder cannot be
            // created.
            projfixture::write(dir + "/backup", "x");
            c->fileBackup();
        } else {
            // Smaller than the definitions: no copy can be written whole,
            // even where file rights do not hold.
            FileSizeLimit limit(16);
            c->fileBackup();
        }
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        // What the message must name depends on where the backup failed: the folder in one case,
        // the definitions file in the other. The path is turned to native separators because the
        // message shows it that way.
        const QString named
            = folderTaken ? QDir::toNativeSeparators(dir + "/backup") : QStringLiteral("f.def");
        QVERIFY2(prompts.last().text.contains(named), qPrintable(prompts.last().text));
        // The outer backup folder may remain, but no dated folder inside it, since the chooser
        // would offer a partial one. In the other case "backup" is a file, so there is nothing to
        // list.
        if (!folderTaken)
            QCOMPARE(
                QDir(dir + "/backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // --- Tools menu

    // b.lua and a/{x,y}.lua: a separator, the sub-menu a, the entry b; a
    // rebuild (after the script editor) leaves one copy and shows what the
    // script lists held at their last scan; a folder without scripts and
    // other files add nothing.
    void toolsMenuFromScripts()
    {
        Shell shell;
        // The scripts are written before start(), because the menu is first built during run().
        // Entries carry the path below "scripts" without its suffix, so a/x.lua becomes
        // "tool/a/x".
        const QString tool = shell.dir.path() + QStringLiteral("/scripts/tool");
        projfixture::write(tool + "/b.lua", "function main() end");
        projfixture::write(tool + "/a/x.lua", "function main() end");
        projfixture::write(tool + "/a/y.lua", "function main() end");
        projfixture::write(tool + "/a/notes.txt", "");
        QDir().mkpath(tool + "/empty");
        // Declared after the shell and therefore destroyed before it, while the window it was
        // given still exists. The global pointer is set to null before this object goes.
        QScriptManager scripts(shell.window.get(), shell.dir.path());
        scriptMan = &scripts;
        start(shell);
        QMenu* menu = toolsMenu(shell);
        // The three fixed entries are taken from the menu itself, so the test does not depend on
        // their texts. The script part is spelled out, and neither the empty folder nor notes.txt
        // appears in it.
        const QStringList expected = entries(menu).mid(0, 3)
            + QStringList({ "-", "[a: x=tool/a/x y=tool/a/y]", "b=tool/b" });
        QCOMPARE(entries(menu), expected);
        QCOMPARE(menu->actions().at(0)->objectName(), QStringLiteral("tools_options"));

        // The script editor closes; the menu is rebuilt from the lists, which
        // see a new script once they are scanned again.
        projfixture::write(tool + "/c.lua", "function main() end");
        // A plain dialog takes the place of the script editor, and the runner accepts it at once,
        // so toolsScript() goes straight on to what follows the editor's closing.
        shellFactories().scriptEditor
            = [](QWidget* parent) -> QWidget* { return new QDialog(parent); };
        QInterface::runDialog = [](QDialog*) { return int(QDialog::Accepted); };
        shell.controller->toolsScript();
        // c.lua is on disk but has not been scanned, so the list is unchanged. That it is not
        // longer either shows that the old script entries were removed before the new ones were
        // added.
        QCOMPARE(entries(menu), expected);
        QVERIFY(callLog().contains(QStringLiteral("ed0:setProject")));
        scripts.update();
        shell.controller->toolsScript();
        QCOMPARE(entries(menu), expected + QStringList("c=tool/c"));

        // A folder x beside x.lua: the plain entry alone, which runs tool/x.
        projfixture::write(tool + "/x.lua", "function main() end");
        // Folder and script share the name x. The expected list has no sub-menu x and no entry for
        // inner.lua, and the plain entry comes behind c.
        projfixture::write(tool + "/x/inner.lua", "function main() end");
        scripts.update();
        shell.controller->toolsScript();
        QCOMPARE(entries(menu), expected + QStringList({ "c=tool/c", "x=tool/x" }));

        // Without scripts only the three fixed entries stay.
        QDir(shell.dir.path() + QStringLiteral("/scripts")).removeRecursively();
        scripts.update();
        shell.controller->toolsScript();
        // The separator must go as well: it belongs to the script entries, not to the fixed three.
        QCOMPARE(entries(menu), expected.mid(0, 3));

        // Without a script manager there is nothing to list.
        scriptMan = nullptr;
        shell.controller->toolsScript();
        QCOMPARE(entries(menu), expected.mid(0, 3));
    }

    // A script that runs refreshes the project; one that throws gives one
    // error box with both texts, and the views still show what the script
    // changed before it failed.
    void toolScriptRuns()
    {
        PromptRecorder prompts;
        Shell shell;
        const QString tool = shell.dir.path() + QStringLiteral("/scripts/tool");
        projfixture::write(tool + "/a/x.lua", "function main() end");
        QScriptManager scripts(shell.window.get(), shell.dir.path());
        scriptMan = &scripts;
        start(shell);
        // The menu was built during start(), so the manager is no longer needed: an entry runs
        // from the path stored in its action. Cleared here, the global cannot outlive the local
        // object.
        scriptMan = nullptr;
        // Every call makes a new host, which is why FakeHost keeps its records in statics.
        shellFactories().toolScript = []() -> QToolScriptHost* { return new FakeHost; };
        FakeHost::runs().clear();
        FakeHost::failure().clear();
        // The entry lies in the sub-menu a, so it is searched by its script path and not by a
        // position in the menu.
        QAction* x = findScript(toolsMenu(shell), QStringLiteral("tool/a/x"));
        QVERIFY(x);

        x->trigger();
        QCOMPARE(FakeHost::runs(), QStringList("tool/a/x"));
        QCOMPARE(prompts.count(), 0);
        QVERIFY(callLog().contains(QStringLiteral("ed0:setProject")));

        // Cleared before each run, so the refresh found afterwards belongs to the run that failed
        // and not to the good one before it.
        callLog().clear();
        FakeHost::failure() = QStringLiteral("boom");
        x->trigger();
        QCOMPARE(FakeHost::runs().size(), 2);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Critical);
        QCOMPARE(prompts.last().title, QStringLiteral("Tool script error"));
        QCOMPARE(prompts.last().text, QStringLiteral("boom - x.lua:1: attempt to call nil"));
        QVERIFY(callLog().contains(QStringLiteral("ed0:setProject")));

        // Whatever the host throws is caught and shown; the editor goes on.
        callLog().clear();
        FakeHost::failure() = QStringLiteral("*");
        x->trigger();
        QCOMPARE(prompts.count(), 2);
        // A thrown int carries no text, so the part before the separator is empty and only the
        // host's own message follows it.
        QCOMPARE(prompts.last().text, QStringLiteral(" - x.lua:1: attempt to call nil"));
        QVERIFY(callLog().contains(QStringLiteral("ed0:setProject")));
        FakeHost::failure().clear();

        // Not reached through an action: nothing runs.
        shell.controller->toolActivated();
        // Called directly, the slot has no action to take a script path from. The count stays at
        // the three runs triggered above.
        QCOMPARE(FakeHost::runs().size(), 3);
    }

    // --- HTML export

    void commandElements_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("html");
        // Builds the usual form of a picture tag, closed with "/>". The row for s spells its tag
        // out because that one ends in a plain ">".
        auto img = [](const char* n) {
            return QStringLiteral("<IMG SRC=\"images/%1.png\"/>").arg(QLatin1String(n));
        };
        QTest::newRow("qcf") << "~D, DF, F, x"
                             << "~" + img("d") + ", " + img("df") + ", " + img("f") + ", "
                + img("x");
        QTest::newRow("start has no slash") << "s"
                                            << "<IMG SRC=\"images/s.png\">";
        QTest::newRow("every button")
            << "a b c x y z"
            << QStringList({ img("a"), img("b"), img("c"), img("x"), img("y"), img("z") })
                   .join(' ');
        // Two-letter directions must be matched before single letters, or UB would become u
        // followed by a second picture. Capital B alone, a direction, gives b2, because the name b
        // is taken by the button written in lower case.
        QTest::newRow("diagonals first")
            << "/UB, $DB, UF+B"
            << "/" + img("ub") + ", $" + img("db") + ", " + img("uf") + "+" + img("b2");
        // Digits, separators and letters without a picture pass through unchanged: in "~30$D, 1 >
        // q" only the D is replaced.
        QTest::newRow("others stay") << "~30$D, 1 > q"
                                     << "~30$" + img("d") + ", 1 > q";
    }
    void commandElements()
    {
        QFETCH(QString, command);
        QFETCH(QString, html);
        // convertCommand() is static, so the conversion is tested without a dialog or a project.
        QCOMPARE(ExpHtmlDlg::convertCommand(command), html);
    }

    void commandsTable()
    {
        const QString def = fixture();
        QProject p;
        QVERIFY(p.open(def, 0, false, false));
        QCommandsList list(p.commands(), nullptr);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.columnCount(), 2);
        QCOMPARE(list.headerData(1, Qt::Vertical).toString(), QStringLiteral("Command"));
        QCOMPARE(list.data(list.index(1, 0)).toString(), QStringLiteral("hold"));
        QCOMPARE(list.data(list.index(1, 1)).toString(), QStringLiteral("/F, a"));
        // The check state is given out by the name column alone; asked for the command column, the
        // model returns an invalid value, so the view draws no second box there.
        QCOMPARE(list.data(list.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(!list.data(list.index(1, 1), Qt::CheckStateRole).isValid());
        QVERIFY(list.flags(list.index(0, 1)) & Qt::ItemIsUserCheckable);
        QCOMPARE(list.flags(QModelIndex()), Qt::ItemIsEnabled);
        // The command text cannot be edited, while the name in column 0 can.
        QVERIFY(!list.setData(list.index(0, 1), "x", Qt::EditRole));
        QVERIFY(list.setData(list.index(0, 0), "Jab", Qt::EditRole));
        // The check belongs to the whole row: set through column 1, it shows up in the row's
        // record that the export reads.
        QVERIFY(list.setData(list.index(0, 1), int(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(list.rows().first().name, QStringLiteral("Jab"));
        QVERIFY(!list.rows().first().checked);
        // A new name lives in the list alone. The project's command is still "a", so preparing an
        // export does not change the character.
        QCOMPARE(p.commands()->at(0)->name(false), QStringLiteral("a"));
    }

    // A page from a fixture template: every tag filled, the pictures written
    // where the page names them, the user's remap table as before.
    void exportPage()
    {
        DialogRecorder files;
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        QByteArray def = projfixture::defText();
        // The replacement looks for the section header with its CRLF; in a text with other line
        // ends it would find nothing, and the name, date and author expected below would be
        // missing.
        def.replace("[Info]\r\n",
            "[Info]\r\ndisplayname = \"Fixture Man\"\r\nversiondate = "
            "01,02,2013\r\nauthor = \"Someone\"\r\n");
        def.append("pal4 = f4.act\r\n");
        const QString defPath = fixture(def);
        const QString dir = QFileInfo(defPath).path();
        // Both files must be in place before openProject(), which reads them: the palette named by
        // the added pal4 line, and a command file with one command to show and one to hide.
        projfixture::write(dir + "/f4.act", projfixture::act(4));
        projfixture::write(dir + "/f.cmd",
            projfixture::crlf({ "[Command]", "name = \"qcf\"", "command = ~D, DF, F, x", "",
                "[Command]", "name = \"hidden\"", "command = a", "" }));
        c->openProject(defPath);
        QProject* p = c->project(-1);
        QCOMPARE(p->type(), QProjectCharacter);
        QSprites* sprites = p->sprites();
        // Guards the setup: the page is expected to show a fourth GIF, which needs this palette to
        // be loaded.
        QCOMPARE(sprites->findPalette(0, 1, 4) >= 0, true);
        // Gives the user's remap table a row of its own, so the comparison at the end can notice
        // an export that clears or extends the table.
        sprites->remapModel()->add();
        const int remapRows = sprites->remapModel()->rowCount();

        const QString layouts = shell.dir.path() + QStringLiteral("/layouts/");
        QStringList body = { "<html><head><title></title></head><body>", "Café ☺",
            "!tq displayname!|!tq titlename!|!tq titledate!|!tq titleversion!|!tq titleauthor!",
            "!tq charname!|!tq chardate!|!tq mugenversion!|!tq author!|!tq titleanim!",
            "!tq titleemail!|!tq titlehomepage!|!tq email!|!tq homepage!|!tq titletext!",
            "!tq text!", "!tq bigportrait! !tq smallportrait!" };
        // The brackets make an empty replacement visible: a tag without a picture leaves "[]",
        // while an unreplaced tag would still show its name.
        for (int i = 1; i <= 12; ++i)
            body << QStringLiteral("[!tq anim%1!]").arg(i);
        body << "!tq titlecomm!"
             << "!tq commands!"
             << "</body></html>";
        projfixture::write(layouts + "page.html", body.join('\n').toUtf8());
        projfixture::write(layouts + "Other.HTML", "other");
        // Must not be listed: the suffix has to end the name, so containing ".html" is not enough.
        projfixture::write(layouts + "old.html.bak", "old");

        const QString out = tmp.path() + QStringLiteral("/out%1").arg(fixtureNo);
        QDir().mkpath(out);
        files.answerFile(out + "/page.html");
        // The answer captures nothing and reaches the widgets through their object names, so
        // renaming one of those in the dialog breaks this test at run time.
        QInterface::runDialog = [](QDialog* dlg) {
            auto* exp = qobject_cast<ExpHtmlDlg*>(dlg);
            if (!exp)
                return int(QDialog::Rejected);
            auto* lay = exp->findChild<QComboBox*>(QStringLiteral("lay"));
            QStringList layouts;
            for (int i = 0; i < lay->count(); ++i)
                layouts << lay->itemText(i);
            // The test macros leave the function with a plain return, which does not compile in a
            // lambda that returns an int, so a wrong list ends the run through qFatal().
            if (layouts != QStringList({ "Other", "page" }))
                qFatal("layouts listed: %s", qPrintable(layouts.join(',')));
            lay->setCurrentText(QStringLiteral("page"));
            exp->findChild<QLineEdit*>(QStringLiteral("mail"))->setText("me@example.org");
            exp->findChild<QLineEdit*>(QStringLiteral("site"))->setText("http://example.org");
            exp->findChild<QPlainTextEdit*>(QStringLiteral("text"))->setPlainText("one\ntwo");
            QCommandsList* list = exp->commandsList();
            // Row 1 is the command "hidden"; unchecked, it must be missing from the page's command
            // line.
            list->setData(list->index(1, 0), int(Qt::Unchecked), Qt::CheckStateRole);
            // The export hangs on the real button: the click asks for the file name, writes the
            // page and closes the dialog, whose result is then handed back to the controller.
            exp->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return exp->result();
        };
        c->toolsExpHtml();
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.last().kind, QStdDialogs::SaveFile);
        QCOMPARE(files.last().filter, QStringLiteral("HyperText Markup Language (*.html)"));

        const QString page = QString::fromUtf8(projfixture::read(out + "/page.html"));
        QVERIFY2(!page.isEmpty(), "no page");
        const QStringList lines = page.split('\n');
        QCOMPARE(
            lines.at(0), QStringLiteral("<html><head><title>Fixture Man</title></head><body>"));
        QCOMPARE(lines.at(1), QStringLiteral("Café ☺"));
        QCOMPARE(lines.at(2), QStringLiteral("Fixture Man|Name: |Date: |Version: |Auhtor: "));
        QCOMPARE(lines.at(3), QStringLiteral("Fixture Man|01,02,2013|1.0|Someone|Palettes: "));
        QCOMPARE(lines.at(4),
            QStringLiteral("E-Mail:|Home page:|me@example.org|http://example.org|Text:"));
        // The line break of the text becomes "<br/>", so the two lines the user typed stay on one
        // line of the page and the numbers below remain valid.
        QCOMPARE(lines.at(5), QStringLiteral("one<br/>two"));
        QCOMPARE(lines.at(6),
            QStringLiteral("<img src=\"images/big.png\"> <img src=\"images/small.png\">"));
        for (int i = 1; i <= 12; ++i) {
            const QString expected = i <= 4
                ? QStringLiteral("[<img src=\"images/anim_%1.gif\">]").arg(i)
                : QStringLiteral("[]");
            QCOMPARE(lines.at(6 + i), expected);
        }
        QCOMPARE(lines.at(19), QStringLiteral("Commands:"));
        QCOMPARE(lines.at(20),
            QStringLiteral("qcf<br/>~<IMG SRC=\"images/d.png\"/>, <IMG SRC=\"images/df.png\"/>, "
                           "<IMG SRC=\"images/f.png\"/>, <IMG SRC=\"images/x.png\"/><br/>"));

        // Every picture the page names exists, spelled as the page spells it.
        static const QRegularExpression src(
            QStringLiteral("src=\"([^\"]+)\""), QRegularExpression::CaseInsensitiveOption);
        // The pattern ignores case because the command pictures are written with SRC and the
        // others with src; a sensitive match would miss four of them.
        int pictures = 0;
        for (auto it = src.globalMatch(page); it.hasNext(); ++pictures) {
            const QString name = it.next().captured(1);
            QVERIFY2(QFileInfo(out + "/" + name).isFile(), qPrintable(name));
        }
        // Two portraits, four animations, and the four pictures d, df, f and x of the one command
        // shown.
        QCOMPARE(pictures, 2 + 4 + 4);
        // The whole set of button pictures is written, not just the four the page uses; loading
        // each one also shows that it is a readable image.
        for (const QString& b : ExpHtmlDlg::buttonNames())
            QVERIFY2(QImage(out + "/images/" + b + ".png").width() > 0, qPrintable(b));
        QVERIFY(!QFileInfo::exists(out + "/images/anim_5.gif"));
        // The GIFs differ by palette.
        QVERIFY(projfixture::read(out + "/images/anim_1.gif")
            != projfixture::read(out + "/images/anim_2.gif"));
        // The row count must be back to what it was with the user's own row, whatever remaps the
        // export used while drawing the GIFs in their palettes.
        QCOMPARE(sprites->remapModel()->rowCount(), remapRows);
    }

    // A template listed under a suffix in capitals is the one read: the
    // name shown is not spelled back into a name that may not exist.
    void templateOfAnyCase()
    {
        DialogRecorder files;
        PromptRecorder prompts;
        const QString def = fixture();
        QProject p;
        QVERIFY(p.open(def, 0, false, false));
        const QString layouts = tmp.path() + QStringLiteral("/case-layouts/");
        projfixture::write(layouts + "Other.HTML", "<p>!tq charname!</p>");
        projfixture::write(layouts + "old.html.bak", "old");
        // This folder is not created here, so the export has to make it before it writes the page.
        const QString out = tmp.path() + QStringLiteral("/case-out");
        files.answerFile(out + "/page.html");
        ExpHtmlDlg dlg(nullptr, &p, layouts);
        auto* lay = dlg.findChild<QComboBox*>(QStringLiteral("lay"));
        QCOMPARE(lay->count(), 1);
        QCOMPARE(lay->currentText(), QStringLiteral("Other"));
        dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // The fixture's DEF gives no display name, so the tag is replaced by nothing. An empty
        // page would mean that the template was not read.
        QCOMPARE(projfixture::read(out + "/page.html"), QByteArray("<p></p>"));
    }

    // A picture that cannot be written is not named by the page: here a
    // folder stands where the GIF and the big portrait would go.
    void unwrittenPicturesAreNotNamed()
    {
        DialogRecorder files;
        PromptRecorder prompts;
        QProject p;
        QVERIFY(p.open(fixture(), 0, false, false));
        const QString layouts = tmp.path() + QStringLiteral("/unwritten-layouts/");
        projfixture::write(layouts + "page.html", "[!tq anim1!][!tq anim2!][!tq bigportrait!]");
        const QString out = tmp.path() + QStringLiteral("/unwritten-out");
        // A folder with the picture's name cannot be opened as a file for writing, whatever rights
        // the user has, so the failure comes about on every system.
        QDir().mkpath(out + "/images/anim_1.gif");
        QDir().mkpath(out + "/images/big.png");
        files.answerFile(out + "/page.html");
        ExpHtmlDlg dlg(nullptr, &p, layouts);
        dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // Only the middle tag gets a picture. A failed one is replaced by nothing, so the page
        // holds neither a broken link nor a leftover tag.
        QCOMPARE(projfixture::read(out + "/page.html"),
            QByteArray("[][<img src=\"images/anim_2.gif\">][]"));
    }

    // On a full disk (here a file size limit the page fits in and the
    // pictures do not) the export tells the pictures it could not write,
    // leaves none of them empty or cut, and the page names none of them.
    void fullDiskIsReported()
    {
        DialogRecorder files;
        PromptRecorder prompts;
        QProject p;
        QVERIFY(p.open(fixture(), 0, false, false));
        const QString layouts = tmp.path() + QStringLiteral("/full-layouts/");
        projfixture::write(layouts + "page.html", "<p>!tq charname!</p>!tq bigportrait!");
        const QString out = tmp.path() + QStringLiteral("/full-out");
        QDir().mkpath(out + "/images");
        files.answerFile(out + "/page.html");
        ExpHtmlDlg dlg(nullptr, &p, layouts);
        {
            // The finished page, "<p></p>", is 7 bytes and stays below the limit of 64, so only
            // the pictures fail.
            FileSizeLimit limit(64);
            dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
        QCOMPARE(projfixture::read(out + "/page.html"), QByteArray("<p></p>"));
        // Several pictures fail, yet a single box reports them; one box for each would make this
        // count larger.
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        // The first button's picture stands for the failed ones: its full path, with native
        // separators, must be part of the message.
        const QString button = QDir::toNativeSeparators(
            out + "/images/" + ExpHtmlDlg::buttonNames().first() + ".png");
        QVERIFY2(prompts.last().text.contains(button), qPrintable(prompts.last().text));
        // An empty list passes as well. What must not happen is a file that stays behind and
        // cannot be loaded as an image.
        const QFileInfoList written = QDir(out + "/images").entryInfoList(QDir::Files);
        for (const QFileInfo& file : written)
            QVERIFY2(QImage(file.filePath()).width() > 0, qPrintable(file.fileName()));
    }

    // A page that cannot be written is told, naming it: here a folder
    // stands where it would go.
    void unwritablePageIsReported()
    {
        DialogRecorder files;
        PromptRecorder prompts;
        QProject p;
        QVERIFY(p.open(fixture(), 0, false, false));
        const QString layouts = tmp.path() + QStringLiteral("/unwritable-layouts/");
        projfixture::write(layouts + "page.html", "<p>!tq charname!</p>");
        const QString out = tmp.path() + QStringLiteral("/unwritable-out");
        // Creating x inside it makes page.html a folder that is not empty, so it can neither be
        // opened for writing nor be removed like an empty folder.
        QDir().mkpath(out + "/page.html/x");
        files.answerFile(out + "/page.html");
        ExpHtmlDlg dlg(nullptr, &p, layouts);
        dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        QVERIFY2(prompts.last().text.contains(QDir::toNativeSeparators(out + "/page.html")),
            qPrintable(prompts.last().text));
    }

    // Only characters export; a cancelled file dialog or a template that
    // cannot be read writes nothing, not even the pictures.
    void exportRefusals()
    {
        DialogRecorder files;
        PromptRecorder prompts;
        Shell shell;
        start(shell);
        QInterface* c = shell.controller;
        c->openProject(fixture());
        QProject* p = c->project(-1);
        // Only the type is changed; the project is otherwise the same one that is allowed to
        // export further down.
        p->setType(QProjectStage);
        int runs = 0;
        // The answer captures nothing, so it counts through a static pointer, which is set to this
        // run's local variable before the answer is used.
        static int* counter = nullptr;
        counter = &runs;
        QInterface::runDialog = [](QDialog* dlg) {
            ++*counter;
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return dlg->result();
        };
        c->toolsExpHtml();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Information);
        QCOMPARE(prompts.last().title, QTranslationUnit::trText(38));
        QCOMPARE(prompts.last().text, QStringLiteral("You can export only characters as HTML!"));
        // The refusal comes before the dialog is made, not after the user has filled it in.
        QCOMPARE(runs, 0);

        p->setType(QProjectCharacter);
        const QString out = tmp.path() + QStringLiteral("/refused%1").arg(fixtureNo);
        // Two exports follow: the first is cancelled in the file dialog, the second gets a file
        // name but has no template to read.
        files.answerCancel();
        c->toolsExpHtml();
        // No layouts folder: the template cannot be opened.
        files.answerFile(out + "/page.html");
        c->toolsExpHtml();
        QCOMPARE(runs, 2);
        QCOMPARE(files.count(), 2);
        // The output folder itself must be missing, which shows that the template is read before
        // any folder or picture is written.
        QVERIFY(!QFileInfo::exists(out));
        // Still the one box from the stage project: neither the cancelled export nor the one
        // without a template adds another.
        QCOMPARE(prompts.count(), 1);
    }

    // The sample characters, whose names and commands come in assorted
    // encodings: each page names only pictures that exist, lists every
    // command name as the project reads it, and leaves the remap table as it
    // was.
    void exportCorpusCharacters()
    {
        TQ_REQUIRE_CORPUS("public2");
        const QStringList defs = corpusFiles(QStringLiteral("public2"), { "*.def" });
        const QString layouts = tmp.path() + QStringLiteral("/corpus-layouts/");
        QStringList tags = { "<title></title>", "!tq displayname! !tq author!",
            "!tq bigportrait! !tq smallportrait!" };
        for (int i = 1; i <= 12; ++i)
            tags << QStringLiteral("!tq anim%1!").arg(i);
        tags << "!tq commands!";
        projfixture::write(layouts + "full.html", tags.join('\n').toUtf8());
        int characters = 0;
        for (const QString& def : defs) {
            // New recorders for each character, so an answer that was not used up cannot pass to
            // the next one.
            PromptRecorder quiet;
            DialogRecorder files;
            QProject p;
            // Not every DEF in the samples is a character; those that do not open or have another
            // type are skipped, and the count at the end makes sure that some remained.
            if (!p.open(def, 0, false, false) || p.type() != QProjectCharacter)
                continue;
            ++characters;
            // Read anew for each character, because this is the state its own export has to leave
            // behind.
            const int remapRows = p.sprites()->remapModel()->rowCount();
            const QString out = tmp.path() + QStringLiteral("/corpus%1").arg(characters);
            QDir().mkpath(out);
            files.answerFile(out + "/page.html");
            ExpHtmlDlg dlg(nullptr, &p, layouts);
            dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            const QString page = QString::fromUtf8(projfixture::read(out + "/page.html"));
            QVERIFY2(!page.isEmpty(), qPrintable(def));
            static const QRegularExpression src(
                QStringLiteral("src=\"([^\"]+)\""), QRegularExpression::CaseInsensitiveOption);
            for (auto it = src.globalMatch(page); it.hasNext();) {
                const QString name = it.next().captured(1);
                QVERIFY2(QFileInfo(out + "/" + name).isFile(), qPrintable(def + ": " + name));
            }
            // The names are taken from the dialog's rows, as the project decoded them, and
            // searched in the page read as UTF-8, so a name damaged on its way through the export
            // is found here.
            for (const QCommandInfo& row : dlg.commandsList()->rows())
                QVERIFY2(page.contains(row.name + "<br/>"), qPrintable(def + ": " + row.name));
            QCOMPARE(p.sprites()->remapModel()->rowCount(), remapRows);
        }
        // Without this, a sample folder in which every file is skipped would let the test pass
        // with nothing checked.
        QVERIFY2(characters > 0, "no character in the sample content");
    }

    // --- Help

    void referenceDocs()
    {
        Shell shell;
        start(shell);
        UrlCatcher catcher;
        // Takes over file URLs, so no browser opens during the test. The handler holds for the
        // whole process and points to a local object, so it is removed again before the checks.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        configMan->settings["language"] = QStringLiteral("pt-br");
        // Only the folder for en-us exists, yet the URL must lead to pt-br: the language setting
        // alone decides, without a look at which folders are there.
        QDir().mkpath(shell.dir.path() + "/docs/en-us");
        shell.controller->helpRefDocs();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first(),
            QUrl::fromLocalFile(shell.dir.path() + QStringLiteral("/docs/pt-br/index.html")));
        // Three slashes mark an absolute local path with an empty host part; with two, the first
        // folder would be read as a host name.
        QVERIFY(catcher.urls.first().toString().startsWith(QStringLiteral("file:///")));
    }

    void aboutBox()
    {
        Shell shell;
        start(shell);
        // Statics, because the answer captures nothing and the labels can only be read while the
        // dialog exists; the checks run after helpAbout() has returned.
        static QString version;
        static QString title;
        static bool logo = false;
        QInterface::runDialog = [](QDialog* dlg) {
            version = dlg->findChild<QLabel*>(QStringLiteral("ver"))->text();
            title = dlg->windowTitle();
            // A pixmap that failed to load is null, so this notices a logo missing from the
            // program's resources even though its label is there.
            logo = !dlg->findChild<QLabel*>(QStringLiteral("logo"))->pixmap().isNull();
            return int(QDialog::Accepted);
        };
        shell.controller->helpAbout();
        QCOMPARE(version, QStringLiteral("3.0.2000.2013"));
        QCOMPARE(title, QStringLiteral("About..."));
        QVERIFY(logo);
    }
};

// Makes the main function, with the application object that the widgets need. The class uses
// Q_OBJECT inside a .cpp file, so its moc output has to be included below, after the full
// declaration.
QTEST_MAIN(TestIntfTools)
#include "moc_shellfixture.cpp"
#include "tst_intftools.moc"
