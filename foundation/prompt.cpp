#include "prompt.h"

#include <QMessageBox>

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
            break;
        }
        return Button(QMessageBox::question(parent, title, text, b, d));
    }
};

MessageBoxPrompt& messageBoxPrompt()
{
    static MessageBoxPrompt prompt;
    return prompt;
}

QPrompt* installed = nullptr;

} // namespace

QPrompt* QPrompt::instance()
{
    return installed ? installed : &messageBoxPrompt();
}

QPrompt* QPrompt::install(QPrompt* prompt)
{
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
