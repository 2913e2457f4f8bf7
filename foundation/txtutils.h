#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QTextCodec;

// The encodings the user can choose from, numbered from 0: index 0 is the
// system's locale encoding (shown as "System"), index i >= 1 is entry i - 1 of
// `codecs`. Documents store this index.
extern QList<QByteArray> codecs;

// Fills `codecs` with the toolkit's codec names, in its order, minus "System".
// Called once before any document is opened.
void initCodecs();

int codecCount();
QString codecName(int index);
// Position of the name in `codecs` plus 1 (exact bytes); 0 when absent.
int codecIndex(const char* name);

QByteArray stringToData(const QString& text, int index);

// The codec of the bytes: what the detector finds, else the encoding of the
// fallback index (when not 0), else the locale codec. Never null. Text whose
// only non-ASCII content is one double-byte character (possibly repeated)
// reads validly in several encodings: there a fallback index other than 0
// decides, and the detector's guess serves only without one.
QTextCodec* getCodec(const QByteArray& data, unsigned int fallback);

// Decodes with getCodec(data, fallback); `index`, when given, receives the
// index of the codec used.
QString stringFromData(const QByteArray& data, int fallback, int* index = nullptr);

// Natural order of file names: names that differ only in a trailing number
// (before an optional extension of letters) sort by that number.
void sortStrings(QStringList& list);
