#pragma once

#include <QColor>
#include <QColorDialog>
#include <QString>
#include <QStringList>

class QWidget;

// Every file, folder or colour dialog goes through one QStdDialogs, so that a
// headless caller (a test) can answer it instead of blocking in exec(), as
// QPrompt does for message boxes. The default shows the toolkit's dialogs.
class QStdDialogs
{
public:
    enum Kind { OpenFile, OpenFiles, SaveFile, Directory, Color };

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
    };

    // What the user chose: no file and an invalid colour when cancelled.
    struct Answer {
        QStringList files;
        QString selectedFilter;
        QColor color;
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
    static QColor getColor(const QColor& initial = Qt::white, QWidget* parent = nullptr,
                           const QString& title = {},
                           QColorDialog::ColorDialogOptions options = {});

    // The dialogs in force; never null.
    static QStdDialogs* instance();
    // Installs a replacement (null restores the toolkit's dialogs) and returns
    // the one it replaces. The caller keeps ownership.
    static QStdDialogs* install(QStdDialogs* dialogs);
};
