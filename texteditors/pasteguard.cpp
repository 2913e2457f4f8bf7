/*
 * Swallows paste requests to text fields while the clipboard holds no formats. An event filter on
 * the application sees key presses and middle clicks before the fields do, asks canPaste() about
 * the clipboard mode concerned and stops the event if there is nothing to insert.
 */
#include "texteditors/pasteguard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isTextField(QObject* o)
{
    // The casts accept null, so an object without a parent simply counts as no text field.
    return qobject_cast<QPlainTextEdit*>(o) || qobject_cast<QTextEdit*>(o);
}

bool formatless(QClipboard::Mode mode)
{
    return !QPasteGuard::canPaste(mode);
}

} // namespace

// Null data counts as formatless: the field would find nothing to insert.
bool QPasteGuard::canPaste(QClipboard::Mode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return data && !data->formats().isEmpty();
}

void QPasteGuard::install()
{
    // The guard is a direct child of the application, which lets this search prevent a second
    // filter.
    if (!qApp || qApp->findChild<QPasteGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new QPasteGuard(qApp));
}

bool QPasteGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // The key reaches the field itself.
        return isTextField(watched) && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)
            && formatless(QClipboard::Clipboard);
    case QEvent::MouseButtonRelease:
        // The click reaches the field's viewport.
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton
            && isTextField(watched->parent()) && QGuiApplication::clipboard()->supportsSelection()
            && formatless(QClipboard::Selection);
    default:
        return false;
    }
}
