/*
 * Tests a history of opened files that keeps paths and display names in two parallel lists,
 * mirrors them in a menu and stores them as XML. addEntry() puts a file in front and trims the
 * list to max_history, read from the global configuration that init() installs. Triggering a
 * file's action emits entryTriggered if the file exists and otherwise asks whether to drop the
 * entry. Tests that expect a question set the answer on a PromptRecorder before they trigger the
 * action, and many others use its count to prove that no message came up.
 */
#include "foundation/configman.h"
#include "managers/histman.h"
#include "corpus.h"
#include "promptrecorder.h"
#include "text/doccodec.h"
#include "waits.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

class TestHistMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void boundAndMoveToFront_data();
    void boundAndMoveToFront();
    void duplicatePathsAndLetterCase();
    void updateEntryRenames();

    void menuLists();
    void menuActionOpensItsFile();

    void saveAndLoad();
    void nameWithAKeptByteIsSaved();
    void corpusDefinitionsAsNames();
    void loadRefusesForeignFiles_data();
    void loadRefusesForeignFiles();
    void damagedBeforeTheRootIsReportedAndKeptAside_data();
    void damagedBeforeTheRootIsReportedAndKeptAside();

    void openAllKeepsTheOrder();
    void vanishedFileIsOfferedForRemoval_data();
    void vanishedFileIsOfferedForRemoval();
    void removingFromItsOwnMenuAction();
    void clearEmptiesTheMenu();

private:
    QString existing(const QString& name);
    QTemporaryDir* dir = nullptr;
    QConfigManager* config = nullptr;
};

void TestHistMan::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    config = new QConfigManager;
    // The history manager isn't handed a configuration; it reads max_history through this global,
    // so it must be set before a test adds entries.
    configMan = config;
}

void TestHistMan::cleanup()
{
    // Cleared before the delete, so that the global never points to a destroyed object. The
    // histories are locals of the tests and are already gone.
    configMan = nullptr;
    delete config;
    delete dir;
}

// Puts a real file on disk, which the tests that trigger menu actions need: a path without a file
// leads to the question about removal instead of the signal.
QString TestHistMan::existing(const QString& name)
{
    const QString path = dir->filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("[Info]\n");
    return path;
}

// Flattens a menu into strings, with "--" for a separator, so that order and content can be
// compared in one step.
static QStringList texts(const QMenu& menu)
{
    QStringList list;
    for (const QAction* a : menu.actions())
        list.append(a->isSeparator() ? QStringLiteral("--") : a->text());
    return list;
}

void TestHistMan::boundAndMoveToFront_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<QVariant>("maxHistory");
    QTest::addColumn<int>("reopen"); // index of an entry opened again, -1 for a new file
    QTest::addColumn<int>("expected");
    // Adding a new file makes 31 entries for a moment, and the one at the end goes.
    QTest::newRow("full list drops the oldest") << 30 << QVariant(30) << -1 << 30;
    QTest::newRow("reopened file moves, nothing dropped") << 30 << QVariant(30) << 7 << 30;
    // Loaded from an older file or kept over a lowered setting: trimmed, not
    // grown for ever.
    QTest::newRow("longer list is trimmed") << 40 << QVariant(30) << -1 << 30;
    // The setting may arrive as text: "5" counts as the number 5, and 10 entries plus the new one
    // shrink to 5.
    QTest::newRow("bound read from text") << 10 << QVariant(QStringLiteral("5")) << -1 << 5;
    // Text that isn't a number acts like 0 in the next row: no limit, so 30 entries become 31.
    QTest::newRow("no number bounds nothing") << 30 << QVariant(QStringLiteral("many")) << -1 << 31;
    QTest::newRow("zero bounds nothing") << 30 << QVariant(0) << -1 << 31;
    QTest::newRow("bound of one keeps the new file") << 3 << QVariant(1) << -1 << 1;
}

void TestHistMan::boundAndMoveToFront()
{
    QFETCH(int, initial);
    QFETCH(QVariant, maxHistory);
    QFETCH(int, reopen);
    QFETCH(int, expected);

    // Written oldest first, so entry i of the list is /p/f<initial-1-i>.def.
    QHistoryManager history(nullptr, dir->filePath("history.xml"));
    // Zero lifts the limit while the list is filled, or the row with 40 entries could not start
    // out longer than its limit of 30.
    config->settings["max_history"] = 0;
    for (int i = 0; i < initial; ++i)
        history.addEntry(QString("/p/f%1.def").arg(i), QString("F%1").arg(i));
    config->settings["max_history"] = maxHistory;
    // Changing the setting alone trims nothing; the next addEntry() does.
    QCOMPARE(history.fileList().size(), initial);

    const QStringList before = history.fileList();
    // With 30 entries, reopening index 7 means /p/f22.def, since 30 - 1 - 7 = 22.
    const QString file = reopen < 0 ? QStringLiteral("/p/new.def") : before.at(reopen);
    history.addEntry(file, QStringLiteral("Renamed"));

    QCOMPARE(history.fileList().size(), expected);
    QCOMPARE(history.nameList().size(), expected);
    QCOMPARE(history.fileList().first(), file);
    QCOMPARE(history.nameList().first(), QString("Renamed"));
    if (reopen >= 0) {
        // A reopened file only changes its place: the others keep their order and none is dropped,
        // even though the list is at its limit.
        QStringList moved = before;
        moved.move(reopen, 0);
        QCOMPARE(history.fileList(), moved);
    } else {
        // The survivors are the most recent, in their order.
        QCOMPARE(history.fileList().mid(1), before.mid(0, expected - 1));
        // For 40 entries and a limit of 30, the last name left is F11: the new file takes index 0,
        // and index 29 holds what was at 28, F(39 - 28). With a limit of one, the last entry is
        // the new file itself.
        QCOMPARE(history.nameList().at(expected - 1),
                 expected > 1 ? QString("F%1").arg(initial - expected + 1) : QString("Renamed"));
    }
}

void TestHistMan::duplicatePathsAndLetterCase()
{
    QFile file(dir->filePath("history.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<history>\n"
               "    <entry name=\"one\" file=\"/p/a.def\"/>\n"
               "    <entry name=\"two\" file=\"/p/b.def\"/>\n"
               "    <entry name=\"three\" file=\"/p/a.def\"/>\n"
               "</history>\n");
    // Closed so that the text is on disk before load() opens the file by name.
    file.close();
    QHistoryManager history(nullptr, file.fileName());
    QVERIFY(history.load());
    // Loading doesn't merge duplicates: /p/a.def is in the list twice.
    QCOMPARE(history.fileList().size(), 3);

    // Paths are compared with case, so /p/A.def is a new entry and not /p/a.def opened again.
    history.addEntry("/p/A.def", "upper");
    QCOMPARE(history.fileList().size(), 4);
    // Only the first match moves. The list was A, a, b, a; the entry at index 1 goes to the front
    // with its new name, while the later duplicate keeps the name "three".
    history.addEntry("/p/a.def", "moved");
    QCOMPARE(history.fileList(), QStringList({"/p/a.def", "/p/A.def", "/p/b.def", "/p/a.def"}));
    QCOMPARE(history.nameList(), QStringList({"moved", "upper", "two", "three"}));
}

void TestHistMan::updateEntryRenames()
{
    QMenu menu;
    QHistoryManager history(&menu, dir->filePath("history.xml"));
    history.addEntry("/p/kfm.def", "Kung Fu Man");
    history.updateEntry("/p/kfm.def", "KFM");
    // An unknown path is ignored and adds no entry. The rename above changes the name in place and
    // reaches the menu without a call to update().
    history.updateEntry("/p/absent.def", "nobody");
    QCOMPARE(history.nameList(), QStringList({"KFM"}));
    QCOMPARE(menu.actions().first()->text(), QString("KFM"));
}

void TestHistMan::menuLists()
{
    QMenu menu;
    QHistoryManager history(&menu, dir->filePath("history.xml"));
    // A new history leaves its menu empty until update() is called. Later changes by addEntry()
    // refresh the menu by themselves.
    history.update();
    QCOMPARE(texts(menu), QStringList({"--", "Open all", "Clear"}));

    history.addEntry("/chars/kfm/kfm.def", "");
    history.addEntry("/chars/ryu/ryu.v2.def", "");
    history.addEntry("/chars/ken/ken.def", "Ken Masters");
    // An entry without a name is shown by its file name less the last suffix, so ryu.v2.def
    // becomes "ryu.v2". The full path stays available in the tooltip and in the action's data.
    QCOMPARE(texts(menu), QStringList({"Ken Masters", "ryu.v2", "kfm", "--", "Open all", "Clear"}));
    const QAction* ryu = menu.actions().at(1);
    QCOMPARE(ryu->toolTip(), QString("/chars/ryu/ryu.v2.def"));
    QCOMPARE(ryu->data().toString(), QString("/chars/ryu/ryu.v2.def"));
}

void TestHistMan::menuActionOpensItsFile()
{
    const QString kfm = existing("kfm.def");
    QMenu menu;
    QHistoryManager history(&menu, dir->filePath("history.xml"));
    history.addEntry(kfm, "KFM");
    QSignalSpy opened(&history, &QHistoryManager::entryTriggered);
    menu.actions().first()->trigger();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), kfm);
}

void TestHistMan::saveAndLoad()
{
    const QString path = dir->filePath("history.xml");
    {
        QHistoryManager history(nullptr, path);
        config->settings["max_history"] = 2;
        history.addEntry("/p/b & c.def", "");
        // Markup characters in a name or path have to be escaped in the file and come back
        // unchanged. The empty name is stored empty, not as the file name that a menu would show.
        history.addEntry("/p/a.def", "<A>");
        QVERIFY(history.save());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<history>\n"
                     "    <entry name=\"&lt;A&gt;\" file=\"/p/a.def\"/>\n"
                     "    <entry name=\"\" file=\"/p/b &amp; c.def\"/>\n"
                     "</history>\n"));

    // Loading appends, and keeps every entry whatever the bound.
    QMenu menu;
    QHistoryManager history(&menu, path);
    history.addEntry("/p/z.def", "");
    QVERIFY(history.load());
    // The loaded entries go behind the one already there. That makes three under a limit of 2,
    // which load() doesn't apply.
    QCOMPARE(history.fileList(), QStringList({"/p/z.def", "/p/a.def", "/p/b & c.def"}));
    QCOMPARE(history.nameList(), QStringList({"", "<A>", ""}));
    // Three files plus the separator, "Open all" and "Clear".
    QCOMPARE(menu.actions().size(), 6);

    PromptRecorder prompts;
    // The folder doesn't exist, so the save fails and reports it in one critical message.
    QVERIFY(!QHistoryManager(nullptr, dir->filePath("no/folder/history.xml")).save());
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Critical);
}

void TestHistMan::nameWithAKeptByteIsSaved()
{
    // A DEF name with one byte its code page cannot decode: the text layer
    // keeps the byte as a lone surrogate.
    const QString path = dir->filePath("history.xml");
    // U+DC81 without its partner is no character that XML can hold. One such name must not make
    // the save fail, which would lose the other entries too.
    const QString name = QString("Ry") + QChar(0xDC81) + "u";
    PromptRecorder prompts;
    {
        QHistoryManager history(nullptr, path);
        history.addEntry("/p/b.def", "B");
        history.addEntry("/p/r.def", name);
        QVERIFY(history.save());
        // And every later save as well.
        history.addEntry("/p/c.def", "C");
        QVERIFY(history.save());
    }
    QCOMPARE(prompts.count(), 0);
    QHistoryManager history(nullptr, path);
    QVERIFY(history.load());
    QCOMPARE(history.fileList(), QStringList({"/p/c.def", "/p/r.def", "/p/b.def"}));
    // The kept byte is lost in the file and reads back as U+FFFD. The rest of the name and the
    // other entries are intact.
    QCOMPARE(history.nameList().at(1), QString("Ry") + QChar(QChar::ReplacementCharacter) + "u");
}

void TestHistMan::corpusDefinitionsAsNames()
{
    // Third-party DEF files decoded in code pages they were not all written
    // in: the names hold kept bytes, controls and whatever else such text
    // brings. Each whole file is taken as a name, the worst a name can be.
    TQ_REQUIRE_CORPUS("");
    QStringList names;
    QDirIterator it(corpusPath(), {"*.def", "*.DEF"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Each file gives three names, mostly decoded in a code page it wasn't written in.
        for (const char* codec : {"Shift_JIS", "CP949", "UTF-8"}) {
            bool bom = false;
            names.append(DocCodec::decode(bytes, QTextCodec::codecForName(codec), &bom));
        }
    }
    QVERIFY(!names.isEmpty());

    const QString path = dir->filePath("history.xml");
    PromptRecorder prompts;
    {
        QHistoryManager history(nullptr, path);
        // No limit, as every name has to stay in the list for the comparison. The numbered paths
        // keep entries apart even where two names are equal.
        config->settings["max_history"] = 0;
        for (int i = 0; i < names.size(); ++i)
            history.addEntry(QStringLiteral("/p/%1.def").arg(i), names.at(i));
        QVERIFY(history.save());
    }
    QHistoryManager history(nullptr, path);
    QVERIFY(history.load());
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(history.nameList().size(), names.size());
    // Most recent first: entry i came in last but i.
    int replaced = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString& written = names.at(i);
        // New entries go in front, so the order is reversed: of 6 names, name 0 is read back at
        // index 5.
        const QString& read = history.nameList().at(names.size() - 1 - i);
        // Equal lengths are needed for the comparison by position, so a replaced character must
        // give exactly one other character.
        QCOMPARE(read.size(), written.size());
        for (qsizetype c = 0; c < read.size(); ++c) {
            if (read.at(c) == written.at(c))
                continue;
            // Only a character XML cannot carry gives way, and only to U+FFFD.
            const char16_t u = written.at(c).unicode();
            // Tab, line feed and carriage return are excluded on purpose: XML allows them, so they
            // must come back unchanged. An XML reader turns them into spaces when they stand bare
            // in an attribute, so the writer has to escape them.
            QVERIFY2(read.at(c) == QChar::ReplacementCharacter
                         && ((u < 0x20 && u != '\t' && u != '\n' && u != '\r')
                             || (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFFFE),
                     qPrintable(QStringLiteral("file %1, character %2").arg(i).arg(c)));
            ++replaced;
        }
    }
    QVERIFY(replaced > 0); // the sample holds bytes no code page decodes
}

void TestHistMan::loadRefusesForeignFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("entries");
    // Empty bytes mean that no file is written at all, so this row tests a missing file and not an
    // empty one.
    QTest::newRow("missing") << QByteArray() << false << 0;
    QTest::newRow("foreign root") << QByteArray("<configuration><entry file=\"/x\"/></configuration>")
                                  << false << 0;
    // Once the root was recognised, damage further on keeps the entries read so far, and load()
    // returns true without a message.
    QTest::newRow("broken after one entry, silently")
        << QByteArray("<history><entry name=\"a\" file=\"/a\"/><entry file=</history>") << true
        << 1;
}

void TestHistMan::loadRefusesForeignFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(int, entries);
    const QString path = dir->filePath("history.xml");
    if (!bytes.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    PromptRecorder prompts;
    QMenu menu;
    QHistoryManager history(&menu, path);
    QCOMPARE(history.load(), loads);
    QCOMPARE(history.fileList().size(), entries);
    // A refused file leaves the menu to the caller's own update().
    QCOMPARE(menu.actions().isEmpty(), !loads);
    QCOMPARE(prompts.count(), 0);
}

void TestHistMan::damagedBeforeTheRootIsReportedAndKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray body = "<history>\n    <entry name=\"A\" file=\"/p/a.def\"/>\n</history>\n";
    // The reader takes the first byte order mark as such; the second is then a character in front
    // of the XML declaration, which has to come first.
    QTest::newRow("stray character before the declaration")
        << "\xef\xbb\xbf\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
    // The comment is never closed, so it swallows the whole text and no root element is ever
    // reached.
    QTest::newRow("unclosed comment") << "<!-- <history/> -\n" + body;
}

void TestHistMan::damagedBeforeTheRootIsReportedAndKeptAside()
{
    QFETCH(QByteArray, bytes);
    const QString path = dir->filePath("history.xml");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    PromptRecorder prompts;
    QHistoryManager history(nullptr, path);
    QVERIFY(!history.load());
    // Unlike a file with a foreign root, which is refused silently, this may be the user's own
    // damaged history, so the message names the copy that is kept.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Critical);
    QVERIFY2(prompts.last().text.contains("history.xml.bad"), qPrintable(prompts.last().text));

    history.addEntry("/p/new.def", "");
    // Saving writes history.xml anew. The copy is read only after that, to show that the damaged
    // bytes outlive the next save.
    QVERIFY(history.save());
    QFile kept(path + ".bad");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
}

void TestHistMan::openAllKeepsTheOrder()
{
    const QString a = existing("a.def"), b = existing("b.def"), c = existing("c.def");
    QMenu menu;
    QHistoryManager history(&menu, dir->filePath("history.xml"));
    // Added in reverse, since each new entry goes to the front; the list then reads a, b, c.
    history.addEntry(c, "");
    history.addEntry(b, "");
    history.addEntry(a, "");
    // The controller records every file it opens.
    QStringList opened;
    // This slot changes the history while "Open all" is still going through it. If addEntry() took
    // effect here, each file would move to the front and the list would end as c, b, a, all named
    // "opened".
    connect(&history, &QHistoryManager::entryTriggered, &history,
            [&](const QString& file) {
                opened.append(file);
                history.addEntry(file, "opened");
            });
    // Three entries take indexes 0 to 2 and the separator 3, which puts "Open all" at 4.
    QAction* openAll = menu.actions().at(4);
    QCOMPARE(openAll->text(), QString("Open all"));
    openAll->trigger();
    QCOMPARE(opened, QStringList({a, b, c}));
    QCOMPARE(history.fileList(), QStringList({a, b, c}));
    QCOMPARE(history.nameList(), QStringList({"", "", ""}));

    // Outside "Open all" recording works again.
    history.addEntry(c, "last");
    QCOMPARE(history.fileList().first(), c);
}

void TestHistMan::vanishedFileIsOfferedForRemoval_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("remaining");
    QTest::newRow("yes removes it") << int(QPrompt::Yes) << 2;
    QTest::newRow("no keeps it") << int(QPrompt::No) << 3;
}

void TestHistMan::vanishedFileIsOfferedForRemoval()
{
    QFETCH(int, answer);
    QFETCH(int, remaining);
    const QString a = existing("a.def"), c = existing("c.def");
    const QString gone = dir->filePath("gone.def");
    QMenu menu;
    QHistoryManager history(&menu, dir->filePath("history.xml"));
    history.addEntry(c, "");
    // This file was never created. It sits between two existing ones, so the test also shows that
    // the question doesn't stop the files after it from being opened.
    history.addEntry(gone, "Gone");
    history.addEntry(a, "");
    QSignalSpy opened(&history, &QHistoryManager::entryTriggered);

    PromptRecorder prompts;
    prompts.answer(QPrompt::Button(answer));
    menu.actions().at(4)->trigger(); // Open all
    // Only the two existing files are announced, in list order, whichever answer is given.
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(0).at(0).toString(), a);
    QCOMPARE(opened.at(1).at(0).toString(), c);

    QCOMPARE(prompts.count(), 1);
    const PromptRecorder::Box& box = prompts.last();
    QCOMPARE(box.kind, QPrompt::Warning);
    QCOMPARE(box.title, QString("File not found!"));
    QCOMPARE(box.text, QString("The file '%1' doesn't exists. Do you want to remove it from the "
                               "history?").arg(gone));
    QCOMPARE(box.buttons, QPrompt::Buttons(QPrompt::Yes | QPrompt::No));
    QCOMPARE(box.defaultButton, QPrompt::Yes);

    QCOMPARE(history.fileList().size(), remaining);
    QCOMPARE(history.nameList().size(), remaining);
    // The separator, "Open all" and "Clear" account for the 3, so the menu has to follow the
    // removal at once.
    QCOMPARE(menu.actions().size(), remaining + 3);
    QCOMPARE(history.fileList().contains(gone), remaining == 3);
}

void TestHistMan::removingFromItsOwnMenuAction()
{
    QMenu menu;
    QHistoryManager history(&menu, dir->filePath("history.xml"));
    history.addEntry(dir->filePath("gone.def"), "");
    PromptRecorder prompts;
    prompts.answer(QPrompt::Yes);
    // The action that asks for its own removal outlives its signal.
    QPointer<QAction> action = menu.actions().first();
    // The entry is removed while its action is still emitting triggered, and deleting the action
    // right there would destroy the sender in the middle of its own signal.
    action->trigger();
    QVERIFY(history.fileList().isEmpty());
    QCOMPARE(texts(menu), QStringList({"--", "Open all", "Clear"}));
    // The action has left the menu already but is deleted later, by the event loop, so this waits.
    // QPointer turns null when the object is gone.
    TQ_TRY_VERIFY(action.isNull());
}

void TestHistMan::clearEmptiesTheMenu()
{
    const QString path = dir->filePath("history.xml");
    QMenu menu;
    QHistoryManager history(&menu, path);
    history.addEntry("/p/a.def", "");
    history.addEntry("/p/b.def", "");
    QVERIFY(history.save());
    // "Clear" is the last action in the menu. It empties both lists and removes the file actions,
    // and the three fixed items remain.
    menu.actions().last()->trigger(); // Clear
    QVERIFY(history.fileList().isEmpty());
    QVERIFY(history.nameList().isEmpty());
    QCOMPARE(texts(menu), QStringList({"--", "Open all", "Clear"}));

    // The file keeps its entries until the next save.
    QHistoryManager reread(nullptr, path);
    QVERIFY(reread.load());
    QCOMPARE(reread.fileList().size(), 2);
}

QTEST_MAIN(TestHistMan)
#include "tst_histman.moc"
