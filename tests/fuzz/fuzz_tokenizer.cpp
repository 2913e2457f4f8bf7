// The tokenizer of the engine's text formats, driven the way the readers use
// it: tokens with their values, and skipping to the end of a line or to a
// stop character. The first byte picks the mix of calls and whether the rest
// is read as UTF-8 or Latin-1.

#include "fuzzsupport.h"

#include "foundation/tokenizer.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No application here: the timeout is watched all the same.
    fuzz::watchTimeouts();
    if (size == 0)
        return 0;
    const uchar script = data[0];
    const char* text = reinterpret_cast<const char*>(data) + 1;
    const qsizetype length = qsizetype(size - 1);
    const QString source
        = script & 1 ? QString::fromUtf8(text, length) : QString::fromLatin1(text, length);

    QTokenizer tok(source);
    int line = tok.getLine();
    QString skipped;
    int callsAtEnd = 0;
    for (unsigned step = 0;; ++step) {
        int token;
        switch ((script >> (1 + step % 6)) & 3) {
        case 0:
        case 1:
            token = tok.getToken();
            break;
        case 2:
            token = step % 2 ? tok.nextLine() : tok.skipLine(QLatin1Char(']'));
            break;
        default:
            token = tok.skipLine(skipped, QLatin1Char('='));
            break;
        }
        if (token == tokInteger || token == tokFloat || token == tokIdentifier) {
            (void)tok.getTokenInt();
            fuzz::require(std::isfinite(tok.getTokenFloat()), "a token reads as no finite number");
        }
        fuzz::require(tok.getTokenString().size() <= 512, "a token outgrows its buffer");
        fuzz::require(tok.getLine() >= line, "the line number went back");
        line = tok.getLine();
        (void)tok.collectedComment.size();
        if (tok.hasComment())
            (void)tok.getComment();
        // Every call reads at least one character until the end is reached,
        // so there can be no more calls than characters, plus the few that
        // find the end.
        if (tok.isAtEnd() && (token == tokEnd || ++callsAtEnd > 4))
            break;
        fuzz::require(step <= unsigned(source.size()) + 8, "the tokenizer stopped moving");
    }
    return 0;
}
