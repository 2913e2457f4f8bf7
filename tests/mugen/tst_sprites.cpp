/*
 * Tests the sprite archive as a list model with undo, together with its images and its palettes.
 * Most tests call buildArchive, which gives ten sprites and four palettes with an empty undo
 * stack, change something through QSprites, QSprite or QSpritePalette, and then compare positions,
 * record pointers, reference counts, signals or undo steps. Sprites 3 and 7 share one image
 * record, palettes 0 and 2 share one colour record, and sprite 9 has no image; many expected
 * numbers rest on this. Each test makes its own archive, so the order of the tests does not
 * matter.
 */
#include "foundation/configman.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "sprfixture.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once per row.
// The two names must stay in step: a test that fetches columns fails without its data slot.
class TestSprites : public QObject
{
    Q_OBJECT

private slots:
    // list model and numbering
    void insertPastTheEndAppendsWithOneCommand_data();
    void insertPastTheEndAppendsWithOneCommand();
    void findAndAtStayInRange();
    void positionsFollowTheList_data();
    void positionsFollowTheList();
    void settersRecordAndModifyEvenWithoutChange();
    void setFlagAndColorCountClamp();
    void changedOnceInsideABracket();
    void groupNavigation_data();
    void groupNavigation();
    void removeGroupTakesExactlyTheRangeAsOneStep();
    void clearKeepsPalettesAndRemapAndAnnouncesBeforeDeleting();
    void groupCountFoldsTo16Bits();
    void fullAxisCoversEverySprite();
    void autoOrganizeVersion1();
    void autoOrganizeOtherVersionsByNumber();
    void paletteListMovesAndOrganizes();
    void undoLimitComesFromTheConfiguration_data();
    void undoLimitComesFromTheConfiguration();
    void undoLimitFromTheDefaultsAndTheFile();
    void copyPutsTheSpriteOnTheClipboard();

    // images
    void imageColourTables();
    void shortCachedBytesGiveANullImage();
    void shareFindsIdenticalPixels();
    void shareRequiresEqualGeometry();
    void noShareSplitsOneSprite();
    void askToShare_data();
    void askToShare();
    void overwriteChangesEverySharer();
    void workingImageKeepsAlpha();
    void invertKeepsThePicture();
    void ownPaletteReusesIdenticalColours();
    void adaptAndSwapPalette();
    void warnsAboutTrueColourBelow201_data();
    void warnsAboutTrueColourBelow201();

    // palettes
    void addPaletteModes();
    void addPaletteColourCount_data();
    void addPaletteColourCount();
    void setColorsSharing_data();
    void setColorsSharing();
    void removePaletteReassignsSprites();
    void removeDuplicatePalettes();
    void clearUnusedPalettesKeepsGroupOne();
    void paletteListAnnouncesRows();
    void fixImageOnlyTouchesPixelsPastTheCount();
};

// -- list model and numbering -------------------------------------------------

void TestSprites::insertPastTheEndAppendsWithOneCommand_data()
{
    QTest::addColumn<int>("extra");
    QTest::newRow("count") << 0;
    QTest::newRow("count + 5") << 5;
}

void TestSprites::insertPastTheEndAppendsWithOneCommand()
{
    QFETCH(int, extra);
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    s.add();
    s.add();
    // Drops the steps of the two adds, so that the count below is that of insert alone.
    s.undoStack()->clear();
    // In a list of two, both 2 and 7 mean the end: the sprite lands at position 2, and no gap is
    // made.
    QSprite* sp = s.insert(uint(2 + extra));
    QCOMPARE(s.count(), 3);
    QCOMPARE(s.at(2), sp);
    QCOMPARE(s.undoStack()->count(), 1);
    s.undo();
    QCOMPARE(s.count(), 2);
    s.redo();
    QCOMPARE(s.count(), 3);
    // Read through the list and not through sp, since undo took that sprite out and redo need not
    // bring back the same object.
    QCOMPARE(s.at(2)->imageData(), nullptr);
}

void TestSprites::findAndAtStayInRange()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QCOMPARE(s.find(0, 3, 3), 3);
    // The first argument is where the search starts. Sprite (3, 3) stands at 3, so a search from 4
    // misses it, and one from 10, past the end, finds nothing.
    QCOMPARE(s.find(4, 3, 3), -1);
    QCOMPARE(s.find(10, 9, 9), -1);
    QCOMPARE(s.find(9, 9, 9), 9);
    QCOMPARE(s.at(10), nullptr);
    QCOMPARE(s.paletteAt(4), nullptr);
    QCOMPARE(s.findPalette(0, 1, 2), 1);
    QCOMPARE(s.findPalette(2, 1, 2), -1);
    QCOMPARE(s.data(s.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("3, 2"));
    QVERIFY(!s.data(s.index(2, 0), Qt::EditRole).isValid());
    QCOMPARE(s.palettes()->data(s.palettes()->index(2, 0)).toString(), QStringLiteral("2, 0"));
    // A position outside the list and a move onto itself are ignored completely: they leave no
    // undo step and do not mark the archive as modified.
    s.remove(10);
    s.move(3, 10);
    s.move(4, 4);
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());
}

namespace {

// The ways of changing the list that positionsFollowTheList tries. The values travel through an
// int column and are cast back in the switch.
enum ListChange {
    InsertFirst,
    InsertInside,
    RemoveFirst,
    RemoveInside,
    MoveDown,
    MoveUp,
    UndoRemove,
    Duplicate,
    Organize,
    Clear,
};

} // namespace

void TestSprites::positionsFollowTheList_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("insert first") << int(InsertFirst);
    QTest::newRow("insert inside") << int(InsertInside);
    QTest::newRow("remove first") << int(RemoveFirst);
    QTest::newRow("remove inside") << int(RemoveInside);
    QTest::newRow("move down") << int(MoveDown);
    QTest::newRow("move up") << int(MoveUp);
    QTest::newRow("undo a removal") << int(UndoRemove);
    QTest::newRow("duplicate") << int(Duplicate);
    QTest::newRow("organize") << int(Organize);
    QTest::newRow("clear and add") << int(Clear);
}

// A sprite remembers where it was found last; whatever changed the list
// since, its position, the undo steps recorded with it and the row its
// views are told about are its place now.
void TestSprites::positionsFollowTheList()
{
    QFETCH(int, change);
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    // Every sprite found once where it stands before the change.
    for (int i = 0; i < s.count(); ++i)
        QCOMPARE(s.at(uint(i))->index(), uint(i));
    switch (ListChange(change)) {
    case InsertFirst:
        s.insert(0);
        break;
    case InsertInside:
        s.insert(5);
        break;
    case RemoveFirst:
        s.remove(0);
        break;
    case RemoveInside:
        s.remove(3);
        break;
    case MoveDown:
        s.move(1, 8);
        break;
    case MoveUp:
        s.move(8, 1);
        break;
    // Undo takes back only the removal of the first sprite. The sprite removed from position 2
    // stays out, so nine are left, and the ones after the gap stand one place lower than at the
    // start.
    case UndoRemove:
        s.remove(2);
        s.remove(0);
        s.undo();
        break;
    case Duplicate:
        s.at(4)->duplicate();
        break;
    case Organize:
        s.autoOrganize();
        break;
    // The new sprites take positions that others held before, so nothing remembered from the old
    // list may carry over.
    case Clear:
        s.clear();
        for (int i = 0; i < 3; ++i)
            s.add();
        break;
    }
    // Asked from the last one up, then in order.
    for (int i = s.count() - 1; i >= 0; --i)
        QCOMPARE(s.at(uint(i))->index(), uint(i));
    // The second pass asks sprites that have just been found at their new places.
    for (int i = 0; i < s.count(); ++i)
        QCOMPARE(s.at(uint(i))->index(), uint(i));

    // An edit records and tells the sprite's present row; its undo finds it.
    const uint row = uint(s.count() - 1);
    QSprite* last = s.at(row);
    const int group = last->itemGroup();
    // Connected only now, so that the signals of the list change itself are not counted.
    QSignalSpy rows(&s, &QAbstractItemModel::dataChanged);
    last->setItemGroup(4321);
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.first().at(0).toModelIndex().row(), int(row));
    s.undo();
    QCOMPARE(s.at(row)->itemGroup(), group);
}

void TestSprites::settersRecordAndModifyEvenWithoutChange()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSprite* sp = s.at(3);
    QSignalSpy changed(&s, &QSprites::changed);
    QSignalSpy rows(&s, &QAbstractItemModel::dataChanged);
    // Writing back the present value is not short-circuited: it still records a step, marks the
    // archive and sends both signals once.
    sp->setItemGroup(sp->itemGroup());
    QCOMPARE(s.undoStack()->count(), 1);
    QVERIFY(s.isModified());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rows.count(), 1);
    sp->setOffsetX(sp->offsetX());
    sp->setPalette(sp->palette());
    s.paletteAt(0)->setItemIndex(1);
    // One step each for group, offset, palette and the palette's own index. Palette edits go onto
    // the same stack as sprite edits.
    QCOMPARE(s.undoStack()->count(), 4);
    // The record-free form used by undo still tells views and marks.
    s.setModified(false);
    QSpriteProperties p = sp->properties();
    p.group = 44;
    // This overload takes the whole property set and pushes nothing. If it recorded, an undo step
    // that used it would add to the stack it is running from.
    sp->setProperties(p);
    QCOMPARE(s.undoStack()->count(), 4);
    QVERIFY(s.isModified());
    QCOMPARE(s.data(s.index(3, 0)).toString(), QStringLiteral("44, 3"));
}

void TestSprites::setFlagAndColorCountClamp()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSprite* sp = s.at(0);
    sp->setFlags(3);
    sp->setFlag(DecompressOnLoad, false);
    // The flags 3 are bits 0 and 1. Clearing DecompressOnLoad leaves 2, so that flag is bit 0, and
    // the other bit has to survive the change.
    QCOMPARE(sp->flags(), ushort(2));
    QVERIFY(!sp->flag(DecompressOnLoad));
    sp->setFlag(DecompressOnLoad, true);
    QCOMPARE(sp->flags(), ushort(3));
    // Counts above 256 are cut to 256, the size of the colour array; a count within it, such as
    // 32, is kept as given.
    s.paletteAt(0)->setColorCount(300);
    QCOMPARE(s.paletteAt(0)->colorCount(), ushort(256));
    s.paletteAt(0)->setColorCount(32);
    QCOMPARE(s.paletteAt(0)->colorCount(), ushort(32));
}

void TestSprites::changedOnceInsideABracket()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSignalSpy changed(&s, &QSprites::changed);
    // Until the matching endChange, the four edits hold back the changed signal and gather in one
    // undo step. Both calls are needed: the signal comes only from the closing one.
    s.beginChange();
    s.at(0)->setItemIndex(5);
    s.at(1)->setOffset(QPoint(3, 3));
    s.remove(2);
    s.add();
    QCOMPARE(changed.count(), 0);
    s.endChange();
    QCOMPARE(changed.count(), 1);
    // The bracket is one undo step.
    QCOMPARE(s.undoStack()->count(), 1);
    s.undo();
    QCOMPARE(s.count(), 10);
    QCOMPARE(s.at(0)->itemIndex(), 0);
    // The removed sprite is back at its old position 2, and the added one is gone again.
    QCOMPARE(s.at(2)->subItem(), QSubItem(3, 2));
}

void TestSprites::groupNavigation_data()
{
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    // Groups start at positions 0, 2, 5 and 6. From position 3, in group 2, the next group starts
    // at 5 and the previous one at 0.
    const QList<int> g { 1, 1, 2, 2, 2, 3, 4, 4 };
    QTest::newRow("first") << g << 0 << 2 << 0;
    QTest::newRow("second of first group") << g << 1 << 2 << 0;
    QTest::newRow("start of group 2") << g << 2 << 5 << 0;
    QTest::newRow("middle of group 2") << g << 3 << 5 << 0;
    QTest::newRow("group 3") << g << 5 << 6 << 2;
    // Going forward wraps: after the last group comes position 0. Going back does not wrap: from
    // the first group the answer stays 0, as the row "first" shows.
    QTest::newRow("last sprite of last group") << g << 7 << 0 << 5;
    QTest::newRow("single group") << QList<int> { 5, 5, 5 } << 2 << 0 << 0;
}

void TestSprites::groupNavigation()
{
    QFETCH(QList<int>, groups);
    QFETCH(int, pos);
    QFETCH(int, next);
    QFETCH(int, previous);
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    for (int g : groups) {
        // Sprites and palettes get the same run of groups, so one table of answers serves both.
        // The blue value is the running palette count, which keeps the colour tables apart.
        s.add()->setItemGroup(g);
        QSpritePalette* p
            = s.addPalette(QVector<QRgb>(256, qRgb(g, g, s.paletteCount())), 0, g, -1);
        QVERIFY(p);
    }
    QCOMPARE(int(s.at(uint(pos))->nextGroup()), next);
    QCOMPARE(int(s.at(uint(pos))->previousGroup()), previous);
    QCOMPARE(int(s.paletteAt(uint(pos))->nextGroup()), next);
    QCOMPARE(int(s.paletteAt(uint(pos))->previousGroup()), previous);
}

void TestSprites::removeGroupTakesExactlyTheRangeAsOneStep()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    const QStringList before = snapshot(s);
    // Without the whole-group flag only the indexes 2 to 4 of group 3 go, both ends included; 3,1
    // and 3,5 stay.
    s.removeGroup(3, false, 2, 4);
    QStringList left;
    for (int i = 0; i < s.count(); ++i)
        left << QStringLiteral("%1,%2")
                    .arg(s.at(uint(i))->itemGroup())
                    .arg(s.at(uint(i))->itemIndex());
    QCOMPARE(left, QStringList({ "0,0", "3,1", "3,5", "5,0", "7,0", "9000,0", "9,9" }));
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("removeGroup"));
    s.undo();
    QCOMPARE(snapshot(s), before);
    // With the flag set the range is not used: the five sprites of group 3 go although 0 to 0 is
    // passed, and 10 - 5 = 5 are left.
    s.removeGroup(3, true, 0, 0);
    QCOMPARE(s.count(), 5);
}

void TestSprites::clearKeepsPalettesAndRemapAndAnnouncesBeforeDeleting()
{
    QSprites s(nullptr, QStreamCacheFile, true, -1);
    buildArchive(s);
    s.remapModel()->add();
    s.at(0)->setItemIndex(4);
    s.setFileName(QStringLiteral("x.sff"));
    // Watches the model's signals from here on and reports a breach of the model rules as a test
    // failure.
    QAbstractItemModelTester tester(&s, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int seenBefore = -1;
    int seenAfter = -1;
    // Views may still read the rows while this signal is handled, so the sprites must be alive and
    // the count unchanged until it returns. A failing check leaves only the lambda, but the
    // failure is still recorded.
    connect(&s, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [&](const QModelIndex&, int first, int last) {
            seenBefore = s.count();
            // Rows still readable while views take them down.
            for (int r = first; r <= last; ++r)
                QVERIFY(s.data(s.index(r, 0)).isValid());
        });
    connect(&s, &QAbstractItemModel::rowsRemoved, this, [&]() { seenAfter = s.count(); });
    s.clear();
    QCOMPARE(seenBefore, 10);
    QCOMPARE(seenAfter, 0);
    QCOMPARE(s.count(), 0);
    // Only the sprites and their cached bytes go. The four palettes and the remap row stay, while
    // the undo steps, the modified mark and the file name are reset.
    QCOMPARE(s.paletteCount(), 4);
    QCOMPARE(s.remapModel()->count(), 1);
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());
    QVERIFY(s.fileName().isNull());
    QCOMPARE(s.streamCache()->count(), 0);
    // The archive works on after the one-step emptying of its cache.
    buildArchive(s);
    QCOMPARE(s.at(3)->image(Default), s.at(7)->image(Default));
    QCOMPARE(
        pixelBytes(s.at(3)->image(QSpriteImagePalette(0))), pixelBytes(indexedImage(3, 3, 77)));
}

void TestSprites::groupCountFoldsTo16Bits()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    for (int g : { 3, 3, 65536 + 3, 7, -1, 65535 })
        s.add()->setItemGroup(g);
    // Groups count by their low 16 bits: 65539 folds to 3 and -1 to 65535, so the six sprites fall
    // into the groups 3, 7 and 65535.
    QCOMPARE(s.groupCount(), 3);
}

void TestSprites::fullAxisCoversEverySprite()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QPoint axis, extent;
    s.fullAxis(false, 3, 2, 4, axis, extent);
    // (3,2) 5x1 axis -1,5; (3,3) 3x3 axis 2,2; (3,4) 1x1 axis 0,1
    QCOMPARE(axis, QPoint(2, 5));
    QCOMPARE(extent, QPoint(6, 1));
    // The sprite (9,9) has no image, so it adds nothing and both results are set to zero rather
    // than left as they were.
    s.fullAxis(false, 9, 9, 9, axis, extent);
    QCOMPARE(axis, QPoint(0, 0));
    QCOMPARE(extent, QPoint(0, 0));
    s.fullAxis(true, 0, 0, 0, axis, extent);
    QCOMPARE(axis, QPoint(4, 5));
    QCOMPARE(extent, QPoint(6, 3));
}

void TestSprites::autoOrganizeVersion1()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    s.setVersion(0x01000100);
    QRGBA a[256], b[256];
    makeColors(a, 1, 1);
    makeColors(b, 2, 2);
    // The palette of group 2 is added before that of group 1, so that an order by palette number
    // can be told from an order by position.
    QSpritePalette* g2 = s.addPalette(a, 0, 2, 0);
    QSpritePalette* g1 = s.addPalette(b, 0, 1, 0);
    s.add()->setProperties(QSubItem(0, 0), QPoint(), g2, 0);
    s.add()->setProperties(QSubItem(9000, 0), QPoint(), g2, 0);
    s.add()->setProperties(QSubItem(5, 0), QPoint(), nullptr, 0);
    s.add()->setProperties(QSubItem(1, 0), QPoint(), g1, 0);
    s.undoStack()->clear();
    const QStringList before = snapshot(s);
    s.autoOrganize();
    QStringList order;
    for (int i = 0; i < s.count(); ++i)
        order << QStringLiteral("%1,%2")
                     .arg(s.at(uint(i))->itemGroup())
                     .arg(s.at(uint(i))->itemIndex());
    // In version 1 the sprite 9000,0 goes first, then the others by their palette: the one on
    // palette (1, 0), the one on (2, 0), and last the one without a palette. The sprites' own
    // numbers would have put 0,0 before 1,0.
    QCOMPARE(order, QStringList({ "9000,0", "1,0", "0,0", "5,0" }));
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("autoOrganize"));
    s.undo();
    QCOMPARE(snapshot(s), before);
}

void TestSprites::autoOrganizeOtherVersionsByNumber()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    s.autoOrganize();
    for (int i = 1; i < s.count(); ++i) {
        const QSprite* a = s.at(uint(i - 1));
        const QSprite* b = s.at(uint(i));
        // Equal numbers are allowed side by side, since an archive may hold several sprites under
        // one pair.
        QVERIFY(a->itemGroup() < b->itemGroup()
            || (a->itemGroup() == b->itemGroup() && a->itemIndex() <= b->itemIndex()));
    }
    QCOMPARE(s.at(0)->subItem(), QSubItem(0, 0));
    QCOMPARE(s.at(9)->subItem(), QSubItem(9000, 0));
    // Sharing follows the sprites, not the positions.
    QCOMPARE(s.at(uint(s.find(0, 3, 3)))->imageData(), s.at(uint(s.find(0, 7, 0)))->imageData());

    // Fewer than two sprites: an empty step.
    QSprites one(nullptr, QStreamCacheMemory, false, -1);
    one.add();
    one.undoStack()->clear();
    one.autoOrganize();
    QCOMPARE(one.undoStack()->count(), 1);
}

void TestSprites::paletteListMovesAndOrganizes()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QPaletteObject* pl = s.palettes();
    QAbstractItemModelTester tester(pl, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy moved(pl, &QAbstractItemModel::rowsMoved);
    QSpritePalette* p3 = s.paletteAt(3);
    // The order becomes (3, 0), (1, 1), (1, 2), (2, 0). The objects themselves move, so pointers
    // to them stay valid and only positions change.
    pl->move(3, 0);
    QCOMPARE(s.paletteAt(0), p3);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(s.undoStack()->count(), 1); // one undo step, as sprite moves
    QVERIFY(s.isModified());
    // Sprites keep their palette objects through the move.
    QCOMPARE(s.at(0)->palette()->subItem(), QSubItem(1, 1));
    pl->autoOrganize();
    QStringList order;
    for (int i = 0; i < s.paletteCount(); ++i)
        order << pl->data(pl->index(i, 0)).toString();
    QCOMPARE(order, QStringList({ "1, 1", "1, 2", "2, 0", "3, 0" }));
    // A negative result means that the first palette belongs before the second.
    QCOMPARE(QPaletteObject::orgCompare(s.paletteAt(0), s.paletteAt(1)) < 0, true);
    pl->remove(0);
    QCOMPARE(s.paletteCount(), 3);
}

void TestSprites::undoLimitComesFromTheConfiguration_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<int>("limit");
    QTest::newRow("set to 3") << QVariant(3) << 3;
    QTest::newRow("0 means none") << QVariant(0) << 0;
    // An invalid QVariant stands for the key being absent, which must give the default of 64 and
    // not 0, because 0 lifts the limit.
    QTest::newRow("missing key") << QVariant() << 64;
}

void TestSprites::undoLimitComesFromTheConfiguration()
{
    QFETCH(QVariant, setting);
    QFETCH(int, limit);
    QConfigManager config;
    if (setting.isValid())
        config.settings.insert(QStringLiteral("undo_limit"), setting);
    else
        config.settings.remove(QStringLiteral("undo_limit"));
    QConfigManager* old = configMan;
    // The archive takes its undo limit from the global configuration while it is constructed, so
    // the pointer is swapped just around the constructor. It goes back before the first QCOMPARE,
    // since a failed comparison returns at once and would leave it pointing to a local object.
    configMan = &config;
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    configMan = old;
    QCOMPARE(s.undoStack()->undoLimit(), limit);
    // With a limit of 3, seven adds leave the last three steps. For 0 the stack has no limit, so
    // there is nothing to count.
    if (limit) {
        for (int i = 0; i < limit + 4; ++i)
            s.add();
        QCOMPARE(s.undoStack()->count(), limit);
    }
}

void TestSprites::undoLimitFromTheDefaultsAndTheFile()
{
    QConfigManager config;
    QConfigManager* old = configMan;
    configMan = &config;
    {
        // An untouched configuration gives the default limit.
        QSprites s(nullptr, QStreamCacheMemory, false, -1);
        QCOMPARE(s.undoStack()->undoLimit(), 64);
    }
    // A saved configuration gives the value back as text.
    QTemporaryDir dir;
    // After the round trip the value is the string "12" and no longer an int, so the archive has
    // to convert it; a check for the int type alone would lose the setting.
    config.settings[QStringLiteral("undo_limit")] = 12;
    QVERIFY(config.toFile(dir.filePath("config.xml")));
    QVERIFY(config.fromFile(dir.filePath("config.xml")));
    QCOMPARE(config.settings.value(QStringLiteral("undo_limit")).typeId(), int(QMetaType::QString));
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    configMan = old;
    QCOMPARE(s.undoStack()->undoLimit(), 12);
}

void TestSprites::copyPutsTheSpriteOnTheClipboard()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSprite* sp = s.at(8);
    sp->setOffset(QPoint(10, -5));
    // copy works on the current sprite, which setIndex chooses. The numbers, axis and flags travel
    // as text entries of the image, so a negative axis keeps its sign.
    s.setIndex(8);
    s.copy();
    const QImage img = QGuiApplication::clipboard()->image();
    QVERIFY(!img.isNull());
    QCOMPARE(img.text(QStringLiteral("group")), QStringLiteral("9000"));
    QCOMPARE(img.text(QStringLiteral("index")), QStringLiteral("0"));
    QCOMPARE(img.text(QStringLiteral("xaxis")), QStringLiteral("10"));
    QCOMPARE(img.text(QStringLiteral("yaxis")), QStringLiteral("-5"));
    QCOMPARE(img.text(QStringLiteral("flags")), QStringLiteral("1"));
    QCOMPARE(img.size(), QSize(2, 5));
    QCOMPARE(img.pixel(1, 2), sp->image(Default).pixel(1, 2));
}

// -- images -------------------------------------------------------------------

void TestSprites::imageColourTables()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSprite* sp = s.at(0); // palette (1,1)
    // The value 0 asks for the bare pixels: an indexed image without a colour table. Default
    // brings the sprite's own palette and Remapped the one the remap table leads to.
    QCOMPARE(sp->image(QSpriteImagePalette(0)).colorTable().size(), 0);
    QCOMPARE(sp->image(Default).colorTable(), s.paletteAt(0)->colorTable());
    // Not remapped: its own palette.
    QCOMPARE(sp->image(Remapped).colorTable(), s.paletteAt(0)->colorTable());
    s.remapModel()->add();
    // Row 0 now sends palette (1, 1) to (3, 0). Only Remapped follows it; Default must keep
    // showing the sprite's own colours.
    s.remapModel()->edit(0, QSubItem(1, 1), QSubItem(3, 0));
    QCOMPARE(sp->image(Remapped).colorTable(), s.paletteAt(3)->colorTable());
    QCOMPARE(sp->image(Default).colorTable(), s.paletteAt(0)->colorTable());
    // A destination that names no palette falls back to the own one.
    s.remapModel()->edit(0, QSubItem(1, 1), QSubItem(8, 8));
    QCOMPARE(sp->image(Remapped).colorTable(), s.paletteAt(0)->colorTable());
    // No palette: 256 zero entries.
    sp->setPalette(nullptr);
    // Without a palette the table still has 256 entries, so each possible pixel value has one to
    // look up.
    QCOMPARE(sp->image(Default).colorTable(), QVector<QRgb>(256, 0));
    QCOMPARE(sp->image(Remapped).colorTable(), QVector<QRgb>(256, 0));
    // True colour carries no table; no data gives no image.
    QVERIFY(s.at(1)->image(Default).colorTable().isEmpty());
    QCOMPARE(s.at(1)->image(Default).pixel(0, 0), 0xff102030u);
    QVERIFY(s.at(9)->image(Default).isNull());
    QCOMPARE(s.at(9)->imageInfo(), QImageInfo());
}

void TestSprites::shortCachedBytesGiveANullImage()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    // QImage pads a row to a multiple of four bytes, so 6 pixels take 8 bytes and two rows take
    // 16.
    QSprite* sp = s.at(6); // 6x2 indexed: 8 bytes a row
    QSpriteImageData* d = sp->imageData();
    QByteArray bytes = d->bytes();
    QCOMPARE(bytes.size(), 16);
    // Written straight into the cache, past setImage, so that the bytes no longer fit the recorded
    // size. One byte short of 16 must give a null image and not a read beyond the data.
    s.streamCache()->setItemData(d->item, bytes.left(15), QStreamCacheFilterNone, nullptr);
    QVERIFY(sp->image(Default).isNull());
    // Longer bytes fill the image and the rest is ignored.
    s.streamCache()->setItemData(
        d->item, bytes + QByteArray(8, 'x'), QStreamCacheFilterNone, nullptr);
    QCOMPARE(sp->image(QSpriteImagePalette(0)).size(), QSize(6, 2));
    // Pixels count up from the seed 100. The last one, at 1 * 6 + 5 = 11, holds 111, which shows
    // that the padding was skipped and the extra bytes were not drawn.
    QCOMPARE(sp->image(QSpriteImagePalette(0)).pixelIndex(5, 1), (100 + 11) & 0xff);
}

void TestSprites::shareFindsIdenticalPixels()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSprite* a = s.at(4);
    QSprite* b = s.at(6);
    QVERIFY(!a->imageIsShared());
    // The pixels of sprite 6 are already in the archive, so sprite 4 joins that record and no
    // second copy is stored.
    a->setImage(b->image(Default), Share, false, Ignore, QSubItem());
    QCOMPARE(a->imageData(), b->imageData());
    QVERIFY(a->imageIsShared());
    QVERIFY(b->imageIsShared());
    QCOMPARE(b->imageData()->refCount, 2);
}

void TestSprites::shareRequiresEqualGeometry()
{
    // A blank 1x1 and a blank 4x1 indexed image store the same four bytes.
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QImage one(1, 1, QImage::Format_Indexed8);
    one.setColorCount(256);
    one.fill(0);
    QImage four(4, 1, QImage::Format_Indexed8);
    four.setColorCount(256);
    four.fill(0);
    // Confirms the premise: rows are padded to four bytes, so the stored data alone cannot tell
    // the two sizes apart.
    QCOMPARE(one.sizeInBytes(), four.sizeInBytes());
    QSprite* a = s.add();
    a->setImage(one, Share, false, Ignore, QSubItem());
    QSprite* b = s.add();
    b->setImage(four, Share, false, Ignore, QSubItem());
    QCOMPARE(b->imageInfo().width, ushort(4));
    QCOMPARE(b->image(Default).size(), QSize(4, 1));
    QCOMPARE(a->imageInfo().width, ushort(1));
    QVERIFY(!b->imageIsShared());
    // A second 4x1 finds the first one, past the 1x1 that comes first.
    QSprite* c = s.add();
    c->setImage(four, Share, false, Ignore, QSubItem());
    // The search may not stop at the first record with equal bytes; it has to go on until the size
    // matches as well.
    QCOMPARE(c->imageData(), b->imageData());
    // And a 1x1 finds the 1x1.
    QSprite* d = s.add();
    d->setImage(one, Share, false, Ignore, QSubItem());
    QCOMPARE(d->imageData(), a->imageData());
}

void TestSprites::noShareSplitsOneSprite()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    s.at(4)->setImage(s.at(3)->image(Default), Share, false, Ignore, QSubItem());
    QSpriteImageData* old = s.at(3)->imageData();
    // Sprites 3 and 7 from the archive, and now sprite 4.
    QCOMPARE(old->refCount, 3);
    // Even identical pixels stay apart with NoShare.
    s.at(4)->setImage(s.at(3)->image(Default), NoShare, false, Ignore, QSubItem());
    QCOMPARE(old->refCount, 2);
    QVERIFY(s.at(4)->imageData() != old);
    QCOMPARE(s.at(4)->imageData()->refCount, 1);
    QCOMPARE(s.at(4)->image(Default), s.at(3)->image(Default));
    // Sharing write: both sharers change.
    const QImage other = indexedImage(2, 2, 200);
    // Share also means that the other users of the record follow the new picture, so sprite 7
    // changes along with sprite 3.
    s.at(3)->setImage(other, Share, false, Ignore, QSubItem());
    QCOMPARE(pixelBytes(s.at(7)->image(QSpriteImagePalette(0))), pixelBytes(other));
    QCOMPARE(s.at(7)->imageInfo().width, ushort(2));
}

void TestSprites::askToShare_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::newRow("receiver keeps the list") << false;
    QTest::newRow("receiver empties the list") << true;
}

void TestSprites::askToShare()
{
    QFETCH(bool, emptyList);
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    s.at(4)->setImage(s.at(3)->image(Default), Share, false, Ignore, QSubItem());
    QSpriteImageData* old = s.at(3)->imageData();
    QList<uint> asked;
    // The list is passed by reference and read again after the signal: the sprites left in it
    // follow the change, and the ones taken out keep the old picture. This needs a direct
    // connection, because the answer must be there when the emit returns.
    connect(
        &s, &QSprites::dataSharing, this,
        [&](QList<uint>& items) {
            asked = items;
            if (emptyList)
                items.clear();
        },
        Qt::DirectConnection);
    const QImage fresh = indexedImage(2, 3, 33);
    s.at(3)->setImage(fresh, AskToShare, false, Ignore, QSubItem());
    // The other users of the record are listed by position; sprite 3, which is being changed, is
    // not among them.
    QCOMPARE(asked, QList<uint>({ 4, 7 }));
    QVERIFY(s.at(3)->imageData() != old);
    if (emptyList) {
        QCOMPARE(s.at(4)->imageData(), old);
        QCOMPARE(s.at(7)->imageData(), old);
        // Sprite 3 has left, so the old record keeps 4 and 7, and the new one has a single user.
        QCOMPARE(old->refCount, 2);
        QCOMPARE(s.at(3)->imageData()->refCount, 1);
    } else {
        QCOMPARE(s.at(4)->imageData(), s.at(3)->imageData());
        QCOMPARE(s.at(7)->imageData(), s.at(3)->imageData());
        // All three sprites have moved to the new record. The old one then has no users, so
        // nothing in this branch looks into it.
        QCOMPARE(s.at(3)->imageData()->refCount, 3);
        QCOMPARE(pixelBytes(s.at(7)->image(QSpriteImagePalette(0))), pixelBytes(fresh));
    }
}

void TestSprites::overwriteChangesEverySharer()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSpriteImageData* rec = s.at(3)->imageData();
    const QImage fresh = indexedImage(4, 4, 1);
    s.at(3)->setImage(fresh, OverwriteShared, false, Ignore, QSubItem());
    // The record itself is rewritten: the pointer and the count of 2 stay, and only its content
    // changes, size included. AskToShare, in contrast, gives the sprite a new record.
    QCOMPARE(s.at(3)->imageData(), rec);
    QCOMPARE(s.at(7)->imageData(), rec);
    QCOMPARE(rec->refCount, 2);
    QCOMPARE(s.at(7)->imageInfo().width, ushort(4));
    QCOMPARE(pixelBytes(s.at(7)->image(QSpriteImagePalette(0))), pixelBytes(fresh));
}

void TestSprites::workingImageKeepsAlpha()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QSprite* sp = s.add();
    QImage rgba(2, 1, QImage::Format_RGBA8888);
    rgba.setPixel(0, 0, qRgba(10, 20, 30, 40));
    rgba.setPixel(1, 0, qRgba(50, 60, 70, 255));
    sp->setImage(rgba, Share, false, Ignore, QSubItem());
    // Formats other than the ones kept are converted: those with alpha to ARGB32, so the 40
    // survives, and those without it to RGB32.
    QCOMPARE(sp->imageInfo().format, QImage::Format_ARGB32);
    QCOMPARE(qAlpha(sp->image(Default).pixel(0, 0)), 40);
    // Without alpha: RGB32.
    sp->setImage(QImage(3, 1, QImage::Format_RGB888), Share, false, Ignore, QSubItem());
    QCOMPARE(sp->imageInfo().format, QImage::Format_RGB32);
    // The three kept formats stay as they are.
    sp->setImage(rgbImage(1, 1, 0xff000000), Share, false, Ignore, QSubItem());
    QCOMPARE(sp->imageInfo().format, QImage::Format_RGB32);
}

void TestSprites::invertKeepsThePicture()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QSprite* sp = s.add();
    QImage img = indexedImage(3, 1, 0); // pixels 0, 1, 2; entry 0 transparent
    // The third argument turns each pixel p into 255 - p and reverses the colour table, so 0
    // becomes 255 and 2 becomes 253 while the picture looks the same. The transparent entry moves
    // from 0 to 255 with it.
    sp->setImage(img, Share, true, OwnPalette, QSubItem());
    const QImage got = sp->image(Default);
    QCOMPARE(got.pixelIndex(0, 0), 255);
    QCOMPARE(got.pixelIndex(2, 0), 253);
    QCOMPARE(qAlpha(got.color(255)), 0);
    for (int x = 0; x < 3; ++x)
        QCOMPARE(got.pixel(x, 0), img.pixel(x, 0));
    QCOMPARE(sp->palette()->colors()[255].a, uchar(0));

    // A short table is padded before it is reversed.
    QImage small(2, 1, QImage::Format_Indexed8);
    small.setColorTable({ qRgba(0, 0, 0, 0), qRgb(200, 100, 50) });
    small.setPixel(0, 0, 0);
    small.setPixel(1, 0, 1);
    QSprite* sp2 = s.add();
    sp2->setImage(small, NoShare, true, OwnPalette, QSubItem());
    const QImage got2 = sp2->image(Default);
    // The two entries are first filled up to 256, so reversing puts entry 1 at 255 - 1 = 254.
    // Reversed at its own length, the table would end at entry 1 and the pixel 254 would have no
    // colour.
    QCOMPARE(got2.pixelIndex(1, 0), 254);
    QCOMPARE(got2.pixel(1, 0), qRgb(200, 100, 50));
    QCOMPARE(got2.pixel(0, 0), qRgba(0, 0, 0, 0));
}

void TestSprites::ownPaletteReusesIdenticalColours()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSprite* sp = s.at(9);
    // A table equal to palette (3,0)'s colours gets that palette.
    QImage img = indexedImage(2, 2, 3);
    img.setColorTable(s.paletteAt(3)->colorTable());
    // OwnPalette looks for a palette with the image's colours before it makes one, so the count
    // stays at 4.
    sp->setImage(img, Share, false, OwnPalette, QSubItem());
    QCOMPARE(sp->palette(), s.paletteAt(3));
    QCOMPARE(s.paletteCount(), 4);
    // A new table makes a palette of group 0 with the next index.
    sp->setImage(indexedImage(2, 2, 3, 7), Share, false, OwnPalette, QSubItem());
    QCOMPARE(s.paletteCount(), 5);
    QCOMPARE(sp->palette(), s.paletteAt(4));
    // No palette of group 0 existed before, so the numbering starts at 0.
    QCOMPARE(sp->palette()->subItem(), QSubItem(0, 0));
    // Ignore keeps an existing palette.
    sp->setImage(indexedImage(2, 2, 3, 9), Share, false, Ignore, QSubItem());
    QCOMPARE(sp->palette(), s.paletteAt(4));
    QCOMPARE(s.paletteCount(), 5);
}

void TestSprites::adaptAndSwapPalette()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QRGBA cols[256];
    // Only entries 5 and 6 are near the test pixels: (250, 5, 5) is closest to the red at 5 and
    // (5, 5, 250) to the blue at 6.
    for (QRGBA& c : cols)
        c = QRGBA(0, 0, 0, 255);
    cols[0] = QRGBA(0, 0, 0, 0);
    cols[5] = QRGBA(255, 0, 0, 255);
    cols[6] = QRGBA(0, 0, 255, 255);
    QSpritePalette* p = s.addPalette(cols, 0, 4, 2);
    QSprite* sp = s.add();
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(250, 5, 5));
    rgb.setPixel(1, 0, qRgb(5, 5, 250));
    sp->setImage(rgb, Share, false, AdaptImage, QSubItem(4, 2));
    QCOMPARE(sp->imageInfo().format, QImage::Format_Indexed8);
    QCOMPARE(sp->palette(), p);
    QCOMPARE(sp->image(QSpriteImagePalette(0)).pixelIndex(0, 0), 5);
    QCOMPARE(sp->image(QSpriteImagePalette(0)).pixelIndex(1, 0), 6);

    QSprite* sw = s.add();
    // SwapPalette only assigns the palette. The pixels are not matched to it, and the image stays
    // true colour.
    sw->setImage(rgb, Share, false, SwapPalette, QSubItem(4, 2));
    QCOMPARE(sw->palette(), p);
    QCOMPARE(sw->imageInfo().format, QImage::Format_RGB32);
    // A palette that does not exist changes nothing.
    QSprite* none = s.add();
    none->setImage(rgb, Share, false, SwapPalette, QSubItem(8, 8));
    QCOMPARE(none->palette(), nullptr);
}

void TestSprites::warnsAboutTrueColourBelow201_data()
{
    QTest::addColumn<uint>("version");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<bool>("warns");
    // The version is packed in bytes with the major number on top: 0x01000100 is 1.01 and
    // 0x02000100 is 2.01. The warning is for true colour below 2.01.
    QTest::newRow("1.01 rgb") << 0x01000100u << int(Ignore) << false << true;
    QTest::newRow("2.00 rgb") << 0x02000000u << int(OwnPalette) << false << true;
    // AdaptImage gives no warning, even though no palette (9, 9) exists in this archive.
    QTest::newRow("2.00 rgb adapted") << 0x02000000u << int(AdaptImage) << false << false;
    QTest::newRow("2.01 rgb") << 0x02000100u << int(Ignore) << false << false;
    QTest::newRow("1.01 indexed") << 0x01000100u << int(Ignore) << true << false;
}

void TestSprites::warnsAboutTrueColourBelow201()
{
    QFETCH(uint, version);
    QFETCH(int, mode);
    QFETCH(bool, indexed);
    QFETCH(bool, warns);
    PromptRecorder prompts;
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    s.setVersion(version);
    // Puts the sprite under test at position 1, which shows that the message counts from one: it
    // says #2.
    s.add();
    QSprite* sp = s.add();
    sp->setItem(QSubItem(12, 34));
    const QImage img = indexed ? indexedImage(2, 2, 0) : rgbImage(2, 2, 0xff112233);
    sp->setImage(img, Share, false, QSpritePaletteMode(mode), QSubItem(9, 9));
    QCOMPARE(prompts.count(), warns ? 1 : 0);
    if (warns) {
        QCOMPARE(prompts.last().title, QStringLiteral("Warning!"));
        QCOMPARE(prompts.last().text,
            QStringLiteral("The image to be set to the sprite 12, 34 (#2) isn't color "
                           "indexed.\nFor the current SFF version, the image will be "
                           "converted to indexed with an optimized palette when you save "
                           "the file."));
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
    }
    // The operation goes on regardless.
    QVERIFY(!sp->image(Default).isNull());
}

// -- palettes -----------------------------------------------------------------

void TestSprites::addPaletteModes()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QRGBA a[256];
    makeColors(a, 1, 5);
    QSpritePalette* p11 = s.addPalette(a, 0, 1, 4);
    // Mode 1 returns the identical palette, mode 2 not when it is in group 1.
    QCOMPARE(s.addPalette(a, 1, 7, -1), p11);
    QSpritePalette* n = s.addPalette(a, 2, 1, -1);
    QVERIFY(n != p11);
    // An index of -1 asks for the next one in the group: 4 is taken by p11, so this palette gets
    // 5.
    QCOMPARE(n->subItem(), QSubItem(1, 5));
    // Mode 0 makes a new palette that still shares the colour record.
    QSpritePalette* z = s.addPalette(a, 0, 6, -1);
    QCOMPARE(z->subItem(), QSubItem(6, 0));
    QCOMPARE(z->colorData(), p11->colorData());
    // p11, n and z use the same record, although they are three palettes.
    QCOMPARE(p11->colorData()->refCount, 3);
    // Mode 2 reuses an identical palette outside group 1.
    QRGBA b[256];
    makeColors(b, 2, 5);
    QSpritePalette* g2 = s.addPalette(b, 0, 2, 3);
    QCOMPARE(s.addPalette(b, 2, 1, -1), g2);
    // Insert at a position; past the end appends.
    QSpritePalette* ins = s.insertPalette(1, b, 0, 2, -1);
    QCOMPARE(s.paletteAt(1), ins);
    // Group 2 already holds index 3, so the inserted palette becomes 4, whatever its position in
    // the list.
    QCOMPARE(ins->itemIndex(), 4);
    QSpritePalette* end = s.insertPalette(99, QVector<QRgb>(3, qRgb(1, 2, 3)), 0, 2, -1);
    QCOMPARE(s.paletteAt(uint(s.paletteCount() - 1)), end);
    QCOMPARE(end->colors()[2], QRGBA(1, 2, 3, 255));
    // Three colours were given; the entries after them are filled with opaque black.
    QCOMPARE(end->colors()[3], QRGBA(0, 0, 0, 255));
    // The next index is taken from the 16-bit maximum of the group.
    s.addPalette(b, 0, 9, 70000);
    // Stored in 16 bits, 70000 becomes 70000 - 65536 = 4464, so the next index is 4465 and not
    // 70001.
    QCOMPARE(s.addPalette(b, 0, 9, -1)->itemIndex(), qint16(70000) + 1);
}

void TestSprites::addPaletteColourCount_data()
{
    QTest::addColumn<int>("lastDifferent");
    QTest::addColumn<int>("count");
    QTest::newRow("ends at 20") << 20 << 32;
    QTest::newRow("ends at 31") << 31 << 32;
    // The limit lies here: with entries 32 to 255 all of one colour the palette counts 32 colours,
    // and a different colour at 32 already makes it 256.
    QTest::newRow("ends at 32") << 32 << 256;
    QTest::newRow("differs at 200") << 200 << 256;
    QTest::newRow("all equal") << 0 << 32;
}

void TestSprites::addPaletteColourCount()
{
    QFETCH(int, lastDifferent);
    QFETCH(int, count);
    QRGBA c[256];
    for (int k = 0; k < 256; ++k)
        c[k] = QRGBA(9, 9, 9, 255);
    for (int k = 1; k <= lastDifferent; ++k)
        c[k] = QRGBA(uchar(k), 0, 0, 255);
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QCOMPARE(s.addPalette(c, 0, 1, 1)->colorCount(), ushort(count));
}

void TestSprites::setColorsSharing_data()
{
    QTest::addColumn<int>("share");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("otherChanges");
    // An answer of 0 means that no prompt is expected, so none is prepared.
    QTest::newRow("share") << int(Share) << 0 << true;
    QTest::newRow("no share") << int(NoShare) << 0 << false;
    QTest::newRow("ask, yes") << int(AskToShare) << int(QPrompt::Yes) << true;
    QTest::newRow("ask, no") << int(AskToShare) << int(QPrompt::No) << false;
    QTest::newRow("overwrite") << int(OverwriteShared) << 0 << true;
}

void TestSprites::setColorsSharing()
{
    QFETCH(int, share);
    QFETCH(int, answer);
    QFETCH(bool, otherChanges);
    PromptRecorder prompts;
    if (answer)
        prompts.answer(QPrompt::Button(answer));
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSpritePalette* p0 = s.paletteAt(0);
    QSpritePalette* p2 = s.paletteAt(2);
    // The test rests on both palettes starting on one record; otherwise a change to one could not
    // show in the other.
    QCOMPARE(p0->colorData(), p2->colorData());
    QRGBA fresh[256];
    makeColors(fresh, 5, 99);
    p2->setColors(fresh, QSpriteShareMode(share));
    QCOMPARE(prompts.count(), share == AskToShare ? 1 : 0);
    if (share == AskToShare) {
        QCOMPARE(prompts.last().title, QStringLiteral("Palette changes"));
        QCOMPARE(prompts.last().text,
            QStringLiteral("Do you want to use this colors in all other instances of this "
                           "palette?"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::Yes);
    }
    QCOMPARE(p2->colors()[7], fresh[7]);
    // Colours and record go together: either the other palette shows the new colours through the
    // same record, or it keeps its old colours in a separate one.
    QCOMPARE(p0->colors()[7] == fresh[7], otherChanges);
    QCOMPARE(p0->colorData() == p2->colorData(), otherChanges);
    // Colours identical to another palette's make it share that record.
    p2->setColors(s.paletteAt(3)->colors(), Share);
    QCOMPARE(p2->colorData(), s.paletteAt(3)->colorData());
    // The table forms start from opaque black.
    p2->setColorTable({ qRgba(1, 2, 3, 4) }, NoShare);
    QCOMPARE(p2->colors()[0], QRGBA(1, 2, 3, 4));
    // The entries after the table are set to black, and the colours just taken from palette 3 do
    // not show through.
    QCOMPARE(p2->colors()[1], QRGBA(0, 0, 0, 255));
    QCOMPARE(p2->colorTable().size(), 256);
    QCOMPARE(p2->colorTable().at(0), qRgba(1, 2, 3, 4));
}

void TestSprites::removePaletteReassignsSprites()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    QSpritePalette* p1 = s.paletteAt(1);
    s.removePalette(0);
    QCOMPARE(s.paletteCount(), 3);
    // Sprites 0 and 8 used the removed palette and take the one that stood after it, within the
    // same undo step as the removal.
    QCOMPARE(s.at(0)->palette(), p1);
    QCOMPARE(s.at(8)->palette(), p1);
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("removePalette"));
    // The only palette left: sprites end without palette.
    QSprites t(nullptr, QStreamCacheMemory, false, -1);
    QSprite* sp = t.add();
    sp->setImage(indexedImage(1, 1, 0), Share, false, OwnPalette, QSubItem());
    QVERIFY(sp->palette());
    t.removePalette(0);
    QCOMPARE(sp->palette(), nullptr);
    t.removePalette(0); // out of range: nothing
    QCOMPARE(t.paletteCount(), 0);
}

void TestSprites::removeDuplicatePalettes()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    // A palette with separate but identical colours.
    QSpritePalette* p3 = s.paletteAt(3);
    QSpritePalette* dup = s.addPalette(p3->colors(), 0, 4, 0);
    // addPalette shares the record of equal colours, so NoShare is needed to give the duplicate
    // its own copy.
    dup->setColors(p3->colors(), NoShare);
    QVERIFY(dup->colorData() != p3->colorData());
    s.at(9)->setPalette(dup);
    s.undoStack()->clear();
    const QStringList before = snapshot(s);
    s.removeDuplicatePalettes();
    // Two of the five go: (2, 0), which shares the record of (1, 1), and the copy, which only has
    // equal colours. The earlier palette of each pair stays and takes over the sprites.
    QCOMPARE(s.paletteCount(), 3);
    QCOMPARE(s.at(6)->palette(), s.paletteAt(0)); // was (2,0), same record as (1,1)
    QCOMPARE(s.at(9)->palette(), p3);
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("removeDuplicatePalettes"));
    s.undo();
    QStringList after = snapshot(s);
    // The restored duplicate shares the identical record again: only the
    // share column of that palette may differ.
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        if (after.at(i).startsWith(QStringLiteral("pal 3"))
            || after.at(i).startsWith(QStringLiteral("pal 4")))
            continue;
        QCOMPARE(after.at(i), before.at(i));
    }
    // Nothing to remove: no step.
    QSprites t(nullptr, QStreamCacheMemory, false, -1);
    // Unlike autoOrganize, which records a step even when it has nothing to sort, this leaves the
    // stack alone.
    t.removeDuplicatePalettes();
    QCOMPARE(t.undoStack()->count(), 0);
}

void TestSprites::clearUnusedPalettesKeepsGroupOne()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    s.clearUnusedPalettes();
    // (1,2) is unused but a character palette; (3,0) goes.
    QStringList names;
    for (int i = 0; i < s.paletteCount(); ++i)
        names << s.palettes()->data(s.palettes()->index(i, 0)).toString();
    QCOMPARE(names, QStringList({ "1, 1", "1, 2", "2, 0" }));
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->text(0), QStringLiteral("removeUnusedPalettes"));
    s.clearUnusedPalettes();
    // The second call finds nothing to remove and adds no step.
    QCOMPARE(s.undoStack()->count(), 1);
}

void TestSprites::paletteListAnnouncesRows()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QPaletteObject* pl = s.palettes();
    QAbstractItemModelTester tester(pl, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(pl, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(pl, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(pl, &QAbstractItemModel::modelReset);
    buildArchive(s);
    QVERIFY(inserted.count() >= 4);
    s.insertPalette(1, QVector<QRgb>(256, 5), 0, 8, 8);
    // Argument 1 of rowsInserted is the first new row, so the list reports the place of the
    // insertion and not its end.
    QCOMPARE(inserted.last().at(1).toInt(), 1);
    removed.clear();
    s.removePalette(1);
    QCOMPARE(removed.count(), 1);
    // Emptying the list is reported as one reset and not row by row. The sprites must let go of
    // their palettes too, or they would point to deleted objects.
    s.clearPalettes();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(pl->rowCount(), 0);
    for (int i = 0; i < s.count(); ++i)
        QCOMPARE(s.at(uint(i))->palette(), nullptr);
}

void TestSprites::fixImageOnlyTouchesPixelsPastTheCount()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QImage img(4, 1, QImage::Format_Indexed8);
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    table[0] = qRgba(0, 0, 0, 0);
    table[3] = qRgb(200, 0, 0);
    table[40] = qRgb(190, 0, 0);
    table[41] = qRgb(0, 0, 0);
    img.setColorTable(table);
    img.setPixel(0, 0, 3);
    img.setPixel(1, 0, 32);
    img.setPixel(2, 0, 40);
    img.setPixel(3, 0, 0);
    // The return value tells whether a pixel was changed. Only pixel 2 is: its index 40 lies past
    // 32, and its red of 190 is nearest to the 200 at entry 3. Index 32 itself is left alone.
    QVERIFY(s.fixImage(img, 32, table));
    QCOMPARE(img.pixelIndex(0, 0), 3);
    QCOMPARE(img.pixelIndex(1, 0), 32);
    QCOMPARE(img.pixelIndex(2, 0), 3); // nearest colour within the palette
    QCOMPARE(img.pixelIndex(3, 0), 0);
    // No pixel needs changing any more, so a second run reports false.
    QVERIFY(!s.fixImage(img, 32, table));
}

QTEST_MAIN(TestSprites)
#include "tst_sprites.moc"
