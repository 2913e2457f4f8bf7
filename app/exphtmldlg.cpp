/*
 * Turns a project into an HTML page: the user picks a template and ticks or renames commands, and
 * on acceptance the template's "!tq ...!" tags are replaced one after another in a single string.
 * Pictures go to "images" beside the page on the way, and the page itself is written last. The
 * table model copies the commands in its constructor, so edits stay in this dialog until
 * exportTo() reads them through rows(). Paths that could not be written are collected and told in
 * one prompt at the end.
 */
#include "app/exphtmldlg.h"

#include "foundation/prompt.h"
#include "foundation/savefile.h"
#include "foundation/stddialogs.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "ui_exphtmldlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringConverter>
#include <QTextStream>

// The button pictures and the logo live in this static library's resources,
// registered on first use. Q_INIT_RESOURCE declares a global function, so
// this stays outside any namespace.
static void initAppResources()
{
    // A function-local static: the lambda runs on the first call, and later dialogs find it done.
    static const bool done = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(done);
}

// --- The commands table

QCommandsList::QCommandsList(QCommands* commands, QObject* parent)
    : QAbstractTableModel(parent)
{
    // The dialog passes null when it has no project; the table then stays empty.
    if (!commands)
        return;
    for (unsigned int i = 0; i < commands->count(); ++i) {
        const QCommand* c = commands->at(i);
        // Rows start ticked, so an untouched dialog exports all commands.
        list.append({ true, c->name(false), c->command() });
    }
}

int QCommandsList::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no rows below them.
    return parent.isValid() ? 0 : int(list.size());
}

int QCommandsList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant QCommandsList::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QCoreApplication::translate("QAbstractTableModel", "Name");
    if (section == 1)
        return QCoreApplication::translate("QAbstractTableModel", "Command");
    return QVariant();
}

Qt::ItemFlags QCommandsList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    // Both columns carry the same flags; the difference is made elsewhere: data() gives a check
    // state for column 0 alone, and setData() takes a new text for column 0 alone.
    return QAbstractTableModel::flags(index) | Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
}

QVariant QCommandsList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list.size() || index.column() > 1)
        return QVariant();
    const QCommandInfo& row = list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The edit role gives the same text as the display role, so a cell's editor opens with the
        // current name and not empty.
        return index.column() == 0 ? row.name : row.command;
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        // An invalid value for this role means that no check box is drawn in the command column.
        return QVariant();
    default:
        return QVariant();
    }
}

bool QCommandsList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= list.size() || index.column() > 1)
        return false;
    QCommandInfo& row = list[index.row()];
    if (role == Qt::EditRole) {
        if (index.column() != 0)
            return false;
        row.name = value.toString();
    } else if (role == Qt::CheckStateRole) {
        row.checked = value.toInt() == Qt::Checked;
    } else {
        return false;
    }
    // Announced for a new name and a new tick alike; without it an attached view would go on
    // drawing the old value.
    emit dataChanged(index, index);
    return true;
}

// --- The dialog

ExpHtmlDlg::ExpHtmlDlg(QWidget* parent, QProject* project, const QString& layoutsFolder)
    : QDialog(parent)
    , ui(new Ui_ExpHtmlDlg)
    , project(project)
    , layouts(layoutsFolder.isEmpty()
              ? QCoreApplication::applicationDirPath() + QStringLiteral("/layouts/")
              : layoutsFolder)
{
    // Before setupUi(), so that pictures the form may refer to are already registered.
    initAppResources();
    ui->setupUi(this);
    const QFileInfoList entries
        = QDir(layouts).entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name);
    // The complete suffix is all that follows the first dot: "page.html" is offered,
    // "page.old.html" has the suffix "old.html" and is left out.
    for (const QFileInfo& f : entries)
        if (f.completeSuffix().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0)
            // The file's own name goes with the entry: the name shown
            // plus ".html" misses "Other.HTML" on a case-sensitive system.
            ui->lay->addItem(f.completeBaseName(), f.fileName());
    // The table view is the model's parent and deletes it; setModel() alone would not take it
    // over.
    model = new QCommandsList(project ? project->commands() : nullptr, ui->cmds);
    ui->cmds->setModel(model);
}

ExpHtmlDlg::~ExpHtmlDlg()
{
    delete ui;
}

QStringList ExpHtmlDlg::buttonNames()
{
    // The last name, "b2", is the picture convertCommand() uses for a capital B, while "b" belongs
    // to the small letter. A name without a picture in the resources is passed over by exportTo().
    return { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("x"),
        QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("s"), QStringLiteral("ub"),
        QStringLiteral("uf"), QStringLiteral("db"), QStringLiteral("df"), QStringLiteral("u"),
        QStringLiteral("d"), QStringLiteral("f"), QStringLiteral("b2") };
}

// Replaces symbol by symbol over the whole text. For "DF, a" the step "a" comes first and leaves
// "DF, " with the picture a.png after it; then "DF" becomes df.png, and the later steps "D" and
// "F" find nothing, as the markup put in so far has neither capital.
QString ExpHtmlDlg::convertCommand(const QString& command)
{
    // The elements are written in capitals so that no later step matches
    // inside one; the order matters ("DF" before "D").
    static const char* const steps[][2] = {
        { "s", "<IMG SRC=\"IMAGES/s.png\">" },
        { "a", "<IMG SRC=\"IMAGES/a.png\"/>" },
        { "b", "<IMG SRC=\"IMAGES/b.png\"/>" },
        { "c", "<IMG SRC=\"IMAGES/c.png\"/>" },
        { "x", "<IMG SRC=\"IMAGES/x.png\"/>" },
        { "y", "<IMG SRC=\"IMAGES/y.png\"/>" },
        { "z", "<IMG SRC=\"IMAGES/z.png\"/>" },
        { "UB", "<IMG SRC=\"IMAGES/ub.png\"/>" },
        { "UF", "<IMG SRC=\"IMAGES/uf.png\"/>" },
        { "DB", "<IMG SRC=\"IMAGES/db.png\"/>" },
        { "DF", "<IMG SRC=\"IMAGES/df.png\"/>" },
        { "U", "<IMG SRC=\"IMAGES/u.png\"/>" },
        { "D", "<IMG SRC=\"IMAGES/d.png\"/>" },
        { "F", "<IMG SRC=\"IMAGES/f.png\"/>" },
        { "B", "<IMG SRC=\"IMAGES/b2.png\"/>" },
    };
    // replace() compares with case by default, which keeps "b" and "B" apart.
    QString out = command;
    for (const auto& step : steps)
        out.replace(QLatin1String(step[0]), QLatin1String(step[1]));
    // The pictures lie in "images"; only now, after every step, may the
    // folder's name turn lower case.
    out.replace(QLatin1String("IMAGES/"), QLatin1String("images/"));
    return out;
}

// Connected by its name: setupUi() ties it to the accepted signal of the child "buttonBox", so
// renaming either breaks the link at run time and not at compile time.
void ExpHtmlDlg::on_buttonBox_accepted()
{
    const QString start = project ? project->folders.value(QStringLiteral("proj_path")) : QString();
    const QString fileName = QStdDialogs::getSaveFileName(
        this, QString(), start, QStringLiteral("HyperText Markup Language (*.html)"));
    if (!fileName.isEmpty() && project)
        exportTo(fileName);
    // Reached after a cancelled file name as well: nothing is exported then, but the dialog
    // closes.
    accept();
}

// Needs a project, which the calling slot has checked. The steps share the string `page`, and the
// order of the replacements decides what is searched again.
void ExpHtmlDlg::exportTo(const QString& fileName)
{
    if (ui->lay->currentIndex() < 0)
        return;
    QFile templ(layouts + ui->lay->currentData().toString());
    if (!templ.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&templ);
    in.setEncoding(QStringConverter::Utf8);
    QString page = in.readAll();
    templ.close();

    QDefinitions* def = project->definitions();
    const QString info = QStringLiteral("info");
    const QString displayName = def->findValue(info, QStringLiteral("displayname"));
    const QString versionDate = def->findValue(info, QStringLiteral("versiondate"));
    const QString mugenVersion = def->findValue(info, QStringLiteral("mugenversion"));
    const QString author = def->findValue(info, QStringLiteral("author"));

    QString text = ui->text->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    // The first entry keeps the HTML tag and puts the name right behind it; the others give way to
    // their value altogether.
    const QList<QPair<QString, QString>> tags = {
        { QStringLiteral("<title>"), QStringLiteral("<title>%1").arg(displayName) },
        { QStringLiteral("!tq displayname!"), displayName },
        { QStringLiteral("!tq titlename!"), tr("Name: ") },
        { QStringLiteral("!tq titledate!"), tr("Date: ") },
        { QStringLiteral("!tq titleversion!"), tr("Version: ") },
        { QStringLiteral("!tq titleauthor!"), tr("Auhtor: ") },
        { QStringLiteral("!tq charname!"), displayName },
        { QStringLiteral("!tq chardate!"), versionDate },
        { QStringLiteral("!tq mugenversion!"), mugenVersion },
        { QStringLiteral("!tq author!"), author },
        { QStringLiteral("!tq titleanim!"), tr("Palettes: ") },
        { QStringLiteral("!tq titleemail!"), ui->label_mail->text() },
        { QStringLiteral("!tq titlehomepage!"), ui->label_site->text() },
        { QStringLiteral("!tq email!"), ui->mail->text() },
        { QStringLiteral("!tq homepage!"), ui->site->text() },
        { QStringLiteral("!tq titletext!"), ui->label_text->text() },
        { QStringLiteral("!tq text!"), text },
    };
    // Each pass searches the page as the earlier ones left it, inserted values included.
    for (const auto& [tag, value] : tags)
        page.replace(tag, value);

    const QString images = QFileInfo(fileName).absolutePath() + QStringLiteral("/images/");
    QDir().mkpath(images);

    // Every file the export could not write is told at the end, with the
    // page if that failed too.
    QStringList unwritten;
    QSprites* sprites = project->sprites();
    // A template without the tag costs nothing: no sprite is looked up and no file written. When
    // the sprite is missing or its file cannot be written, the tag is replaced by an empty text,
    // so it does not show on the finished page.
    auto portrait = [&](const QString& tag, int index, const QString& name) {
        if (!page.contains(tag))
            return;
        QString element;
        const int pos = sprites->find(0, 9000, index);
        // The page names only pictures that were written.
        if (pos >= 0) {
            if (saveImageFile(images + name, sprites->at(uint(pos))->image(Remapped), "PNG"))
                element = QStringLiteral("<img src=\"images/%1\">").arg(name);
            else
                unwritten << images + name;
        }
        page.replace(tag, element);
    };
    portrait(QStringLiteral("!tq bigportrait!"), 1, QStringLiteral("big.png"));
    portrait(QStringLiteral("!tq smallportrait!"), 0, QStringLiteral("small.png"));

    // A temporary first row of the remap table draws the animation with
    // each palette in turn; the user's rows come after it and stay as they
    // were.
    QRemapModel* remap = sprites->remapModel();
    // Paired with remove(0) after the loop. The loop leaves a round early with `continue` but has
    // no return; one added between the two would leave the temporary row in the project.
    remap->insert(0);
    for (int i = 1; i <= 12; ++i) {
        const QString tag = QStringLiteral("!tq anim%1!").arg(i);
        if (!page.contains(tag))
            continue;
        QString element;
        const int anim = project->animations()->find(0, QStringLiteral("0"));
        if (anim >= 0 && sprites->findPalette(0, 1, i) >= 0) {
            // For i = 3 the row maps palette 1,1 to 1,3, so "anim_3.gif" comes out in the colours
            // of the third palette.
            remap->edit(0, QSubItem(1, 1), QSubItem(1, i));
            const QString name = QStringLiteral("anim_%1.gif").arg(i);
            // saveGIF tells nothing of a failure: a file of an earlier
            // export must not pass for this one.
            QFile::remove(images + name);
            saveGIF(images + name, project, anim);
            if (QFileInfo(images + name).isFile())
                element = QStringLiteral("<img src=\"images/%1\">").arg(name);
        }
        page.replace(tag, element);
    }
    remap->remove(0);

    page.replace(QStringLiteral("!tq titlecomm!"), ui->label_cmds->text());

    for (const QString& name : buttonNames()) {
        const QImage picture(QStringLiteral(":/imgs/Imgs/cmd/%1.png").arg(name));
        const QString path = images + name + QStringLiteral(".png");
        // A null picture is one the resources do not have; it counts as skipped and not as
        // unwritten.
        if (!picture.isNull() && !saveImageFile(path, picture, "PNG"))
            unwritten << path;
    }

    const bool bold = ui->bold->isChecked();
    const bool line = ui->hline->isChecked();
    QString commands;
    // A ticked row with both options on gives the name inside "strong", a line break, the pictures
    // and a rule; with both off, the name, a break, the pictures and a break.
    for (const QCommandInfo& row : model->rows()) {
        if (!row.checked)
            continue;
        if (bold)
            commands += QStringLiteral("<strong>");
        commands += row.name;
        if (bold)
            commands += QStringLiteral("</strong>");
        commands += QStringLiteral("<br/>");
        commands += convertCommand(row.command);
        commands += line ? QStringLiteral("<hr/>") : QStringLiteral("<br/>");
    }
    // The last tag to be replaced, so nothing in a command or its name is searched for another
    // one.
    page.replace(QStringLiteral("!tq commands!"), commands);

    // A page that cannot be written is told: the pictures beside it are no
    // export without it. Whole or not at all, as every other file.
    const bool written = writeWhole(fileName, [&](QIODevice& out) {
        QTextStream stream(&out);
        stream.setEncoding(QStringConverter::Utf8);
        stream << page;
        // The stream buffers its text: without the flush a failed write would not yet show in the
        // status tested next.
        stream.flush();
        return stream.status() == QTextStream::Ok;
    });
    // In front, so that the page heads the list of lost files.
    if (!written)
        unwritten.prepend(fileName);
    QPrompt::unwritten(this, windowTitle(), unwritten);
}
