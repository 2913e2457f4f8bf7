/*
 * Shows a fixed-size dialog around a highlighted code editor, filled with the given text and left
 * to the caller to read back.
 */
#include "texteditors/sctrledit.h"

#include "text/mugensyntax.h"
#include "text/syntaxeditor.h"
#include "texteditors/txteditor.h"

#include <QPushButton>

SCtrlEdit::SCtrlEdit(QWidget* parent, const QString& text)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SCtrlEdit"));
    setWindowTitle(tr("State controller"));
    setFixedSize(393, 342);

    editor = new QTextEditor(this);
    editor->setObjectName(QStringLiteral("editor"));
    editor->setGeometry(10, 10, 371, 291);
    pushButton_2 = new QPushButton(tr("OK"), this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setGeometry(230, 310, 75, 23);
    pushButton = new QPushButton(tr("Cancel"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(310, 310, 75, 23);

    // Without the first properties entry no processor is made and the text stays unhighlighted.
    // The cast is unchecked, so that entry must be the MUGEN one.
    if (auto* props = static_cast<QMugenSyntaxProperties*>(QSyntaxTextEditor::properties[0]))
        m_processor = new QMugenSyntaxProcessor(editor->document(), props, false);
    editor->setPlainText(text);
    // Slots are matched by object name, so renaming a button or its slot disconnects it.
    QMetaObject::connectSlotsByName(this);
}

SCtrlEdit::~SCtrlEdit()
{
    // Deleted here while the editor, a child destroyed later, still exists.
    delete m_processor;
}

QString SCtrlEdit::text() const
{
    return editor->toPlainText();
}

void SCtrlEdit::on_pushButton_2_clicked()
{
    accept();
}

void SCtrlEdit::on_pushButton_clicked()
{
    reject();
}
