#pragma once

// The application the editor runs in. Beside delivering events as any
// QApplication does, it lets one watcher, set by a layer above, see every
// delivery from its start to its end: an application event filter sees
// where a delivery begins, never where it ends. The scripts' rule is that
// watcher (what script code may change depends on the toolkit's work it
// runs in the middle of); this class knows nothing of it.

#include <QApplication>

class QDeliveringApplication : public QApplication
{
public:
    QDeliveringApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The watcher of every delivery: `enter` runs before `event` reaches
    // the filters of `receiver` and answers whether `leave` must run once
    // the delivery is over (also when it unwinds). Null (the default):
    // none. Under any other application nothing is watched.
    using Enter = bool (*)(QObject* receiver, QEvent* event);
    using Leave = void (*)();
    static void watchDeliveries(Enter enter, Leave leave);

    // Asks again for the deferred deletion of `object`, whose earlier one
    // was held back when it came due (a script ran). The toolkit drops a
    // deferred deletion asked of an object that had one delivered before and
    // still awaits other events (it takes the first for still pending):
    // under this application it is posted all the same.
    static void deleteLaterAgain(QObject* object);

protected:
    bool compressEvent(QEvent* event, QObject* receiver, QPostEventList* posted) override;
};
