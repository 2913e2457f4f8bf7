/*
 * Tests the messages QSprites reports about its sprites and palettes, and the questions it asks
 * before saving or discarding. Small helpers put sprites and palettes into an in-memory archive,
 * and the message list is turned into strings that the tests compare, mostly as a whole, so an
 * extra or misplaced message fails too. The project type matters throughout: a character, or an
 * archive without a project, also gets the list of required sprites. Tests about other messages
 * mostly use a stage project to keep that list out.
 */
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/spr_undo.h"
#include "promptrecorder.h"
#include "sprfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// The 63 sprites every character needs, in the order the check reports them.
QList<QSubItem> requiredSprites()
{
    QList<QSubItem> out;
    const int three[] = { 5000, 5001, 5002, 5010, 5011, 5012, 5020 };
    for (int g : three)
        for (int i = 0; i <= 20; i += 10)
            out << QSubItem(g, i);
    for (int g = 5030; g <= 5032; ++g)
        for (int i = 0; i <= 50; i += 10)
            out << QSubItem(g, i);
    for (int g = 5040; g <= 5042; ++g)
        for (int i = 0; i <= 20; i += 10)
            out << QSubItem(g, i);
    for (int g = 5060; g <= 5062; ++g)
        for (int i = 0; i <= 10; i += 10)
            out << QSubItem(g, i);
    for (int g = 5070; g <= 5072; ++g)
        for (int i = 0; i <= 20; i += 10)
            out << QSubItem(g, i);
    // 21 + 18 + 9 + 6 + 9 = 63. The last entry is 5072,20, the one that the dropLast rows take
    // out.
    return out;
}

// Stored as int in the data tables and cast back with Kind(kind).
enum Kind { Indexed, Rgb, NoImage };

// A sprite with the given numbers, image kind and palette, without history.
QSprite* addSprite(QSprites& s, QSubItem item, Kind kind, QSpritePalette* pal)
{
    QSprites::BusyGuard guard(&s);
    QSprite* sp = s.add();
    if (kind == Indexed)
        sp->setImage(indexedImage(2, 2, item.index), Share, false, Ignore, QSubItem());
    else if (kind == Rgb)
        sp->setImage(rgbImage(2, 2, 0xff336699), Share, false, Ignore, QSubItem());
    // The palette is given last, together with group and index. A null palette leaves an indexed
    // sprite without one, which is the case behind "Indexed sprite without palette!".
    sp->setProperties(item, QPoint(), pal, 0);
    return sp;
}

QSpritePalette* addPalette(QSprites& s, int group, int index, int colourSeed = 1)
{
    QSprites::BusyGuard guard(&s);
    QRGBA c[256];
    // The seed lets palettes with the same group and index have different colours.
    makeColors(c, colourSeed, group + index);
    return s.addPalette(c, 0, group, index);
}

// Every message as "E|W|I text @index/line".
QStringList messages(const QSprites& s)
{
    QStringList out;
    const QMessages* m = s.messages();
    for (int i = 0; i < m->size(); ++i) {
        const QMsg& msg = m->at(i);
        // The index is the position of the sprite or palette counted from 0, or -1 when there is
        // none to point to, as for a missing sprite. The line tells the two apart: 1 for a
        // palette, 0 otherwise. The type is bounded to 0..2 because it picks a letter out of a
        // three-letter string.
        out << QStringLiteral("%1 %2 @%3/%4")
                   .arg(QLatin1Char("EWI"[qBound(0, int(msg.type), 2)]))
                   .arg(msg.text)
                   .arg(msg.index)
                   .arg(msg.line);
    }
    return out;
}

} // namespace

// Qt Test calls each slot once per row of its _data partner, or once if it has none. Projects,
// archives and prompt recorders are locals of the slot, so no message or answer carries over.
class TestSprChecks : public QObject
{
    Q_OBJECT

private slots:
    void requiredSpritesOfCharacters_data();
    void requiredSpritesOfCharacters();
    void spriteProblems_data();
    void spriteProblems();
    void characterPaletteReach_data();
    void characterPaletteReach();
    void duplicatesNameTheNearestEarlierUser();
    void paletteProblems();
    void manyUsersOfOneNumber_data();
    void manyUsersOfOneNumber();
    void noSpritesNoChecks();
    void oneJoinedUpdatePerCheck();
    void canSave_data();
    void canSave();
    void canDiscard_data();
    void canDiscard();
};

void TestSprChecks::requiredSpritesOfCharacters_data()
{
    QTest::addColumn<int>("projectType"); // 0: no project
    QTest::addColumn<bool>("dropLast");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    // Only the missing number can be named, so the message carries position -1.
    const QStringList missing { "E Required sprite 5072, 20 is missing! @-1/0" };
    QTest::newRow("all 63, no project") << 0 << false << none;
    QTest::newRow("all 63, character") << int(QProjectCharacter) << false << none;
    // Without a project the archive is checked like a character's.
    QTest::newRow("no 5072,20, no project") << 0 << true << missing;
    QTest::newRow("no 5072,20, character") << int(QProjectCharacter) << true << missing;
    QTest::newRow("no 5072,20, stage") << int(QProjectStage) << true << none;
    QTest::newRow("no 5072,20, storyboard") << int(QProjectStoryboard) << true << none;
    QTest::newRow("no 5072,20, fight screen") << int(QProjectFight) << true << none;
}

void TestSprChecks::requiredSpritesOfCharacters()
{
    QFETCH(int, projectType);
    QFETCH(bool, dropLast);
    QFETCH(QStringList, expected);
    QProject project;
    // Type 0 leaves the project unused and the archive gets a null pointer for it below.
    if (projectType)
        project.setType(QProjectType(projectType));
    QSprites s(projectType ? &project : nullptr, QStreamCacheMemory, false, -1);
    QSpritePalette* pal = addPalette(s, 1, 1);
    QList<QSubItem> items = requiredSprites();
    QCOMPARE(items.size(), 63);
    if (dropLast)
        items.removeLast();
    // Shuffled order: the check looks the numbers up, not their positions.
    std::reverse(items.begin(), items.end());
    // The bracket puts off the check until all sprites are in. Otherwise numbers still to come
    // would be looked for after each sprite.
    s.beginChange();
    for (const QSubItem& it : std::as_const(items))
        addSprite(s, it, Indexed, pal);
    s.endChange();
    QCOMPARE(messages(s), expected);

    // The whole list is missing when only other sprites exist.
    s.clear();
    addSprite(s, QSubItem(0, 0), Indexed, pal);
    // Sprite 0,0 is not on the list, so a character or an archive without a project misses all 63.
    // The other project types miss none.
    const int required = projectType == 0 || projectType == QProjectCharacter ? 63 : 0;
    QCOMPARE(s.messages()->size(), required);
    if (required) {
        QCOMPARE(s.messages()->at(0).text, QStringLiteral("Required sprite 5000, 0 is missing!"));
        QCOMPARE(s.messages()->at(62).text, QStringLiteral("Required sprite 5072, 20 is missing!"));
    }
}

void TestSprChecks::spriteProblems_data()
{
    QTest::addColumn<uint>("version");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("palette");
    QTest::addColumn<QStringList>("expected");
    // The messages point to position 1, because the sprite under test is the second one.
    const QString format = "E Image format not supported for the current version (automatic "
                           "conversion to 8bit will be made on save)! @1/0";
    const QString empty = "E Empty sprite! @1/0";
    const QString noPal = "E Indexed sprite without palette! @1/0";
    QTest::newRow("indexed with palette, 2.01")
        << 0x02000100u << int(Indexed) << true << QStringList();
    QTest::newRow("indexed with palette, 1.01")
        << 0x01000100u << int(Indexed) << true << QStringList();
    QTest::newRow("indexed without palette")
        << 0x02000100u << int(Indexed) << false << QStringList { noPal };
    QTest::newRow("rgb, 2.01") << 0x02000100u << int(Rgb) << false << QStringList();
    // RGB is accepted from 2.01 on: version 2.00 reports it just as 1.01 does, and a palette does
    // not help.
    QTest::newRow("rgb, 2.00") << 0x02000000u << int(Rgb) << false << QStringList { format };
    QTest::newRow("rgb with palette, 1.01")
        << 0x01000100u << int(Rgb) << true << QStringList { format };
    // A sprite without an image gets this one message, with or without a palette. The palette
    // message is for indexed images.
    QTest::newRow("no image, 2.01") << 0x02000100u << int(NoImage) << true << QStringList { empty };
    QTest::newRow("no image, 1.01")
        << 0x01000100u << int(NoImage) << false << QStringList { empty };
}

void TestSprChecks::spriteProblems()
{
    QFETCH(uint, version);
    QFETCH(int, kind);
    QFETCH(bool, palette);
    QFETCH(QStringList, expected);
    PromptRecorder prompts; // rgb images in older versions warn
    QProject stage;
    stage.setType(QProjectStage);
    QSprites s(&stage, QStreamCacheMemory, false, -1);
    s.setVersion(version);
    QSpritePalette* pal = addPalette(s, 2, 0);
    // A faultless sprite at position 0, with another index so that the number itself raises no
    // warning.
    addSprite(s, QSubItem(0, 0), Indexed, pal);
    addSprite(s, QSubItem(0, 1), Kind(kind), palette ? pal : nullptr);
    // Runs the check directly, so the messages belong to the finished archive whatever the helpers
    // reported before.
    s.checkErrors();
    QCOMPARE(messages(s), expected);
}

void TestSprChecks::characterPaletteReach_data()
{
    // Two sprites; the second one has a palette of group 1. In a 1.01 file
    // it can only take that palette by continuing the one before it.
    QTest::addColumn<int>("projectType");
    QTest::addColumn<uint>("version");
    QTest::addColumn<QSubItem>("first");
    QTest::addColumn<int>("firstPalette"); // palette group, 0 none
    QTest::addColumn<QSubItem>("second");
    QTest::addColumn<bool>("warned");
    const int ch = QProjectCharacter;
    const uint v1 = 0x01000100;
    // The warning needs a character, version 1.01 and a sprite before it that has no palette of
    // group 1. The numbers 0,0 and 9000,0 lift it, both on the sprite itself and on the one
    // before.
    QTest::newRow("after another palette")
        << ch << v1 << QSubItem(5, 0) << 2 << QSubItem(1, 0) << true;
    QTest::newRow("after no palette") << ch << v1 << QSubItem(5, 0) << 0 << QSubItem(1, 0) << true;
    QTest::newRow("after group 1") << ch << v1 << QSubItem(5, 0) << 1 << QSubItem(1, 0) << false;
    QTest::newRow("after 0,0") << ch << v1 << QSubItem(0, 0) << 2 << QSubItem(1, 0) << false;
    QTest::newRow("after 9000,0") << ch << v1 << QSubItem(9000, 0) << 2 << QSubItem(1, 0) << false;
    // The index counts too: 9000,1 does not lift the warning as 9000,0 does.
    QTest::newRow("after 9000,1") << ch << v1 << QSubItem(9000, 1) << 2 << QSubItem(1, 0) << true;
    QTest::newRow("itself 0,0") << ch << v1 << QSubItem(5, 0) << 2 << QSubItem(0, 0) << false;
    QTest::newRow("itself 9000,0") << ch << v1 << QSubItem(5, 0) << 2 << QSubItem(9000, 0) << false;
    // From 2.00 on a sprite does not depend on the one before it for its palette, so the same
    // arrangement gives no warning.
    QTest::newRow("version 2.00") << ch << 0x02000000u << QSubItem(5, 0) << 2 << QSubItem(1, 0)
                                  << false;
    QTest::newRow("version 2.01") << ch << 0x02000100u << QSubItem(5, 0) << 2 << QSubItem(1, 0)
                                  << false;
    QTest::newRow("stage") << int(QProjectStage) << v1 << QSubItem(5, 0) << 2 << QSubItem(1, 0)
                           << false;
}

void TestSprChecks::characterPaletteReach()
{
    QFETCH(int, projectType);
    QFETCH(uint, version);
    QFETCH(QSubItem, first);
    QFETCH(int, firstPalette);
    QFETCH(QSubItem, second);
    QFETCH(bool, warned);
    QProject project;
    project.setType(QProjectType(projectType));
    QSprites s(&project, QStreamCacheMemory, false, -1);
    s.setVersion(version);
    QSpritePalette* g1 = addPalette(s, 1, 1);
    QSpritePalette* g2 = addPalette(s, 2, 0, 3);
    // A group-1 sprite at position 0 is never warned about.
    addSprite(s, QSubItem(1, 5), Indexed, g1);
    // firstPalette is a palette group, not a position: 1 and 2 choose the palettes made above and
    // 0 leaves the sprite without one.
    addSprite(s, first, Indexed, firstPalette == 1 ? g1 : firstPalette == 2 ? g2 : nullptr);
    addSprite(s, second, Indexed, g1);
    s.checkErrors();
    const QString text = "W Sprite can't receive the group 1 (character) palette at his "
                         "position! @2/0";
    const QStringList all = messages(s);
    // The list can't be compared as a whole, since a character also misses the required sprites
    // here. The loop then makes sure that the warning appears for no sprite but the one at
    // position 2.
    QCOMPARE(all.contains(text), warned);
    for (const QString& m : all)
        QVERIFY2(!m.contains("group 1 (character)") || m == text, qPrintable(m));
}

void TestSprChecks::duplicatesNameTheNearestEarlierUser()
{
    QProject stage;
    stage.setType(QProjectStage);
    QSprites s(&stage, QStreamCacheMemory, false, -1);
    QSpritePalette* pal = addPalette(s, 1, 1);
    s.beginChange();
    addSprite(s, QSubItem(0, 0), Indexed, pal);
    addSprite(s, QSubItem(0, 0), Indexed, pal);
    // Has a number that is used again further down and no image, so it gets an error of its own
    // and is named by a later warning.
    addSprite(s, QSubItem(7, -3), NoImage, nullptr);
    addSprite(s, QSubItem(0, 0), Indexed, pal);
    // The same two numbers swapped. It must not count as a user of 7,-3, so no message mentions
    // it.
    addSprite(s, QSubItem(-3, 7), Indexed, pal);
    addSprite(s, QSubItem(7, -3), Indexed, pal);
    s.endChange();
    // Per sprite in position order; within a sprite its own problems first,
    // then the earlier user nearest to it. %2 group, %3 index, %4 number.
    const QStringList expected {
        "W The group 0, index 0 is already in use by sprite #1! @1/0",
        "E Empty sprite! @2/0",
        "W The group 0, index 0 is already in use by sprite #2! @3/0",
        "W The group 7, index -3 is already in use by sprite #3! @5/0",
    };
    // The number after # counts from 1 and the one after @ from 0. The sprite at position 3 thus
    // names #2, which is position 1, the nearest earlier 0,0, and not the one at position 0.
    QCOMPARE(messages(s), expected);
    QCOMPARE(s.messages()->count(QMsgWarning), 3);

    // Renumbering the middle one takes its warning away at once.
    s.at(3)->setItem(QSubItem(0, 3));
    // No check is asked for here: setItem() alone has to bring the messages up to date.
    QCOMPARE(messages(s), (QStringList { expected.at(0), expected.at(1), expected.at(3) }));

    // Renumbering the one it named makes it name the one before.
    s.at(3)->setItem(QSubItem(0, 0));
    // Of the sprites numbered 0,0 only those at positions 0 and 3 remain, so the later one now
    // names #1.
    s.at(1)->setItem(QSubItem(0, 1));
    QCOMPARE(messages(s),
        (QStringList { expected.at(1), "W The group 0, index 0 is already in use by sprite #1! @3/0",
            expected.at(3) }));
}

void TestSprChecks::paletteProblems()
{
    QProject stage;
    stage.setType(QProjectStage);
    QSprites s(&stage, QStreamCacheMemory, false, -1);
    // Palettes 0, 2 and 3 share the number 1,1, while palette 1 has 1,2 and can raise no duplicate
    // warning.
    QSpritePalette* p0 = addPalette(s, 1, 1);
    addPalette(s, 1, 2, 2);
    addPalette(s, 1, 1, 3);
    addPalette(s, 1, 1, 4);
    // Palettes are checked only when the archive has a sprite, so one is needed even in a test
    // about palettes.
    addSprite(s, QSubItem(0, 0), Indexed, p0);
    // Palette 1 loses its colours (as a colour change without colours undone).
    s.undoStack()->push(new PaletteChangeColors(1, &s, QVector<QRgb>()));
    s.undo();
    // Checks the setup: if the palette still had colours, a missing message below would say
    // nothing about the check.
    QVERIFY(!s.paletteAt(1)->colors());
    const QStringList expected {
        "E Empty palette! @1/1",
        "W The group 1, index 1 is already in use by palette #1! @2/1",
        "W The group 1, index 1 is already in use by palette #3! @3/1",
    };
    // Palette 3 names #3, the palette at position 2, and not the first user of the number.
    QCOMPARE(messages(s), expected);
}

// Each later user of a number is warned about once, naming the user just
// before it: naming every earlier one made the check of k users of a number
// cost k * (k - 1) / 2 messages (a sheet of 4,000 sprites imported under one
// number gave eight million, at every change of the archive).
void TestSprChecks::manyUsersOfOneNumber_data()
{
    QTest::addColumn<bool>("palettes");
    QTest::newRow("sprites") << false;
    QTest::newRow("palettes") << true;
}

void TestSprChecks::manyUsersOfOneNumber()
{
    QFETCH(bool, palettes);
    // Large enough to tell the two rules apart: 300 users give 299 warnings, but would give 300 *
    // 299 / 2 = 44850 if each named all the earlier ones.
    constexpr int Users = 300;
    QProject stage;
    stage.setType(QProjectStage);
    QSprites s(&stage, QStreamCacheMemory, false, -1);
    s.beginChange();
    QSpritePalette* pal = addPalette(s, 1, 1);
    // Starts at 1 because one more user comes from outside the loop: the palette made above, or
    // the sprite added below.
    for (int i = 1; i < Users; ++i) {
        if (palettes)
            addPalette(s, 1, 1, i + 1);
        else
            addSprite(s, QSubItem(4, 2), Indexed, pal);
    }
    // For sprites this is the 300th user of 4,2. For palettes it is the only sprite, without which
    // the palettes would not be checked.
    addSprite(s, QSubItem(4, 2), Indexed, pal);
    s.endChange();
    const QString kind = palettes ? QStringLiteral("palette") : QStringLiteral("sprite");
    const int line = palettes ? 1 : 0;
    const int first = palettes ? 1 : 4;
    QStringList expected;
    // The user at position i names the one at i - 1, which reads #i when counted from 1. Both
    // placeholders therefore get the same value.
    for (int i = 1; i < Users; ++i)
        expected << QStringLiteral("W The group %1, index %2 is already in use by %3 #%4! @%5/%6")
                        .arg(first)
                        .arg(palettes ? 1 : 2)
                        .arg(kind)
                        .arg(i)
                        .arg(i)
                        .arg(line);
    QCOMPARE(s.messages()->count(QMsgWarning), Users - 1);
    QCOMPARE(messages(s), expected);
}

void TestSprChecks::noSpritesNoChecks()
{
    QProject project;
    // Connected before the archive is made, so an update sent while it is set up would be counted
    // too.
    QSignalSpy updates(project.messages(), &QMessageList::updated);
    QSprites s(&project, QStreamCacheMemory, false, -1);
    // Palettes alone are not looked at, and an empty archive stays silent.
    addPalette(s, 1, 1);
    addPalette(s, 1, 1);
    // The two palettes share a number, so a check that looked at them would have a warning to
    // give.
    s.checkErrors();
    QCOMPARE(s.messages()->size(), 0);
    // Not even an empty list is published. Contrast the removal below, where older messages have
    // to be replaced.
    QCOMPARE(updates.count(), 0);

    s.add();
    QCOMPARE(s.messages()->size(), 1 + 1 + 63); // empty sprite, palette twice, 63 missing
    // The project's list shows the same 65 messages, so the archive's list and the joined one
    // agree.
    QCOMPARE(project.messages()->rows(), 65);
    // Removing the last sprite publishes an empty list: messages about
    // sprites that are gone would lead the issues list nowhere.
    s.remove(0);
    QCOMPARE(s.messages()->size(), 0);
    QCOMPARE(project.messages()->rows(), 0);
    QCOMPARE(project.messages()->errors(), 0);
    // Undo brings the sprite and its messages back.
    s.undo();
    // The check has to run after an undo as well, and finds the same 1 + 1 + 63 again.
    QCOMPARE(s.messages()->size(), 65);
}

void TestSprChecks::oneJoinedUpdatePerCheck()
{
    QProject project;
    QSprites s(&project, QStreamCacheMemory, false, -1);
    // Both spies start after the archive is made, so the counts cover the bracket alone.
    QSignalSpy updates(project.messages(), &QMessageList::updated);
    QSignalSpy changed(&s, &QSprites::changed);
    s.beginChange();
    for (int i = 0; i < 5; ++i)
        s.add();
    s.endChange();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(updates.count(), 1);
    // Each of the five sprites is empty and each required sprite is missing: 68 errors from a
    // single check.
    QCOMPARE(project.messages()->errors(), 5 + 63);
    // Five sprites numbered (0,0): each after the first names the one before.
    QCOMPARE(project.messages()->warnings(), 4);
    int number = -1;
    // The sprites' own errors come before the missing ones, so the list begins with the first
    // empty sprite.
    QCOMPARE(project.messages()->messageAt(0, number).text, QStringLiteral("Empty sprite!"));
}

void TestSprChecks::canSave_data()
{
    QTest::addColumn<uint>("version");
    QTest::addColumn<QString>("content"); // letters: i indexed, r rgb, n no image, P palette
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("box");
    const QString empty = "You can't save an empty SFF because M.U.G.E.N. will not open it.";
    const QString noPal = "You can't save this SFF without palettes.";
    // An empty text in the last column means that saving is allowed and no box appears.
    QTest::newRow("empty 2.01") << 0x02000100u << "" << false << empty;
    // Palettes do not make an archive savable: without a sprite it counts as empty, and that
    // message comes before the one about palettes.
    QTest::newRow("palette only 2.01") << 0x02000100u << "P" << false << empty;
    QTest::newRow("rgb only 2.01") << 0x02000100u << "rn" << true << "";
    QTest::newRow("rgb only 2.00") << 0x02000000u << "r" << false << noPal;
    QTest::newRow("rgb only 1.01") << 0x01000100u << "r" << false << noPal;
    // One indexed sprite is enough to need a palette, even in 2.01. Sprites that are RGB or have
    // no image do not need one there.
    QTest::newRow("indexed without palettes 2.01") << 0x02000100u << "ri" << false << noPal;
    // Before 2.01 a palette is needed whatever the sprites are, even if none has an image.
    QTest::newRow("no image only 1.01") << 0x01000100u << "n" << false << noPal;
    QTest::newRow("indexed with palette 1.01") << 0x01000100u << "iP" << true << "";
    QTest::newRow("rgb with palette 2.00") << 0x02000000u << "rP" << true << "";
}

void TestSprChecks::canSave()
{
    QFETCH(uint, version);
    QFETCH(QString, content);
    QFETCH(bool, result);
    QFETCH(QString, box);
    PromptRecorder prompts;
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    QSpritePalette* pal = content.contains('P') ? addPalette(s, 1, 1) : nullptr;
    // Each letter but P adds one sprite. P was handled above, since the palette has to exist
    // before the sprites that use it.
    for (QChar c : content) {
        if (c == 'i')
            addSprite(s, QSubItem(0, 0), Indexed, pal);
        else if (c == 'r')
            addSprite(s, QSubItem(0, 1), Rgb, pal);
        else if (c == 'n')
            addSprite(s, QSubItem(0, 2), NoImage, pal);
    }
    // An indexed sprite keeps no palette unless one was asked for.
    if (!pal)
        s.clearPalettes();
    // The version asked for counts, not the archive's own.
    s.setVersion(version == 0x02000100 ? 0x01000100 : 0x02000100);
    // Building the archive or changing its version can show boxes of its own. Only those of
    // canSave() are to be counted.
    prompts.clear();
    QCOMPARE(s.canSave(version), result);
    if (box.isEmpty()) {
        QCOMPARE(prompts.count(), 0);
        return;
    }
    // One reason is enough: a refusal shows a single box, even where more than one rule is broken.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().kind, QPrompt::Warning);
    QCOMPARE(prompts.last().title, QStringLiteral("Save SFF"));
    QCOMPARE(prompts.last().text, box);
    QCOMPARE(prompts.last().buttons, QPrompt::Buttons(QPrompt::Ok));
}

void TestSprChecks::canDiscard_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("unchanged") << false << int(QPrompt::No) << true;
    QTest::newRow("changed, yes") << true << int(QPrompt::Yes) << true;
    QTest::newRow("changed, no") << true << int(QPrompt::No) << false;
    // Closing the box without an answer must keep the changes, so it counts as No. Only Yes lets
    // them go.
    QTest::newRow("changed, closed") << true << int(QPrompt::Cancel) << false;
}

void TestSprChecks::canDiscard()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, result);
    PromptRecorder prompts;
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    s.add();
    // Sets the flag after add(), which has already changed the archive, so the row decides whether
    // there is something to lose.
    s.setModified(modified);
    prompts.answer(QPrompt::Button(answer));
    QCOMPARE(s.canDiscard(), result);
    // An unchanged archive is discarded without a question, whatever answer is waiting.
    QCOMPARE(prompts.count(), modified ? 1 : 0);
    if (!modified)
        return;
    const PromptRecorder::Box& box = prompts.last();
    QCOMPARE(box.kind, QPrompt::Question);
    QCOMPARE(box.title, QStringLiteral("Discard changes"));
    QCOMPARE(box.text,
        QStringLiteral(
            "Do you really want to discard the changes made in the sprites and/or palettes?"));
    QCOMPARE(box.buttons, QPrompt::Buttons(QPrompt::Yes | QPrompt::No));
    // No is the default, so confirming the box without reading it loses nothing.
    QCOMPARE(box.defaultButton, QPrompt::No);
    QVERIFY(s.isModified()); // asking changes nothing
}

QTEST_MAIN(TestSprChecks)
#include "tst_sprchecks.moc"
