#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

class QWidget;

// The snippets: small XML files of MUGEN code with named fields. Expanding
// one asks for the field values in a dialog built from the fields and puts
// each value in place of its "@name" placeholder. Names, field titles and item
// titles are translated in this class's context with the snippet name as the
// disambiguation; genTS writes the translation source of exactly those texts.
class QSnippetManager : public QAbstractListModel
{
    Q_OBJECT
public:
    // `parent` becomes the parent of the field dialogs.
    QSnippetManager(QWidget* parent, const QString& folder);
    ~QSnippetManager() override;

    // The folder listed.
    QString path() const { return folder; }
    int count() const { return int(names.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The translated name, for the display role only.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The caller keeps 0 <= i < count().
    QString operator[](int i) const { return names.at(i); }

    // Lists the folder again: every file by its complete base name.
    void update();

    // Reads "<name>.xml" of entry i and expands it; empty when there is no
    // such entry or file, when the expansion gives nothing or the dialog is
    // cancelled.
    QString snippet(unsigned int i);
    // Expands a snippet document; `name` titles the dialog.
    QString snippet(const QString& text, const QString& name);
    // The translation source (TS) of the snippet's texts.
    QString genTS(const QString& text, const QString& name);

private:
    QString folder;
    QStringList names;
    QWidget* parent;
};

// Created by the main window.
extern QSnippetManager* snipMan;

// The text of a snippet file's bytes, decoded as its XML declaration says.
QString decodeSnippet(const QByteArray& bytes);
// The code of a `code` element as the snippet readers take it: a blank first
// and last line dropped, every line trimmed and ended by a line feed.
QString snippetCodeLines(const QString& text);
