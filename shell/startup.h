#pragma once

// The palette editor alone (`tarvaloom -ape`): no project, no controller, no
// main window, and nothing of the settings written. Returns the exit code.
int runPaletteEditorAlone();
