#pragma once

#include <QClipboard>
#include <QObject>

// Keeps every plain and rich text field of the program from pasting data
// that carries no format at all. A desktop reports a clipboard that nobody
// owns as such data, and the toolkit's text fields crash inserting it (read
// past its empty list of formats) when the paste key or a middle click asks
// for it; a paste from the context menu is already refused, as is a drop.
// The code editor refuses such data itself; this covers the other fields:
// the find and snippet windows, dialogs, and text fields scripts make.
//
// Installed once on the application, before any window; it only looks at
// paste keys and middle-button releases aimed at text fields. Code that
// calls a field's paste() itself (the script bindings) asks canPaste first.
class QPasteGuard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Installs a guard that the application owns, once.
    static void install();
    // Whether a text field can insert what the clipboard (or the selection)
    // holds: data with at least one format.
    static bool canPaste(QClipboard::Mode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
