// Opens arbitrary bytes as a project's state file (CNS or ST), as the editor
// does: codec detection, kept bytes, the shipped vocabulary's checks and the
// outline. An unedited save must give the bytes back (with CR LF line ends).
// Then a state controller is typed into the middle and the first line
// deleted; undoing both must give back the text, redoing them the edit, and
// the edit must save and reopen.

#include "fuzzsupport.h"
#include "mugen/proj.h"
#include "text/syntaxeditor.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::DocumentsHarness h;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = fuzz::writeTemp("in.cns", bytes);

    QProject project;
    QSyntaxTextEditor& doc = *project.addStates(QStringLiteral("in.cns"));
    fuzz::require(doc.fromFile(in, 0, false), "a readable file is refused");
    doc.checkErrors();
    fuzz::requireUneditedSave(doc, doc.codecName(), bytes);

    QTextDocument& text = *doc.document();
    const QString before = doc.toString();
    QTextCursor c(text.findBlockByNumber(text.blockCount() / 2));
    c.beginEditBlock();
    c.insertText(
        QStringLiteral("[State 0, fuzz]\ntype = VarSet\ntrigger1 = Time = 0\nv = 1\nvalue = 2\n"));
    c.setPosition(0);
    c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
    const QString edited = doc.toString();
    doc.checkErrors();

    text.undo();
    fuzz::require(doc.toString() == before, "undoing an edit does not give back the text");
    text.redo();
    fuzz::require(doc.toString() == edited, "redoing an edit does not give it back");
    doc.checkErrors();

    QProject other;
    QSyntaxTextEditor& again = *other.addStates(QStringLiteral("edited.cns"));
    if (fuzz::saveAndReopen(doc, again, QStringLiteral("cns")))
        again.checkErrors();
    return 0;
}
