/*
 * Checks that DocCodec brings back the exact bytes of a text it has decoded, even where the codec
 * cannot read them or would write them differently. Such bytes travel through the string as kept
 * bytes, which encode turns back into the originals. The table-driven test covers multi-byte
 * codecs, and a separate one covers damaged UTF-16.
 */
#include "text/doccodec.h"

#include <QTest>
#include <QTextCodec>

#include <algorithm>

class TestDocCodec : public QObject
{
    Q_OBJECT

private slots:
    // Decoded and encoded again, the bytes come back; the codes that do not
    // come back as themselves stay kept bytes, however well they read.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("keptBytes");
        const QByteArray big5 = QTextCodec::codecForName("Big5")->fromUnicode(
            QString::fromUtf8("這是一個中文註解。"));
        // The four two-byte codes after the sentence are all kept, giving 8; the sentence, space
        // and line end add none.
        QTest::newRow("Big5 twins")
            << QByteArray("Big5") << big5 + "\xA2\xCC\xA2\xCE \xF9\xFA\xA2\xA4\r\n"
            << 8;
        // Just 2 of the 4 code bytes are kept: the second code, which the row above also keeps,
        // while the first reads as a character.
        QTest::newRow("Big5 both of a pair")
            << QByteArray("Big5") << QByteArray("\xA4\x51\xA2\xCC\r\n") << 2;
        const QByteArray eucJp = QTextCodec::codecForName("EUC-JP")->fromUnicode(
            QString::fromUtf8("日本語のコメントです。"));
        QTest::newRow("EUC-JP codes it cannot write")
            << QByteArray("EUC-JP") << eucJp + "\x8E\xE0\xAD\xF0\xFC\xFB\r\n"
            << 6;
        QTest::newRow("Shift_JIS twins on a line of their own")
            << QByteArray("Shift_JIS") << QByteArray("\xED\x40\x87\x90\xFA\x5C\r\n") << 4;
        QTest::newRow("clean Shift_JIS")
            << QByteArray("Shift_JIS") << QByteArray("\x93\xFA\r\n") << 0;
    }

    void roundTrip()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, bytes);
        QFETCH(int, keptBytes);
        QTextCodec* c = QTextCodec::codecForName(codec);
        QVERIFY(c);
        const QString text = DocCodec::decode(bytes, c, nullptr);
        // Equal bytes alone would also result if everything were kept; the exact count rules that
        // out.
        QCOMPARE(int(std::count_if(text.begin(), text.end(), DocCodec::isKeptByte)), keptBytes);
        QByteArray out;
        QVERIFY(DocCodec::encode(text, c, true, &out, nullptr));
        QCOMPARE(out, bytes);
    }

    // A damaged unit in UTF-16 is kept; the lines after it read as before.
    void wideTextAfterDamage()
    {
        QTextCodec* utf16 = QTextCodec::codecForName("UTF-16LE");
        // The length is passed because the literal contains zero bytes, at which a plain C string
        // would end.
        const QByteArray bytes = QByteArray("[\0D\0]\0\n\0\x00\xD8\n\0n\0=\0\n\0", 18);
        const QString text = DocCodec::decode(bytes, utf16, nullptr);
        // The lone surrogate 0xD800 is stored as the bytes 00 D8, and each becomes 0xDC00 plus its
        // value: DC00 and DCD8.
        QCOMPARE(text, QString::fromUtf16(u"[D]\n\xDC00\xDCD8\nn=\n"));
        QByteArray out;
        QVERIFY(DocCodec::encode(text, utf16, true, &out, nullptr));
        QCOMPARE(out, bytes);
    }
};

QTEST_MAIN(TestDocCodec)
#include "tst_doccodec.moc"
