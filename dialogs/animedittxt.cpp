/*
 * Wraps a code editor in a small window and passes its text in and out. setText loads the
 * document, and Apply emits the whole plain text through updateFromText while the window stays
 * open for further edits. The editor is only a view on a document held separately, so the two are
 * created together and freed in a fixed order.
 */
#include "dialogs/animedittxt.h"

#include "foundation/proj_types.h"
#include "text/syntaxeditor.h"
#include "texteditors/txteditor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

AnimEditTxt::AnimEditTxt(QWidget* parent)
    : QDialog(parent)
{
    resize(393, 342);
    vbox = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addStretch();
    applyButton = new QPushButton(this);
    // The object names bind the buttons to the on_..._clicked slots, so they must be set before
    // connectSlotsByName runs at the end.
    applyButton->setObjectName(QStringLiteral("pushButton_2"));
    row->addWidget(applyButton);
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("pushButton"));
    row->addWidget(closeButton);
    vbox->addLayout(row);
    retranslate();

    // No project, AIR, no re-analysis of changed lines, version 1.1, no
    // outline: the document only colours the text.
    doc = new QSyntaxTextEditor(nullptr, QProjectFileAir, false, 0x01010000, false);
    textEditor = new QTextEditor(this);
    textEditor->setWordWrapMode(QTextOption::NoWrap);
    textEditor->setDocument(doc->document());
    // Index 0 puts the editor above the button row, which is already in the layout.
    vbox->insertWidget(0, textEditor);
    QMetaObject::connectSlotsByName(this);
}

AnimEditTxt::~AnimEditTxt()
{
    // The editor goes first: it must not outlive the document it shows.
    delete textEditor;
    delete doc;
}

void AnimEditTxt::setText(const QString& text)
{
    QTextDocument* d = doc->document();
    d->setPlainText(text);
    d->clearUndoRedoStacks();
}

void AnimEditTxt::retranslate()
{
    setWindowTitle(tr("Edit animation as text"));
    applyButton->setText(tr("Apply"));
    closeButton->setText(tr("Close"));
}

void AnimEditTxt::on_pushButton_2_clicked()
{
    emit updateFromText(doc->document()->toPlainText());
}

void AnimEditTxt::on_pushButton_clicked()
{
    reject();
}
