#include "foundation/txtutils.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QRegExp>
#include <QTextCodec>

#include <algorithm>
#include <bitset>
#include <uchardet.h>
#include <vector>

QList<QByteArray> codecs;

namespace {

QTextCodec* codecAt(int index)
{
    if (index >= 1 && index <= codecs.size()) {
        if (QTextCodec* codec = QTextCodec::codecForName(codecs.at(index - 1)))
            return codec;
    }
    return QTextCodec::codecForLocale();
}

bool isPureAscii(const QByteArray& data)
{
    for (char c : data) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Checks without decoding: the file is decoded once, after detection.
bool isStrictUtf8(const QByteArray& data)
{
    return QByteArrayView(data).isValidUtf8();
}

QByteArray runUchardet(const QByteArray& data)
{
    uchardet_t detector = uchardet_new();
    if (!detector)
        return QByteArray();
    QByteArray name;
    if (uchardet_handle_data(detector, data.constData(), size_t(data.size())) == 0) {
        uchardet_data_end(detector);
        name = uchardet_get_charset(detector);
    }
    uchardet_delete(detector);
    return name;
}

// Encodings that read text as one character per byte: their answer on a few
// non-ASCII bytes is weak, and a short Japanese or Korean comment in an
// otherwise ASCII file is reported as one of these.
bool isSingleByteAnswer(const QByteArray& name)
{
    const QByteArray n = name.toUpper();
    return n.isEmpty() || n.startsWith("WINDOWS-125") || n.startsWith("ISO-8859-")
        || n.startsWith("IBM") || n.startsWith("MAC-") || n.startsWith("KOI8") || n == "TIS-620"
        || n == "VISCII";
}

// Detection weighs what each candidate encoding makes of the text, one line
// at a time: every line votes, with its count of non-ASCII bytes, for the
// reading that gives it the most plausible characters. Files mixing
// encodings (a Korean comment pasted into a Japanese file, a damaged pair)
// then get the encoding most of their text is in, instead of failing a
// whole-file validity test.
enum Reading { Utf8, ShiftJis, Korean, Chinese, Western, ReadingCount };

const char* const readingNames[ReadingCount]
    = { "UTF-8", "Shift_JIS", "windows-949", "GBK", "windows-1252" };

// Weights are in hundredths of a character: 100 is a character that text of
// the encoding is typically made of, small weights are characters the
// encoding has but real text seldom uses.
constexpr int undecodable = -100;

// What one reading makes of some text.
struct Evidence {
    qint64 score = 0; // weighted characters minus undecodable units
    qint64 plain = 0; // the same, without the discount for pairs inside Latin words
    qint64 characters = 0;
    int firstCode = -1; // one character repeated is not several characters
    bool severalCodes = false;
    // Single-byte reading: symbols wedged inside words, which in another
    // single-byte encoding are letters (Polish "g³owa" is "głowa").
    int wedgedSymbols = 0;

    void character(int code, int weight, int plainWeight)
    {
        score += weight;
        plain += plainWeight;
        ++characters;
        if (firstCode < 0)
            firstCode = code;
        else if (code != firstCode)
            severalCodes = true;
    }
    void broken()
    {
        score += undecodable;
        plain += undecodable;
    }
    void merge(const Evidence& other)
    {
        score += other.score;
        plain += other.plain;
        characters += other.characters;
        if (other.firstCode >= 0) {
            if (firstCode < 0)
                firstCode = other.firstCode;
            else if (other.firstCode != firstCode)
                severalCodes = true;
        }
        severalCodes = severalCodes || other.severalCodes;
        wedgedSymbols += other.wedgedSymbols;
    }
};

bool isAsciiLetter(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// The most frequent Chinese characters and Korean syllables. A text in the
// wrong one of the two encodings reads as random characters of the other,
// most of them rare; a real text is mostly made of these.
const char* const commonChinese
    = "的一是不了在人有我他这个们中来上大为和国地到以说时要就出会可也你对生能而子那得于"
      "着下自之年过发后作里用道行所然家种事成方多经么去法学如都同现当没动面起看定天分还"
      "进好小部其些主样理心她本前开但因只从想实日军者意无力它与长把机十民第公此已工使情"
      "明性知全三又关点正业外将两高间由问很最重并物手应战向头文体政美相见被利什二等产或"
      "新己制身果加西斯月话合回特代内信表化老给世位次度门任常先海通教儿原东声提立及比员"
      "解水名真论处走义各入几口认条平系气题活尔更别打女变四神总何电数安少报才结反受目太"
      "量再感建务做接必场件计管期市直德资命山金指克许统区保至队形社便空决治展马科司五基"
      "眼书非则听白却界达光放强即像难且权思王象完设式色路记南品住告类求据程北边死张该交"
      "规万取拉格望觉术领共确传师观清今切院让识候带导争运笑飞风步改收根干造言联持组每济"
      "车亲极林服快办议往元英士证近失转夫令准布始怎呢存未远叫台单影具罗字爱击流备兵连调"
      "深商算质团集百需价花党华城石级整府离况亚请技际约示复病息究线似官火断精满支视消越"
      "器容照须九增研写称企八功吗包片史委乎查轻易早曾除农找装广显吧阿李标谈吃图念六引历"
      "首医局突专费号尽另周较注语仅考落青随选列武红响虽推势参希古众构房半节土投某案黑维"
      "革划敌致陈律足态护七兴派孩验责营星够章音跟志底站严巴例防族供效续施留讲型料终答紧"
      "黄绝奇察母京段依批群项故按河米围江织害斗双境客纪采举杀攻父苏密低朝友诉止细愿千值"
      "仍男钱破网热助倒育属坐帝限船脸职速刻乐否刚威毛状率甚独球般普怕弹校苦创假久错承印"
      "晚兰试股拿脑预谁益阳若哪微尼继送急血惊伤素药适波夜省初喜卫源食险待述陆习置居劳财"
      "环排福纳欢雷警获模充负云停木游龙树疑层冷踢蹲挡招帧槽壳溅扬贴喷藏默鸣谢幕替援键跃"
      "闪烟雾尘";

const char* const commonKorean
    = "이다는의에하고을가지서한로기리사도으자대를어인나시수아게정해주일요보있부들제전상"
      "라구계스여면경습니였되과국성장만동비것트마오우안위원생문소적그공세무화내드치미신"
      "연중모행없식방할학관실조운회개당업진유분물발체간민금법음된데용히선결호말와까같저"
      "때년통르또후러더야차김각합단명산심녀영입출건거터속노변작직표종교반점형권설근파매"
      "알날백편왜살프타키크손강약앉뒤앞번째잡던필초판격콤캔슬커맨헬퍼펙효애메션워맥슈테"
      "맞았먹난블록킹승포즈텝펀킥봐네죠너좀잘못돼처럼걸임캐릭버튼누됩했됨함짐잠깐빠른느"
      "린쪽래왼태추삭감배환닉탁립본패류바람";

struct CommonCharacters {
    std::bitset<65536> chinese; // GBK codes, lead byte high
    std::bitset<65536> korean; // windows-949 codes
};

void addCodes(std::bitset<65536>& set, const char* codecName, const char* characters)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec)
        return;
    const QString text = QString::fromUtf8(characters);
    for (QChar c : text) {
        const QByteArray bytes = codec->fromUnicode(QString(c));
        if (bytes.size() == 2)
            set.set(size_t(quint8(bytes[0])) << 8 | quint8(bytes[1]));
    }
}

const CommonCharacters& commonCharacters()
{
    static const CommonCharacters common = [] {
        CommonCharacters c;
        addCodes(c.chinese, "GBK", commonChinese);
        addCodes(c.korean, "windows-949", commonKorean);
        return c;
    }();
    return common;
}

// The weight of a double-byte character; negative when the pair is not a
// character of the encoding.
int shiftJisWeight(unsigned char lead, unsigned char trail)
{
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC || lead == 0x80 || lead == 0x85
        || lead == 0x86)
        return -1;
    if (lead == 0x81) // punctuation and symbols: 、。「」（）！ー
        return 60;
    if (lead == 0x82) // full-width digits and letters, hiragana
        return trail >= 0x9F && trail <= 0xF1 ? 100 : 60;
    if (lead == 0x83) // katakana, Greek
        return trail <= 0x96 ? 100 : 20;
    if (lead == 0x87) // circled numbers, Roman numerals, units
        return 40;
    if (lead == 0x84) // Cyrillic, box drawing
        return 25;
    if ((lead >= 0x88 && lead <= 0x97) || (lead == 0x98 && trail <= 0x72)) // common kanji
        return 70;
    if (lead <= 0x9F || (lead >= 0xE0 && lead <= 0xEA)) // less common kanji
        return 25;
    if (lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC)) // vendor kanji
        return 10;
    return -1;
}

int koreanWeight(unsigned char lead, unsigned char trail, const CommonCharacters& common)
{
    if (lead >= 0xA1 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE) {
        if (lead >= 0xB0 && lead <= 0xC8) // Hangul syllables
            return common.korean.test(size_t(lead) << 8 | trail) ? 100 : 35;
        if (lead == 0xAA || lead == 0xAB) // hiragana, katakana: Japanese typed on Korean Windows
            return 100;
        if (lead <= 0xA3) // symbols, full-width ASCII
            return 50;
        if (lead == 0xA4) // Hangul letters
            return 40;
        if (lead <= 0xAC) // other symbols, Greek, Cyrillic
            return 20;
        if (lead >= 0xCA && lead <= 0xFD) // hanja, rare in Korean text
            return 10;
        return -1;
    }
    // Extra Hangul syllables beyond the standard set: valid, seldom used.
    if (lead >= 0x81 && lead <= 0xC6
        && ((trail >= 0x41 && trail <= 0x5A) || (trail >= 0x61 && trail <= 0x7A) || trail >= 0x81)
        && trail <= 0xFE)
        return 5;
    return -1;
}

int chineseWeight(unsigned char lead, unsigned char trail, const CommonCharacters& common)
{
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail == 0x7F || trail == 0xFF)
        return -1;
    if (trail >= 0xA1) {
        if (lead >= 0xB0 && lead <= 0xD7) // common hanzi
            return common.chinese.test(size_t(lead) << 8 | trail) ? 100 : 25;
        if (lead >= 0xD8 && lead <= 0xF7) // less common hanzi
            return 10;
        if (lead == 0xA1 || lead == 0xA3) // punctuation, full-width ASCII
            return 50;
        if (lead == 0xA4 || lead == 0xA5) // hiragana, katakana
            return 80;
        if (lead >= 0xA2 && lead <= 0xA9) // other symbols
            return 20;
        if (lead <= 0xA0) // extension hanzi
            return 5;
        return -1; // user-defined areas
    }
    if (lead <= 0xA0 || lead >= 0xAA || lead == 0xA8 || lead == 0xA9) // extension hanzi
        return 5;
    return -1;
}

// A double-byte reading. Western text read this way yields isolated pairs
// whose second byte is a letter of the surrounding word ("; œuvre" is 9C 75
// in the middle of a word): such a pair counts a quarter. Only a pair with
// plain ASCII on both sides counts as isolated, so Japanese like MAXゲージ or
// 百鬼 (95 53 8B 53: the 53 of 百 is no ASCII letter) keeps its weight.
template<typename Weight>
void readDoubleByte(const unsigned char* p, qsizetype begin, qsizetype end, Evidence& e,
    Weight weight, bool halfwidthKana)
{
    bool afterAscii = true; // the previous unit was a single ASCII byte
    bool afterKana = false; // the previous unit was a half-width katakana
    for (qsizetype i = begin; i < end;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            afterAscii = true;
            afterKana = false;
            ++i;
            continue;
        }
        if (halfwidthKana && b >= 0xA1 && b <= 0xDF) {
            // Half-width katakana come in words; one alone is more likely a
            // byte of some other encoding.
            const bool inRun = afterKana || (i + 1 < end && p[i + 1] >= 0xA1 && p[i + 1] <= 0xDF);
            const int w = inRun ? 30 : 10;
            e.character(b, w, w);
            afterAscii = false;
            afterKana = true;
            ++i;
            continue;
        }
        afterKana = false;
        const int w = i + 1 < end ? weight(b, p[i + 1]) : -1;
        if (w < 0) {
            e.broken();
            afterAscii = false;
            ++i;
            continue;
        }
        const unsigned char t = p[i + 1];
        const unsigned char before = afterAscii && i > begin ? p[i - 1] : 0;
        const unsigned char after = i + 2 < end ? p[i + 2] : 0;
        const bool insideWord = afterAscii && after < 0x80 && isAsciiLetter(t)
            && (isAsciiLetter(before) || isAsciiLetter(after));
        e.character(b << 8 | t, insideWord ? w / 4 : w, w);
        afterAscii = false;
        i += 2;
    }
}

bool isWesternLetter(unsigned char b)
{
    return b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F
        || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

// Weight of a windows-1252 symbol standing alone: quotes and dashes are
// common, most of the rest (ƒ ‡ ˆ ‰ ‹ ...) hardly ever typed.
int westernSymbolWeight(unsigned char b)
{
    switch (b) {
    case 0x91:
    case 0x92:
    case 0x93:
    case 0x94:
    case 0x96:
    case 0x97:
        return 60;
    case 0x80:
    case 0x85:
    case 0xB0:
        return 50;
    case 0x95:
    case 0x99:
    case 0xA1:
    case 0xA9:
    case 0xAB:
    case 0xAE:
    case 0xBB:
    case 0xBF:
        return 40;
    case 0x84:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB7:
    case 0xBC:
    case 0xBD:
    case 0xBE:
        return 30;
    default:
        return 10;
    }
}

// One character per byte. Western text puts its accented letters inside
// words and seldom more than two non-ASCII bytes in a row; double-byte
// text is long runs of them.
void readWestern(const unsigned char* p, qsizetype begin, qsizetype end, Evidence& e)
{
    for (qsizetype i = begin; i < end;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < end && p[j] >= 0x80)
            ++j;
        const qsizetype run = j - i;
        const bool letterBefore = i > begin && isAsciiLetter(p[i - 1]);
        const bool letterAfter = j < end && isAsciiLetter(p[j]);
        const bool nextToLetter = letterBefore || letterAfter;
        const bool mixedPair = run == 2 && isWesternLetter(p[i]) != isWesternLetter(p[i + 1]);
        for (qsizetype k = i; k < j; ++k) {
            const unsigned char b = p[k];
            if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
                e.broken();
                continue;
            }
            int w;
            if (run > 2 || mixedPair)
                w = -20;
            else if (isWesternLetter(b))
                w = nextToLetter ? 100 : 30;
            else
                w = run == 2 ? westernSymbolWeight(b) / 2 : westernSymbolWeight(b);
            // Apostrophes and dashes do stand between letters.
            if (run == 1 && letterBefore && letterAfter && !isWesternLetter(b)
                && (b < 0x91 || b > 0x97))
                ++e.wedgedSymbols;
            e.character(b, w, w);
        }
        i = j;
    }
}

// UTF-8 that is not valid throughout: a UTF-8 file with a damaged line.
void readUtf8(const unsigned char* p, qsizetype begin, qsizetype end, Evidence& e)
{
    for (qsizetype i = begin; i < end;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        }
        bool ok = length > 0 && i + length <= end && p[i + 1] >= low && p[i + 1] <= high;
        for (int k = 2; ok && k < length; ++k)
            ok = p[i + k] >= 0x80 && p[i + k] <= 0xBF;
        if (!ok) {
            e.broken();
            ++i;
            continue;
        }
        int code = b & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            code = code << 6 | (p[i + k] & 0x3F);
        e.character(code, 100, 100);
        i += length;
    }
}

struct Detection {
    QByteArray name; // empty: nothing detected
    bool weak = false; // too little evidence to overrule a chosen fallback
};

// Below this average weight a double-byte reading is more likely some other
// encoding's text (Cyrillic or Greek read as rare hanzi).
constexpr int plausibleAverage = 30;

Detection weighEncodings(const QByteArray& data, int* wedgedSymbols)
{
    const CommonCharacters& common = commonCharacters();
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    // Votes in sixtieths of a byte, so ties among up to five readings split evenly.
    qint64 votes[ReadingCount] = {};
    Evidence won[ReadingCount];
    for (qsizetype begin = 0; begin < n;) {
        qsizetype end = begin;
        int nonAscii = 0;
        while (end < n && p[end] != '\n') {
            if (p[end] >= 0x80)
                ++nonAscii;
            ++end;
        }
        if (nonAscii > 0) {
            Evidence line[ReadingCount];
            readUtf8(p, begin, end, line[Utf8]);
            readDoubleByte(p, begin, end, line[ShiftJis], shiftJisWeight, true);
            readDoubleByte(
                p, begin, end, line[Korean],
                [&common](unsigned char l, unsigned char t) { return koreanWeight(l, t, common); },
                false);
            readDoubleByte(
                p, begin, end, line[Chinese],
                [&common](unsigned char l, unsigned char t) { return chineseWeight(l, t, common); },
                false);
            readWestern(p, begin, end, line[Western]);
            qint64 best = 0;
            for (const Evidence& e : line)
                best = std::max(best, e.score);
            int tied = 0;
            for (const Evidence& e : line)
                tied += best > 0 && e.score == best;
            for (int r = 0; r < ReadingCount; ++r) {
                if (best > 0 && line[r].score == best) {
                    votes[r] += qint64(nonAscii) * 60 / tied;
                    won[r].merge(line[r]);
                }
            }
        }
        begin = end + 1;
    }
    int winner = 0; // ties go to the earlier reading
    for (int r = 1; r < ReadingCount; ++r) {
        if (votes[r] > votes[winner])
            winner = r;
    }
    const Evidence& e = won[winner];
    *wedgedSymbols = e.wedgedSymbols;
    if (votes[winner] == 0 || (winner != Western && e.plain < plausibleAverage * e.characters))
        return {};
    // One double-byte character, however often repeated, reads as a valid
    // character in several encodings: not enough to name one.
    return { readingNames[winner], winner != Western && !e.severalCodes };
}

// The detector's answer, as a name the toolkit knows; empty when nothing
// useful was found (pure ASCII reads the same in every encoding, so it leaves
// the choice to the fallback).
Detection detectCharset(const QByteArray& data)
{
    if (data.isEmpty() || isPureAscii(data))
        return {};
    // Valid UTF-8 with non-ASCII bytes is practically never anything else.
    if (isStrictUtf8(data))
        return { "UTF-8", false };
    // UTF-16 and UTF-32 start with a byte-order mark the statistical
    // detector reads.
    const bool wideBom = data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")
        || data.startsWith(QByteArrayView("\0\0\xFE\xFF", 4));
    int wedgedSymbols = 0;
    const Detection d = wideBom ? Detection() : weighEncodings(data, &wedgedSymbols);
    if (!d.name.isEmpty() && (d.name != readingNames[Western] || wedgedSymbols == 0))
        return d;
    // Other single-byte text (Central European, Cyrillic, Greek...), or
    // nothing the weighing knows: ask the statistical detector, whose
    // answers on short Western text are unreliable (Latin-2 for "Mû"). A
    // text that reads as Western is never given a double-byte name.
    QByteArray name = runUchardet(data);
    if (name.compare("UHC", Qt::CaseInsensitive) == 0)
        name = "windows-949";
    if (!d.name.isEmpty() && (name.isEmpty() || !isSingleByteAnswer(name)))
        return d;
    return { name, false };
}

} // namespace

void initCodecs()
{
    codecs.clear();
    const QList<QByteArray> names = QTextCodec::availableCodecs();
    for (const QByteArray& name : names) {
        if (name != "System")
            codecs.append(name);
    }
}

int codecCount()
{
    return int(codecs.size()) + 1;
}

QString codecName(int index)
{
    if (index == 0)
        return QCoreApplication::translate("QObject", "System");
    if (index < 0 || index > codecs.size())
        return QString();
    return QString::fromLatin1(codecs.at(index - 1));
}

int codecIndex(const char* name)
{
    if (!name)
        return 0;
    const int i = int(codecs.indexOf(QByteArray(name)));
    return i < 0 ? 0 : i + 1;
}

QByteArray stringToData(const QString& text, int index)
{
    return codecAt(index)->fromUnicode(text);
}

QTextCodec* getCodec(const QByteArray& data, unsigned int fallback)
{
    if (fallback > unsigned(codecs.size()))
        fallback = 0;
    QTextCodec* codec = nullptr;
    const Detection detected = detectCharset(data);
    if (!detected.name.isEmpty() && !(detected.weak && fallback != 0))
        codec = QTextCodec::codecForName(detected.name);
    return codec ? codec : codecAt(int(fallback));
}

QString stringFromData(const QByteArray& data, int fallback, int* index)
{
    QTextCodec* codec = getCodec(data, fallback < 0 ? 0u : unsigned(fallback));
    if (index) {
        const QByteArray name = codec->name();
        *index = name == "System" ? 0 : codecIndex(name.constData());
    }
    return codec->toUnicode(data);
}

void sortStrings(QStringList& list)
{
    struct Key {
        QString prefix;
        int number;
        qsizetype position;
    };
    const QRegExp trailingNumber(QStringLiteral("(\\d+)(?:\\.[a-zA-Z]+)?$"), Qt::CaseSensitive);
    std::vector<Key> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& s = list.at(i);
        const int at = trailingNumber.indexIn(s);
        if (at >= 0)
            keys.push_back({ s.left(at), trailingNumber.cap(1).toInt(nullptr, 10), i });
        else
            keys.push_back({ s, 0, i });
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        const int c = QString::compare(a.prefix, b.prefix, Qt::CaseSensitive);
        return c < 0 || (c == 0 && a.number < b.number);
    });
    QStringList sorted;
    sorted.reserve(list.size());
    for (const Key& key : keys)
        sorted.append(list.at(key.position));
    list = sorted;
}
