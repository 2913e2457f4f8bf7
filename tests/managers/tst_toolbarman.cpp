/*
 * Checks how a QToolBarManager fills a tool bar from a QToolBarItems list, on a real bar in a
 * shown window. The second argument of setItems() chooses between replacing the bar's content
 * (false) and appending to it (true), and the tests follow what each does to the actions, the icon
 * size and the bar's visibility. A null entry in a list stands for a separator, which the manager
 * has to create and also get rid of, while actions passed in by the caller stay the caller's.
 */
#include "managers/toolbarman.h"

#include <QAction>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

class TestToolBarMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { delete window; }

    void items();
    void replaceShowsOnlyTheList();
    void emptyOrNoListHides();
    void appendKeepsWhatIsThere();
    void refillsDoNotPileUpSeparators();

private:
    QMainWindow* window = nullptr;
    QToolBar* bar = nullptr;
    QAction* a = nullptr;
    QAction* b = nullptr;
};

// The window owns the bar and both actions, so deleting it in cleanup() frees everything made
// here.
void TestToolBarMan::init()
{
    window = new QMainWindow;
    bar = window->addToolBar("Main");
    a = new QAction("a", window);
    b = new QAction("b", window);
    // A child widget reports isVisible() only when its window is shown too; without this the
    // visibility checks would fail.
    window->show();
}

void TestToolBarMan::items()
{
    QToolBarItems items;
    QCOMPARE(items.iconSize, 16);
    QVERIFY(!items.contains(nullptr));
    items.addAction(a);
    items.addAction(nullptr);
    // Neither a repeated action nor a null one is filtered out, hence the size of 3.
    items.addAction(a);
    QCOMPARE(items.items.size(), 3);
    QVERIFY(items.contains(a));
    QVERIFY(items.contains(nullptr)); // a separator
    QVERIFY(!items.contains(b));
    QCOMPARE(items[1], nullptr);
    items.iconSize = 30;
    // clear() drops the entries but leaves the icon size as it was set.
    items.clear();
    QVERIFY(items.items.isEmpty());
    QCOMPARE(items.iconSize, 30);
}

void TestToolBarMan::replaceShowsOnlyTheList()
{
    QToolBarManager man(bar);
    QCOMPARE(man.widget(), bar);
    // Put on the bar directly, not through the manager: replacing has to remove it as well.
    bar->addAction(b);
    QToolBarItems items;
    items.iconSize = 30;
    items.addAction(nullptr); // a separator may come first
    items.addAction(a);
    man.setItems(&items, false);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->iconSize(), QSize(30, 30));
    const QList<QAction*> shown = bar->actions();
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[0]->isSeparator());
    QCOMPARE(shown[1], a);

    // Separators alone still show the bar.
    QToolBarItems separators;
    separators.addAction(nullptr);
    man.setItems(&separators, false);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->actions().size(), 1);
    QCOMPARE(bar->iconSize(), QSize(16, 16));
}

void TestToolBarMan::emptyOrNoListHides()
{
    QToolBarManager man(bar);
    bar->addAction(a);
    QToolBarItems empty;
    empty.iconSize = 40;
    man.setItems(&empty, false);
    QVERIFY(!bar->isVisible());
    QVERIFY(bar->actions().isEmpty());
    QCOMPARE(bar->iconSize(), QSize(40, 40)); // the size is set all the same

    bar->addAction(a);
    bar->show();
    man.setItems(nullptr, false);
    QVERIFY(!bar->isVisible());
    QVERIFY(bar->actions().isEmpty());
    // With no list there is no size to take, so the 40 from the list before remains.
    QCOMPARE(bar->iconSize(), QSize(40, 40));
}

void TestToolBarMan::appendKeepsWhatIsThere()
{
    QToolBarManager man(bar);
    QToolBarItems first, empty, more;
    first.iconSize = 24;
    first.addAction(a);
    more.iconSize = 48;
    more.addAction(nullptr);
    more.addAction(b);
    man.setItems(&first, false);

    // When appending, an empty or null list changes nothing, whereas with false either would hide
    // the bar.
    man.setItems(&empty, true);
    QVERIFY(bar->isVisible());
    man.setItems(nullptr, true);
    QVERIFY(bar->isVisible());
    man.setItems(&more, true);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->actions().size(), 3);
    QCOMPARE(bar->actions().last(), b);
    // The appended list's 48 is ignored: the size comes from the list that replaced the content.
    QCOMPARE(bar->iconSize(), QSize(24, 24));

    // On an empty bar, an empty list keeps it hidden and a full one shows it.
    man.setItems(nullptr, false);
    man.setItems(&empty, true);
    QVERIFY(!bar->isVisible());
    man.setItems(&first, true);
    QVERIFY(bar->isVisible());
}

void TestToolBarMan::refillsDoNotPileUpSeparators()
{
    // The controller refills the bars at every editor switch.
    QToolBarManager man(bar);
    QToolBarItems items, more;
    items.addAction(a);
    items.addAction(nullptr);
    items.addAction(b);
    items.addAction(nullptr);
    more.addAction(nullptr);
    more.addAction(a);
    man.setItems(&items, false);
    // Counted after the first fill, so the two separators that belong to items are part of the
    // baseline.
    const qsizetype children = bar->findChildren<QAction*>().size();
    for (int i = 0; i < 1000; ++i) {
        // One round asks for 2 + 1 + 2 = 5 separators, so keeping them would leave 5000 extra
        // children at the end. No event loop runs in between, so ones handed to deleteLater()
        // would be counted too.
        man.setItems(&items, false);
        man.setItems(&more, true);
        man.setItems(nullptr, false);
        man.setItems(&items, false);
    }
    QCOMPARE(bar->findChildren<QAction*>().size(), children);
    QCOMPARE(bar->actions().size(), 4);
    // The caller's actions are never deleted with them.
    QCOMPARE(a->parent(), window);
    QCOMPARE(b->parent(), window);

    // A separator the caller owns is the caller's to delete.
    QAction* own = new QAction(window);
    // Being a separator is thus not enough for the manager to delete an action; it has to know
    // which ones it made.
    own->setSeparator(true);
    QToolBarItems owned;
    owned.addAction(own);
    man.setItems(&owned, false);
    man.setItems(nullptr, false);
    QCOMPARE(own->parent(), window);
    QVERIFY(window->findChildren<QAction*>().contains(own));
}

QTEST_MAIN(TestToolBarMan)
#include "tst_toolbarman.moc"
