#include "foundation/txtutils.h"

#include <QCoreApplication>
#include <QTest>
#include <QTextCodec>
#include <QTranslator>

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

QString fileWithComment(const QString& comment)
{
    return QStringLiteral("; ") + comment + QStringLiteral("\r\n")
        + QString::fromLatin1(stateBlock);
}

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
    void detectedIndexAndRoundTrip();
    void fallbackAboveListCountsAsZero();
    void sortStrings_data();
    void sortStrings();
    void equalKeysKeepBothEntries();
};

void TestTxtUtils::initTestCase()
{
    initCodecs();
    QVERIFY(codecs.size() > 10);
}

void TestTxtUtils::codecList()
{
    QCOMPARE(codecCount(), int(codecs.size()) + 1);
    QCOMPARE(codecName(0), QString("System"));
    QCOMPARE(codecIndex("System"), 0);
    QVERIFY(!codecs.contains("System"));
    QCOMPARE(codecIndex("no-such-encoding"), 0);
    QCOMPARE(codecIndex(nullptr), 0);
    for (const char* name : { "UTF-8", "windows-1252", "Shift_JIS", "windows-949" }) {
        const int index = codecIndex(name);
        QVERIFY2(index > 0, name);
        QCOMPARE(codecName(index), QString(name));
        QCOMPARE(codecs.at(index - 1), QByteArray(name));
    }
    // Exact comparison: another spelling of a known codec is not in the list
    // under that spelling.
    QCOMPARE(codecIndex("utf-8"), 0);
    QCOMPARE(codecName(codecCount()), QString());
    QCOMPARE(codecName(-1), QString());
}

void TestTxtUtils::systemNameIsTranslated()
{
    FakeTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(codecName(0), QString("Sistema"));
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(codecName(0), QString("System"));
}

void TestTxtUtils::encodeByIndex()
{
    const QString text = QString::fromUtf8("立ち");
    QCOMPARE(stringToData(text, codecIndex("Shift_JIS")), QByteArray("\x97\xA7\x82\xBF"));
    QCOMPARE(stringToData(QString::fromUtf8("é"), codecIndex("windows-1252")), QByteArray("\xE9"));
    QCOMPARE(stringToData(text, 0), QTextCodec::codecForLocale()->fromUnicode(text));
}

void TestTxtUtils::detection_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("fallback"); // codec name, empty for index 0
    QTest::addColumn<QByteArray>("expectedCodec"); // empty: only the text is checked
    QTest::addColumn<QString>("expectedText");

    const QByteArray none;
    const QByteArray locale = QTextCodec::codecForLocale()->name();

    QString longUtf8;
    for (int i = 0; i < 20; ++i)
        longUtf8 += QString::fromUtf8("; 立ち弱パンチ — Привет, café\r\n");
    QTest::newRow("few hundred bytes of UTF-8")
        << longUtf8.toUtf8() << none << QByteArray("UTF-8") << longUtf8;

    const QString cafe = fileWithComment(QString::fromUtf8("café"));
    QTest::newRow("short UTF-8 comment")
        << cafe.toUtf8() << QByteArray("windows-1252") << QByteArray("UTF-8") << cafe;

    // Too few characters for the statistical detector on its own.
    for (const char* word :
        { "立", "立ち", "立ち弱パン", "立ち弱パンチ", "しゃがみ強キック攻撃" }) {
        const QString text = fileWithComment(QString::fromUtf8(word));
        QTest::addRow("Shift-JIS comment %s", word)
            << encode("Shift_JIS", text) << none << QByteArray("Shift_JIS") << text;
    }
    const QString halfwidth = fileWithComment(QString::fromUtf8("ｱｯﾊﾟｰ"));
    QTest::newRow("half-width katakana comment")
        << encode("Shift_JIS", halfwidth) << none << QByteArray("Shift_JIS") << halfwidth;

    for (const char* word : { "서", "서서 약", "서서 약펀치", "앉아서 강발차기 공격 입니다" }) {
        const QString text = fileWithComment(QString::fromUtf8(word));
        QTest::addRow("Korean comment %s", word)
            << encode("windows-949", text) << none << QByteArray("windows-949") << text;
    }

    // Western text must not be taken for Japanese or Korean.
    for (const char* words : { "golpe más fuerte, acción", "ataque de perna (ação)",
             "it’s the “strong” kick", "coup de pied très fort" }) {
        const QString text = fileWithComment(QString::fromUtf8(words));
        QTest::addRow("Western comment %s", words)
            << encode("windows-1252", text) << none << QByteArray() << text;
    }

    const QByteArray ascii(stateBlock);
    QTest::newRow("ASCII takes the fallback")
        << ascii << QByteArray("windows-1252") << QByteArray("windows-1252")
        << QString::fromLatin1(stateBlock);
    QTest::newRow("ASCII without fallback takes the locale codec")
        << ascii << none << locale << QString::fromLatin1(stateBlock);
    QTest::newRow("empty without fallback") << QByteArray() << none << locale << QString();
}

void TestTxtUtils::detection()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, fallback);
    QFETCH(QByteArray, expectedCodec);
    QFETCH(QString, expectedText);

    const unsigned int fallbackIndex = fallback.isEmpty() ? 0 : unsigned(codecIndex(fallback));
    QTextCodec* codec = getCodec(data, fallbackIndex);
    QVERIFY(codec);
    if (!expectedCodec.isEmpty())
        QCOMPARE(codec->name(), expectedCodec);
    QCOMPARE(codec->toUnicode(data), expectedText);
    QCOMPARE(stringFromData(data, int(fallbackIndex)), expectedText);
}

void TestTxtUtils::detectedIndexAndRoundTrip()
{
    const QString text = fileWithComment(QString::fromUtf8("立ち弱パンチ"));
    const QByteArray bytes = encode("Shift_JIS", text);
    int index = -1;
    QCOMPARE(stringFromData(bytes, 0, &index), text);
    QCOMPARE(index, codecIndex("Shift_JIS"));
    QCOMPARE(stringToData(text, index), bytes);

    QString utf8Text;
    for (int i = 0; i < 30; ++i)
        utf8Text += QString::fromUtf8("Ünïcödé ✓ ");
    QCOMPARE(stringFromData(utf8Text.toUtf8(), codecIndex("windows-1252"), &index), utf8Text);
    QCOMPARE(index, codecIndex("UTF-8"));
    QCOMPARE(stringToData(utf8Text, index), utf8Text.toUtf8());
}

void TestTxtUtils::fallbackAboveListCountsAsZero()
{
    const QByteArray ascii(stateBlock);
    QCOMPARE(getCodec(ascii, unsigned(codecs.size()) + 1), QTextCodec::codecForLocale());
    QCOMPARE(getCodec(ascii, unsigned(codecs.size())), QTextCodec::codecForName(codecs.last()));
    int index = -1;
    stringFromData(ascii, -5, &index);
    QCOMPARE(index, codecIndex(QTextCodec::codecForLocale()->name().constData()));
}

void TestTxtUtils::sortStrings_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("numbers and case")
        << QStringList { "spr10.pcx", "spr9.pcx", "spr100.pcx", "file1", "File2" }
        << QStringList { "File2", "file1", "spr9.pcx", "spr10.pcx", "spr100.pcx" };
    QTest::newRow("digits in the extension") << QStringList { "x1.mp10", "x1.mp3", "x1.mp2",
        "x2.mp1" } << QStringList { "x1.mp2", "x1.mp3", "x1.mp10", "x2.mp1" };
    QTest::newRow("names without numbers sort by text")
        << QStringList { "b", "a10", "a", "a9" } << QStringList { "a", "a9", "a10", "b" };
    QTest::newRow("empty") << QStringList() << QStringList();
}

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
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.first(), QString("a0"));
    QCOMPARE(list.last(), QString("b"));
    QCOMPARE(QSet<QString>(list.begin() + 1, list.begin() + 3), (QSet<QString> { "a1", "a01" }));
}

QTEST_GUILESS_MAIN(TestTxtUtils)
#include "tst_txtutils.moc"
