/*
 * Lists the snippet files as a model and turns a snippet's XML into finished code, asking for its
 * fields in a dialog on the way. A row goes through decodeSnippetImpl() to the text overload of
 * snippet(), which collects the code and builds one input for each usable field, then puts the
 * answers in place of the "@name" marks. genTS() writes the translation source for the same texts,
 * so its context and comments have to agree with trSnippet(), or the translations are not found.
 */
#include "snipman.h"

#include "foundation/dirutils.h"
#include "foundation/xmlparser.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextCodec>
#include <QVBoxLayout>

QSnippetManager* snipMan = nullptr;

namespace {

constexpr int gridColumns = 10;
constexpr int spinLimit = 99999999;

// Snippet texts are translated with the snippet name as the disambiguation,
// so two snippets may translate the same title differently.
QString trSnippet(const QString& text, const QString& name)
{
    // The temporary byte arrays live until the end of the full expression, so the pointers stay
    // valid during the call.
    return QCoreApplication::translate("QSnippetManager", text.toUtf8().constData(),
                                       name.toUtf8().constData());
}

// The document's text in the encoding its XML declaration names (the snippet
// editor writes UTF-8); without a declaration XML's own default, UTF-8, or
// what a byte-order mark says.
QString decodeSnippetImpl(QByteArray bytes)
{
    QXmlStreamReader probe(bytes);
    // Reads just far enough to learn the encoding: the loop ends at the document start, and the
    // break covers input that yields an element or an error instead.
    while (!probe.atEnd() && probe.readNext() != QXmlStreamReader::StartDocument) {
        if (probe.tokenType() == QXmlStreamReader::StartElement
            || probe.tokenType() == QXmlStreamReader::Invalid)
            break;
    }
    QTextCodec* codec = nullptr;
    const QString declared = probe.documentEncoding().toString();
    if (!declared.isEmpty())
        codec = QTextCodec::codecForName(declared.toLatin1());
    // Reached without a declaration and also when the declared name is unknown to Qt.
    if (!codec)
        codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"));
    // An 8-bit text ends at a zero byte, as it always has here.
    if (!codec->name().startsWith("UTF-16") && !codec->name().startsWith("UTF-32")) {
        // UTF-16 and UTF-32 are exempt because zero bytes are part of ordinary characters there:
        // "A" is 41 00 in little-endian UTF-16.
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
    }
    return codec->toUnicode(bytes);
}

QString xmlEscaped(QString text)
{
    // The ampersand goes first; otherwise the "&" of a fresh "&lt;" would be escaped again into
    // "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

// The code of a `code` element: a blank first and last line dropped (the
// element's own line breaks), every line trimmed and ended by a line feed.
QString codeLinesImpl(const QString& text)
{
    // For "\n  a\n  b\n" the split gives four parts, the blank outer two are dropped and the
    // result is "a\nb\n". Text that is one blank line loses it in the first test, hence the second
    // check for an empty list.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QString result;
    for (const QString& line : std::as_const(lines))
        result += line.trimmed() + QLatin1Char('\n');
    return result;
}

// The input widget of a field, on `dialog`; null for a field to ignore.
QWidget* fieldWidget(const QXmlStreamAttributes& attrs, const QString& name, QDialog* dialog)
{
    // A field without a type is a line of text, while an unknown type ends in null and the caller
    // leaves the field out.
    QString type = attrs.value(QStringLiteral("type")).toString();
    if (type.isEmpty())
        type = QStringLiteral("string");
    if (type == QLatin1String("string"))
        return new QLineEdit(dialog);
    if (type == QLatin1String("int")) {
        auto* spin = new QSpinBox(dialog);
        // The range has to be set, as a spin box otherwise stops at 99.
        spin->setRange(-spinLimit, spinLimit);
        spin->setValue(0);
        return spin;
    }
    if (type == QLatin1String("float")) {
        auto* spin = new QDoubleSpinBox(dialog);
        spin->setRange(-spinLimit, spinLimit);
        spin->setValue(0);
        return spin;
    }
    if (type == QLatin1String("items")) {
        const QStringList values = attrs.value(QStringLiteral("value")).toString().split(',');
        const QStringList titles
            = attrs.value(QStringLiteral("value_title")).toString().split(',');
        // Values and titles are paired by position, so lists of different length are refused
        // before a combo box is created on the dialog.
        if (values.size() != titles.size())
            return nullptr;
        auto* combo = new QComboBox(dialog);
        // The user sees the translated title, while the untranslated value travels as item data,
        // which fieldValue() reads back.
        for (int i = 0; i < values.size(); ++i)
            combo->addItem(trSnippet(titles.at(i), name), values.at(i));
        return combo;
    }
    return nullptr;
}

QString fieldValue(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* spin = qobject_cast<const QSpinBox*>(widget))
        return QString::number(spin->value());
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(widget))
        return QString::number(spin->value());
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentData().toString();
    return QString();
}

} // namespace

QString decodeSnippet(const QByteArray& bytes)
{
    return decodeSnippetImpl(bytes);
}

QString snippetCodeLines(const QString& text)
{
    return codeLinesImpl(text);
}

QSnippetManager::QSnippetManager(QWidget* parent, const QString& folder)
    : folder(folder)
    , parent(parent)
{
    update();
}

QSnippetManager::~QSnippetManager() = default;

int QSnippetManager::rowCount(const QModelIndex&) const
{
    return int(names.size());
}

QVariant QSnippetManager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= names.size() || role != Qt::DisplayRole)
        return QVariant();
    const QString& name = names.at(index.row());
    // The name is both the text and its own disambiguation, matching the first message that
    // genTS() writes.
    return trSnippet(name, name);
}

void QSnippetManager::update()
{
    // Announced as a reset: after a change of language the names stay and
    // only their translations change, but a view must not keep stale rows
    // when the folder did change.
    beginResetModel();
    names.clear();
    const QFileInfoList files = plainFiles(folder);
    for (const QFileInfo& file : files)
        names.append(file.completeBaseName());
    endResetModel();
}

QString QSnippetManager::snippet(unsigned int i)
{
    // The index is unsigned, so this single comparison covers the whole range check.
    if (i >= unsigned(names.size()))
        return QString();
    const QString& name = names.at(int(i));
    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".xml"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QString();
    return snippet(decodeSnippetImpl(file.readAll()), name);
}

QString QSnippetManager::snippet(const QString& text, const QString& name)
{
    QString result;
    QXmlParser xml(text);
    if (!xml.start("snippet"))
        return QString();

    // Lives on the stack and is the parent of the labels and inputs, so they are destroyed with it
    // on every return and `inputs` must not outlive this call.
    QDialog dialog(parent);
    dialog.setWindowTitle(name);
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    QList<QWidget*> inputs;
    // The next free grid row of each column, so columns fill independently of one another.
    int rows[gridColumns] = {};

    const QString codeElem = QStringLiteral("code");
    const QString fieldElem = QStringLiteral("field");
    while (!xml.reader.atEnd()) {
        if (xml.nextElem() != QXmlStreamReader::StartElement)
            continue;
        if (xml.reader.name() == codeElem) {
            // Consumes the element up to its end tag. Several code elements are joined in document
            // order.
            result += codeLinesImpl(xml.reader.readElementText());
        } else if (xml.reader.name() == fieldElem) {
            const QXmlStreamAttributes attrs = xml.reader.attributes();
            QWidget* widget = fieldWidget(attrs, name, &dialog);
            if (!widget)
                continue;
            // The grid has ten columns; a column outside them goes to the
            // nearest one.
            const int column
                = qBound(0, attrs.value(QStringLiteral("column")).toInt(), gridColumns - 1);
            const int row = rows[column];
            grid->addWidget(
                new QLabel(trSnippet(attrs.value(QStringLiteral("title")).toString(), name),
                           &dialog),
                row, column);
            grid->addWidget(widget, row + 1, column);
            // The object name carries the field's name to the replacement step: a field "type"
            // fills each "@type" in the code.
            widget->setObjectName(attrs.value(QStringLiteral("name")).toString());
            inputs.append(widget);
            // A label and the input under it take two rows. A second field in column 0 thus has
            // its label in row 2 and its input in row 3, while the first field in column 3 still
            // starts at row 0.
            rows[column] += 2;
        }
    }
    xml.notifyError();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.adjustSize();

    // Without fields there is nothing to ask, so the code is returned and the dialog is never
    // shown.
    if (inputs.isEmpty())
        return result;
    // Cancelling returns a null string, the same answer as for a text that is not a snippet.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // One field after the other over the whole text: a value holding a later
    // field's placeholder is replaced by that field too.
    for (const QWidget* widget : std::as_const(inputs))
        result.replace(QLatin1Char('@') + widget->objectName(), fieldValue(widget));
    return result;
}

QString QSnippetManager::genTS(const QString& text, const QString& name)
{
    // Written as the comment of each message, since trSnippet() passes the snippet name as the
    // disambiguation.
    const QString comment = xmlEscaped(name);
    QString ts = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<!DOCTYPE TS>\n"
                                "<TS version=\"2.0\">\n"
                                "<context>\n"
                                "\t<name>QSnippetManager</name>\n");
    auto message = [&](const QString& source) {
        ts += QStringLiteral("\t<message>\n\t\t<source>") + xmlEscaped(source)
              + QStringLiteral("</source>\n\t\t<comment>") + comment
              + QStringLiteral("</comment>\n"
                               "\t\t<translation type=\"unfinished\"></translation>\n"
                               "\t</message>\n");
    };
    // The name is written before the text is parsed, so it is present even when the text is not a
    // snippet.
    message(name);

    QXmlParser xml(text);
    if (xml.start("snippet")) {
        const QString fieldElem = QStringLiteral("field");
        while (!xml.reader.atEnd()) {
            if (xml.nextElem() != QXmlStreamReader::StartElement
                || xml.reader.name() != fieldElem)
                continue;
            const QXmlStreamAttributes attrs = xml.reader.attributes();
            if (attrs.value(QStringLiteral("type")) == QLatin1String("items")) {
                // Each title of the list becomes a message of its own, because fieldWidget()
                // splits at the same commas and translates the parts separately.
                const QStringList titles
                    = attrs.value(QStringLiteral("value_title")).toString().split(',');
                for (const QString& title : titles)
                    message(title);
            }
            message(attrs.value(QStringLiteral("title")).toString());
        }
        xml.notifyError();
    }
    // Stands outside the parsing branch, so the elements opened above are closed for unusable
    // input too.
    ts += QStringLiteral("</context>\n</TS>");
    return ts;
}
