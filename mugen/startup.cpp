#include "mugen/startup.h"

#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/spr.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

void initDocuments(const QString& dataDir)
{
    QSyntaxTextEditor::initProperties(dataDir);
    // The DEF's kinds come first: the command document finds its "name" line
    // through them.
    QDefinitions::init();
    QAnimations::init();
    QCommands::init();
    QSprites::init();
    // Last, so that every more specific header kind wins.
    initCommonElements();
}

void releaseDocuments()
{
    QCommands::release();
    QAnimations::release();
    releaseCommonElements();
    QMugenSyntaxHierarchy::release();
    QElementTextEditor::release();
    QSyntaxTextEditor::releaseProperties();
    QStreamCache::release();
}
