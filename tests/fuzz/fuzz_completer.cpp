// The completion word lists of the code editor: the bytes are read as
// completer.xml, then every prefix read is typed into an editor followed by a
// space and a letter, so that choosing a model, opening the popup and
// narrowing it run over whatever the file held.

#include "fuzzsupport.h"
#include "texteditors/txteditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

#include <cstddef>
#include <cstdint>

namespace {

void type(QTextEditor& editor, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&editor, &press);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::widgetApplication();
    const QString path = fuzz::tempDir().filePath(QStringLiteral("completer.xml"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QTextEditor editor;
    if (!editor.completerFromFile(path)) {
        if (!editor.completionPrefixes().isEmpty())
            std::abort(); // a refused file leaves no models behind
        return 0;
    }
    editor.resize(300, 200);
    int typed = 0;
    for (const QString& prefix : editor.completionPrefixes()) {
        if (!editor.completionModel(prefix))
            std::abort();
        if (++typed > 8)
            break;
        editor.clear();
        type(editor, prefix.left(40) + QStringLiteral(" a"));
        editor.completer()->popup()->hide();
    }
    return 0;
}
