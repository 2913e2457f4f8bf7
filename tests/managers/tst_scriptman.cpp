// The script lists: categories of the scripts folder, their .lua files
// directly and one sub-folder deeper, in name order with folders and files
// interleaved; the lists change only when scanned again. Titles are
// translated in the scripts' own context.

#include "managers/scriptman.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

// QFile::open() does not create folders, so the parent path is made first. A failed QVERIFY
// returns from this helper only: the test is marked as failed, but its function runs on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("function main() end\n");
}

// Shows what it was asked for.
class EchoTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* disambiguation,
        int) const override
    {
        // The three-argument arg() fills all places in one pass, so a percent sign and digit
        // inside one text is not replaced by the next.
        return QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(context),
            QString::fromUtf8(source), QString::fromUtf8(disambiguation));
    }
    // A QTranslator without a loaded file counts as empty, and installTranslator() reports failure
    // for an empty one.
    bool isEmpty() const override { return false; }
};

} // namespace

class TestScriptMan : public QObject
{
    Q_OBJECT

private slots:
    void categoriesAndNames();
    void listsChangeOnlyOnUpdate();
    void missingFolderListsNothing();
    void titlesTranslatedInTheScriptsContext();
};

// The suffix matches in either case and only the last one is cut: y.LUA gives b/y, d.e.lua gives
// d.e. Left out are other suffixes, a bare .lua, hidden folders, links, and anything two folders
// below the category.
void TestScriptMan::categoriesAndNames()
{
    QTemporaryDir dir;
    const QString scripts = dir.path() + QStringLiteral("/scripts");
    touch(scripts + "/tool/a.lua");
    touch(scripts + "/tool/b/x.lua");
    touch(scripts + "/tool/b/y.LUA");
    touch(scripts + "/tool/b/notes.txt");
    touch(scripts + "/tool/b/deeper/z.lua");
    touch(scripts + "/tool/c.lua");
    touch(scripts + "/tool/Tool.LUA");
    touch(scripts + "/tool/d.e.lua");
    touch(scripts + "/tool/.lua");
    touch(scripts + "/tool/.hidden/h.lua");
    // Lies directly in the scripts folder and so belongs to no category.
    touch(scripts + "/root.lua");
    touch(scripts + "/.git/g.lua");
    touch(scripts + "/common/Throw.lua");
    touch(dir.path() + "/outside/o.lua");
    touch(dir.path() + "/outside.lua");
    // Both links have valid targets outside the scripts folder, so their absence from the list
    // shows that links are not followed.
    QVERIFY(QFile::link(dir.path() + "/outside", scripts + "/tool/linked"));
    QVERIFY(QFile::link(dir.path() + "/outside.lua", scripts + "/tool/link.lua"));
    // A category without scripts must look the same as one that does not exist, such as project
    // below.
    QDir().mkpath(scripts + "/snippet/empty");

    QScriptManager man(nullptr, dir.path());
    QCOMPARE(man.path(), scripts);
    // Upper case sorts first; folders and files stay interleaved by name.
    QCOMPARE(man.scriptList(QStringLiteral("tool")),
        QStringList({ "Tool", "a", "b/x", "b/y", "c", "d.e" }));
    QCOMPARE(man.scriptList(QStringLiteral("common")), QStringList("Throw"));
    QCOMPARE(man.scriptList(QStringLiteral("snippet")), QStringList());
    QCOMPARE(man.scriptList(QStringLiteral("project")), QStringList());
    QCOMPARE(man.scriptList(QStringLiteral(".git")), QStringList());
}

void TestScriptMan::listsChangeOnlyOnUpdate()
{
    QTemporaryDir dir;
    const QString tool = dir.path() + QStringLiteral("/scripts/tool");
    touch(tool + "/x/inner.lua");
    touch(tool + "/x.lua");
    QScriptManager man(nullptr, dir.path());
    // The folder sorts before the file of the same name.
    QCOMPARE(man.scriptList(QStringLiteral("tool")), QStringList({ "x/inner", "x" }));

    touch(tool + "/new.lua");
    QFile::remove(tool + "/x.lua");
    // The disk has changed both ways by now, one file added and one removed, yet the old list must
    // come back until update().
    QCOMPARE(man.scriptList(QStringLiteral("tool")), QStringList({ "x/inner", "x" }));
    man.update();
    QCOMPARE(man.scriptList(QStringLiteral("tool")), QStringList({ "new", "x/inner" }));
}

// Neither construction nor update() may need the folder to exist.
void TestScriptMan::missingFolderListsNothing()
{
    QTemporaryDir dir;
    QScriptManager man(nullptr, dir.path() + QStringLiteral("/none"));
    QCOMPARE(man.scriptList(QStringLiteral("tool")), QStringList());
    man.update();
    QCOMPARE(man.scriptList(QStringLiteral("tool")), QStringList());
    QCOMPARE(QScriptManager::scriptMsgs.file(), QProjectFileNone);
    QVERIFY(!QScriptManager::scriptMsgs.owner());
}

void TestScriptMan::titlesTranslatedInTheScriptsContext()
{
    // With no translator installed, the source text itself comes back.
    QCOMPARE(QScriptManager::trText(QStringLiteral("Sprites"), QStringLiteral("tool")),
        QStringLiteral("Sprites"));
    EchoTranslator echo;
    QCoreApplication::installTranslator(&echo);
    // The second argument arrives as the disambiguation, so the same title can be translated
    // differently for each script.
    QCOMPARE(QScriptManager::trText(QStringLiteral("x"), QStringLiteral("tool/Sprites/x")),
        QStringLiteral("QScriptManager|x|tool/Sprites/x"));
    QCoreApplication::removeTranslator(&echo);
}

QTEST_MAIN(TestScriptMan)
#include "tst_scriptman.moc"
