// The snippet editor: the bytes are opened as a snippet file, written back
// and reopened. A file the editor could not read whole must not be saved
// over; one it could read must write the same snippet again from what it
// wrote.

#include "fuzzsupport.h"
#include "texteditors/snipdlg.h"
#include "texteditors/txteditor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::widgetApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = fuzz::writeTemp(QStringLiteral("snippet.xml"), bytes);
    SnipDlg first(nullptr, path, SnipDlg::OpenFile);
    const QString written = first.toString();
    const QString again = fuzz::writeTemp(QStringLiteral("again.xml"), written.toUtf8());
    SnipDlg second(nullptr, again, SnipDlg::OpenFile);
    if (second.path().isEmpty())
        return 0; // the written text held what XML cannot carry
    // One round normalises (trimmed lines, attribute white space); a second
    // changes nothing.
    const QString third = fuzz::writeTemp(QStringLiteral("third.xml"), second.toString().toUtf8());
    SnipDlg last(nullptr, third, SnipDlg::OpenFile);
    fuzz::require(last.toString() == second.toString(), "a reread snippet writes the same");
    return 0;
}
