#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QApplication;
class QTranslator;

// A language pack as its info.xml describes it. Fields the file does not give
// stay null.
struct QLanguageInfo
{
    QString id; // the pack's folder name, stored as the setting "language"
    QString name;
    QString author;
    QString contact;
};

// The language packs: one folder each under the languages folder, holding
// info.xml and compiled translations (".qm"). Activating a pack installs all
// of its translations, in file-name order, so the later file wins where two
// translate the same text.
class QLanguageManager : public QObject
{
    Q_OBJECT
public:
    QLanguageManager(QApplication* application, const QString& folder);
    ~QLanguageManager() override;

    // Lists the packs anew and activates the active one again, if still there.
    void update();

    int count() const { return int(languages.size()); }
    // Index of the pack, exact and case-sensitive; -1 when not listed.
    int find(const QString& id) const;
    // Null when the index is out of range.
    QString id(int index) const;
    // The caller keeps 0 <= index < count().
    QLanguageInfo* operator[](int index) const { return languages.at(index); }
    QString activeId() const { return active; }

    // Activates a listed pack: replaces the installed translations by its own
    // and emits langChanged(). An id that is not listed clears the active id
    // and leaves the installed translations as they are.
    void setActive(const QString& id);
    void clearTranslators();
    // clearTranslators() and forgets the listed packs; the active id stays.
    void clear();

signals:
    void langChanged();

private:
    QApplication* application;
    QString folder;
    QList<QLanguageInfo*> languages;
    QString active;
    QList<QTranslator*> translators;
};

// Created at start-up with the application.
extern QLanguageManager* langMan;
