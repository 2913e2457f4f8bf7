#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class Calculator;
}
class QAbstractButton;

// A small pocket calculator in a tool window of its own: floating-point
// values with a few 32-bit integer operators, from its buttons or the
// keyboard. It talks to nothing but its display and, on request, the
// clipboard.
class Calculator : public QDialog
{
    Q_OBJECT
public:
    explicit Calculator(QWidget* parent = nullptr);
    ~Calculator() override;


public slots:
    void retranslate();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void num_clicked();
    void on_dot_clicked();
    void on_pi_clicked();
    void on_back_clicked();
    void on_clear_clicked();
    void twoop_clicked();
    void unary_clicked();
    void on_equal_clicked();

private:
    void divByZero();
    bool hasResult() const { return !resultText.isNull(); }
    void showText(const QString& text);
    QString shown() const;
    QAbstractButton* buttonForKey(int key) const;

    double firstOperand = 0;
    Ui::Calculator* form;
    QString pendingOperator;
    // Null while no result of "=" is shown.
    QString resultText;
    QString entryText;
};

// n! in unsigned 32-bit arithmetic that wraps (0 from 34 on); 1 for n up to 1.
quint32 factorial(int n);
