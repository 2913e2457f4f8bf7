// Bounds for the waits of the tests.
//
// A wait in a test guards against a hang; it never measures speed. Every wait
// for a condition, a signal, a window or a process takes `tq::hangMs`, which
// only a hang exceeds, so a machine under load still passes (the test
// framework's own watchdog allows a test function more than that).
//
// A check that something does not happen is made against a witness, never
// against the clock alone: `tq::passTimers(ms)` returns once a timer of `ms`
// started now has fired. The toolkit fires due timers in the order they fall
// due, so every timer that falls due before the witness has fired by then,
// however slow the machine.

#ifndef TQ_TEST_WAITS_H
#define TQ_TEST_WAITS_H

#include <QObject>
#include <QTest>
#include <QTimer>

namespace tq {

inline constexpr int hangMs = 3 * 60 * 1000;

inline bool passTimers(int ms)
{
    QObject witness;
    bool fired = false;
    QTimer::singleShot(ms, &witness, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, hangMs);
}

} // namespace tq

#define TQ_TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, tq::hangMs)
#define TQ_TRY_VERIFY2(expr, text) QTRY_VERIFY2_WITH_TIMEOUT(expr, text, tq::hangMs)
#define TQ_TRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, tq::hangMs)

#endif
