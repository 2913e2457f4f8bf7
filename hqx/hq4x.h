#pragma once

// Enlarges a 32-bit ARGB image (0xAARRGGBB words, not premultiplied, rows of
// width words without gaps) four times in each direction with pixel-art edge
// smoothing. dst receives 4·width × 4·height words in rows dstBytesPerLine
// bytes apart (at least 4 × width × 4); every one of them is written. The
// source is left unchanged. Width or height 0 writes nothing.
void HQ4X_Filter(unsigned char* src, unsigned char* dst, unsigned int width, unsigned int height,
    unsigned int dstBytesPerLine);
