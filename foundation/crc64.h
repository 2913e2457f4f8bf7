#pragma once

#include <QByteArray>
#include <QtGlobal>

// 64-bit content checksum of cached payloads: the reflected CRC with the
// Jones polynomial (0xAD93D23594C935A9), initial value all ones, no final XOR.
// crc64("123456789") is 0xCAA717168609F281; an empty input gives all ones.
quint64 crc64(const char* data, unsigned int length);

inline quint64 crc64(const QByteArray& data)
{
    return crc64(data.constData(), unsigned(data.size()));
}
