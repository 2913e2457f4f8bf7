#pragma once

#include "app/intf_class.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

class ExAxisDlg;
class QAction;
class QInterface;
class QSprRender;
class QSprites;
class QVBoxLayout;

// The graphic workspace: the program's one sprite renderer in a plain or an
// OpenGL host, the View menu's cross, ruler, guide and box toggles, and the
// view state (cross position, zoom, toggles) carried from one run to the
// next through the configuration. The editors that draw take it from the
// controller's workspace map and use `render` directly.
class QAnimSpriteWorkspace : public QInterfaceWorkspace
{
    Q_OBJECT
public:
    // Places its container on the window's central widget and its actions
    // at the end of the window's View menu. The caller registers it.
    explicit QAnimSpriteWorkspace(QInterface* intf);
    // Writes the view state to the configuration.
    ~QAnimSpriteWorkspace() override;

    QInterfaceWorkspaces id() override { return QWorkspaceAnimSprite; }
    const char* name() override { return "animsprites"; }
    QWidget* widget() override { return container; }
    void activate() override;
    void deactivate() override;
    void reconfig() override;
    void setProject(QProject* project) override;
    void retranslate(QTranslationUnit*) override;

    QWidget* viewWidget() const { return view; }

    QSprRender* render = nullptr;
    // The window of the extra cross's offset; the animations editor feeds it
    // while the workspace is active.
    ExAxisDlg* extraDlg = nullptr;

public slots:
    void zoomActual() override;
    void zoomOut() override;
    void zoomIn() override;
    void statusClicked() override;

private slots:
    void centerAxis();
    void showCLSN(bool checked);
    void showCross(bool checked);
    void showExtraCross(bool checked);
    void showGuideLns(bool checked);
    void extraCrossClosed();

private:
    void makeView();
    // Shows the window with the offset, back where the user left it, or
    // hides it and remembers that place.
    void showExtraAxis(bool show, QPoint offset);

    QInterface* intf;
    QVBoxLayout* layout = nullptr;
    QWidget* container = nullptr;
    // Guarded: the controller's stack may delete the container first.
    QPointer<QWidget> view;
    QSprites* sprites = nullptr;
    // Where the extra-cross window was last hidden; (0,0) is none yet.
    QPoint extraPos;
    QAction* actSprCross = nullptr;
    QAction* actAnimCross = nullptr;
    QAction* actExtraCross = nullptr;
    QAction* actRulers = nullptr;
    QAction* actGuideLines = nullptr;
    QAction* actClsn1 = nullptr;
    QAction* actClsn2 = nullptr;
    QAction* actClsnDef1 = nullptr;
    QAction* actClsnDef2 = nullptr;
};
