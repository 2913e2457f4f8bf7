/*
 * Drives a sprite archive through edits and checks that its undo stack takes them back and does
 * them again exactly. Most tests build an archive, take a text snapshot, change something, then
 * step with undo() and redo() and compare snapshots. A table of named operations feeds the
 * broadest test, and a seeded random run mixes edits with steps while model testers watch. The
 * remaining tests look at costs and side effects: items held in the undo cache shared between
 * archives, moves of that cache's file, sprites read per change, and warning boxes shown per step.
 */
#include "mugen/spr.h"
#include "mugen/spr_undo.h"
#include "promptrecorder.h"
#include "sprfixture.h"
#include "undoprobe.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>

using Operation = std::function<void(QSprites&)>;

namespace {

// Every recorded operation, applied to the fixture of sprfixture.h.
const std::map<QString, Operation>& operations()
{
    // The key serves as row name and as lookup key, so it must be unique: a map built from a list
    // drops a second entry with the same key without a word. An entry added here becomes a test
    // row by itself, and must change the snapshot and record exactly one undo step.
    static const std::map<QString, Operation> ops {
        { "add", [](QSprites& s) { s.add(); } },
        { "insert(2)", [](QSprites& s) { s.insert(2); } },
        { "insert(count + 5)", [](QSprites& s) { s.insert(uint(s.count() + 5)); } },
        { "remove(3) sharing with 7", [](QSprites& s) { s.remove(3); } },
        { "remove(0)", [](QSprites& s) { s.remove(0); } },
        { "remove(9) without image", [](QSprites& s) { s.remove(9); } },
        { "move(0, 5)", [](QSprites& s) { s.move(0, 5); } },
        { "move(8, 1)", [](QSprites& s) { s.move(8, 1); } },
        { "removeGroup(3, 2..4)", [](QSprites& s) { s.removeGroup(3, false, 2, 4); } },
        { "removeGroup(3, all)", [](QSprites& s) { s.removeGroup(3, true, 0, 0); } },
        { "renameGroup(3 -> 40)", [](QSprites& s) { s.renameGroup(3, 40, false, 1, 3); } },
        { "autoOrganize", [](QSprites& s) { s.autoOrganize(); } },
        { "autoOrganize 1.01",
            [](QSprites& s) {
                // The switch of version must record no step of its own, since the row expects one
                // step in all. Undo leaves the version as set here, which is why the test function
                // sets the old one again before comparing.
                s.setVersion(0x01000100);
                s.autoOrganize();
            } },
        { "duplicate", [](QSprites& s) { s.at(3)->duplicate(); } },
        { "setItem", [](QSprites& s) { s.at(2)->setItem(QSubItem(11, 12)); } },
        { "setItemGroup", [](QSprites& s) { s.at(2)->setItemGroup(77); } },
        { "setItemIndex", [](QSprites& s) { s.at(2)->setItemIndex(77); } },
        { "setOffset", [](QSprites& s) { s.at(2)->setOffset(QPoint(-4, 9)); } },
        { "setOffsetX", [](QSprites& s) { s.at(2)->setOffsetX(13); } },
        { "setOffsetY", [](QSprites& s) { s.at(2)->setOffsetY(-13); } },
        { "setPalette", [](QSprites& s) { s.at(2)->setPalette(s.paletteAt(3)); } },
        { "setPalette(null)", [](QSprites& s) { s.at(2)->setPalette(nullptr); } },
        { "setFlags", [](QSprites& s) { s.at(2)->setFlags(6); } },
        { "setFlag", [](QSprites& s) { s.at(8)->setFlag(DecompressOnLoad, false); } },
        { "setProperties",
            [](QSprites& s) {
                s.at(4)->setProperties(QSubItem(1, 2), QPoint(3, 4), s.paletteAt(1), 1);
            } },
        { "first setImage on an empty sprite",
            [](QSprites& s) {
                // Sprite 9 has no image in the fixture, so undo has to bring back the absence of
                // an image, not an earlier picture.
                s.at(9)->setImage(indexedImage(3, 2, 5, 3), Share, false, Ignore, QSubItem());
            } },
        { "setImage rgb on an empty sprite",
            [](QSprites& s) {
                s.at(9)->setImage(rgbImage(2, 2, 0xff445566), Share, false, Ignore, QSubItem());
            } },
        { "setImage sharing existing pixels",
            [](QSprites& s) {
                // The pixels come from sprite 6, so Share can join a record that is already there
                // instead of storing a new one.
                s.at(9)->setImage(s.at(6)->image(Default), Share, false, Ignore, QSubItem());
            } },
        { "setImage Share on shared data",
            [](QSprites& s) {
                s.at(3)->setImage(indexedImage(2, 2, 9), Share, false, Ignore, QSubItem());
            } },
        { "setImage NoShare on shared data",
            [](QSprites& s) {
                s.at(3)->setImage(indexedImage(2, 2, 9), NoShare, false, Ignore, QSubItem());
            } },
        { "setImage AskToShare",
            [](QSprites& s) {
                // This row is what the dataSharing receiver in the test function is connected for.
                s.at(7)->setImage(indexedImage(5, 5, 9), AskToShare, false, Ignore, QSubItem());
            } },
        { "setImage overwrite",
            [](QSprites& s) {
                s.at(7)->setImage(
                    indexedImage(5, 5, 9), OverwriteShared, false, Ignore, QSubItem());
            } },
        { "setImage null",
            [](QSprites& s) { s.at(3)->setImage(QImage(), Share, false, Ignore, QSubItem()); } },
        { "setImage inverted, own new palette",
            [](QSprites& s) {
                s.at(0)->setImage(indexedImage(4, 4, 8, 5), Share, true, OwnPalette, QSubItem());
            } },
        { "setImage swap palette",
            [](QSprites& s) {
                s.at(1)->setImage(
                    rgbImage(3, 1, 0xff010203), Share, false, SwapPalette, QSubItem(3, 0));
            } },
        { "addPalette",
            [](QSprites& s) { s.addPalette(QVector<QRgb>(256, 0xff123456), 0, 5, -1); } },
        { "insertPalette(1)",
            [](QSprites& s) { s.insertPalette(1, QVector<QRgb>(256, 0xff654321), 0, 5, 5); } },
        { "insertPalette sharing colours",
            [](QSprites& s) { s.insertPalette(0, s.paletteAt(3)->colors(), 0, 6, 6); } },
        { "palette move(3, 0)", [](QSprites& s) { s.palettes()->move(3, 0); } },
        { "palette move(0, 2)", [](QSprites& s) { s.palettes()->move(0, 2); } },
        { "removePalette(0)", [](QSprites& s) { s.removePalette(0); } },
        { "removePalette(3)", [](QSprites& s) { s.removePalette(3); } },
        { "removeDuplicatePalettes", [](QSprites& s) { s.removeDuplicatePalettes(); } },
        { "clearUnusedPalettes", [](QSprites& s) { s.clearUnusedPalettes(); } },
        { "palette setSubItem", [](QSprites& s) { s.paletteAt(1)->setSubItem(QSubItem(8, 8)); } },
        { "palette setItemGroup", [](QSprites& s) { s.paletteAt(1)->setItemGroup(8); } },
        { "palette setItemIndex", [](QSprites& s) { s.paletteAt(1)->setItemIndex(8); } },
        { "palette setColorCount", [](QSprites& s) { s.paletteAt(1)->setColorCount(32); } },
        { "palette setColors Share",
            [](QSprites& s) {
                QRGBA c[256];
                makeColors(c, 7, 7);
                s.paletteAt(2)->setColors(c, Share);
            } },
        { "palette setColors NoShare",
            [](QSprites& s) {
                QRGBA c[256];
                makeColors(c, 7, 7);
                s.paletteAt(2)->setColors(c, NoShare);
            } },
        { "palette setColorTable joining another",
            [](QSprites& s) {
                // Palette 1 takes the very colours of palette 3, so undo has to separate the two
                // again.
                s.paletteAt(1)->setColorTable(s.paletteAt(3)->colorTable(), Share);
            } },
        { "bracket of several changes",
            [](QSprites& s) {
                // Five changes to sprites and palettes between beginChange() and endChange() must
                // come out as one step. The calls have to pair up. Removing row 4 shifts the rows
                // after it, so undo gives the right result only if it runs the changes backwards.
                s.beginChange();
                s.at(1)->setItemIndex(50);
                s.remove(4);
                s.add()->setImage(indexedImage(2, 1, 1), Share, false, Ignore, QSubItem());
                s.paletteAt(0)->setItemIndex(9);
                s.endChange();
            } },
    };
    return ops;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot whose name ends in _data
// is not a test: it runs before its namesake and fills the table of rows, and the namesake then
// runs once per row.
class TestSpriteUndo : public QObject
{
    Q_OBJECT

private slots:
    void undoRestoresExactlyAndRedoRepeats_data();
    void undoRestoresExactlyAndRedoRepeats();
    void pushingChangesNothing();
    void removedSharerComesBackSharing();
    void stalePositionsDoNothing();
    void commandsKeepImagesInTheUndoCache();
    void clearDropsTheHistory();
    void undoAfterPaletteMoveRemovesTheRightPalette();
    void modelsStayConsistentThroughRandomEditing();
    void imageChangesReadTheirSharersOnly_data();
    void imageChangesReadTheirSharersOnly();
    void droppedStepsCutTheUndoFileOnce_data();
    void droppedStepsCutTheUndoFileOnce();
    void steppedBatchMovesTheUndoFileRarely();
    void stepWarnsOnceOfPicturesTheVersionCannotStore_data();
    void stepWarnsOnceOfPicturesTheVersionCannotStore();
};

void TestSpriteUndo::undoRestoresExactlyAndRedoRepeats_data()
{
    QTest::addColumn<QString>("op");
    // Only the name travels in the row; the test function looks the operation up again with it.
    // Rows come in the sorted order of the map, not in the order written above.
    for (const auto& entry : operations())
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

// Runs one operation on a fresh fixture and steps back and forth over it twice. The snapshots
// taken before and after the operation are the two states that the steps have to reproduce.
void TestSpriteUndo::undoRestoresExactlyAndRedoRepeats()
{
    QFETCH(QString, op);
    PromptRecorder prompts;
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    // AskToShare: the receiver keeps the list, so every sharer follows.
    connect(
        &s, &QSprites::dataSharing, this, [](QList<uint>&) {}, Qt::DirectConnection);
    const uint version = s.getVersion();
    const QStringList before = snapshot(s);
    operations().at(op)(s);
    const QStringList after = snapshot(s);
    // Without this check an operation that does nothing would pass, as all the snapshots below
    // would be equal.
    QVERIFY2(after != before, "the operation changed nothing");
    // One operation is one step for the user, however many commands it took, and index 1 says that
    // the step counts as done.
    QCOMPARE(s.undoStack()->count(), 1);
    QCOMPARE(s.undoStack()->index(), 1);

    // The operation itself may have set the flag. It is cleared so that the check after undo()
    // shows that the undo marks the archive as modified.
    s.setModified(false);
    s.undo();
    QVERIFY(s.isModified());
    s.setVersion(version); // the version is not part of the history
    QCOMPARE(snapshot(s), before);
    s.redo();
    QCOMPARE(snapshot(s), after);
    // The second round catches a command that gives away what it kept the first time it is stepped
    // and has nothing left for the next.
    s.undo();
    QCOMPARE(snapshot(s), before);
    s.redo();
    QCOMPARE(snapshot(s), after);
    // Stepping records nothing new.
    QCOMPARE(s.undoStack()->count(), 1);
}

// QUndoStack::push() calls redo() on the command at once, while the archive's operations have
// already made their change by then. The three commands here describe changes that nobody made, so
// an effect of that first redo() would show in the snapshot. They must not be undone afterwards,
// for there is nothing to take back.
void TestSpriteUndo::pushingChangesNothing()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    const QStringList before = snapshot(s);
    // A command pushed by hand: the stack's first redo must not apply it.
    s.undoStack()->push(new SpriteMove(&s, 0, 5));
    // Properties and image are read from the sprite while it is still there, as the command has to
    // hold what an undo would restore.
    s.undoStack()->push(
        new SpriteRemove(&s, 2, s.at(2)->properties(), 2, s.at(2)->image(QSpriteImagePalette(0))));
    s.undoStack()->push(new PaletteRemove(&s, 0, s.paletteAt(0)->colors(), 1, 1, 256));
    QCOMPARE(snapshot(s), before);
    QCOMPARE(s.undoStack()->count(), 3);
}

// Sprites 3 and 7 of the fixture hold one image record. Removing one holder must lower the count
// from 2 to 1, and undo must join the record again instead of making a copy with a count of its
// own.
void TestSpriteUndo::removedSharerComesBackSharing()
{
    QSprites s(nullptr, QStreamCacheFile, true, -1);
    buildArchive(s);
    QSpriteImageData* rec = s.at(7)->imageData();
    QCOMPARE(rec->refCount, 2);
    s.remove(3);
    // Reading rec is still valid here because sprite 7 keeps holding the record.
    QCOMPARE(rec->refCount, 1);
    s.undo();
    // Compared through the sprites and not through rec: the point is that both name the same
    // record, whichever one that is after the undo.
    QCOMPARE(s.at(3)->imageData(), s.at(7)->imageData());
    QCOMPARE(s.at(7)->imageData()->refCount, 2);
    QCOMPARE(s.at(3)->subItem(), QSubItem(3, 3));
    QCOMPARE(s.at(3)->offset(), QPoint(2, 2));
    QCOMPARE(s.at(3)->palette(), s.paletteAt(0));
}

// Records four steps on sprite 9 and palette 3, then deletes both behind the history's back.
// Commands find their target by position, so each has to notice that the position is gone and
// leave the archive alone.
void TestSpriteUndo::stalePositionsDoNothing()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    s.at(9)->setItemIndex(1);
    s.paletteAt(3)->setItemIndex(1);
    s.paletteAt(3)->setColorTable(QVector<QRgb>(256, 0xff000001), NoShare);
    s.at(9)->setImage(indexedImage(1, 1, 1), Share, false, Ignore, QSubItem());
    // Deleted without history: the commands now name nothing.
    s.clearPalettes();
    {
        // Under the guard the removal is not recorded. Otherwise the first undo() below would
        // bring the sprite back, and the older commands would find their target again.
        QSprites::BusyGuard guard(&s);
        s.remove(9);
    }
    const QStringList before = snapshot(s);
    // Four is the number of steps recorded above: two item indexes, one colour table and one
    // image.
    for (int i = 0; i < 4; ++i)
        s.undo();
    QCOMPARE(snapshot(s), before);
    for (int i = 0; i < 4; ++i)
        s.redo();
    QCOMPARE(snapshot(s), before);
}

// Follows the number of items in the undo cache through removing, replacing, stepping and
// dropping. Every image kept by a command is one item, and the item must go when the command goes.
void TestSpriteUndo::commandsKeepImagesInTheUndoCache()
{
    QStreamCache& cache = spriteUndoCache();
    QCOMPARE(cache.cacheType(), QStreamCacheFile);
    QVERIFY(cache.compressed());
    // The cache is shared by all archives of the process, so the counts below are taken relative
    // to what it already held.
    const int start = cache.count();
    {
        QSprites s(nullptr, QStreamCacheMemory, false, -1);
        buildArchive(s);
        // After the first removal the former sprite 1 stands at row 0, so the two calls take out
        // the fixture's sprites 0 and 1, one kept image apiece.
        s.remove(0);
        s.remove(0); // an RGB sprite
        QCOMPARE(cache.count(), start + 2);
        s.at(0)->setImage(indexedImage(9, 9, 1), Share, false, Ignore, QSubItem());
        QCOMPARE(cache.count(), start + 3);
        s.undo(); // the image comes back; the command now keeps the new one
        QCOMPARE(cache.count(), start + 3);
        // The two undos bring back the removed sprites, the later one first, so the RGB sprite
        // ends at row 1 again. Its pixel has been through the cache and must come out unchanged.
        s.undo();
        s.undo();
        QCOMPARE(s.at(1)->image(Default).pixel(1, 1), 0xff102030u);
        // Dropping commands off the stack deletes their items.
        s.undoStack()->clear();
        QCOMPARE(cache.count(), start);
        // Leaves a recorded step on the stack at the end of the scope, so that destroying the
        // archive has an item to drop.
        s.remove(0);
        QCOMPARE(cache.count(), start + 1);
    }
    // The archive's history dies with it.
    QCOMPARE(cache.count(), start);
}

// clear() has to empty the stack along with the sprites: a step left over would name rows that are
// gone. The undo() after it runs on an empty stack and must do nothing.
void TestSpriteUndo::clearDropsTheHistory()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(s);
    s.remove(1);
    s.at(0)->setItemGroup(3);
    s.clear();
    QCOMPARE(s.undoStack()->count(), 0);
    s.undo();
    QCOMPARE(s.count(), 0);
}

// Builds five steps: palette (1,1), palette (1,2), a sprite, its palette, and a move that puts
// (1,2) first. Going back, the step that added (1,2) must take away that palette, not the one that
// stood at its position after the move.
void TestSpriteUndo::undoAfterPaletteMoveRemovesTheRightPalette()
{
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QRGBA a[256], b[256];
    makeColors(a, 1, 10);
    makeColors(b, 2, 20);
    QSpritePalette* p11 = s.addPalette(a, 0, 1, 1);
    s.addPalette(b, 0, 1, 2);
    QSprite* sp = s.add();
    sp->setPalette(p11);
    s.palettes()->move(1, 0);
    QCOMPARE(s.paletteAt(0)->subItem(), QSubItem(1, 2));
    // Lists the palettes as "group,index" in row order, so one comparison covers their number,
    // their numbering and their order.
    auto palettes = [&]() {
        QStringList out;
        for (int i = 0; i < s.paletteCount(); ++i)
            out << QStringLiteral("%1,%2")
                       .arg(s.paletteAt(uint(i))->itemGroup())
                       .arg(s.paletteAt(uint(i))->itemIndex());
        return out;
    };
    s.undo(); // the move
    QCOMPARE(palettes(), QStringList({ "1,1", "1,2" }));
    s.undo(); // setPalette
    s.undo(); // add
    s.undo(); // the second palette, (1,2): the character palette stays
    QCOMPARE(palettes(), QStringList { "1,1" });
    // Compares pointers: the first palette has to be the same object through all the steps, not an
    // equal one made anew.
    QCOMPARE(s.paletteAt(0), p11);
    while (s.undoStack()->canRedo())
        s.redo();
    QCOMPARE(palettes(), QStringList({ "1,2", "1,1" }));
    // The sprite was given the palette (1,1), which the redone move has pushed to row 1. The link
    // must follow the palette and not the row.
    QCOMPARE(s.at(0)->palette(), s.paletteAt(1));
    // Sorting is one step, however many moves it takes.
    const int steps = s.undoStack()->count();
    s.palettes()->autoOrganize();
    QCOMPARE(palettes(), QStringList({ "1,1", "1,2" }));
    QCOMPARE(s.undoStack()->count(), steps + 1);
    s.undo();
    QCOMPARE(palettes(), QStringList({ "1,2", "1,1" }));
}

// Makes 200 random calls, about one in eight of them an undo or a redo, and after each one checks
// the item models, the snapshot and the lists of sharers. Afterwards the whole history is walked
// to its start and back to its end.
void TestSpriteUndo::modelsStayConsistentThroughRandomEditing()
{
    PromptRecorder prompts;
    QSprites s(nullptr, QStreamCacheFile, true, -1);
    buildArchive(s);
    // The testers listen to the models' signals and check Qt's model contract at each change. In
    // this mode a breach marks the running test as failed but does not leave the function, so the
    // loop has to ask for it.
    QAbstractItemModelTester spriteTester(
        &s, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester paletteTester(
        s.palettes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester remapTester(
        s.remapModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A fixed seed makes a run repeat with the same build, so the step number in a failure message
    // leads back to the same edit.
    QRandomGenerator rng(20240601);
    // Gives 0 to n - 1, and 0 when n is 0. Callers passing count + 1 or count + 2 reach past the
    // end on purpose: with 10 sprites, pick(11) can give 10 while the last row is 9.
    auto pick = [&](int n) { return n > 0 ? uint(rng.bounded(n)) : 0u; };
    // On an empty archive this adds a sprite first, so one pass of the loop can record two steps:
    // the addition and the edit made on its result.
    auto sprite = [&]() { return s.count() ? s.at(pick(s.count())) : s.add(); };
    auto palette = [&]() -> QSpritePalette* {
        return s.paletteCount() ? s.paletteAt(pick(s.paletteCount())) : nullptr;
    };
    // The whole history is kept, so that undoing everything gives back the
    // archive as built. states[k] is the archive at stack index k; empty when
    // one step recorded several commands and the states between are unknown.
    QUndoStack* stack = s.undoStack();
    // Zero means no limit. Qt accepts a new limit only while the stack is empty, so this has to
    // stand before the first recorded edit.
    stack->setUndoLimit(0);
    QList<QStringList> states { snapshot(s) };
    // True when the archive is as recorded for the stack's index. A change
    // that recorded nothing must have changed nothing.
    auto asRecorded = [&](int before, bool stepped) {
        const QStringList now = snapshot(s);
        const int k = stack->index();
        if (!stepped && k != before) {
            states.resize(before + 1);
            while (states.size() < k)
                states.append(QStringList());
            states.append(now);
            return true;
        }
        return states.at(k).isEmpty() || states.at(k) == now;
    };
    for (int step = 0; step < 200; ++step) {
        const int before = stack->index();
        const int kind = int(rng.bounded(16));
        switch (kind) {
        case 0:
            s.insert(pick(s.count() + 2));
            break;
        case 1:
            s.remove(pick(s.count() + 1));
            break;
        case 2:
            s.move(pick(s.count()), pick(s.count()));
            break;
        case 3:
            sprite()->setItem(QSubItem(int(pick(4)), int(pick(4))));
            break;
        case 4:
            // The ranges are kept small here and in the other cases so that equal pixels, colours
            // and numbers turn up often, which is what brings sharing and duplicates into play.
            sprite()->setImage(
                indexedImage(1 + int(pick(4)), 1 + int(pick(3)), int(pick(3)), int(pick(2))),
                QSpriteShareMode(pick(4)), pick(2), QSpritePaletteMode(pick(4)),
                QSubItem(int(pick(4)), int(pick(4))));
            break;
        case 5:
            sprite()->setPalette(palette());
            break;
        case 6:
            // The pointer is tested because the archive may be empty at this moment.
            s.at(0) ? s.at(0)->duplicate() : void();
            break;
        case 7:
            s.addPalette(
                QVector<QRgb>(256, qRgb(int(pick(3)), 0, 0)), int(pick(3)), int(pick(3)), -1);
            break;
        case 8:
            s.removePalette(pick(s.paletteCount() + 1));
            break;
        case 9:
            if (QSpritePalette* p = palette())
                p->setColorTable(
                    QVector<QRgb>(256, qRgb(int(pick(3)), 1, 1)), QSpriteShareMode(pick(2)));
            break;
        case 10:
            s.palettes()->move(pick(s.paletteCount()), pick(s.paletteCount()));
            break;
        case 11:
            s.removeGroup(int(pick(4)), pick(2), 0, 1);
            break;
        case 12:
            s.renameGroup(int(pick(4)), int(pick(4)), true, 0, 0);
            break;
        case 13:
            // Two separate calls, so this case may record two steps. The state between them is not
            // captured and becomes an empty entry in states.
            s.removeDuplicatePalettes();
            s.clearUnusedPalettes();
            break;
        case 14:
            s.undo();
            break;
        // Only 15 gets here, since bounded(16) gives 0 to 15. Kinds 14 and 15 are the steps that
        // asRecorded() must not take for edits.
        default:
            s.redo();
            break;
        }
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("model contract broken at step %1").arg(step)));
        if (!asRecorded(before, kind >= 14))
            QFAIL(qPrintable(QStringLiteral("step %1 (kind %2) left the archive not as recorded")
                                 .arg(step)
                                 .arg(kind)));
        // Checked apart from the snapshot: the archive's answer about who shares an image has to
        // hold after each edit, as later image changes rely on it.
        const QStringList wrong = wrongSharers(s);
        if (!wrong.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1 (kind %2) left wrong sharers: %3")
                                 .arg(step)
                                 .arg(kind)
                                 .arg(wrong.join("; "))));
    }
    int before = stack->index();
    s.autoOrganize();
    QVERIFY(asRecorded(before, false));
    before = stack->index();
    s.palettes()->autoOrganize();
    QVERIFY(asRecorded(before, false));
    // Walk the whole history back and forth: every state comes back whole.
    const QStringList last = snapshot(s);
    // This walk compares its two ends only. States in between were compared in the loop, whenever
    // an undo or redo landed on one that was known.
    while (stack->canUndo())
        s.undo();
    QCOMPARE(snapshot(s), states.first());
    while (stack->canRedo())
        s.redo();
    QCOMPARE(snapshot(s), last);
    // These calls come last because clear() drops the history that the walk needed. The testers
    // are still attached, so a breach of the contract here fails the test too.
    s.remapModel()->add();
    s.remapModel()->insert(0);
    s.remapModel()->remove(1);
    s.clear();
    s.clearPalettes();
    QCOMPARE(s.rowCount(), 0);
    QCOMPARE(s.palettes()->rowCount(), 0);
}

void TestSpriteUndo::imageChangesReadTheirSharersOnly_data()
{
    QTest::addColumn<int>("sharing"); // sprites to each image
    QTest::newRow("no image shared") << 1;
    QTest::newRow("images shared by four") << 4;
}

// A batch that replaces the image of every sprite asks, at each change, for
// the sprites sharing the image; the answer comes from the image's holders,
// so the batch reads as many sprites as it changes, times the sharing, and
// not the archive once per change. Undo and redo ask once per change again.
void TestSpriteUndo::imageChangesReadTheirSharersOnly()
{
    QFETCH(int, sharing);
    constexpr int Sprites = 120;
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    {
        QSprites::ChangeBracket once(&s);
        // Integer division gives neighbours the same picture: with sharing = 4, sprites 0 to 3 use
        // seed 1, sprites 4 to 7 use seed 4, and so on for 30 images in all. Share then joins the
        // equal ones. The number of sprites must stay divisible by the sharing, or the last image
        // would have fewer holders.
        for (int i = 0; i < Sprites; ++i)
            s.add()->setImage(
                indexedImage(4, 3, 1 + 3 * (i / sharing)), Share, false, Ignore, QSubItem());
    }
    // Drops the building step, so that the batch is the one step undone and redone below.
    s.undoStack()->clear();
    QCOMPARE(s.at(Sprites - 1)->imageData()->refCount, sharing);
    const QStringList before = snapshot(s);

    // The sprites read by each of the three steps, and the right answers.
    const auto check = [&](const char* what, const std::function<void()>& step) {
        // sharersRead() is a running total, so the cost of a step is a difference. It is taken
        // before wrongSharers() and outside the snapshots, whose own reading must not count.
        const quint64 start = s.sharersRead();
        step();
        const quint64 read = s.sharersRead() - start;
        // The bound is 120 reads without sharing and 480 with four sprites to an image. Going
        // through the archive at each change would take 120 times 120, or 14400. A failure here
        // leaves the lambda only, hence the currentTestFailed() checks after each call.
        QVERIFY2(read <= quint64(Sprites * sharing),
            qPrintable(QStringLiteral("%1: %2 sprites read for %3 image changes")
                           .arg(what)
                           .arg(read)
                           .arg(Sprites)));
        QCOMPARE(wrongSharers(s), QStringList());
    };
    check("batch", [&] {
        // The bracket closes as the lambda returns, so what the closing itself reads is part of
        // the measured cost.
        QSprites::ChangeBracket batch(&s, QStringLiteral("batch"));
        for (int i = 0; i < Sprites; ++i)
            s.at(uint(i))->setImage(
                indexedImage(4, 3, 200 + i), NoShare, false, Ignore, QSubItem());
    });
    if (QTest::currentTestFailed())
        return;
    const QStringList after = snapshot(s);
    check("undo", [&] { s.undo(); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(snapshot(s), before);
    check("redo", [&] { s.redo(); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(snapshot(s), after);
}

namespace {

// The ways in which a recorded batch can leave the undo stack; each is one row of the test below.
enum Teardown { ArchiveDestroyed, ArchiveCleared, NewStep, NewBatch, PastTheLimit };

} // namespace

void TestSpriteUndo::droppedStepsCutTheUndoFileOnce_data()
{
    QTest::addColumn<int>("teardown");
    QTest::newRow("archive destroyed (project closed)") << int(ArchiveDestroyed);
    QTest::newRow("archive cleared (file opened)") << int(ArchiveCleared);
    QTest::newRow("undone batch dropped by a new step") << int(NewStep);
    QTest::newRow("undone batch dropped by a new batch") << int(NewBatch);
    QTest::newRow("batch falling past the undo limit") << int(PastTheLimit);
}

// The images a batch step kept leave the undo cache when the step is
// deleted. Each cut moves the rest of the cache's file: one cut per image
// made closing a project after a batch of thousands of images stall, growing
// as the square of their number. Bytes kept after the batch's are watched by
// probes deleted between its images: they must stay in place until the last
// image is gone, then move once; the file ends compact and every kept image
// left reads back right.
void TestSpriteUndo::droppedStepsCutTheUndoFileOnce()
{
    QFETCH(int, teardown);
    QStreamCache& cache = spriteUndoCache();
    const int start = cache.count();
    // Allocated by hand because one of the rows destroys the archive in the middle of the test.
    auto* s = new QSprites(nullptr, QStreamCacheMemory, false, -1);
    // Has to be set while the stack is empty. With a limit of 1, the next step recorded after the
    // batch makes Qt delete the batch.
    if (teardown == PastTheLimit)
        s->undoStack()->setUndoLimit(1);
    constexpr int Batch = 16;
    {
        // With a palette each, the image changes below record no palette step.
        QSprites::ChangeBracket once(s);
        QSprites::BusyGuard busy(s);
        QSpritePalette* palette = s->addPalette(indexedImage(1, 1, 0).colorTable(), 0, 1, 1);
        for (int i = 0; i < Batch; ++i) {
            QSprite* sp = s->add();
            sp->setImage(indexedImage(6, 5, 7 * i), NoShare, false, Ignore, QSubItem());
            sp->setPalette(palette);
        }
    }
    // The probes write here as they are deleted, so the log has to live longer than the commands
    // on the stack.
    OffsetLog log;
    {
        QSprites::ChangeBracket batch(s, QStringLiteral("batch"));
        for (int i = 0; i < Batch; ++i) {
            s->at(uint(i))->setImage(
                indexedImage(6, 5, 100 + 5 * i), Share, false, Ignore, QSubItem());
            // Pushed while the bracket is open, the probe becomes part of the batch step, right
            // behind the image command of this sprite. The stack owns it and deletes it together
            // with the step.
            s->undoStack()->push(new OffsetProbe(log));
        }
    }
    QCOMPARE(cache.count(), start + Batch);
    // Undone, the batch keeps the images it replaces: stored again, last.
    if (teardown == NewStep || teardown == NewBatch)
        s->undo();
    const QByteArray mark = "bytes kept after the batch's images";
    // Added after all the batch's images, so its bytes lie behind theirs: a cut anywhere in front
    // would lower its offset, which is what the probes note.
    QStreamCacheItem* watched = cache.addItem(mark, QStreamCacheFilterNone, nullptr);
    log.watched = watched;
    const quint64 watchedAt = watched->offset;

    // The step left, whose image must come back from where its bytes moved.
    const int left = teardown == NewBatch ? 1 : 0;
    QByteArray leftBefore;
    QByteArray leftAfter;
    // Keeps the pixels from both sides of the change, so that the surviving step can be checked by
    // undo and by redo once the file has moved.
    auto newImage = [&] {
        leftBefore = pixelBytes(s->at(left)->image(QSpriteImagePalette(0)));
        s->at(left)->setImage(indexedImage(6, 5, 250), Share, false, Ignore, QSubItem());
        leftAfter = pixelBytes(s->at(left)->image(QSpriteImagePalette(0)));
    };
    switch (teardown) {
    case ArchiveDestroyed:
        delete s;
        // The checks below ask for a null archive, and the final delete does nothing on null.
        s = nullptr;
        break;
    case ArchiveCleared:
        s->clear();
        break;
    case NewStep:
        newImage();
        break;
    // The braces end the bracket before the checks, so that the new batch is closed and recorded
    // by then.
    case NewBatch: {
        QSprites::ChangeBracket again(s, QStringLiteral("again"));
        newImage();
        break;
    }
    case PastTheLimit:
        newImage();
        break;
    }

    // All 16 probes must have been deleted, and the set of offsets they saw must hold the old
    // offset alone: a cut between two images would have added a second value.
    QCOMPARE(log.gone.size(), Batch);
    QCOMPARE(QSet<quint64>(log.gone.cbegin(), log.gone.cend()), QSet<quint64> { watchedAt });
    QCOMPARE(cache.itemData(watched), mark);
    QVERIFY(compactFile(cache));
    if (s && s->undoStack()->count() > 0) {
        // One item is the image kept by the new step, the other the watched bytes. In the other
        // branch only the watched bytes are left.
        QCOMPARE(cache.count(), start + 2);
        s->undo();
        QCOMPARE(pixelBytes(s->at(left)->image(QSpriteImagePalette(0))), leftBefore);
        s->redo();
        QCOMPARE(pixelBytes(s->at(left)->image(QSpriteImagePalette(0))), leftAfter);
    } else {
        QCOMPARE(cache.count(), start + 1);
    }
    cache.deleteItem(watched);
    delete s;
    QCOMPARE(cache.count(), start);
}

// Undoing or redoing a batch step exchanges each image it kept for the one
// the sprite shows: each kept image is replaced in the undo cache. Replaced
// bytes are cut out of the file once they make up half of it, not at each
// exchange, which made undoing a batch of thousands of images stall as the
// square of their number. Bytes kept after the batch's are watched by probes
// stepped through between its images.
void TestSpriteUndo::steppedBatchMovesTheUndoFileRarely()
{
    QStreamCache& cache = spriteUndoCache();
    const int start = cache.count();
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    constexpr int Batch = 24;
    {
        QSprites::ChangeBracket once(&s);
        // Nothing is recorded while the archive is filled, so the batch becomes the only step and
        // undoing it leads back to the snapshot taken next.
        QSprites::BusyGuard busy(&s);
        QSpritePalette* palette = s.addPalette(indexedImage(1, 1, 0).colorTable(), 0, 1, 1);
        for (int i = 0; i < Batch; ++i) {
            QSprite* sp = s.add();
            sp->setImage(indexedImage(6, 5, 7 * i), NoShare, false, Ignore, QSubItem());
            sp->setPalette(palette);
        }
    }
    const QStringList before = snapshot(s);
    OffsetLog log;
    {
        QSprites::ChangeBracket batch(&s, QStringLiteral("batch"));
        for (int i = 0; i < Batch; ++i) {
            s.at(uint(i))->setImage(
                indexedImage(6, 5, 100 + 5 * i), Share, false, Ignore, QSubItem());
            s.undoStack()->push(new OffsetProbe(log));
        }
    }
    const QStringList after = snapshot(s);
    QStreamCacheItem* watched
        = cache.addItem("bytes kept after the batch's images", QStreamCacheFilterNone, nullptr);
    log.watched = watched;
    for (const bool undo : { true, false }) {
        // Left in place, the 24 entries of the undo would make 48 with those of the redo, and the
        // count and the offsets are meant for one direction at a time.
        log.stepped.clear();
        if (undo)
            s.undo();
        else
            s.redo();
        QCOMPARE(snapshot(s), undo ? before : after);
        QCOMPARE(log.stepped.size(), Batch);
        const QSet<quint64> places(log.stepped.cbegin(), log.stepped.cend());
        // Two different offsets mean that the file moved once during the step, which is allowed. A
        // cut at each exchange would have spread the 24 probes over many more.
        QVERIFY2(places.size() <= 2,
            qPrintable(QStringLiteral("the file moved under the watched bytes %1 times in the %2")
                           .arg(places.size() - 1)
                           .arg(undo ? "undo" : "redo")));
        QCOMPARE(cache.itemData(watched), QByteArray("bytes kept after the batch's images"));
    }
    // The probes are still on the stack and look at the watched item when deleted, so it is taken
    // out of the log before the item goes and the stack is cleared.
    log.watched = nullptr;
    cache.deleteItem(watched);
    s.undoStack()->clear();
    QCOMPARE(cache.count(), start);
    QVERIFY(compactFile(cache));
}

// An archive below 2.01 warns of each true-colour picture the user sets. A
// step taken back or done again puts back every picture it changed at once:
// it warns at most once, not once for each picture, which for a batch meant
// as many modal boxes as pictures. The boxes shown as the pictures are first
// set stay one each.
void TestSpriteUndo::stepWarnsOnceOfPicturesTheVersionCannotStore_data()
{
    // The kind of each sprite's picture before and after the step: 'i'
    // indexed, 'r' true colour; no "after" means the step removes the sprites.
    QTest::addColumn<uint>("version");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The undo count follows from the pictures in "before", which undo puts back, and the redo
    // count from those in "after".
    QTest::addColumn<int>("undoWarnings");
    QTest::addColumn<int>("redoWarnings");
    const QString rgb12(12, QLatin1Char('r'));
    const QString indexed12(12, QLatin1Char('i'));
    QTest::newRow("undo puts true colour back") << 0x02000000u << rgb12 << indexed12 << 1 << 0;
    QTest::newRow("redo puts true colour back") << 0x02000000u << indexed12 << rgb12 << 0 << 1;
    // Six true-colour pictures before and seven after, at mixed places: both directions still show
    // one box.
    QTest::newRow("some of each") << 0x02000000u << QStringLiteral("iirrirririri")
                                  << QStringLiteral("rrirrriiiirr") << 1 << 1;
    QTest::newRow("removed sprites come back") << 0x02000000u << rgb12 << QString() << 1 << 0;
    QTest::newRow("a batch of 1,000, 1.01")
        << 0x01000100u << QString(1000, QLatin1Char('r')) << QString(1000, QLatin1Char('i')) << 1
        << 0;
    QTest::newRow("a single picture") << 0x02000000u << QStringLiteral("r")
                                      << QStringLiteral("i") << 1 << 0;
    // The control row: with this version no box may appear, neither while setting the pictures nor
    // while stepping.
    QTest::newRow("2.01 holds true colour") << 0x02000100u << rgb12 << rgb12 << 0 << 0;
}

void TestSpriteUndo::stepWarnsOnceOfPicturesTheVersionCannotStore()
{
    QFETCH(uint, version);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, undoWarnings);
    QFETCH(int, redoWarnings);
    const bool old = version < 0x02000100u;
    // The seed picks the width, 2 to 4, and the colour. Seed 5000 gives width 4 and 5000 * 7919 =
    // 0x025c2bf8, which the OR turns into 0xff5c2bf8, so a product beyond 24 bits cannot spoil the
    // alpha. As the factor is odd, different seeds still give different colours.
    const auto picture = [](QChar kind, int seed) {
        return kind == QLatin1Char('r') ? rgbImage(2 + seed % 3, 2, 0xff000000u | uint(seed) * 7919u)
                                        : indexedImage(2 + seed % 3, 2, seed);
    };
    const auto warningsFor = [&](const QString& kinds) {
        return old ? int(kinds.count(QLatin1Char('r'))) : 0;
    };
    PromptRecorder prompts;
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    s.setVersion(version);
    const int n = int(before.size());
    for (int i = 0; i < n; ++i) {
        QSprite* sp = s.add();
        // Gives each sprite a number of its own, 123 becoming (12,3), and does so before the image
        // is set, so the number is in place when a warning comes up.
        sp->setItem(QSubItem(i / 10, i % 10));
        sp->setImage(picture(before.at(i), i), NoShare, false, Ignore, QSubItem());
    }
    QCOMPARE(prompts.count(), warningsFor(before));
    QSet<QString> beforeTexts;
    for (const PromptRecorder::Box& box : prompts.boxes())
        beforeTexts.insert(box.text);
    // Leaves the batch below as the only step on the stack, which the count of 1 after it relies
    // on.
    s.undoStack()->clear();
    const QStringList first = snapshot(s);

    prompts.clear();
    {
        QSprites::ChangeBracket step(&s, QStringLiteral("step"));
        // Runs from the end so that removing a sprite does not shift the rows still to be visited,
        // and row i stays in line with letter i of the strings.
        for (int i = n - 1; i >= 0; --i) {
            if (after.isEmpty())
                s.remove(uint(i));
            else
                s.at(uint(i))->setImage(
                    picture(after.at(i), 5000 + i), NoShare, false, Ignore, QSubItem());
        }
    }
    // Setting pictures by hand warns for each true-colour one, even inside a bracket; the single
    // box is for undo and redo.
    QCOMPARE(prompts.count(), warningsFor(after));
    QSet<QString> afterTexts;
    for (const PromptRecorder::Box& box : prompts.boxes())
        afterTexts.insert(box.text);
    const QStringList second = snapshot(s);
    QCOMPARE(s.undoStack()->count(), 1);

    // Twice: each step warns anew, not only the first after the change.
    for (int round = 0; round < 2; ++round) {
        for (const bool undo : { true, false }) {
            prompts.clear();
            if (undo)
                s.undo();
            else
                s.redo();
            QCOMPARE(snapshot(s), undo ? first : second);
            QCOMPARE(prompts.count(), undo ? undoWarnings : redoWarnings);
            // The box is the one the user saw as one of those pictures was
            // first set.
            for (const PromptRecorder::Box& box : prompts.boxes()) {
                QCOMPARE(box.kind, QPrompt::Warning);
                QCOMPARE(box.title, QStringLiteral("Warning!"));
                // Undo shows the first pictures again, so its box must be among the texts of the
                // first filling; the box of a redo must be among those of the batch.
                QVERIFY2((undo ? beforeTexts : afterTexts).contains(box.text), qPrintable(box.text));
            }
        }
    }
}

// Supplies main(), which runs the slots. The .moc file has to be included after the class because
// the class is declared in a source file and not in a header.
QTEST_MAIN(TestSpriteUndo)
#include "tst_spriteundo.moc"
