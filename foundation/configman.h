#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// One registered engine installation.
struct QMugenInfo
{
    QMugenInfo() = default;
    QMugenInfo(const QString& name, const QString& exe, const QString& params, const QString& icon)
        : name(name), exe(exe), params(params), icon(icon)
    {
    }

    QString name;   // shown in the lists
    QString exe;    // the engine's executable
    QString params; // command line, with numbered placeholders the launcher fills
    QString icon;   // image path; empty for the built-in engine icon
};

// The engine installations in display order: row i is mugens[i]. Every
// change is announced, so the options dialog and the launcher follow it.
class QMugenModel : public QAbstractListModel
{
public:
    QMugenModel() = default;
    ~QMugenModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the name. Decoration: the entry's icon, or the built-in one.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void add(const QString& name, const QString& exe, const QString& params, const QString& icon);
    void set(int row, const QString& name, const QString& exe, const QString& params,
             const QString& icon);
    void remove(int row);
    // Moving down is moveUp of the row below.
    void moveUp(int row);
    void clear();

    QList<QMugenInfo> mugens;
};

// The process-wide configuration: one map of named values. Reading a key the
// map lacks through operator[] inserts it with an invalid value, which reads
// as 0, false or an empty string and is saved as an empty value. Values read
// from a file are text; the variant's conversions make them read like the
// typed defaults ("FALSE" is false, "12abc" is 0). It sits at the bottom of
// the layers because every layer reads its settings from it.
class QConfigManager
{
public:
    // Starts from the defaults, with no engine.
    QConfigManager();

    // Replaces the map by exactly the keys that have a default; every other
    // key goes. The engine list stays.
    void loadDefaults();

    // Defaults first, then the settings of a configuration file; the engines
    // stored in it are appended to the engine list, which the caller clears
    // when it reloads. False when the file cannot be read or is no
    // configuration; a syntax error keeps what was read before it (nothing,
    // when it comes before the root) and is shown by the XML reader, which
    // keeps the damaged file aside as "<fileName>.bad".
    bool fromFile(const QString& fileName);
    // Puts the engine list into the map (as "mugen_<row>_name", "_exe",
    // "_icon", "_params", dropping every other "mugen_" key) and writes the
    // map, each character XML cannot carry replaced by U+FFFD. False, after a
    // critical box, when the file cannot be written.
    bool toFile(const QString& fileName);

    QMugenModel mugenModel;
    QMap<QString, QVariant> settings;
};

// Created at start-up before any document exists.
extern QConfigManager* configMan;
