/*
 * Reads and writes colour tables as XML and presents the table in use as a fixed list of rows. A
 * static array ties each row to a colour key and a translatable title, while the colours
 * themselves sit in a map under the same keys. Loading replaces that map inside a model reset;
 * saving writes it out and can make the new file the current set. The constructor only lists the
 * sets, so the table stays empty until a load succeeds.
 */
#include "colorman.h"

#include "foundation/dirutils.h"
#include "foundation/xmlparser.h"
#include "foundation/xmlwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QColorsetManager* colorMan = nullptr;

namespace {

struct Row {
    const char* key;
    const char* title;
};

// The order of the options dialog's list: syntax colours first (drawn as
// text in their colour), then the colours drawn as swatches.
constexpr Row rows[QColorsetManager::RowCount] = {
    {"comment", QT_TRANSLATE_NOOP("QColorsetManager", "Comments")},
    {"block", QT_TRANSLATE_NOOP("QColorsetManager", "Block header")},
    {"number", QT_TRANSLATE_NOOP("QColorsetManager", "Number")},
    {"string", QT_TRANSLATE_NOOP("QColorsetManager", "String")},
    {"keyword", QT_TRANSLATE_NOOP("QColorsetManager", "Block parameter")},
    {"value", QT_TRANSLATE_NOOP("QColorsetManager", "Parameter literal value")},
    {"controller", QT_TRANSLATE_NOOP("QColorsetManager", "Block controller")},
    {"trigger", QT_TRANSLATE_NOOP("QColorsetManager", "Trigger")},
    {"const", QT_TRANSLATE_NOOP("QColorsetManager", "Constant")},
    {"paren", QT_TRANSLATE_NOOP("QColorsetManager", "Matched parenthesis")},
    {"paren_range", QT_TRANSLATE_NOOP("QColorsetManager", "Matched parenthesis range")},
    {"block_range", QT_TRANSLATE_NOOP("QColorsetManager", "Block range")},
    {"line", QT_TRANSLATE_NOOP("QColorsetManager", "Line highlight")},
    {"back_start", QT_TRANSLATE_NOOP("QColorsetManager", "Background start")},
    {"back_end", QT_TRANSLATE_NOOP("QColorsetManager", "Background end")},
    {"clsn1", QT_TRANSLATE_NOOP("QColorsetManager", "CLSN 1")},
    {"clsn2", QT_TRANSLATE_NOOP("QColorsetManager", "CLSN 2")},
    {"clsn1def", QT_TRANSLATE_NOOP("QColorsetManager", "CLSN 1 Default")},
    {"clsn2def", QT_TRANSLATE_NOOP("QColorsetManager", "CLSN 2 Default")},
};
// Rows 0 to 9, "comment" to "paren", are drawn as coloured text; "paren_range" at index 10 begins
// the swatches. Moving rows across this border means changing the number too.
constexpr int firstSwatchRow = 10;

} // namespace

QColor inverseColor(const QColor& c)
{
    // The weights add up to 1000, so the border is a weighted brightness of 131: grey 131 gives
    // 131000 and black, grey 130 gives 130000 and white.
    return 299 * c.red() + 587 * c.green() + 114 * c.blue() > 130999 ? QColor(Qt::black)
                                                                      : QColor(Qt::white);
}

QColorsetManager::QColorsetManager(const QString& folder)
    : folder(folder)
{
    update();
}

QColorsetManager::~QColorsetManager() = default;

QString QColorsetManager::name(int row)
{
    return row >= 0 && row < RowCount ? QString::fromLatin1(rows[row].key) : QString();
}

void QColorsetManager::update()
{
    // The first name is translated text and need not equal the file's base name "Custom", which
    // the loop skips so that the set is not listed twice.
    names = QStringList{tr("Custom")};
    const QFileInfoList files = plainFiles(folder);
    for (const QFileInfo& file : files) {
        const QString base = file.completeBaseName();
        if (base != QLatin1String("Custom"))
            names.append(base);
    }
}

bool QColorsetManager::load(const QString& name, bool force)
{
    if (!force && name == current)
        return false;
    // From here on the old table is gone, so each failure below leaves the list without colours;
    // only the early return above keeps them.
    beginResetModel();
    colors.clear();
    endResetModel();
    if (!isPlainName(name))
        return false;
    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser xml(&file);
    if (!xml.start("colors"))
        return false;
    static const QRegularExpression valueRx(QStringLiteral("^(\\d{1,3})\\,(\\d{1,3})\\,(\\d{1,3})$"));
    const QString colorElem = QStringLiteral("color");
    const QString trueText = QStringLiteral("true");
    // Entries gather in a local map and are installed in one reset, so views don't see a half-read
    // table. What the loop read is installed even when reading stopped at a syntax error.
    QMap<QString, QSyntaxColor> read;
    while (xml.nextElemNamed(colorElem)) {
        const QXmlStreamAttributes attrs = xml.reader.attributes();
        // The value must be three bare numbers such as "12,34,56"; with a space after a comma it
        // does not match and the entry is skipped.
        const QRegularExpressionMatch m = valueRx.match(attrs.value(QStringLiteral("value")));
        if (!m.hasMatch())
            continue;
        QSyntaxColor c;
        // Three digits reach 999: an invalid QColor would read as black.
        c.color = QColor(qMin(m.capturedView(1).toInt(), 255), qMin(m.capturedView(2).toInt(), 255),
                         qMin(m.capturedView(3).toInt(), 255));
        c.bold = attrs.value(QStringLiteral("bold")) == trueText;
        c.italic = attrs.value(QStringLiteral("italic")) == trueText;
        // A name that occurs twice keeps its last colour.
        read[attrs.value(QStringLiteral("name")).toString()] = c;
    }
    xml.notifyError();
    beginResetModel();
    colors = read;
    current = name;
    endResetModel();
    return true;
}

bool QColorsetManager::save(const QString& path, bool select)
{
    QXmlFileWriter out(path);
    if (!out.start(QStringLiteral("colors")))
        return false;
    QXmlStreamWriter& xml = out.xml;
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) {
        const QColor& c = it.value().color;
        xml.writeEmptyElement(QStringLiteral("color"));
        out.writeAttribute(QStringLiteral("name"), it.key());
        xml.writeAttribute(QStringLiteral("value"),
                           QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue()));
        // Highlights of lines and ranges are backgrounds: no font style.
        if (it.key().contains(QLatin1String("line")) || it.key().contains(QLatin1String("_range")))
            continue;
        xml.writeAttribute(QStringLiteral("bold"),
                           it.value().bold ? QStringLiteral("true") : QStringLiteral("false"));
        xml.writeAttribute(QStringLiteral("italic"),
                           it.value().italic ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // On failure the current set and the list of names stay as they were.
    if (!out.commit())
        return false;
    if (select) {
        // A path ending in "Dark.xml" makes "Dark" current. The colours need no reload, being the
        // ones just written.
        current = QFileInfo(path).completeBaseName();
        update();
    }
    return true;
}

int QColorsetManager::rowCount(const QModelIndex& parent) const
{
    // The count is fixed even while the table is empty; data then returns nothing for each row.
    return parent.isValid() ? 0 : RowCount;
}

QVariant QColorsetManager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= colors.size() || index.row() >= RowCount)
        return QVariant();
    const int row = index.row();
    const QColor color = colors.value(name(row)).color;
    switch (role) {
    case Qt::DisplayRole:
        return tr(rows[row].title);
    case Qt::ForegroundRole:
        // Swatch rows fill the background with their colour, so their title is drawn in black or
        // white to stay readable.
        return row < firstSwatchRow ? color : inverseColor(color);
    case Qt::BackgroundRole:
        return row < firstSwatchRow ? QVariant() : QVariant(color);
    default:
        return QVariant();
    }
}
