#pragma once

// What every fuzz target shares: a headless application made once, message
// boxes answered with their default button, and a temporary folder.

#include "foundation/prompt.h"
#include "mugen/startup.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstdio>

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
    app = new QGuiApplication(argc, argv);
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

// The application and the documents' start-up, for targets that read whole
// documents: made on the first input, released at the end of the run. No
// syntax definitions are read: a document's own line kinds are what counts.
struct DocumentsHarness {
    DocumentsHarness()
    {
        startApplication();
        initDocuments(QString());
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

} // namespace fuzz
