#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QSyntaxProcessor;
class QTextEditor;

// "State controller": edits the text of one state-controller template in a
// code editor with MUGEN highlighting (no error marks). The caller applies
// the editor options and reads the editor's text after an accept.
class SCtrlEdit : public QDialog
{
    Q_OBJECT
public:
    SCtrlEdit(QWidget* parent, const QString& text);
    ~SCtrlEdit() override;

    QString text() const;

    QTextEditor* editor = nullptr;
    QPushButton* pushButton_2 = nullptr;
    QPushButton* pushButton = nullptr;

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    QSyntaxProcessor* m_processor = nullptr;
};
