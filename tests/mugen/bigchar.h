#pragma once

// The generated large character of the benchmarks: its archive, animation
// and state texts.

#include "projfixture.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cmath>

namespace bigchar {

// An 8-bit PCX of w x h whose pixels vary like a drawing rather than repeat;
// values stay below 192, so each pixel is one literal byte.
inline QByteArray noisyPcx(int w, int h, quint32 seed, bool palette)
{
    sfffixture::Bytes b;
    b.u8(10).u8(5).u8(1).u8(8);
    b.u16(0).u16(0).u16(quint16(w - 1)).u16(quint16(h - 1));
    b.u16(0).u16(0).zeros(48).u8(0);
    b.u8(1).u16(quint16(w)).u16(1).zeros(58);
    QByteArray pixels(w * h, Qt::Uninitialized);
    quint32 x = seed;
    for (int i = 0; i < pixels.size(); ++i) {
        x = x * 1103515245u + 12345u;
        pixels[i] = char((i % w) / 4 + ((x >> 16) % 8) + (i / w) % 64);
    }
    b.raw(pixels).u8(12);
    if (palette)
        for (int i = 0; i < 256; ++i)
            b.u8(uchar(i)).u8(uchar(255 - i)).u8(uchar(i / 2));
    return b.data;
}

// A version 1.01 archive of `count` 100x100 sprites, the first with the
// palette, the others sharing it.
inline QByteArray bigArchive(int count)
{
    sfffixture::Bytes b;
    b.raw(sfffixture::fileHeader(0x01000100));
    b.u32(quint32(count / 10)).u32(quint32(count)).u32(512).u32(32).u8(0);
    b.padTo(512);
    for (int i = 0; i < count; ++i) {
        const QByteArray p = noisyPcx(100, 100, quint32(i + 1), i == 0);
        const quint32 next = quint32(b.size() + 32 + p.size());
        b.u32(i + 1 < count ? next : 0).u32(quint32(p.size())).s16(50).s16(90);
        b.u16(quint16(i / 10)).u16(quint16(i % 10)).u16(0).u8(i == 0 ? 0 : 1).zeros(13).raw(p);
    }
    return b.data;
}

inline QByteArray bigAir(int actions, int frames)
{
    QByteArray out;
    for (int a = 0; a < actions; ++a) {
        out += "; action " + QByteArray::number(a) + "\r\n[Begin Action " + QByteArray::number(a)
            + "]\r\nClsn2Default: 1\r\n Clsn2[0] = -10,0, 10,-60\r\n";
        for (int f = 0; f < frames; ++f)
            out += QByteArray::number(a / 10) + "," + QByteArray::number(f % 10) + ", 0,0, 4\r\n";
        out += "\r\n";
    }
    return out;
}

inline QByteArray bigCns(int states)
{
    QByteArray out = "[Data]\r\nlife = 1000\r\n\r\n";
    for (int s = 0; s < states; ++s) {
        const QByteArray n = QByteArray::number(s + 1000);
        out += "[Statedef " + n + "]\r\ntype = S\r\nmovetype = A\r\nphysics = S\r\nanim = " + n
            + "\r\nctrl = 0\r\n\r\n[State " + n + ", 1]\r\ntype = HitDef\r\ntrigger1 = AnimElem = 2"
            + "\r\nattr = S, NA\r\ndamage = 23, 0\r\nanimtype = Light\r\nguardflag = MA\r\n"
            + "pausetime = 12, 12\r\nsparkxy = -10, -76\r\n\r\n[State " + n + ", 2]\r\n"
            + "type = ChangeState\r\ntrigger1 = AnimTime = 0\r\nvalue = 0\r\nctrl = 1\r\n\r\n";
    }
    return out;
}

// Writes the large character into `d`: an SFF v1 of 3,000 sprites (about
// 30 MB), a 1 MB AIR, a 20 MB SND and 1 MB of CNS. Returns the DEF's path,
// empty when a file cannot be written.
inline QString writeBigCharacter(const QString& d)
{
    using namespace projfixture;
    bool ok = write(d + "/big.sff", bigArchive(3000));
    ok = ok && write(d + "/big.air", bigAir(2200, 28));
    ok = ok && write(d + "/big.cns", bigCns(1450) + bigCns(1450));
    QList<sndfixture::Sound> sounds;
    for (int i = 0; i < 800; ++i) {
        QByteArray w = sndfixture::wav(1, 22050, 16, 25000, QByteArray(), 1, i);
        for (int k = 44; k < w.size(); k += 2)
            w[k] = char(int(100 * std::sin(double(k) * 0.01 * (1 + i % 7))) & 0xff);
        sounds.append({ i / 10, i % 10, w });
    }
    ok = ok && write(d + "/big.snd", sndfixture::snd(sounds));
    ok = ok && write(d + "/big.cmd", cmdText());
    const QString def = d + "/big.def";
    ok = ok
        && write(def,
            crlf({ "[Info]", "name = \"Big\"", "mugenversion = 1.0", "[Files]", "cmd = big.cmd",
                "cns = big.cns", "sprite = big.sff", "anim = big.air", "sound = big.snd" }));
    return ok ? def : QString();
}

} // namespace bigchar
