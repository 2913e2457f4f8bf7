/*
 * Gives preset code a host made of real widgets and maps, so that a test can look at what an apply
 * did to them. StubHost owns the maps and panels it hands out by reference, and tests fill it
 * through addControl() and addAction(). StubControl creates its widgets up front, lends them to a
 * page in setup() and takes them back in reset(). The set managers live in globals outside the
 * host, so startSetManagers() and stopSetManagers() go around its use as a pair.
 */
#pragma once

// A stand-in for the interface controller as presets see it: toolbar item
// lists, two side panels with their pages, named controls and an action
// manager, with controls that build plain widgets of their kind.

#include "foundation/iconman.h"
#include "managers/actionman.h"
#include "managers/colorman.h"
#include "managers/intfcontrol.h"
#include "managers/presetman.h"
#include "managers/screendpi.h"
#include "managers/styleman.h"
#include "managers/toolbarman.h"
#include "render/panwidget.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>

class StubControl : public QInterfaceControl
{
public:
    explicit StubControl(QInterfaceControlType type, bool twoWidgets = false)
        : QInterfaceControl(type)
    {
        first = make();
        if (twoWidgets)
            second = make();
    }
    ~StubControl() override
    {
        // Widgets off every page belong to the control.
        for (QWidget* w : {first.data(), second.data()})
            if (w && !w->parentWidget())
                delete w;
    }

    // Detaches the widgets from their page, which makes the control their owner again, and rewinds
    // setup() to the first widget.
    void reset() override
    {
        for (QWidget* w : {first.data(), second.data()})
            if (w) {
                w->hide();
                w->setParent(nullptr);
            }
        firstPending = true;
    }
    QWidget* widget(unsigned int index) override { return index == 0 ? first : second; }
    // Hands the widgets out in turn: after a reset the first call places first, and later calls
    // place second, or first again when there is no second. The call count, size and unit are
    // recorded even when there is no widget and null is returned.
    QWidget* setup(QWidget* parent, const QString& name, QPoint pos, QSize size,
                   QTranslationUnit* unit) override
    {
        QWidget* w = firstPending || !second ? first.data() : second.data();
        firstPending = false;
        ++setups;
        lastSize = size;
        lastUnit = unit;
        if (!w)
            return nullptr;
        w->setParent(parent);
        w->setObjectName(name);
        w->move(pos);
        // An invalid size falls back to the widget's own size hint, while lastSize keeps the size
        // as it was asked for.
        w->resize(size.isValid() ? size : w->sizeHint());
        return w;
    }
    void retranslate(QTranslationUnit*) override {}

    // QPointer turns null when a page deletes the widget with its other children, so reset() and
    // the destructor do not touch a dead one.
    QPointer<QWidget> first;
    QPointer<QWidget> second;
    bool firstPending = true;
    int setups = 0;
    QSize lastSize;
    QTranslationUnit* lastUnit = nullptr;

private:
    // The new widget has no parent, so it belongs to the control until setup() places it.
    // QControlNone gives null, which setup() and reset() allow for.
    QWidget* make() const
    {
        switch (type) {
        case QControlToolButton: {
            auto* b = new QToolButton;
            b->setText(QStringLiteral("B"));
            return b;
        }
        case QControlLabel:
            return new QLabel(QStringLiteral("label"));
        case QControlScrollBar:
            return new QScrollBar;
        case QControlSeparator: {
            auto* f = new QFrame;
            f->setFrameShadow(QFrame::Sunken);
            return f;
        }
        case QControlNone:
            return nullptr;
        default:
            return new QWidget;
        }
    }
};

class StubHost : public QPresetHost
{
public:
    StubHost()
        : actions(&window)
    {
        for (const char* name : {"main", "extra", "definitions", "sprites", "animations",
                                 "commands", "states", "sounds", "text", "animsprites"})
            lists.insert(QString::fromLatin1(name), new QToolBarItems);
        left.setParent(&window);
        right.setParent(&window);
        left.setGeometry(0, 0, 300, 400);
        right.setGeometry(300, 0, 300, 400);
        for (const char* name :
             {"definitions", "sprites", "animations", "commands", "states", "sounds"})
            addPage(&pages, &left, QString::fromLatin1(name));
        for (const char* name : {"organizer", "palettes", "thumbnails"})
            addPage(&extras, &right, QString::fromLatin1(name));
    }
    ~StubHost() override
    {
        // This runs before the members are destroyed, so placed widgets still have their pages:
        // StubControl's destructor leaves them alone and the panels delete them later.
        qDeleteAll(lists);
        qDeleteAll(controlMap);
    }

    QMap<QString, QToolBarItems*>& toolBarItems() override { return lists; }
    QMap<QString, QInterfaceControl*>& controls() override { return controlMap; }
    QPanelWidget* leftPanel() override { return &left; }
    QPanelWidget* rightPanel() override { return &right; }
    QMap<QString, QWidget*>& editorPages() override { return pages; }
    QMap<QString, QWidget*>& extraPages() override { return extras; }
    QActionManager* actionManager() override { return &actions; }

    // Names must be unique, because the map holds the pointer through which the destructor frees
    // the control.
    StubControl* addControl(const QString& name, QInterfaceControlType type, bool two = false)
    {
        auto* c = new StubControl(type, two);
        controlMap.insert(name, c);
        return c;
    }
    QAction* addAction(const QString& name, int scope = 8)
    {
        // The manager takes a scope list that ends with a negative value, so even a single scope
        // needs the -1 behind it.
        const int list[] = {scope, -1};
        return actions.add(list, name, 0, false);
    }

    // Must stay declared ahead of the manager and the panels. It is then built before they take it
    // as parent and destroyed after them, so it does not find these members among its children and
    // delete them.
    QWidget window;
    QActionManager actions;
    QPanelWidget left;
    QPanelWidget right;
    QMap<QString, QToolBarItems*> lists;
    QMap<QString, QInterfaceControl*> controlMap;
    QMap<QString, QWidget*> pages;
    QMap<QString, QWidget*> extras;

private:
    static void addPage(QMap<QString, QWidget*>* map, QPanelWidget* panel, const QString& name)
    {
        auto* page = new QWidget(panel);
        page->setObjectName(name);
        // Leaves the top 30 of the panel's 400 pixels free, as 30 + 370 = 400.
        page->setGeometry(0, 30, 300, 370);
        map->insert(name, page);
    }
};

// The icon, style sheet and colour set managers a preset applies, over the
// "iconsets", "styles" and "colorsets" folders of `folder`, on a screen of
// 120 dpi; stopSetManagers() takes them down again.
inline void startSetManagers(const QString& folder)
{
    iconMan = new QIconManager(folder + QStringLiteral("/iconsets"));
    styleMan = new QStylesheetManager(folder + QStringLiteral("/styles"));
    colorMan = new QColorsetManager(folder + QStringLiteral("/colorsets"));
    setScreenDpiSource([] { return 120; });
}

inline void stopSetManagers()
{
    delete colorMan;
    delete styleMan;
    delete iconMan;
    colorMan = nullptr;
    styleMan = nullptr;
    iconMan = nullptr;
    setScreenDpiSource(nullptr);
}
