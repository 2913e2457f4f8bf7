/*
 * Doubles an image by running the shared magnifier with the hq2x rules.
 */
#include "hqx/hq2x.h"

#include "hqx/hq2x_table.h"

void HQ2X_Filter(unsigned char* src, unsigned char* dst, unsigned int width, unsigned int height,
    unsigned int dstBytesPerLine)
{
    hqx::magnify<2, hqx::hq2x::kRules>(src, dst, width, height, dstBytesPerLine);
}
