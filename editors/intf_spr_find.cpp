// Finding sprites by their "group,index" text and renumbering the matches.

#include "editors/intf_spr.h"

#include "app/intf.h"
#include "foundation/prompt.h"
#include "mugen/spr.h"

#include <QMainWindow>
#include <QRegularExpression>

#include <optional>

namespace {

// The sprite's text matches the search: anywhere for an expression, whole
// for a fixed text. An expression that does not compile matches nothing.
class SpriteMatcher
{
public:
    SpriteMatcher(const QString& text, const QMap<QQuickFindOption, bool>& options)
        : fixed(text)
        , regExp(options.value(QFindRegExp, false))
        , expression(regExp ? text : QString())
    {
    }

    bool matches(const QSprite* s) const
    {
        const QString t = QStringLiteral("%1,%2").arg(s->itemGroup()).arg(s->itemIndex());
        if (!regExp)
            return t == fixed;
        return expression.isValid() && expression.match(t).hasMatch();
    }

private:
    QString fixed;
    bool regExp;
    QRegularExpression expression;
};

QRegularExpressionMatch replacementForm(const QString& dest)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})?(?:,\\s*(\\d{1,5}))?$"));
    return form.match(dest);
}

// Whether the replacement text names a number the archive cannot hold.
bool beyondArchive(const QString& dest)
{
    const QRegularExpressionMatch m = replacementForm(dest);
    return m.hasMatch()
        && (m.captured(1).toInt() > sffNumberMax || m.captured(2).toInt() > sffNumberMax);
}

// The new numbers the replacement text gives a sprite; none when the text
// is not of the form "group", ",index" or "group,index" (up to 5 digits each).
std::optional<QSubItem> replacement(const QString& dest, const QSprite* s)
{
    const QRegularExpressionMatch m = replacementForm(dest);
    if (!m.hasMatch())
        return std::nullopt;
    QSubItem item = s->subItem();
    if (m.capturedLength(1) > 0)
        item.group = m.captured(1).toInt();
    if (m.capturedLength(2) > 0)
        item.index = m.captured(2).toInt();
    return item;
}

int findFrom(const QSprites* sprites, int from, const SpriteMatcher& matcher, bool backward)
{
    const int count = sprites->count();
    if (backward) {
        for (int i = qMin(from - 1, count - 1); i >= 0; --i)
            if (matcher.matches(sprites->at(uint(i))))
                return i;
    } else {
        for (int i = qMax(from + 1, 0); i < count; ++i)
            if (matcher.matches(sprites->at(uint(i))))
                return i;
    }
    return -1;
}

} // namespace

int findSpr(QSprites* sprites, int from, const QString& text,
    const QMap<QQuickFindOption, bool>& options)
{
    if (!sprites)
        return -1;
    return findFrom(sprites, from, SpriteMatcher(text, options), options.value(QFindBackward, false));
}

void QSpritesEditor::find(const QString& text, const QMap<QQuickFindOption, bool>& options)
{
    if (!text.isEmpty() && sprites) {
        const SpriteMatcher matcher(text, options);
        const bool backward = options.value(QFindBackward, false);
        int pos = findFrom(sprites, sprites->index(), matcher, backward);
        // Circular: the whole archive again from the other end.
        if (pos < 0 && options.value(QFindCircular, false))
            pos = findFrom(sprites, backward ? sprites->count() : -1, matcher, backward);
        if (pos >= 0) {
            emit setSelPos(pos);
            return;
        }
    }
    QPrompt::information(intf->mainWindow(), QTranslationUnit::trText(431), tr("No sprite found!"),
        QPrompt::Ok);
}

void QSpritesEditor::replace(const QString& source, const QString& dest,
    const QMap<QQuickFindOption, bool>& options, bool all)
{
    if (!sprites)
        return;
    // Five digits reach 99999, past the 16 bits the archive keeps: such a
    // number is refused before anything is renumbered.
    if (beyondArchive(dest)) {
        QPrompt::warning(intf->mainWindow(), QTranslationUnit::trText(431),
            tr("A sprite's group and index go from 0 to %1.").arg(sffNumberMax));
        return;
    }
    const SpriteMatcher matcher(source, options);
    if (all) {
        // Collected first: a renumbered sprite may match again.
        QList<QSprite*> matched;
        for (int i = 0; i < sprites->count(); ++i)
            if (matcher.matches(sprites->at(uint(i))))
                matched << sprites->at(uint(i));
        {
            // One refresh and one check pass however many sprites are
            // renumbered, none when none is; each renumbering stays an undo
            // step of its own.
            std::optional<QSprites::ChangeBracket> bracket;
            for (QSprite* s : std::as_const(matched)) {
                if (const std::optional<QSubItem> item = replacement(dest, s)) {
                    if (!bracket)
                        bracket.emplace(sprites.data());
                    s->setItem(*item);
                }
            }
        }
        selPosChanged(sprites->index());
        return;
    }
    QSprite* s = sprites->at(uint(sprites->index()));
    if (s && matcher.matches(s))
        if (const std::optional<QSubItem> item = replacement(dest, s))
            s->setItem(*item);
    selPosChanged(sprites->index());
    find(source, options);
}
