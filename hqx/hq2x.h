#pragma once

// Enlarges a 32-bit ARGB image (0xAARRGGBB words, not premultiplied, rows of
// width words without gaps) twice in each direction with pixel-art edge
// smoothing. dst receives 2·width × 2·height words in rows dstBytesPerLine
// bytes apart (at least 2 × width × 4); every one of them is written. The
// source is left unchanged. Width or height 0 writes nothing.
void HQ2X_Filter(unsigned char* src, unsigned char* dst, unsigned int width, unsigned int height,
    unsigned int dstBytesPerLine);
