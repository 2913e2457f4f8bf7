/*
 * Checks an editor that keeps a linked list of element objects in step with the lines of its text
 * document. The usual path is to load a text into a local fixture editor, edit it through a cursor
 * or an element, then compare the reported batches of changes, the `updated` signals, the element
 * list and the text. Element kinds and the pools their objects come from are shared by the whole
 * run, so the kinds are registered before the first editor exists and the pools released after the
 * last one is gone. A kind takes part in an editor's parse only while enabled there, and the probe
 * kind is enabled just where a test asks for it.
 */
#include "elementfixture.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <functional>

using namespace fixture;

namespace {

// A kind that takes any line starting with "@" and keeps the tokens it was
// given, so the parser's token list can be inspected.
class Probe : public QTextElement
{
public:
    // Same value as ProbeReg::type() and as the type given to enableElement(). A batch shows this
    // kind by its number, as in "updated 128".
    unsigned int groupType() const override { return 128; }
    void clean() override;
    void update(const QList<QTextToken>& t) override
    {
        tokens = t;
        ++updates;
    }
    QList<QTextToken> tokens;
    int updates = 0;
};

// Defined after Probe, which the template takes as its argument, and before clean(), which hands
// objects back to it.
QRecycleAllocator<Probe> probePool;

// Puts the probe back on the free list, from which create() can hand it out again. The counter
// must return to 0 here, or changeTextWithoutParse() could start with the count of an earlier use.
// `tokens` may stay, because the next update() replaces it.
void Probe::clean()
{
    updates = 0;
    probePool.freeObjects.append(this);
}

// Claims a line by accepting whatever token it is offered, and records the offers in order.
// `offered` grows with every parse, so a test has to clear it before loading the text it wants to
// look at.
class ProbeReg : public QTextElementReg
{
public:
    unsigned int type() const override { return 128; }
    // The low byte is the rule and the byte above it the character: '@' is 0x40, so this is
    // 0x4003, rule 3 with '@'. The shift binds tighter than the `|`.
    unsigned int beginsWith() const override { return '@' << 8 | 3; }
    bool matchToken(unsigned int index, QTextToken token) override
    {
        offered << QStringLiteral("%1:%2").arg(index).arg(token.type);
        return true;
    }
    QTextElement* create() override { return probePool.alloc(); }
    QStringList offered;
};

// Kept so that tokensOfALine() can read and clear the offers of the registered object.
ProbeReg* probeReg = nullptr;

// Writes a token as type@column'text', so `3@2'ab'` is a token of type 3 at column 2 with the text
// "ab".
QString tokenList(const QList<QTextToken>& tokens)
{
    QStringList out;
    for (const QTextToken& t : tokens)
        out << QStringLiteral("%1@%2'%3'").arg(t.type).arg(t.column).arg(t.text);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestTextElement : public QObject
{
    Q_OBJECT
private slots:
    // Registration is not tied to an editor, so doing it once serves the whole run. The probe
    // claims nothing until an editor enables type 128.
    void initTestCase()
    {
        probeReg = new ProbeReg;
        QElementTextEditor::registerElement(probeReg);
        registerKinds();
    }
    // The tests hold their editors as locals, so by now no document still lists an element from
    // the pools released here.
    void cleanupTestCase()
    {
        releaseKinds();
        probePool.release();
    }
    // Runs before every test function and again before every data row, so no row sees the
    // notifications of the one before.
    void init() { notifications().clear(); }

    void firstCharacterRules_data();
    void firstCharacterRules();
    void kindsTakePartWhileEnabled();
    void kindRegisteredLaterTakesPart();
    void walksStopAtHeaders();
    void tokensOfALine_data();
    void tokensOfALine();
    void firstRegistrationWins();
    void editsReportBatches_data();
    void editsReportBatches();
    void changeBracketReportsOnce();
    void undoAndRedoAreToldFromEdits();
    void changeTextWithoutParse();
    void insertsAroundElements();
    void insertAfterLastGroupKeepsLastLine_data();
    void insertAfterLastGroupKeepsLastLine();
    void elementOnLastLineCanBeRemoved();
    void positionsOfAnElement();
    void fullPassReusesElements();
    void oneCharacterEditParsesOneLine();
    void listenerEditsDuringABatch();
};

// The low byte of a code picks the rule, the bytes above it hold the characters. 0x7A7904 is rule
// 4 with 0x79 'y' and 0x7A 'z'. Rules 3, 4 and 5 compare one, two and three characters exactly;
// rules 6, 7 and 8 do the same for either case, which is why "aAbBcC" against 0x424107 ('A' and
// 'B') gives "1111..".
void TestTextElement::firstCharacterRules_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("accepted");
    // Each character of `chars` is tried; `accepted` marks the ones let in.
    QTest::newRow("header") << 0x5B03u << "[a("
                            << "1..";
    QTest::newRow("rule 6 takes both cases") << 0x4106u << "aAbB"
                                             << "11..";
    QTest::newRow("rule 7") << 0x424107u << "aAbBcC"
                            << "1111..";
    QTest::newRow("rule 8") << 0x43424108u << "aAbBcCdD"
                            << "111111..";
    QTest::newRow("rule 4") << 0x7A7904u << "yzYZ"
                            << "11..";
    QTest::newRow("rule 5") << 0x7A797805u << "xyzX"
                            << "111.";
    QTest::newRow("digits and minus") << 0x02u << "7-+a"
                                      << "11..";
    QTest::newRow("any") << 0x01u << "x;["
                         << "111";
    QTest::newRow("rule 0 takes nothing") << 0x5B00u << "[a"
                                          << "..";
    QTest::newRow("rule 9 takes nothing") << 0x5B09u << "[a"
                                          << "..";
}

void TestTextElement::firstCharacterRules()
{
    QFETCH(uint, code);
    QFETCH(QString, chars);
    QFETCH(QString, accepted);
    QString got;
    for (QChar c : chars)
        got += validFirstChar(code, c) ? QLatin1Char('1') : QLatin1Char('.');
    QCOMPARE(got, accepted);
    // A null character passes the rule that takes anything, but not a rule that names a character.
    QVERIFY(validFirstChar(1, QChar()));
    QVERIFY(!validFirstChar(0x5B03, QChar()));
}

// Enabling is a count per type and subtype, not a flag, so two users of a kind can switch it on
// and off independently.
void TestTextElement::kindsTakePartWhileEnabled()
{
    // The fixture's editor enables [Files] (kind 17) once; take it back to 0.
    const auto files = QTextElementSubType(17);
    Editor editor;
    editor.enableElement(false, QTextSingletonGroup, files);
    // Without this the fallback kind would claim [Files], as it does in firstRegistrationWins(),
    // and the list would not be empty.
    editor.enableElement(false, QTextUnknownGroup, QSubNone);
    editor.load(QStringLiteral("[Files]"));
    QVERIFY(!editor.firstElement());

    // From 0 the count goes 1, 2, 1, so the kind is still enabled after one disabling.
    editor.enableElement(true, QTextSingletonGroup, files);
    editor.enableElement(true, QTextSingletonGroup, files);
    editor.enableElement(false, QTextSingletonGroup, files);
    QVERIFY(editor.isEnabled(QTextSingletonGroup, files));
    // The text was loaded while the kind was off; a full pass gives its line an element.
    editor.updateAllElements();
    QVERIFY(editor.firstElement());
    QCOMPARE(editor.firstElement()->subType(), files);

    // Counts are not clamped: a kind disabled before it was ever enabled
    // needs two enablings.
    const auto other = QTextElementSubType(19);
    // The count goes to -1, then 0, which is still disabled, then 1.
    editor.enableElement(false, QTextSingletonGroup, other);
    editor.enableElement(true, QTextSingletonGroup, other);
    QVERIFY(!editor.isEnabled(QTextSingletonGroup, other));
    editor.enableElement(true, QTextSingletonGroup, other);
    QVERIFY(editor.isEnabled(QTextSingletonGroup, other));
}

// A kind registered while a document exists is offered its lines from the
// next parse on.
void TestTextElement::kindRegisteredLaterTakesPart()
{
    // Differs from ProbeReg in its type alone. The elements it creates are still Probes, whose
    // groupType() is 128, so the enabled type is that of the registration and not of the element.
    class LateReg : public ProbeReg
    {
    public:
        unsigned int type() const override { return 256; }
    };
    Editor e;
    // A type can be enabled before a kind of that type is registered; the enabling then holds for
    // the kind that arrives later.
    e.enableElement(true, QTextElementType(256), QSubNone);
    e.load(QStringLiteral("@ late"));
    QVERIFY(!e.firstElement());
    // Stays registered for the tests that follow. They enable the probe as 128, not 256, and so
    // keep getting ProbeReg.
    QElementTextEditor::registerElement(new LateReg);
    e.updateAllElements();
    QVERIFY(e.firstElement());
}

void TestTextElement::walksStopAtHeaders()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\n; note\nanim = 1\n[Info]\nsprite = b\n"));
    QTextElement* files = e.elementAt(0);
    QTextElement* a = e.elementAt(1);
    QTextElement* anim = e.elementAt(3);
    QTextElement* info = e.elementAt(4);
    QVERIFY(files && a && anim && info);
    QVERIFY(!e.elementAt(2)); // a comment not directly above a header

    QCOMPARE(files->next(QTextGroupParam, QTextGroupHeader), a);
    QCOMPARE(a->next(QTextGroupParam, QTextGroupHeader), anim);
    QCOMPARE(anim->next(QTextGroupParam, QTextGroupHeader), nullptr);
    QCOMPARE(info->previous(QTextGroupHeader, 0u), files);
    // A zero first mask matches any element and a zero stop mask never stops.
    QCOMPARE(files->next(0u, 0u), a);
    // With a QTextElementSubType as second argument the walk looks for that subtype instead of
    // stopping at a mask: going forward it passes `sprite`, going back it passes `anim`.
    QCOMPARE(files->next(QTextGroupParam, QTextElementSubType(QSubIntN)), anim);
    QCOMPARE(info->previous(QTextGroupParam, QTextElementSubType(QSubFile)), a);

    // Invalid elements are passed over and never end a walk.
    a->valid = false;
    QCOMPARE(files->next(QTextGroupParam, QTextGroupHeader), anim);
    QCOMPARE(files->nextValid(), anim);
    QCOMPARE(anim->previousValid(), files);
    anim->valid = false;
    QCOMPARE(files->next(QTextGroupParam, QTextGroupHeader), nullptr);
    a->valid = anim->valid = true;

    // A header has bit 2 but not bit 1: with the top bit set one common bit
    // stops the walk, without it every bit must be there.
    QCOMPARE(anim->next(QTextGroupParam, 0x80000003u), nullptr);
    QCOMPARE(anim->next(QTextGroupParam, 3u), e.elementAt(5));
    QCOMPARE(anim->next(QTextGroupParam, 6u), nullptr);
    // An element matching the mask is returned even when it would stop.
    QCOMPARE(a->next(QTextGroupHeader, QTextGroupHeader), info);
}

// `tokens` is what update() receives, `offered` what matchToken() sees as index:type. The end of
// the line is offered as type 1, the same type as a comment.
void TestTextElement::tokensOfALine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("offered");
    // Columns count from 0 in the line. The quoted string loses its quotes and is expected at
    // column 13, that of its closing quote.
    QTest::newRow("columns") << "@ ab = 12, \"q\"\nx"
                             << "2@0'@' 3@2'ab' 19@5'=' 4@7'12' 26@9',' 6@13'q'"
                             << "0:2 1:3 2:19 3:4 4:26 5:6 6:1";
    // The comment is kept because a header follows, and an empty line between them does not
    // matter. It comes with column 0 and the text after the semicolon, space included. The offers
    // 2:1 and 3:1 are the comment and then the end of the line.
    QTest::newRow("comment above a header") << "@ x ; note\n\n[Info]"
                                            << "2@0'@' 3@2'x' 1@0' note'"
                                            << "0:2 1:3 2:1 3:1";
    // Two spaces are enough to part the comment from the header. The comment is then dropped, and
    // 2:1 is the end of the line.
    QTest::newRow("comment above a blank line") << "@ x ; note\n  \n[Info]"
                                                << "2@0'@' 3@2'x'"
                                                << "0:2 1:3 2:1";
    QTest::newRow("comment above an indented header") << "@ x ; note\n [Info]"
                                                      << "2@0'@' 3@2'x'"
                                                      << "0:2 1:3 2:1";
    QTest::newRow("comment on the last line") << "@ x ; note"
                                              << "2@0'@' 3@2'x'"
                                              << "0:2 1:3 2:1";
}

void TestTextElement::tokensOfALine()
{
    QFETCH(QString, text);
    QFETCH(QString, tokens);
    QFETCH(QString, offered);
    Editor e;
    e.enableElement(true, QTextElementType(128), QSubNone);
    // The registration object is shared by the rows, so the offers of the previous row are still
    // in it.
    probeReg->offered.clear();
    e.load(text);
    auto* probe = dynamic_cast<Probe*>(e.elementAt(0));
    // Fails both when the line got no element and when another kind claimed it.
    QVERIFY(probe);
    QCOMPARE(tokenList(probe->tokens), tokens);
    // The end-of-line token is offered after the line's tokens, not kept.
    QCOMPARE(probeReg->offered.mid(0, offered.count(QLatin1Char(' ')) + 1).join(QLatin1Char(' ')),
        offered);
}

void TestTextElement::firstRegistrationWins()
{
    Editor e;
    e.load(QStringLiteral("; named\n[Files]\n[Other]\n[Info] ; x\n"));
    // [Files] is claimed by its own kind, registered before the fallback.
    QCOMPARE(e.elementAt(0)->groupType(), 8u);
    // 64 is the kind made for [Files], while [Other] below falls to the fallback with 32.
    QCOMPARE(e.elementAt(1)->groupType(), 64u);
    QCOMPARE(e.elementAt(2)->groupType(), 32u);
    QCOMPARE(e.elementAt(3)->subType(), QTextElementSubType(16));

    // With its own kind off, [Files] goes to the next registered kind that matches, the fallback.
    e.enableElement(false, QTextSingletonGroup, QTextElementSubType(17));
    e.clearLog();
    e.updateAllElements();
    QCOMPARE(e.elementAt(1)->groupType(), 32u);
    // In line order: the comment is updated, [Files] loses its group and gains an unknown element,
    // [Other] and [Info] are updated.
    QCOMPARE(e.batches,
        QStringList { "updated comment, removed group, added unknown, updated unknown, "
                      "updated group" });
    // The signal carries true because elements were added or removed, even though the list holds
    // four before and after.
    QCOMPARE(e.updatedSignals, QList<bool> { true });
}

// A row deletes `removed` characters from the given line and column, then inserts `typed` there.
// `batch` lists the changes in the order reported, and `countChanged` is true as soon as one of
// them is an addition or removal.
void TestTextElement::editsReportBatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<bool>("countChanged");

    const QString doc = QStringLiteral("[Files]\nsprite = a.sff\n[Info]\n");
    QTest::newRow("typing in a value") << doc << 1 << 10 << 0 << "b"
                                       << "updated param" << false;
    // The line becomes a comment directly above [Info], and such a comment has an element of its
    // own.
    QTest::newRow("parameter becomes a name comment") << doc << 1 << 0 << 0 << ";"
                                                      << "removed param, added comment" << true;
    // The line below the new comment is "x", not a header, so the comment gets no element and just
    // the removal is reported.
    QTest::newRow("comment not above a header")
        << QStringLiteral("sprite = a\nx\n[Info]") << 0 << 0 << 0 << ";"
        << "removed param" << true;
    // Gives "[Filesx]", which the kind for [Files] does not match but the fallback does.
    QTest::newRow("header changes kind") << doc << 0 << 6 << 0 << "x"
                                         << "removed group, added unknown" << true;
    // 11 is the ten characters of "sprite = a" and its line break. The line below moves up into
    // its place and is parsed again, hence the update.
    QTest::newRow("deleting a whole line")
        << QStringLiteral("[Files]\nsprite = a\nsprite = b\n") << 1 << 0 << 11 << ""
        << "removed param, updated param" << true;
    // Deletes just the line break, leaving "sprite = a[Info]": one parameter, and no header any
    // more.
    QTest::newRow("joining two lines")
        << QStringLiteral("[Files]\nsprite = a\n[Info]\n") << 1 << 10 << 1 << ""
        << "removed group, updated param" << true;
    QTest::newRow("pasting a group") << doc << 3 << 0 << 0 << "[Files]\nsprite = x\n"
                                     << "added group, added param" << true;
    QTest::newRow("an unmatched line") << doc << 1 << 0 << 0 << "x"
                                       << "removed param" << true;
}

void TestTextElement::editsReportBatches()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, removed);
    QFETCH(QString, typed);
    QFETCH(QString, batch);
    QFETCH(bool, countChanged);
    Editor e;
    e.load(text);
    e.type(e.pos(line, column), removed, typed);
    // One edit gives exactly one batch and one signal.
    QCOMPARE(e.batches, QStringList { batch });
    QCOMPARE(e.updatedSignals, QList<bool> { countChanged });

    // The list still runs in line order, with every line's element in it.
    QStringList listed, lines;
    // Collects the line numbers by following the list, then by asking for the element of each line
    // in turn. An element left out, listed out of order or holding a stale block makes the two
    // differ.
    for (QTextElement* x = e.firstElement(); x; x = x->nextElement) {
        QVERIFY(x->valid);
        listed << QString::number(x->block.blockNumber());
    }
    for (QTextBlock b = e.document()->firstBlock(); b.isValid(); b = b.next())
        if (e.elementAt(b.blockNumber()))
            lines << QString::number(b.blockNumber());
    QCOMPARE(listed, lines);
}

// Brackets nest. Inside them an edit with parsing still reports its batch, but `updated` waits for
// the outermost endChange() and is sent once.
void TestTextElement::changeBracketReportsOnce()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\n"));
    auto* sprite = e.at<QFileParam>(1);
    QVERIFY(sprite);

    e.beginChange();
    sprite->changeText(QStringLiteral("sprite = b"), true);
    e.insertAfter(sprite, QStringLiteral("anim = 1"), true);
    QCOMPARE(e.batches.size(), 2); // each edit is parsed at once
    QVERIFY(e.updatedSignals.isEmpty());
    e.beginChange();
    // Changed without parsing, so the number of batches stays at 2 to the end of the bracket.
    sprite->changeText(QStringLiteral("sprite = c"), false);
    e.endChange();
    QVERIFY(e.updatedSignals.isEmpty());
    e.endChange();
    // The nested bracket began afresh, so the added line of the outer one is
    // no longer pending.
    QCOMPARE(e.updatedSignals, QList<bool> { false });
    QCOMPARE(e.batches.size(), 2);
    QCOMPARE(e.text(), QStringLiteral("[Files]\nsprite = c\nanim = 1\n"));

    e.clearLog();
    e.beginChange();
    e.insertAfter(sprite, QStringLiteral("localcoord = 1, 2"), true);
    e.endChange();
    // A bracket of its own, so the line added in it counts again.
    QCOMPARE(e.updatedSignals, QList<bool> { true });
    // Undo takes back the whole bracket at once, and the parse follows.
    e.clearLog();
    e.document()->undo();
    QVERIFY(!e.elementAt(2) || e.elementAt(2)->groupType() == QTextGroupParam);
    QCOMPARE(e.text(), QStringLiteral("[Files]\nsprite = c\nanim = 1\n"));
}

// Listeners write into the text after an edit, but never while the document
// replays its own undo or redo: they must be able to tell one from the other.
void TestTextElement::undoAndRedoAreToldFromEdits()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\n"));
    QStringList seen;
    QString step;
    // `step` is captured by reference: act() sets it before running the edit, so an entry pairs
    // the action with the replay state seen while the listener runs.
    connect(&e, &QElementTextEditor::update, &e,
        [&](QElementTextEditor* editor, QList<QTextElementChange>&) {
            seen << step + (editor->isReplaying() ? QStringLiteral(":replay") : QStringLiteral(":edit"));
        });
    QTextDocument* doc = e.document();
    auto act = [&](const char* name, const std::function<void()>& f) {
        step = QLatin1String(name);
        f();
    };
    act("typed", [&] { e.type(e.pos(1, 10), 0, QStringLiteral("b")); });
    // Typed right behind the previous character, so that QTextDocument can join both into one undo
    // step.
    act("merged", [&] { e.type(e.pos(1, 11), 0, QStringLiteral("c")); });
    act("element", [&] { e.insertAfter(e.elementAt(1), QStringLiteral("anim = x"), true); });
    act("undo", [&] { doc->undo(); });
    act("undo", [&] { doc->undo(); });
    act("redo", [&] { doc->redo(); });
    act("redo", [&] { doc->redo(); });
    act("undo", [&] { doc->undo(); });
    // Typed while an undone step could still be redone. A new edit in that state must not be taken
    // for a replay.
    act("typed", [&] { e.type(e.pos(1, 0), 0, QStringLiteral(";")); });
    act("undo", [&] { doc->undo(); });
    act("typed", [&] { e.type(e.pos(1, 0), 1, QString()); });
    // The whole list is compared, so each action must reach the listener exactly once.
    QCOMPARE(seen,
        QStringList({ "typed:edit", "merged:edit", "element:edit", "undo:replay", "undo:replay",
            "redo:replay", "redo:replay", "undo:replay", "typed:edit", "undo:replay",
            "typed:edit" }));

    // A text read afresh empties the history: not an undo. The first edit
    // after it undoes down to an empty history.
    seen.clear();
    act("reset", [&] { doc->setPlainText(QStringLiteral("[Files]\nsprite = q\n")); });
    act("typed", [&] { e.type(e.pos(1, 0), 0, QStringLiteral(";")); });
    act("undo", [&] { doc->undo(); });
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.filter("reset:replay"), QStringList());
    // Just the last two entries are compared, which leaves open how many batches the reset itself
    // reports.
    QCOMPARE(seen.mid(seen.size() - 2), QStringList({ "typed:edit", "undo:replay" }));
}

// Without parsing, the text changes but the element is not updated and nothing is reported. The
// count of 1 is from the load; the second change brings it to 2.
void TestTextElement::changeTextWithoutParse()
{
    Editor e;
    e.enableElement(true, QTextElementType(128), QSubNone);
    e.load(QStringLiteral("@ one\n"));
    auto* probe = dynamic_cast<Probe*>(e.elementAt(0));
    QVERIFY(probe);
    QCOMPARE(probe->updates, 1);

    probe->changeText(QStringLiteral("@ two"), false);
    QCOMPARE(e.text(), QStringLiteral("@ two\n"));
    QCOMPARE(probe->updates, 1);
    QVERIFY(e.batches.isEmpty());
    QVERIFY(e.updatedSignals.isEmpty());

    probe->changeText(QStringLiteral("@ three"), true);
    QCOMPARE(probe->updates, 2);
    QCOMPARE(e.batches, QStringList { "updated 128" });
}

// The last argument of insertBefore() and insertAfter() chooses the element's own line (true) or
// its whole extent (false). For a group the extent begins at its name comment and ends before the
// comment lines of the next group. In changeText() the last argument means something else: whether
// to parse.
void TestTextElement::insertsAroundElements()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\n\n; name\n[Info]\nsprite = b"));
    auto* files = e.at<QParamGroup>(0);
    auto* info = e.at<QSingletonParamGroup>(4);
    QVERIFY(files && info);

    // On the first line the new text goes in front of the header's own text,
    // so the header line is parsed afresh as a new element.
    e.insertBefore(files, QStringLiteral("; top"), true);
    QCOMPARE(e.text().section(QLatin1Char('\n'), 0, 1), QStringLiteral("; top\n[Files]"));
    QCOMPARE(e.batches.last(), QStringLiteral("removed group, added comment, added group"));
    // The earlier pointer belongs to the element just removed, so the group must be fetched again
    // from its new line.
    files = e.at<QParamGroup>(1);
    QVERIFY(files);
    QCOMPARE(files->nameText(), QStringLiteral("top"));
    QCOMPARE(e.at<QFileParam>(2)->group(), files);

    // Above the extent of a group: above its name comment.
    e.insertBefore(info, QStringLiteral("anim = 2"), false);
    QCOMPARE(e.document()->findBlockByNumber(4).text(), QStringLiteral("anim = 2"));
    QCOMPARE(e.at<QIntNParam>(4)->group(), files);
    // Above its own line.
    e.insertBefore(info, QStringLiteral("; closer"), true);
    // Two comment lines now stand above [Info], and the one next to the header gives the name.
    QCOMPARE(info->nameText(), QStringLiteral("closer"));

    e.insertAfter(files, QStringLiteral("localcoord = 3, 4"), true);
    QCOMPARE(e.document()->findBlockByNumber(2).text(), QStringLiteral("localcoord = 3, 4"));
    // After the extent of a group: before the next group's comment lines.
    e.insertAfter(files, QStringLiteral("mugenversion = 1.0"), false);
    QCOMPARE(e.document()->findBlockByNumber(6).text(), QStringLiteral("mugenversion = 1.0"));
    QCOMPARE(files->paramAsVariant(id(IdVersion), {}).toUInt(), 1u << 24);

    // Without an element to go by, the text becomes a new last line and so belongs to the last
    // group.
    e.insert(QStringLiteral("anim = 9"));
    QCOMPARE(e.text().section(QLatin1Char('\n'), -1), QStringLiteral("anim = 9"));
    QCOMPARE(e.at<QIntNParam>(e.document()->blockCount() - 1)->group(), info);
}

// If the text ends in an empty line, the new line goes in front of it and the empty line stays
// last. Otherwise a line break is added first and none after.
void TestTextElement::insertAfterLastGroupKeepsLastLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ends with an empty line") << "[Files]\nsprite = a\n"
                                             << "[Files]\nsprite = a\nanim = 1\n";
    // Inserting one character before the end would split "sprite = a".
    QTest::newRow("ends with text") << "[Files]\nsprite = a"
                                    << "[Files]\nsprite = a\nanim = 1";
    QTest::newRow("header alone") << "[Files]"
                                  << "[Files]\nanim = 1";
}

void TestTextElement::insertAfterLastGroupKeepsLastLine()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Editor e;
    e.load(text);
    auto* files = e.at<QParamGroup>(0);
    QVERIFY(files);
    e.insertAfter(files, QStringLiteral("anim = 1"), false);
    QCOMPARE(e.text(), expected);
    QVERIFY(files->parameter(id(IdAnim)));
}

void TestTextElement::elementOnLastLineCanBeRemoved()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\nsprite = b"));
    auto* b = e.at<QFileParam>(2);
    QVERIFY(b);
    // The text has 29 characters, and characterCount() also counts the final paragraph separator,
    // giving 30. The end is thus one past the last position a cursor can take, and remove() has to
    // cope with that.
    QCOMPARE(b->endPosition(), e.document()->characterCount());
    b->remove(false);
    // The line break before the removed line stays, so the text ends in an empty line.
    QCOMPARE(e.text(), QStringLiteral("[Files]\nsprite = a\n"));
    QCOMPARE(e.batches, QStringList { "removed param" });

    // A group reaching the end takes everything from its first line on.
    e.at<QParamGroup>(0)->remove(true);
    QCOMPARE(e.text(), QString());
    QVERIFY(!e.firstElement());
}

void TestTextElement::positionsOfAnElement()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\n\n; name\n[Info]\n"));
    QTextElement* files = e.elementAt(0);
    QTextElement* sprite = e.elementAt(1);
    QTextElement* info = e.elementAt(4);
    QCOMPARE(sprite->startPosition(), 8);
    QCOMPARE(sprite->endPosition(), e.pos(2, 0));
    QCOMPARE(files->endPosition(), e.pos(3, 0));
    QCOMPARE(info->startPosition(), e.pos(3, 0));
    QCOMPARE(info->endPosition(), e.document()->characterCount() - 1);
    const QElementTextCursor c = sprite->select();
    // The selection includes the line's break, which QTextCursor returns as U+2029 and not as
    // '\n'.
    QCOMPARE(c.selectedText(), QStringLiteral("sprite = a\u2029"));
    QCOMPARE(c.editor, &e);
}

void TestTextElement::fullPassReusesElements()
{
    qsizetype made = 0;
    {
        Editor e;
        e.load(QStringLiteral("; n\n[Files]\nsprite = a\nlocalcoord = 1, 2\n[X]\n"));
        // The pools already hold objects from earlier tests, so the checks below compare with this
        // figure and not with a fixed number.
        made = fpAlloc.objects.size() + intnAlloc.objects.size();
        e.updateAllElements();
        QCOMPARE(e.batches,
            QStringList { "updated comment, updated group, updated param, "
                          "updated param, updated unknown" });
        QCOMPARE(e.updatedSignals, QList<bool> { false });
        // Lines that keep their kind keep their element, so a full pass takes nothing new from the
        // pools.
        QCOMPARE(fpAlloc.objects.size() + intnAlloc.objects.size(), made);
    }
    // The document gave its elements back: a new one takes the same objects.
    QCOMPARE(fpAlloc.freeObjects.size() + intnAlloc.freeObjects.size(), made);
    Editor again;
    again.load(QStringLiteral("[Files]\nsprite = b\nlocalcoord = 3, 4\n"));
    QCOMPARE(fpAlloc.objects.size() + intnAlloc.objects.size(), made);
    // The object may have served another line before; neither its old value nor its old group may
    // show through.
    QCOMPARE(again.at<QFileParam>(1)->value, QStringLiteral("b"));
    QCOMPARE(again.at<QFileParam>(1)->group(), again.at<QParamGroup>(0));
}

void TestTextElement::oneCharacterEditParsesOneLine()
{
    Editor e;
    QString text = QStringLiteral("[Files]\n");
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("sprite = f%1\n").arg(i);
    e.load(text);
    // Connected after the load, so the three signals counted at the end are those of the three
    // edits.
    QSignalSpy spy(&e, &QElementTextEditor::updated);
    e.type(e.pos(20, 11), 0, QStringLiteral("x"));
    QCOMPARE(e.batches, QStringList { "updated param" });
    e.type(e.pos(20, 11), 1, QString());
    QCOMPARE(e.batches, (QStringList { "updated param", "updated param" }));
    // An element-cursor edit looks one line further.
    e.clearLog();
    e.at<QFileParam>(20)->changeText(QStringLiteral("sprite = g"), true);
    QCOMPARE(e.batches, QStringList { "updated param, updated param" });
    QCOMPARE(spy.count(), 3);
}

void TestTextElement::listenerEditsDuringABatch()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\nanim = 1\n"));
    bool once = true;
    connect(
        &e, &QElementTextEditor::update, &e, [&](QElementTextEditor*, QList<QTextElementChange>&) {
            // The edit below raises `update` again from inside the listener. Clearing the flag
            // first keeps that second call from editing once more, without end.
            if (!std::exchange(once, false))
                return;
            // The batch's removed line is still listed while the listener
            // edits the line that took its place.
            e.at<QIntNParam>(1)->changeText(QStringLiteral("anim = 2"), true);
        });
    e.type(e.pos(1, 0), 11, QString());
    // The outer batch is logged first, then the one from the listener's own edit.
    QCOMPARE(e.batches, (QStringList { "removed param, updated param", "updated param" }));
    QCOMPARE(e.text(), QStringLiteral("[Files]\nanim = 2\n"));
    // Released once: the pool holds each object at most once.
    const QSet<QFileParam*> unique(fpAlloc.freeObjects.cbegin(), fpAlloc.freeObjects.cend());
    // An object released twice would stand in the free list twice and make the set smaller than
    // the list; the pool could then give it to two lines.
    QCOMPARE(unique.size(), fpAlloc.freeObjects.size());
}

// The test class is declared in a source file, so the moc output has to be included below for its
// slots to be found.
QTEST_MAIN(TestTextElement)
#include "tst_textelement.moc"
