/*
 * Drives the calculator through its buttons, the keyboard and the clipboard, and judges it by the
 * text in its display. Most cases are table rows: a _data function lists the keys and the expected
 * text, and the function of the same name replays them on a new Calculator, so no pending operator
 * carries over between rows. The sequence rows also count the error boxes, through a recorder set
 * up before the first key.
 */
#include "texteditors/calculator.h"

#include "promptrecorder.h"
#include "waits.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Presses the buttons named by their texts, separated by blanks ("&" is the
// button that shows one ampersand).
void press(Calculator& calc, const QString& keys)
{
    const QList<QAbstractButton*> buttons = calc.findChildren<QAbstractButton*>();
    // Empty parts are skipped, so extra blanks in a row do no harm.
    for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QAbstractButton* hit = nullptr;
        // Qt shows a single ampersand for "&&" in a button text, hence the replacement before
        // comparing. The whole text has to match, so "1" does not hit "1/x".
        for (QAbstractButton* b : buttons)
            if (QString(b->text()).replace(QLatin1String("&&"), QLatin1String("&")) == key)
                hit = b;
        // A failed check leaves only this helper; the caller still goes on to its own comparisons.
        QVERIFY2(hit, qPrintable(key));
        hit->click();
    }
}

QString display(const Calculator& calc)
{
    // Found by object name, so renaming the field in the calculator breaks this lookup and those
    // in the tests below.
    return calc.findChild<QLineEdit*>(QStringLiteral("line"))->text();
}

} // namespace

class TestCalculator : public QObject
{
    Q_OBJECT
private slots:
    void startsAtZero();
    void sequences_data();
    void sequences();
    void factorialWraps_data();
    void factorialWraps();
    void keyboard_data();
    void keyboard();
    void otherKeysStayInTheWindow();
    void copyAndPaste();
};

void TestCalculator::startsAtZero()
{
    Calculator calc;
    QCOMPARE(display(calc), QStringLiteral("0"));
    QVERIFY(!calc.isModal());
    QVERIFY(calc.findChild<QLineEdit*>(QStringLiteral("line"))->isReadOnly());
}

void TestCalculator::sequences_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("boxes");

    QTest::newRow("add") << "1 2 + 3 =" << "15" << 0;
    // Each further = applies the last operator and operand again: 12 + 3 = 15, then 15 + 3 = 18.
    QTest::newRow("repeated =") << "1 2 + 3 = =" << "18" << 0;
    QTest::newRow("repeated = twice") << "1 2 + 3 = = =" << "21" << 0;
    // The second + does not work out 5 + 3. It takes the entry 3 as the new left operand, and 3 +
    // 2 gives 5.
    QTest::newRow("second operator takes the entry") << "5 + 3 + 2 =" << "5" << 0;
    QTest::newRow("nothing pending") << "7 =" << "0" << 0;
    QTest::newRow("power") << "2 ** 1 0 =" << "1024" << 0;
    QTest::newRow("power of a half") << "2 ** . 5 =" << "1.41421" << 0;
    QTest::newRow("remainder keeps the sign") << "7 ± % 3 =" << "-1" << 0;
    // Operands are rounded to integers first: 7.6 becomes 8, and 8 % 2 is 0, where cutting off
    // would give 7 % 2 = 1.
    QTest::newRow("remainder rounds up") << "7 . 6 % 2 =" << "0" << 0;
    // Halves round away from zero: 2.5 becomes 3 and leaves 1. Rounding to even would give 2 and
    // leave 0.
    QTest::newRow("remainder of a half") << "2 . 5 % 2 =" << "1" << 0;
    QTest::newRow("and") << "6 & 3 =" << "2" << 0;
    QTest::newRow("or") << "6 | 3 =" << "7" << 0;
    QTest::newRow("xor") << "6 ^ 3 =" << "5" << 0;
    QTest::newRow("divide by zero") << "5 / 0 =" << "0" << 1;
    QTest::newRow("remainder by zero") << "5 % 0 =" << "0" << 1;
    // The divisor is tested after rounding: .4 becomes 0 and raises the same box as a plain zero.
    QTest::newRow("remainder by what rounds to zero") << "5 % . 4 =" << "0" << 1;
    QTest::newRow("inverse of zero") << "0 1/x" << "0" << 1;
    QTest::newRow("exponent notation") << "1 0 0 0 * 1 0 0 0 =" << "1e+06" << 0;
    QTest::newRow("six digits") << "1 / 3 =" << "0.333333" << 0;
    QTest::newRow("exponent entry goes on") << "1 0 0 0 * 1 0 0 0 = * 2 =" << "2e+06" << 0;
    QTest::newRow("root of a negative") << "2 ± sqrt" << "nan" << 0;
    QTest::newRow("complement") << "5 ~" << "-6" << 0;
    QTest::newRow("sine in radians") << "9 0 sin" << "0.893997" << 0;
    QTest::newRow("one point only") << "3 . . 1" << "3.1" << 0;
    QTest::newRow("back") << "1 2 3 back" << "12" << 0;
    QTest::newRow("back to empty") << "5 back" << "" << 0;
    QTest::newRow("empty entry is zero") << "5 back =" << "0" << 0;
    QTest::newRow("a digit after a result clears") << "2 + 3 = 4" << "4" << 0;
    // The digit 4 after a result drops the + as well, so = finds nothing pending and shows 0, as
    // in the "7 =" row.
    QTest::newRow("pending operator gone") << "2 + 3 = 4 =" << "0" << 0;
    // The next + goes on from the result 5, not from its negated form: 5 + 1 = 6.
    QTest::newRow("sign of the result, then on") << "2 + 3 = ± + 1 =" << "6" << 0;
    // The root is taken of the right operand 3, not of the result 5, whose root would be 2.23607.
    QTest::newRow("unary on the right operand") << "2 + 3 = sqrt" << "1.73205" << 0;
    QTest::newRow("pi") << "pi" << "3.14159" << 0;
    QTest::newRow("pi after a result") << "2 + 3 = pi" << "3.14159" << 0;
    QTest::newRow("back after a result clears") << "2 + 3 = back" << "0" << 0;
    QTest::newRow("clear") << "1 2 + 3 clear" << "0" << 0;
    QTest::newRow("clear drops the operator") << "1 2 + clear 3 =" << "0" << 0;
    QTest::newRow("leading zero replaced") << "0 0 7" << "7" << 0;
    QTest::newRow("overflow") << "1 0 ** 9 9 9 =" << "inf" << 0;
    // Integer keys on values beyond 32 bits must not fault.
    QTest::newRow("lowest remainder by -1") << "0 - 1 0 0 0 0 0 0 0 0 0 0 = % 1 ± =" << "0" << 0;
    // -10^10 is below the 32-bit range and reads as the lowest value, -2147483648, whose
    // complement is 2147483647. Wrapping would give 1410065407 instead.
    QTest::newRow("huge complement") << "1 0 ** 1 0 = ± ~" << "2147483647" << 0;
    // Not a number reads as 0, and the complement of 0 is -1.
    QTest::newRow("complement of nan") << "2 ± sqrt ~" << "-1" << 0;
}

void TestCalculator::sequences()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, boxes);
    PromptRecorder prompts;
    Calculator calc;
    press(calc, keys);
    QCOMPARE(display(calc), shown);
    QCOMPARE(prompts.count(), boxes);
    // Only rows that expect a box may look at the last prompt; the others have none recorded.
    if (boxes) {
        QCOMPARE(prompts.last().kind, QPrompt::Critical);
        QCOMPARE(prompts.last().title, QStringLiteral("Error"));
        QCOMPARE(prompts.last().text, QStringLiteral("Division by zero."));
        QCOMPARE(prompts.last().buttons, QPrompt::Buttons(QPrompt::Ok));
    }
}

void TestCalculator::factorialWraps_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("5") << "5 !n" << "120";
    // 13! is 6227020800; less 2^32 = 4294967296 that leaves 1932053504.
    QTest::newRow("13 wraps") << "1 3 !n" << "1932053504";
    QTest::newRow("17 shows signed") << "1 7 !n" << "-288522240";
    // No factor is multiplied in for a negative number, which leaves 1.
    QTest::newRow("negative") << "3 ± !n" << "1";
    QTest::newRow("half rounds up") << "2 . 5 !n" << "6";
    // 33! contains the factor two 16 + 8 + 4 + 2 + 1 = 31 times, so only the top bit of 32
    // survives, the lowest signed value. 34! has 32 such factors and wraps to 0.
    QTest::newRow("33") << "3 3 !n" << "-2147483648";
    QTest::newRow("from 34 on wraps to 0") << "4 0 !n" << "0";
    // 10^12 shows 0 and not 1, so it is not taken for a negative number.
    QTest::newRow("entered beyond 32 bits") << "1 0 0 0 0 0 0 0 0 0 0 0 0 !n" << "0";
}

void TestCalculator::factorialWraps()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    Calculator calc;
    press(calc, keys);
    QCOMPARE(display(calc), shown);
}

void TestCalculator::keyboard_data()
{
    // The two lists run in parallel: modifiers[i] is held while keys[i] is pressed, so both need
    // the same length.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("modifiers");
    QTest::addColumn<QString>("shown");

    const int none = int(Qt::NoModifier);
    const int pad = int(Qt::KeypadModifier);
    const int shift = int(Qt::ShiftModifier);
    QTest::newRow("shifted + is ignored")
        << QList<int> { Qt::Key_1, Qt::Key_Plus, Qt::Key_1 } << QList<int> { none, shift, none }
        << "11";
    QTest::newRow("keypad + and Enter")
        << QList<int> { Qt::Key_1, Qt::Key_Plus, Qt::Key_1, Qt::Key_Enter }
        << QList<int> { pad, pad, pad, pad } << "2";
    QTest::newRow("comma enters the point")
        << QList<int> { Qt::Key_3, Qt::Key_Comma, Qt::Key_5 } << QList<int> { none, none, none }
        << "3.5";
    QTest::newRow("full stop does nothing")
        << QList<int> { Qt::Key_3, Qt::Key_Period, Qt::Key_5 } << QList<int> { none, none, none }
        << "35";
    // 6 × 7 gives 42 at the first Enter, and dividing that by 2 gives 21.
    QTest::newRow("times sign and division sign")
        << QList<int> { Qt::Key_6, Qt::Key_multiply, Qt::Key_7, Qt::Key_Enter, Qt::Key_division,
               Qt::Key_2, Qt::Key_Enter }
        << QList<int> { none, none, none, none, none, none, none } << "21";
    // Backspace turns 42 into 4; Delete then clears the entry together with the pending minus,
    // leaving only the 9.
    QTest::newRow("backspace and delete")
        << QList<int> { Qt::Key_4, Qt::Key_2, Qt::Key_Backspace, Qt::Key_Minus, Qt::Key_Delete,
               Qt::Key_9 }
        << QList<int> { none, none, none, none, none, none } << "9";
    // Had either key worked as =, the display would show 4.
    QTest::newRow("Return and = do nothing")
        << QList<int> { Qt::Key_2, Qt::Key_Asterisk, Qt::Key_2, Qt::Key_Return, Qt::Key_Equal }
        << QList<int> { none, none, none, none, none } << "2";
    QTest::newRow("control keys are ignored")
        << QList<int> { Qt::Key_5, Qt::Key_6 } << QList<int> { none, int(Qt::ControlModifier) }
        << "5";
}

void TestCalculator::keyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, modifiers);
    QFETCH(QString, shown);
    Calculator calc;
    for (int i = 0; i < keys.size(); ++i)
        QTest::keyClick(&calc, Qt::Key(keys[i]), Qt::KeyboardModifiers(modifiers[i]));
    QCOMPARE(display(calc), shown);
}

void TestCalculator::otherKeysStayInTheWindow()
{
    Calculator calc;
    calc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calc, tq::hangMs));
    QTest::keyClick(&calc, Qt::Key_7);
    // Neither Escape nor a letter may close the window or change the entry; the 7 typed before
    // gives the display something to lose.
    QTest::keyClick(&calc, Qt::Key_Escape);
    QTest::keyClick(&calc, Qt::Key_A);
    QVERIFY(calc.isVisible());
    QCOMPARE(display(calc), QStringLiteral("7"));
}

void TestCalculator::copyAndPaste()
{
    Calculator calc;
    press(calc, "1 2 + 3 0 =");
    auto* line = calc.findChild<QLineEdit*>(QStringLiteral("line"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Nothing selected: the clipboard keeps its text.
    QTest::keySequence(&calc, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    line->selectAll();
    QTest::keySequence(&calc, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("42"));

    // The pasted text shows as it is; the entry is its integer reading.
    QGuiApplication::clipboard()->setText(QStringLiteral("17"));
    QTest::keySequence(&calc, QKeySequence::Paste);
    QCOMPARE(display(calc), QStringLiteral("17"));
    // 17 * 2 = 34 shows that the pasted text became the left operand and not just the display.
    press(calc, "* 2 =");
    QCOMPARE(display(calc), QStringLiteral("34"));

    QGuiApplication::clipboard()->setText(QStringLiteral("2.5x"));
    QTest::keySequence(&calc, QKeySequence::Paste);
    QCOMPARE(display(calc), QStringLiteral("2.5x"));
    // A digit after a paste starts a new entry instead of being appended to the pasted text.
    press(calc, "1");
    QCOMPARE(display(calc), QStringLiteral("1"));
}

QTEST_MAIN(TestCalculator)
#include "tst_calculator.moc"
