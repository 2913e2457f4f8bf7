// The three "Import from another project" dialogs over a controller holding
// three projects: the source list, the ranges turned round in the record,
// the controls that check others, and a source closed while the dialog runs.

#include "app/intf.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "valuepickers.h"

#include <QDockWidget>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>

using namespace valuepickers;

namespace {

// A controller with projects named as given; `current` is their position.
struct Controller {
    // The controller is given this folder's path. As a member it outlives the destructor body, so
    // the folder still exists while the controller is being deleted.
    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    QInterface* ctrl = nullptr;
    QList<QProject*> projects;

    // Builds a window with menus and a dock, puts the controller on it and hands over the
    // projects. A negative `current` means that no project is current.
    Controller(const QStringList& names, int current)
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        // The window owns the dock, and through it the list view, so neither is deleted by hand.
        auto* dock = new QDockWidget(window.get());
        auto* list = new QListView(dock);
        dock->setWidget(list);
        ctrl = new QInterface(window.get(), dock, list, dir.path());
        for (const QString& n : names) {
            auto* p = new QProject;
            p->definitions()->setName(n);
            projects << p;
        }
        ctrl->setProjectsForTest(projects, current >= 0 ? projects.at(current) : nullptr);
    }
    // The order matters. The controller first lets go of the projects, then it is deleted while
    // the window and dock it was given still exist, and the projects go last.
    ~Controller()
    {
        ctrl->setProjectsForTest({}, nullptr);
        delete ctrl;
        window.reset();
        // Deletes what is still in the list. A test that deletes a project itself must take it out
        // first, or it would be deleted twice.
        qDeleteAll(projects);
    }
};

// Text alone cannot tell two projects of the same name apart, so equality also compares the
// pointer.
struct Entry {
    QString text;
    QProject* project;
    bool operator==(const Entry& o) const { return text == o.text && project == o.project; }
};

// Reads the combo box in display order. The item data holds the project as a void pointer, so the
// cast relies on the dialogs storing exactly that.
QList<Entry> entries(const QDialog* d)
{
    QList<Entry> out;
    QComboBox* c = combo(d, "projList");
    for (int i = 0; i < c->count(); ++i)
        out << Entry { c->itemText(i), static_cast<QProject*>(c->itemData(i).value<void*>()) };
    return out;
}

// TabImport is given the current project and a group label directly. For the other classes
// `current` is ignored, so they depend on a Controller being alive.
std::unique_ptr<QDialog> makeWith(const QString& cls, QProject* current)
{
    if (cls == "TabImport")
        return std::make_unique<TabImport>(nullptr, current, QStringLiteral("Sound group"));
    return make(cls);
}

// Returns the part of the record that the three dialogs share. The last cast is not checked: a
// dialog of a fourth class would need its own branch, or this dereferences null.
TabImportInfo common(const QDialog* d)
{
    if (auto* t = qobject_cast<const TabImport*>(d))
        return t->getInfo();
    if (auto* s = qobject_cast<const sprimport*>(d))
        return s->getInfo();
    return qobject_cast<const animimport*>(d)->getInfo();
}

} // namespace

class TestProjImport : public QObject
{
    Q_OBJECT

private slots:
    // One table for several tests, each of which forwards its own _data slot here. Qt Test does
    // not run slots ending in _data as tests, so no dialogs() is needed.
    void dialogs_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::newRow("TabImport") << "TabImport";
        QTest::newRow("sprimport") << "sprimport";
        QTest::newRow("animimport") << "animimport";
    }

    void sourceList_data() { dialogs_data(); }
    void sourceList()
    {
        QFETCH(QString, cls);
        // Two projects of the same name stay two entries.
        Controller c({ "KFM", "Ryu", "KFM" }, 1);
        // "Ryu" at position 1 is current and must be left out; the other two keep their order.
        std::unique_ptr<QDialog> d = makeWith(cls, c.projects.at(1));
        const QList<Entry> expected { { "KFM", c.projects.at(0) }, { "KFM", c.projects.at(2) } };
        QVERIFY(entries(d.get()) == expected);
        QVERIFY(combo(d.get(), "projList")->itemIcon(0).isNull());
        // The first entry is selected from the start, so there is a source before the user picks
        // one.
        QCOMPARE(common(d.get()).source, c.projects.at(0));
        combo(d.get(), "projList")->setCurrentIndex(1);
        QCOMPARE(common(d.get()).source, c.projects.at(2));
    }

    void currentFirstOrLast_data() { dialogs_data(); }
    void currentFirstOrLast()
    {
        QFETCH(QString, cls);
        // The current project is left out at either end of the list, where an error of one
        // position would show.
        for (int current : { 0, 2 }) {
            Controller c({ "a", "b", "c" }, current);
            std::unique_ptr<QDialog> d = makeWith(cls, c.projects.at(current));
            QStringList texts;
            for (const Entry& e : entries(d.get()))
                texts << e.text;
            QCOMPARE(texts, current == 0 ? QStringList({ "b", "c" }) : QStringList({ "a", "b" }));
        }
    }

    void defaults_data() { dialogs_data(); }
    void defaults()
    {
        QFETCH(QString, cls);
        // The sole project is also the current one, which leaves nothing to import from.
        Controller c({ "only" }, 0);
        std::unique_ptr<QDialog> d = makeWith(cls, c.projects.at(0));
        const TabImportInfo i = common(d.get());
        QCOMPARE(i.source, nullptr); // no other project
        QCOMPARE(i.groupRange, false);
        QCOMPARE(i.onlyIndexes, false);
        QCOMPARE(i.renumber, false);
        QCOMPARE(i.add, false);
        QCOMPARE(i.groupFrom, 0);
        QCOMPARE(i.groupTo, 0);
        QCOMPARE(i.indexFrom, 0);
        QCOMPARE(i.indexTo, 0);
        QCOMPARE(i.addValue, 0);
        QVERIFY(radio(d.get(), "all")->isChecked());
        QVERIFY(radio(d.get(), "keepNum")->isChecked());
        if (auto* s = qobject_cast<sprimport*>(d.get())) {
            const SprImportInfo si = s->getInfo();
            // The palette mode is the combo position plus one, so the first entry gives 1.
            QCOMPARE(si.paletteMode, 1);
            QCOMPARE(si.paletteGroup, 0);
            QCOMPARE(si.paletteIndex, 0);
            QVERIFY(spin(s, "pGrp")->isEnabled()); // always enabled here
        }
        if (auto* a = qobject_cast<animimport*>(d.get()))
            QCOMPARE(a->getInfo().importSprites, false);
        // The label passed by makeWith() has to replace the text of the group button; the other
        // two dialogs show "Group".
        if (cls == "TabImport")
            QCOMPARE(radio(d.get(), "grp")->text(), QStringLiteral("Sound group"));
        else
            QCOMPARE(radio(d.get(), "grp")->text(), QStringLiteral("Group"));
    }

    void rangesAndChecks_data() { dialogs_data(); }
    void rangesAndChecks()
    {
        QFETCH(QString, cls);
        Controller c({ "a", "b", "c" }, 0);
        std::unique_ptr<QDialog> d = makeWith(cls, c.projects.at(0));
        d->show();
        QDialog* dlg = d.get();

        // grpTo typed first, then a smaller grpFrom: sorted, grp checked.
        type(spin(dlg, "grpTo"), 10);
        QVERIFY(radio(dlg, "grp")->isChecked());
        // 3 is below the 10 already in grpTo, so this edit leaves the upper end alone.
        type(spin(dlg, "grpFrom"), 3);
        TabImportInfo i = common(dlg);
        QCOMPARE(i.groupRange, true);
        QCOMPARE(i.groupFrom, 3);
        QCOMPARE(i.groupTo, 10);

        // A grpFrom above grpTo raises grpTo.
        spin(dlg, "grpTo")->setValue(5);
        type(spin(dlg, "grpFrom"), 20);
        // The upper end was 5 and follows the lower one up to 20, so the controls hold the range
        // 20 to 20.
        QCOMPARE(spin(dlg, "grpTo")->value(), 20);

        // A backwards index range stays as typed in the controls, turned
        // round in the record, and does not check onlyIdx.
        type(spin(dlg, "idxFrom"), 9);
        type(spin(dlg, "idxTo"), 2);
        QCOMPARE(spin(dlg, "idxFrom")->value(), 9);
        // The controls still read 9 to 2; getInfo() swaps the ends and reports 2 to 9.
        i = common(dlg);
        QCOMPARE(i.indexFrom, 2);
        QCOMPARE(i.indexTo, 9);
        QCOMPARE(i.onlyIndexes, false);
        check(dlg, "onlyIdx")->setChecked(true);
        QCOMPARE(common(dlg).onlyIndexes, true);

        // The group range typed backwards directly into the controls.
        spin(dlg, "grpFrom")->blockSignals(true);
        // With its signals blocked, grpFrom can pass grpTo without raising it. The controls then
        // hold 30 to 20, a state that only the swap in getInfo() puts in order.
        spin(dlg, "grpFrom")->setValue(30);
        spin(dlg, "grpFrom")->blockSignals(false);
        i = common(dlg);
        QCOMPARE(i.groupFrom, 20);
        QCOMPARE(i.groupTo, 30);

        // A new value checks "Add" but leaves "Keep numbering".
        type(spin(dlg, "addVal"), 7);
        QVERIFY(check(dlg, "add")->isChecked());
        QVERIFY(radio(dlg, "keepNum")->isChecked());
        i = common(dlg);
        QCOMPARE(i.add, true);
        QCOMPARE(i.renumber, false);
        QCOMPARE(i.addValue, 7);
        // Renumbering has to be chosen by hand, since entering a value to add did not switch it
        // on.
        radio(dlg, "reNum")->setChecked(true);
        QCOMPARE(common(dlg).renumber, true);
    }

    void extraFields()
    {
        Controller c({ "a", "b" }, 0);
        sprimport s(nullptr);
        combo(&s, "pal")->setCurrentIndex(2);
        spin(&s, "pGrp")->setValue(1);
        spin(&s, "pIdx")->setValue(6);
        const SprImportInfo si = s.getInfo();
        // Combo position 2 gives mode 3, by the same plus-one rule as the default of 1.
        QCOMPARE(si.paletteMode, 3);
        QCOMPARE(si.paletteGroup, 1);
        QCOMPARE(si.paletteIndex, 6);
        animimport a(nullptr);
        check(&a, "sprs")->setChecked(true);
        QCOMPARE(a.getInfo().importSprites, true);
    }

    // A source project closed while the dialog is open comes back as null,
    // never as a dangling pointer.
    void sourceClosedWhileOpen_data() { dialogs_data(); }
    void sourceClosedWhileOpen()
    {
        QFETCH(QString, cls);
        Controller c({ "a", "b" }, 0);
        std::unique_ptr<QDialog> d = makeWith(cls, c.projects.at(0));
        QCOMPARE(common(d.get()).source, c.projects.at(1));
        // The controller gets the shortened list before the project is deleted, so it never holds
        // a pointer to a deleted project.
        c.ctrl->setProjectsForTest({ c.projects.at(0) }, c.projects.at(0));
        // takeLast() also removes the project from the fixture's list, which keeps the destructor
        // from deleting it again.
        delete c.projects.takeLast();
        QCOMPARE(common(d.get()).source, nullptr);
    }

    void withoutController()
    {
        // Holds only if the Controller of each earlier test has been destroyed and has cleared the
        // global pointer.
        QVERIFY(!intf);
        sprimport s(nullptr);
        // Without a controller the dialog still opens, with an empty source list and a null
        // source.
        QCOMPARE(combo(&s, "projList")->count(), 0);
        QCOMPARE(s.getInfo().source, nullptr);
    }
};

// Provides the QApplication for the dialogs; the moc include has to stay below the class that uses
// Q_OBJECT.
QTEST_MAIN(TestProjImport)
#include "tst_projimport.moc"
