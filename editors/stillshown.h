#pragma once

#include <QPointer>

// A modal dialog or a progress window runs the event loop: meanwhile the
// project whose document an operation began on can close (File > Close
// queued as input) or be replaced (a character handed over by another start
// replaces the untouched start-up project). After such a wait an editor acts
// only when the document it asked about still lives and is still the one it
// shows; otherwise it would write into, or replace without a question, a
// document the user never chose.
template<class Document> bool stillShown(const QPointer<Document>& asked, const Document* shown)
{
    return asked && asked.data() == shown;
}
