#pragma once

#include "proj_types.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QString>

class QMessageList;

enum QMsgType : int {
    QMsgError = 0,
    QMsgWarning = 1,
    QMsgInfo = 2,
};

// One problem found in a project file. For text documents `line` counts from
// 0 and `index` is the column where the marked text starts. For sprites
// `index` is the sprite's or palette's number in its list (-1: the whole
// archive) and `line` is 1 for a palette; for sounds `index` is the sound's
// number (-1: the whole archive).
struct QMsg {
    QMsgType type = QMsgError;
    QProjectFileType file = QProjectFileNone; // an empty message formats to nothing
    int index = 0;
    int line = 0;
    QString text;

    QMsg() = default;
    QMsg(QMsgType type, QProjectFileType file, int index, int line, const QString& text)
        : type(type)
        , file(file)
        , index(index)
        , line(line)
        , text(text)
    {
    }
};

// The messages of one project file, one row each. Attached to the project's
// joined list when it has an owner; a check refills it between beginChange()
// and endChange() so that the joined list is rebuilt once.
class QMessages : public QAbstractListModel
{
    Q_OBJECT

public:
    QMessages(QProjectFileType file, QMessageList* owner);
    ~QMessages() override;

    // Appends a message of this list's file kind. Outside a change bracket
    // the owner's joined list is rebuilt at once.
    void add(QMsgType type, const QString& text, int index, int line);
    // Empties the list; the owner's counts stay until its next update().
    void clear();
    void beginChange();
    void endChange();

    QMessageList* owner() const { return m_owner; }
    QProjectFileType file() const { return m_file; }
    // The position of a state file among the project's state files.
    int number() const { return m_number; }
    void setNumber(int number) { m_number = number; }
    // Messages of one type (0 for types outside error, warning, information).
    int count(QMsgType type) const;
    int size() const { return int(m_messages.size()); }
    const QMsg& at(int i) const { return m_messages.at(i); }
    bool isChanging() const { return m_changing; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QIcon icon(QMsgType type);

private:
    friend class QMessageList;

    QMessageList* m_owner;
    QProjectFileType m_file;
    int m_number = 0;
    int m_counts[3] = { 0, 0, 0 };
    QList<QMsg> m_messages;
    bool m_changing = false;
};

// The joined messages of every file of a project, with a formatted row per
// message ("DEF(12): ...", "SFF(palette 3): ...", "ST 2(1): ..."). It does
// not own the lists it joins. The counts change only in update().
class QMessageList : public QAbstractListModel
{
    Q_OBJECT

public:
    QMessageList();
    ~QMessageList() override;

    // Recounts and re-announces every row, then emits updated().
    void update();

    int errors() const { return m_errors; }
    int warnings() const { return m_warnings; }
    // Every message, information included.
    int rows() const { return m_rows; }
    const QList<QMessages*>& files() const { return m_files; }

    // The message of a joined row and, through `number`, the number of the
    // file list holding it. Out of range: an empty message, `number` unchanged.
    QMsg messageAt(int row, int& number) const;
    static QString rowText(const QMsg& msg, int number);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void updated();

private:
    friend class QMessages;

    QList<QMessages*> m_files;
    int m_errors = 0;
    int m_warnings = 0;
    int m_rows = 0;
};
