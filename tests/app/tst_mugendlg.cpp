// The engine entry dialog: the fields it fills from an entry, the ready
// parameter lines and the file pickers.

#include "app/mugendlg.h"
#include "dialogrecorder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Drives the engine entry dialog without showing it: each test builds a MugenDlg, sets or clicks
// its child widgets by object name, and reads the outcome from those widgets or from getInfo().
// The dialog is built either with no entry, which gives the default parameter line, or with the
// address of a QMugenInfo whose name, program and parameters it shows. Picking another item of the
// combo box overwrites the parameter line, which stays editable afterwards. File pickers are
// answered from a DialogRecorder, so an answer has to be queued before the button that asks for it
// is clicked.
class TestMugenDlg : public QObject
{
    Q_OBJECT

private:
    template<class T> static T* child(QWidget* dlg, const char* name)
    {
        // The lookup needs both the object name and the type T to match, so a widget renamed or
        // changed to another class in the form ends the run here instead of giving callers a null
        // pointer.
        T* w = dlg->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }

private slots:
    void formMatchesTheEntryDialog()
    {
        MugenDlg dlg(nullptr, nullptr);
        QCOMPARE(dlg.objectName(), QStringLiteral("MugenDlg"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("M.U.G.E.N."));
        QCOMPARE(dlg.minimumSize(), QSize(320, 182));
        QCOMPARE(child<QLabel>(&dlg, "label_4")->text(), QStringLiteral("Ícone:"));
        QComboBox* combo = child<QComboBox>(&dlg, "comboBox");
        QCOMPARE(combo->count(), 7);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->itemText(4), QStringLiteral("KFM vs KFM on current Stage"));
        QVERIFY(child<QPushButton>(&dlg, "pushButton")->maximumWidth() <= 50);
        QVERIFY(child<QPushButton>(&dlg, "pushButton_2")->maximumWidth() <= 50);
    }

    void newEntryAcceptedUntouched()
    {
        MugenDlg dlg(nullptr, nullptr);
        // getInfo() is read without accepting the dialog: it reports what the fields hold now, and
        // an untouched new entry already carries the two-player line of item 0.
        const QMugenInfo info = dlg.getInfo();
        QVERIFY(info.name.isEmpty());
        QVERIFY(info.exe.isEmpty());
        QCOMPARE(info.params, QStringLiteral("%0 %0"));
        QVERIFY(info.icon.isEmpty());
    }

    void presetsReplaceTheLine_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("params");
        // Picking the current item again changes nothing.
        QTest::newRow("0 kept") << 0 << "-r %0";
        QTest::newRow("1") << 1 << "%0 %0 -p2.ai 1";
        QTest::newRow("2") << 2 << "%0 kfm";
        QTest::newRow("3") << 3 << "%0 kfm -p2.ai 1";
        QTest::newRow("4") << 4 << "kfm kfm -s %0";
        QTest::newRow("5") << 5 << "-r %0";
        QTest::newRow("6") << 6 << "kfm kfm -r %0";
    }
    void presetsReplaceTheLine()
    {
        QFETCH(int, index);
        QFETCH(QString, params);
        // The entry starts with "-r %0", which differs from item 0's "%0 %0". A dialog that
        // applied item 0 while loading would therefore be noticed.
        QMugenInfo entry(QStringLiteral("Mugen 1.1"), QStringLiteral("/games/mugen/mugen.exe"),
            QStringLiteral("-r %0"), QStringLiteral("/games/mugen/icon.png"));
        MugenDlg dlg(nullptr, &entry);
        QComboBox* combo = child<QComboBox>(&dlg, "comboBox");
        // The combo is not matched to the entry's line.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(&dlg, "mugenParams")->text(), QStringLiteral("-r %0"));
        // For index 0 this sets the index the combo already has, so no change is signalled and "-r
        // %0" stays. Index 5 ends with the same text, but there the preset wrote it.
        combo->setCurrentIndex(index);
        const QMugenInfo info = dlg.getInfo();
        QCOMPARE(info.params, params);
        QCOMPARE(info.name, entry.name);
        QCOMPARE(info.exe, entry.exe);
        // The entry's icon is neither shown nor carried.
        QVERIFY(child<QLineEdit>(&dlg, "mugenIcon")->text().isEmpty());
        QVERIFY(info.icon.isEmpty());
    }

    void lineIsFreeAfterAPreset()
    {
        MugenDlg dlg(nullptr, nullptr);
        child<QComboBox>(&dlg, "comboBox")->setCurrentIndex(2);
        // The spaces at both ends are part of the check: the line comes back exactly as typed, not
        // trimmed, and is not reset to preset 2's "%0 kfm".
        child<QLineEdit>(&dlg, "mugenParams")->setText(QStringLiteral("  %0 kfm -s  "));
        QCOMPARE(dlg.getInfo().params, QStringLiteral("  %0 kfm -s  "));
    }

    void filePickers()
    {
        QMugenInfo entry(
            QStringLiteral("m"), QStringLiteral("/old/mugen.exe"), QStringLiteral("%0"), QString());
        MugenDlg dlg(nullptr, &entry);
        DialogRecorder rec;
        QLineEdit* exe = child<QLineEdit>(&dlg, "mugenExe");
        QLineEdit* icon = child<QLineEdit>(&dlg, "mugenIcon");

        // A cancelled picker must leave the old path in place; the accepted one further down
        // replaces it.
        rec.answerCancel();
        child<QPushButton>(&dlg, "pushButton")->click();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().kind, QStdDialogs::OpenFile);
        QCOMPARE(rec.last().caption, QStringLiteral("M.U.G.E.N. executable"));
        QVERIFY(rec.last().dir.isEmpty());
        QCOMPARE(rec.last().filter, QStringLiteral("M.U.G.E.N. executable (*.exe)"));
        QCOMPARE(rec.last().parent, &dlg);
        QCOMPARE(exe->text(), QStringLiteral("/old/mugen.exe"));

        rec.answerFile(QStringLiteral("/new/mugen.exe"));
        child<QPushButton>(&dlg, "pushButton")->click();
        QCOMPARE(exe->text(), QStringLiteral("/new/mugen.exe"));

        icon->setText(QStringLiteral("/keep.png"));
        rec.answerCancel();
        child<QPushButton>(&dlg, "pushButton_2")->click();
        QCOMPARE(rec.last().caption, QStringLiteral("M.U.G.E.N. icon"));
        QCOMPARE(rec.last().filter, QStringLiteral("Portable Network Graphic (*.png)"));
        QCOMPARE(icon->text(), QStringLiteral("/keep.png"));
        rec.answerFile(QStringLiteral("/new/icon.png"));
        child<QPushButton>(&dlg, "pushButton_2")->click();
        QCOMPARE(icon->text(), QStringLiteral("/new/icon.png"));
        // The icon field now holds a path, yet getInfo() still reports an empty icon, as it does
        // for an untouched entry.
        QVERIFY(dlg.getInfo().icon.isEmpty());
    }
};

QTEST_MAIN(TestMugenDlg)
#include "tst_mugendlg.moc"
