#pragma once

// Shared by the element-model tests: a document that links groups the way the
// text document does, a group that logs its notifications, and the
// registrations of a small definitions-like vocabulary.

#include "text/doclayout.h"
#include "text/paramgroup.h"

#include <QTextCursor>
#include <QTextDocument>

namespace fixture {

enum : int { IdSprite = 1, IdVersion = 2, IdLocal = 3, IdCommand = 4, IdAnim = 5 };

inline QGroupParamID id(int value)
{
    return QGroupParamID(value);
}

inline QString kindName(const QTextElement* e)
{
    switch (e->groupType()) {
    case QTextNameComment:
        return QStringLiteral("comment");
    case QTextGroupParam:
        return QStringLiteral("param");
    case QTextUnknownGroup:
        return QStringLiteral("unknown");
    case QTextSingletonGroup:
        return QStringLiteral("group");
    default:
        return QString::number(e->groupType());
    }
}

// What the groups were told, in order: "removed@<header line>: keys" and
// "updated@<header line>: key@line, ...". A group reported removed in the
// same batch has lost its line and shows -1.
inline QStringList& notifications()
{
    static QStringList log;
    return log;
}

class LoggingGroup;
inline QRecycleAllocator<LoggingGroup>& loggingPool();

class LoggingGroup : public QSingletonParamGroup
{
public:
    void clean() override;
    void paramsRemoved(const QList<QGroupParam*>& params) override
    {
        QStringList names;
        for (QGroupParam* p : params)
            names << p->name();
        notifications()
            << QStringLiteral("removed@%1: %2").arg(line()).arg(names.join(QLatin1String(", ")));
    }
    void paramsUpdated(const QList<QGroupParam*>& params) override
    {
        QStringList names;
        for (QGroupParam* p : params)
            names << QStringLiteral("%1@%2").arg(p->name()).arg(
                p->valid ? p->block.blockNumber() : -1);
        notifications()
            << QStringLiteral("updated@%1: %2").arg(line()).arg(names.join(QLatin1String(", ")));
    }
    int line() const { return valid ? block.blockNumber() : -1; }
};

inline QRecycleAllocator<LoggingGroup>& loggingPool()
{
    static QRecycleAllocator<LoggingGroup> pool;
    return pool;
}

inline void LoggingGroup::clean()
{
    QParamGroup::clean();
    loggingPool().freeObjects.append(this);
}

// Matches like any singleton group and makes logging groups.
class LoggingGroupReg : public SingletonGroupReg
{
public:
    using SingletonGroupReg::SingletonGroupReg;
    QTextElement* create() override
    {
        LoggingGroup* g = loggingPool().alloc();
        g->setKind(subType());
        return g;
    }
};

// Registers, in this order: [Files] (a logging group, kind 17), [Info] (kind
// 16), [Log] (a logging group, kind 18), the keys sprite (file), mugenversion
// (version), localcoord (integer list), command (command) and anim (integer
// list), then the common kinds.
inline void registerKinds()
{
    QElementTextEditor::registerElement(
        new LoggingGroupReg("files", nullptr, QTextElementSubType(17)));
    QElementTextEditor::registerElement(
        new SingletonGroupReg("info", nullptr, QTextElementSubType(16)));
    QElementTextEditor::registerElement(
        new LoggingGroupReg("log", nullptr, QTextElementSubType(18)));
    QElementTextEditor::registerElement(new ParamReg<QFileParam>("sprite", id(IdSprite), &fpAlloc));
    QElementTextEditor::registerElement(
        new ParamReg<QVersionParam>("mugenversion", id(IdVersion), &verAlloc));
    QElementTextEditor::registerElement(
        new ParamReg<QIntNParam>("localcoord", id(IdLocal), &intnAlloc));
    QElementTextEditor::registerElement(
        new ParamReg<QCommandParam>("command", id(IdCommand), &cmdPAlloc));
    QElementTextEditor::registerElement(new ParamReg<QIntNParam>("anim", id(IdAnim), &intnAlloc));
    initCommonElements();
}

inline void releaseKinds()
{
    releaseCommonElements();
    loggingPool().release();
    QElementTextEditor::release();
}

// A document that links groups first, as the text document does, and records
// each batch as "kind what, ..." and each updated() signal.
class Editor : public QElementTextEditor
{
public:
    explicit Editor(bool parse = true)
        : QElementTextEditor(parse)
    {
        for (unsigned int t : { 16u, 17u, 18u })
            enableElement(true, QTextSingletonGroup, QTextElementSubType(t));
        for (QTextElementSubType s : { QSubFile, QSubVersion, QSubIntN, QSubCommand })
            enableElement(true, QTextGroupParam, s);
        enableElement(true, QTextNameComment, QSubNone);
        enableElement(true, QTextUnknownGroup, QSubNone);
        connect(this, &QElementTextEditor::updated, this,
            [this](bool countChanged) { updatedSignals << countChanged; });
    }

    QString fileName() const override { return QString(); }
    void reload(const QString&) override { }

    // Sets the whole text as a user edit would, then forgets what it reported.
    void load(const QString& text)
    {
        QTextCursor c(document());
        c.select(QTextCursor::Document);
        c.insertText(text);
        clearLog();
    }
    void clearLog()
    {
        batches.clear();
        updatedSignals.clear();
        notifications().clear();
    }

    QString text() const { return document()->toPlainText(); }
    QTextElement* elementAt(int line) const
    {
        const QTextEditorBlockData* d = QTextDocLayout::record(document()->findBlockByNumber(line));
        return d ? d->element : nullptr;
    }
    template<class T> T* at(int line) const { return dynamic_cast<T*>(elementAt(line)); }

    // A user edit: replaces `removed` characters at `position` with `text`.
    void type(int position, int removed, const QString& text)
    {
        QTextCursor c(document());
        c.setPosition(position);
        c.setPosition(position + removed, QTextCursor::KeepAnchor);
        c.insertText(text);
    }
    int pos(int line, int column) const
    {
        return document()->findBlockByNumber(line).position() + column;
    }

    QStringList batches;
    QList<bool> updatedSignals;

protected:
    void updateInternal(QList<QTextElementChange>& changes) override
    {
        updateCommonElements(changes);
        static const char* const kinds[] = { "removed", "added", "updated" };
        QStringList batch;
        for (const QTextElementChange& c : changes)
            batch << QLatin1String(kinds[c.kind]) + QLatin1Char(' ') + kindName(c.element);
        batches << batch.join(QLatin1String(", "));
        QElementTextEditor::updateInternal(changes);
    }
};

} // namespace fixture
