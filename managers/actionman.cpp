/*
 * Registers the editor's actions together with the editors they belong to and gives them keyboard
 * shortcuts that several editors can share. A key is held not by the managed action but by a
 * separate carrier action, one per key combination; when the carrier fires, the current editor
 * decides which managed action runs. Shortcuts are loaded from and saved to XML by action name,
 * and edited through the manager's two-column table model; both ways end in setShortcut(), which
 * checks for conflicts. Actions must be added before shortcuts are loaded, since entries with an
 * unknown name are skipped.
 */
#include "actionman.h"

#include "foundation/prompt.h"
#include "foundation/xmlparser.h"
#include "foundation/xmlwriter.h"

#include <QAction>
#include <QFile>
#include <QWidget>

namespace {

// True when both actions have a flag in common: one for editors 1 and 3 conflicts with one for 3,
// but not with one for 2.
bool editorConflict(const bool* a, const bool* b)
{
    for (int i = 0; i < QActionInfo::ScopeCount; ++i)
        if (a[i] && b[i])
            return true;
    return false;
}

// An action without a single flag is never chosen by shortcutTriggered(), so an all-editors action
// may share its key.
bool anyScope(const bool* scope)
{
    for (int i = 0; i < QActionInfo::ScopeCount; ++i)
        if (scope[i])
            return true;
    return false;
}

// The icon the current icon set gives a managed action; none without one.
QVariant actionIcon(const QAction* action)
{
    if (iconMan)
        if (const QActionInfo* info = QActionInfo::of(action))
            return iconMan->icon(info->name);
    return QVariant();
}

// Text that names no key ("Ctrl+Shft+S", "Ctrl+") parses as an unknown key,
// which would clash with every other typo and be written back empty.
bool namesKeys(const QKeySequence& keys)
{
    // An empty sequence has no keys to test and passes, which is how a shortcut can be cleared.
    for (int i = 0; i < keys.count(); ++i)
        if (keys[i].key() == Qt::Key_unknown)
            return false;
    return true;
}

int carrierCount(const QAction* carrier)
{
    return carrier->data().toInt();
}

} // namespace

QActionInfo::QActionInfo(QAction* action)
    : QObject(action)
{
}

// The info is a child object of its action and is deleted with it. An action without one gives
// null, so callers test the result.
QActionInfo* QActionInfo::of(const QObject* action)
{
    if (!action)
        return nullptr;
    for (QObject* child : action->children())
        if (auto* info = dynamic_cast<QActionInfo*>(child))
            return info;
    return nullptr;
}

int QActionList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(actions.size());
}

QVariant QActionList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= actions.size())
        return QVariant();
    QAction* action = actions.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return action->toolTip();
    case Qt::DecorationRole:
        return index.column() == 0 ? actionIcon(action) : QVariant();
    default:
        return QVariant();
    }
}

QAction* QActionList::at(unsigned int i) const
{
    // A negative row passed in becomes a huge unsigned value and gives null as well.
    return i < unsigned(actions.size()) ? actions.at(i) : nullptr;
}

// Empties the list, then fills it with the actions flagged for one editor; a number out of range
// leaves it empty. Just that flag is tested, so an action marked only for all editors is not
// listed under a single editor.
void QActionList::setFilter(int editor)
{
    if (!actions.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(actions.size()) - 1);
        actions.clear();
        endRemoveRows();
    }
    if (editor < 0 || editor >= QActionInfo::ScopeCount)
        return;
    QList<QAction*> filtered;
    for (int i = 0; i < manager->count(); ++i) {
        QAction* action = manager->at(i);
        if (const QActionInfo* info = QActionInfo::of(action); info && info->scope[editor])
            filtered.append(action);
    }
    // beginInsertRows() needs a last row not below the first, and an empty result would give 0 and
    // -1.
    if (filtered.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, int(filtered.size()) - 1);
    actions = filtered;
    endInsertRows();
}

QActionManager::QActionManager(QObject* parent)
    : QAbstractTableModel(parent)
    , list(this)
{
}

QActionManager::~QActionManager()
{
    // Only the carriers are deleted here; the managed actions are children of the manager's
    // parent.
    while (!carriers.isEmpty())
        delete carriers.takeFirst();
}

QWidget* QActionManager::parentWidget() const
{
    return qobject_cast<QWidget*>(parent());
}

// scope is a list ended by a negative number: { 0, 2, -1 } sets flags 0 and 2, and a null pointer
// sets none. The slot must fit the signal, toggled(bool) for a checkable action and triggered()
// for others. enableSignal is a signal of the receiver that carries a bool.
QAction* QActionManager::add(const int* scope, const QString& name, QTranslationID id,
                             bool checkable, QObject* receiver, const char* slot,
                             const char* enableSignal)
{
    auto* action = new QAction(parent());
    auto* info = new QActionInfo(action);
    info->id = id;
    info->name = name;
    // Values past the nine flags would write beyond them: they name no editor.
    for (const int* v = scope; v && *v >= 0; ++v)
        if (*v < QActionInfo::ScopeCount)
            info->scope[*v] = true;
    action->setCheckable(checkable);
    if (receiver && slot)
        connect(action, checkable ? SIGNAL(toggled(bool)) : SIGNAL(triggered()), receiver, slot);
    if (receiver && enableSignal)
        connect(receiver, enableSignal, action, SLOT(setEnabled(bool)));
    actions.append(action);
    return action;
}

QAction* QActionManager::fromName(const QString& name) const
{
    // The first match wins, so names have to be unique for the shortcut file to reach the right
    // action.
    for (QAction* action : actions)
        if (const QActionInfo* info = QActionInfo::of(action); info && info->name == name)
            return action;
    return nullptr;
}

QIconTargets QActionManager::iconTargets() const
{
    QIconTargets targets;
    targets.reserve(actions.size());
    for (QAction* action : actions) {
        const QActionInfo* info = QActionInfo::of(action);
        targets.append({info ? info->name : QString(), action});
    }
    return targets;
}

void QActionManager::applyIconSet(const QString& name, bool load)
{
    if (!iconMan)
        return;
    const QIconTargets targets = iconTargets();
    iconMan->apply(name, &targets, load);
}

QAction* QActionManager::carrierOf(const QAction* action) const
{
    const QActionInfo* info = QActionInfo::of(action);
    return info ? info->carrier : nullptr;
}

void QActionManager::retranslate()
{
    for (QAction* action : std::as_const(actions))
        trAction(action);
}

void QActionManager::trAction(QAction* action)
{
    const QActionInfo* info = QActionInfo::of(action);
    if (!info)
        return;
    QString text = texts.trText(info->id);
    // The managed action has no shortcut of its own, so the key is written into its text, as in
    // "Save\t (Ctrl+S)"; menus show what follows the tab in the shortcut column. The text must be
    // rebuilt whenever the carrier changes.
    if (info->carrier)
        text += QStringLiteral("\t (") + info->carrier->shortcut().toString(QKeySequence::PortableText)
                + QLatin1Char(')');
    action->setText(text);
    action->setToolTip(texts.trToolTip(info->id));
    action->setStatusTip(action->toolTip());
    action->setWhatsThis(texts.trWhatIsThis(info->id));
}

// Moves an action to the carrier of the given keys: looks for a carrier with these keys, checks
// the actions already on it for a conflict, leaves the old carrier and joins the new one. Empty
// keys only do the leaving, since no carrier is ever made for them. On a conflict it returns
// before anything has changed.
void QActionManager::setShortcut(QAction* action, const QKeySequence& keys)
{
    QActionInfo* info = QActionInfo::of(action);
    if (!info || !namesKeys(keys))
        return;
    QAction* existing = nullptr;
    for (QAction* carrier : std::as_const(carriers))
        if (carrier->shortcut() == keys) {
            existing = carrier;
            break;
        }
    if (existing) {
        // Symmetric: an all-editors action must not take a key that an action
        // of some editor holds either, or that editor would see both.
        for (QAction* other : std::as_const(actions)) {
            // The action itself is skipped, so setting its present key again is no conflict.
            const QActionInfo* o = other == action ? nullptr : QActionInfo::of(other);
            if (!o || o->carrier != existing)
                continue;
            if (o->scope[QActionInfo::AllEditors] || editorConflict(o->scope, info->scope)
                || (info->scope[QActionInfo::AllEditors] && anyScope(o->scope))) {
                QPrompt::warning(parentWidget(), tr("Conflict!"),
                                 tr("This shortcut conflict with another that resides in the "
                                    "same scope."),
                                 QPrompt::Ok, QPrompt::Ok);
                return;
            }
        }
    }
    // An action already on the right carrier is not counted twice; only its texts are refreshed.
    if (!existing || info->carrier != existing) {
        if (QAction* old = info->carrier) {
            // The carrier's data counts the actions that use it. With two users it drops to 1 and
            // the carrier stays; at 0 it is taken off the widget and deleted. It cannot be the
            // carrier about to be joined, which the test above rules out.
            const int count = carrierCount(old) - 1;
            old->setData(count);
            if (count <= 0) {
                if (QWidget* w = parentWidget())
                    w->removeAction(old);
                carriers.removeOne(old);
                delete old;
            }
            info->carrier = nullptr;
        }
        if (keys.isEmpty()) {
            trAction(action);
            return;
        }
        if (!existing) {
            existing = new QAction(this);
            existing->setShortcut(keys);
            existing->setData(0);
            connect(existing, &QAction::triggered, this, &QActionManager::shortcutTriggered);
            carriers.append(existing);
            // A QAction's shortcut works only once the action belongs to a widget.
            if (QWidget* w = parentWidget())
                w->addAction(existing);
        }
        existing->setData(carrierCount(existing) + 1);
        info->carrier = existing;
    }
    trAction(action);
}

void QActionManager::shortcutTriggered()
{
    // All carriers share this slot, so sender() tells which key was pressed. Say one key serves an
    // action of editor 0 and another of editor 1: current picks between them. The conflict check
    // in setShortcut() keeps two actions on one carrier from matching the same editor, so the
    // search can stop at the first.
    auto* carrier = qobject_cast<QAction*>(sender());
    if (!carrier || current < 0 || current >= QActionInfo::ScopeCount)
        return;
    for (QAction* action : std::as_const(actions)) {
        const QActionInfo* info = QActionInfo::of(action);
        if (info && info->carrier == carrier
            && (info->scope[QActionInfo::AllEditors] || info->scope[current])) {
            action->activate(QAction::Trigger);
            return;
        }
    }
}

bool QActionManager::shortcutsFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser xml(&file);
    // Damage loses the keys the file holds past it at the next save, which
    // writes what was read: the file is kept aside and the user told.
    if (!xml.start("shortcuts")) {
        xml.keepDamagedFile();
        return false;
    }
    const QString shortcutElem = QStringLiteral("shortcut");
    const QString keysAttr = QStringLiteral("keys");
    const QString actionAttr = QStringLiteral("action");
    QStringList refused;
    while (xml.nextElemNamed(shortcutElem)) {
        const QXmlStreamAttributes attrs = xml.reader.attributes();
        const QString text = attrs.value(keysAttr).toString();
        const QKeySequence keys(text, QKeySequence::PortableText);
        QAction* action = fromName(attrs.value(actionAttr).toString());
        // Skipped entries are also gone after the next save, which writes registered actions only.
        if (!action)
            continue;
        // setShortcut() would drop such keys without a word, so they are caught here and reported
        // together after the loop.
        if (namesKeys(keys))
            setShortcut(action, keys);
        else
            refused.append(QStringLiteral("%1: '%2'").arg(QActionInfo::of(action)->name, text));
    }
    xml.keepDamagedFile();
    if (!refused.isEmpty())
        QPrompt::warning(parentWidget(), tr("Invalid shortcut"),
                         tr("These keys name no key combination and were left out:\n%1")
                             .arg(refused.join(QLatin1Char('\n'))),
                         QPrompt::Ok, QPrompt::Ok);
    return true;
}

bool QActionManager::shortcutsToFile(const QString& path)
{
    // Written whole or not at all: a failed write keeps the previous keys.
    QXmlFileWriter out(path);
    if (!out.start(QStringLiteral("shortcuts")))
        return false;
    for (QAction* action : std::as_const(actions)) {
        const QActionInfo* info = QActionInfo::of(action);
        // Actions without a key get no entry, and loading does not clear the keys of actions the
        // file leaves out.
        if (!info || !info->carrier)
            continue;
        out.xml.writeEmptyElement(QStringLiteral("shortcut"));
        out.writeAttribute(QStringLiteral("action"), info->name);
        out.writeAttribute(QStringLiteral("keys"),
                           info->carrier->shortcut().toString(QKeySequence::PortableText));
    }
    return out.commit();
}

int QActionManager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int QActionManager::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant QActionManager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= actions.size())
        return QVariant();
    QAction* action = actions.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 0)
            return action->toolTip();
        if (index.column() == 1)
            if (const QAction* carrier = carrierOf(action))
                return carrier->shortcut().toString(QKeySequence::PortableText);
        return QVariant();
    case Qt::DecorationRole:
        return index.column() == 0 ? actionIcon(action) : QVariant();
    default:
        return QVariant();
    }
}

bool QActionManager::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= actions.size())
        return false;
    const QString text = value.toString();
    const QKeySequence keys(text);
    // Empty text passes this test, and setShortcut() then removes the action's key.
    if (!namesKeys(keys)) {
        QPrompt::warning(parentWidget(), tr("Invalid shortcut"),
                         tr("'%1' names no key combination.").arg(text), QPrompt::Ok,
                         QPrompt::Ok);
        return true;
    }
    setShortcut(actions.at(index.row()), keys);
    return true;
}

QVariant QActionManager::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Function");
    if (section == 1)
        return tr("Keys");
    return QVariant();
}

Qt::ItemFlags QActionManager::flags(const QModelIndex& index) const
{
    // Only the keys column can be edited; the function names can't even be selected.
    if (index.isValid() && index.column() == 1)
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}
