/*
 * Drives a QSprites archive through bulk edits and counts the signals that come out, using one
 * QSignalSpy on the archive and one on the project's message list. Each test builds the same
 * eight-sprite archive and creates its spies only afterwards, so the building itself is not
 * counted. The data-driven test sends one operation per row through a shared dispatcher, then
 * checks sprite count, notices, messages and undo step. The other two tests cover nested change
 * brackets and a close that has no matching open.
 */
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "sprfixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Bulk edits of a sprite archive tell views once and run the checks once,
// however many sprites and palettes they touch, and nest inside a caller's
// own change bracket.

namespace {

// An indexed picture with a transparent border of one pixel (croppable).
QImage framedImage(int w, int h, int seed)
{
    // Index 0 is the transparent colour. Inner pixels that happen to be 0 are raised to 1, so the
    // border is exactly one pixel wide whatever the seed yields: an 8 x 5 picture has a solid 6 x
    // 3 core.
    QImage img = indexedImage(w, h, seed);
    for (int y = 0; y < h; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                line[x] = 0;
            else if (line[x] == 0)
                line[x] = 1;
        }
    }
    return img;
}

// Eight sprites in groups 3, 1 and 2, out of order, each with its own
// picture and palette; palettes 0 and 1 hold the same colours, palettes 8
// and 9 are used by no sprite.
void buildBulkArchive(QSprites& s)
{
    // Group 1 gets four sprites (positions 1, 3, 5, 7), groups 2 and 3 two each. The expected
    // counts in the tests follow from this: removing group 1 leaves 4, removing group 2 leaves 6.
    const int groups[] = { 3, 1, 2, 1, 3, 1, 2, 1 };
    for (int i = 0; i < 8; ++i) {
        QRGBA c[256];
        // For i == 1 the arguments are those of i == 0, (0, 10), which gives the duplicate search
        // one pair to find.
        makeColors(c, i == 1 ? 0 : i, i == 1 ? 10 : 10 + i);
        s.addPalette(c, 0, 2, i);
    }
    QRGBA unused[256];
    makeColors(unused, 3, 200);
    s.addPalette(unused, 0, 5, 0);
    makeColors(unused, 5, 201);
    s.addPalette(unused, 0, 5, 1);
    for (int i = 0; i < 8; ++i) {
        QSprite* sp = s.add();
        // Item numbers run down from 8 to 1, so sorting has work to do inside a group too: group 1
        // holds items 7, 5, 3, 1 in that order.
        sp->setProperties(QSubItem(groups[i], 8 - i), QPoint(i, -i), nullptr, 0);
        sp->setImage(framedImage(6 + i, 5, 7 * i + 1), NoShare, false, Ignore, QSubItem());
        sp->setPalette(s.paletteAt(uint(i)));
    }
}

// Every message of the project, one line each.
QStringList messageTexts(QMessageList* list)
{
    QStringList out;
    for (int row = 0; row < list->rowCount(); ++row) {
        int number = -1;
        out << QMessageList::rowText(list->messageAt(row, number), number);
    }
    return out;
}

// Selects the edit that run() performs. The values travel through the test table as plain int, so
// the enum needs no metatype registration.
enum Operation {
    RemoveGroup,
    RenameGroup,
    AutoOrganize,
    RemovePalette,
    RemoveDuplicatePalettes,
    ClearUnusedPalettes,
    CropAll,
    CropOne,
    SplitRGB,
    Paste,
    Import,
    UndoBulk,
    RedoBulk,
    FixVersion,
    OrganizePalettes,
};

} // namespace

// Qt Test calls the private slots as tests, running the one with a _data partner once per table
// row. run() stays outside the slots because it is a helper with parameters.
class TestSprNotify : public QObject
{
    Q_OBJECT

private slots:
    void bulkOperationNotifiesOnceAndChecksOnce_data();
    void bulkOperationNotifiesOnceAndChecksOnce();
    void operationInsideACallersBracketWaitsForItsClose();
    void unmatchedEndChangeIsHarmless();

private:
    void run(QSprites& s, Operation op, const QString& dir);
};

// A failing QVERIFY returns from this function only, not from the test that called it, so the
// caller has to ask QTest::currentTestFailed() before going on.
void TestSprNotify::run(QSprites& s, Operation op, const QString& dir)
{
    switch (op) {
    case RemoveGroup:
        s.removeGroup(1, true, 0, 0);
        break;
    case RenameGroup:
        s.renameGroup(1, 7, true, 0, 0);
        break;
    case AutoOrganize:
        s.autoOrganize();
        break;
    case RemovePalette:
        s.removePalette(0);
        break;
    case RemoveDuplicatePalettes:
        s.removeDuplicatePalettes();
        break;
    case ClearUnusedPalettes:
        s.clearUnusedPalettes();
        break;
    case CropAll:
        s.crop(true, 0, true, 0, 0);
        break;
    case CropOne:
        s.at(2)->crop();
        break;
    case SplitRGB:
        s.at(1)->splitRGB();
        break;
    case Paste:
        // The picture has to be on the clipboard before paste(), which takes no argument.
        QGuiApplication::clipboard()->setImage(framedImage(9, 4, 3));
        QVERIFY(s.paste());
        break;
    case Import: {
        // Writes five pictures, i0.png to i4.png, and a list with one section for each. The
        // sections name the files without a directory, so the list is stored beside them.
        QStringList lines;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("i%1.png").arg(i);
            QVERIFY(framedImage(4 + i, 4, 5 * i + 2).save(dir + QLatin1Char('/') + name));
            lines << QStringLiteral("[SpriteDef]\ngroup = 40\nimage = %1\nfile = %2\n")
                         .arg(i)
                         .arg(name);
        }
        QFile f(dir + QStringLiteral("/list.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QString()).toUtf8());
        // Closing flushes the buffered text to disk before import() opens the file by name.
        f.close();
        s.import(f.fileName(), -1);
        break;
    }
    case UndoBulk:
        s.undo();
        break;
    case RedoBulk:
        s.redo();
        break;
    case FixVersion:
        QVERIFY(s.fixVersion(false));
        break;
    case OrganizePalettes:
        s.palettes()->autoOrganize();
        break;
    }
}

void TestSprNotify::bulkOperationNotifiesOnceAndChecksOnce_data()
{
    QTest::addColumn<int>("op");
    // The undo step the operation leaves on top; empty: none of its own.
    QTest::addColumn<QString>("step");
    // Sprites expected afterwards, starting from 8: splitting one sprite gives 10, pasting adds
    // one for 9, importing five gives 13.
    QTest::addColumn<int>("sprites");
    QTest::newRow("removeGroup") << int(RemoveGroup) << "removeGroup" << 4;
    QTest::newRow("renameGroup") << int(RenameGroup) << "renameGroup" << 8;
    QTest::newRow("autoOrganize") << int(AutoOrganize) << "autoOrganize" << 8;
    QTest::newRow("removePalette") << int(RemovePalette) << "removePalette" << 8;
    QTest::newRow("removeDuplicatePalettes")
        << int(RemoveDuplicatePalettes) << "removeDuplicatePalettes" << 8;
    // The step text is compared literally and here differs from the method's name.
    QTest::newRow("clearUnusedPalettes") << int(ClearUnusedPalettes) << "removeUnusedPalettes" << 8;
    QTest::newRow("cropAll") << int(CropAll) << "cropAll" << 8;
    QTest::newRow("crop") << int(CropOne) << "crop" << 8;
    QTest::newRow("splitRGB") << int(SplitRGB) << "splitRGB" << 10;
    QTest::newRow("paste") << int(Paste) << "paste" << 9;
    QTest::newRow("import") << int(Import) << "import" << 13;
    QTest::newRow("undo") << int(UndoBulk) << "" << 8;
    QTest::newRow("redo") << int(RedoBulk) << "removeGroup" << 4;
    QTest::newRow("fixVersion") << int(FixVersion) << "" << 8;
    QTest::newRow("palette autoOrganize") << int(OrganizePalettes) << "" << 8;
}

void TestSprNotify::bulkOperationNotifiesOnceAndChecksOnce()
{
    QFETCH(int, op);
    QFETCH(QString, step);
    QFETCH(int, sprites);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PromptRecorder prompts;
    QProject project;
    QSprites s(&project, QStreamCacheMemory, false, -1);
    buildBulkArchive(s);
    // Preparation comes before the spies and stepsBefore, so its own notices and undo steps stay
    // out of the counts. Redo needs a step that was done and then undone.
    if (op == UndoBulk || op == RedoBulk) {
        s.removeGroup(1, true, 0, 0);
        if (op == RedoBulk)
            s.undo();
    } else if (op == FixVersion) {
        // True-colour pictures to be made indexed for the older version.
        for (int i = 0; i < 4; ++i)
            s.at(uint(i))->setImage(
                rgbImage(3 + i, 3, qRgb(40 * i, 9, 90)), NoShare, false, Ignore, QSubItem());
        s.setVersion(0x02000000);
    } else if (op == OrganizePalettes) {
        // Disturbs the palette order first, so that organizing has something to change; with ten
        // palettes, index 9 is the last.
        s.palettes()->move(0, 9);
        s.palettes()->move(3, 6);
    }
    const int stepsBefore = s.undoStack()->count();
    QSignalSpy changed(&s, &QSprites::changed);
    QSignalSpy updates(project.messages(), &QMessageList::updated);

    run(s, Operation(op), dir.path());
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(s.count(), sprites);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(updates.count(), 1);
    QVERIFY(s.isModified());
    // The one check pass saw the final archive: checking again finds the same.
    const QStringList messages = messageTexts(project.messages());
    s.checkErrors();
    QCOMPARE(messageTexts(project.messages()), messages);
    // Checking alone must not announce a change to the archive, so the count is still 1 after the
    // second pass.
    QCOMPARE(changed.count(), 1);

    // Undo and redo move along the existing stack instead of adding a step, and the rows for
    // fixVersion and palette organizing state no step name, so the stack checks below do not apply
    // to these four.
    if (op == UndoBulk || op == RedoBulk || op == FixVersion || op == OrganizePalettes)
        return;
    // One named undo step that takes everything back.
    QCOMPARE(s.undoStack()->count(), stepsBefore + 1);
    QCOMPARE(s.undoStack()->text(s.undoStack()->count() - 1), step);
}

void TestSprNotify::operationInsideACallersBracketWaitsForItsClose()
{
    PromptRecorder prompts;
    QProject project;
    QSprites s(&project, QStreamCacheMemory, false, -1);
    buildBulkArchive(s);
    const QStringList before = snapshot(s);
    const QStringList messagesBefore = messageTexts(project.messages());
    const int stepsBefore = s.undoStack()->count();
    QSignalSpy changed(&s, &QSprites::changed);
    QSignalSpy updates(project.messages(), &QMessageList::updated);

    s.beginChange();
    s.removeGroup(1, true, 0, 0);
    s.renameGroup(3, 30, true, 0, 0);
    s.palettes()->beginChange(); // the palette list shares the bracket
    s.clearUnusedPalettes();
    // Closes only the inner level; the caller's beginChange() is still open, so the counts checked
    // below must still be 0.
    s.palettes()->endChange();
    s.crop(true, 0, true, 0, 0);
    s.at(0)->setItemIndex(77);
    // None of the inner closes ended the caller's bracket.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(updates.count(), 0);
    s.endChange();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(updates.count(), 1);
    QCOMPARE(s.count(), 4);
    QCOMPARE(s.at(0)->itemIndex(), 77);

    // The whole bracket is one undo step, taken back exactly with one notice.
    QCOMPARE(s.undoStack()->count(), stepsBefore + 1);
    s.undo();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(updates.count(), 2);
    QCOMPARE(snapshot(s), before);
    QCOMPARE(messageTexts(project.messages()), messagesBefore);
    // Notifications are back to one per plain change.
    s.at(0)->setItemIndex(5);
    // After the undo this sprite has item number 8 again, so setting 5 is a real change. A bracket
    // left open would keep the count at 2.
    QCOMPARE(changed.count(), 3);
}

// Built without a project, so only the archive's own signal is watched. The removal after the
// stray endChange() shows that the nesting level was not thrown off: a later edit and its undo
// still give one notice each.
void TestSprNotify::unmatchedEndChangeIsHarmless()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildBulkArchive(s);
    QSignalSpy changed(&s, &QSprites::changed);
    s.endChange();
    QCOMPARE(changed.count(), 0);
    s.removeGroup(2, true, 0, 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(s.count(), 6);
    s.undo();
    QCOMPARE(s.count(), 8);
    QCOMPARE(changed.count(), 2);
}

// Supplies main() with a Qt application object, which the clipboard used by the paste row depends
// on.
QTEST_MAIN(TestSprNotify)

#include "tst_sprnotify.moc"
