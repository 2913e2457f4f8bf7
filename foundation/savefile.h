#pragma once

class QSaveFile;

// Commits a file written through QSaveFile only when every byte reached it;
// otherwise discards it, leaving the previous file as it was. QSaveFile
// alone checks only the writes it was handed: the last buffered bytes are
// written while it commits, and when that fails (a full disk, a file size
// limit) it still replaces the previous file with the truncated new one.
bool commitWhole(QSaveFile& file);
