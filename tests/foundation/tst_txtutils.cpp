/*
 * Checks how the text encoding of engine files is guessed, together with the codec list, the
 * saving of text by codec index and the sorting of names that contain numbers. Index 0 stands for
 * the system codec and the entries of codecs follow from 1; initCodecs fills that list before the
 * other tests run. The detection tests pass bytes and an optional fallback to getCodec and compare
 * the codec it picks, while stringFromData and stringToData are checked for the same choice and
 * for a round trip without loss. The last tests cover fallback indexes out of range and the sort
 * order.
 */
#include "corpus.h"
#include "foundation/txtutils.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTextCodec>
#include <QTranslator>
#include <QtEndian>

namespace {

// A state block as engine files have it: plain ASCII around the comments.
const char* const stateBlock = "[Statedef 200]\r\n"
                               "type = S\r\n"
                               "movetype = A\r\n"
                               "physics = S\r\n"
                               "anim = 200\r\n"
                               "ctrl = 0\r\n"
                               "velset = 0,0\r\n"
                               "\r\n"
                               "[State 200, 1]\r\n"
                               "type = PlaySnd\r\n"
                               "trigger1 = Time = 1\r\n"
                               "value = 0, 0\r\n"
                               "\r\n"
                               "[State 200, 2]\r\n"
                               "type = ChangeState\r\n"
                               "trigger1 = AnimTime = 0\r\n"
                               "value = 0\r\n"
                               "ctrl = 1\r\n";

// The block after the comment is plain ASCII, so the comment is the only place where evidence of
// the encoding can come from. The test words are therefore judged in the middle of much neutral
// text.
QString fileWithComment(const QString& comment)
{
    return QStringLiteral("; ") + comment + QStringLiteral("\r\n")
        + QString::fromLatin1(stateBlock);
}

// Builds the test bytes with Qt's codec, so the words can stand readable in the source. In a debug
// build a codec that Qt lacks stops at the assert rather than at the call on a null pointer.
QByteArray encode(const char* codecName, const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    Q_ASSERT(codec);
    return codec->fromUnicode(text);
}

class FakeTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // The name of index 0 has to be looked up in the context QObject; under another context it
        // would stay "System" and the test would fail.
        if (QByteArray(context) == "QObject" && QByteArray(source) == "System")
            return QStringLiteral("Sistema");
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class TestTxtUtils : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void codecList();
    void systemNameIsTranslated();
    void encodeByIndex();
    void detection_data();
    void detection();
    void westernTextStaysSingleByte_data();
    void westernTextStaysSingleByte();
    void evidenceOverTheWholeText_data();
    void evidenceOverTheWholeText();
    void realFiles_data();
    void realFiles();
    void detectedIndexAndRoundTrip();
    void fallbackAboveListCountsAsZero();
    void sortStrings_data();
    void sortStrings();
    void equalKeysKeepBothEntries();
};

// QTest calls this before the other test functions, which rely on the filled list. If the check
// fails here, QTest does not run them.
void TestTxtUtils::initTestCase()
{
    initCodecs();
    QVERIFY(codecs.size() > 10);
}

void TestTxtUtils::codecList()
{
    // One more than the list, because the system codec at index 0 is not an entry. Index i
    // therefore means codecs.at(i - 1), and index 1 is the first entry.
    QCOMPARE(codecCount(), int(codecs.size()) + 1);
    QCOMPARE(codecName(0), QString("System"));
    QCOMPARE(codecIndex("System"), 0);
    QVERIFY(!codecs.contains("System"));
    // An unknown name and a null pointer both give 0, the index of the system codec, so a caller
    // cannot tell these cases apart by the result.
    QCOMPARE(codecIndex("no-such-encoding"), 0);
    QCOMPARE(codecIndex(nullptr), 0);
    for (const char* name : { "UTF-8", "windows-1252", "Shift_JIS", "windows-949" }) {
        const int index = codecIndex(name);
        // Must come before the lookup below: with index 0, codecs.at(index - 1) would be out of
        // range.
        QVERIFY2(index > 0, name);
        QCOMPARE(codecName(index), QString(name));
        QCOMPARE(codecs.at(index - 1), QByteArray(name));
    }
    // Exact comparison: another spelling of a known codec is not in the list
    // under that spelling.
    QCOMPARE(codecIndex("utf-8"), 0);
    // The largest valid index is codecCount() - 1. A number past either end gives an empty name.
    QCOMPARE(codecName(codecCount()), QString());
    QCOMPARE(codecName(-1), QString());
}

void TestTxtUtils::systemNameIsTranslated()
{
    FakeTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The name is translated at the time of the call, so it follows the translator when that is
    // installed and when it is removed.
    QCOMPARE(codecName(0), QString("Sistema"));
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(codecName(0), QString("System"));
}

void TestTxtUtils::encodeByIndex()
{
    const QString text = QString::fromUtf8("立ち");
    // The expected bytes are written out, so a mistake in choosing the codec cannot cancel itself
    // out. The two characters take two bytes each.
    QCOMPARE(stringToData(text, codecIndex("Shift_JIS")), QByteArray("\x97\xA7\x82\xBF"));
    QCOMPARE(stringToData(QString::fromUtf8("é"), codecIndex("windows-1252")), QByteArray("\xE9"));
    // Index 0 encodes with the locale codec of the machine. The expected bytes are computed here
    // because they differ from one system to another.
    QCOMPARE(stringToData(text, 0), QTextCodec::codecForLocale()->fromUnicode(text));
}

void TestTxtUtils::detection_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("fallback"); // codec name, empty for index 0
    QTest::addColumn<QByteArray>("expectedCodec"); // empty: only the text is checked
    QTest::addColumn<QString>("expectedText");

    const QByteArray none;
    // Asked for at run time, so the rows that expect the locale codec do not depend on the
    // settings of one machine.
    const QByteArray locale = QTextCodec::codecForLocale()->name();

    // Twenty lines of mixed scripts give plenty of multi-byte sequences to judge by, in contrast
    // to the single accented letter of the next row.
    QString longUtf8;
    for (int i = 0; i < 20; ++i)
        longUtf8 += QString::fromUtf8("; 立ち弱パンチ — Привет, café\r\n");
    QTest::newRow("few hundred bytes of UTF-8")
        << longUtf8.toUtf8() << none << QByteArray("UTF-8") << longUtf8;

    // The é is the one non-ASCII character, C3 A9 in UTF-8. Both bytes are also printable in
    // windows-1252, so the row shows that valid UTF-8 wins over a Western fallback.
    const QString cafe = fileWithComment(QString::fromUtf8("café"));
    QTest::newRow("short UTF-8 comment")
        << cafe.toUtf8() << QByteArray("windows-1252") << QByteArray("UTF-8") << cafe;

    // Too few characters for the statistical detector on its own.
    for (const char* word :
        { "立", "立ち", "立ち弱パン", "立ち弱パンチ", "しゃがみ強キック攻撃" }) {
        // The words grow from one character to ten, so the guess is tested with two bytes of
        // evidence as well as with twenty.
        const QString text = fileWithComment(QString::fromUtf8(word));
        QTest::addRow("Shift-JIS comment %s", word)
            << encode("Shift_JIS", text) << none << QByteArray("Shift_JIS") << text;
    }
    // Half-width katakana are single bytes in Shift-JIS, so this comment holds no double-byte pair
    // to go by.
    const QString halfwidth = fileWithComment(QString::fromUtf8("ｱｯﾊﾟｰ"));
    QTest::newRow("half-width katakana comment")
        << encode("Shift_JIS", halfwidth) << none << QByteArray("Shift_JIS") << halfwidth;

    for (const char* word : { "서", "서서 약", "서서 약펀치", "앉아서 강발차기 공격 입니다" }) {
        // Again from a single syllable up to a sentence. The codec is requested as windows-949
        // because detection() compares the name that the codec itself reports.
        const QString text = fileWithComment(QString::fromUtf8(word));
        QTest::addRow("Korean comment %s", word)
            << encode("windows-949", text) << none << QByteArray("windows-949") << text;
    }

    // Western text must not be taken for Japanese or Korean.
    for (const char* words : { "golpe más fuerte, acción", "ataque de perna (ação)",
             "it’s the “strong” kick", "coup de pied très fort" }) {
        // The expected codec is left empty because single-byte encodings share many codes: é is E9
        // in more than one of them. What counts is that the text comes out right.
        const QString text = fileWithComment(QString::fromUtf8(words));
        QTest::addRow("Western comment %s", words)
            << encode("windows-1252", text) << none << QByteArray() << text;
    }

    // Pure ASCII holds no evidence for one of the listed encodings over another. The fallback is
    // taken as it is, and index 0 leads to the locale codec.
    const QByteArray ascii(stateBlock);
    QTest::newRow("ASCII takes the fallback")
        << ascii << QByteArray("windows-1252") << QByteArray("windows-1252")
        << QString::fromLatin1(stateBlock);
    QTest::newRow("ASCII without fallback takes the locale codec")
        << ascii << none << locale << QString::fromLatin1(stateBlock);
    // Empty data takes the same way as ASCII: a codec is still returned, not null, and the text is
    // empty.
    QTest::newRow("empty without fallback") << QByteArray() << none << locale << QString();
}

void TestTxtUtils::detection()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, fallback);
    QFETCH(QByteArray, expectedCodec);
    QFETCH(QString, expectedText);

    // codecIndex gives 0 for a name it does not know, so a misspelt fallback in a row would
    // quietly test the case without a fallback.
    const unsigned int fallbackIndex = fallback.isEmpty() ? 0 : unsigned(codecIndex(fallback));
    QTextCodec* codec = getCodec(data, fallbackIndex);
    QVERIFY(codec);
    if (!expectedCodec.isEmpty())
        QCOMPARE(codec->name(), expectedCodec);
    QCOMPARE(codec->toUnicode(data), expectedText);
    // stringFromData has to come to the same choice as getCodec for the same bytes and index, or a
    // file would be shown in another encoding than the one detected.
    QCOMPARE(stringFromData(data, int(fallbackIndex)), expectedText);
}

void TestTxtUtils::westernTextStaysSingleByte_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("fallback");

    // windows-1252 text whose one non-ASCII byte and the letter after it
    // form a valid Shift-JIS pair (9C 75, 97 4E).
    const QByteArray oeuvre("; \x9Cuvre originale\r\n"
                            "[State 200, 1]\r\n"
                            "type = PlaySnd\r\n");
    const QByteArray note("; \x97Note: from the author\r\n"
                          "[State 200, 1]\r\n"
                          "type = PlaySnd\r\n");
    // The expected answer is the same for no fallback, a Western one and a Japanese one. Even when
    // Shift_JIS is the fallback, one pair that happens to be valid must not win.
    for (const char* fallback : { "", "windows-1252", "Shift_JIS" }) {
        QTest::addRow("oeuvre, fallback '%s'", fallback) << oeuvre << QByteArray(fallback);
        QTest::addRow("note, fallback '%s'", fallback) << note << QByteArray(fallback);
    }
}

void TestTxtUtils::westernTextStaysSingleByte()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, fallback);

    // -1 is not a valid index, so the name check below fails if stringFromData stores nothing.
    int index = -1;
    const QString text
        = stringFromData(data, fallback.isEmpty() ? 0 : codecIndex(fallback), &index);
    QCOMPARE(codecName(index), QString("windows-1252"));
    // Opening a file and saving it unchanged must give back the same bytes.
    QCOMPARE(stringToData(text, index), data);
    // Text typed later is saved in the same encoding, without loss.
    QCOMPARE(stringToData(text + QString::fromUtf8("café résumé"), index),
        data + QByteArray("caf\xE9 r\xE9sum\xE9"));
}

// Small files as editors save them, built with iconv from the texts in the
// comments.
void TestTxtUtils::evidenceOverTheWholeText_data()
{
    // A literal ends at its first zero byte unless a length is given. The UTF-16 row therefore
    // passes 14: two bytes of mark and six units of two bytes.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("fallback"); // codec name, empty for index 0
    QTest::addColumn<QByteArray>("expectedCodec");

    const QByteArray none;
    // Used as a fallback to show which rows have evidence enough to overrule it, and as the
    // expected answer where they have not.
    const QByteArray western("windows-1252");

    // Japanese whose pairs follow ASCII letters or have a letter as second
    // byte; a Western fallback must not win over them.
    const QList<std::pair<const char*, QByteArray>> latinLooking {
        { "1P or 2P", // ; １Ｐor２Ｐ
            "; \x82P\x82oor\x82Q\x82o\r\n"
            "trigger1 = TeamSide = 1\r\n" },
        { "throw (BH)", // ; 投げ（BH）
            "; \x93\x8A\x82\xB0\x81iBH\x81j\r\n"
            "[State 800, 1]\r\n" },
        { "skd hit", // ; skdヒット
            "; skd\x83q\x83"
            "b\x83g\r\n"
            "trigger1 = MoveHit\r\n" },
        { "MAX gauge", // ; MAXゲージ
            "; MAX\x83Q\x81[\x83W\r\n"
            "trigger1 = Power >= 3000\r\n" },
        { "bracketed label", // ; 「Label」
            "; \x81uLabel\x81v\r\n"
            "[State 0, 1]\r\n" },
        { "hyakki", // ; 百鬼: the S of the first pair is no ASCII letter
            "; \x95S\x8BS\r\n"
            "[Statedef 3000]\r\n" },
    };
    // Six texts with two fallbacks give twelve rows. A literal is split where a letter that is
    // also a hex digit follows an escape: "\x83b" would be read as one longer escape, not as the
    // byte 83 and the letter b.
    for (const auto& [name, bytes] : latinLooking) {
        QTest::addRow("%s", name) << bytes << none << QByteArray("Shift_JIS");
        QTest::addRow("%s, Western fallback", name) << bytes << western << QByteArray("Shift_JIS");
    }

    // Short Japanese files with one foreign word or damaged pair: too little
    // text for the statistical detector, and not valid Shift-JIS throughout.
    QTest::newRow(
        "Korean name in a Japanese file") // ; 作者: 팔지오 (name in windows-949) / ; 立ち弱パンチ
        << QByteArray("; \x8D\xEC\x8E\xD2: \xC6\xC8\xC1\xF6\xBF\xC0\r\n"
                      "; \x97\xA7\x82\xBF\x8E\xE3\x83p\x83\x93\x83`\r\n"
                      "[State 200, 1]\r\n")
        << none << QByteArray("Shift_JIS");
    // Both lines hold four double-byte characters, so the amounts are even and the row expects the
    // line of kana to decide.
    QTest::newRow("Chinese line in a Japanese file") // ; しゃがみ / ; 透明渐变 (GBK)
        << QByteArray("; \x82\xB5\x82\xE1\x82\xAA\x82\xDD\r\n"
                      "; \xCD\xB8\xC3\xF7\xBD\xA5\xB1\xE4\r\n"
                      "[State 200, 1]\r\n")
        << none << QByteArray("Shift_JIS");
    // The second byte of a Shift-JIS pair is 40 or higher, so 81 followed by ? (3F) is no pair.
    // One such error must not rule the encoding out and let the Western fallback win.
    QTest::newRow(
        "Japanese with a damaged pair") // ; ステート, the second byte of ー lost to ? / ; 投げ
        << QByteArray("; \x83X\x83"
                      "e\x81?\x83g\r\n"
                      "; \x93\x8A\x82\xB0\r\n"
                      "[State 200, 1]\r\n")
        << western << QByteArray("Shift_JIS");

    // Kana typed on Korean Windows (rows AA and AB), plus one Shift-JIS line.
    QTest::newRow("Japanese in windows-949") // 　バウンド　やられ / キャンセルのタイミング / 発動
        << QByteArray(
               "; \xA1\xA1\xAB\xD0\xAB\xA6\xAB\xF3\xAB\xC9\xA1\xA1\xAA\xE4\xAA\xE9\xAA\xEC\r\n"
               "; \xAB\xAD\xAB\xE3\xAB\xF3\xAB\xBB\xAB\xEB\xAA\xCE\xAB\xBF\xAB\xA4\xAB\xDF\xAB\xF3"
               "\xAB\xB0\r\n"
               "; \x94\xAD\x93\xAE\r\n"
               "[State 5050, 1]\r\n")
        << none << QByteArray("windows-949");
    // Eleven Korean syllables stand against two kanji, and the larger part decides. The line in
    // the other encoding must not send the whole file to the fallback.
    QTest::newRow("Korean with a Japanese line") // 점프 공격 / 앉아서 강발차기 / 発動
        << QByteArray("; \xC1\xA1\xC7\xC1 \xB0\xF8\xB0\xDD\r\n"
                      "; \xBE\xC9\xBE\xC6\xBC\xAD \xB0\xAD\xB9\xDF\xC2\xF7\xB1\xE2\r\n"
                      "; \x94\xAD\x93\xAE\r\n"
                      "[State 200, 1]\r\n")
        << western << QByteArray("windows-949");
    // Eleven characters are enough to overrule the Western fallback, unlike the rows below with a
    // single character.
    QTest::newRow("Chinese") // 跳跃系统相关 / 红色小明火
        << QByteArray("; \xCC\xF8\xD4\xBE\xCF\xB5\xCD\xB3\xCF\xE0\xB9\xD8\r\n"
                      "; \xBA\xEC\xC9\xAB\xD0\xA1\xC3\xF7\xBB\xF0\r\n"
                      "[State 1000, 1]\r\n")
        << western << QByteArray("GBK");

    // One double-byte character, even repeated, reads validly in several
    // encodings: a chosen fallback decides, the best guess serves without one.
    const QByteArray tachi("; \x97\xA7\r\n[State 200, 1]\r\n"); // 立
    // A double-byte character like the one above, but Korean, so that the rule for a single
    // character is not tested with Japanese alone.
    const QByteArray seo("; \xBC\xAD\r\n[State 200, 1]\r\n"); // 서
    // The same character twice counts as one piece of evidence. The literals are split so that the
    // digits 1 and 2 are not read as part of the escape before them.
    const QByteArray shin("st5 = \xD0\xC2"
                          "1.cns\r\nst6 = \xD0\xC2"
                          "2.cns\r\n"); // 新 in GBK
    // In windows-1252 the bytes 97 A7 are a dash and a section sign, so they are valid text there
    // too. This row and the next pass the same data and differ in the fallback alone, and the
    // answer changes with it.
    QTest::newRow("one kanji, Western fallback") << tachi << western << western;
    QTest::newRow("one kanji, Korean fallback")
        << tachi << QByteArray("windows-949") << QByteArray("windows-949");
    QTest::newRow("one syllable, Western fallback") << seo << western << western;
    // Without a fallback the guess stands as GBK; the next row has the same bytes and ends up with
    // the Korean fallback.
    QTest::newRow("one hanzi twice") << shin << none << QByteArray("GBK");
    QTest::newRow("one hanzi twice, Korean fallback")
        << shin << QByteArray("windows-949") << QByteArray("windows-949");

    // Byte-order marks of UTF-16 go first.
    QTest::newRow("UTF-16 with byte-order mark") // ; 立ち
        << QByteArray("\xFF\xFE;\0 \0\xCB\x7A\x61\x30\r\0\n\0", 14) << western
        << QByteArray("UTF-16");

    // Other single-byte encodings are still told apart.
    QTest::newRow("Russian") // Сильный удар ногой, очень быстрый
        << QByteArray("; \xD1\xE8\xEB\xFC\xED\xFB\xE9 \xF3\xE4\xE0\xF0 \xED\xEE\xE3\xEE\xE9, "
                      "\xEE\xF7\xE5\xED\xFC "
                      "\xE1\xFB\xF1\xF2\xF0\xFB\xE9\r\n"
                      "[State 200, 1]\r\n")
        << none << QByteArray("windows-1251");
}

void TestTxtUtils::evidenceOverTheWholeText()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, fallback);
    QFETCH(QByteArray, expectedCodec);

    const unsigned int fallbackIndex = fallback.isEmpty() ? 0 : unsigned(codecIndex(fallback));
    // The codec is compared and not the text, because rows that mix two encodings have no single
    // decoding that is right throughout.
    QCOMPARE(getCodec(data, fallbackIndex)->name(), expectedCodec);
}

namespace {

// The text block of a bitmap font: its offset and size are at bytes 24 and 28.
QByteArray fontText(const QByteArray& file)
{
    // The two fields take up bytes 24 to 31, so a shorter file cannot hold them. It yields an
    // empty block instead of a read past the end.
    if (file.size() < 32)
        return QByteArray();
    // The fields are stored with the low byte first; reading them this way gives the same number
    // on a machine of either byte order.
    const quint32 offset = qFromLittleEndian<quint32>(file.constData() + 24);
    const quint32 size = qFromLittleEndian<quint32>(file.constData() + 28);
    // If the size reaches past the end of the file, mid cuts the block off there.
    return file.mid(offset, size);
}

} // namespace

void TestTxtUtils::realFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("expectedCodec");
    // Only one double-byte character (possibly repeated): a fallback decides.
    QTest::addColumn<bool>("oneCharacter");

    // The path is both the row name and the test value. Some callers pass a pointer from
    // qPrintable that lasts until the end of their statement, which is enough because newRow and
    // fromUtf8 make copies.
    const auto add = [](const char* path, const char* codec, bool oneCharacter = false) {
        QTest::newRow(path) << QString::fromUtf8(path) << QByteArray(codec) << oneCharacter;
    };
    const char* const sjis = "Shift_JIS";
    const char* const korean = "windows-949";
    const char* const gbk = "GBK";

    // Chinese content, mixed with Japanese lines in several files: each file
    // is named after what most of its non-ASCII text is written in.
    add("public2/ashkusa-kof-h/chars/K9999/K49-3.cns", gbk);
    add("public2/ashkusa-kof-h/chars/K9999/K49-C.cns", sjis); // 80% Japanese comments
    add("public2/ashkusa-kof-h/chars/K9999/K49-H.cns", gbk);
    add("public2/ashkusa-kof-h/chars/K9999/K49-H2.cns", sjis); // 60% Japanese comments
    add("public2/ashkusa-kof-h/chars/K9999/K49-S.cns", sjis);
    add("public2/ashkusa-kof-h/chars/K9999/k9999.air", gbk);
    add("public2/ashkusa-kof-h/chars/K9999/k9999.cmd",
        sjis); // Japanese comments, a few GBK command names
    add("public2/ashkusa-kof-h/chars/K9999/k9999.def", gbk, true);
    add("public2/ashkusa-kof-h/chars/K9999/\xE6\x96\xB0"
        "1.cns",
        gbk);
    add("public2/ashkusa-kof-h/chars/K9999/\xE6\x96\xB0"
        "2.cns",
        gbk);
    add("public2/ashkusa-kof-h/data/fight.def", "UTF-8");
    add("public2/ashkusa-kof-h/data/fightfx.air", gbk);
    add("public2/ashkusa-kof-h/data/select.def", gbk);
    add("public2/ashkusa-kof-h/data/system.def", gbk);
    add("public2/ashkusa-kof-h/stages/Forest Mansion.def", "UTF-8");

    add("public2/calebe94-woiemugen/chars/DC/Nightwing/Nightwing.def", "windows-1252");
    add("public2/calebe94-woiemugen/chars/DC/Nightwing/README.txt", "windows-1252");
    add("public2/calebe94-woiemugen/chars/DC/Nightwing/nightwing.cmd", sjis);
    add("public2/godot-mugen-goro/data/chars/GORO/Fatality.st", "windows-1252");
    add("public2/godot-mugen-goro/data/chars/GORO/Pit.st", "windows-1252");

    // These files share one folder and one expected codec, so an entry needs no more than the rest
    // of its path.
    for (const char* path :
        { "chars/kabuto/kabuto.cmd", "chars/kabuto/kabuto.cns", "chars/kabuto/kabuto.def",
            "chars/kabuto/"
            "\xE5\xA4\xA9\xE3\x81\xAE\xE9\x81\x93\xE3\x82\x92\xE8\xA1\x8C\xE3\x81\x8D\xE3"
            "\x80\x81\xE7\xB7\x8F\xE3\x81\xA6\xE3\x82\x92\xE5\x8F\xB8\xE3\x82\x8B.txt",
            "chars/kamijo/Kamijo.air", "chars/kamijo/Kamijo.cns", "chars/kamijo/Kamijo_-2.cns",
            "chars/kamijo/Kamijo_H.cns", "chars/kamijo/Kamijo_N.cns", "chars/kamijo/Kamijo_S.cns",
            "chars/kamijo/Kamijo_cmd.cns", "chars/kamijo/Kamijo_ex.cns", "chars/kamijo/common.cns",
            "chars/kamijo/kamijo_Helper.cns", "chars/kamijo/read me.txt",
            "chars/kamijo/\xE5\xA4\x89\xE6\x95\xB0\xE6\x97\xA9\xE8\xA6\x8B\xE8\xA1\xA8.txt",
            "chars/kfm/kfm.cmd", "chars/kfm/kfm.cns", "data/gms_lifebar/ReadMe.txt",
            "data/gms_lifebar/fight.def", "data/gms_lifebar/font2.fnt" })
        add(qPrintable(QStringLiteral("public2/nolphin363-mugen/") + QString::fromUtf8(path)),
            sjis);

    // Here the encoding can differ between files of the same folder, as in Seulbi, so each path
    // carries its own codec.
    const QString park = QStringLiteral("public2/parkjonghyo-ikemen-aru/chars/");
    const QList<std::pair<const char*, const char*>> parkFiles {
        { "J_cirno_ver.Armosh/J_cirno_ver.Armosh manual.txt", korean },
        { "J_cirno_ver.Armosh/J_cirno_ver.Armosh.def", sjis },
        { "KFG-MeiLing-Armosh-LastNumber/KFG-MeiLing-Armosh-LastNumber.def", sjis },
        { "KFG-MeiLing-Armosh-LastNumber/meiling.cns",
            korean }, // kana in windows-949, one Shift-JIS line
        { "Seulbi/Read Me (English).txt", "UTF-8" },
        { "Seulbi/Read Me (Korean).txt", korean },
        { "Seulbi/Seulbi.cns", "UTF-8" },
        { "Seulbi/Seulbi_-2.cns", "UTF-8" },
        { "Seulbi/Seulbi_EX.cns", "UTF-8" },
        { "Seulbi/Seulbi_H.cns", "UTF-8" },
        { "Seulbi/Seulbi_N.cns", "UTF-8" },
        { "Seulbi/Seulbi_S.cns", "UTF-8" },
        { "Seulbi/Seulbi_cmd.cns", sjis }, // one Korean line
        { "Seulbi/Skill Name.txt", korean },
        { "Seulbi/common.cns", "UTF-8" },
        { "akfg/AI Reed Me(Silvan).txt", sjis },
        { "akfg/Silvan/akfg.cmd", sjis },
        { "akfg/Silvan/akfg.cns", korean }, // Korean comments, a few Japanese
        { "akfg/Silvan/akfg_AI.cns", sjis },
        { "akfg/Silvan/commonKFG.cns", sjis },
        { "akfg/akfg.cmd", sjis }, // Japanese comments with pairs lost to ?, a few Korean
        { "akfg/akfg.cns", korean },
        { "akfg/commonKFG.cns", sjis },
    };
    for (const auto& [path, codec] : parkFiles)
        add(qPrintable(park + QString::fromUtf8(path)), codec);
    add(qPrintable(park + QStringLiteral("Seulbi/Seulbi.air")), korean, true); // C→S twice

    add("public2/pixeltale-jormungandr/data/gofx.def", "UTF-8");
    // For a .fnt row the codec is that of the text block inside the font, which realFiles cuts out
    // before it asks for the encoding.
    add("public2/pixeltale-jormungandr/font/SFA3_Hit.fnt", sjis);
    add("public2/pixeltale-jormungandr/font/TAtime.fnt", sjis, true); // Ⅴ
    add("public2/pixeltale-jormungandr/font/hitL.fnt", sjis);
}

void TestTxtUtils::realFiles()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, expectedCodec);
    QFETCH(bool, oneCharacter);
    TQ_REQUIRE_CORPUS(path);

    QFile file(corpusPath(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();
    // The other bytes of a font are not text and could count as evidence for a wrong encoding.
    if (path.endsWith(QLatin1String(".fnt")))
        data = fontText(data);

    // Index 0 states no preference, so the listed codec has to come from the content of the file.
    QCOMPARE(getCodec(data, 0)->name(), expectedCodec);
    // A Western fallback, the usual choice, only decides the ambiguous files.
    const QByteArray western("windows-1252");
    // For a file marked oneCharacter the answer moves from the listed codec to the fallback:
    // k9999.def is GBK in the check above and windows-1252 here. The other files must keep their
    // codec.
    QCOMPARE(getCodec(data, unsigned(codecIndex(western)))->name(),
        oneCharacter ? western : expectedCodec);
}

void TestTxtUtils::detectedIndexAndRoundTrip()
{
    const QString text = fileWithComment(QString::fromUtf8("立ち弱パンチ"));
    const QByteArray bytes = encode("Shift_JIS", text);
    int index = -1;
    QCOMPARE(stringFromData(bytes, 0, &index), text);
    // The reported index has to be fit for saving: the next line passes it to stringToData and
    // expects the original bytes.
    QCOMPARE(index, codecIndex("Shift_JIS"));
    QCOMPARE(stringToData(text, index), bytes);

    QString utf8Text;
    for (int i = 0; i < 30; ++i)
        utf8Text += QString::fromUtf8("Ünïcödé ✓ ");
    // index still holds the Shift_JIS value from above, so the check after this also shows that it
    // is written anew. The Western fallback must lose to thirty repeats of valid UTF-8.
    QCOMPARE(stringFromData(utf8Text.toUtf8(), codecIndex("windows-1252"), &index), utf8Text);
    QCOMPARE(index, codecIndex("UTF-8"));
    QCOMPARE(stringToData(utf8Text, index), utf8Text.toUtf8());
}

void TestTxtUtils::fallbackAboveListCountsAsZero()
{
    const QByteArray ascii(stateBlock);
    // Valid indexes run from 0 to codecs.size(). With a list of 20, index 21 would count as 0 and
    // give the locale codec for ASCII, while 20 in the next line is still the last entry.
    QCOMPARE(getCodec(ascii, unsigned(codecs.size()) + 1), QTextCodec::codecForLocale());
    QCOMPARE(getCodec(ascii, unsigned(codecs.size())), QTextCodec::codecForName(codecs.last()));
    int index = -1;
    // A negative index counts as 0 too. The index reported back must be the one that codecIndex
    // gives for the name of the locale codec.
    stringFromData(ascii, -5, &index);
    QCOMPARE(index, codecIndex(QTextCodec::codecForLocale()->name().constData()));
}

void TestTxtUtils::sortStrings_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    // Numbers compare by value: plain text order would put spr10.pcx before spr9.pcx. Letters
    // compare with case, so File2 comes before file1 although its number is larger.
    QTest::newRow("numbers and case")
        << QStringList { "spr10.pcx", "spr9.pcx", "spr100.pcx", "file1", "File2" }
        << QStringList { "File2", "file1", "spr9.pcx", "spr10.pcx", "spr100.pcx" };
    // Digits after the dot compare by value as well, so mp3 comes before mp10. x2.mp1 stays last
    // because it differs earlier in the name.
    QTest::newRow("digits in the extension") << QStringList { "x1.mp10", "x1.mp3", "x1.mp2",
        "x2.mp1" } << QStringList { "x1.mp2", "x1.mp3", "x1.mp10", "x2.mp1" };
    // "a" has no number and goes before a9 and a10; "b" follows them because its text is greater.
    QTest::newRow("names without numbers sort by text")
        << QStringList { "b", "a10", "a", "a9" } << QStringList { "a", "a9", "a10", "b" };
    QTest::newRow("empty") << QStringList() << QStringList();
}

// The test method has the same name as the function under test, so the call needs the leading ::
// to reach the function. It sorts in place, in the local copy made by QFETCH.
void TestTxtUtils::sortStrings()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    ::sortStrings(input);
    QCOMPARE(input, expected);
}

void TestTxtUtils::equalKeysKeepBothEntries()
{
    // a1 and a01 have the same prefix and number: both stay, in either order.
    QStringList list { "a01", "b", "a1", "a0" };
    ::sortStrings(list);
    // Comes first because the checks below take the second and third entries. An entry dropped for
    // having an equal key would show up here as a size of 3.
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.first(), QString("a0"));
    QCOMPARE(list.last(), QString("b"));
    // The two middle entries are compared as a set, so the test does not fix which of them comes
    // first.
    QCOMPARE(QSet<QString>(list.begin() + 1, list.begin() + 3), (QSet<QString> { "a1", "a01" }));
}

// Nothing here needs a window, so this main makes a QCoreApplication, which is enough for
// installing a translator.
QTEST_GUILESS_MAIN(TestTxtUtils)
#include "tst_txtutils.moc"
