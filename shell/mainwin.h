#pragma once

#include <QMainWindow>
#include <QString>

class QDockWidget;
class QListView;
class QMenu;

// The program's one top-level window. Its construction prepares the
// documents' kinds, makes the managers that need the window, builds the
// interface controller with every editor and starts it; its destruction
// tears the controller down and writes the configuration.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `dataFolder` holds the syntax definitions and the managers' folders,
    // `userFolder` config.xml, history.xml and shortcuts.xml; both are the
    // program's folder when empty.
    explicit MainWindow(QWidget* parent = nullptr, const QString& dataFolder = QString(),
        const QString& userFolder = QString());
    ~MainWindow() override;

    QDockWidget* actionDock() const { return actions; }
    QListView* actionList() const { return actList; }

public slots:
    void retranslate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupUi();

    QString dataDir;
    QString userDir;
    QMenu* menus[5] = {};
    QDockWidget* actions = nullptr;
    QListView* actList = nullptr;
};
