// The group list of "Apply palette" and the remap window, on a real archive
// and a real remap table.

#include "mugen/spr.h"
#include "valuepickers.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QSignalSpy>
#include <QTableView>

using namespace valuepickers;

namespace {

// Drives two dialogs through their real widgets: a list of an archive's sprite groups to choose
// from, and an editor for a table of palette remaps. The list tests fill an archive from a list of
// group numbers, open the dialog on it and compare the selected rows with the groups it returns.
// The remap tests put a model behind the dialog, click its buttons, then check the model's
// contents and how often the dialog signalled an update. The helpers flatten views and models into
// plain integer lists so that a whole state fits one comparison.
struct Groups {
    QSprites s { nullptr, QStreamCacheMemory, false, -1 };
    explicit Groups(const QList<int>& groups)
    {
        int i = 0;
        for (int g : groups) {
            QSprite* sp = s.add();
            sp->setItemGroup(g);
            // The index runs on across groups, so two sprites of one group still differ: { 5, 0,
            // 5, 9 } gives 5,0 then 0,1 then 5,2 then 9,3.
            sp->setItemIndex(i++);
        }
    }
};

// Reads the displayed text and converts it back; text that is not a number would come out as 0,
// the same as group 0.
QList<int> rowsOf(const QListView* v)
{
    QList<int> out;
    for (int r = 0; r < v->model()->rowCount(); ++r)
        out << v->model()->index(r, 0).data().toString().toInt();
    return out;
}

// Walks the rows from the top, so the result is ascending whatever order they were selected in.
QList<int> selectedRows(const QListView* v)
{
    QList<int> out;
    for (int r = 0; r < v->model()->rowCount(); ++r)
        if (v->selectionModel()->isRowSelected(r, QModelIndex()))
            out << r;
    return out;
}

QList<QList<int>> table(const QRemapModel& m)
{
    QList<QList<int>> out;
    for (int r = 0; r < m.count(); ++r) {
        const QRemapItem it = m.at(r);
        out << QList<int>(
            { it.source.group, it.source.index, it.destination.group, it.destination.index });
    }
    return out;
}

} // namespace

// Each test builds its own data and dialog, so none depends on another. Widgets are found by
// object name, and the same name means different things: "pushButton", "_2" and "_3" are apply,
// close and inverse in the group list, but add, delete and clear in the remap window.
class TestPalDialogs : public QObject
{
    Q_OBJECT

private slots:
    void groupsInOrderOfFirstSprite()
    {
        Groups a({ 5, 0, 5, 9 });
        AppPalDlg d(nullptr, &a.s);
        QListView* list = w<QListView>(&d, "list");
        // Group 5 has two sprites but gets one row, placed where its first sprite stands; the rows
        // are not sorted by number.
        QCOMPARE(rowsOf(list), QList<int>({ 5, 0, 9 }));
        QCOMPARE(list->model()->rowCount(), 3);
        QVERIFY(!list->model()->index(0, 0).data(Qt::EditRole).isValid());
        QVERIFY(d.list().isEmpty());
    }

    void selectInverseClear()
    {
        Groups a({ 10, 20, 30, 40, 50 });
        AppPalDlg d(nullptr, &a.s);
        QListView* list = w<QListView>(&d, "list");
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
        list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_3"), Qt::LeftButton); // Inverse
        QCOMPARE(selectedRows(list), QList<int>({ 0, 2, 4 }));
        QList<int> groups = d.list();
        // Sorted first, so the check does not depend on the order in which the dialog returns the
        // groups.
        std::sort(groups.begin(), groups.end());
        QCOMPARE(groups, QList<int>({ 10, 30, 50 }));
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_4"), Qt::LeftButton); // Clear
        QVERIFY(d.list().isEmpty());
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_5"), Qt::LeftButton); // Select all
        QCOMPARE(selectedRows(list), QList<int>({ 0, 1, 2, 3, 4 }));
        QCOMPARE(d.list().size(), 5);
    }

    void applyAndClose()
    {
        Groups a({ 1 });
        for (bool apply : { true, false }) {
            AppPalDlg d(nullptr, &a.s);
            d.show();
            QTest::mouseClick(
                w<QPushButton>(&d, apply ? "pushButton" : "pushButton_2"), Qt::LeftButton);
            // QCOMPARE needs both sides of one type, and result() is an int, hence the casts.
            QCOMPARE(d.result(), apply ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
        // An empty archive lists nothing and "Select all" is harmless.
        Groups none({});
        AppPalDlg d(nullptr, &none.s);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_5"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_3"), Qt::LeftButton);
        QVERIFY(d.list().isEmpty());
    }

    // Cells picked in the table remove their rows, each once; the rows are
    // made distinguishable by their source index.
    void remapDelete_data()
    {
        QTest::addColumn<QList<QPoint>>("cells"); // (column, row)
        QTest::addColumn<QList<int>>("left"); // source indexes of the rows left
        QTest::newRow("rows 1 and 3")
            << QList<QPoint>({ { 0, 1 }, { 2, 3 } }) << QList<int>({ 0, 2 });
        // Four cells of one row must cost one row; removing once per cell would also take row 3,
        // which moves up into the gap.
        QTest::newRow("a whole row")
            << QList<QPoint>({ { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 } }) << QList<int>({ 0, 1, 3 });
        // Removing row 0 turns row 3 into row 2, so the outcome must not depend on the order of
        // picking.
        QTest::newRow("first and last, last picked first")
            << QList<QPoint>({ { 3, 3 }, { 1, 0 } }) << QList<int>({ 1, 2 });
        QTest::newRow("nothing") << QList<QPoint>() << QList<int>({ 0, 1, 2, 3 });
    }
    void remapDelete()
    {
        QFETCH(QList<QPoint>, cells);
        QFETCH(QList<int>, left);
        QRemapModel m;
        for (uint r = 0; r < 4; ++r) {
            m.add();
            // The source index equals the original row number and so still identifies a row after
            // others have gone.
            m.edit(r, QSubItem(1, int(r)), QSubItem(2, int(r)));
        }
        RemapDlg d(nullptr);
        d.setModel(&m);
        // Created after setModel(), so the count covers only what follows.
        QSignalSpy updates(&d, &RemapDlg::updateView);
        QTableView* view = w<QTableView>(&d, "tableView");
        QVERIFY(view->verticalHeader()->isHidden());
        QVERIFY(!view->horizontalHeader()->isHidden());
        // The points hold column and row, while index() takes row first.
        for (const QPoint& c : cells)
            view->selectionModel()->select(m.index(c.y(), c.x()), QItemSelectionModel::Select);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_2"), Qt::LeftButton);
        QList<int> remaining;
        for (const QList<int>& row : table(m))
            remaining << row.at(1);
        QCOMPARE(remaining, left);
        // One signal per click, however many rows went, and also when nothing was selected.
        QCOMPARE(updates.count(), 1);
    }

    void remapAddAndClear()
    {
        QRemapModel m;
        RemapDlg d(nullptr);
        d.setModel(&m);
        QSignalSpy updates(&d, &RemapDlg::updateView);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_3"), Qt::LeftButton);
        QCOMPARE(m.count(), 0);
        QCOMPARE(updates.count(), 1); // also for an empty table
        QTest::mouseClick(w<QPushButton>(&d, "pushButton"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton"), Qt::LeftButton);
        // A new row starts with 1 in all four fields.
        QCOMPARE(table(m), QList<QList<int>>({ { 1, 1, 1, 1 }, { 1, 1, 1, 1 } }));
        QCOMPARE(updates.count(), 3);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_3"), Qt::LeftButton);
        QCOMPARE(m.count(), 0);
        QCOMPARE(updates.count(), 4);
        QCOMPARE(
            view(d)->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Src Grp"));
    }

    // The table shows what the buttons leave: its rows follow every Add,
    // Delete and Clear, each announced as the model contract asks.
    void remapViewFollowsTheButtons()
    {
        QRemapModel m;
        // Attached before the first row is added, so every later change is checked; in this mode a
        // breach of the model contract fails the test.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        RemapDlg d(nullptr);
        d.setModel(&m);
        d.show();
        QTableView* v = view(d);
        // The header keeps its own section count, updated from the model's signals even while
        // hidden, so a change made without announcing it would show up here.
        auto shownRows = [v] { return v->verticalHeader()->count(); };
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(w<QPushButton>(&d, "pushButton"), Qt::LeftButton);
        QCOMPARE(shownRows(), 3);
        // Marks the last row: once row 0 is deleted, the 7 has to appear in row 1.
        QVERIFY(m.setData(m.index(2, 1), 7));
        QCOMPARE(v->model()->index(2, 1).data().toInt(), 7);
        v->selectionModel()->select(m.index(0, 0), QItemSelectionModel::Select);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_2"), Qt::LeftButton);
        QCOMPARE(shownRows(), 2);
        QCOMPARE(v->model()->index(1, 1).data().toInt(), 7);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton_3"), Qt::LeftButton);
        QCOMPARE(shownRows(), 0);
        QTest::mouseClick(w<QPushButton>(&d, "pushButton"), Qt::LeftButton);
        QCOMPARE(shownRows(), 1);
        d.hide();
    }

    // With no model set, the three buttons do nothing and stay silent, unlike Clear on an empty
    // model, which still signals.
    void remapWithoutModel()
    {
        RemapDlg d(nullptr);
        QSignalSpy updates(&d, &RemapDlg::updateView);
        for (const char* b : { "pushButton", "pushButton_2", "pushButton_3" })
            QTest::mouseClick(w<QPushButton>(&d, b), Qt::LeftButton);
        QCOMPARE(updates.count(), 0);
        // A new language: title and buttons again.
        d.setWindowTitle(QString());
        // The title was blanked just before, so the text checked next can only come from this
        // call.
        d.retranslate();
        QCOMPARE(d.windowTitle(), QStringLiteral("Remap"));
        QCOMPARE(w<QPushButton>(&d, "pushButton_2")->text(), QStringLiteral("Delete"));
    }

private:
    static QTableView* view(const QDialog& d) { return w<QTableView>(&d, "tableView"); }
};

// Supplies main(), which creates the application object the widgets need and runs the private
// slots in turn. The moc file is included because the Q_OBJECT class is defined in this source
// file rather than in a header.
QTEST_MAIN(TestPalDialogs)
#include "tst_paldlgs.moc"
