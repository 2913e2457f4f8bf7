// The organizer panel: moving and deleting the selected items of the current
// editor's list through the object's own operations, one bracket each.

#include "app/intf.h"
#include "editors/intf_org.h"
#include "foundation/configman.h"
#include "managers/actionman.h"
#include "mugen/spr.h"
#include "promptrecorder.h"

#include <QAction>
#include <QDockWidget>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Items "0".."n-1" that log every bracket.
class Items : public QOrganizableObject
{
public:
    // Each item is named after its starting row, so the text still identifies the item after
    // moves; rowsOf() relies on that.
    explicit Items(int n)
    {
        for (int i = 0; i < n; ++i)
            items << QString::number(i);
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(items.size()); }
    // A row outside the list gives an empty string, since QList::value() falls back to a default
    // instead of asserting.
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(items.value(index.row())) : QVariant();
    }
    // The model reset lies inside the logged bracket: "begin" is written before the reset starts
    // and "end" after it is finished. A reset also drops the view's selection, so rows have to be
    // picked again after a change.
    void beginChange() override
    {
        log << "begin";
        beginResetModel();
    }
    void endChange() override
    {
        endResetModel();
        log << "end";
    }
    // The position is logged as received, before the list shrinks, so the log shows the order in
    // which the caller removes rows.
    void remove(uint pos) override
    {
        log << QStringLiteral("remove %1").arg(pos);
        items.removeAt(int(pos));
    }
    // Moves are not logged, so that moves() can compare the log with the bare bracket "begin",
    // "end".
    void move(uint from, uint to) override { items.move(int(from), int(to)); }
    // This sorts as text, so "10" comes before "2".
    void autoOrganize() override { std::sort(items.begin(), items.end()); }

    QStringList items;
    QStringList log;
};

// Puts a working organizer around one Items list: window and dock first, then the controller that
// takes them, then the organizer. Once built, the panel is active and its list view has the model
// that pick() works on.
struct Panel {
    explicit Panel(int rows)
        : items(rows)
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(window.get());
        auto* list = new QListView(dock);
        dock->setWidget(list);
        controller = std::make_unique<QInterface>(window.get(), dock, list, dir.path());
        org = new QOrganizerEditor(controller.get());
        // The organizer gets its list through the return value of this signal. The flag is ignored
        // here, so both the normal and the palette request are answered with the same items.
        QObject::connect(org, &QOrganizerEditor::object, org,
            [this](bool) -> QOrganizableObject* { return &items; });
        view()->resize(200, 100);
        // Activation asks for the object, so it has to come after the connection above.
        org->activate(true);
    }
    ~Panel()
    {
        // Taken down in reverse order of construction. The items are a member and die only after
        // this body, so the view does not outlive its model while the organizer still exists.
        delete org;
        controller.reset();
        window.reset();
    }
    QListView* view() const { return org->listView(); }
    // Selects the rows one by one in the given order, after dropping the earlier selection. The
    // order matters: { 7, 3 } and { 3, 7 } name the same rows but build the selection differently.
    void pick(const QList<int>& rows)
    {
        view()->selectionModel()->clear();
        for (int r : rows)
            view()->selectionModel()->select(
                view()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Finds where the named items are now, in the order of the names. A name that is gone gives
    // -1, which no expected list contains.
    QList<int> rowsOf(const QStringList& names) const
    {
        QList<int> rows;
        for (const QString& n : names)
            rows << int(items.items.indexOf(n));
        return rows;
    }
    QAction* action(const char* name) const
    {
        return controller->actionManager()->fromName(QLatin1String(name));
    }

    // Declared first and so destroyed last, after the controller that was given its path.
    QTemporaryDir dir;
    Items items;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<QInterface> controller;
    QOrganizerEditor* org = nullptr;
};

} // namespace

// Each test builds its own Panel, but the configuration is shared by the whole run, so a test that
// changes a setting has to put it back.
class TestOrganizer : public QObject
{
    Q_OBJECT

private slots:
    // The setting must be on before a Panel is built, because the organizer's actions stay
    // disabled without it.
    void initTestCase()
    {
        configMan = new QConfigManager;
        configMan->settings[QStringLiteral("show_organizer")] = true;
    }
    void cleanupTestCase()
    {
        delete configMan;
        configMan = nullptr;
    }

    // The rows in "after" belong to the picked rows in ascending order, not in picking order. A
    // move also closes the gaps: the leading row takes the step and the others line up directly
    // behind it, so 3 and 7 moved up end at 2 and 3.
    void moves_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("up, picked 3 then 7") << 20 << QList<int> { 3, 7 } << "moveUp"
                                             << QList<int> { 2, 3 };
        // Picked out of order: the same rows, not the block moved the wrong way.
        QTest::newRow("up, picked 7 then 3") << 20 << QList<int> { 7, 3 } << "moveUp"
                                             << QList<int> { 2, 3 };
        // Ten rows up from 4 would be -6; the move stops at row 0.
        QTest::newRow("up10 from 4") << 20 << QList<int> { 4 } << "moveUp10" << QList<int> { 0 };
        // Ten rows down from 15 would be 25; the move stops at the last row, 19.
        QTest::newRow("down10 from 15") << 20 << QList<int> { 15 } << "moveDown10"
                                        << QList<int> { 19 };
        QTest::newRow("bottom 5,6 of 10") << 10 << QList<int> { 5, 6 } << "moveBottom"
                                          << QList<int> { 8, 9 };
        QTest::newRow("bottom picked 6 then 5") << 10 << QList<int> { 6, 5 } << "moveBottom"
                                                << QList<int> { 8, 9 };
        QTest::newRow("top 4,9") << 12 << QList<int> { 4, 9 } << "moveTop" << QList<int> { 0, 1 };
        // Going down, the lowest picked row leads: 5 goes to 6, and 2 is pulled up against it at
        // 5.
        QTest::newRow("down 2,5") << 10 << QList<int> { 2, 5 } << "moveDown"
                                  << QList<int> { 5, 6 };
        // From here on nothing can move, and moves() then expects neither a bracket nor a signal.
        QTest::newRow("up at row 0") << 5 << QList<int> { 0 } << "moveUp" << QList<int> { 0 };
        QTest::newRow("up10 at row 0") << 5 << QList<int> { 0 } << "moveUp10" << QList<int> { 0 };
        QTest::newRow("top at row 0") << 5 << QList<int> { 0 } << "moveTop" << QList<int> { 0 };
        QTest::newRow("down at last") << 5 << QList<int> { 4 } << "moveDown" << QList<int> { 4 };
        QTest::newRow("down10 at last") << 5 << QList<int> { 4 } << "moveDown10"
                                        << QList<int> { 4 };
        QTest::newRow("bottom at last") << 5 << QList<int> { 4 } << "moveBottom"
                                        << QList<int> { 4 };
        QTest::newRow("nothing picked") << 5 << QList<int> {} << "moveDown" << QList<int> {};
    }
    void moves()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, picked);
        QFETCH(QString, slot);
        QFETCH(QList<int>, after);
        Panel p(count);
        p.pick(picked);
        QStringList names;
        // Sorted because "after" is listed by ascending original row; picking 7 then 3 must give
        // the same result as 3 then 7.
        QList<int> sorted = picked;
        std::sort(sorted.begin(), sorted.end());
        for (int r : sorted)
            names << QString::number(r);
        QSignalSpy changed(p.org, &QOrganizerEditor::changed);
        // The slot is called by name, and invokeMethod() returns false for an unknown one, so a
        // misspelt data row fails here.
        QVERIFY(QMetaObject::invokeMethod(p.org, qPrintable(slot)));
        QCOMPARE(p.rowsOf(names), after);
        // Equal lists mean the block was already at its edge or nothing was picked. For example {
        // 0 } moved up stays { 0 }, and then the log has to be empty.
        const bool moved = sorted != after;
        // One bracket per move, so the archive records one undo step.
        QCOMPARE(p.items.log, moved ? (QStringList { "begin", "end" }) : QStringList());
        QCOMPARE(changed.count(), moved ? 1 : 0);
        QCOMPARE(p.items.rowCount(), count);
    }

    void deletePickedOutOfOrder()
    {
        Panel p(10);
        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        p.pick({ 7, 3 });
        QSignalSpy changed(p.org, &QOrganizerEditor::changed);
        QTest::keyClick(p.view(), Qt::Key_Delete);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Delete"));
        QCOMPARE(prompts.last().text,
            QStringLiteral("Do you really want to delete the selected item(s)?"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::Yes);
        QVERIFY(!p.items.items.contains("3"));
        QVERIFY(!p.items.items.contains("7"));
        QCOMPARE(p.items.rowCount(), 8);
        // The higher row goes first. Removing 3 first would shift "7" to row 6, and a following
        // removal at 7 would take "8" instead.
        QCOMPARE(p.items.log, (QStringList { "begin", "remove 7", "remove 3", "end" }));
        QCOMPARE(changed.count(), 1);
    }

    void deleteAnsweredNoKeepsEverything()
    {
        Panel p(5);
        PromptRecorder prompts;
        prompts.answer(QPrompt::No);
        p.pick({ 1 });
        QTest::keyClick(p.view(), Qt::Key_Delete);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(p.items.rowCount(), 5);
        // An empty log shows that the question comes before the bracket: a refused deletion does
        // not even reset the model.
        QVERIFY(p.items.log.isEmpty());
    }

    void deleteWithoutObjectAsksNothing()
    {
        Panel p(5);
        PromptRecorder prompts;
        // After this the organizer has no object to act on, so no answer is queued for the key
        // press below.
        p.org->deactivate();
        QTest::keyClick(p.view(), Qt::Key_Delete);
        QCOMPARE(prompts.count(), 0);
    }

    void enabledOnlyWithSettingAndRows()
    {
        Panel p(3);
        QVERIFY(p.action("org_up")->isEnabled());
        configMan->settings[QStringLiteral("show_organizer")] = false;
        // Writing the setting does not reach the actions by itself; updateEnabled() reads it
        // again.
        p.org->updateEnabled();
        QVERIFY(!p.action("org_up")->isEnabled());
        QVERIFY(!p.action("org_auto")->isEnabled());
        // Switched back on for two reasons: the checks below must fail for the missing object or
        // rows alone, and later tests share this configuration.
        configMan->settings[QStringLiteral("show_organizer")] = true;
        p.org->deactivate();
        p.org->updateEnabled();
        QVERIFY(!p.action("org_bottom")->isEnabled());
        // Here the setting is on and the object is present, so the missing rows alone disable the
        // action.
        Panel empty(0);
        QVERIFY(!empty.action("org_up")->isEnabled());
    }

    void paletteToggleAsksForTheSecondList()
    {
        Panel p(3);
        Items palettes(2);
        // The signal returns a single value, so the answer connected by Panel is removed before
        // another one is connected.
        QObject::disconnect(p.org, &QOrganizerEditor::object, nullptr, nullptr);
        QObject::connect(p.org, &QOrganizerEditor::object, p.org,
            [&](bool secondary) -> QOrganizableObject* {
                return secondary ? static_cast<QOrganizableObject*>(&palettes) : &p.items;
            });
        // Toggling the action makes the organizer ask again, this time with the flag set, and the
        // view changes to the second list.
        p.action("org_palette")->setChecked(true);
        QCOMPARE(p.view()->model(), &palettes);
        QSignalSpy changed(p.org, &QOrganizerEditor::changed);
        p.org->moveAuto();
        QCOMPARE(changed.count(), 1);
        // The signal carries the same flag, telling the receiver which of the two lists was
        // changed.
        QCOMPARE(changed.first().first().toBool(), true);
    }

    // On the sprite archive every move or deletion is one undo step, and
    // undoing it gives the old order back.
    void archiveMovesAndDeletesAreOneUndoStepEach()
    {
        Panel p(0);
        QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
        QList<QSprite*> made;
        for (int i = 0; i < 10; ++i)
            made << sprites.add();
        // Drops whatever the ten add() calls left behind, so the counts below start at zero.
        sprites.undoStack()->clear();
        QObject::disconnect(p.org, &QOrganizerEditor::object, nullptr, nullptr);
        QObject::connect(p.org, &QOrganizerEditor::object, p.org,
            [&](bool) -> QOrganizableObject* { return &sprites; });
        // The panel was activated with its own empty list; activating again makes it ask the new
        // connection.
        p.org->activate(true);
        QCOMPARE(p.view()->model(), &sprites);
        p.pick({ 7, 3 });
        p.org->moveUp();
        QCOMPARE(sprites.undoStack()->count(), 1);
        QCOMPARE(sprites.at(2), made[3]);
        QCOMPARE(sprites.at(3), made[7]);
        sprites.undoStack()->undo();
        // Compares pointers, so undo has to bring back the same sprite objects in their old
        // places, not equal copies.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(sprites.at(uint(i)), made[i]);

        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        p.pick({ 8, 1 });
        QTest::keyClick(p.view(), Qt::Key_Delete);
        QCOMPARE(sprites.count(), 8);
        // With 1 and 8 gone the remaining order is 0, 2, 3, 4, 5, 6, 7, 9, so position 6 holds
        // sprite 7 and position 7 holds sprite 9.
        QVERIFY(!(QList<QSprite*> { sprites.at(0), sprites.at(1), sprites.at(7) }).contains(made[1]));
        QCOMPARE(sprites.at(0), made[0]);
        QCOMPARE(sprites.at(1), made[2]);
        QCOMPARE(sprites.at(6), made[7]);
        QCOMPARE(sprites.at(7), made[9]);
        // The undone move was still waiting for redo; pushing the deletion discards it, so an
        // index of 1 means exactly one step for both sprites.
        QCOMPARE(sprites.undoStack()->index(), 1);
        sprites.undoStack()->undo();
        QCOMPARE(sprites.count(), 10);
        // The archive is a local declared after the panel and is destroyed before it, so the
        // organizer has to let go of it here.
        p.org->deactivate();
    }

    void doubleClickGoesToTheItem()
    {
        Panel p(5);
        QSignalSpy clicked(p.org, &QOrganizerEditor::itemClicked);
        p.org->itemDblClick(p.items.index(3));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toInt(), 3);
    }
};

// The moc output is included because the class with Q_OBJECT is defined in this source file rather
// than in a header.
QTEST_MAIN(TestOrganizer)
#include "tst_organizer.moc"
