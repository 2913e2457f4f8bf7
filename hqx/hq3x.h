#pragma once

// Enlarges a 32-bit ARGB image (0xAARRGGBB words, not premultiplied, rows of
// width words without gaps) three times in each direction with pixel-art edge
// smoothing. dst receives 3·width × 3·height words in rows dstBytesPerLine
// bytes apart (at least 3 × width × 4); every one of them is written. The
// source is left unchanged. Width or height 0 writes nothing.
void HQ3X_Filter(unsigned char* src, unsigned char* dst, unsigned int width, unsigned int height,
    unsigned int dstBytesPerLine);
