// Feeds arbitrary bytes through the reading of a document's file and the Lua
// highlighter: the bytes are decoded as UTF-8 keeping what does not decode,
// which must give back exactly those bytes; the text is then highlighted,
// its language detected, and a long comment opened and closed in its middle
// so that the line states carried from line to line change.

#include "fuzzsupport.h"

#include "text/doccodec.h"
#include "text/doclayout.h"
#include "text/luasyntax.h"
#include "text/syncolors.h"
#include "text/syntaxeditor.h"

#include <QTextCodec>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const char* const names = "<syntax><function name=\"print\"/><function name=\"string\"/>"
                          "<class name=\"Widget\"/></syntax>";

struct Harness {
    Harness()
    {
        fuzz::startApplication();
        static QSyntaxColors colors;
        synColors = &colors;
        QTemporaryDir dir;
        QFile f(dir.filePath("syntax_lua.xml"));
        if (f.open(QIODevice::WriteOnly) && f.write(names) > 0) {
            f.close();
            props.fromFile(f.fileName());
        }
        doc.setDocumentLayout(new QTextDocLayout(&doc));
        new QLuaSyntaxProcessor(&doc, &props); // owned by the document
        utf8 = QTextCodec::codecForName("UTF-8");
        // The first layout loads the fonts, whose library keeps caches for
        // the life of the process: do it before the inputs are watched.
        doc.setPlainText(QStringLiteral("local x = 1 -- warm up"));
        doc.documentLayout()->documentSize();
    }

    QLuaSyntaxProperties props;
    QTextDocument doc;
    QTextCodec* utf8 = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    bool bom = false;
    const QString text = DocCodec::decode(bytes, h.utf8, &bom);
    QByteArray back;
    if (!DocCodec::encode(text, h.utf8, true, &back, nullptr))
        std::abort(); // every decoded character and kept byte can be written
    if (bom)
        back.prepend("\xEF\xBB\xBF");
    if (back != bytes)
        std::abort(); // a byte was lost or changed

    QSyntaxTextEditor::detectLanguage(text);
    h.doc.setPlainText(text);
    QTextCursor cursor(&h.doc);
    cursor.setPosition(h.doc.characterCount() / 2);
    cursor.insertText(QStringLiteral("--[==[\n"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("]==] x = [[\n"));
    return 0;
}
