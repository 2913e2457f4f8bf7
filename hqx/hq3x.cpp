/*
 * Triples an image by running the shared magnifier with the hq3x rules.
 */
#include "hqx/hq3x.h"

#include "hqx/hq3x_table.h"

void HQ3X_Filter(unsigned char* src, unsigned char* dst, unsigned int width, unsigned int height,
    unsigned int dstBytesPerLine)
{
    hqx::magnify<3, hqx::hq3x::kRules>(src, dst, width, height, dstBytesPerLine);
}
