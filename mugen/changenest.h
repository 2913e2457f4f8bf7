#pragma once

#include "foundation/cache.h"

#include <QString>
#include <QUndoStack>

// Nesting change brackets over a document's undo stack, shared by the archive
// documents. Document derives from it (after its QObject base) and provides
// undoStack(), the changed() signal, checkErrors() and a static undoCache()
// (the file cache its commands keep their bytes in); it keeps its own
// beginChange()/endChange() overrides, which call openChange(true, QString())
// and endOpenChange().
template<class Document> class QUndoChangeNest
{
public:
    // Holds change notifications back for its lifetime. Brackets nest: only
    // the outermost one, when it closes, tells views (changed()) and runs
    // the checks, once, so a bulk edit costs one refresh and one check pass
    // instead of one per step.
    class ChangeBracket
    {
    public:
        // Groups the commands recorded meanwhile into one undo step named
        // text.
        ChangeBracket(Document* d, const QString& text)
            : o(d)
            , macro(true)
        {
            o->openChange(true, text);
        }
        // Groups nothing: the steps taken meanwhile stay separate undo steps.
        explicit ChangeBracket(Document* d)
            : o(d)
            , macro(false)
        {
            o->openChange(false, QString());
        }
        ~ChangeBracket() { close(); }
        Q_DISABLE_COPY(ChangeBracket)

        // Closes before the end of the scope; later calls do nothing.
        void close()
        {
            if (!o)
                return;
            QUndoChangeNest* n = o;
            o = nullptr;
            n->closeChange(macro);
        }

        // Lets go of the document without closing: for a holder whose
        // document was deleted while the bracket was open (a dying document
        // notifies nobody anyway).
        void dismiss() { o = nullptr; }

    private:
        QUndoChangeNest* o;
        bool macro;
    };

    // Raises the undo-busy count for its lifetime: while an undo command
    // applies itself, or the document is read or rebuilt, the edits it makes
    // record no further commands.
    class BusyGuard
    {
    public:
        explicit BusyGuard(Document* d)
            : o(d)
        {
            ++o->busy;
        }
        ~BusyGuard() { --o->busy; }
        Q_DISABLE_COPY(BusyGuard)

    private:
        QUndoChangeNest* o;
    };

    // Above 0 while nothing may record an undo command.
    int undoBusy() const { return busy; }

    // Held around every call that may make the stack delete commands: a
    // clear, and a push or a new macro, which drop the steps that could be
    // redone and the oldest past the limit. The bytes those commands kept
    // then leave the undo cache's file in one cut, not one cut each, which
    // grows as the square of their number (thousands for one batch step).
    class DropHold : public QStreamCacheCompactionHold
    {
    public:
        DropHold()
            : QStreamCacheCompactionHold(Document::undoCache())
        {
        }
    };

    void setModified(bool m)
    {
        modified = m;
        if (changing || changeDepth > 0)
            return;
        notify();
    }

    // One refresh and one check pass however many steps the undo takes back.
    void undo()
    {
        ChangeBracket bracket(document());
        document()->undoStack()->undo();
        setModified(true);
    }

    void redo()
    {
        ChangeBracket bracket(document());
        document()->undoStack()->redo();
        setModified(true);
    }

protected:
    QUndoChangeNest() = default;
    ~QUndoChangeNest() = default;

    void openChange(bool macro, const QString& text)
    {
        if (macro) {
            DropHold hold;
            document()->undoStack()->beginMacro(text);
        }
        ++changeDepth;
    }

    void closeChange(bool macro)
    {
        if (macro)
            document()->undoStack()->endMacro();
        if (--changeDepth > 0 || changing)
            return;
        notify();
    }

    // Closes a bracket opened by openChange(true, ...). An unmatched close
    // has no macro to end and no bracket to leave.
    void endOpenChange()
    {
        if (changeDepth <= 0)
            return;
        closeChange(true);
    }

    bool modified = false;
    // Set while a file is read and while the document dies: nothing
    // notifies, not even the close of the outermost change bracket.
    bool changing = false;
    // Open change brackets; notifications wait while above 0.
    int changeDepth = 0;
    // See BusyGuard.
    int busy = 0;

private:
    Document* document() { return static_cast<Document*>(this); }

    void notify()
    {
        emit document()->changed();
        document()->checkErrors();
    }
};
