// The sprite view workspace switches between the plain and the OpenGL host
// at a reconfiguration, keeping the view state, and the GL host paints.

#include "app/intf.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "render/renderwidget.h"
#include "render/sprrender.h"
#include "waits.h"

#include <QDockWidget>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Takes one workspace through both host widgets: with use_opengl set to true, reconfig() must put
// a QOGLRenderWidget in place, and with false a QRenderWidget. Cross position and zoom are set on
// work->render before the first switch and read back after each, so they have to outlast the
// widget that shows them. The setting lives in the global configMan, which initTestCase() creates
// before the workspace is built and cleanupTestCase() deletes.
class TestGlWorkAnimSpr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { configMan = new QConfigManager; }
    void cleanupTestCase()
    {
        delete configMan;
        configMan = nullptr;
    }

    void useOpenGLTakesEffectAtReconfig()
    {
        QTemporaryDir dir;
        auto window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(window.get());
        auto* list = new QListView(dock);
        dock->setWidget(list);
        auto controller = std::make_unique<QInterface>(window.get(), dock, list, dir.path());
        auto* work = new QAnimSpriteWorkspace(controller.get());

        work->render->setCrossPos(61, 42);
        work->render->setZoom(5);
        configMan->settings[QStringLiteral("use_opengl")] = true;
        work->reconfig();
        QVERIFY(qobject_cast<QOGLRenderWidget*>(work->viewWidget()));
        work->widget()->resize(200, 150);
        // A hidden widget is not painted, so the window is shown and waited for while the GL host
        // is in place.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), tq::hangMs));
        QCOMPARE(work->render->crossPos(), QPoint(61, 42));
        QCOMPARE(int(work->render->zoomIndex()), 5);

        configMan->settings[QStringLiteral("use_opengl")] = false;
        // QPointer turns null when its widget is destroyed, so this catches an old host that is
        // still alive when reconfig() returns.
        QPointer<QWidget> gl = work->viewWidget();
        work->reconfig();
        QVERIFY(gl.isNull());
        QVERIFY(qobject_cast<QRenderWidget*>(work->viewWidget()));
        QCOMPARE(work->render->crossPos(), QPoint(61, 42));
        QCOMPARE(int(work->render->zoomIndex()), 5);

        // The workspace was built on the controller, and the controller on the window's dock and
        // list, so they go in reverse order.
        delete work;
        controller.reset();
        window.reset();
    }
};

QTEST_MAIN(TestGlWorkAnimSpr)
#include "tst_gl_workanimspr.moc"
