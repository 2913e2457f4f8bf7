/*
 * Binds a document's messages to its project's list; by default every version is savable.
 */
#include "proj_file.h"

#include "proj_base.h"

QProjectFile::QProjectFile(QProjectBase* project, QProjectFileType type)
    : m_project(project)
    , m_messages(type, project ? project->messages() : nullptr)
{
}

bool QProjectFile::canSave(unsigned int) const
{
    return true;
}
