/*
 * Checks how QIconManager lists the icon sets in a folder, loads one and puts its icons on a
 * QActionManager's actions. The tests write small sets with a plain red and a plain blue picture,
 * apply them through the targets taken from the actions, then read back the colour at an icon's
 * centre. They also cover what stays behind after a failed or partial load: the current name, the
 * name-to-file map and the icons already on the actions.
 */
#include "filebytes.h"
#include "foundation/iconman.h"
#include "managers/actionman.h"
#include "promptrecorder.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// The colour an icon draws in its centre; invalid when it draws nothing.
static QColor drawn(const QIcon& icon)
{
    // The pictures are filled with one colour, so a single pixel inside the 16 by 16 area is
    // enough to tell red from blue.
    const QImage image = icon.pixmap(16, 16).toImage();
    return image.isNull() ? QColor() : image.pixelColor(8, 8);
}

class TestIconMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsEverySubFolder();
    void loadingPutsIconsOnEveryAction();
    void applyingTheCurrentSetAgain();
    void unknownSetKeepsTheIcons();
    void setWithoutDescription();
    void malformedDescription();
    void lookupRecordsUnknownNames();

private:
    void makeSet(const QString& name, const QByteArray& xml);
    void image(const QString& path, Qt::GlobalColor color);

    QTemporaryDir* dir = nullptr;
    QWidget* window = nullptr;
    QActionManager* actions = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
    // An action with an empty name, used to see what applying a set does to an action that no set
    // here describes.
    QAction* nameless = nullptr;
};

void TestIconMan::init()
{
    dir = new QTemporaryDir;
    window = new QWidget;
    actions = new QActionManager(window);
    const int all[] = {8, -1};
    open = actions->add(all, "file_open", 1, false);
    save = actions->add(all, "file_save", 5, false);
    nameless = actions->add(all, QString(), 0, false);
}

void TestIconMan::cleanup()
{
    delete window;
    // Deleting the QTemporaryDir also removes the folder with the sets written by the test.
    delete dir;
}

void TestIconMan::image(const QString& name, Qt::GlobalColor color)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(color);
    QVERIFY(img.save(dir->filePath(name)));
}

void TestIconMan::makeSet(const QString& name, const QByteArray& xml)
{
    QVERIFY(QDir(dir->path()).mkpath(name));
    image(name + "/red.png", Qt::red);
    image(name + "/blue.png", Qt::blue);
    // A null array means a folder with pictures but no Iconset.xml. An empty but non-null array
    // would still write the file.
    if (xml.isNull())
        return;
    QVERIFY(writeFile(dir->filePath(name + "/Iconset.xml"), xml));
}

void TestIconMan::listsEverySubFolder()
{
    makeSet("Classic", "<iconset/>");
    makeSet("bare", QByteArray());
    makeSet(".hidden", "<iconset/>");
    QIconManager icons(dir->path());
    // The expected order puts "Classic" before "bare", so capitals sort ahead of small letters.
    // "bare" is listed although it has no Iconset.xml, while the dot folder is left out.
    QCOMPARE(icons.names, (QList<QString>{"Classic", "bare"}));
    QCOMPARE(icons.count(), 2);
    QCOMPARE(icons[1], QStringLiteral("bare"));
    QVERIFY(icons.current.isEmpty());
    QCOMPARE(QIconManager(dir->filePath("missing")).count(), 0);
}

void TestIconMan::loadingPutsIconsOnEveryAction()
{
    // The file_open entry sits inside a group and must still be found, and the image element of
    // the same name must not replace its red with blue. The unknown attribute on the first
    // file_save entry does no harm.
    makeSet("A", "<iconset><group><icon name=\"file_open\" file=\"red.png\"/></group>"
                 "<icon name=\"file_save\" file=\"red.png\" other=\"x\"/>"
                 "<icon name=\"file_save\" file=\"blue.png\"/><image name=\"file_open\" file=\"blue.png\"/>"
                 "</iconset>");
    makeSet("B", "<iconset><icon name=\"file_save\" file=\"red.png\"/></iconset>");
    QIconManager icons(dir->path());
    // Given an icon first, so that the null icon checked after the load shows that apply() clears
    // actions the set does not name.
    nameless->setIcon(QIcon(dir->filePath("B/red.png")));

    const QIconTargets targets = actions->iconTargets();
    icons.apply("A", &targets, true);
    QCOMPARE(icons.current, QStringLiteral("A"));
    QCOMPARE(drawn(open->icon()), QColor(Qt::red));
    QCOMPARE(drawn(save->icon()), QColor(Qt::blue)); // the later entry wins
    QVERIFY(nameless->icon().isNull());

    // A set that names fewer actions takes the others' icons away.
    icons.apply("B", &targets, true);
    QVERIFY(open->icon().isNull());
    QCOMPARE(drawn(save->icon()), QColor(Qt::red));
    // The map is rebuilt on each load and not merged: B has one entry, and nothing of A's
    // file_open is left.
    QCOMPARE(icons.icons.size(), 1);
}

void TestIconMan::applyingTheCurrentSetAgain()
{
    makeSet("A", "<iconset><icon name=\"file_open\" file=\"red.png\"/></iconset>");
    QIconManager icons(dir->path());
    const QIconTargets targets = actions->iconTargets();

    // Nothing loaded: putting the icons on the actions does nothing.
    save->setIcon(QIcon(dir->filePath("A/blue.png")));
    icons.apply(QString(), &targets, false);
    QCOMPARE(drawn(save->icon()), QColor(Qt::blue));

    // Without targets the set is loaded and becomes current, but no action changes.
    icons.apply("A", nullptr, true);
    QVERIFY(open->icon().isNull());
    icons.apply("A", &targets, true); // already current: not even the icons
    QVERIFY(open->icon().isNull());
    iconMan = &icons; // as the windows with managers of their own do it
    // With false as the second argument the name is not used: the icons of the current set A go on
    // the actions. This gives file_open its red and takes the blue off file_save, which A does not
    // name.
    actions->applyIconSet("ignored", false);
    // Reset before the checks, because a failing QCOMPARE returns at once and would leave the
    // global pointing at a local object that is gone.
    iconMan = nullptr;
    QCOMPARE(icons.current, QStringLiteral("A"));
    QCOMPARE(drawn(open->icon()), QColor(Qt::red));
    QVERIFY(save->icon().isNull());
}

void TestIconMan::unknownSetKeepsTheIcons()
{
    makeSet("A", "<iconset><icon name=\"file_open\" file=\"red.png\"/></iconset>");
    QIconManager icons(dir->path());
    const QIconTargets targets = actions->iconTargets();

    for (const QString& name : {QStringLiteral("Missing"), QStringLiteral("../A"), QString()}) {
        // Needed in every round, since the failed apply below leaves no current set. The blue icon
        // is put on afterwards because applying A clears file_save.
        icons.apply("A", &targets, true);
        save->setIcon(QIcon(dir->filePath("A/blue.png")));
        icons.apply(name, &targets, true);
        QVERIFY(icons.current.isEmpty());
        // The map of A survives the failed load although the current name is emptied.
        QCOMPARE(icons.icons.value("file_open"), QStringLiteral("red.png"));
        QCOMPARE(drawn(save->icon()), QColor(Qt::blue)); // untouched
        // Icons now point into the sets' folder itself and draw nothing.
        QCOMPARE(drawn(icons.icon("file_open")), QColor());
    }
}

void TestIconMan::setWithoutDescription()
{
    makeSet("A", "<iconset><icon name=\"file_open\" file=\"red.png\"/></iconset>");
    makeSet("bare", QByteArray());
    // The entry asks for blue, so file_open would change from red if a description with another
    // root element were accepted.
    makeSet("foreign", "<icons><icon name=\"file_open\" file=\"blue.png\"/></icons>");
    QIconManager icons(dir->path());
    const QIconTargets targets = actions->iconTargets();
    for (const char* set : {"bare", "foreign"}) {
        icons.apply("A", &targets, true);
        icons.apply(set, &targets, true);
        QCOMPARE(icons.current, QString::fromLatin1(set));
        QVERIFY(icons.icons.isEmpty());
        QCOMPARE(drawn(open->icon()), QColor(Qt::red)); // the actions are not touched
    }
}

void TestIconMan::malformedDescription()
{
    // The file breaks off after one complete entry. That entry is kept and applied, and the error
    // is reported in a single prompt.
    makeSet("A", "<iconset><icon name=\"file_open\" file=\"red.png\"/><icon name=</iconset>");
    QIconManager icons(dir->path());
    const QIconTargets targets = actions->iconTargets();
    PromptRecorder prompts;
    icons.apply("A", &targets, true);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("XML Error"));
    QCOMPARE(drawn(open->icon()), QColor(Qt::red));
}

void TestIconMan::lookupRecordsUnknownNames()
{
    makeSet("A", "<iconset><icon name=\"st_varset\" file=\"blue.png\"/></iconset>");
    QIconManager icons(dir->path());
    icons.apply("A", nullptr, true);
    QCOMPARE(drawn(icons.icon("st_varset")), QColor(Qt::blue));
    // Checked before the lookup, to show that icon() itself adds the entry and not the load.
    QVERIFY(!icons.icons.contains("st_"));
    icons.icon("st_");
    // The outline's lookups leave their names behind, with no file.
    QVERIFY(icons.icons.contains("st_"));
    QVERIFY(icons.icons.value("st_").isEmpty());
}

QTEST_MAIN(TestIconMan)
#include "tst_iconman.moc"
