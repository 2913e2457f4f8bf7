// The add-sprites dialog's axis presets and record, and the two dialogs that
// list sprites of a real archive by position: sharing and order.

#include "mugen/spr.h"
#include "valuepickers.h"
#include "waits.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

using namespace valuepickers;

namespace {

// The order is the contract: entry v - 1 is the button whose preset value is v, and 0 is left for
// no button checked. AxisNO gives 1, AxisS at position 7 gives 8, AxisSL gives 9. addSprPresets
// turns values into names through this table, so a reordering breaks it.
const char* const presetNames[]
    = { "AxisNO", "AxisN", "AxisNL", "AxisO", "AxisC", "AxisL", "AxisSO", "AxisS", "AxisSL" };

// Names come out in table order, so comparing with a one-element list proves both that the button
// is checked and that the other eight are not. An empty list means no preset.
QStringList checkedPresets(const QDialog* d)
{
    QStringList out;
    for (const char* n : presetNames)
        if (tool(d, n)->isChecked())
            out << QString::fromLatin1(n);
    return out;
}

// An archive whose sprites are (group, index) as listed, in that order.
struct Archive {
    QSprites s { nullptr, QStreamCacheMemory, false, -1 };

    explicit Archive(const QList<QSubItem>& items)
    {
        for (const QSubItem& it : items) {
            QSprite* sp = s.add();
            sp->setItemGroup(it.group);
            sp->setItemIndex(it.index);
        }
        // Counting starts from an empty stack: orderIgnoreAndOrganize expects 0 entries after one
        // button and 1 after the other, and anything left from the building would shift both.
        s.undoStack()->clear();
    }
    // Reads the archive back by position, in the form the constructor takes, so a list can be
    // compared with the one it was built from.
    QList<QSubItem> order() const
    {
        QList<QSubItem> out;
        for (int i = 0; i < s.count(); ++i)
            out << QSubItem(s.at(uint(i))->itemGroup(), s.at(uint(i))->itemIndex());
        return out;
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<QSubItem>)

class TestSprDialogs : public QObject
{
    Q_OBJECT

private slots:
    void addSprDefaults()
    {
        // The pair handed in is the palette's, not the new sprite's: (1, 2) comes back in palette,
        // while item starts at (0, 0).
        AddSpr d(nullptr, QSubItem(1, 2), QPoint(12, 80));
        const AddSprInfo i = d.getInfo();
        QCOMPARE(i.axis, QPoint(12, 80));
        QCOMPARE(i.item, QSubItem(0, 0));
        QCOMPARE(i.palette, QSubItem(1, 2));
        // The mode is the index of the pal box plus one: index 0 gives 1 here, index 1 gives 2 in
        // addSprChanged.
        QCOMPARE(i.paletteMode, 1);
        QCOMPARE(i.incrementOne, true);
        QCOMPARE(int(i.axisPreset), 0);
        QCOMPARE(int(i.crop), 0);
        QCOMPARE(i.reversed, false);
        // QCOMPARE wants the same type on both sides, hence the int casts on these one-byte
        // fields. Widening either field stops the build here.
        static_assert(sizeof(i.axisPreset) == 1 && sizeof(i.crop) == 1, "8-bit fields");
        QVERIFY(checkedPresets(&d).isEmpty());
        QVERIFY(spin(&d, "AxisX")->isEnabled());
        QVERIFY(!spin(&d, "pGrp")->isEnabled());
        QCOMPARE(combo(&d, "cropImg")->count(), 3);
        QCOMPARE(radio(&d, "TenInc")->text(), QStringLiteral("10,20,30,..."));
    }

    void addSprChanged()
    {
        AddSpr d(nullptr, QSubItem(), QPoint(-5, 7));
        spin(&d, "Grp")->setValue(200);
        spin(&d, "Img")->setValue(3);
        radio(&d, "TenInc")->setChecked(true);
        combo(&d, "pal")->setCurrentIndex(1);
        QVERIFY(spin(&d, "pGrp")->isEnabled() && spin(&d, "pIdx")->isEnabled());
        spin(&d, "pGrp")->setValue(1);
        spin(&d, "pIdx")->setValue(4);
        combo(&d, "cropImg")->setCurrentIndex(2);
        check(&d, "reversed")->setChecked(true);
        tool(&d, "AxisSL")->click();
        AddSprInfo i = d.getInfo();
        QCOMPARE(i.axis, QPoint(-5, 7)); // still filled under a preset
        QCOMPARE(i.item, QSubItem(200, 3));
        QCOMPARE(i.palette, QSubItem(1, 4));
        QCOMPARE(i.paletteMode, 2);
        QCOMPARE(i.incrementOne, false);
        QCOMPARE(int(i.axisPreset), 9);
        QCOMPARE(int(i.crop), 2);
        QCOMPARE(i.reversed, true);
        // Back to the image's own palette: disabled, still reported.
        combo(&d, "pal")->setCurrentIndex(0);
        QVERIFY(!spin(&d, "pGrp")->isEnabled());
        i = d.getInfo();
        QCOMPARE(i.paletteMode, 1);
        QCOMPARE(i.palette, QSubItem(1, 4));
    }

    void addSprBottomCentrePreset()
    {
        // An x of 65535 is not taken as a coordinate: it checks AxisS at opening. The y of 40 is
        // dropped with it, and both boxes start at 0, disabled.
        AddSpr d(nullptr, QSubItem(), QPoint(65535, 40));
        QCOMPARE(checkedPresets(&d), QStringList({ "AxisS" }));
        QVERIFY(!spin(&d, "AxisX")->isEnabled());
        QVERIFY(!spin(&d, "AxisY")->isEnabled());
        QCOMPARE(spin(&d, "AxisX")->value(), 0);
        QCOMPARE(spin(&d, "AxisY")->value(), 0);
        QCOMPARE(int(d.getInfo().axisPreset), 8);
        QCOMPARE(d.getInfo().axis, QPoint(0, 0));
    }

    // Each preset by its place in the grid: clicking it leaves it alone
    // checked, whichever was checked before, and gives its value.
    void addSprPresets_data()
    {
        QTest::addColumn<int>("value");
        // One row per table entry, named after its button, so a failure names the preset.
        for (int v = 1; v <= 9; ++v)
            QTest::newRow(presetNames[v - 1]) << v;
    }
    void addSprPresets()
    {
        QFETCH(int, value);
        // The dialog opens with AxisS already checked. For that row a single click would uncheck
        // it, so the detour over another preset is needed there as well.
        AddSpr d(nullptr, QSubItem(), QPoint(65535, 0));
        const char* name = presetNames[value - 1];
        // Another preset first, which the click must uncheck.
        tool(&d, value == 1 ? "AxisSL" : "AxisNO")->click();
        // Had the first click gone to this same button, this one would clear it. That is why value
        // 1 comes from AxisSL and the others from AxisNO.
        tool(&d, name)->click();
        QCOMPARE(checkedPresets(&d), QStringList({ QString::fromLatin1(name) }));
        QCOMPARE(int(d.getInfo().axisPreset), value);
        QVERIFY(!spin(&d, "AxisX")->isEnabled());
        // Where the icon shows the point.
        QVERIFY(!tool(&d, name)->icon().isNull());
    }

    void addSprUncheckEnablesAxis()
    {
        AddSpr d(nullptr, QSubItem(), QPoint(3, 4));
        tool(&d, "AxisNO")->click();
        tool(&d, "AxisC")->click();
        QCOMPARE(checkedPresets(&d), QStringList({ "AxisC" }));
        QVERIFY(!spin(&d, "AxisY")->isEnabled());
        // Clicking the checked preset again clears it, so the group may end with none checked,
        // unlike an ordinary exclusive button group.
        tool(&d, "AxisC")->click();
        QVERIFY(checkedPresets(&d).isEmpty());
        QVERIFY(spin(&d, "AxisX")->isEnabled());
        QVERIFY(spin(&d, "AxisY")->isEnabled());
        QCOMPARE(int(d.getInfo().axisPreset), 0);
        // The presets only disabled the boxes; the coordinates given at opening are still in them.
        QCOMPARE(d.getInfo().axis, QPoint(3, 4));
    }

    void addSprTabOrder()
    {
        AddSpr d(nullptr, QSubItem(), QPoint());
        QWidget* wdg = check(&d, "reversed");
        const QStringList expected { "pal", "pGrp", "pIdx" };
        for (const QString& n : expected) {
            // Each step starts from the widget the last one reached, so the whole chain is
            // checked: reversed, pal, pGrp, pIdx.
            wdg = nextTab(wdg);
            QCOMPARE(wdg->objectName(), n);
        }
    }

    void orderModel()
    {
        Archive a({ { 5, 0 }, { 0, 1 }, { 9, 2 } });
        // The list holds archive positions, one per row, in the caller's order. Row 0 is position
        // 2, sprite (9, 2); row 1 is position 0, sprite (5, 0); row 2 names position 7 in an
        // archive of three.
        QOrderModel m(nullptr, &a.s, { 2, 0, 7 });
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.columnCount(), 3);
        QCOMPARE(m.data(m.index(0, 0)).toUInt(), 2u);
        QCOMPARE(m.data(m.index(0, 1)).toInt(), 9);
        QCOMPARE(m.data(m.index(0, 2)).toInt(), 2);
        QCOMPARE(m.data(m.index(1, 1)).toInt(), 5);
        // Cells answer for the display role, the default of data(), and give an invalid value for
        // editing.
        QVERIFY(!m.data(m.index(0, 1), Qt::EditRole).isValid());
        // A stale position past the archive's end shows its number and
        // nothing else.
        QCOMPARE(m.data(m.index(2, 0)).toUInt(), 7u);
        QVERIFY(!m.data(m.index(2, 1)).isValid());
        QVERIFY(!m.data(m.index(2, 2)).isValid());
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
        // Asked with the vertical orientation on purpose: the column titles come back for either
        // one.
        QCOMPARE(m.headerData(1, Qt::Vertical).toString(), QStringLiteral("Group"));
        QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Index"));
        QVERIFY(!m.headerData(3, Qt::Horizontal).isValid());
        QVERIFY(!m.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    void shareSelected()
    {
        Archive a({ { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } });
        // Row r shows position r + 1 here, so a result given in rows could not pass for one given
        // in positions.
        ShareDlg d(nullptr, &a.s, { 1, 2, 3 });
        QTableView* view = w<QTableView>(&d, "tableView");
        QVERIFY(view->verticalHeader()->isHidden());
        QCOMPARE(view->columnWidth(0), 50);
        QVERIFY(d.selected().isEmpty());
        d.show();
        // The clicks below aim at cell rectangles on the screen, so the window has to be up before
        // they are computed.
        QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
        // Two rows picked by the user, the second with Ctrl.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
            view->visualRect(view->model()->index(2, 1)).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
            view->visualRect(view->model()->index(0, 2)).center());
        // Rows 2 and 0 were clicked in that order, in different columns. The answer is their
        // positions, 3 and 1, in ascending order.
        QCOMPARE(d.selected(), QList<uint>({ 1, 3 }));
        QTest::mouseClick(w<QPushButton>(&d, "share"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The caller reads the choice after the dialog has been accepted, so it must outlast the
        // closing.
        QCOMPARE(d.selected(), QList<uint>({ 1, 3 }));
    }

    void shareRejects()
    {
        Archive a({ { 0, 0 }, { 0, 1 } });
        ShareDlg d(nullptr, &a.s, { 1 });
        d.show();
        QTest::mouseClick(w<QPushButton>(&d, "noShare"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        ShareDlg c(nullptr, &a.s, { 1 });
        c.show();
        c.close();
        QCOMPARE(c.result(), int(QDialog::Rejected));
    }

    void orderIgnoreAndOrganize()
    {
        // Version 1.01 puts group 9000 first.
        const QList<QSubItem> before { { 5, 0 }, { 9000, 0 }, { 1, 0 } };
        Archive a(before);
        a.s.setVersion(0x01000100);
        {
            // The braces end this dialog before the second one is opened on the same archive.
            OrderDlg d(nullptr, &a.s, { 1 });
            QCOMPARE(
                w<QTableView>(&d, "tableView")->selectionMode(), QAbstractItemView::NoSelection);
            d.show();
            QTest::mouseClick(w<QPushButton>(&d, "pushButton_2"), Qt::LeftButton);
            // Both buttons accept, so the result does not tell them apart; only the order and the
            // undo stack do.
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(a.order(), before);
            QCOMPARE(a.s.undoStack()->count(), 0);
        }
        OrderDlg d(nullptr, &a.s, { 1 });
        d.show();
        QTest::mouseClick(w<QPushButton>(&d, "pushButton"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Group 9000 starts in the middle so that this means something: left alone the list would
        // begin with 5, and sorted by number alone with 1.
        QCOMPARE(a.order().first(), QSubItem(9000, 0));
        // The whole reordering is one undo step, and a single undo brings back the starting order.
        QCOMPARE(a.s.undoStack()->count(), 1);
        a.s.undoStack()->undo();
        QCOMPARE(a.order(), before);
    }
};

QTEST_MAIN(TestSprDialogs)
#include "tst_sprdlgs.moc"
