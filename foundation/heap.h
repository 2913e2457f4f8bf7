#pragma once

// Fixes the C library's heap thresholds for the rest of the process, once;
// later calls do nothing. Without it the thresholds move with whatever the
// process happened to free before: one process hands memory back to the
// system after each payload and faults it in again for the next, another
// keeps it, and the same file loads two to four times slower in the first.
// Fixed, blocks below 32 MB come from the heap and up to 64 MB of free heap
// stay with the process, the most the library itself would settle on after
// freeing a large block. Does nothing where the C library has no such
// thresholds.
void steadyHeap();
