// The small value pickers: every form's title, modality and spin box ranges,
// and each record read field by field, first as built (what an immediate OK
// hands back), then after the user changed the widgets.

#include "valuepickers.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTimer>

using namespace valuepickers;

// The tests that cover many dialogs take a class name from a table and build the dialog with make;
// the others construct one dialog and read its record before and after changing widgets. Widgets
// are found by object name, so these names are part of what the tests rely on. Most dialogs are
// not shown, as getInfo reads the widgets directly.
class TestValuePickers : public QObject
{
    Q_OBJECT

private slots:
    void forms_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("modality");
        // The modalities are kept as plain int because the table column is int; forms casts the
        // dialog's own value in the same way.
        const int none = Qt::NonModal, app = Qt::ApplicationModal, win = Qt::WindowModal;
        QTest::newRow("PalDlg") << "PalDlg"
                                << "Palette" << app;
        QTest::newRow("AddPal") << "AddPal"
                                << "Add" << none;
        QTest::newRow("AppPalDlg") << "AppPalDlg"
                                   << "Apply palette" << none;
        QTest::newRow("RemapDlg") << "RemapDlg"
                                  << "Remap" << none;
        QTest::newRow("TabImport") << "TabImport"
                                   << "Import from another project" << none;
        QTest::newRow("sprimport") << "sprimport"
                                   << "Import from another project" << none;
        QTest::newRow("animimport") << "animimport"
                                    << "Import from another project" << none;
        QTest::newRow("AddSpr") << "AddSpr"
                                << "Add sprites..." << app;
        QTest::newRow("ShareDlg") << "ShareDlg"
                                  << "Implicit sharing" << none;
        QTest::newRow("OrderDlg") << "OrderDlg"
                                  << "Wrong sprite order" << none;
        QTest::newRow("SaveSpr") << "SaveSpr"
                                 << "Format" << none;
        QTest::newRow("SaveItem") << "SaveItem"
                                  << "Range" << none;
        QTest::newRow("RenGrp") << "RenGrp"
                                << "Rename group" << win;
        QTest::newRow("DelGrp") << "DelGrp"
                                << "Delete group" << win;
        QTest::newRow("ExpDlg") << "ExpDlg"
                                << "Export" << none;
        QTest::newRow("AddSom") << "AddSom"
                                << "Add" << none;
        QTest::newRow("AddAnim") << "AddAnim"
                                 << "Add animation" << win;
    }
    // The null check comes first, so a class name that make does not know fails its own row
    // instead of crashing the run.
    void forms()
    {
        QFETCH(QString, cls);
        QFETCH(QString, title);
        QFETCH(int, modality);
        std::unique_ptr<QDialog> d = make(cls);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), title);
        QCOMPARE(int(d->windowModality()), modality);
    }

    // One row names several spin boxes, separated by spaces, that share a range. A dialog whose
    // boxes differ has a row for each range, as TabImport and AddSpr do.
    void spinRanges_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("names");
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        // The largest int, used where a group or an added value has no smaller upper end.
        const int big = 2147483647;
        QTest::newRow("PalDlg") << "PalDlg"
                                << "pGrp pIdx" << 0 << 65535;
        QTest::newRow("AddPal") << "AddPal"
                                << "Grp Num" << 0 << 65535;
        // The groups here go up to the largest int, while those of sprimport and animimport stop
        // at 65535; the three import dialogs are alike in title but not in range.
        QTest::newRow("TabImport groups") << "TabImport"
                                          << "grpFrom grpTo addVal" << 0 << big;
        QTest::newRow("TabImport indexes") << "TabImport"
                                           << "idxFrom idxTo" << 0 << 65535;
        QTest::newRow("sprimport") << "sprimport"
                                   << "grpFrom grpTo idxFrom idxTo addVal pGrp pIdx" << 0 << 65535;
        QTest::newRow("animimport") << "animimport"
                                    << "grpFrom grpTo idxFrom idxTo addVal" << 0 << 65535;
        QTest::newRow("AddSpr numbers") << "AddSpr"
                                        << "Grp Img pGrp pIdx" << 0 << 65535;
        // An axis may lie on either side of 0, so this range is signed and has the same size both
        // ways.
        QTest::newRow("AddSpr axis") << "AddSpr"
                                     << "AxisX AxisY" << -32767 << 32767;
        QTest::newRow("SaveItem") << "SaveItem"
                                  << "grpNum start end" << 0 << 65535;
        QTest::newRow("RenGrp") << "RenGrp"
                                << "Grp Grp_2 Start End" << 0 << 65535;
        QTest::newRow("DelGrp") << "DelGrp"
                                << "Grp Start End" << 0 << 65535;
        QTest::newRow("ExpDlg") << "ExpDlg"
                                << "grp" << 0 << 65535;
        QTest::newRow("AddSom") << "AddSom"
                                << "Grp Num" << 0 << 65535;
        QTest::newRow("AddAnim") << "AddAnim"
                                 << "number time" << -300000 << 300000;
    }
    void spinRanges()
    {
        QFETCH(QString, cls);
        QFETCH(QString, names);
        QFETCH(int, lo);
        QFETCH(int, hi);
        std::unique_ptr<QDialog> d = make(cls);
        for (const QString& n : names.split(' ')) {
            // The byte array is a temporary that lives until the end of this statement, long
            // enough for the lookup by name.
            QSpinBox* s = spin(d.get(), n.toLatin1().constData());
            // Prints the object name on failure, since the row tag alone does not tell which of
            // its boxes was not found.
            QVERIFY2(s, qPrintable(n));
            QCOMPARE(s->minimum(), lo);
            QCOMPARE(s->maximum(), hi);
            // A value typed past the range is held at its end.
            s->setValue(hi == 2147483647 ? hi : hi + 1);
            // In a box that ends at 65535 the value set was 65536, and it must read 65535. Where
            // the end is the largest int, adding 1 would overflow, so the end itself was set and
            // must be accepted unchanged.
            QCOMPARE(s->value(), hi);
        }
    }

    // The mode is a number taken from the radio buttons: 0 as built, 1 for "all" and 2 for "grp".
    // The group passed to the constructor fills the group field.
    void saveItem()
    {
        SaveItem d(nullptr, 42);
        SaveItemInfo i = d.getInfo();
        // The mode is one byte wide, so it is cast to int to be compared and printed as a number.
        QCOMPARE(int(i.mode), 0);
        QCOMPARE(i.interval, false);
        QCOMPARE(i.group, 42);
        QCOMPARE(i.start, 0);
        QCOMPARE(i.end, 0);
        static_assert(sizeof(i.mode) == 1, "the mode is 8 bits");

        // "All" leaves the group and interval fields filled as they stand.
        spin(&d, "start")->setValue(9);
        spin(&d, "end")->setValue(3);
        check(&d, "interval")->setChecked(true);
        radio(&d, "all")->setChecked(true);
        i = d.getInfo();
        // The mode alone says what to save; the interval flag, group, start and end are reported
        // beside it whether or not they matter for that mode.
        QCOMPARE(int(i.mode), 1);
        QCOMPARE(i.interval, true);
        QCOMPARE(i.group, 42);
        QCOMPARE(i.start, 9); // a start above its end is handed over as typed
        QCOMPARE(i.end, 3);
        radio(&d, "grp")->setChecked(true);
        QCOMPARE(int(d.getInfo().mode), 2);
        // Choosing "grp" must release "all", or the mode would depend on which button is asked
        // first.
        QVERIFY(!radio(&d, "all")->isChecked());
    }

    // Both dialogs start on the whole group given to the constructor, so an immediate OK takes all
    // of it although start and end read 0. Start and end count as an interval once entireGroup is
    // false.
    void renAndDelGroup()
    {
        RenGrp r(nullptr, 7);
        RenGrpInfo ri = r.getInfo();
        QCOMPARE(ri.group, 7);
        QCOMPARE(ri.newGroup, 0);
        QCOMPARE(ri.entireGroup, true);
        // Grp_2 is the new number and Grp the old one; group must still read 7 after this change.
        spin(&r, "Grp_2")->setValue(300);
        spin(&r, "Start")->setValue(2);
        spin(&r, "End")->setValue(5);
        // Choosing the interval button is what turns entireGroup off; filling in Start and End
        // does not do it.
        radio(&r, "Intervall")->setChecked(true);
        ri = r.getInfo();
        QCOMPARE(ri.group, 7);
        QCOMPARE(ri.newGroup, 300);
        QCOMPARE(ri.start, 2);
        QCOMPARE(ri.end, 5);
        QCOMPARE(ri.entireGroup, false);

        DelGrp d(nullptr, 11);
        DelGrpInfo di = d.getInfo();
        QCOMPARE(di.group, 11);
        QCOMPARE(di.start, 0);
        QCOMPARE(di.end, 0);
        QCOMPARE(di.entireGroup, true);
        // Only the end is changed, so the interval handed back is 0 to 4.
        spin(&d, "End")->setValue(4);
        radio(&d, "Intervall")->setChecked(true);
        di = d.getInfo();
        QCOMPARE(di.end, 4);
        QCOMPARE(di.entireGroup, false);
    }

    void exportAddSomAddAnim()
    {
        ExpDlg e(nullptr);
        QCOMPARE(e.getInfo().allGroups, true);
        QCOMPARE(e.getInfo().group, 0);
        // Despite its name, checking this button makes allGroups false and the number in grp the
        // one that counts. A fresh dialog answers true.
        radio(&e, "allgrp")->setChecked(true);
        spin(&e, "grp")->setValue(5000);
        QCOMPARE(e.getInfo().allGroups, false);
        QCOMPARE(e.getInfo().group, 5000);

        // Disabled, the step choice still answers its checked default.
        AddSom off(nullptr, false);
        QVERIFY(!radio(&off, "OneInc")->isEnabled());
        QVERIFY(!radio(&off, "TenInc")->isEnabled());
        QCOMPARE(off.getInfo().incrementOne, true);
        // The second constructor argument decides whether the two step buttons can be used; TenInc
        // then turns incrementOne off.
        AddSom s(nullptr, true);
        QVERIFY(radio(&s, "TenInc")->isEnabled());
        QCOMPARE(radio(&s, "OneInc")->text(), QStringLiteral("1,2,3,5,..."));
        spin(&s, "Grp")->setValue(3);
        spin(&s, "Num")->setValue(12);
        radio(&s, "TenInc")->setChecked(true);
        const AddSomInfo si = s.getInfo();
        QCOMPARE(si.group, 3);
        QCOMPARE(si.index, 12);
        QCOMPARE(si.incrementOne, false);

        AddAnim a(nullptr);
        QVERIFY(a.getInfo().name.isEmpty());
        QCOMPARE(a.getInfo().number, 0);
        QLineEdit* name = w<QLineEdit>(&a, "name");
        // Typed key by key, blanks included, as a user would enter it, so a validator or trimming
        // in the field would show up as well.
        QTest::keyClicks(name, QStringLiteral(" walk "));
        // Number and time are set to opposite ends of their range, so the record must carry both
        // signs without loss and without mixing up the two.
        spin(&a, "number")->setValue(-300000);
        spin(&a, "time")->setValue(300000);
        const AddAnimInfo ai = a.getInfo();
        QCOMPARE(ai.name, QStringLiteral(" walk ")); // not trimmed
        QCOMPARE(ai.number, -300000);
        QCOMPARE(ai.time, 300000);
    }

    // OK accepts, Cancel and Escape reject, in every dialog with a button box
    // of OK and Cancel.
    void okCancelEscape_data()
    {
        // The class name serves as row tag and as data, so a failure names the dialog. PalDlg is
        // left to palDlgButtons, as its second button is Ignore.
        QTest::addColumn<QString>("cls");
        for (const char* c : { "AddPal", "TabImport", "sprimport", "animimport", "AddSpr",
                 "SaveSpr", "SaveItem", "RenGrp", "DelGrp", "ExpDlg", "AddSom", "AddAnim" })
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void okCancelEscape()
    {
        QFETCH(QString, cls);
        // The three ways are 0 for OK, 1 for Cancel and 2 for Escape. A new dialog is built for
        // each, so a result left from the way before cannot pass for the present one.
        for (int way = 0; way < 3; ++way) {
            std::unique_ptr<QDialog> d = make(cls);
            // The spy is attached before the dialog is shown, so it counts each finished signal;
            // two would mean that one press was answered twice.
            QSignalSpy finished(d.get(), &QDialog::finished);
            // Some of these dialogs are modal by default. The modality is changed before showing,
            // because on a visible window it takes effect only after hiding and showing it again.
            d->setWindowModality(Qt::NonModal);
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.get(), tq::hangMs));
            if (way == 0)
                press(d.get(), QDialogButtonBox::Ok);
            else if (way == 1)
                press(d.get(), QDialogButtonBox::Cancel);
            else
                QTest::keyClick(d.get(), Qt::Key_Escape);
            QCOMPARE(finished.count(), 1); // one answer per press
            QCOMPARE(d->result(), way == 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
    }

    // The mode is the position in the list plus 1: 0 gives 1, 1 gives 2 and 2 gives 3. The group
    // and index fields start from the item passed in and are locked in the first mode.
    void palDlg()
    {
        PalDlg d(nullptr, QSubItem(1, 3));
        QSpinBox* g = spin(&d, "pGrp");
        QSpinBox* x = spin(&d, "pIdx");
        QVERIFY(!g->isEnabled() && !x->isEnabled());
        PalDlgInfo i = d.getInfo();
        QCOMPARE(i.group, 1);
        QCOMPARE(i.index, 3);
        QCOMPARE(i.mode, 1);
        QCOMPARE(i.reversed, false);

        // The last entry is the one that takes a group and index from the user, so both fields
        // must open.
        combo(&d, "pal")->setCurrentIndex(2);
        QVERIFY(g->isEnabled() && x->isEnabled());
        QCOMPARE(d.getInfo().mode, 3);
        combo(&d, "pal")->setCurrentIndex(1);
        QCOMPARE(d.getInfo().mode, 2);
        // Changed while another entry is selected, so that the way back to the first one shows
        // whether locking the field resets its value.
        g->setValue(9);
        check(&d, "reversed")->setChecked(true);
        combo(&d, "pal")->setCurrentIndex(0);
        QVERIFY(!g->isEnabled() && !x->isEnabled());
        i = d.getInfo();
        QCOMPARE(i.group, 9); // still reported while disabled
        QCOMPARE(i.index, 3);
        QCOMPARE(i.mode, 1);
        QCOMPARE(i.reversed, true);
    }

    // Ignore must end the dialog as rejected, the way Cancel does elsewhere. A new dialog is built
    // for both buttons, made non-modal first because PalDlg is application modal by default.
    void palDlgButtons()
    {
        for (bool ignore : { false, true }) {
            PalDlg d(nullptr, QSubItem());
            d.setWindowModality(Qt::NonModal);
            d.show();
            press(&d, ignore ? QDialogButtonBox::Ignore : QDialogButtonBox::Ok);
            QCOMPARE(d.result(), ignore ? int(QDialog::Rejected) : int(QDialog::Accepted));
        }
    }

    void addPal()
    {
        // With both flags off, the step and reversal widgets are disabled but still read: the
        // record must answer a step of one and not reversed, as the caller reads these values in
        // any case.
        AddPal off(nullptr, false, false);
        QVERIFY(!radio(&off, "OneInc")->isEnabled());
        QVERIFY(!radio(&off, "TenInc")->isEnabled());
        QVERIFY(!check(&off, "rev")->isEnabled());
        AddPalInfo i = off.getInfo();
        QCOMPARE(i.group, 0);
        QCOMPARE(i.index, 0);
        QCOMPARE(i.incrementOne, true);
        QCOMPARE(i.reversed, false);

        // With both flags on, the same widgets are enabled and their changes must reach the
        // record.
        AddPal on(nullptr, true, true);
        QVERIFY(radio(&on, "TenInc")->isEnabled());
        QVERIFY(check(&on, "rev")->isEnabled());
        spin(&on, "Grp")->setValue(1);
        spin(&on, "Num")->setValue(20);
        radio(&on, "TenInc")->setChecked(true);
        check(&on, "rev")->setChecked(true);
        i = on.getInfo();
        QCOMPARE(i.group, 1);
        QCOMPARE(i.index, 20);
        QCOMPARE(i.incrementOne, false);
        QCOMPARE(i.reversed, true);
    }

    // Each row gives the version passed in, the button it must check and the version read back.
    // For the three versions that have a button, the answer equals what was given.
    void saveSpr_data()
    {
        QTest::addColumn<uint>("given");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<uint>("answer");
        QTest::newRow("1.01") << 0x01000100u << "mugenBT" << 0x01000100u;
        QTest::newRow("2.00") << 0x02000000u << "mugen10" << 0x02000000u;
        QTest::newRow("2.01") << 0x02000100u << "mugen11" << 0x02000100u;
        // Zero and 0x01000000 have no button of their own. They fall back on mugen11, so the
        // answer is 0x02000100 and not the value passed in.
        QTest::newRow("none") << 0u << "mugen11" << 0x02000100u;
        QTest::newRow("1.00") << 0x01000000u << "mugen11" << 0x02000100u;
    }
    void saveSpr()
    {
        QFETCH(uint, given);
        QFETCH(QString, checked);
        QFETCH(uint, answer);
        SaveSpr d(nullptr, given);
        // Checks the three buttons together, so a second one left checked fails as well as a wrong
        // choice.
        for (const char* n : { "mugenBT", "mugen10", "mugen11" })
            QCOMPARE(radio(&d, n)->isChecked(), checked == QLatin1String(n));
        QCOMPARE(d.getVersion(), answer);
        // Choosing another button must replace the version given to the constructor, also when
        // that one was unknown.
        radio(&d, "mugenBT")->setChecked(true);
        QCOMPARE(d.getVersion(), 0x01000100u);
        radio(&d, "mugen10")->setChecked(true);
        QCOMPARE(d.getVersion(), 0x02000000u);
        QCOMPARE(radio(&d, "mugen10")->text(), QStringLiteral("M.U.G.E.N. 1.0"));
        // Walks the tab order from the first button. Each step starts from the widget just
        // reached, so the order must be mugenBT, mugen10, mugen11 with nothing in between.
        QWidget* next = radio(&d, "mugenBT");
        for (const char* n : { "mugen10", "mugen11" }) {
            next = nextTab(next);
            QCOMPARE(next->objectName(), QString::fromLatin1(n));
        }
    }
};

QTEST_MAIN(TestValuePickers)
#include "tst_valuepickers.moc"
