#pragma once

#include "msgs.h"
#include "proj_types.h"

#include <QObject>

// What every project document may know of its project: the joined message
// list and the kind of project. The libraries of the documents (sprites,
// text, sounds) link only this layer; the full project lives above them.
//
// The message list is a member, so it is destroyed before the QObject base
// deletes the project's children. Documents owned as children therefore die
// after the list: it detaches their message lists first, and what they do
// with their messages then reaches no freed list.
class QProjectBase : public QObject
{
    Q_OBJECT

public:
    explicit QProjectBase(QObject* parent = nullptr);
    ~QProjectBase() override;

    QProjectType type() const { return m_type; }
    void setType(QProjectType type) { m_type = type; }

    QMessageList* messages() { return &m_messages; }
    const QMessageList* messages() const { return &m_messages; }

private:
    QMessageList m_messages;
    QProjectType m_type = QProjectCharacter;
};
