#pragma once

#include <QString>

class QAnimations;
class QSprites;

// Writes the animation at `row` of `animations` as an animated GIF: each
// frame's remapped sprite, mirrored as the frame says, with all axes on one
// point of a canvas just large enough for every frame. Frames whose sprite
// is missing are left out. False, with nothing written, when there is no such
// animation, the canvas would not fit a GIF's 16-bit size or the file cannot
// be written.
bool saveGIF(const QString& fileName, QAnimations* animations, QSprites* sprites, int row);
