// The template chooser of File > New: a tab per sub-folder in name order,
// the templates as icons, the choice read from the current tab, and the
// controller running the chosen template on the new project.

#include "editormain.h"
#include "../app/shellfixture.h"
#include "managers/scriptman.h"
#include "mugen/proj.h"
#include "promptrecorder.h"
#include "scriptfolder.h"
#include "scripting/luabind_tq.h"
#include "scripting/projdlg.h"
#include "scripting/script.h"
#include "waits.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <luabind/luabind.hpp>
#include <memory>

namespace {

// The list is shared by the mark() the templates call and by the tests. It lives as long as the
// process, so init() has to empty it before each test or data row.
QStringList& marks()
{
    static QStringList list;
    return list;
}

void mark(const QString& text)
{
    marks() << text;
}

// Assigned to QScript::extraBindings by fileNew(). Without it the name mark is nil in Lua, and a
// template would raise an error on its first statement instead of leaving its mark.
void bindTestProject(lua_State* L)
{
    luabind::module(L)[luabind::def("mark", &mark)];
}

// The index must be that of an existing tab, since the page is used without a null check. The list
// is found as a descendant of the page, so it need not be the page itself.
QListWidget* listOf(QTabWidget* tabs, int i)
{
    return tabs->widget(i)->findChild<QListWidget*>();
}

// Selects the template `name` on the current tab; false when it is not there.
bool choose(ProjDlg& dlg, const QString& name)
{
    auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("tabs"));
    // With no tabs there is no current widget. The list then stays null, the loop is skipped and
    // the result is false.
    QListWidget* list = tabs->currentWidget() ? listOf(tabs, tabs->currentIndex()) : nullptr;
    for (int i = 0; list && i < list->count(); ++i) {
        // The match is on the name kept in the WhatsThis role, not on the text drawn under the
        // icon.
        if (list->item(i)->data(Qt::WhatsThisRole).toString() == name) {
            list->item(i)->setSelected(true);
            return true;
        }
    }
    return false;
}

// How the next chooser is answered.
QString chosen;
// Handed back by answerChooser() as the result of the dialog, with no event loop entered. It
// starts as a cancel, and so does each test.
int answer = QDialog::Rejected;
int shown = 0;

// Serves as QInterface::runDialog in fileNew(). A dialog that is not a ProjDlg is cancelled and
// not counted, so shown counts choosers alone.
int answerChooser(QDialog* dialog)
{
    auto* dlg = qobject_cast<ProjDlg*>(dialog);
    if (!dlg)
        return QDialog::Rejected;
    ++shown;
    // An empty name leaves the selection as the dialog made it, which is the case of pressing OK
    // without a choice. A name that is not offered only warns here. When the row accepts the
    // dialog, the comparison of the marks then fails.
    if (!chosen.isEmpty() && !choose(*dlg, chosen))
        qWarning("template %s not offered", qPrintable(chosen));
    return answer;
}

} // namespace

class TestProjDlg : public QObject
{
    Q_OBJECT

private:
    // Made in init() and dropped in cleanup(), so files written by one test are not there for the
    // next.
    std::unique_ptr<ScriptFolder> dir;
    // A failed QVERIFY in here returns from this helper only. The calling test is marked as failed
    // but goes on.
    void addTemplates()
    {
        // This template returns true only when it is handed a project, so the accepted row of
        // fileNew() also depends on the argument being passed.
        QVERIFY(dir->write(QStringLiteral("project/Char/Basic"),
            "function template(p) mark('Basic') return p ~= nil end"));
        // The picture has the base name of the script and lies in the same folder. Only Basic gets
        // one, so that tabPerSubFolder() can look at an item with a picture and at one without.
        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        QVERIFY(icon.save(dir->path() + QStringLiteral("/scripts/project/Char/Basic.png")));
        QVERIFY(dir->write(QStringLiteral("project/Stage/S"),
            "function template(p) mark('S') return true end"));
        // This one lies directly in the category folder, outside any sub-folder, and must not get
        // a tab.
        QVERIFY(dir->write(QStringLiteral("project/Loose"),
            "function template(p) mark('Loose') return true end"));
        rescan();
    }
    void rescan() { dir->rescan(); }

private slots:
    void init()
    {
        dir = std::make_unique<ScriptFolder>();
        QVERIFY(dir->isValid());
        marks().clear();
        chosen.clear();
        answer = QDialog::Rejected;
        shown = 0;
    }
    void cleanup()
    {
        // The hooks are static and would reach into the next test. Qt Test calls cleanup() after a
        // failed test too, so they are cleared here rather than at the end of fileNew().
        dir.reset();
        QScript::extraBindings = nullptr;
        QInterface::chooseTemplate = nullptr;
        QInterface::runTemplate = nullptr;
        QInterface::runDialog = nullptr;
    }

    void tabPerSubFolder();
    void choiceComesFromTheCurrentTab();
    void noTemplatesNoTabs();
    void doubleClickDoesNotAccept();
    void fileNew_data();
    void fileNew();
};

void TestProjDlg::tabPerSubFolder()
{
    addTemplates();
    // Sorted by letter case first, as the toolkit's strings compare.
    QVERIFY(dir->write(QStringLiteral("project/alpha/a"), ""));
    rescan();
    ProjDlg dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("ProjDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Project template"));
    QCOMPARE(dlg.size(), QSize(400, 300));
    auto* layout = dlg.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"));
    QVERIFY(layout);
    auto* box = dlg.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("tabs"));
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->currentIndex(), 0);
    // Upper case comes before lower case by character code: C is 67, S is 83 and a is 97, so alpha
    // goes last. Loose has no tab, which keeps the count at three.
    const QStringList subs { QStringLiteral("Char"), QStringLiteral("Stage"),
        QStringLiteral("alpha") };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(tabs->tabText(i), subs.at(i));
        QCOMPARE(tabs->widget(i)->whatsThis(), subs.at(i));
        QListWidget* list = listOf(tabs, i);
        QCOMPARE(list->viewMode(), QListView::IconMode);
        QCOMPARE(list->resizeMode(), QListView::Adjust);
        QCOMPARE(list->iconSize(), QSize(64, 64));
        QVERIFY(list->uniformItemSizes());
        QVERIFY(list->wordWrap());
        QCOMPARE(list->spacing(), 8);
        QCOMPARE(list->count(), 1);
    }
    QListWidgetItem* basic = listOf(tabs, 0)->item(0);
    QCOMPARE(basic->text(), QStringLiteral("Basic"));
    QCOMPARE(basic->data(Qt::WhatsThisRole).toString(), QStringLiteral("Basic"));
    QVERIFY(!basic->icon().isNull());
    // The icon is asked for at the size of the saved picture, 8 by 8, so no scaling can blend the
    // colour of the pixel in the middle.
    QCOMPARE(basic->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));
    // Without a picture beside it the icon is empty.
    QVERIFY(listOf(tabs, 1)->item(0)->icon().pixmap(64, 64).isNull());
}

void TestProjDlg::choiceComesFromTheCurrentTab()
{
    addTemplates();
    ProjDlg dlg;
    auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("tabs"));
    QCOMPARE(dlg.getScript(), QString());
    // A selection on the second tab does not count while the first is current. It is kept by its
    // own list, though, and becomes the choice once the tab is switched below, without selecting
    // again.
    listOf(tabs, 1)->item(0)->setSelected(true);
    QCOMPARE(dlg.getScript(), QString());
    QVERIFY(choose(dlg, QStringLiteral("Basic")));
    QCOMPARE(dlg.getScript(), QStringLiteral("Char/Basic"));
    tabs->setCurrentIndex(1);
    QCOMPARE(dlg.getScript(), QStringLiteral("Stage/S"));
}

void TestProjDlg::noTemplatesNoTabs()
{
    QVERIFY(dir->write(QStringLiteral("project/Loose"), ""));
    rescan();
    ProjDlg dlg;
    QCOMPARE(dlg.findChild<QTabWidget*>(QStringLiteral("tabs"))->count(), 0);
    QCOMPARE(dlg.getScript(), QString());
    // A chooser built while there is no script manager at all must still come up, with an empty
    // choice.
    scriptMan = nullptr;
    ProjDlg without;
    QCOMPARE(without.getScript(), QString());
}

void TestProjDlg::doubleClickDoesNotAccept()
{
    addTemplates();
    ProjDlg dlg;
    dlg.show();
    // The clicks below go to positions taken from the laid-out list, so the window has to be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg, tq::hangMs));
    auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("tabs"));
    QListWidget* list = listOf(tabs, 0);
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The result alone would prove little, because a dialog that was never closed reports Rejected
    // as well. Being still visible shows that the double click did not close it.
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(dlg.getScript(), QStringLiteral("Char/Basic"));
}

void TestProjDlg::fileNew_data()
{
    QTest::addColumn<bool>("templates");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<int>("result");
    // The number of projects the command must add. The next column holds the marks expected from
    // the templates, in the order they ran.
    QTest::addColumn<int>("added");
    QTest::addColumn<QStringList>("ran");

    QTest::newRow("ok on Basic") << true << QStringLiteral("Basic") << int(QDialog::Accepted)
                                 << 1 << QStringList({ QStringLiteral("Basic") });
    QTest::newRow("cancel on Basic") << true << QStringLiteral("Basic")
                                     << int(QDialog::Rejected) << 0 << QStringList();
    // Accepting with nothing selected still creates the project, but runs no template on it.
    QTest::newRow("ok without a choice")
        << true << QString() << int(QDialog::Accepted) << 1 << QStringList();
    QTest::newRow("no templates, ok") << false << QString() << int(QDialog::Accepted) << 1
                                      << QStringList();
    QTest::newRow("no templates, cancel")
        << false << QString() << int(QDialog::Rejected) << 0 << QStringList();
}

void TestProjDlg::fileNew()
{
    QFETCH(bool, templates);
    QFETCH(QString, pick);
    QFETCH(int, result);
    QFETCH(int, added);
    QFETCH(QStringList, ran);
    if (templates)
        addTemplates();
    chosen = pick;
    answer = result;
    QScript::extraBindings = bindTestProject;
    QInterface::chooseTemplate = chooseProjectTemplate;
    QInterface::runTemplate = runTemplateScript;
    QInterface::runDialog = answerChooser;

    PromptRecorder prompts;
    Shell shell;
    shell.controller->run();
    // Taken after run(), so projects that are open from the start do not count as added.
    const int before = shell.controller->projectCount();
    shell.controller->fileNew();
    // The chooser comes up exactly once in every row, also when there is no template to offer.
    QCOMPARE(shown, 1);
    QCOMPARE(shell.controller->projectCount(), before + added);
    QCOMPARE(marks(), ran);
    QCOMPARE(prompts.count(), 0);
}

TQ_EDITOR_TEST_MAIN(TestProjDlg)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_projdlg.moc"
