/*
 * Feeds two levels of list model: one list per project file, and a joined list that presents them
 * end to end. A file list registers with its owner when built and leaves it when destroyed.
 * Additions outside a change bracket, and endChange(), make the joined list recount. The joined
 * list stores only pointers and totals and looks a message up at request time, so its row total
 * dates from its last update().
 */
#include "msgs.h"

#include <QIcon>

QMessages::QMessages(QProjectFileType file, QMessageList* owner)
    : QAbstractListModel(nullptr)
    , m_owner(owner)
    , m_file(file)
{
    if (m_owner)
        m_owner->m_files.append(this);
}

QMessages::~QMessages()
{
    if (m_owner)
        m_owner->m_files.removeOne(this);
}

void QMessages::add(QMsgType type, const QString& text, int index, int line)
{
    const int row = size();
    beginInsertRows(QModelIndex(), row, row);
    m_messages.append(QMsg(type, m_file, index, line, text));
    endInsertRows();
    // The type doubles as the index into m_counts, so the test also keeps other values out of the
    // three-element array.
    if (type >= QMsgError && type <= QMsgInfo)
        ++m_counts[type];
    if (!m_changing && m_owner)
        m_owner->update();
}

void QMessages::clear()
{
    m_counts[0] = m_counts[1] = m_counts[2] = 0;
    // An empty list would give the row range 0 to -1, which beginRemoveRows() does not accept.
    if (m_messages.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, size() - 1);
    m_messages.clear();
    endRemoveRows();
}

void QMessages::beginChange()
{
    m_changing = true;
    clear();
}

void QMessages::endChange()
{
    // Runs with the flag still up, so a slot connected to updated() sees isChanging() return true
    // for this list.
    if (m_owner)
        m_owner->update();
    m_changing = false;
}

int QMessages::count(QMsgType type) const
{
    return (type >= QMsgError && type <= QMsgInfo) ? m_counts[type] : 0;
}

int QMessages::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : size();
}

QVariant QMessages::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0
        || index.row() >= size())
        return QVariant();
    const QMsg& msg = m_messages.at(index.row());
    if (role == Qt::DisplayRole)
        return msg.text;
    if (role == Qt::DecorationRole)
        return icon(msg.type);
    return QVariant();
}

QIcon QMessages::icon(QMsgType type)
{
    // Made once: a view asks for every row's icon, and making one opens and
    // probes its picture.
    static const QIcon icons[] = { QIcon(QStringLiteral(":/imgs/Imgs/error.png")),
                                   QIcon(QStringLiteral(":/imgs/Imgs/warn.png")),
                                   QIcon(QStringLiteral(":/imgs/Imgs/info.png")) };
    switch (type) {
    case QMsgWarning:
        return icons[1];
    case QMsgInfo:
        return icons[2];
    default:
        return icons[0];
    }
}

QMessageList::QMessageList()
    : QAbstractListModel(nullptr)
{
}

QMessageList::~QMessageList()
{
    // The lists belong to their documents. One that outlives this list must
    // not reach back into it.
    for (QMessages* file : std::as_const(m_files))
        file->m_owner = nullptr;
}

void QMessageList::update()
{
    // A reset keeps every view's idea of the row count right at each step:
    // the old count until the reset begins, the new one once it ends.
    beginResetModel();
    m_errors = m_warnings = m_rows = 0;
    for (const QMessages* file : std::as_const(m_files)) {
        m_errors += file->count(QMsgError);
        m_warnings += file->count(QMsgWarning);
        m_rows += file->size();
    }
    endResetModel();
    // Sent after the reset has ended, so listeners read the new totals.
    emit updated();
}

// Takes each file list's size off row until the rest falls inside one list. With lists of 3, 0 and
// 4 messages, row 5 becomes 2 after the first, stays 2 past the empty one and yields message 2 of
// the third.
QMsg QMessageList::messageAt(int row, int& number) const
{
    if (row < 0 || row >= m_rows)
        return QMsg();
    for (const QMessages* file : std::as_const(m_files)) {
        if (row < file->size()) {
            number = file->number();
            return file->at(row);
        }
        row -= file->size();
    }
    // Reached when the file lists have shrunk since the last update(), for instance through
    // clear(), while m_rows still holds the old total.
    return QMsg();
}

QString QMessageList::rowText(const QMsg& msg, int number)
{
    switch (msg.file) {
    case QProjectFileDef:
        // Both strings go in through one arg() call, so a "%1" inside the message text is not
        // taken for a placeholder.
        return tr("DEF(%1): %2").arg(QString::number(msg.line + 1), msg.text);
    case QProjectFileSff: {
        QString place;
        if (msg.index >= 0)
            place = QStringLiteral("(%1%2)").arg(
                msg.line == 1 ? tr("palette ") : QString(), QString::number(msg.index + 1));
        return tr("SFF%1: %2").arg(place, msg.text);
    }
    case QProjectFileAir:
        return tr("AIR(%1): %2").arg(QString::number(msg.line + 1), msg.text);
    case QProjectFileCmd:
        return tr("CMD(%1): %2").arg(QString::number(msg.line + 1), msg.text);
    case QProjectFileSt:
        return tr("ST %1(%2): %3")
            .arg(QString::number(number + 1), QString::number(msg.line + 1), msg.text);
    case QProjectFileSnd: {
        QString place;
        if (msg.index >= 0)
            place = QStringLiteral("(%1)").arg(msg.index + 1);
        return tr("SND%1: %2").arg(place, msg.text);
    }
    default:
        return QString();
    }
}

int QMessageList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant QMessageList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.column() < 0)
        return QVariant();
    // Needs a value here because messageAt() leaves it alone when the row is out of range.
    int number = 0;
    const QMsg msg = messageAt(index.row(), number);
    if (role == Qt::DisplayRole)
        return rowText(msg, number);
    if (role == Qt::DecorationRole)
        return QMessages::icon(msg.type);
    return QVariant();
}
