// Feeds arbitrary bytes, decoded as a document's file is (codec detection,
// kept bytes), through the MUGEN highlighter and checker with the shipped
// vocabulary, then edits the middle of the document and changes the engine
// version so that the partial and whole re-checks run as well.

#include "../text/mugenfixture.h"
#include "fuzzsupport.h"
#include "text/doccodec.h"

#include <QTextCursor>

#include <cstddef>
#include <cstdint>

namespace {

struct Harness {
    Harness()
    {
        fuzz::startApplication();
        installFixtureColors();
        fuzz::require(props.fromFile(fuzz::dataDir() + QStringLiteral("/syntax_mugen.xml")),
            "the shipped vocabulary cannot be read");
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
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool bom = false;
    const QString text = DocCodec::decode(bytes, getCodec(bytes, 0), &bom);
    c.proc->setVersion(QSyntaxProcessor::DefaultVersion);
    c.setText(text);

    QTextCursor cursor(&c.doc);
    cursor.setPosition(c.doc.characterCount() / 2);
    cursor.insertText(QStringLiteral("\n[State 0]\ntype = VarSet\n"));
    c.proc->setVersion(0x1000000);
    return 0;
}
