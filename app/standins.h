#pragma once

#include "app/intf_class.h"
#include "app/shellfactories.h"
#include "foundation/proj_types.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QWidget>

class QMessageList;

// Windows that stand in for the text editors' quick-find bar and tool
// windows where the controller runs without that layer (in tests): the same
// signals and slots, and nothing behind them.

class QQuickFindStandIn : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

public slots:
    void activate() { }
    void iconsChanged() { }
    void retranslate() { }

signals:
    void doFind(const QString& text, const QMap<QQuickFindOption, bool>& options);
    void doReplace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all);
};

class QFindDialogStandIn : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    void retranslate() { }

signals:
    void find(const QString& text, const QMap<QQuickFindOption, bool>& options);
    void replace(const QString& source, const QString& dest,
        const QMap<QQuickFindOption, bool>& options, bool all);
};

class QCalculatorStandIn : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    void retranslate() { }
};

class QClipDialogStandIn : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    void retranslate() { }

signals:
    void execAction(QClipboardAction action);
};

class QErrorDialogStandIn : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    void setMessages(QMessageList*) { }

signals:
    void navigateTo(QProjectFileType file, int fileIndex, int index, int line);
};

// The throw script host without the script layer: every call fails.
class QThrowScriptStandIn : public QThrowScriptHost
{
public:
    void fromFile(const QString&) override;
    QString makeThrow(const ThrowInfo&) override;
    QString errorMessage() const override { return QString(); }
};

// The tool-script host without the script layer: runs nothing.
class QToolScriptStandIn : public QToolScriptHost
{
public:
    void run(const QString&) override { }
    QString errorMessage() const override { return QString(); }
};
