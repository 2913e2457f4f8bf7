#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

class QWidget;

// Every message box that model code shows goes through one QPrompt, so that a
// headless caller (a test) can answer it instead of blocking in exec(). The
// default shows a QMessageBox; the buttons carry QMessageBox's values.
class QPrompt
{
public:
    enum Button : unsigned int {
        NoButton = 0x00000000,
        Ok = 0x00000400,
        Save = 0x00000800,
        SaveAll = 0x00001000,
        Open = 0x00002000,
        Yes = 0x00004000,
        YesToAll = 0x00008000,
        No = 0x00010000,
        NoToAll = 0x00020000,
        Abort = 0x00040000,
        Retry = 0x00080000,
        Ignore = 0x00100000,
        Close = 0x00200000,
        Cancel = 0x00400000,
        Discard = 0x00800000,
        Help = 0x01000000,
        Apply = 0x02000000,
        Reset = 0x04000000,
        RestoreDefaults = 0x08000000,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    enum Kind { Critical, Warning, Information, Question };

    virtual ~QPrompt() = default;

    // Shows a box and returns the button chosen (escape gives the box's escape
    // button, as QMessageBox does).
    virtual Button ask(Kind kind, QWidget* parent, const QString& title, const QString& text,
                       Buttons buttons, Button defaultButton) = 0;

    static Button critical(QWidget* parent, const QString& title, const QString& text,
                           Buttons buttons = Ok, Button defaultButton = NoButton);
    static Button warning(QWidget* parent, const QString& title, const QString& text,
                          Buttons buttons = Ok, Button defaultButton = NoButton);
    static Button information(QWidget* parent, const QString& title, const QString& text,
                              Buttons buttons = Ok, Button defaultButton = NoButton);
    static Button question(QWidget* parent, const QString& title, const QString& text,
                           Buttons buttons = Buttons(Yes | No), Button defaultButton = NoButton);

    // One warning naming the files that could not be written, so that no
    // failed write passes for a saved one; nothing when the list is empty.
    static void unwritten(QWidget* parent, const QString& title, const QStringList& files);

    // The prompt in force; never null.
    static QPrompt* instance();
    // Installs a prompt (null restores the message-box default) and returns
    // the one it replaces. The caller keeps ownership.
    static QPrompt* install(QPrompt* prompt);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QPrompt::Buttons)
