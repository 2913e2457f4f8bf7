/*
 * Runs the shared source walk with the compile-time table of sixteen-rule patterns.
 */
#include "hqx/hq4x.h"

#include "hqx/hq4x_table.h"

void HQ4X_Filter(unsigned char* src, unsigned char* dst, unsigned int width, unsigned int height,
    unsigned int dstBytesPerLine)
{
    hqx::magnify<4, hqx::hq4x::kRules>(src, dst, width, height, dstBytesPerLine);
}
