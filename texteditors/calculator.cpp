/*
 * Works out one pending operation at a time. The digit, dot and pi keys build entryText, an
 * operator key moves that entry into firstOperand and starts a new one, and "=" combines the two
 * into resultText. Entry and result are kept as text, so a value that went through format() goes
 * on in its rounded form. hasResult() tells a finished calculation from one still being typed, and
 * most slots branch on it. The keyboard clicks the matching button, so both ways of input share
 * one path.
 */
#include "calculator.h"

#include "ui_calculator.h"

#include "foundation/prompt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <cmath>
#include <limits>

namespace {

double value(const QString& text)
{
    return text.toDouble(); // no number, or empty: 0
}

// Six significant digits, so 1234567 becomes 1.23457e+06. The text is parsed again for the next
// step and the rounding carries on: 1 / 3 gives 0.333333, and that times 3 gives 0.999999.
QString format(double x)
{
    return QString::number(x, 'g', 6);
}

// Halves go up (2.5 to 3, -2.5 to -2). Values beyond 32 bits are held at
// its ends and not-a-number gives 0, so the integer keys never fault.
qint32 roundInt(double x)
{
    const double r = std::floor(x + 0.5);
    if (std::isnan(r))
        return 0;
    // The ends are tested while the value is still a double: converting one outside the range to
    // qint32 is undefined behaviour.
    if (r <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (r >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(r);
}

} // namespace

// 34! holds 17 + 8 + 4 + 2 + 1 = 32 factors of 2 and so is 0 in 32 bits; 33! holds 31 and is not.
quint32 factorial(int n)
{
    // From 34 on the product holds 2 to the 32nd power: it wraps to 0, and
    // a loop to a huge n would take seconds.
    if (n >= 34)
        return 0;
    quint32 r = 1;
    for (int i = 2; i <= n; ++i)
        r *= quint32(i);
    return r;
}

Calculator::Calculator(QWidget* parent) : QDialog(parent), form(new Ui::Calculator)
{
    // Must come first: it creates the buttons used below and connects slots such as on_dot_clicked
    // by object name. The three groups below share one slot each, which finds its button through
    // sender().
    form->setupUi(this);
    resize(sizeHint());
    for (QAbstractButton* b : { form->zero, form->one, form->two, form->tree, form->four,
             form->five, form->six, form->seven, form->eight, form->nine })
        connect(b, &QAbstractButton::clicked, this, &Calculator::num_clicked);
    for (QAbstractButton* b : { form->add, form->sub, form->mul, form->div, form->mod, form->exp,
             form->band, form->bor, form->bxor })
        connect(b, &QAbstractButton::clicked, this, &Calculator::twoop_clicked);
    for (QAbstractButton* b : { form->sign, form->onex, form->sqrt, form->fact, form->sin,
             form->cos, form->tan, form->bnot })
        connect(b, &QAbstractButton::clicked, this, &Calculator::unary_clicked);
    on_clear_clicked();
}

Calculator::~Calculator()
{
    delete form;
}

// The digit and operator captions are left alone because they are data: num_clicked() appends them
// to the entry and on_equal_clicked() compares them.
void Calculator::retranslate()
{
    setWindowTitle(tr("Calculator"));
    form->clear->setText(tr("clear"));
    form->back->setText(tr("back"));
}

void Calculator::divByZero()
{
    QPrompt::critical(this, tr("Error"), tr("Division by zero."), QPrompt::Ok);
}

void Calculator::showText(const QString& text)
{
    form->line->setText(text);
}

QString Calculator::shown() const
{
    return form->line->text();
}

void Calculator::on_clear_clicked()
{
    pendingOperator.clear();
    entryText = QStringLiteral("0");
    showText(entryText);
    // Null and not merely empty, as hasResult() tests isNull().
    resultText = QString();
}

void Calculator::num_clicked()
{
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button)
        return;
    if (hasResult())
        on_clear_clicked();
    // A lone 0 is replaced, so 0 then 7 reads 7 and not 07; after a dot the entry is "0." and
    // grows.
    if (entryText == QLatin1String("0"))
        entryText = button->text();
    else
        entryText += button->text();
    showText(entryText);
}

void Calculator::on_dot_clicked()
{
    if (hasResult())
        on_clear_clicked();
    if (entryText.contains(QLatin1Char('.')))
        return;
    entryText += QLatin1Char('.');
    showText(entryText);
}

void Calculator::on_pi_clicked()
{
    if (hasResult())
        on_clear_clicked();
    entryText = format(M_PI);
    showText(entryText);
}

void Calculator::on_back_clicked()
{
    if (hasResult()) {
        on_clear_clicked();
        return;
    }
    // May leave the entry empty; value() reads that as 0 and the next digit extends it.
    entryText.chop(1);
    showText(entryText);
}

void Calculator::twoop_clicked()
{
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button)
        return;
    // Carries a result into the next calculation: after 2 + 3 = the keys * 4 = give 20.
    if (hasResult())
        entryText = resultText;
    firstOperand = value(entryText);
    // "&&" is how a button shows one ampersand.
    pendingOperator = button == form->band ? QStringLiteral("&") : button->text();
    entryText = QStringLiteral("0");
    showText(entryText);
    resultText = QString();
}

// After 2 + 3 = the result is 5 and entryText still holds 3, so a second "=" computes 5 + 3 = 8.
// The entry must therefore stay unchanged here.
void Calculator::on_equal_clicked()
{
    double b;
    if (hasResult()) {
        // A repeated "=" applies the same operation and operand to the result.
        b = value(entryText);
        firstOperand = value(shown());
    } else {
        b = value(shown());
    }
    const double a = firstOperand;
    const QString& op = pendingOperator;
    // Also the result shown after a division by zero, once the message is closed.
    double r = 0;
    if (op == QLatin1String("+")) {
        r = a + b;
    } else if (op == QLatin1String("-")) {
        r = a - b;
    } else if (op == QLatin1String("*")) {
        r = a * b;
    } else if (op == QLatin1String("/")) {
        if (b == 0)
            divByZero();
        else
            r = a / b;
    } else if (op == QLatin1String("%")) {
        // Both sides are rounded first, so 7.5 % 2 is 8 % 2 = 0. The remainder takes the sign of
        // the left side: -7 % 3 is -1.
        const qint32 i = roundInt(a);
        const qint32 j = roundInt(b);
        if (j == 0)
            divByZero();
        else
            // The lowest value by -1 overflows (and traps on this hardware).
            r = j == -1 ? 0 : i % j;
    } else if (op == QLatin1String("**")) {
        r = std::pow(a, b);
    } else if (op == QLatin1String("&")) {
        r = roundInt(a) & roundInt(b);
    } else if (op == QLatin1String("|")) {
        r = roundInt(a) | roundInt(b);
    } else if (op == QLatin1String("^")) {
        r = roundInt(a) ^ roundInt(b);
    }
    resultText = format(r);
    showText(resultText);
}

void Calculator::unary_clicked()
{
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button)
        return;
    const QString e0 = entryText;
    const double v = value(entryText);
    if (button == form->sign) {
        // The shown value, a result included, not the entry.
        entryText = format(-value(shown()));
    } else if (button == form->onex) {
        if (v == 0)
            divByZero();
        else
            entryText = format(1 / v);
    } else if (button == form->sqrt) {
        entryText = format(std::sqrt(v));
    } else if (button == form->fact) {
        // The unsigned product is shown as a signed number and can turn negative: 17! wraps to
        // 4006445056 and shows as -288522240.
        entryText = QString::number(qint32(factorial(roundInt(v))));
    } else if (button == form->sin) {
        entryText = format(std::sin(v));
    } else if (button == form->cos) {
        entryText = format(std::cos(v));
    } else if (button == form->tan) {
        entryText = format(std::tan(v));
    } else if (button == form->bnot) {
        entryText = QString::number(~roundInt(v));
    }
    if (hasResult()) {
        pendingOperator.clear();
        if (shown() == e0)
            resultText = QString();
    }
    showText(entryText);
}

// Null for a key without a button. The comma types the decimal point, and the keypad's Enter is
// "=" while Return is not listed.
QAbstractButton* Calculator::buttonForKey(int key) const
{
    switch (key) {
    case Qt::Key_0: return form->zero;
    case Qt::Key_1: return form->one;
    case Qt::Key_2: return form->two;
    case Qt::Key_3: return form->tree;
    case Qt::Key_4: return form->four;
    case Qt::Key_5: return form->five;
    case Qt::Key_6: return form->six;
    case Qt::Key_7: return form->seven;
    case Qt::Key_8: return form->eight;
    case Qt::Key_9: return form->nine;
    case Qt::Key_Comma: return form->dot;
    case Qt::Key_Plus: return form->add;
    case Qt::Key_Minus: return form->sub;
    case Qt::Key_Asterisk:
    case Qt::Key_multiply: return form->mul;
    case Qt::Key_Slash:
    case Qt::Key_division: return form->div;
    case Qt::Key_Backspace: return form->back;
    case Qt::Key_Delete: return form->clear;
    case Qt::Key_Enter: return form->equal;
    default: return nullptr;
    }
}

void Calculator::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        const QString selected = form->line->selectedText();
        if (!selected.isEmpty())
            QGuiApplication::clipboard()->setText(selected);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        // Clearing comes first, since it would overwrite the pasted text on the display; it also
        // drops a pending operator and a result.
        on_clear_clicked();
        showText(QGuiApplication::clipboard()->text());
        entryText = QString::number(shown().toInt());
        return;
    }
    // Every other key stays here: Escape must not close the window, nor
    // Return press a button.
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Keypad keys arrive with KeypadModifier set; a key pressed with Shift, Ctrl or Alt is
    // dropped.
    if (mods != Qt::NoModifier && mods != Qt::KeypadModifier)
        return;
    if (QAbstractButton* b = buttonForKey(event->key()))
        b->click();
}
