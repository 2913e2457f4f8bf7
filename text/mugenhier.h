#pragma once

#include "foundation/cache.h"
#include "text/synproc.h"

#include <QList>
#include <QString>

// An entry of the sections tree. Nodes come from a pool shared by every
// outline and go back to it, so a rebuild allocates only when a text has more
// entries than any text before.
struct QBlockNode {
    // Returns the children to the pool (each cleared first) and resets this
    // node to its constructed state, which the rebuild relies on when it takes
    // a node from the pool.
    void clear();

    QList<QBlockNode*> children; // in text order
    QBlockNode* parent = nullptr;
    QString kind; // lower-case kind word; the entry's icon is "st_" + kind
    QString text; // shown, and matched by sectionExists and findValue
    QString value; // the value of a key line
    int row = 0; // position in the parent's children
    int line = 0; // where the entry starts, counted from 1
};

// A node of the variables tree: a group (number 0 Integer, 1 Float), a
// variable (its number) or a use (number -1, naming the section that sets it).
struct QVarNode {
    // Returns the children to the pool, each reset to its constructed state;
    // with `reset` this node is reset too.
    void clear(bool reset);

    QList<QVarNode*> children;
    QVarNode* parent = nullptr;
    QBlockNode* block = nullptr;
    int number = -1;
};

// The outline of a MUGEN document (DEF, CMD, CNS/ST, AIR). Mode 0 shows the
// sections: state controllers under their Statedef, commands under one
// "Commands" entry, key lines under their section. Mode 1 shows the integer
// variables 0-59 and float variables 0-39 with the statedefs that set them.
class QMugenSyntaxHierarchy : public QSyntaxHierarchy
{
    Q_OBJECT
public:
    static constexpr int IntegerVariables = 60;
    static constexpr int FloatVariables = 40;

    explicit QMugenSyntaxHierarchy(QObject* parent = nullptr);
    ~QMugenSyntaxHierarchy() override;

    // Rebuilds both trees from the whole text in one pass. An empty text
    // empties both trees and announces nothing.
    void fromText(const QString& text) override;
    // The entry's line, from 1; 0 for an invalid index and for the group and
    // number nodes of the variables tree.
    int lineNo(const QModelIndex& index) override;
    // The deepest entry starting at or before `line` (from 0) in the sections
    // tree; invalid before the first section.
    QModelIndex indexInLine(unsigned int line) override;
    bool sectionExists(const QString& name) override;
    // The value of the first key `key` under a top-level section `section`,
    // both ignoring case; a null string when there is none.
    QString findValue(const QString& section, const QString& key) override;
    void setMode(QSyntaxHierarchyMode mode) override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QBlockNode* blockInLine(unsigned int line, QBlockNode* node) const;
    QModelIndex blockIndex(QBlockNode* node) const;

    // Deletes the unused nodes of both pools; called when a project closes.
    static void flush();
    // Deletes every node of both pools; called once at shutdown, after the
    // last outline is gone.
    static void release();

    static QRecycleAllocator<QBlockNode> blockAlloc;
    static QRecycleAllocator<QVarNode> varAlloc;

    // Command sections whose name differs (case included) from every earlier
    // one of the last analysed text.
    int uniqueCommands = 0;
    QVarNode* varRoot;
    QBlockNode* blockRoot;

private:
    bool showsVariables() const { return mode() == QSyntaxHierarchyVariables; }
    int topLevelCount() const;
    // Announces the removal of the shown top-level rows and hides them until
    // showTopLevel(), so that the model reports no rows while a tree is being
    // rebuilt or swapped.
    void hideTopLevel();
    void showTopLevel();

    bool m_hidden = false;
};
