/*
 * Routes each file, folder, colour and text question through one virtual ask(), answered by the
 * toolkit's dialogs unless a replacement is installed. The static functions pack their arguments
 * into a Request, send it to instance() and turn the Answer back into a plain return value. The
 * file and folder functions share askFile(), while text and colour build their own requests. The
 * state they share is the pointer to the replacement: install() swaps it and instance() reads it
 * again for each question, so a swap takes effect from the next question on.
 */
#include "stddialogs.h"

#include <QFileDialog>
#include <QInputDialog>

namespace {

// The answerer used while nothing is installed. It holds no state, so one object serves all
// callers.
class ToolkitDialogs final : public QStdDialogs
{
public:
    // Maps the request's kind to one static toolkit function and brings the different ways these
    // report a cancel (an empty name, an empty list, an invalid colour, a false flag) into the
    // single `accepted` field.
    Answer ask(const Request& r) override
    {
        Answer a;
        // Starts as the filter asked for, so the folder dialog, which is handed no filter, gives
        // back the same one.
        a.selectedFilter = r.selectedFilter;
        QString* selected = &a.selectedFilter;
        switch (r.kind) {
        case OpenFile:
            a.files = nonEmpty(QFileDialog::getOpenFileName(r.parent, r.caption, r.dir, r.filter, selected));
            break;
        case OpenFiles:
            a.files = QFileDialog::getOpenFileNames(r.parent, r.caption, r.dir, r.filter, selected);
            break;
        case SaveFile:
            a.files = nonEmpty(QFileDialog::getSaveFileName(r.parent, r.caption, r.dir, r.filter, selected));
            break;
        case Directory:
            a.files = nonEmpty(QFileDialog::getExistingDirectory(r.parent, r.caption, r.dir));
            break;
        case Color:
            a.color = QColorDialog::getColor(r.initial, r.parent, r.caption, r.colorOptions);
            // The colour dialog has no separate flag for a cancel; an invalid colour is its only
            // sign.
            a.accepted = a.color.isValid();
            break;
        case Text:
            // Here the dialog sets `accepted` itself, because a confirmed empty text must stay
            // distinct from a cancel.
            a.text = QInputDialog::getText(r.parent, r.caption, r.label, QLineEdit::Normal, r.text,
                                           &a.accepted);
            break;
        }
        // Colour and text have settled `accepted` above and never fill `files`; without this test
        // they would be turned into cancels here.
        if (r.kind != Color && r.kind != Text)
            a.accepted = !a.files.isEmpty();
        return a;
    }

private:
    // Keeps a cancel out of the list: a list built straight from an empty name would hold one
    // empty entry, and the check on `files` in ask() would take it for a choice.
    static QStringList nonEmpty(const QString& name)
    {
        return name.isEmpty() ? QStringList() : QStringList(name);
    }
};

// The replacement in force, or null for the toolkit's dialogs. It is not owned and never deleted
// here, so whoever installs an object must install something else before destroying it.
QStdDialogs* installed = nullptr;

// Shared path of the three file functions and the folder one. `selectedFilter` may be null; when
// given, it is read before the question and written only after a choice was made.
QStdDialogs::Answer askFile(QStdDialogs::Kind kind, QWidget* parent, const QString& caption,
                            const QString& dir, const QString& filter, QString* selectedFilter)
{
    QStdDialogs::Request r;
    r.kind = kind;
    r.parent = parent;
    r.caption = caption;
    r.dir = dir;
    r.filter = filter;
    if (selectedFilter)
        r.selectedFilter = *selectedFilter;
    QStdDialogs::Answer a = QStdDialogs::instance()->ask(r);
    // A cancel leaves the caller's filter as it was. The test is on `files`, not `accepted`, so a
    // replacement has to fill `files` for its choice to count.
    if (selectedFilter && !a.files.isEmpty())
        *selectedFilter = a.selectedFilter;
    return a;
}

} // namespace

QStdDialogs* QStdDialogs::instance()
{
    // Built on the first call and kept until the program ends, so the pointer returned below stays
    // valid between calls.
    static ToolkitDialogs toolkit;
    return installed ? installed : &toolkit;
}

QStdDialogs* QStdDialogs::install(QStdDialogs* dialogs)
{
    // The raw pointer is returned, not instance(): it is null when the toolkit's dialogs were in
    // force, so handing the result back to install() restores exactly the earlier state.
    QStdDialogs* previous = installed;
    installed = dialogs;
    return previous;
}

QString QStdDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter, QString* selectedFilter)
{
    // value(0) gives an empty string for an empty list, which is how a cancel reaches the caller;
    // indexing the list would be invalid then.
    return askFile(OpenFile, parent, caption, dir, filter, selectedFilter).files.value(0);
}

QStringList QStdDialogs::getOpenFileNames(QWidget* parent, const QString& caption,
                                          const QString& dir, const QString& filter,
                                          QString* selectedFilter)
{
    return askFile(OpenFiles, parent, caption, dir, filter, selectedFilter).files;
}

QString QStdDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter, QString* selectedFilter)
{
    return askFile(SaveFile, parent, caption, dir, filter, selectedFilter).files.value(0);
}

QString QStdDialogs::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    // The null filter pointer means nothing is written back.
    return askFile(Directory, parent, caption, dir, {}, nullptr).files.value(0);
}

QString QStdDialogs::getText(QWidget* parent, const QString& title, const QString& label,
                             const QString& text, bool* ok)
{
    Request r;
    r.kind = Text;
    r.parent = parent;
    r.caption = title;
    r.label = label;
    r.text = text;
    const Answer a = instance()->ask(r);
    // Written on a cancel too, so the caller's flag never keeps an old value.
    if (ok)
        *ok = a.accepted;
    // Any text in a refused answer is dropped, so a replacement that fills `text` but leaves
    // `accepted` false still counts as a cancel.
    return a.accepted ? a.text : QString();
}

QColor QStdDialogs::getColor(const QColor& initial, QWidget* parent, const QString& title,
                             QColorDialog::ColorDialogOptions options)
{
    Request r;
    r.kind = Color;
    r.parent = parent;
    r.caption = title;
    r.initial = initial;
    r.colorOptions = options;
    // `accepted` is not consulted for colours: the caller recognises a cancel by the invalid
    // colour alone.
    return instance()->ask(r).color;
}
