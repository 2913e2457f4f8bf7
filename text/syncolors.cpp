/*
 * Keeps the shared highlighting formats and converts them to and from plain colour settings.
 * Weight and style live only in each format's font, so color() reads them from there and
 * setColor() builds that font afresh from the editor font. fromMap() runs a whole colour set
 * through setColor().
 */
#include "syncolors.h"

QSyntaxColors* synColors = nullptr;

namespace {

// Indexed by QSyntaxColorType, so the order must follow that enum; fromMap also looks colour sets
// up by these words.
const char* const Keys[QSyntaxColors::Count] = { "comment", "number", "string", "keyword", "block",
    "controller", "trigger", "const", "value" };

bool isBold(const QTextCharFormat& f)
{
    return f.fontWeight() == QFont::Bold;
}

bool isItalic(const QTextCharFormat& f)
{
    return f.fontItalic();
}

} // namespace

QSyntaxColors::QSyntaxColors()
    : font(QStringLiteral("Courier"), 10)
{
    font.setFixedPitch(true);
}

const char* QSyntaxColors::key(QSyntaxColorType t)
{
    return Keys[t];
}

QSyntaxColor QSyntaxColors::color(QSyntaxColorType t) const
{
    const QTextCharFormat& f = formats[t];
    return QSyntaxColor { f.foreground().color(), isBold(f), isItalic(f) };
}

bool QSyntaxColors::setColor(QSyntaxColorType t, const QSyntaxColor& c)
{
    QTextCharFormat& f = formats[t];
    // Compared before the writes below, because f refers to the stored format itself.
    const bool changed = c.color != f.foreground().color() || c.bold != isBold(f)
        || c.italic != isItalic(f);
    f.setForeground(QBrush(c.color));
    QFont g = font;
    g.setWeight(c.bold ? QFont::Bold : QFont::Normal);
    g.setItalic(c.italic);
    f.setFont(g);
    return changed;
}

void QSyntaxColors::setFont(const QFont& f, bool all)
{
    font = f;
    if (!all)
        return;
    for (QTextCharFormat& format : formats) {
        QFont g = f;
        g.setWeight(QFont::Weight(format.fontWeight()));
        g.setItalic(format.fontItalic());
        format.setFont(g);
    }
}

bool QSyntaxColors::fromMap(QMap<QString, QSyntaxColor>& map)
{
    bool changed = false;
    for (int t = 0; t < Count; ++t) {
        const QString name = QString::fromLatin1(Keys[t]);
        auto it = map.find(name);
        if (it == map.end())
            it = map.insert(name, QSyntaxColor());
        // The |= does not short-circuit, so the later formats are still rewritten once one has
        // changed.
        changed |= setColor(QSyntaxColorType(t), it.value());
    }
    return changed;
}
