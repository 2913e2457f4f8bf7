#pragma once

// What every fuzz target shares: a headless application made once, message
// boxes answered with their default button, and a temporary folder.

#include "foundation/deliveries.h"
#include "foundation/prompt.h"
#include "foundation/txtutils.h"
#include "mugen/startup.h"

#include <QByteArray>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Answers every box at once, as a user pressing Enter would.
class DefaultAnswers : public QPrompt
{
public:
    Button ask(Kind, QWidget*, const QString&, const QString&, Buttons buttons,
        Button defaultButton) override
    {
        if (defaultButton != NoButton)
            return defaultButton;
        return buttons.testFlag(Ok) ? Ok : (buttons.testFlag(No) ? No : Cancel);
    }
};

// Made on the first input and kept for the whole run.
inline void startApplication()
{
    static QGuiApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    // A target that needs widgets makes its QApplication first.
    app = QCoreApplication::instance()
        ? qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        : new QGuiApplication(argc, argv);
    // The codec list the documents name their codec by, as the editor's
    // start-up makes it.
    initCodecs();
    static DefaultAnswers answers;
    QPrompt::install(&answers);
    // Readers report malformed input through warnings; thousands of inputs a
    // second would drown the fuzzer's own report.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "fatal: %s\n", qPrintable(text));
            std::abort();
        }
    });
}

// The editor's application, whose every delivery a target may watch:
// `enter` runs before the event reaches the receiver's filters, `leave` once
// its delivery is over (also when it unwinds).
class WatchedApplication : public QDeliveringApplication
{
public:
    using QDeliveringApplication::QDeliveringApplication;

    static inline void (*enter)(QObject* receiver, QEvent* event) = nullptr;
    static inline void (*leave)() = nullptr;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!enter)
            return QDeliveringApplication::notify(receiver, event);
        enter(receiver, event);
        struct Leave {
            ~Leave()
            {
                if (leave)
                    leave();
            }
        } leaving;
        return QDeliveringApplication::notify(receiver, event);
    }
};

// The same for a target that needs widgets: a QApplication, made first.
inline QApplication* widgetApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new WatchedApplication(argc, argv);
    startApplication();
    return app;
}

// The shipped run-time data (vocabularies, presets, language packs...).
inline QString dataDir()
{
    return QStringLiteral(TQ_SOURCE_DIR "/data");
}

// The application and the documents' start-up with the shipped syntax
// definitions, as the editor starts: made on the first input, released at the
// end of the run.
struct DocumentsHarness {
    DocumentsHarness()
    {
        startApplication();
        initDocuments(dataDir());
    }
    ~DocumentsHarness() { releaseDocuments(); }
};

inline const QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

inline QString writeTemp(const QString& name, const QByteArray& bytes)
{
    const QString path = tempDir().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort(); // the harness itself failed, not the code under test
    return path;
}

// A broken promise of the code under test: stops the run with the input.
inline void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort(); // the harness itself failed
    return f.readAll();
}

// The bytes a text file has once saved: every line end (CR LF, LF, a lone CR)
// written as CR LF. Only right for codecs whose line ends are single bytes.
inline QByteArray crlfLineEnds(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// UTF-16 and UTF-32 write a line end in two or four bytes.
inline bool wideCodec(const QString& name)
{
    return name.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("UTF-32"), Qt::CaseInsensitive);
}

// What a user does with a text file, for the document targets. `Doc` is the
// document the editor opens the file through (a text document, the animation
// list, the commands, the definitions); `text` is its text document.
//
// An unedited save must give back the file's bytes with CR LF line ends. A
// saved edit must reopen, and saving the reopened file unedited must give back
// the same bytes again.
template<typename Doc>
void requireUneditedSave(Doc& doc, const QString& codecName, const QByteArray& input)
{
    const QString out = tempDir().filePath(QStringLiteral("unedited"));
    require(doc.toFile(out, false, true), "an unedited document cannot be saved");
    if (!wideCodec(codecName))
        require(readFile(out) == crlfLineEnds(input), "an unedited save changes the bytes");
}

// Saves the edited `doc` and opens the file in `again`; false when the edit
// holds a character the document's codec cannot write (the save refuses it
// with a message, as it should).
template<typename Doc> bool saveAndReopen(Doc& doc, Doc& again, const QString& suffix)
{
    const QString out = tempDir().filePath(QStringLiteral("edited.") + suffix);
    if (!doc.toFile(out, false, true))
        return false;
    const QByteArray saved = readFile(out);
    require(again.fromFile(out, 0, false), "a saved file does not reopen");
    const QString twice = tempDir().filePath(QStringLiteral("twice.") + suffix);
    require(again.toFile(twice, false, true), "a reopened document cannot be saved");
    require(readFile(twice) == saved, "a reopened file saves other bytes");
    return true;
}

} // namespace fuzz
