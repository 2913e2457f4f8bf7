#pragma once

#include "app/intf_class.h"
#include "mugen/spr.h"

#include <QModelIndex>
#include <QModelIndexList>
#include <QListView>
#include <QPointer>

class QAction;
class QInterface;

// The side panel that lists the items of the current editor's list-like
// document (sprites or palettes, animations, sounds, commands) and reorders
// or deletes them through the object's own operations, so that each change
// is one undo step of that document. The current editor answers `object`
// with its organizable object; `secondary` asks for its second list (the
// sprites editor's palettes).
class QOrganizerEditor : public QInterfaceExtraEditor
{
    Q_OBJECT
public:
    // Registers the org_* actions and controls with the controller.
    explicit QOrganizerEditor(QInterface* intf);
    ~QOrganizerEditor() override;

    QInterfaceExtraEditors id() override { return QExtraOrganizer; }
    const char* name() override { return "organizer"; }
    bool isModified() override { return false; }
    void activate(bool shown) override;
    void deactivate() override;
    void reconfig() override { }
    void setProject(QProject*) override { }
    QTranslationID translationID() override { return 297; }
    void retranslate(QTranslationUnit*) override { }
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Emits enabled(): true only with show_organizer set and a non-empty object.
    Q_INVOKABLE void updateEnabled();

    QListView* listView() const { return list; }
    QOrganizableObject* currentObject() const { return obj; }

signals:
    void changed(bool secondary);
    QOrganizableObject* object(bool secondary);
    void enabled(bool enabled);
    void itemClicked(int index);

public slots:
    void moveUp();
    void moveDown();
    void moveUp10();
    void moveDown10();
    void moveTop();
    void moveBottom();
    void moveAuto();
    void palToggled(bool checked);
    void itemDblClick(const QModelIndex& index);

private:
    // The selected rows, smallest first.
    QList<int> selectedRows() const;
    void up(int target, const QList<int>& rows);
    void down(int target, const QList<int>& rows);
    bool secondary() const;

    QInterface* intf;
    QPointer<QOrganizableObject> obj;
    QPointer<QListView> list;
    QAction* palette = nullptr;
};
