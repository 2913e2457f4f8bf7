/*
 * Keeps the program's settings in a map from name to value, stored as XML, and the list of engines
 * in a Qt list model. The two meet only at load and save: fromFile turns the numbered engine keys
 * of the map into model rows, and toFile drops those keys and writes them anew from the model.
 * Between the two, edits to the engine list change the model alone, so the engine keys in the map
 * may be out of date. Each load starts from the defaults, which stand for any setting the file
 * does not name.
 */
#include "configman.h"

#include "foundation/xmlparser.h"
#include "foundation/xmlwriter.h"

#include <QFile>
#include <QIcon>

#include <algorithm>

// Starts out null, so a manager has to be assigned before anything uses it.
QConfigManager* configMan = nullptr;

// The engine icon lives in this static library's resources, which are not
// registered until asked for. Q_INIT_RESOURCE declares a global function, so
// this stays outside the anonymous namespace.
static void initEngineIcon()
{
    // The initializer of a local static runs on the first call only, so data() can call this every
    // time it needs the built-in icon.
    static const bool done = [] {
        Q_INIT_RESOURCE(configman);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

const QString mugenPrefix = QStringLiteral("mugen_");

QString mugenKey(int index, const char* field)
{
    // Index 3 and field "exe" give "mugen_3_exe". engineIndexes takes this form apart again, so
    // the two must change together.
    return mugenPrefix + QString::number(index) + QLatin1Char('_') + QLatin1String(field);
}

// The engine indexes present in the map, in numeric order. Only the form
// written by toFile counts: "mugen_<n>_name" with n in decimal, no sign and
// no leading zero.
QList<int> engineIndexes(const QMap<QString, QVariant>& settings)
{
    static const QString suffix = QStringLiteral("_name");
    QList<int> indexes;
    // The map is sorted by key, so the keys with the prefix stand side by side: the scan starts at
    // the first of them and ends at the first key without it.
    for (auto it = settings.lowerBound(mugenPrefix); it != settings.cend(); ++it) {
        const QString& key = it.key();
        if (!key.startsWith(mugenPrefix))
            break;
        if (!key.endsWith(suffix))
            continue;
        // "mugen_12_name" has 13 characters; less 6 for the prefix and 5 for the suffix, 2 are
        // left, "12". In "mugen_name" prefix and suffix share the underscore and the length is -1,
        // for which mid() returns the rest, "name"; that is no number and is dropped below.
        const QString digits
            = key.mid(mugenPrefix.size(), key.size() - mugenPrefix.size() - suffix.size());
        bool ok = false;
        const int index = digits.toInt(&ok);
        // Writing the number back and comparing rejects forms such as "07" or "+7", whose other
        // fields could not be found under the key mugenKey builds from 7.
        if (ok && index >= 0 && QString::number(index) == digits)
            indexes.append(index);
    }
    // The map orders keys as text, with "mugen_10_name" before "mugen_2_name"; without the sort, a
    // list of more than ten engines would change its order at each load.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

} // namespace

// -- QMugenModel --------------------------------------------------------------

QMugenModel::~QMugenModel() = default;

int QMugenModel::rowCount(const QModelIndex&) const
{
    return int(mugens.size());
}

QVariant QMugenModel::data(const QModelIndex& index, int role) const
{
    // isValid() already rules out negative rows; the second test covers an index kept from before
    // the list became shorter.
    if (!index.isValid() || index.row() >= mugens.size())
        return QVariant();
    const QMugenInfo& info = mugens.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return info.name;
    case Qt::DecorationRole:
        if (!info.icon.isEmpty())
            return QIcon(info.icon);
        // The resource must be registered before the ":/" path below is opened, or the icon would
        // come out empty.
        initEngineIcon();
        return QIcon(QStringLiteral(":/imgs/Imgs/mugen.png"));
    default:
        return QVariant();
    }
}

void QMugenModel::add(const QString& name, const QString& exe, const QString& params,
                      const QString& icon)
{
    const int row = int(mugens.size());
    // Views must hear of the new row before the list grows, so the append stands between the begin
    // and end calls. The other methods that change the number or order of rows keep to the same
    // pattern.
    beginInsertRows(QModelIndex(), row, row);
    mugens.append(QMugenInfo(name, exe, params, icon));
    endInsertRows();
}

void QMugenModel::set(int row, const QString& name, const QString& exe, const QString& params,
                      const QString& icon)
{
    if (row < 0 || row >= mugens.size())
        return;
    mugens[row] = QMugenInfo(name, exe, params, icon);
    // A change of the row, not a removal and insertion: the row count stays,
    // and announcing a removal that removes nothing misleads views and proxies.
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void QMugenModel::remove(int row)
{
    if (row < 0 || row >= mugens.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    mugens.removeAt(row);
    endRemoveRows();
}

void QMugenModel::moveUp(int row)
{
    if (row <= 0 || row >= mugens.size())
        return;
    // The last argument names the row before which the moved one is placed, counted before the
    // move. Moving row 2 up places it before row 1, which matches move(2, 1) below.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), row - 1);
    mugens.move(row, row - 1);
    endMoveRows();
}

void QMugenModel::clear()
{
    // With no rows the last row would be -1, before the first, which beginRemoveRows does not
    // accept.
    if (mugens.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(mugens.size()) - 1);
    mugens.clear();
    endRemoveRows();
}

// -- QConfigManager -----------------------------------------------------------

QConfigManager::QConfigManager()
{
    loadDefaults();
}

void QConfigManager::loadDefaults()
{
    const QString empty = QStringLiteral("");
    // These values carry their own types, int, bool or string, but fromFile replaces those it
    // reads with strings. Readers should therefore convert through QVariant, which takes 2 and "2"
    // alike with toInt().
    QMap<QString, QVariant> d;
    d.insert(QStringLiteral("language"), QStringLiteral("en-us"));
    d.insert(QStringLiteral("preset"), QStringLiteral("Classic"));
    d.insert(QStringLiteral("iconset"), empty);
    d.insert(QStringLiteral("stylesheet"), empty);
    d.insert(QStringLiteral("colorset"), empty);
    d.insert(QStringLiteral("use_opengl"), false);
    d.insert(QStringLiteral("zoom_level"), 2);
    d.insert(QStringLiteral("main_axis_x"), 150);
    d.insert(QStringLiteral("main_axis_y"), 250);
    d.insert(QStringLiteral("zoom_mode"), 1);
    d.insert(QStringLiteral("save_only_modified"), 1);
    d.insert(QStringLiteral("cache_type"), 0);
    d.insert(QStringLiteral("cache_compression"), true);
    d.insert(QStringLiteral("undo_limit"), 64);
    d.insert(QStringLiteral("max_history"), 30);
    d.insert(QStringLiteral("onion_effect"), 1);
    d.insert(QStringLiteral("onion_opacity"), 100);
    d.insert(QStringLiteral("thumb_size"), 64);
    d.insert(QStringLiteral("switch_to_imgpal"), true);
    d.insert(QStringLiteral("confirm_delete"), true);
    d.insert(QStringLiteral("confirm_close"), true);
    // Read by nothing, but kept and saved like every other default.
    d.insert(QStringLiteral("confirm_editimg"), true);
    d.insert(QStringLiteral("show_addsprite_dialog"), true);
    d.insert(QStringLiteral("show_addsound_dialog"), true);
    d.insert(QStringLiteral("show_addpalette_dialog"), true);
    d.insert(QStringLiteral("backup_onload"), false);
    d.insert(QStringLiteral("ask_save_palettes"), true);
    d.insert(QStringLiteral("show_trans_color"), false);
    d.insert(QStringLiteral("sort_file_names"), true);
    d.insert(QStringLiteral("enable_file_watcher"), false);
    d.insert(QStringLiteral("show_spr_cross"), true);
    d.insert(QStringLiteral("show_anim_cross"), true);
    d.insert(QStringLiteral("show_left_panel"), true);
    d.insert(QStringLiteral("show_right_panel"), true);
    d.insert(QStringLiteral("show_sctrl_list"), true);
    d.insert(QStringLiteral("show_rulers"), true);
    d.insert(QStringLiteral("show_clsn1"), true);
    d.insert(QStringLiteral("show_clsn2"), true);
    d.insert(QStringLiteral("show_clsn_def1"), true);
    d.insert(QStringLiteral("show_clsn_def2"), true);
    d.insert(QStringLiteral("background_type"), 1);
    d.insert(QStringLiteral("background_x"), -213);
    d.insert(QStringLiteral("background_y"), -208);
    d.insert(QStringLiteral("background_file"), empty);
    d.insert(QStringLiteral("crosshair_type"), 0);
    d.insert(QStringLiteral("crosshair_sprite"), empty);
    d.insert(QStringLiteral("crosshair_animation"), empty);
    d.insert(QStringLiteral("crosshair_extra"), empty);
    d.insert(QStringLiteral("default_codepage"), 0);
    d.insert(QStringLiteral("font_name"), QStringLiteral("Courier"));
    d.insert(QStringLiteral("font_size"), 10);
    d.insert(QStringLiteral("code_line_numbers"), true);
    d.insert(QStringLiteral("code_highlight_line"), true);
    d.insert(QStringLiteral("code_highlight_blocks"), false);
    d.insert(QStringLiteral("code_folding_markers"), true);
    d.insert(QStringLiteral("code_paren_matching"), true);
    d.insert(QStringLiteral("auto_expand_tree"), false);
    d.insert(QStringLiteral("window_left"), 0);
    d.insert(QStringLiteral("window_top"), 0);
    d.insert(QStringLiteral("window_width"), 580);
    d.insert(QStringLiteral("window_height"), 750);
    d.insert(QStringLiteral("window_state"), 0);
    d.insert(QStringLiteral("clsn_opacity"), 100);
    // The whole map is replaced, so names outside this list, engine keys included, are gone
    // afterwards. The engine model is not touched.
    settings = d;
}

bool QConfigManager::fromFile(const QString& fileName)
{
    // This comes before the file is opened, so a missing or unreadable file returns false with a
    // complete set of defaults in place.
    loadDefaults();

    QFile file(fileName);
    bool result = false;
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;

    QXmlParser xml(&file);
    if (xml.start("configuration")) {
        result = true;
        const QString configName = QStringLiteral("config");
        const QString nameAttr = QStringLiteral("name");
        const QString valueAttr = QStringLiteral("value");
        // The root itself is never a `config`, so reading starts past it.
        while (xml.nextElemNamed(configName)) {
            const QXmlStreamAttributes attrs = xml.reader.attributes();
            // Names without a default are stored too, and toFile writes them back. When a name
            // occurs twice the later value wins, and an element without a value attribute sets an
            // empty string in place of the default.
            settings[attrs.value(nameAttr).toString()] = attrs.value(valueAttr).toString();
        }
    }
    // Damage before the root leaves nothing but the defaults, which the save
    // at exit would write over the user's file.
    xml.keepDamagedFile();

    // Every index present is read, however many there are: toFile writes them
    // all, so a bound here would lose the later entries at the next start.
    for (int index : engineIndexes(settings)) {
        // add() appends, so gaps in the numbering close: indexes 0, 2 and 10 become three rows in
        // a line, and the next save numbers them without gaps. A missing field is read as an empty
        // string.
        mugenModel.add(settings.value(mugenKey(index, "name")).toString(),
                       settings.value(mugenKey(index, "exe")).toString(),
                       settings.value(mugenKey(index, "params")).toString(),
                       settings.value(mugenKey(index, "icon")).toString());
    }
    // True says that the root element was accepted, not that the file was read to its end.
    return result;
}

bool QConfigManager::toFile(const QString& fileName)
{
    // Without this, keys of removed engines would survive: after going from three engines to two,
    // those with index 2 would still be saved and bring the third back at the next load. erase()
    // returns the following entry, so the loop advances by itself only when it keeps one.
    for (auto it = settings.begin(); it != settings.end();) {
        if (it.key().startsWith(mugenPrefix))
            it = settings.erase(it);
        else
            ++it;
    }
    for (int i = 0; i < mugenModel.mugens.size(); ++i) {
        const QMugenInfo& info = mugenModel.mugens.at(i);
        settings.insert(mugenKey(i, "name"), info.name);
        settings.insert(mugenKey(i, "exe"), info.exe);
        settings.insert(mugenKey(i, "icon"), info.icon);
        settings.insert(mugenKey(i, "params"), info.params);
    }

    // Written aside and renamed into place, so a failed write leaves the last
    // good configuration.
    QXmlFileWriter out(fileName);
    if (!out.start(QStringLiteral("configuration")))
        return false;
    // The map yields its keys in sorted order, so the same settings are written in the same
    // sequence at each save. Numbers and booleans become text here, such as "64" or "true", which
    // QVariant converts back when they are read.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        out.xml.writeEmptyElement(QStringLiteral("config"));
        out.writeAttribute(QStringLiteral("name"), it.key());
        out.writeAttribute(QStringLiteral("value"), it.value().toString());
    }
    return out.commit();
}
