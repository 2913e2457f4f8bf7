// The multi-line find window: the requests of its five buttons and what it
// keeps between showings; its fields, like every text field of the program,
// paste nothing from a clipboard without formats.

#include "texteditors/findmlt.h"
#include "texteditors/pasteguard.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using FindOptions = QMap<QQuickFindOption, bool>;
Q_DECLARE_METATYPE(FindOptions)

class TestFindMlt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<FindOptions>(); }

    void form()
    {
        FindDlgMlt dlg;
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Find/Replace (multi-line)"));
        QCOMPARE(dlg.minimumSize(), QSize(400, 362));
        QCOMPARE(dlg.size(), QSize(400, 362));
        auto* next = dlg.findChild<QPushButton*>(QStringLiteral("pushButton_4"));
        QVERIFY(next && next->isDefault());
        QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("pushButton"))->text(),
            QStringLiteral("All"));
        QCOMPARE(dlg.findChild<QCheckBox*>(QStringLiteral("checkBox_2"))->text(),
            QStringLiteral("Case sensitive"));
    }

    // A desktop whose clipboard nobody owns hands over data without a
    // single format, which the toolkit's text fields cannot insert: the
    // guard the program installs keeps the paste key from reaching them
    // then. Text on the clipboard still pastes.
    void pasteWithoutFormats_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("find") << QStringLiteral("findTxt");
        QTest::newRow("replace") << QStringLiteral("replaceTxt");
        QTest::newRow("rich text field") << QString();
    }
    void pasteWithoutFormats()
    {
        QFETCH(QString, field);
        QPasteGuard::install();
        QPasteGuard::install();
        QCOMPARE(qApp->findChildren<QPasteGuard*>().size(), 1);
        FindDlgMlt dlg;
        QTextEdit rich;
        QWidget* target = &rich;
        if (!field.isEmpty())
            target = dlg.findChild<QPlainTextEdit*>(field);
        QVERIFY(target);
        target->show();
        const auto text = [&] {
            if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
                return plain->toPlainText();
            return rich.toPlainText();
        };
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(), QString());
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(), QStringLiteral("pasted"));
    }

    // Each button's request: the texts with LF between lines, case always,
    // backward only for "Previous", never regular expression or circular.
    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("isFind");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("all");
        QTest::newRow("find next") << "pushButton_4" << false << true << false << false;
        QTest::newRow("find previous") << "pushButton_3" << true << true << true << false;
        QTest::newRow("replace next") << "pushButton_5" << true << false << false << false;
        QTest::newRow("replace previous") << "pushButton_6" << false << false << true << false;
        QTest::newRow("replace all") << "pushButton" << true << false << false << true;
    }
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, isFind);
        QFETCH(bool, backward);
        QFETCH(bool, all);
        FindDlgMlt dlg;
        dlg.show();
        auto* findTxt = dlg.findChild<QPlainTextEdit*>(QStringLiteral("findTxt"));
        findTxt->setPlainText(QStringLiteral("a\nb"));
        dlg.findChild<QPlainTextEdit*>(QStringLiteral("replaceTxt"))
            ->setPlainText(QStringLiteral("c\nd"));
        dlg.findChild<QCheckBox*>(QStringLiteral("checkBox_2"))->setChecked(caseSensitive);
        QSignalSpy finds(&dlg, &FindDlgMlt::find);
        QSignalSpy replaces(&dlg, &FindDlgMlt::replace);
        dlg.findChild<QPushButton*>(button)->click();

        FindOptions expected { { QFindCaseSensitive, caseSensitive } };
        if (backward)
            expected[QFindBackward] = true;
        if (isFind) {
            QCOMPARE(finds.count(), 1);
            QCOMPARE(replaces.count(), 0);
            QCOMPARE(finds.at(0).at(0).toString(), QStringLiteral("a\nb"));
            QCOMPARE(finds.at(0).at(1).value<FindOptions>(), expected);
        } else {
            QCOMPARE(finds.count(), 0);
            QCOMPARE(replaces.count(), 1);
            QCOMPARE(replaces.at(0).at(0).toString(), QStringLiteral("a\nb"));
            QCOMPARE(replaces.at(0).at(1).toString(), QStringLiteral("c\nd"));
            QCOMPARE(replaces.at(0).at(2).value<FindOptions>(), expected);
            QCOMPARE(replaces.at(0).at(3).toBool(), all);
        }
        // The whole find text is selected, so typing replaces it.
        QCOMPARE(findTxt->textCursor().selectedText(), QStringLiteral("a\u2029b"));
    }

    // Closing hides the window and remembers its place; texts stay, also
    // through a change of language.
    void closeKeepsState()
    {
        FindDlgMlt dlg;
        dlg.show();
        dlg.move(40, 50);
        auto* findTxt = dlg.findChild<QPlainTextEdit*>(QStringLiteral("findTxt"));
        findTxt->setPlainText(QStringLiteral("x"));
        QCOMPARE(dlg.closedAt(), QPoint(0, 0));
        QVERIFY(dlg.close());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.closedAt(), dlg.pos());
        dlg.retranslate();
        dlg.show();
        QCOMPARE(findTxt->toPlainText(), QStringLiteral("x"));
        QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("pushButton_3"))->text(),
            QStringLiteral("Previous"));
    }
};

QTEST_MAIN(TestFindMlt)
#include "tst_findmlt.moc"
