#pragma once

// The application the editor runs in. Beside delivering events as any
// QApplication does, it knows which windows the toolkit is in the middle of
// work on: code the toolkit runs from there (a script's handler of a signal
// the toolkit emits as it lays a window out, shows or resizes it) must not
// change where that window's widgets live, since the toolkit goes on with
// what it held once that code returns.

#include <QApplication>
#include <QList>
#include <QPointer>

#include <vector>

class QDeliveringApplication : public QApplication
{
public:
    QDeliveringApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The windows of the receivers of the events being delivered now, each
    // once, but for events the event loop delivers to run code (a timer, a
    // posted call, a deferred deletion, the user's input from the window
    // system): the toolkit works on the others' windows as it handles them.
    // Empty under any other application.
    static QList<const QWidget*> windowsWorkedOn();

    // The user's input as the window system delivers it (mouse, keys,
    // wheel, touch, tablet, drag and drop, context menu): code it runs
    // rearranges windows as a tool's button does.
    static bool isUserInput(const QEvent* event);
    // Delivered by the event loop to run code (a timer, a posted call, a
    // deferred deletion) or the user's input: not the toolkit's own work on
    // the receiver.
    static bool runsCode(const QEvent* event);

    // Asks again for the deferred deletion of `object`, whose earlier one
    // was held back when it came due (a script ran). The toolkit drops a
    // deferred deletion asked of an object that had one delivered before and
    // still awaits other events (it takes the first for still pending):
    // under this application it is posted all the same.
    static void deleteLaterAgain(QObject* object);

protected:
    bool compressEvent(QEvent* event, QObject* receiver, QPostEventList* posted) override;

private:
    // Guarded: code the delivery runs may delete the window, and a script
    // call made after that asks for it.
    struct Delivery {
        QPointer<const QWidget> window;
        QPointer<const QObject> surface; // a platform window's, matched to its widget when asked
    };
    static std::vector<Delivery>& deliveries();
};
