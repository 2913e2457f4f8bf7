/*
 * Exercises QActionManager with real QAction objects on a window that is not shown. A key is not
 * set on the managed action but on a separate carrier action, whose data() counts the actions
 * sharing it and which fires the one that fits the current editor. In scope lists 0 to 5 are used
 * as single editors and 8 as all of them, while 9 is the current editor before the first switch.
 * PromptRecorder collects the message boxes, so refusals can be checked by count, title and text.
 * Shortcuts are also written to and read from files in a temporary folder.
 */
#include "filebytes.h"
#include "managers/actionman.h"
#include "promptrecorder.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

Q_DECLARE_METATYPE(QList<int>)

namespace {

// Scope lists end with a negative value, as the callers write them.
QList<int> scopeList(QList<int> values)
{
    values.append(-1);
    return values;
}

} // namespace

class TestActionMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysShareOrConflictByScope_data();
    void keysShareOrConflictByScope();
    void keyGoesToTheActionOfTheCurrentEditor();
    void sameKeyAgainChangesNothing();
    void clearingTheLastUserDestroysTheCarrier();
    void movingAKeyReleasesTheOldCarrier();
    void textsCarryTheKey();
    void scopesOutsideTheFlagsAreIgnored();
    void listFiltersByEditor();
    void tableModel();
    void keyTextThatDoesNotParseIsRefused_data();
    void keyTextThatDoesNotParseIsRefused();
    void writesTheShortcutFile();
    void readsTheShortcutFile();
    void refusesForeignOrMissingFiles();
    void malformedFileKeepsEarlierEntries();
    void damagedBeforeRootIsReportedAndKept();
    void fileKeysThatDoNotParseAreLeftOut();

private:
    // The default id 5 gives the text "Save", which several tests compare against; id 12 gives
    // "Undo".
    QAction* add(QList<int> scope, const QString& name, QTranslationID id = 5,
                 bool checkable = false);

    QWidget* window = nullptr;
    QActionManager* man = nullptr;
    QTemporaryDir* dir = nullptr;
};

// Qt Test calls this before each test function and, for the data-driven ones, before each row, so
// carriers and user counts do not leak from one case into the next.
void TestActionMan::init()
{
    window = new QWidget;
    man = new QActionManager(window);
    dir = new QTemporaryDir;
}

void TestActionMan::cleanup()
{
    delete dir;
    delete window; // takes the manager and the actions with it
    window = nullptr;
    man = nullptr;
}

QAction* TestActionMan::add(QList<int> scope, const QString& name, QTranslationID id,
                            bool checkable)
{
    // The list needs a name of its own: add() gets a bare pointer into it, which must stay valid
    // until the call returns.
    const QList<int> list = scopeList(scope);
    return man->add(list.constData(), name, id, checkable);
}

void TestActionMan::keysShareOrConflictByScope_data()
{
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");
    QTest::addColumn<bool>("conflict");

    QTest::newRow("same editor") << QList<int>{0} << QList<int>{0} << true;
    // Editors 1 and 5 are not current at the same time, so one carrier can serve both actions.
    QTest::newRow("different editors") << QList<int>{1} << QList<int>{5} << false;
    // One common editor is enough for a clash; here it is 4.
    QTest::newRow("overlapping lists") << QList<int>{0, 3, 4} << QList<int>{4} << true;
    QTest::newRow("all editors holds the key") << QList<int>{8} << QList<int>{3} << true;
    // The other way round too: otherwise editor 3 would see both actions.
    QTest::newRow("all editors takes a held key") << QList<int>{3} << QList<int>{8} << true;
    QTest::newRow("both everywhere") << QList<int>{8} << QList<int>{8} << true;
    // An action that belongs to no editor cannot meet the other one, so the key is shared.
    QTest::newRow("first in no editor") << QList<int>{} << QList<int>{2} << false;
}

// Gives b a key of its own before moving it onto a's key. That first key matters in both outcomes:
// after a conflict b must still have it, and without one its carrier must disappear.
void TestActionMan::keysShareOrConflictByScope()
{
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(bool, conflict);

    PromptRecorder prompts;
    QAction* a = add(first, "a");
    QAction* b = add(second, "b", 12);
    const QKeySequence key(QStringLiteral("Ctrl+K"));
    man->setShortcut(a, key);
    QVERIFY(man->carrierOf(a));
    man->setShortcut(b, QKeySequence(QStringLiteral("Ctrl+J")));
    QAction* before = man->carrierOf(b);
    man->setShortcut(b, key);

    // In a conflict the carriers of Ctrl+K and Ctrl+J both remain. Otherwise b leaves Ctrl+J,
    // whose carrier loses its last user and goes, and joins the carrier of Ctrl+K.
    QCOMPARE(man->carrierList().size(), conflict ? 2 : 1);
    if (conflict) {
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, PromptRecorder::Warning);
        QCOMPARE(prompts.last().title, QStringLiteral("Conflict!"));
        QCOMPARE(prompts.last().text,
                 QStringLiteral("This shortcut conflict with another that resides in the same scope."));
        QCOMPARE(prompts.last().buttons, PromptRecorder::Buttons(PromptRecorder::Ok));
        QCOMPARE(man->carrierOf(b), before); // keeps its previous key
        QCOMPARE(b->text(), QStringLiteral("Undo\t (Ctrl+J)"));
    } else {
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(man->carrierOf(b), man->carrierOf(a));
        // Two users share the carrier now, a and b.
        QCOMPARE(man->carrierOf(a)->data().toInt(), 2);
        QCOMPARE(man->carrierOf(a)->shortcut(), key);
    }
}

// Calls trigger() on the carriers in place of real key presses, so the window need not be shown or
// have the focus.
void TestActionMan::keyGoesToTheActionOfTheCurrentEditor()
{
    QAction* sprites = add({1}, "spr_next");
    QAction* sounds = add({5}, "snd_next", 12, true);
    QAction* everywhere = add({8}, "file_save");
    man->setShortcut(sprites, QKeySequence(QStringLiteral("Ctrl+K")));
    man->setShortcut(sounds, QKeySequence(QStringLiteral("Ctrl+K")));
    man->setShortcut(everywhere, QKeySequence(QStringLiteral("Ctrl+S")));
    QSignalSpy spr(sprites, &QAction::triggered);
    QSignalSpy snd(sounds, &QAction::triggered);
    QSignalSpy all(everywhere, &QAction::triggered);
    // Sprites and sounds share Ctrl+K without a conflict, so k is the carrier of both and the
    // editor decides which of them fires.
    QAction* k = man->carrierOf(sprites);
    QAction* s = man->carrierOf(everywhere);
    QVERIFY(window->actions().contains(k));
    QVERIFY(window->actions().contains(s));
    QVERIFY(sprites->shortcut().isEmpty()); // managed actions hold no key

    // Until the first editor switch nothing fires.
    QCOMPARE(man->currentEditor(), 9);
    k->trigger();
    s->trigger();
    QCOMPARE(spr.count() + snd.count() + all.count(), 0);

    man->editorSwitched(1);
    k->trigger();
    QCOMPARE(spr.count(), 1);
    QCOMPARE(snd.count(), 0);

    man->editorSwitched(5);
    k->trigger();
    QCOMPARE(snd.count(), 1);
    QVERIFY(sounds->isChecked()); // a checkable action toggles as it fires
    s->trigger();
    QCOMPARE(all.count(), 1);

    man->editorSwitched(3);
    k->trigger();
    // Neither action lists editor 3, so the sum stays at the 1 + 1 from editors 1 and 5.
    QCOMPARE(spr.count() + snd.count(), 2);

    // Back at 9 even the all-editors action stays silent: its count is still the 1 from editor 5.
    man->editorSwitched(9);
    s->trigger();
    QCOMPARE(all.count(), 1);
}

// Setting the key an action already has must neither count it as a second user nor report a clash
// with itself. It does rebuild the text, so "stale" gives way to the title with the key.
void TestActionMan::sameKeyAgainChangesNothing()
{
    PromptRecorder prompts;
    QAction* a = add({1}, "a");
    QAction* b = add({2}, "b");
    man->setShortcut(a, QKeySequence(QStringLiteral("F5")));
    man->setShortcut(b, QKeySequence(QStringLiteral("F5")));
    QAction* carrier = man->carrierOf(a);
    a->setText(QStringLiteral("stale"));
    man->setShortcut(a, QKeySequence(QStringLiteral("F5")));
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(man->carrierOf(a), carrier);
    QCOMPARE(carrier->data().toInt(), 2);
    QCOMPARE(man->carrierList().size(), 1);
    QCOMPARE(a->text(), QStringLiteral("Save\t (F5)"));
}

void TestActionMan::clearingTheLastUserDestroysTheCarrier()
{
    QAction* a = add({1}, "a");
    QAction* b = add({2}, "b");
    man->setShortcut(a, QKeySequence(QStringLiteral("Ctrl+K")));
    man->setShortcut(b, QKeySequence(QStringLiteral("Ctrl+K")));
    // QPointer turns null when the carrier is deleted, so its lifetime can be watched without
    // touching freed memory.
    QPointer<QAction> carrier = man->carrierOf(a);

    man->setShortcut(a, QKeySequence());
    QVERIFY(carrier);
    // The count drops from 2 to 1, and b still needs the carrier, so it has to survive.
    QCOMPARE(carrier->data().toInt(), 1);
    QCOMPARE(a->text(), QStringLiteral("Save"));

    man->setShortcut(b, QKeySequence());
    // This is checked straight after the call, with no event loop in between, so the carrier must
    // be deleted at once; deleteLater() would leave it alive here.
    QVERIFY(!carrier);
    QVERIFY(man->carrierList().isEmpty());
    QVERIFY(!man->carrierOf(b));
    QCOMPARE(b->text(), QStringLiteral("Save"));
    QCOMPARE(window->actions().size(), 0);
}

void TestActionMan::movingAKeyReleasesTheOldCarrier()
{
    QAction* a = add({1}, "a");
    man->setShortcut(a, QKeySequence(QStringLiteral("Ctrl+K")));
    // The sole user of this carrier is a, so moving it to Ctrl+L takes the count from 1 to 0 and
    // the carrier goes.
    QPointer<QAction> old = man->carrierOf(a);
    man->setShortcut(a, QKeySequence(QStringLiteral("Ctrl+L")));
    QVERIFY(!old);
    QCOMPARE(man->carrierList().size(), 1);
    QCOMPARE(man->carrierOf(a)->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    QCOMPARE(man->carrierOf(a)->data().toInt(), 1);
}

void TestActionMan::textsCarryTheKey()
{
    QAction* save = add({8}, "file_save", 5);
    QAction* open = add({8}, "file_open", 1);
    // Lives under the same window but does not come from add(), and that difference is what must
    // keep the manager off it.
    QAction* stranger = new QAction(QStringLiteral("own"), window);
    man->retranslate();
    QCOMPARE(save->text(), QStringLiteral("Save"));
    QCOMPARE(save->toolTip(), QTranslationUnit::trToolTip(5));
    QCOMPARE(save->statusTip(), save->toolTip());
    QCOMPARE(open->toolTip(), QStringLiteral("Open a project"));

    man->setShortcut(save, QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QCOMPARE(save->text(), QStringLiteral("Save\t (Ctrl+Shift+S)"));
    QVERIFY(save->shortcut().isEmpty());

    // Actions the manager did not make are left alone.
    man->trAction(stranger);
    man->setShortcut(stranger, QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(stranger->text(), QStringLiteral("own"));
    // The one carrier belongs to save; asking for Ctrl+O on the stranger did not create another.
    QCOMPARE(man->carrierList().size(), 1);
}

void TestActionMan::scopesOutsideTheFlagsAreIgnored()
{
    // The out-of-range values 9 and 42 are skipped but do not end the list, since the 3 behind
    // them still counts. Flags 1 and 3 are set and the rest stay clear.
    QAction* a = add({1, 9, 42, 3}, "a");
    const QActionInfo* info = QActionInfo::of(a);
    QVERIFY(info);
    for (int i = 0; i < QActionInfo::ScopeCount; ++i)
        QCOMPARE(info->scope[i], i == 1 || i == 3);
    // A null scope list is an empty one.
    QAction* b = man->add(nullptr, "b", 0, false);
    QVERIFY(QActionInfo::of(b));
}

// A filter matches the scope flag itself: an all-editors action is listed under 8 but not under 1
// or 2, while an action with two editors is listed under both.
void TestActionMan::listFiltersByEditor()
{
    add({0}, "def");
    QAction* both = add({1, 2}, "spr_anim");
    QAction* all = add({8}, "all");
    add({2}, "anim");
    QActionList* list = man->actionList();
    QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);

    list->setFilter(1);
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->at(0), both);
    // One past the last row gives null, so a caller can test the result instead of the range.
    QVERIFY(!list->at(1));

    list->setFilter(8);
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->at(0), all);

    list->setFilter(2);
    QCOMPARE(list->rowCount(), 2);

    list->setFilter(9);
    QCOMPARE(list->rowCount(), 0);
    // The signals come per block of rows, not per row. Filters 1, 8 and 2 insert, and the switches
    // to 8, 2 and 9 remove, which makes three of each although filter 2 brings in two rows.
    QCOMPARE(removed.count(), 3);
    QCOMPARE(inserted.count(), 3);

    man->retranslate();
    list->setFilter(8);
    // The list shows the tool tip and not the text, which may have the key appended.
    QCOMPARE(list->data(list->index(0), Qt::DisplayRole).toString(), all->toolTip());
    // The list has one row, so index(3) is an invalid index and must yield an invalid QVariant.
    QVERIFY(!list->data(list->index(3), Qt::DisplayRole).isValid());
}

void TestActionMan::tableModel()
{
    PromptRecorder prompts;
    QAction* a = add({0}, "a", 5);
    add({0}, "b", 1);
    man->retranslate();
    man->setShortcut(a, QKeySequence(QStringLiteral("Ctrl+S")));

    // Rows follow the order of the add() calls: row 0 is a with Ctrl+S, row 1 is b with no key
    // yet.
    QCOMPARE(man->rowCount(), 2);
    QCOMPARE(man->columnCount(), 2);
    QCOMPARE(man->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Function"));
    // The section number picks the title whatever the orientation, so section 1 gives "Keys" on a
    // vertical header too.
    QCOMPARE(man->headerData(1, Qt::Vertical).toString(), QStringLiteral("Keys"));
    QVERIFY(!man->headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!man->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    QCOMPARE(man->data(man->index(0, 0)).toString(), a->toolTip());
    QCOMPARE(man->data(man->index(0, 1)).toString(), QStringLiteral("Ctrl+S"));
    QCOMPARE(man->data(man->index(0, 1), Qt::EditRole).toString(), QStringLiteral("Ctrl+S"));
    // An action without a key yields an invalid QVariant, not an empty string.
    QVERIFY(!man->data(man->index(1, 1)).isValid());
    QVERIFY(!man->data(man->index(0, 1), Qt::ToolTipRole).isValid());

    QCOMPARE(man->flags(man->index(0, 0)), Qt::ItemIsEnabled);
    QVERIFY(man->flags(man->index(0, 1)) & Qt::ItemIsEditable);
    QCOMPARE(man->flags(QModelIndex()), Qt::ItemIsEnabled);

    // Refused keys still report success: the box has told the user.
    QVERIFY(man->setData(man->index(1, 1), QStringLiteral("Ctrl+S")));
    QCOMPARE(prompts.count(), 1);
    QVERIFY(!man->data(man->index(1, 1)).isValid());
    // The same cell then takes a free key, so the refusal before it left nothing behind that
    // blocks b.
    QVERIFY(man->setData(man->index(1, 1), QStringLiteral("Ctrl+O")));
    QCOMPARE(man->data(man->index(1, 1)).toString(), QStringLiteral("Ctrl+O"));
    // Without the edit role, or without a valid index, the edit is turned down with false, unlike
    // a refused key.
    QVERIFY(!man->setData(man->index(1, 1), QStringLiteral("F2"), Qt::DisplayRole));
    QVERIFY(!man->setData(QModelIndex(), QStringLiteral("F2")));
}

void TestActionMan::keyTextThatDoesNotParseIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("misspelt modifier") << QStringLiteral("Ctrl+Shft+S");
    QTest::newRow("modifier without a key") << QStringLiteral("Ctrl+");
    QTest::newRow("no key at all") << QStringLiteral("Shft");
    // The first chord would be valid alone; one bad chord has to refuse the whole sequence.
    QTest::newRow("second chord") << QStringLiteral("Ctrl+K, Ctrl+Shft+S");
}

void TestActionMan::keyTextThatDoesNotParseIsRefused()
{
    QFETCH(QString, typed);
    PromptRecorder prompts;
    QAction* a = add({0}, "a", 5);
    QAction* b = add({0}, "b", 1);
    // Gives a a key that it could lose: after the refused edits below it must still be Ctrl+O.
    QVERIFY(man->setData(man->index(0, 1), QStringLiteral("Ctrl+O")));
    QCOMPARE(prompts.count(), 0);

    // Two typos in one editor: each is refused on its own, no false clash.
    for (int row : {0, 1}) {
        QVERIFY(man->setData(man->index(row, 1), typed));
        // Row 0 expects one box in total and row 1 expects two, so each refusal raises exactly
        // one.
        QCOMPARE(prompts.count(), row + 1);
        QCOMPARE(prompts.last().kind, PromptRecorder::Warning);
        QCOMPARE(prompts.last().title, QStringLiteral("Invalid shortcut"));
        QVERIFY2(prompts.last().text.contains(typed), qPrintable(prompts.last().text));
    }
    QCOMPARE(man->carrierOf(a)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QVERIFY(!man->carrierOf(b));
    QCOMPARE(man->carrierList().size(), 1);

    // Clearing the field still takes the key away.
    QVERIFY(man->setData(man->index(0, 1), QString()));
    QVERIFY(!man->carrierOf(a));
    // Clearing is no refusal, so the count stays at the 2 from the loop.
    QCOMPARE(prompts.count(), 2);
}

void TestActionMan::writesTheShortcutFile()
{
    const QString empty = dir->filePath("empty.xml");
    // An action without a key writes no entry, which leaves the root element empty.
    add({8}, "file_new");
    QVERIFY(man->shortcutsToFile(empty));
    QCOMPARE(readAll(empty), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<shortcuts/>\n"));

    QAction* save = add({8}, "file_save");
    QAction* undo = add({1}, "spr_undo");
    QAction* undo2 = add({2}, "air_undo");
    // The keys are set in a different order than the actions were added, and the file must follow
    // the order of adding. The two undo actions share one carrier, yet each gets an entry of its
    // own.
    man->setShortcut(undo2, QKeySequence(QStringLiteral("Ctrl+Z")));
    man->setShortcut(save, QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    man->setShortcut(undo, QKeySequence(QStringLiteral("Ctrl+Z")));
    const QString path = dir->filePath("shortcuts.xml");
    QVERIFY(man->shortcutsToFile(path));
    QCOMPARE(readAll(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<shortcuts>\n"
                                       "    <shortcut action=\"file_save\" keys=\"Ctrl+Shift+S\"/>\n"
                                       "    <shortcut action=\"spr_undo\" keys=\"Ctrl+Z\"/>\n"
                                       "    <shortcut action=\"air_undo\" keys=\"Ctrl+Z\"/>\n"
                                       "</shortcuts>\n"));

    PromptRecorder prompts;
    // The folder does not exist, so the file cannot be created: the call returns false and one
    // error box appears.
    QVERIFY(!man->shortcutsToFile(dir->filePath("missing/shortcuts.xml")));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Critical);
}

void TestActionMan::readsTheShortcutFile()
{
    QAction* save = add({8}, "file_save");
    QAction* open = add({8}, "file_open");
    QAction* def = add({0}, "def_save");
    QAction* cmd = add({3}, "cmd_save");
    man->setShortcut(open, QKeySequence(QStringLiteral("Ctrl+O")));
    const QString path = dir->filePath("shortcuts.xml");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Mixes entries to skip with entries to take. An unknown action and an entry without a name
    // are passed over, a nested entry with an extra attribute counts, empty keys take Ctrl+O away
    // from file_open, and cmd_save asks for the key that file_save has just been given.
    f.write("<?xml version=\"1.0\"?>\n<shortcuts>\n"
            "  <shortcut action=\"nothing_here\" keys=\"Ctrl+N\"/>\n"
            "  <shortcut keys=\"Ctrl+M\"/>\n"
            "  <group><shortcut action=\"file_save\" keys=\"Ctrl+S\" extra=\"1\"/></group>\n"
            "  <shortcut action=\"file_open\" keys=\"\"/>\n"
            "  <shortcut action=\"def_save\" keys=\"Ctrl+Shift+S\"/>\n"
            "  <shortcut action=\"cmd_save\" keys=\"Ctrl+S\"/>\n"
            "</shortcuts>\n");
    // Flushes QFile's buffer, so that the manager finds the whole text on disk.
    f.close();

    PromptRecorder prompts;
    QVERIFY(man->shortcutsFromFile(path));
    QCOMPARE(man->carrierOf(save)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QVERIFY(!man->carrierOf(open));
    QCOMPARE(man->carrierOf(def)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    // Clashes with the all-editors key read just before.
    QVERIFY(!man->carrierOf(cmd));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("Conflict!"));

    // What is written reads back the same.
    const QString again = dir->filePath("again.xml");
    QVERIFY(man->shortcutsToFile(again));
    QWidget other;
    QActionManager copy(&other);
    const int all[] = {8, -1};
    const int zero[] = {0, -1};
    copy.add(all, "file_save", 5, false);
    copy.add(all, "file_open", 1, false);
    copy.add(zero, "def_save", 65, false);
    // The file ties keys to action names, so a second manager with the same names, added in the
    // same order, has to write identical bytes. It needs no cmd_save, because that action was
    // refused its key and so has no entry.
    QVERIFY(copy.shortcutsFromFile(again));
    const QString back = dir->filePath("back.xml");
    QVERIFY(copy.shortcutsToFile(back));
    QCOMPARE(readAll(back), readAll(again));
}

void TestActionMan::refusesForeignOrMissingFiles()
{
    QAction* save = add({8}, "file_save");
    man->setShortcut(save, QKeySequence(QStringLiteral("Ctrl+S")));
    const QString path = dir->filePath("config.xml");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The root element is not "shortcuts". If it were accepted, the empty keys would clear Ctrl+S,
    // and the last check would catch that.
    f.write("<config><shortcut action=\"file_save\" keys=\"\"/></config>");
    f.close();
    QVERIFY(!man->shortcutsFromFile(path));
    QVERIFY(!man->shortcutsFromFile(dir->filePath("none.xml")));
    QVERIFY(man->carrierOf(save));
}

void TestActionMan::malformedFileKeepsEarlierEntries()
{
    QAction* save = add({8}, "file_save");
    QAction* open = add({8}, "file_open");
    const QString path = dir->filePath("broken.xml");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<shortcuts><shortcut action=\"file_save\" keys=\"Ctrl+S\"/><shortcut action=\"file_open\" keys=</shortcuts>");
    f.close();
    PromptRecorder prompts;
    // Damage after the root still returns true, because the entries ahead of it have been applied.
    // Damage before the root, as in the next test, returns false.
    QVERIFY(man->shortcutsFromFile(path));
    QVERIFY(man->carrierOf(save));
    QVERIFY(!man->carrierOf(open));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("XML Error"));
    // The keys after the damage would be lost at the next save: the file is
    // kept aside whole.
    QCOMPARE(readAll(path + ".bad"), readAll(path));
    QVERIFY(prompts.last().text.contains("broken.xml.bad"));
}

// Damage before the root reads nothing; the save at exit would write the
// defaults over the user's keys, so the damage is reported and the file kept.
void TestActionMan::damagedBeforeRootIsReportedAndKept()
{
    QAction* save = add({8}, "file_save");
    man->setShortcut(save, QKeySequence(QStringLiteral("Ctrl+S")));
    const QString path = dir->filePath("shortcuts.xml");
    // The stray x ahead of the XML declaration breaks the file before an element is reached.
    // Ctrl+Q differs from the key already set, so a key taken from this file would show up in the
    // carrier check.
    const QByteArray bytes = "x<?xml version=\"1.0\"?><shortcuts><shortcut action=\"file_save\" "
                             "keys=\"Ctrl+Q\"/></shortcuts>";
    QVERIFY(writeFile(path, bytes));
    PromptRecorder prompts;
    QVERIFY(!man->shortcutsFromFile(path));
    QCOMPARE(man->carrierOf(save)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("XML Error"));
    QCOMPARE(readAll(path + ".bad"), bytes);
}

void TestActionMan::fileKeysThatDoNotParseAreLeftOut()
{
    QAction* save = add({0}, "def_save");
    QAction* open = add({0}, "def_open");
    QAction* close = add({0}, "def_close");
    const QString path = dir->filePath("shortcuts.xml");
    // The two bad entries come first, so def_close getting Ctrl+W proves that they are skipped
    // without ending the read.
    QVERIFY(writeFile(path, "<shortcuts>\n"
                            "  <shortcut action=\"def_save\" keys=\"Ctrl+Shft+S\"/>\n"
                            "  <shortcut action=\"def_open\" keys=\"Ctrl+Alt+Oo\"/>\n"
                            "  <shortcut action=\"def_close\" keys=\"Ctrl+W\"/>\n"
                            "</shortcuts>\n"));
    PromptRecorder prompts;
    QVERIFY(man->shortcutsFromFile(path));
    QVERIFY(!man->carrierOf(save));
    QVERIFY(!man->carrierOf(open));
    QCOMPARE(man->carrierOf(close)->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    // One box names every entry left out; none speaks of a conflict.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("Invalid shortcut"));
    QVERIFY2(prompts.last().text.contains("def_save: 'Ctrl+Shft+S'")
                 && prompts.last().text.contains("def_open: 'Ctrl+Alt+Oo'"),
             qPrintable(prompts.last().text));
}

QTEST_MAIN(TestActionMan)
#include "tst_actionman.moc"
