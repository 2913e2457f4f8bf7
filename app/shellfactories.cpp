/*
 * Supplies the table of functions that make the upper layers' windows and tools, and a ready set
 * of inert ones. shellFactories() hands every caller the same table by reference, so an entry set
 * once holds for the whole program. standInFactories() builds a new table on each call and leaves
 * the shared one alone.
 */
#include "shellfactories.h"

#include "standins.h"

#include "foundation/prompt.h"
#include "foundation/trunit.h"

#include <QCoreApplication>

#include <stdexcept>

void QThrowScriptStandIn::fromFile(const QString&)
{
    throw std::runtime_error("No script host");
}

QString QThrowScriptStandIn::makeThrow(const ThrowInfo&)
{
    throw std::runtime_error("No script host");
}

QShellFactories& shellFactories()
{
    // Built on the first call, so it can be used during static initialisation too.
    static QShellFactories table;
    return table;
}

QShellFactories standInFactories()
{
    QShellFactories f;
    // The entries are plain function pointers, so these lambdas cannot capture anything.
    f.quickFind = [](QWidget* parent) -> QWidget* { return new QQuickFindStandIn(parent); };
    f.findDialog = [](QWidget* parent) -> QWidget* { return new QFindDialogStandIn(parent); };
    f.calculator = [](QWidget* parent) -> QWidget* { return new QCalculatorStandIn(parent); };
    f.clipboardDialog = [](QWidget* parent) -> QWidget* { return new QClipDialogStandIn(parent); };
    f.errorDialog = [](QWidget* parent) -> QWidget* { return new QErrorDialogStandIn(parent); };
    f.toolScript = []() -> QToolScriptHost* { return new QToolScriptStandIn; };
    f.scriptEditor = [](QWidget*) -> QWidget* { return nullptr; };
    f.palFX = [](QWidget*, QSprites*, const QString&) -> std::optional<QPalFXValues> {
        return std::nullopt;
    };
    f.offset = [](QWidget*, QProject*) { };
    // Titled like the menu entry that starts it (text 217).
    f.throwCreator = [](QWidget* parent, QProject*) -> std::optional<ThrowInfo> {
        QPrompt::information(parent, QTranslationUnit::trText(217),
            QCoreApplication::translate("QShellFactories", "This tool is not available."));
        return std::nullopt;
    };
    f.throwScript = []() -> QThrowScriptHost* { return new QThrowScriptStandIn; };
    return f;
}
