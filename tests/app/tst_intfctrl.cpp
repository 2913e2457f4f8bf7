// The named controls: the widget each kind builds with its defaults and
// data, the wiring to an editor, mirrored pairs, and placement by a preset.

#include "app/intf_ctrl.h"
#include "render/palwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

// An editor as the controls see it: a change slot, a sync signal and an
// enabler, for each kind of value.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Holds one entry per slot call, in order. A test can therefore check both what a control
    // reported and how often, and must clear the list before it reuses the same receiver.
    QList<QVariant> changes;

public slots:
    void intChanged(int v) { changes.append(v); }
    void doubleChanged(double v) { changes.append(v); }
    void textChanged(const QString& v) { changes.append(v); }
    void boolChanged(bool v) { changes.append(v); }
    // Keeps just the row of the index, so expected lists for item views are plain row numbers.
    void indexChosen(const QModelIndex& i) { changes.append(i.row()); }
    void clicked() { changes.append(QStringLiteral("clicked")); }

signals:
    // The tests name these signals by string in SIGNAL(), so a changed parameter type breaks a
    // connection at run time and not at compile time.
    void syncInt(int v);
    void syncText(const QString& v);
    void syncBool(bool v);
    void enabled(bool on);
};

namespace {

// Lowest and highest value for a spin box. No length goes with the pointer, so the kind of control
// decides how many numbers are read from it.
const qint32 byteRange[] = { 0, 255 };
// Minimum, maximum and step, in that order; decimalSpin checks the last two through 0.5 + 0.05 and
// the clamp to 1.0.
const double unitRange[] = { 0.0, 1.0, 0.05 };
// Title ids for a combo box, closed by 0xFFFFFFFF. The two ids before the end mark give two items,
// "Definitions" for 64 and "Sprites" for 69.
const quint32 twoTitles[] = { 64, 69, 0xFFFFFFFF };

// Goes to the control through the same argument as the arrays above, so the compiler does not
// compare this layout with the reader's. Field order and widths have to agree with what the list
// view kind expects.
struct ListViewData {
    qint32 mode;
    quint8 uniform;
    quint8 extended;
};
// Each field differs from QListView's own default, so listViewData can tell that all three were
// applied.
const ListViewData iconList = { QListView::IconMode, 1, 1 };

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the one
// it is named after. Each test builds its own controls and shares nothing with the others but the
// constant data above.
class TestIntfCtrl : public QObject
{
    Q_OBJECT

private slots:
    // An empty class name marks a type for which no widget is expected. Types 0 and 14 lie just
    // outside the valid 1 to 13 and test both ends of the range.
    void kinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::newRow("tool button") << 1 << "QToolButton";
        QTest::newRow("label") << 2 << "QLabel";
        QTest::newRow("scroll bar") << 3 << "QScrollBar";
        QTest::newRow("line edit") << 4 << "QLineEdit";
        QTest::newRow("spin box") << 5 << "QSpinBox";
        QTest::newRow("decimal spin box") << 6 << "QDoubleSpinBox";
        QTest::newRow("check box") << 7 << "QCheckBox";
        QTest::newRow("combo box") << 8 << "QComboBox";
        QTest::newRow("editable combo box") << 9 << "QComboBox";
        QTest::newRow("list view") << 10 << "QListView";
        QTest::newRow("tree view") << 11 << "QTreeView";
        QTest::newRow("palette") << 12 << "QPaletteWidget";
        QTest::newRow("separator") << 13 << "QFrame";
        QTest::newRow("none") << 0 << "";
        QTest::newRow("past the kinds") << 14 << "";
    }

    void kinds()
    {
        QFETCH(int, type);
        QFETCH(QString, className);
        Receiver r;
        // The change slot and the sync signal are left null, so the enabler alone is wired. Id 64
        // has the title "Definitions", which the kinds that show text are checked for below.
        QInterfaceControlWidget c(
            QInterfaceControlType(type), 64, &r, nullptr, nullptr, SIGNAL(enabled(bool)));
        QWidget* w = c.widget(0);
        // A control without a widget must still accept every call a page makes on it. Setup
        // returns null, and getting past reset and retranslate without a crash is the rest of the
        // check.
        if (className.isEmpty()) {
            QVERIFY(!w);
            QWidget page;
            QVERIFY(!c.setup(&page, QStringLiteral("x"), QPoint(), QSize(10, 10), nullptr));
            c.reset();
            c.retranslate(nullptr);
            return;
        }
        QVERIFY(w);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        // A single control ignores the index: 7 gives the same widget as 0. Only a pair tells its
        // widgets apart by it.
        QCOMPARE(c.widget(7), w);
        emit r.enabled(false);
        QVERIFY(!w->isEnabled());
        if (type == 1)
            QCOMPARE(static_cast<QToolButton*>(w)->text(), QStringLiteral("Definitions"));
        if (type == 2)
            QCOMPARE(static_cast<QLabel*>(w)->text(), QStringLiteral("Definitions"));
        // A plain QScrollBar takes no focus, so the strong focus policy can come from nowhere but
        // the control.
        if (type == 3) {
            QCOMPARE(static_cast<QScrollBar*>(w)->orientation(), Qt::Vertical);
            QCOMPARE(w->focusPolicy(), Qt::StrongFocus);
        }
        if (type == 7)
            QCOMPARE(static_cast<QCheckBox*>(w)->text(), QStringLiteral("Definitions"));
        // Both combo kinds build the same class; being editable is all that separates type 9 from
        // type 8.
        if (type == 8 || type == 9)
            QCOMPARE(static_cast<QComboBox*>(w)->isEditable(), type == 9);
        if (type == 11)
            QVERIFY(static_cast<QTreeView*>(w)->isHeaderHidden());
        // QFrame's default shadow is plain, so the sunken one shows that the control styled the
        // separator.
        if (type == 13)
            QCOMPARE(static_cast<QFrame*>(w)->frameShadow(), QFrame::Sunken);
    }

    // The rows set a value and read back what the spin box kept. Without data the limits are
    // -99999 and 99999, so 100000 comes back as 99999; with byteRange, 300 becomes 255 and -5
    // becomes 0.
    void spinRanges_data()
    {
        QTest::addColumn<bool>("withData");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("expected");
        QTest::newRow("no data, top") << false << 99999 << 99999;
        QTest::newRow("no data, bottom") << false << -99999 << -99999;
        QTest::newRow("no data, beyond") << false << 100000 << 99999;
        QTest::newRow("0..255, above") << true << 300 << 255;
        QTest::newRow("0..255, below") << true << -5 << 0;
        QTest::newRow("0..255, inside") << true << 17 << 17;
    }

    void spinRanges()
    {
        QFETCH(bool, withData);
        QFETCH(int, set);
        QFETCH(int, expected);
        // Id 500 lies past the title table and is used wherever a test does not care about text.
        QInterfaceControlWidget c(QControlSpinBox, 500, nullptr, nullptr, nullptr, nullptr,
            withData ? byteRange : nullptr);
        auto* spin = static_cast<QSpinBox*>(c.widget(0));
        // QSpinBox clamps in setValue, so the value read back shows the limit that was applied
        // without asking for the range itself.
        spin->setValue(set);
        QCOMPARE(spin->value(), expected);
    }

    void decimalSpin()
    {
        // Qt's own defaults are two decimals and a range of 0 to 99.99, so all three values
        // checked here must have been set by the control.
        QInterfaceControlWidget plain(
            QControlDoubleSpinBox, 500, nullptr, nullptr, nullptr, nullptr);
        auto* spin = static_cast<QDoubleSpinBox*>(plain.widget(0));
        QCOMPARE(spin->decimals(), 4);
        QCOMPARE(spin->minimum(), -99999.0);
        QCOMPARE(spin->maximum(), 99999.0);

        QInterfaceControlWidget unit(
            QControlDoubleSpinBox, 500, nullptr, nullptr, nullptr, nullptr, unitRange);
        spin = static_cast<QDoubleSpinBox*>(unit.widget(0));
        spin->setValue(0.5);
        // One step up from 0.5 lands on 0.55 only if the third number of unitRange became the
        // step; Qt's default step of 1 would be clamped to 1.0.
        spin->stepBy(1);
        QCOMPARE(spin->value(), 0.55);
        spin->setValue(3.0);
        QCOMPARE(spin->value(), 1.0);
    }

    void comboItems()
    {
        QInterfaceControlWidget c(
            QControlComboBox, 64, nullptr, nullptr, nullptr, nullptr, twoTitles);
        auto* combo = static_cast<QComboBox*>(c.widget(0));
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("Definitions"));
        QCOMPARE(combo->itemText(1), QStringLiteral("Sprites"));
        // The items carry text alone. Code that needs the title id cannot get it back from the
        // item's data.
        QVERIFY(!combo->itemData(1).isValid());
        // Moves off the first item so that the effect of retranslate on the selection can be seen.
        combo->setCurrentIndex(1);
        // The items are filled in again and not added to: the count stays 2 instead of becoming 4.
        // The selection falls back to the first item, so a caller that needs it kept must restore
        // it.
        c.retranslate(nullptr);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentIndex(), 0);

        // A control whose id lies past the table is left alone.
        QInterfaceControlWidget untitled(
            QControlComboBox, 500, nullptr, nullptr, nullptr, nullptr, twoTitles);
        combo = static_cast<QComboBox*>(untitled.widget(0));
        combo->setCurrentIndex(1);
        // The selection staying at 1 is the sign that this list was not refilled, since a refill
        // puts it back to 0 as above.
        untitled.retranslate(nullptr);
        QCOMPARE(combo->currentIndex(), 1);
    }

    void listViewData()
    {
        // The view without data gives the baseline: list mode, which the data below must be able
        // to change.
        QInterfaceControlWidget plain(QControlListView, 500, nullptr, nullptr, nullptr, nullptr);
        auto* view = static_cast<QListView*>(plain.widget(0));
        QCOMPARE(view->viewMode(), QListView::ListMode);
        QInterfaceControlWidget icons(
            QControlListView, 500, nullptr, nullptr, nullptr, nullptr, &iconList);
        view = static_cast<QListView*>(icons.widget(0));
        QCOMPARE(view->viewMode(), QListView::IconMode);
        QVERIFY(view->uniformItemSizes());
        QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    void wiring()
    {
        Receiver r;
        // The arguments after the receiver are the change slot, the sync signal and the enabler.
        // The first carries values from the widget to the editor, the second from the editor to
        // the widget.
        QInterfaceControlWidget spin(
            QControlSpinBox, 500, &r, SLOT(intChanged(int)), SIGNAL(syncInt(int)), nullptr);
        static_cast<QSpinBox*>(spin.widget(0))->setValue(5);
        // Comparing the whole list also proves that one change is reported once.
        QCOMPARE(r.changes, QList<QVariant> { 5 });
        emit r.syncInt(9);
        QCOMPARE(static_cast<QSpinBox*>(spin.widget(0))->value(), 9);

        // The sync above also changed the spin box, so the list is emptied before the label is
        // checked for reporting nothing.
        r.changes.clear();
        QInterfaceControlWidget label(
            QControlLabel, 500, &r, SLOT(textChanged(QString)), SIGNAL(syncText(QString)), nullptr);
        emit r.syncText(QStringLiteral("hi"));
        QCOMPARE(static_cast<QLabel*>(label.widget(0))->text(), QStringLiteral("hi"));
        // A label has nothing a user could change, so the slot it was given stays uncalled even
        // when a sync sets its text.
        QVERIFY(r.changes.isEmpty());

        // A tree reports both a click and an activation.
        QInterfaceControlWidget tree(
            QControlTreeView, 500, &r, SLOT(indexChosen(QModelIndex)), nullptr, nullptr);
        auto* view = static_cast<QTreeView*>(tree.widget(0));
        // Three rows are needed so that rows 1 and 2 exist. The model is declared after the tree
        // and goes first; a Qt view drops a model that is destroyed.
        QStandardItemModel model(3, 1);
        view->setModel(&model);
        // Emitting the view's signals directly stands in for the mouse and the keyboard. Different
        // rows show which of the two signals each entry came from.
        emit view->clicked(model.index(1, 0));
        emit view->activated(model.index(2, 0));
        QCOMPARE(r.changes, (QList<QVariant> { 1, 2 }));

        // A sync of a tool button clicks it.
        r.changes.clear();
        QInterfaceControlWidget button(
            QControlToolButton, 500, &r, SLOT(clicked()), SIGNAL(syncBool(bool)), nullptr);
        QInterfaceControlWidget check(
            QControlCheckBox, 500, &r, SLOT(boolChanged(bool)), SIGNAL(syncBool(bool)), nullptr);
        // One signal drives both controls: the check box takes the value as its state, while the
        // button treats it as a click.
        emit r.syncBool(true);
        QVERIFY(static_cast<QCheckBox*>(check.widget(0))->isChecked());
        // Looks for the entry instead of comparing the list, because the check box writes to the
        // same receiver.
        QVERIFY(r.changes.contains(QStringLiteral("clicked")));
    }

    void mirroredPair_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("spin box") << 5;
        QTest::newRow("scroll bar") << 3;
    }

    // A pair holds two widgets that show one value. A change in either must reach the other and be
    // reported once, and a sync or the enabler must reach both.
    void mirroredPair()
    {
        QFETCH(int, type);
        Receiver r;
        QInterfaceControlWidget2 c(QInterfaceControlType(type), 500, &r, SLOT(intChanged(int)),
            SIGNAL(syncInt(int)), SIGNAL(enabled(bool)));
        // For each row one kind of cast gives null, so the test can serve both kinds; whether
        // firstSpin is set decides which pointers are used from here on.
        auto* first = qobject_cast<QAbstractSlider*>(c.widget(0));
        auto* second = qobject_cast<QAbstractSlider*>(c.widget(1));
        auto* firstSpin = qobject_cast<QSpinBox*>(c.widget(0));
        auto* secondSpin = qobject_cast<QSpinBox*>(c.widget(1));
        auto value = [&](bool ofFirst) {
            if (firstSpin)
                return (ofFirst ? firstSpin : secondSpin)->value();
            return (ofFirst ? first : second)->value();
        };
        QVERIFY(c.widget(0) != c.widget(1));
        // The second widget is changed and the first is read, so the value has to cross the pair.
        if (firstSpin)
            secondSpin->setValue(12);
        else
            second->setValue(12);
        QCOMPARE(value(true), 12);
        // Setting the first widget to 12 as a mirror must not count as a change of its own, which
        // would give two entries here.
        QCOMPARE(r.changes, QList<QVariant> { 12 });
        emit r.syncInt(7);
        QCOMPARE(value(true), 7);
        QCOMPARE(value(false), 7);
        emit r.enabled(false);
        QVERIFY(!c.widget(0)->isEnabled());
        QVERIFY(!c.widget(1)->isEnabled());
    }

    void mirroredText()
    {
        Receiver r;
        QInterfaceControlWidget2 c(
            QControlLineEdit, 500, &r, SLOT(textChanged(QString)), nullptr, nullptr);
        // Set on the second line edit and read from the first, as with the numbers above; the
        // single entry again shows that the mirrored text is not reported twice.
        static_cast<QLineEdit*>(c.widget(1))->setText(QStringLiteral("abc"));
        QCOMPARE(static_cast<QLineEdit*>(c.widget(0))->text(), QStringLiteral("abc"));
        QCOMPARE(r.changes, QList<QVariant> { QStringLiteral("abc") });
    }

    // Tool buttons have no value to mirror. A click on one must not click the other, which the
    // receiver would see as a second entry, and both widgets get the title.
    void pairOfIndependentWidgets()
    {
        Receiver r;
        QInterfaceControlWidget2 c(QControlToolButton, 64, &r, SLOT(clicked()), nullptr, nullptr);
        static_cast<QToolButton*>(c.widget(1))->click();
        QCOMPARE(r.changes, QList<QVariant> { QStringLiteral("clicked") });
        QCOMPARE(static_cast<QToolButton*>(c.widget(1))->text(), QStringLiteral("Definitions"));
    }

    void placement()
    {
        // Declared before the control and so destroyed after it. A placed widget belongs to the
        // page, which must outlive the control's own destructor.
        QWidget page;
        QInterfaceControlWidget c(QControlLineEdit, 500, nullptr, nullptr, nullptr, nullptr);
        QWidget* w = c.setup(&page, QStringLiteral("name"), QPoint(5, 6), QSize(80, 20), nullptr);
        QCOMPARE(w, c.widget(0));
        QCOMPARE(w->parentWidget(), &page);
        QCOMPARE(w->objectName(), QStringLiteral("name"));
        QCOMPARE(w->pos(), QPoint(5, 6));
        // Equal minimum and maximum fix the widget at the size of the preset.
        QCOMPARE(w->minimumSize(), QSize(80, 20));
        QCOMPARE(w->maximumSize(), QSize(80, 20));
        // Reset takes the widget off the page but keeps it, so the page can be destroyed and the
        // same widget, with its connections, placed on another one.
        c.reset();
        QVERIFY(!w->parentWidget());
        QCOMPARE(c.widget(0), w); // survives without parent
        // A preset that gives no size keeps the widget's own.
        w = c.setup(&page, QStringLiteral("name"), QPoint(), QSize(-1, -1), nullptr);
        // A size of -1 by -1 is an invalid QSize; the size hint then takes its place as the
        // minimum.
        QCOMPARE(w->minimumSize(), w->sizeHint());
    }

    void pairPlacement()
    {
        QWidget a, b, d;
        QInterfaceControlWidget2 c(QControlSpinBox, 500, nullptr, nullptr, nullptr, nullptr);
        // Uses up the first widget before the reset, so the next setup shows that reset also
        // starts the order of the pair again.
        c.setup(&a, QStringLiteral("x"), QPoint(), QSize(10, 10), nullptr);
        c.reset();
        QCOMPARE(c.setup(&a, QStringLiteral("x"), QPoint(), QSize(10, 10), nullptr), c.widget(0));
        QCOMPARE(c.setup(&b, QStringLiteral("x"), QPoint(), QSize(10, 10), nullptr), c.widget(1));
        // Once both widgets are placed, a further setup moves the second one: it leaves b for d,
        // and the first stays where it is.
        QCOMPARE(
            c.setup(&d, QStringLiteral("x"), QPoint(3, 4), QSize(10, 10), nullptr), c.widget(1));
        QCOMPARE(c.widget(0)->parentWidget(), &a);
        QCOMPARE(c.widget(1)->parentWidget(), &d);
        QCOMPARE(c.widget(1)->pos(), QPoint(3, 4));
    }

    void actionControl()
    {
        QAction action(QStringLiteral("act"));
        QWidget page;
        // This control makes a new button for every setup, where the other kinds reuse the widgets
        // they have. Before the first setup it has none, and an index past the last button gives
        // null.
        QInterfaceControlAction c(&action);
        QCOMPARE(int(c.type), 1);
        QVERIFY(!c.widget(0));
        auto* one = c.setup(&page, QStringLiteral("a"), QPoint(1, 2), QSize(40, 30), nullptr);
        auto* two = c.setup(&page, QStringLiteral("a"), QPoint(50, 2), QSize(40, 30), nullptr);
        QVERIFY(one && two && one != two);
        QCOMPARE(c.widget(0), one);
        QCOMPARE(c.widget(1), two);
        QVERIFY(!c.widget(2));
        QCOMPARE(static_cast<QToolButton*>(two)->defaultAction(), &action);
        QCOMPARE(two->minimumSize(), QSize(40, 30));
        QVERIFY(two->maximumSize() != QSize(40, 30)); // the minimum only
        // Reset deletes these buttons, so the raw pointers dangle afterwards. The guarded ones
        // turn null at once, which also shows that deletion is not put off to the event loop.
        QPointer<QWidget> p1 = one, p2 = two;
        c.reset();
        QVERIFY(!p1);
        QVERIFY(!p2);
        QVERIFY(!c.widget(0));
    }

    void unplacedWidgetsGoWithTheControl()
    {
        // Guarded pointers declared outside the block, so they can still be asked after the
        // control is gone.
        QPointer<QWidget> unplaced, placed;
        QWidget page;
        {
            QInterfaceControlWidget2 c(QControlCheckBox, 64, nullptr, nullptr, nullptr, nullptr);
            // One setup places the first widget of the pair alone; the second keeps no parent and
            // is left for the control to delete.
            c.setup(&page, QStringLiteral("x"), QPoint(), QSize(10, 10), nullptr);
            placed = c.widget(0);
            unplaced = c.widget(1);
        }
        QVERIFY(!unplaced);
        QVERIFY(placed); // the page's now
    }
};

// Supplies main() with an application object, without which no widget could be built. The classes
// with Q_OBJECT are defined in this source, so their meta-object code is included after it.
QTEST_MAIN(TestIntfCtrl)
#include "tst_intfctrl.moc"
