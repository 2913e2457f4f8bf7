#pragma once

#include <QString>
#include <QVector>

// Severity of a syntax message. The numbers are stored in the line records
// and compared by the editors, so they never change.
enum QSynMsgType : int {
    QSynMsgError = 0,
    QSynMsgDeprecated = 1, // listed as a warning in the project's messages
    QSynMsgWarning = 2,
};

// One syntax message of a line: the span start..end (end is the column just
// after the span) and its translated text.
struct QSynMsg {
    int type = QSynMsgError;
    int start = 0;
    int end = 0;
    QString text;
};
