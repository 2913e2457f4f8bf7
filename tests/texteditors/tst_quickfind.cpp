/*
 * Drives the quick find bar through its own fields and buttons and checks the signals it emits and
 * the settings it leaves behind. The bar and the tests share the global configMan, so a fresh one
 * must exist before a bar is built and must outlive it. One test reads the options out of the
 * emitted requests, the other out of the settings after the bar is destroyed.
 */
#include "foundation/configman.h"
#include "texteditors/quickfind.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using Options = QMap<QQuickFindOption, bool>;
// Lets value<Options>() take the map out of the recorded signal arguments.
Q_DECLARE_METATYPE(Options)

// The bar's requests carry all four option keys from the buttons, which start
// from the configuration and are written back when the bar goes.
class TestQuickFind : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. The options start as a missing key, a bool and two strings in
    // different case, which the bar has to read as false, true, false and true.
    void init()
    {
        configMan = new QConfigManager;
        configMan->settings.remove(QStringLiteral("quicksearch_regexp"));
        configMan->settings[QStringLiteral("quicksearch_case")] = true;
        configMan->settings[QStringLiteral("quicksearch_back")] = QStringLiteral("FALSE");
        configMan->settings[QStringLiteral("quicksearch_circular")] = QStringLiteral("true");
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }
    void requestsCarryAllOptions();
    void optionsPersist();
};

void TestQuickFind::requestsCarryAllOptions()
{
    QQuickFind bar;
    auto edits = bar.findChildren<QLineEdit*>();
    QCOMPARE(edits.size(), 2);
    edits[0]->setText(QStringLiteral("abc"));
    edits[1]->setText(QStringLiteral("xyz"));
    QSignalSpy finds(&bar, &QQuickFind::doFind);
    QSignalSpy replaces(&bar, &QQuickFind::doReplace);

    QTest::keyClick(edits[0], Qt::Key_Return);
    QCOMPARE(finds.size(), 1);
    QCOMPARE(finds[0][0].toString(), QStringLiteral("abc"));
    const Options expected { { QFindRegExp, false }, { QFindCaseSensitive, true },
        { QFindBackward, false }, { QFindCircular, true } };
    QCOMPARE(finds[0][1].value<Options>(), expected);

    QTest::keyClick(edits[1], Qt::Key_Return);
    QPushButton* all = nullptr;
    for (QPushButton* b : bar.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Replace All"))
            all = b;
    QVERIFY(all);
    all->click();
    // Return in the second field sent the first request, the button the second; only the button's
    // has the last argument true.
    QCOMPARE(replaces.size(), 2);
    QCOMPARE(replaces[0][1].toString(), QStringLiteral("xyz"));
    QCOMPARE(replaces[0][3].toBool(), false);
    QCOMPARE(replaces[1][3].toBool(), true);
    QCOMPARE(replaces[1][2].value<Options>(), expected);
}

void TestQuickFind::optionsPersist()
{
    {
        // The inner scope destroys the bar before the settings are read below.
        QQuickFind bar;
        const auto buttons = bar.findChildren<QToolButton*>();
        // The four option buttons come first; the fifth is the close button.
        buttons[0]->setChecked(true);
        buttons[1]->setChecked(false);
    }
    const auto& s = configMan->settings;
    // The first two options were flipped against init(); the other two keep their starting values.
    QCOMPARE(s.value(QStringLiteral("quicksearch_regexp")).toBool(), true);
    QCOMPARE(s.value(QStringLiteral("quicksearch_case")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("quicksearch_back")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("quicksearch_circular")).toBool(), true);
}

QTEST_MAIN(TestQuickFind)
#include "tst_quickfind.moc"
