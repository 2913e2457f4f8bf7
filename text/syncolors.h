#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>
#include <QTextCharFormat>

// Index of a highlighting format.
enum QSyntaxColorType : int {
    QSyntaxColorComment = 0,
    QSyntaxColorNumber = 1,
    QSyntaxColorString = 2,
    QSyntaxColorKeyword = 3,
    QSyntaxColorBlock = 4, // section headers
    QSyntaxColorController = 5,
    QSyntaxColorTrigger = 6,
    QSyntaxColorConst = 7,
    QSyntaxColorValue = 8,
};

// One colour setting of a colour set.
struct QSyntaxColor {
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
};

// The nine highlighting formats and the editor font, shared by every
// processor so that highlighting never builds formats. Every format's font is
// the editor font with the format's own weight and style.
class QSyntaxColors
{
public:
    static constexpr int Count = 9;

    QSyntaxColors();

    QSyntaxColor color(QSyntaxColorType t) const;
    // Always rewrites the format (so it takes the current editor font); the
    // result only says whether colour, weight or style differ from before.
    bool setColor(QSyntaxColorType t, const QSyntaxColor& c);
    // With `all`, every format takes the font at once, keeping its weight and
    // style; otherwise the formats take it at their next setColor.
    void setFont(const QFont& f, bool all);
    // Applies the nine entries of a colour set by their keys; a missing key is
    // added to the caller's map with the default colour. True when any format
    // changed.
    bool fromMap(QMap<QString, QSyntaxColor>& map);

    static const char* key(QSyntaxColorType t);

    QTextCharFormat formats[Count];
    QFont font;
};

// Created at start-up before the main window, never replaced; null until then.
extern QSyntaxColors* synColors;
