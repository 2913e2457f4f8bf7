#include "shellfactories.h"

#include "standins.h"

QShellFactories& shellFactories()
{
    static QShellFactories table;
    return table;
}

QShellFactories standInFactories()
{
    QShellFactories f;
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
    return f;
}
