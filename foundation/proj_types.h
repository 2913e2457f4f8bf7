#pragma once

// The kind of a project document. Message rows are formatted by it, and every
// document passes its own kind to its project-file base.
enum QProjectFileType : int {
    QProjectFileDef = 0, // definitions (DEF)
    QProjectFileSff = 1, // sprites (SFF)
    QProjectFileAir = 2, // animations (AIR)
    QProjectFileCmd = 3, // commands (CMD)
    QProjectFileSt = 4, // one state file (CNS or ST)
    QProjectFileSnd = 5, // sounds (SND)
    QProjectFileNone = 6, // none of the above (the script host's messages)
};

// The kind of a project, a bit value held by its definitions document.
enum QProjectType : int {
    QProjectCharacter = 2,
    QProjectStoryboard = 4,
    QProjectStage = 8,
    QProjectFont = 16,
    QProjectSystem = 32, // system screen
    QProjectFight = 64, // fight screen
};
