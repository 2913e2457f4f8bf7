// Feeds arbitrary bytes, as the lines of a document, through the MUGEN
// highlighter and checker with the tests' fixture vocabulary, then edits the
// middle of the document and changes the engine version so that the partial
// and whole re-checks run as well.

#include "../text/mugenfixture.h"
#include "fuzzsupport.h"

#include <QTextCursor>

#include <cstddef>
#include <cstdint>

namespace {

struct Harness {
    Harness()
    {
        fuzz::startApplication();
        installFixtureColors();
        loadMugenFixture(props);
        checker = new MugenChecker(&props);
    }

    QMugenSyntaxProperties props;
    MugenChecker* checker = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    MugenChecker& c = *h.checker;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    c.proc->setVersion(QSyntaxProcessor::DefaultVersion);
    c.setText(text);

    QTextCursor cursor(&c.doc);
    cursor.setPosition(c.doc.characterCount() / 2);
    cursor.insertText(QStringLiteral("\n[State 0]\ntype = VarSet\n"));
    c.proc->setVersion(0x1000000);
    return 0;
}
