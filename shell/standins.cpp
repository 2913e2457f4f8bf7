#include "shell/standins.h"

// A const array would be local to this file without the extern declaration that the included
// header gives.
const QStandInTraits standInEditorTraits[6] = {
    { QEditorDefinitions, "editor_def", "definitions", 3, QWorkspaceText, QProjectFileDef, 255,
        64 },
    { QEditorSprites, "editor_sff", "sprites", 7, QWorkspaceAnimSprite, QProjectFileSff, 255, 69 },
    { QEditorAnimations, "editor_air", "animations", 7, QWorkspaceAnimSprite, QProjectFileAir, 239,
        140 },
    { QEditorCommands, "editor_cmd", "commands", 15, QWorkspaceText, QProjectFileCmd, 2, 203 },
    { QEditorStates, "editor_st", "states", 11, QWorkspaceText, QProjectFileSt, 2, 208 },
    { QEditorSounds, "editor_snd", "sounds", 7, QWorkspaceAnimSprite, QProjectFileSnd, 2, 221 },
};
