#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QSyntaxTextEditor;
class QTextEditor;
class QVBoxLayout;

// "Edit animation as text": one animation's AIR text in a code editor of its
// own, handed back whole on Apply. The document serves the highlighting only;
// what the text means is the receiver's business.
class AnimEditTxt : public QDialog
{
    Q_OBJECT
public:
    // Built hidden, with an empty document.
    explicit AnimEditTxt(QWidget* parent = nullptr);
    ~AnimEditTxt() override;

    // Replaces the whole text and forgets the edits made so far; emits
    // nothing.
    void setText(const QString& text);
    void retranslate();

    QTextEditor* editor() const { return textEditor; }
    QSyntaxTextEditor* document() const { return doc; }

signals:
    void updateFromText(QString text);

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    QVBoxLayout* vbox;
    QPushButton* applyButton;
    QPushButton* closeButton;
    QSyntaxTextEditor* doc;
    QTextEditor* textEditor;
};
