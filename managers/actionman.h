#pragma once

#include "foundation/iconman.h"
#include "foundation/trunit.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QActionManager;
class QWidget;

// The record of a managed action. It is a child object of its action, so the
// action owns it and it dies with the action.
class QActionInfo : public QObject
{
public:
    static constexpr int ScopeCount = 9;
    static constexpr int AllEditors = 8; // the scope index that holds in every editor

    explicit QActionInfo(QAction* action);

    // The record of an action made by a QActionManager; null for any other.
    static QActionInfo* of(const QObject* action);

    QTranslationID id = 0;
    QString name;
    bool scope[ScopeCount] = {};
    QAction* carrier = nullptr; // the hidden action holding the key; not owned
};

// The actions of the current editor, for the action-list dock.
class QActionList : public QAbstractListModel
{
public:
    explicit QActionList(QActionManager* manager)
        : manager(manager)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display and tool tip: the action's tool tip; decoration: its icon from
    // the icon set.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Null past the last row.
    QAction* at(unsigned int i) const;
    // Lists the actions whose scope holds `editor`, in the manager's order;
    // nothing for a value outside 0 to 8. The all-editors flag alone does not
    // list an action in an editor.
    void setFilter(int editor);

    QActionManager* manager;
    QList<QAction*> actions;
};

// The named actions of a window: translated texts by number, a scope of
// editors in which each action's key works, and the user's keys.
//
// A managed action never holds a key itself, so that two actions of
// different editors can share one: each key in use lives on one hidden
// carrier action, added to the parent window, and a pressed key goes to the
// first action on its carrier that is in scope for the current editor. The
// key shows as a suffix of the action's text.
//
// Also the table model of the options dialog ("Function", "Keys").
class QActionManager : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int NoEditor = 9;

    // The parent must be the window whose actions these are: they become its
    // children and carry its keys.
    explicit QActionManager(QObject* parent);
    ~QActionManager() override;

    // Creates an action. `scope` lists editor indexes 0 to 8 up to the first
    // negative value (values above 8 are ignored). When `receiver` and `slot`
    // are given, toggled(bool) (checkable) or triggered() is connected to the
    // slot; when `receiver` and `enableSignal` are given, the signal drives
    // setEnabled(bool). The action has no text, icon or key yet.
    QAction* add(const int* scope, const QString& name, QTranslationID id, bool checkable,
                 QObject* receiver = nullptr, const char* slot = nullptr,
                 const char* enableSignal = nullptr);

    int count() const { return int(actions.size()); }
    // The caller keeps i below count().
    QAction* at(unsigned int i) const { return actions.at(i); }
    QAction* operator[](unsigned int i) const { return actions.at(i); }
    // The first action of that name (exact); null when none.
    QAction* fromName(const QString& name) const;
    QAction* operator[](const QString& name) const { return fromName(name); }
    // The actions with their names, for QIconManager::apply.
    QIconTargets iconTargets() const;
    // iconMan->apply(name, these actions, load), when there is an iconMan.
    void applyIconSet(const QString& name, bool load);

    void retranslate();
    // Text (with the key as suffix), tool tip, status tip and What's This of
    // a managed action; others are left alone.
    void trAction(QAction* action);
    // Gives the action a key, or takes its key away when `keys` is empty. A
    // key that another action holds in a shared editor is refused with the
    // "Conflict!" box, and the action keeps its key. Keys holding an unknown
    // key (text that did not parse) are refused without a word: the callers
    // that have the text report it.
    void setShortcut(QAction* action, const QKeySequence& keys);
    void editorSwitched(int editor) { current = editor; }

    // False when the file is missing, unreadable or not a shortcut file; a
    // syntax error keeps the entries read before it and is shown. Entries
    // whose keys do not parse are left out and listed in one warning.
    bool shortcutsFromFile(const QString& path);
    // False, after a critical box, when the file cannot be written.
    bool shortcutsToFile(const QString& path);

    QTranslationUnit* translationUnit() { return &texts; }
    QActionList* actionList() { return &list; }
    int currentEditor() const { return current; }
    QAction* carrierOf(const QAction* action) const;
    const QList<QAction*>& carrierList() const { return carriers; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Assigns the key typed in column 1; text that names no key is refused
    // with the "Invalid shortcut" box. True for every edit on a valid index,
    // also when the key was refused: the box told the user.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private slots:
    void shortcutTriggered();

private:
    QWidget* parentWidget() const;

    // Named `texts`, not `tr`, so that QObject::tr stays reachable.
    QTranslationUnit texts;
    QList<QAction*> actions;
    QList<QAction*> carriers;
    int current = NoEditor;
    QActionList list;
};
