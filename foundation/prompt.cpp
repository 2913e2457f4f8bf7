/*
 * Routes message boxes through one replaceable prompt. The static helpers critical, warning,
 * information and question each add their kind and call ask() on instance(), which is the
 * installed prompt or else a built-in one that shows a QMessageBox. The file-wide pointer to the
 * installed prompt is shared state: install() swaps it, and the next box follows the change.
 */
#include "prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

// ask() below casts buttons to QMessageBox and back by number alone, so a value that differed
// would show or return the wrong button.
static_assert(int(QPrompt::Yes) == int(QMessageBox::Yes) && int(QPrompt::No) == int(QMessageBox::No)
                  && int(QPrompt::Cancel) == int(QMessageBox::Cancel)
                  && int(QPrompt::Discard) == int(QMessageBox::Discard)
                  && int(QPrompt::RestoreDefaults) == int(QMessageBox::RestoreDefaults),
              "QPrompt buttons must keep QMessageBox's values");

namespace {

class MessageBoxPrompt final : public QPrompt
{
public:
    Button ask(Kind kind, QWidget* parent, const QString& title, const QString& text,
               Buttons buttons, Button defaultButton) override
    {
        const auto b = QMessageBox::StandardButtons(int(buttons));
        const auto d = QMessageBox::StandardButton(int(defaultButton));
        switch (kind) {
        case Critical:
            return Button(QMessageBox::critical(parent, title, text, b, d));
        case Warning:
            return Button(QMessageBox::warning(parent, title, text, b, d));
        case Information:
            return Button(QMessageBox::information(parent, title, text, b, d));
        case Question:
            // Question leaves the switch for the call below it, so a kind outside the enum would
            // also be asked as a question.
            break;
        }
        return Button(QMessageBox::question(parent, title, text, b, d));
    }
};

MessageBoxPrompt& messageBoxPrompt()
{
    // Built on first use and kept until the program ends, so the pointer from instance() stays
    // valid.
    static MessageBoxPrompt prompt;
    return prompt;
}

// Null means the message-box default; the pointer is not owned and never deleted here.
QPrompt* installed = nullptr;

} // namespace

QPrompt* QPrompt::instance()
{
    return installed ? installed : &messageBoxPrompt();
}

QPrompt* QPrompt::install(QPrompt* prompt)
{
    // Null when the default was in force; passing the result to a later install() restores the
    // earlier state either way.
    QPrompt* previous = installed;
    installed = prompt;
    return previous;
}

QPrompt::Button QPrompt::critical(QWidget* parent, const QString& title, const QString& text,
                                  Buttons buttons, Button defaultButton)
{
    return instance()->ask(Critical, parent, title, text, buttons, defaultButton);
}

QPrompt::Button QPrompt::warning(QWidget* parent, const QString& title, const QString& text,
                                 Buttons buttons, Button defaultButton)
{
    return instance()->ask(Warning, parent, title, text, buttons, defaultButton);
}

void QPrompt::unwritten(QWidget* parent, const QString& title, const QStringList& files)
{
    if (files.isEmpty())
        return;
    // A full disk may fail thousands: the box names the first few.
    const qsizetype shown = 20;
    QStringList names;
    for (qsizetype i = 0; i < qMin(files.size(), shown); ++i)
        names << QDir::toNativeSeparators(files.at(i));
    // With 23 files the list holds 20 names and the line "and 3 more".
    if (files.size() > shown)
        names << QCoreApplication::translate(
            "QPrompt", "and %n more", nullptr, int(files.size() - shown));
    // One entry always means one file, since the "more" line only follows 20 names.
    const QString text = names.size() == 1
        ? QCoreApplication::translate("QPrompt", "The file \"%1\" could not be written.")
              .arg(names.first())
        : QCoreApplication::translate("QPrompt", "These files could not be written:\n%1")
              .arg(names.join(QLatin1Char('\n')));
    warning(parent, title, text);
}

QPrompt::Button QPrompt::information(QWidget* parent, const QString& title, const QString& text,
                                     Buttons buttons, Button defaultButton)
{
    return instance()->ask(Information, parent, title, text, buttons, defaultButton);
}

QPrompt::Button QPrompt::question(QWidget* parent, const QString& title, const QString& text,
                                  Buttons buttons, Button defaultButton)
{
    return instance()->ask(Question, parent, title, text, buttons, defaultButton);
}
