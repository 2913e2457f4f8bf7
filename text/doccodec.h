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
// `text` with each lone surrogate (a kept byte) as U+FFFD, at the same
// positions: a regular expression matches nothing in text that is not valid
// UTF-16.
QString forPatterns(const QString& text);

// The byte-order mark of a UTF-8, UTF-16 or UTF-32 codec in its own byte
// order; empty for other codecs.
QByteArray mark(QTextCodec* codec);
// The codec named by the byte-order mark the data begins with, when `codec`
// is a Unicode one (a UTF-16 file detected as such is read in the order its
// mark gives); otherwise `codec`.
QTextCodec* codecOfMark(const QByteArray& data, QTextCodec* codec);

// The codec's byte-order mark is dropped from the text (it would hide a
// header on line 1) and reported through `bom`. Characters a text document
// takes for a block or frame break (U+2029, U+FDD0, U+FDD1) come as kept
// bytes.
QString decode(const QByteArray& data, QTextCodec* codec, bool* bom);

// Encodes `text`; kept bytes are written back when `keepBytes` is set. On a
// character the codec lacks (or a kept byte without `keepBytes`) nothing is
// returned, the result is false and `badPosition` gets its index in `text`.
bool encode(const QString& text, QTextCodec* codec, bool keepBytes, QByteArray* out,
    qsizetype* badPosition);

} // namespace DocCodec
