// The archive's checks and the guards of save and close.

#include "foundation/prompt.h"
#include "mugen/dupnumbers.h"
#include "mugen/proj.h"
#include "mugen/spr.h"

#include <QHash>

namespace {

// Checks an archive in memory and answers whether it may be saved or dropped. checkErrors rebuilds
// the message list in one pass over the sprites and one over the palettes, filling a table of
// found numbers on the way so that missing required sprites can be named afterwards. canSave and
// canDiscard do not read those messages: they look at the lists and the modified flag themselves,
// and ask or warn the user directly. So an archive with reported errors can still pass canSave.
struct RequiredSprite {
    int group;
    int index;
};

// The sprites a character's archive must hold: the engine's common states
// (getting hit, falling, lying down, getting up, dizzy...) draw them.
constexpr RequiredSprite requiredSprs[] = {
    { 5000, 0 }, { 5000, 10 }, { 5000, 20 }, //
    { 5001, 0 }, { 5001, 10 }, { 5001, 20 }, //
    { 5002, 0 }, { 5002, 10 }, { 5002, 20 }, //
    { 5010, 0 }, { 5010, 10 }, { 5010, 20 }, //
    { 5011, 0 }, { 5011, 10 }, { 5011, 20 }, //
    { 5012, 0 }, { 5012, 10 }, { 5012, 20 }, //
    { 5020, 0 }, { 5020, 10 }, { 5020, 20 }, //
    { 5030, 0 }, { 5030, 10 }, { 5030, 20 }, { 5030, 30 }, { 5030, 40 }, { 5030, 50 }, //
    { 5031, 0 }, { 5031, 10 }, { 5031, 20 }, { 5031, 30 }, { 5031, 40 }, { 5031, 50 }, //
    { 5032, 0 }, { 5032, 10 }, { 5032, 20 }, { 5032, 30 }, { 5032, 40 }, { 5032, 50 }, //
    { 5040, 0 }, { 5040, 10 }, { 5040, 20 }, //
    { 5041, 0 }, { 5041, 10 }, { 5041, 20 }, //
    { 5042, 0 }, { 5042, 10 }, { 5042, 20 }, //
    { 5060, 0 }, { 5060, 10 }, //
    { 5061, 0 }, { 5061, 10 }, //
    { 5062, 0 }, { 5062, 10 }, //
    { 5070, 0 }, { 5070, 10 }, { 5070, 20 }, //
    { 5071, 0 }, { 5071, 10 }, { 5071, 20 }, //
    { 5072, 0 }, { 5072, 10 }, { 5072, 20 }, //
};
// Taken from the table, so the found array in checkErrors always has one slot per row; adding or
// removing a row also means changing the number asserted below.
constexpr int requiredCount = int(sizeof(requiredSprs) / sizeof(requiredSprs[0]));
static_assert(requiredCount == 63, "a character needs 63 common sprites");

// Both groups need index 0: (9000,0) and (0,0) match, (9000,1) and (0,1) do not.
bool isSpecial(const QSprite* s)
{
    // The portrait (9000,0) and the first standing frame (0,0) carry their
    // own palettes in a 1.01 file.
    return (s->itemGroup() == 9000 || s->itemGroup() == 0) && s->itemIndex() == 0;
}

// Any index within palette group 1 counts, and a sprite without a palette gives false.
bool hasCharacterPalette(const QSprite* s)
{
    return s->palette() && s->palette()->itemGroup() == 1;
}

} // namespace

void QSprites::checkErrors()
{
    QMessages& msgs = m_messages;
    if (sprites.isEmpty()) {
        // Nothing is checked without sprites, but messages about sprites that
        // are gone must not stay behind (the issues list would navigate to
        // them): publish an empty list once.
        if (msgs.size() > 0) {
            msgs.beginChange();
            msgs.endChange();
        }
        return;
    }

    msgs.beginChange();

    // An archive opened without a project is held to the rules for a character, the strictest case
    // here.
    const int type = m_project ? int(m_project->type()) : int(QProjectCharacter);
    const bool character = type == QProjectCharacter;
    const bool v101 = version == SFFVersion101;

    // Translated once per check, not once per message.
    const QString emptySprite = tr("Empty sprite!");
    const QString noPalette = tr("Indexed sprite without palette!");
    const QString badFormat = tr("Image format not supported for the current version (automatic "
                                 "conversion to 8bit will be made on save)!");
    const QString charPalette
        = tr("Sprite can't receive the group 1 (character) palette at his position!");
    // The markers may start at %2 because arg() fills the lowest number still left: the three
    // calls below put group, index and position into %2, %3 and %4 in that order.
    const QString spriteInUse = tr("The group %2, index %3 is already in use by sprite #%4!");

    // Runs parallel to requiredSprs: slot r belongs to row r. It must start all false, since the
    // loop only ever sets slots.
    bool found[requiredCount] = {};
    QHash<quint64, int> seen;
    seen.reserve(sprites.size());

    for (int i = 0; i < sprites.size(); ++i) {
        const QSprite* s = sprites.at(i);
        const QSpriteImageData* d = s->m_data;
        // An empty sprite is reported but not skipped, as its numbers still count for the
        // duplicate and required checks. The tests on the pixel format therefore ask for d again.
        if (!d)
            msgs.add(QMsgError, emptySprite, i, 0);
        if (d && d->info.format == QImage::Format_Indexed8 && !s->m_palette)
            msgs.add(QMsgError, noPalette, i, 0);
        if (version != SFFVersion201 && d && d->info.format != QImage::Format_Indexed8)
            msgs.add(QMsgError, badFormat, i, 0);
        // The first sprite has no predecessor to compare with, hence i >= 1, which also keeps at(i
        // - 1) in range.
        if (character && v101 && i >= 1 && hasCharacterPalette(s) && !isSpecial(s)) {
            // A 1.01 sprite takes the character palette only by continuing
            // the palette of the sprite before it.
            const QSprite* prev = sprites.at(i - 1);
            // Just the start of a wrong run is reported. If sprites 4 and 5 both use group 1 after
            // an ordinary sprite 3 with another palette, 4 is warned about, while 5 finds the
            // character palette on 4 and passes.
            if (!isSpecial(prev) && !hasCharacterPalette(prev))
                msgs.add(QMsgWarning, charPalette, i, 0);
        }
        // The callback gets a position counted from 0, and the message shows it counted from 1.
        reportDuplicate(seen, numberKey(s->m_group, s->m_index), i, [&](int j) {
            msgs.add(QMsgWarning, spriteInUse.arg(s->m_group).arg(s->m_index).arg(j + 1), i, 0);
        });
        // Skips the table search for sprites that cannot match. The bounds are the table's lowest
        // and highest group, so a row outside them would always be reported missing unless they
        // are widened too.
        if (character && s->m_group >= 5000 && s->m_group <= 5072) {
            for (int r = 0; r < requiredCount; ++r) {
                if (requiredSprs[r].group == s->m_group && requiredSprs[r].index == s->m_index)
                    found[r] = true;
            }
        }
    }

    if (character) {
        const QString missing = tr("Required sprite %1, %2 is missing!");
        for (int r = 0; r < requiredCount; ++r) {
            // There is no sprite to point at, so the position is -1.
            if (!found[r])
                msgs.add(QMsgError, missing.arg(requiredSprs[r].group).arg(requiredSprs[r].index),
                    -1, 0);
        }
    }

    const QString emptyPalette = tr("Empty palette!");
    const QString paletteInUse = tr("The group %2, index %3 is already in use by palette #%4!");
    const QList<QSpritePalette*>& pals = paletteList.palettes;
    // Sprites and palettes are numbered independently: sprite 1,1 and palette 1,1 may both exist,
    // so the sprite keys must go before the palettes are compared.
    seen.clear();
    for (int i = 0; i < pals.size(); ++i) {
        const QSpritePalette* p = pals.at(i);
        // The last argument is 1 for palette messages and 0 for sprite messages, telling which
        // list the position refers to.
        if (!p->m_colors)
            msgs.add(QMsgError, emptyPalette, i, 1);
        reportDuplicate(seen, numberKey(p->m_group, p->m_index), i, [&](int j) {
            msgs.add(QMsgWarning, paletteInUse.arg(p->m_group).arg(p->m_index).arg(j + 1), i, 1);
        });
    }

    msgs.endChange();
}

// The parameter hides the member of the same name: the test is for the version about to be
// written, not the one the archive has now.
bool QSprites::canSave(uint version) const
{
    // Boxes without parent: the archive knows no window.
    if (sprites.isEmpty()) {
        QPrompt::warning(nullptr, tr("Save SFF"),
            tr("You can't save an empty SFF because M.U.G.E.N. will not open it."), QPrompt::Ok);
        return false;
    }
    // Without indexed sprites nothing refers to a palette in 2.01. The same archive with an empty
    // palette list is refused for any other version.
    if (version == SFFVersion201 && !containsIndexed())
        return true;
    if (!paletteList.palettes.isEmpty())
        return true;
    QPrompt::warning(
        nullptr, tr("Save SFF"), tr("You can't save this SFF without palettes."), QPrompt::Ok);
    return false;
}

// True means the caller may go on. Any answer other than Yes keeps the changes, and No is the
// preselected button.
bool QSprites::canDiscard() const
{
    if (!modified)
        return true;
    return QPrompt::question(nullptr, tr("Discard changes"),
               tr("Do you really want to discard the changes made in the sprites and/or "
                  "palettes?"),
               QPrompt::Yes | QPrompt::No, QPrompt::No)
        == QPrompt::Yes;
}
