#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

// Decoding and encoding of document text that gives back the bytes it was
// read from. A byte the codec cannot decode (a Korean word in a Shift-JIS
// file, a damaged pair) becomes the lone surrogate U+DC00 + byte and is
// written back as that byte, so a file opened and saved without an edit is
// byte-identical and an edit elsewhere leaves such bytes alone.
namespace DocCodec {

bool isKeptByte(QChar c);
bool hasLoneSurrogate(const QString& text);

// A UTF-8 byte-order mark is dropped from the text (it would hide a header
// on line 1) and reported through `bom`. Characters a text document takes
// for a block or frame break (U+2029, U+FDD0, U+FDD1) come as kept bytes.
QString decode(const QByteArray& data, QTextCodec* codec, bool* bom);

// Encodes `text`; kept bytes are written back when `keepBytes` is set. On a
// character the codec lacks (or a kept byte without `keepBytes`) nothing is
// returned, the result is false and `badPosition` gets its index in `text`.
bool encode(const QString& text, QTextCodec* codec, bool keepBytes, QByteArray* out,
    qsizetype* badPosition);

} // namespace DocCodec
