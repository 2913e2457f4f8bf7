#pragma once

#include <QColor>
#include <QColorDialog>
#include <QString>
#include <QStringList>

class QWidget;

// Every file, folder, colour or one-line text dialog goes through one QStdDialogs, so that a
// headless caller (a test) can answer it instead of blocking in exec(), as
// QPrompt does for message boxes. The default shows the toolkit's dialogs.
class QStdDialogs
{
public:
    enum Kind { OpenFile, OpenFiles, SaveFile, Directory, Color, Text };

    struct Request {
        Kind kind = OpenFile;
        QWidget* parent = nullptr;
        QString caption;
        QString dir;
        QString filter;
        // The filter shown first (file dialogs); empty for the first one.
        QString selectedFilter;
        QColor initial;
        QColorDialog::ColorDialogOptions colorOptions;
        // The text dialog's label and starting text.
        QString label;
        QString text;
    };

    // What the user chose: no file and an invalid colour when cancelled;
    // the text dialog tells a cancel from an empty text by `accepted`.
    struct Answer {
        QStringList files;
        QString selectedFilter;
        QColor color;
        QString text;
        bool accepted = false;
    };

    virtual ~QStdDialogs() = default;

    virtual Answer ask(const Request& request) = 0;

    // The toolkit's static dialog functions, with the same arguments and
    // results. `selectedFilter`, when given, is the filter shown first and
    // receives the one the user chose.
    static QString getOpenFileName(QWidget* parent = nullptr, const QString& caption = {},
                                   const QString& dir = {}, const QString& filter = {},
                                   QString* selectedFilter = nullptr);
    static QStringList getOpenFileNames(QWidget* parent = nullptr, const QString& caption = {},
                                        const QString& dir = {}, const QString& filter = {},
                                        QString* selectedFilter = nullptr);
    static QString getSaveFileName(QWidget* parent = nullptr, const QString& caption = {},
                                   const QString& dir = {}, const QString& filter = {},
                                   QString* selectedFilter = nullptr);
    static QString getExistingDirectory(QWidget* parent = nullptr, const QString& caption = {},
                                        const QString& dir = {});
    // QInputDialog::getText with a normal echo: the text entered, and in
    // `ok` whether the user confirmed it.
    static QString getText(QWidget* parent, const QString& title, const QString& label,
                           const QString& text = {}, bool* ok = nullptr);
    static QColor getColor(const QColor& initial = Qt::white, QWidget* parent = nullptr,
                           const QString& title = {},
                           QColorDialog::ColorDialogOptions options = {});

    // The dialogs in force; never null.
    static QStdDialogs* instance();
    // Installs a replacement (null restores the toolkit's dialogs) and returns
    // the one it replaces. The caller keeps ownership.
    static QStdDialogs* install(QStdDialogs* dialogs);
};
