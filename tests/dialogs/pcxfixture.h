#pragma once

#include <QByteArray>

// An 8-bit PCX of 4 x 2 whose file ends without the 256-colour palette:
// pixels 200 5 5 5 on both rows.
inline QByteArray pcxWithoutPalette()
{
    QByteArray h(128, 0);
    h[0] = 0x0A; // manufacturer
    h[1] = 5; // version
    h[2] = 1; // run-length encoded
    h[3] = 8; // bits per pixel
    h[8] = 3; // x max
    h[10] = 1; // y max
    h[12] = 72;
    h[14] = 72;
    h[65] = 1; // planes
    h[66] = 4; // bytes per line
    h[68] = 1;
    const QByteArray row = QByteArray::fromHex("C1C8050505");
    return h + row + row;
}
