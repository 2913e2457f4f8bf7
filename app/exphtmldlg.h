#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QString>

class QCommands;
class QProject;
class Ui_ExpHtmlDlg;

// One command of the export: whether it is listed, and the name it is
// listed under (editable here only; the project keeps its own).
struct QCommandInfo {
    bool checked = true;
    QString name;
    QString command;
};

// The character's commands in their order, with a check box each.
class QCommandsList : public QAbstractTableModel
{
public:
    QCommandsList(QCommands* commands, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const QList<QCommandInfo>& rows() const { return list; }

private:
    QList<QCommandInfo> list;
};

// Writes a documentation page of a character from a template page of the
// layouts folder, with its pictures in "images" beside the page. Template
// and page are UTF-8.
class ExpHtmlDlg : public QDialog
{
    Q_OBJECT

public:
    // `layouts` is the folder of the templates (ending with "/"); empty for
    // the folder "layouts" beside the program.
    ExpHtmlDlg(QWidget* parent, QProject* project, const QString& layouts = QString());
    ~ExpHtmlDlg() override;

    QCommandsList* commandsList() const { return model; }

    // A command in the page's markup: its buttons as pictures of the images
    // folder, every other character as it is.
    static QString convertCommand(const QString& command);
    // The names of the button pictures, written on every export.
    static QStringList buttonNames();

private slots:
    void on_buttonBox_accepted();

private:
    void exportTo(const QString& fileName);

    Ui_ExpHtmlDlg* ui;
    QProject* project;
    QString layouts;
    QCommandsList* model;
};
