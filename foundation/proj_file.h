#pragma once

#include "msgs.h"
#include "proj_types.h"

class QProjectBase;

// The common interface of the documents of a project (sprites, text
// documents, animations, sounds), inherited beside their toolkit base. It
// gives each document its own message list inside the project's joined list.
class QProjectFile
{
public:
    // `project` may be null: the messages then join no list.
    QProjectFile(QProjectBase* project, QProjectFileType type);

    QProjectFile(const QProjectFile&) = delete;
    QProjectFile& operator=(const QProjectFile&) = delete;

    // Whether the document can be written in the requested format version
    // (the SFF version for sprites; other documents ignore it).
    virtual bool canSave(unsigned int version) const;
    // Whether changes may be thrown away; a modified document asks the user.
    virtual bool canDiscard() const = 0;
    virtual bool isModified() const = 0;
    virtual bool isEmpty() const = 0;
    // Re-runs the checks and refills messages() inside one change bracket.
    virtual void checkErrors() = 0;

    QProjectBase* project() const { return m_project; }
    QMessages* messages() { return &m_messages; }
    const QMessages* messages() const { return &m_messages; }

protected:
    // Documents are deleted through their toolkit base, never through this
    // interface: the destructor is protected and not virtual. Destroying the
    // messages detaches them from the project's list.
    ~QProjectFile() = default;

    QProjectBase* m_project;
    QMessages m_messages;
};
