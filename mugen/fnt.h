#pragma once

#include <QDataStream>
#include <QString>
#include <QtGlobal>

class QSprites;
class QSyntaxTextEditor;

// The first 64 bytes of an old bitmap font (FNT version 1): a PCX picture of
// every glyph and a small text that says where each glyph lies in it.
struct QFNTHeader {
    char signature[12] = {}; // "ElecbyteFnt" and a zero byte
    quint32 version = 0; // read, never compared
    quint32 pcxOffset = 0;
    quint32 pcxSize = 0;
    quint32 textOffset = 0;
    quint32 textSize = 0;
    char comment[32] = {};

    static constexpr int Size = 64;
    // All twelve bytes are compared, the closing zero included.
    bool hasSignature() const;
};

// Reads the record field by field; the caller sets the stream little endian.
QDataStream& operator>>(QDataStream& s, QFNTHeader& h);

// Imports an old bitmap font as the editable form: `text` gets the font
// definition (its whole content replaced) and `sprites` the palettes and one
// sprite per mapped character, appended to what it holds, with no undo
// recorded. False, with nothing changed, when the file cannot be read or is no
// such font; anything damaged after the signature imports as far as it goes.
bool loadFont(const QString& fileName, QSyntaxTextEditor* text, QSprites* sprites);
