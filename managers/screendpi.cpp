/*
 * Answers screenDpi() from the installed source if there is one, otherwise from the primary
 * screen, and with 96 when there is no screen.
 */
#include "screendpi.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
std::function<int()>& dpiSource()
{
    static std::function<int()> source;
    return source;
}
} // namespace

int screenDpi()
{
    if (const auto& source = dpiSource())
        return source();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? int(screen->physicalDotsPerInchX()) : 96;
}

void setScreenDpiSource(std::function<int()> source)
{
    dpiSource() = std::move(source);
}
