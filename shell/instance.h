#pragma once

#include <QSharedMemory>
#include <QString>

// The single-instance token: a 1-byte shared segment whose creator is the
// first instance. Its key is derived from the user's runtime folder, so each
// user (and each test with its own runtime folder) has an instance of their
// own.
class QInstanceToken
{
public:
    QInstanceToken();
    // Whether this process created the segment.
    bool isFirst() const { return first; }

private:
    QSharedMemory memory;
    bool first = false;
};

// Adds `path` (made absolute: the first instance has another working folder)
// to the hand-off file; false when the file cannot be written.
bool handOver(const QString& path);

// Empties the hand-off file (the first instance at start).
void clearHandOff();

// What a start given one existing file does with it.
enum class QFileStart {
    // A later instance: the first one opens the file, and this start ends.
    End,
    // The first instance: its window reads the file back from the hand-off.
    Start,
    // Nobody took the file: this start runs a window of its own, which opens it.
    StartAndOpen,
};

// Offers `path` to the hand-off (`first`: whether this start holds the
// token) and says how the start goes on.
QFileStart handOverFile(const QString& path, bool first);
