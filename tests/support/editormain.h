#pragma once

// QTEST_MAIN with the application the editor runs in (QDeliveringApplication)
// in place of a plain QApplication: what script code may change depends on
// the events that application is delivering.

#include "foundation/deliveries.h"

#include <QTest>

#define TQ_EDITOR_TEST_MAIN(TestObject)                                                            \
    QTEST_MAIN_WRAPPER(TestObject, QDeliveringApplication app(argc, argv);                        \
                       app.setAttribute(Qt::AA_Use96Dpi, true);)
