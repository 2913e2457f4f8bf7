#pragma once

// What every fuzz target shares: a headless application made once, message
// boxes answered with their default button, a temporary folder, and a
// -timeout that holds whatever threads the code under test starts.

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

#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace fuzz {

// libFuzzer's -timeout is a process-wide SIGALRM from an interval timer of
// timeout/2+1 seconds, and its handler acts only on the fuzzing thread: on any
// other it returns, and that alarm is spent. The kernel gives a process-wide
// signal to the first thread that looks for one, and the thread pool, the
// toolkit and libFuzzer itself run threads that do not block SIGALRM: one that
// starts, or changes its signal mask, while the alarm waits for the fuzzing
// thread takes it. A hung input can so miss alarm after alarm while helper
// threads come and go. Even an alarm that lands looks at whole seconds only
// every timeout/2+1 seconds, so an input runs up to half as long again as the
// timeout before it is stopped.
//
// So a thread of the harness, every signal blocked in it (it never takes a
// process-wide one), sends SIGALRM every second to the fuzzing thread alone:
// a signal sent to one thread waits for that thread and no other takes it.
// libFuzzer's own handler decides as always: outside an input it does
// nothing; inside one it compares the time the input has run with -timeout
// and, past it, writes the input out and stops the run, within a second of
// the timeout. That holds whatever threads start later, which blocking the
// alarm in every other thread could not promise (a thread takes its mask from
// whichever thread made it). Without a handler (-timeout=0, or a program that
// is no fuzzer) no thread starts: the signal would end the process. Each
// process of -fork or -jobs runs its inputs on its main thread and starts its
// own. The signal interrupts a slow system call of the fuzzing thread as the
// timer's did, only more often; a signal a second costs nothing measurable.
// The thread's code is kept out of the coverage, which would otherwise grow
// with the time an input runs.
#if defined(__clang__)
#define TQ_FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define TQ_FUZZ_NO_COVERAGE
#endif

TQ_FUZZ_NO_COVERAGE inline void* alarmEverySecond(void* fuzzingThread)
{
    const pthread_t fuzzing = *static_cast<const pthread_t*>(fuzzingThread);
    const timespec second = { 1, 0 };
    for (;;) {
        nanosleep(&second, nullptr);
        pthread_kill(fuzzing, SIGALRM);
    }
    return nullptr;
}

// Started from the fuzzing thread, once; the application's start calls it.
TQ_FUZZ_NO_COVERAGE inline void watchTimeouts()
{
    static pthread_t fuzzing;
    static bool started = false;
    if (started)
        return;
    started = true;
    struct sigaction alarm = {};
    if (sigaction(SIGALRM, nullptr, &alarm) != 0)
        return;
    if ((alarm.sa_flags & SA_SIGINFO) == 0
        && (alarm.sa_handler == SIG_DFL || alarm.sa_handler == SIG_IGN))
        return;
    fuzzing = pthread_self();
    // A new thread starts with the mask of the thread that made it.
    sigset_t all, kept;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &kept);
    pthread_t watcher;
    if (pthread_create(&watcher, nullptr, &alarmEverySecond, &fuzzing) == 0)
        pthread_detach(watcher);
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
}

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
    watchTimeouts();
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
