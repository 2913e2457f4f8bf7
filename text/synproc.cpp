/*
 * Gives each highlighted line a record, attached to its block as user data, and counts errors by
 * walking the blocks and reading those records. A line without a record adds nothing to the count.
 */
#include "synproc.h"

#include <QTextDocument>

QSyntaxProcessor::QSyntaxProcessor(
    QTextDocument* document, QSyntaxProcessorType type, QSyntaxProperties* properties)
    : QSyntaxHighlighter(document)
    , type(type)
    , properties(properties)
{
}

void QSyntaxProcessor::setVersion(unsigned int v)
{
    version = v;
    versionChanged();
}

int QSyntaxProcessor::errorCount() const
{
    const QTextDocument* doc = document();
    if (!doc)
        return 0;
    int count = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (const QTextEditorBlockData* d = blockData(b.userData()))
            for (const QSynMsg& m : d->messages)
                count += m.type == QSynMsgError;
    return count;
}

void QSyntaxProcessor::highlightBlock(const QString&)
{
    // A record already there is kept, so only a line's first pass allocates one.
    if (!currentBlockUserData())
        initializeBlockData();
}

QTextEditorBlockData* QSyntaxProcessor::initializeBlockData()
{
    auto* d = new QTextEditorBlockData;
    setCurrentBlockUserData(d);
    return d;
}
