#pragma once

#include <QDialog>

#include <optional>

// The dialog seams of the layers above (QEditDialogs, QImgEditDialogs): one
// replaceable object each, the real dialogs unless a test installed scripted
// answers.

// Runs a value picker modally and reads its answer while it still exists:
// nothing when the user did not accept it.
template<typename Dialog, typename Read>
auto runAccepted(Dialog& dialog, Read read) -> std::optional<decltype(read(dialog))>
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return read(dialog);
}

// The object in force for a seam: the installed one, else a real one made at
// first use.
template<class Seam> class QSeamSlot
{
public:
    static Seam* instance()
    {
        static Seam real;
        return installed() ? installed() : &real;
    }
    // Returns the object it replaces; null restores the real one.
    static Seam* install(Seam* seam)
    {
        Seam* previous = installed();
        installed() = seam;
        return previous;
    }

private:
    static Seam*& installed()
    {
        static Seam* current = nullptr;
        return current;
    }
};
