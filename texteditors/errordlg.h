#pragma once

#include "foundation/proj_types.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class ErrorDlg;
}
class QMessageList;
class QModelIndex;

// The window "Issues": the problem messages of the current project. A
// double click asks for the message's place; the window touches no document.
class ErrorDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ErrorDlg(QWidget* parent = nullptr);
    ~ErrorDlg() override;

signals:
    void navigateTo(QProjectFileType file, int fileIndex, int index, int line);

public slots:
    // The list shown (not owned); null shows nothing.
    void setMessages(QMessageList* list);
    void retranslate();
    void dblClick(const QModelIndex& index);

private:
    Ui::ErrorDlg* form;
    // A project's list goes with its project, which may close first.
    QPointer<QMessageList> m_list;
};
