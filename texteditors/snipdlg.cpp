/*
 * Edits one snippet as code text plus a list of fields, and converts the pair to and from XML.
 * Reading fills the editor and the field model; saving, previewing and exporting for translation
 * all start from the XML text built from their current state, so unsaved edits are included. The
 * field model owns the fields and wraps each change in the notifications its list view relies on.
 * The dialog's own document must be detached from the editor before it is destroyed. Button slots
 * are connected by object name, so object names and slot names have to change together.
 */
#include "texteditors/snipdlg.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/savefile.h"
#include "foundation/xmlparser.h"
#include "managers/snipman.h"
#include "text/doclayout.h"
#include "text/mugensyntax.h"
#include "text/syncolors.h"
#include "text/syntaxeditor.h"
#include "texteditors/txteditor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// XML escaping of attribute values and code lines: exactly & < > and ".
QString esc(const QString& text)
{
    // The apostrophe is left as it is, which suits attribute values because they are written in
    // double quotes.
    return text.toHtmlEscaped();
}

QString attribute(const char* name, const QString& value)
{
    return QLatin1String(name) + QStringLiteral("=\"") + esc(value) + QLatin1Char('"');
}

} // namespace

// A short write or a failed commit both end in the cancel, which drops the temporary data and
// leaves the target alone. A failed open skips the cancel because nothing was started. All three
// cases share the one warning.
bool writeSnippetText(QWidget* parent, const QString& file, const QString& text)
{
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        const QByteArray bytes = text.toUtf8();
        if (out.write(bytes) == bytes.size() && commitWhole(out))
            return true;
        out.cancelWriting();
    }
    QPrompt::warning(parent, QCoreApplication::translate("SnipDlg", "Save"),
        QCoreApplication::translate("SnipDlg", "Cannot write the file %1:\n%2")
            .arg(QDir::toNativeSeparators(file), out.errorString()));
    return false;
}

// Values "1,2" with titles "One,Two" give value="1,2" value_title="One,Two". Both texts are
// escaped here, so the caller must not escape them again.
QString QComboSnipField::attr() const
{
    return attribute("value", values) + QLatin1Char(' ') + attribute("value_title", titles);
}

// ---------------------------------------------------------------------------

QSnipFieldsModel::~QSnipFieldsModel()
{
    qDeleteAll(fields);
}

int QSnipFieldsModel::rowCount(const QModelIndex&) const
{
    return int(fields.size());
}

QVariant QSnipFieldsModel::data(const QModelIndex& index, int role) const
{
    // Only the title is offered, as display text; other roles get an empty value so that the view
    // uses its defaults.
    if (!index.isValid() || index.row() >= fields.size() || role != Qt::DisplayRole)
        return QVariant();
    return fields.at(index.row())->title;
}

void QSnipFieldsModel::add(QSnipField* field)
{
    if (!field)
        return;
    // The new row number equals the old size: with three fields the new one becomes row 3. It has
    // to be announced before the list grows.
    const int row = int(fields.size());
    beginInsertRows(QModelIndex(), row, row);
    fields.append(field);
    endInsertRows();
}

void QSnipFieldsModel::move(unsigned int from, unsigned int to)
{
    const unsigned int n = unsigned(fields.size());
    if (from >= n || to >= n || from == to)
        return;
    // Views name the destination as the row the field goes before: one past
    // the target when moving down.
    const int destination = int(to > from ? to + 1 : to);
    // Moving row 1 to row 2 announces destination 3, since Qt rejects a destination equal to the
    // source row or the one after it. The list's own move takes the final position, 2. Moving row
    // 2 up to row 1 uses 1 for both.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), destination);
    fields.move(int(from), int(to));
    endMoveRows();
}

void QSnipFieldsModel::remove(unsigned int i)
{
    if (i >= unsigned(fields.size()))
        return;
    // The field leaves the list between the two notifications and is destroyed only after the
    // second, so no view can reach a deleted field through the model.
    beginRemoveRows(QModelIndex(), int(i), int(i));
    QSnipField* field = fields.takeAt(int(i));
    endRemoveRows();
    delete field;
}

QSnipField* QSnipFieldsModel::at(unsigned int i) const
{
    // A negative row cast to unsigned becomes a huge number, so it also ends up as null.
    return i < unsigned(fields.size()) ? fields.at(int(i)) : nullptr;
}

// ---------------------------------------------------------------------------

SnipFieldDlg::SnipFieldDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SnipFieldDlg"));
    setWindowTitle(tr("Add field"));
    resize(211, 350);
    setMinimumWidth(211);
    auto* column = new QVBoxLayout(this);
    auto label = [this, column](const char* object, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(object));
        column->addWidget(l);
        return l;
    };
    label("label", tr("Name:"));
    name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);
    label("label_2", tr("Title:"));
    title = new QLineEdit(this);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    label("label_3", tr("Type:"));
    type = new QComboBox(this);
    type->setObjectName(QStringLiteral("type"));
    // The order is fixed by position: getField maps 0, 1 and 2 to kind words, and 3 is the
    // drop-down kind that reveals the two lists.
    type->addItems({ tr("String"), tr("Integer"), tr("Float"), tr("Items") });
    column->addWidget(type);

    auto* captions = new QHBoxLayout;
    valuesLb = new QLabel(tr("Values:"), this);
    valuesLb->setObjectName(QStringLiteral("valuesLb"));
    titlesLb = new QLabel(tr("Values (title):"), this);
    titlesLb->setObjectName(QStringLiteral("titlesLb"));
    captions->addWidget(valuesLb);
    captions->addWidget(titlesLb);
    column->addLayout(captions);
    auto* inputs = new QHBoxLayout;
    values = new QPlainTextEdit(this);
    values->setObjectName(QStringLiteral("values"));
    titles = new QPlainTextEdit(this);
    titles->setObjectName(QStringLiteral("titles"));
    inputs->addWidget(values);
    inputs->addWidget(titles);
    column->addLayout(inputs);

    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    column->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QMetaObject::connectSlotsByName(this);
    // The combo box got its first entry before the slots were connected, so the slot is called
    // once by hand to hide the two lists at the start.
    on_type_currentIndexChanged(type->currentIndex());
}

void SnipFieldDlg::on_type_currentIndexChanged(int index)
{
    const bool items = index == 3;
    valuesLb->setVisible(items);
    titlesLb->setVisible(items);
    values->setVisible(items);
    titles->setVisible(items);
    // Hiding or showing the lists changes the space needed, so the dialog is fitted again.
    adjustSize();
}

// Each line of the two lists becomes one comma-separated item, so "1", "2" on two lines is stored
// as "1,2". The inputs are taken as typed, without checks. Each call creates another field.
QSnipField* SnipFieldDlg::getField() const
{
    static const char* const kinds[] = { "string", "int", "float" };
    QSnipField* field = nullptr;
    const int kind = type->currentIndex();
    if (kind == 3) {
        QString v = values->toPlainText();
        QString t = titles->toPlainText();
        field = new QComboSnipField(v.replace(QLatin1Char('\n'), QLatin1Char(',')),
            t.replace(QLatin1Char('\n'), QLatin1Char(',')));
    } else {
        // The bound keeps the table access in range: an index of -1, which a combo box reports
        // when nothing is chosen, becomes 0 and gives "string".
        field = new QRegularSnipField(QLatin1String(kinds[qBound(0, kind, 2)]));
    }
    field->name = name->text();
    field->title = title->text();
    return field;
}

// ---------------------------------------------------------------------------

SnipDlg::SnipDlg(QWidget* parent, const QString& source, Source kind)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SnipDlg"));
    setWindowTitle(tr("Code snippet editor"));
    resize(558, 272);
    setMinimumSize(452, 272);

    auto button = [this](const char* object, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(object));
        // Push buttons in a dialog are auto-default unless told otherwise, and Return could then
        // trigger one of them.
        b->setAutoDefault(false);
        return b;
    };
    saveBut = button("saveBut", tr("Save"));
    previewBut = button("previewBut", tr("Preview"));
    saveTSBut = button("saveTSBut", tr("Save for translation"));
    insertBut = button("insertBut", tr("Insert selected"));
    add = button("add", QStringLiteral("+"));
    del = button("del", QStringLiteral("-"));
    up = button("up", QString(QChar(0x02C4)));
    down = button("down", QString(QChar(0x02C5)));

    auto* grid = new QGridLayout(this);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : { saveBut, previewBut, saveTSBut, insertBut })
        actions->addWidget(b);
    actions->addStretch();
    auto* order = new QHBoxLayout;
    order->setSpacing(0);
    for (QPushButton* b : { add, del, up, down }) {
        b->setMaximumWidth(32);
        order->addWidget(b);
    }
    snipEdit = new QTextEditor(this);
    snipEdit->setObjectName(QStringLiteral("snipEdit"));
    snipEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_fields = new QSnipFieldsModel(this);
    snipFields = new QListView(this);
    snipFields->setObjectName(QStringLiteral("snipFields"));
    snipFields->setMaximumWidth(128);
    snipFields->setModel(m_fields);
    grid->addLayout(actions, 0, 0);
    grid->addLayout(order, 0, 1);
    grid->addWidget(snipEdit, 1, 0);
    grid->addWidget(snipFields, 1, 1);

    // The document has no parent, so the destructor must delete it. Its layout is installed before
    // the editor receives it, because a plain text edit refuses a document without a plain-text
    // layout.
    m_document = new QTextDocument;
    if (synColors)
        m_document->setDefaultFont(synColors->font);
    m_document->setDocumentLayout(new QTextDocLayout(m_document));
    if (auto* props = static_cast<QMugenSyntaxProperties*>(QSyntaxTextEditor::properties[0]))
        m_processor = new QMugenSyntaxProcessor(m_document, props, false);
    snipEdit->setDocument(m_document);

    QMetaObject::connectSlotsByName(this);

    // Starting from text leaves both the path and the name empty, so Save will ask for a file.
    if (kind == FromText) {
        snipEdit->setPlainText(source);
        return;
    }
    readFile(source);
}

SnipDlg::~SnipDlg()
{
    // The editor lets go of the document before the processor and the
    // document go.
    snipEdit->setDocument(nullptr);
    delete m_processor;
    delete m_document;
}

// The name is set first and stays set even if the file cannot be opened; "a.b.xml" gives "a.b".
// The path is set last, after every check has passed. When an error comes up partway, the fields
// and code read so far remain in the editor but Save asks where to write.
void SnipDlg::readFile(const QString& file)
{
    m_name = QFileInfo(file).completeBaseName();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QXmlParser xml(decodeSnippet(in.readAll()));
    // Only a file that was read whole as a snippet is saved over without
    // asking: the rest would be lost.
    if (!xml.start("snippet"))
        return;
    const QString codeElem = QStringLiteral("code");
    const QString fieldElem = QStringLiteral("field");
    while (!xml.reader.atEnd()) {
        if (xml.nextElem() != QXmlStreamReader::StartElement)
            continue;
        if (xml.reader.name() == codeElem) {
            // Reading the text also consumes the closing tag. If there are several code elements,
            // the last one replaces the earlier ones.
            snipEdit->setPlainText(snippetCodeLines(xml.reader.readElementText()));
        } else if (xml.reader.name() == fieldElem) {
            const QXmlStreamAttributes attrs = xml.reader.attributes();
            QString type = attrs.value(QStringLiteral("type")).toString();
            // A field without a type counts as a text field, and is written back with the type
            // spelled out.
            if (type.isEmpty())
                type = QStringLiteral("string");
            // The cast gives both branches the common base type, without which the conditional
            // would not compile.
            QSnipField* field = type == QLatin1String("items")
                ? static_cast<QSnipField*>(
                    new QComboSnipField(attrs.value(QStringLiteral("value")).toString(),
                        attrs.value(QStringLiteral("value_title")).toString()))
                : new QRegularSnipField(type);
            field->name = attrs.value(QStringLiteral("name")).toString();
            field->title = attrs.value(QStringLiteral("title")).toString();
            // The model owns the field from here on, so a later parse error does not leak it.
            m_fields->add(field);
        }
    }
    if (xml.reader.hasError()) {
        xml.notifyError();
        return;
    }
    m_path = file;
}

// Builds the XML by hand, with fields in list order before the code. Since a regular field adds no
// further attributes, its line ends with type="int", a space and the closing slash.
QString SnipDlg::toString() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString text
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<snippet>") + crlf + crlf;
    for (int i = 0; i < m_fields->size(); ++i) {
        const QSnipField* f = m_fields->at(unsigned(i));
        text += QStringLiteral("\t<field ") + attribute("name", f->name) + QLatin1Char(' ')
            + attribute("title", f->title) + QLatin1Char(' ') + attribute("type", f->type())
            + QLatin1Char(' ') + f->attr() + QStringLiteral("/>") + crlf;
    }
    text += crlf + QStringLiteral("\t<code>") + crlf;
    const QStringList lines = snipEdit->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Empty lines are dropped and the others get two tabs in front. The code "a<b", an empty
        // line and "c" thus come out as two lines, the first escaped. Lines holding only spaces
        // are kept.
        if (!line.isEmpty())
            text += QStringLiteral("\t\t") + esc(line) + crlf;
    }
    text += QStringLiteral("\t</code>") + crlf + crlf + QStringLiteral("</snippet>");
    return text;
}

void SnipDlg::on_saveBut_clicked()
{
    QString target = m_path;
    if (target.isEmpty()) {
        // Not remembered: a later Save asks again.
        target = getSaveFileNameWithExtension(
            this, tr("Save code snippet"), QString(), tr("Extensible Markup Language (*.xml)"));
        if (target.isEmpty())
            return;
    }
    // The result can be ignored because a failure has already been shown to the user.
    writeSnippetText(this, target, toString());
}

void SnipDlg::on_previewBut_clicked()
{
    if (snipMan)
        snipMan->snippet(toString(), m_name);
}

void SnipDlg::on_saveTSBut_clicked()
{
    if (!snipMan)
        return;
    const QString target = getSaveFileNameWithExtension(
        this, tr("Save for translation"), QString(), tr("Qt translation sources (*.ts)"));
    if (target.isEmpty())
        return;
    writeSnippetText(this, target, snipMan->genTS(toString(), m_name));
}

// Gives -1 when nothing is selected, which callers must rule out before casting the row to
// unsigned.
int SnipDlg::selectedRow() const
{
    const QModelIndexList rows = snipFields->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SnipDlg::on_insertBut_clicked()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    QTextCursor c = snipEdit->textCursor();
    // Inserting through the cursor replaces selected code, if there is any. A field named "speed"
    // inserts "@speed", and the editor's cursor ends up behind it.
    c.insertText(QLatin1Char('@') + m_fields->at(unsigned(row))->name);
    snipEdit->setTextCursor(c);
}

void SnipDlg::on_add_clicked()
{
    SnipFieldDlg dlg(this);
    // The field is created only after an accept, so a cancelled dialog leaves nothing to free.
    if (dlg.exec() == QDialog::Accepted)
        m_fields->add(dlg.getField());
}

void SnipDlg::on_del_clicked()
{
    const int row = selectedRow();
    if (row >= 0)
        m_fields->remove(unsigned(row));
}

void SnipDlg::on_up_clicked()
{
    const int row = selectedRow();
    // Row 0 has nowhere to go, and this test also rejects the -1 of an empty selection. The
    // selection follows the moved field, because the model announces a move rather than a removal
    // and an insertion, so repeated clicks carry the same field along.
    if (row > 0)
        m_fields->move(unsigned(row), unsigned(row - 1));
}

void SnipDlg::on_down_clicked()
{
    const int row = selectedRow();
    // With three fields, row 2 fails the test because 3 is not below 3.
    if (row >= 0 && row + 1 < m_fields->size())
        m_fields->move(unsigned(row), unsigned(row + 1));
}
