#include "proj_file.h"

// Only the project's inline accessors are used here: foundation links below
// the project's library.
#include "mugen/proj.h"

// The sanitizer's dynamic-type check of the call to project->messages() would
// pull in the project's type information, which lives in the library above;
// the check is off for this one constructor.
#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
QProjectFile::QProjectFile(QProject* project, QProjectFileType type)
    : m_project(project)
    , m_messages(type, project ? project->messages() : nullptr)
{
}

bool QProjectFile::canSave(unsigned int) const
{
    return true;
}
