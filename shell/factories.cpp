/*
 * Fills the controller's table with functions that open the real dialogs, tools and script hosts,
 * which spares the controller their headers. The version question for saving sprites is a separate
 * function that main() installs as a hook.
 */
#include "shell/factories.h"

#include "dialogs/editdlgs.h"
#include "dialogs/statetools.h"
#include "scripting/script.h"
#include "scripting/scripted.h"
#include "texteditors/calculator.h"
#include "texteditors/clipdlg.h"
#include "texteditors/errordlg.h"
#include "texteditors/findmlt.h"
#include "texteditors/quickfind.h"

QShellFactories programFactories()
{
    // Every entry is the program's own window or tool.
    QShellFactories f;
    // The stated return type makes each of these lambdas hand out a plain QWidget pointer instead
    // of the dialog's own type.
    f.findDialog = [](QWidget* parent) -> QWidget* { return new FindDlgMlt(parent); };
    f.quickFind = [](QWidget* parent) -> QWidget* { return new QQuickFind(parent); };
    f.calculator = [](QWidget* parent) -> QWidget* { return new Calculator(parent); };
    f.clipboardDialog = [](QWidget* parent) -> QWidget* { return new ClipDlg(parent); };
    f.errorDialog = [](QWidget* parent) -> QWidget* { return new ErrorDlg(parent); };
    f.palFX = runPalFXDlg;
    f.offset = runOffsetDlg;
    f.throwCreator = runThrowDlg;
    // Scripts run in the script host, each in a fresh Lua state.
    f.toolScript = makeToolScriptHost;
    f.throwScript = makeThrowScriptHost;
    f.scriptEditor = makeScriptEditor;
    return f;
}

quint32 askSpritesVersion(QWidget* parent, quint32 version)
{
    return QEditDialogs::instance()->saveSpr(parent, version).value_or(0u);
}
