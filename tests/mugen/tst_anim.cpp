/*
 * Checks how AIR animation text becomes a list of actions, frames, boxes and interpolation lines,
 * and how that list stays in step with its document. Most tests build an Air, which pairs a
 * document with a QAnimations model, then change the text or the model and compare a textual dump,
 * the document text or the saved bytes with what is expected. The elements come from pools shared
 * by the whole process, so one test also checks which of them outlive their document. Line kinds
 * are registered once before the first test and released after the last.
 */
#include "animfixture.h"
#include "foundation/txtutils.h"
#include "corpus.h"
#include "filebytes.h"
#include "promptrecorder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <algorithm>
#include <memory>

using namespace animfixture;

namespace {

// Three actions with name comments, default and plain boxes written with
// swapped corners, a declaration whose count is wrong, empty frame fields,
// blend amounts, scales and an angle, LoopStart and Interpolate.
const char* const airFixture = "; Standing\r\n"
                               "[Begin Action 0]\r\n"
                               "Clsn2Default: 2\r\n"
                               "  Clsn2[0] = 10, 0, -10, -70\r\n"
                               "  Clsn2[1] =  -5,-80, 5, -70\r\n"
                               "0,0, 0,0, 5\r\n"
                               "0,1, 0,0, 7, , , 1.5,2, 90\r\n"
                               "LoopStart\r\n"
                               "0,2, -3,4, 6, H, AS100D50 ; kick\r\n"
                               "0,3, 0,0, -1\r\n"
                               "\r\n"
                               "[Begin Action 200]\r\n"
                               "Clsn1: 3\r\n"
                               "  Clsn1[0] = 60,-70, 20,-60\r\n"
                               "Clsn2: 1\r\n"
                               "  Clsn2[0] = 0,0, 30,-60\r\n"
                               "200,0, 5,0, 3, V, A1\r\n"
                               "Interpolate Offset\r\n"
                               "200,1, 5,0, 3, , S\r\n"
                               "200,2, 0,0, 4,,, , 2\r\n"
                               "\r\n"
                               ";Walk\r\n"
                               "[Begin Action 20]\r\n"
                               "20,0, 0,0, 8, HV, A\r\n";

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot whose name ends in _data
// supplies the rows for the slot of the same name without that ending.
class TestAnim : public QObject
{
    Q_OBJECT

private slots:
    // Runs once ahead of the tests, so the documents built below meet kinds that are already
    // registered.
    void initTestCase() { registerKinds(); }

    // Runs once after the last test, when the documents local to the tests are gone and no longer
    // hold elements of these kinds.
    void cleanupTestCase() { releaseKinds(); }

    // Each line alone in a document: which kind it becomes and, for frames,
    // the fields read.
    void lineKinds_data()
    {
        QTest::addColumn<QString>("line");
        // The group type the line must get; 0 means that it becomes no AIR element at all.
        QTest::addColumn<int>("kind");
        // What is read from the element depends on the kind: an action number, the frame fields, a
        // declaration type, a rectangle or an interpolation type. It stays empty for kind 0.
        QTest::addColumn<QString>("detail");

        QTest::newRow("header") << "[Begin Action 10]" << 0x80 << "10";
        // Case and blanks inside the brackets do not matter, and neither does text after the
        // closing bracket when it is a comment.
        QTest::newRow("header lower case, spaced, negative")
            << "[ begin   action   -5 ] ; x" << 0x80 << "-5";
        QTest::newRow("header without ]") << "[Begin Action 10" << 0 << "";
        QTest::newRow("header one word") << "[BeginAction 10]" << 0 << "";
        // A frame needs five numbers: sprite group and index, the two offsets and the time. With
        // the time left out the line is no frame.
        QTest::newRow("four frame fields") << "1,2, 3,4" << 0 << "";
        QTest::newRow("float among frame fields") << "1,2, 3.5,4, 5" << 0 << "";
        // The detail reads as sprite, offset, time, flip bits, blend type, the two blend amounts,
        // x scale, y scale and angle. The last six show their defaults here: f0 b0 256/256 1 1 0.
        QTest::newRow("plain frame") << "10,2, -5,3, 8" << 0x100 << "10,2 -5,3 8 f0 b0 256/256 1 1 0";
        // 40000 is above 32767, the largest signed 16-bit number. It must read as 0, not wrap
        // round to -25536, and the line remains a frame.
        QTest::newRow("group beyond 16 bits") << "40000,2, 0,0, 1" << 0x100 << "0,2 0,0 1 f0 b0 256/256 1 1 0";
        // The flip is a set of bits, V = 1 and H = 2, so VH gives 3. The next row shows that
        // neither the order nor the case of the letters counts.
        QTest::newRow("flip VH") << "1,1, 0,0, 1, VH" << 0x100 << "1,1 0,0 1 f3 b0 256/256 1 1 0";
        QTest::newRow("flip hv") << "1,1, 0,0, 1, hv" << 0x100 << "1,1 0,0 1 f3 b0 256/256 1 1 0";
        QTest::newRow("flip H") << "1,1, 0,0, 1, H" << 0x100 << "1,1 0,0 1 f2 b0 256/256 1 1 0";
        QTest::newRow("flip V") << "1,1, 0,0, 1, V" << 0x100 << "1,1 0,0 1 f1 b0 256/256 1 1 0";
        QTest::newRow("blend A") << "1,1, 0,0, 1, , A" << 0x100 << "1,1 0,0 1 f0 b1 256/256 1 1 0";
        // A1 is the additive type with a halved second amount, 128 in place of 256, while plain A
        // leaves both at 256.
        QTest::newRow("blend A1") << "1,1, 0,0, 1, , A1" << 0x100 << "1,1 0,0 1 f0 b1 256/128 1 1 0";
        QTest::newRow("blend AS100D50") << "1,1, 0,0, 1, , AS100D50" << 0x100
                                        << "1,1 0,0 1 f0 b1 100/50 1 1 0";
        QTest::newRow("blend as100d50") << "1,1, 0,0, 1, , as100d50" << 0x100
                                        << "1,1 0,0 1 f0 b1 100/50 1 1 0";
        // The blend type is still taken from the AS at the front; only the amounts stay at their
        // defaults.
        QTest::newRow("blend AS1000D5 keeps amounts") << "1,1, 0,0, 1, , AS1000D5" << 0x100
                                                      << "1,1 0,0 1 f0 b1 256/256 1 1 0";
        QTest::newRow("blend S") << "1,1, 0,0, 1, , S" << 0x100 << "1,1 0,0 1 f0 b2 256/256 1 1 0";
        // An unknown blend word still uses up its position, so 2, 3 and 45 land in the scales and
        // the angle instead of shifting by one.
        QTest::newRow("Sub takes the slot, sets nothing") << "1,1, 0,0, 1, , Sub, 2, 3, 45" << 0x100
                                                           << "1,1 0,0 1 f0 b0 256/256 2 3 45";
        // Fields go by position, not by content: A in the flip position is no flip letter and does
        // not turn into a blend either.
        QTest::newRow("blend word in the flip slot") << "1,1, 0,0, 1, A" << 0x100
                                                     << "1,1 0,0 1 f0 b0 256/256 1 1 0";
        QTest::newRow("full layout") << "1,1, 0,0, 1, H, A, 1.5, 2, 90" << 0x100
                                     << "1,1 0,0 1 f2 b1 256/256 1.5 2 90";
        QTest::newRow("empty flip") << "1,1, 0,0, 1, , S, 1.5, 2, 90" << 0x100
                                    << "1,1 0,0 1 f0 b2 256/256 1.5 2 90";
        QTest::newRow("empty flip and blend") << "1,1, 0,0, 1, , , 2, 3, 45" << 0x100
                                              << "1,1 0,0 1 f0 b0 256/256 2 3 45";
        // Each empty field falls back by itself: x scale stays 1 although y scale is given as 2.
        QTest::newRow("empty x scale") << "1,1, 0,0, 1, , , , 2" << 0x100
                                       << "1,1 0,0 1 f0 b0 256/256 1 2 0";
        // An unreadable angle becomes 0 without costing the line its kind or the scales before it.
        QTest::newRow("angle that does not read") << "1,1, 0,0, 1, , , 2, 3, x" << 0x100
                                                  << "1,1 0,0 1 f0 b0 256/256 2 3 0";
        // The corners are sorted on reading, the smaller x and y first: 10, 5, -10, -5 becomes
        // -10,-5,10,5.
        QTest::newRow("box with swapped corners") << "Clsn1[0] = 10, 5, -10, -5" << 0x400
                                                  << "-10,-5,10,5";
        // A box line accepts another character after Clsn, since the declaration above it decides
        // the type. A declaration does not, as the Clsn3 row below shows.
        QTest::newRow("box word ClsnX") << "ClsnX[3] = 1, 2, 3, 4" << 0x400 << "1,2,3,4";
        QTest::newRow("box with trailing token") << "Clsn1[0] = 1, 2, 3, 4, 5" << 0 << "";
        // The detail is the declaration type: 0 for Clsn1, 1 for Clsn2, 2 for Clsn1Default and 3
        // for Clsn2Default. The 4 is only the announced count, and the line is accepted with no
        // box following it.
        QTest::newRow("declaration Clsn2Default") << "Clsn2Default: 4 ; c" << 0x200 << "3";
        QTest::newRow("declaration clsn1default") << "clsn1default: 1" << 0x200 << "2";
        QTest::newRow("declaration Clsn2") << "Clsn2: 1" << 0x200 << "1";
        QTest::newRow("declaration Clsn3") << "Clsn3: 1" << 0 << "";
        QTest::newRow("declaration with extra token") << "Clsn1: 1 2" << 0 << "";
        // The detail is the element type: LoopStart is 0, then Blend 1, Offset 2, Scale 3 and
        // Angle 4.
        QTest::newRow("LoopStart") << "LoopStart" << 0x800 << "0";
        QTest::newRow("LoopStart with a token") << "LoopStart 1" << 0 << "";
        QTest::newRow("INTERPOLATE SCALE") << "iNTERPOLATE SCALE" << 0x800 << "3";
        QTest::newRow("Interpolate Blend") << "Interpolate Blend" << 0x800 << "1";
        QTest::newRow("Interpolate Angle ; c") << "Interpolate Angle ; c" << 0x800 << "4";
        QTest::newRow("Interpolate other") << "Interpolate Speed" << 0 << "";
    }

    void lineKinds()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        Air air(line + "\r\n");
        QTextElement* e = air.doc.firstElement();
        // Lines of no AIR kind may still be common elements (unknown groups).
        while (e && e->groupType() < QTextAnimation)
            e = e->nextElement;
        QCOMPARE(e ? int(e->groupType()) : 0, kind);
        // Rows of kind 0 end here, because there is no element to read a detail from.
        if (!e)
            return;
        // The full type is the group with a low part added: 2 for a header, giving 0x82, and 1 for
        // the other kinds, so a frame is 0x101.
        QCOMPARE(int(e->type()), kind | (kind == 0x80 ? 2 : 1));
        QString got;
        // The static casts rely on the comparisons above: QCOMPARE leaves the test on a mismatch,
        // so the element is of the kind that the case names.
        switch (kind) {
        case 0x80:
            got = QString::number(static_cast<QAnimation*>(e)->number());
            break;
        case 0x100:
            got = fields(static_cast<QAnimationFrame*>(e));
            break;
        case 0x200:
            got = QString::number(int(static_cast<QCollisionBoxes*>(e)->clsnType()));
            break;
        case 0x400:
            got = rectText(static_cast<QCollisionBox*>(e)->rect());
            break;
        case 0x800:
            got = QString::number(int(static_cast<QInterFrameElement*>(e)->elementType()));
            break;
        }
        QCOMPARE(got, detail);
    }

    void kindsNeedTheModel()
    {
        // The document is of the AIR type but no QAnimations is linked to it, so its lines must
        // not become AIR elements.
        QSyntaxTextEditor doc(nullptr, QProjectFileAir, true, 0x1010000, false);
        doc.fromString("[Begin Action 1]\n1,1, 0,0, 1\nClsn1: 1\n");
        for (QTextElement* e = doc.firstElement(); e; e = e->nextElement)
            QVERIFY(e->groupType() < QTextAnimation);
    }

    // Reading the file again in the encoding the user picked keeps that
    // encoding, as a plain document does: the model empties its document
    // first, which must not forget the choice.
    void rereadKeepsChosenCodec()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("chosen.air");
        const QByteArray comment
            = QTextCodec::codecForName("Shift_JIS")->fromUnicode(QString::fromUtf8("日本語のコメントです。"));
        const QByteArray bytes = "; " + comment + "\r\n[Begin Action 0]\r\n0,0, 0,0, 5\r\n";
        QVERIFY(writeFile(path, bytes));
        Air air;
        // Codec 0 leaves the choice to detection, which has to find Shift_JIS from the comment's
        // bytes.
        QVERIFY(air.model.fromFile(path, 0, false));
        // Both sides go through QTextCodec's canonical name, so an alias in codecName() does not
        // fail the comparison.
        QCOMPARE(QTextCodec::codecForName(air.doc.codecName().toLatin1())->name(), QByteArray("Shift_JIS"));

        const int chosen = codecIndex("windows-949");
        // Index 0 would ask for detection again and the rest of the test would prove nothing.
        QVERIFY(chosen > 0);
        // The choice is made on the document before the file is read again, so the emptying of the
        // document falls between the two and could lose it.
        air.doc.chooseCodec(chosen);
        QVERIFY(air.model.fromFile(path, unsigned(chosen), true));
        QCOMPARE(air.doc.codecId(), chosen);
        // 0x93 0xFA: U+BCF7 in CP949, where Shift_JIS reads the first letter.
        QVERIFY2(air.text().startsWith(QString::fromUtf16(u"; \uBCF7")), qPrintable(air.text()));
        QCOMPARE(air.model.count(), 1u);
        // Saving must use the chosen codec as well: the misread Korean text turns back into the
        // same bytes only if it is encoded the way it was decoded.
        QVERIFY(air.model.toFile(dir.filePath("out.air"), false, true));
        QCOMPARE(readAll(dir.filePath("out.air")), bytes);
    }

    void loadFixture()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath("in.air");
        const QString out = dir.filePath("out.air");
        QVERIFY(writeFile(in, airFixture));
        Air air;
        QVERIFY(air.model.fromFile(in, 0, false));
        bool ok = false;
        const QStringList got = dump(air.model, &ok);
        QVERIFY(ok);
        const QStringList expected {
            "action 0 (Standing)",
            "  frame 5 0,0 0,0 5 f0 b0 256/256 1 1 0",
            "    Clsn3@2: -10,-70,10,0 -5,-80,5,-70",
            "  frame 6 0,1 0,0 7 f0 b0 256/256 1.5 2 90",
            "  frame 8 0,2 -3,4 6 f2 b1 100/50 1 1 0",
            "    inter 0",
            "  frame 9 0,3 0,0 -1 f0 b0 256/256 1 1 0",
            "action 200",
            "  frame 16 200,0 5,0 3 f1 b1 256/128 1 1 0",
            "    Clsn0@12: 20,-70,60,-60",
            "    Clsn1@14: 0,-60,30,0",
            "  frame 18 200,1 5,0 3 f0 b2 256/256 1 1 0",
            "    inter 2",
            "  frame 19 200,2 0,0 4 f0 b0 256/256 1 2 0",
            "action 20 (Walk)",
            "  frame 23 20,0 0,0 8 f3 b1 256/256 1 1 0",
        };
        QCOMPARE(got, expected);
        // A row shows the number and the name comment, or the number alone when there is no
        // comment, as for action 200.
        QCOMPARE(air.model.data(air.model.index(0)).toString(), QStringLiteral("0 - Standing"));
        QCOMPARE(air.model.data(air.model.index(1)).toString(), QStringLiteral("200"));
        QVERIFY(!air.model.data(air.model.index(1), Qt::EditRole).isValid());
        // The frame's extent reaches up over its boxes; a declaration's down
        // over its boxes.
        QCOMPARE(air.frame(0, 0)->firstLine(), 2);
        QCOMPARE(air.frame(1, 0)->firstLine(), 12);
        QCOMPARE(air.frame(0, 0)->collisionBoxes(QClsn2Default)->lastLine(), 4);

        QVERIFY(air.model.toFile(out, false, true));
        // Loading must not tidy the text: the swapped corners and the wrong count have to come
        // back byte for byte.
        QCOMPARE(readAll(out), QByteArray(airFixture));

        // The first argument is the row where the search starts. It does not wrap round, so action
        // 200 in row 1 is not found from row 2, and a start past the end finds nothing.
        QCOMPARE(air.model.find(0, 200), 1);
        QCOMPARE(air.model.find(2, 200), -1);
        QCOMPARE(air.model.find(9, 0), -1);
        // A string is compared with the whole number, so "20" passes over action 200 in row 1 and
        // finds row 2. Otherwise it is compared with the name, where case counts.
        QCOMPARE(air.model.find(0, QStringLiteral("20")), 2);
        QCOMPARE(air.model.find(0, QStringLiteral("Walk")), 2);
        QCOMPARE(air.model.find(0, QStringLiteral("walk")), -1);
        // Positions past the end give null: there are three actions, rows 0 to 2, and action 0 has
        // four frames.
        QVERIFY(!air.model.at(3));
        QVERIFY(!air.model.at(0)->frameAt(4));
    }

    void repeatedNumberFindsTheFirst()
    {
        Air air("[Begin Action 5]\n1,0, 0,0, 1\n[Begin Action 5]\n2,0, 0,0, 1\n");
        QCOMPARE(air.model.count(), 2u);
        QCOMPARE(air.model.find(0, 5), 0);
        QCOMPARE(air.model.find(1, 5), 1);
    }

    // Real files declare Clsn1 boxes with Clsn2 words and the engine reads
    // them by the declaration.
    void boxWordDoesNotDecideItsType()
    {
        Air air("[Begin Action 1]\nClsn1: 1\n  Clsn2[0] = 1, 2, 3, 4\n1,0, 0,0, 1\n");
        QAnimationFrame* f = air.frame(0, 0);
        QVERIFY(f->collisionBoxes(QClsn1));
        QVERIFY(!f->collisionBoxes(QClsn2));
        QCOMPARE(rectText(f->collisionBoxes(QClsn1)->at(0)->rect()), QStringLiteral("1,2,3,4"));
    }

    // The text is edited the way a user types; the model must follow.
    void followsEdits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line"); // line to replace
        QTest::addColumn<QString>("replacement"); // "\x01" deletes the line
        // The dump after the edit, so its line numbers already count the lines added or removed.
        QTest::addColumn<QStringList>("expected");

        const QString two = "[Begin Action 1]\n1,0, 0,0, 1\n1,1, 0,0, 1\n[Begin Action 2]\n2,0, 0,0, 1\n";
        QTest::newRow("typed header splits an action")
            << two << 2 << "[Begin Action 3]\n1,1, 0,0, 1"
            << QStringList { "action 1", "  frame 1 1,0 0,0 1 f0 b0 256/256 1 1 0", "action 3",
                   "  frame 3 1,1 0,0 1 f0 b0 256/256 1 1 0", "action 2",
                   "  frame 5 2,0 0,0 1 f0 b0 256/256 1 1 0" };
        QTest::newRow("deleted header gives its frames to the action above")
            << two << 3 << "\x01"
            << QStringList { "action 1", "  frame 1 1,0 0,0 1 f0 b0 256/256 1 1 0",
                   "  frame 2 1,1 0,0 1 f0 b0 256/256 1 1 0",
                   "  frame 3 2,0 0,0 1 f0 b0 256/256 1 1 0" };
        // Frames above the first remaining header belong to no action, so they drop out of the
        // list although their lines stay in the text.
        QTest::newRow("deleted first header leaves its frames alone")
            << two << 0 << "\x01"
            << QStringList { "action 2", "  frame 3 2,0 0,0 1 f0 b0 256/256 1 1 0" };
        QTest::newRow("frame typed between a frame and its boxes takes them")
            << "[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\nLoopStart\n1,0, 0,0, 1\n" << 3
            << "LoopStart\n9,9, 0,0, 1"
            << QStringList { "action 1", "  frame 4 9,9 0,0 1 f0 b0 256/256 1 1 0",
                   "    Clsn0@1: 1,2,3,4", "    inter 0", "  frame 5 1,0 0,0 1 f0 b0 256/256 1 1 0" };
        // The next frame inherits the Clsn1 boxes and LoopStart and keeps its own Clsn2 boxes.
        // This works because the two declarations fill different slots.
        QTest::newRow("deleted frame hands its lines to the next frame")
            << "[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\nLoopStart\n1,0, 0,0, 1\n"
               "Clsn2: 1\n  Clsn2[0] = 5, 6, 7, 8\n2,0, 0,0, 1\n"
            << 4 << "\x01"
            << QStringList { "action 1", "  frame 6 2,0 0,0 1 f0 b0 256/256 1 1 0",
                   "    Clsn0@1: 1,2,3,4", "    Clsn1@4: 5,6,7,8", "    inter 0" };
        QTest::newRow("declaration word changed to a free slot")
            << "[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\n1,0, 0,0, 1\n" << 1 << "Clsn2: 1"
            << QStringList { "action 1", "  frame 3 1,0 0,0 1 f0 b0 256/256 1 1 0",
                   "    Clsn1@1: 1,2,3,4" };
        QTest::newRow("declaration word changed to a taken slot")
            << "[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\nClsn2: 0\n1,0, 0,0, 1\n" << 1
            << "Clsn2: 1"
            << QStringList { "action 1", "  frame 4 1,0 0,0 1 f0 b0 256/256 1 1 0", "    Clsn1@3: " };
    }

    void followsEdits()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, replacement);
        QFETCH(QStringList, expected);
        Air air(text);
        QTextCursor c(air.doc.document()->findBlockByNumber(line));
        if (replacement == "\x01") {
            // This selects the line with its break and needs a line below: on the last line the
            // cursor would not move and nothing would be deleted. The rows above all delete a line
            // that has one after it.
            c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        } else {
            // The selection stops before the line break, so the following line stays separate.
            // Each newline in the replacement starts a new line of its own.
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            c.insertText(replacement);
        }
        bool ok = false;
        QCOMPARE(dump(air.model, &ok), expected);
        QVERIFY(ok);
    }

    void boxEditsRewriteCountsAndIndexes()
    {
        Air air("[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 1, 1, 2, 2\n1,0, 0,0, 1\n");
        // A typed box under the declaration.
        QTextCursor c(air.doc.document()->findBlockByNumber(1));
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertText("\n  Clsn1[7] = 0, 0, 5, 5");
        // The count rises from 1 to 2 and the box pushed down is renumbered from 0 to 1, but the
        // line just typed keeps its 7, so that text is not changed under the user's hands.
        QCOMPARE(air.text(),
            QStringLiteral("[Begin Action 1]\nClsn1: 2\n  Clsn1[7] = 0, 0, 5, 5\n"
                           "  Clsn1[1] = 1, 1, 2, 2\n1,0, 0,0, 1\n"));
        // A box inserted through the model goes to the end of the list, unlike the typed one,
        // which went where the cursor stood.
        air.frame(0, 0)->collisionBoxes(QClsn1)->insert(QRect(QPoint(3, 3), QPoint(4, 4)));
        QCOMPARE(air.frame(0, 0)->collisionBoxes(QClsn1)->count(), 3u);
        // Removing the middle box renumbers the last.
        air.frame(0, 0)->collisionBoxes(QClsn1)->at(1)->remove(false);
        QCOMPARE(air.text(),
            QStringLiteral("[Begin Action 1]\nClsn1: 2\n  Clsn1[7] = 0, 0, 5, 5\n"
                           "  Clsn1[1] = 3, 3, 4, 4\n1,0, 0,0, 1\n"));
        // The last box takes its declaration along.
        QCollisionBoxes* d = air.frame(0, 0)->collisionBoxes(QClsn1);
        // Removing from the back keeps position 0 valid for the next call. After that call the
        // declaration is gone too, so d must not be used again.
        d->at(1)->remove(false);
        d->at(0)->remove(false);
        QCOMPARE(air.text(), QStringLiteral("[Begin Action 1]\n1,0, 0,0, 1\n"));
        QVERIFY(!air.frame(0, 0)->collisionBoxes(QClsn1));
    }

    void nameCommentEditRefreshesRow()
    {
        Air air(";Old\n[Begin Action 4]\n");
        QSignalSpy spy(&air.model, &QAbstractItemModel::dataChanged);
        QTextCursor c(air.doc.document()->findBlockByNumber(0));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(";New");
        QCOMPARE(air.model.data(air.model.index(0)).toString(), QStringLiteral("4 - New"));
        // The edited comment lies outside the header line, so a view learns of the new name only
        // through this signal. Replacing a selection may send it more than once, hence no exact
        // count.
        QVERIFY(spy.count() >= 1);
    }

    void relinkDropsTheOldDocument()
    {
        QSyntaxTextEditor other(nullptr, QProjectFileDef, true, 0x1010000, false);
        other.fromString("[Begin Action 9]\n1,0, 0,0, 1\n[Begin Action 8]\n");
        Air air("[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 1, 1, 2, 2\n1,0, 0,0, 1\n");
        // Linking reads the text that the new document already holds, so its two actions appear
        // without any edit.
        air.model.setTextEditor(&other);
        QCOMPARE(air.model.count(), 2u);
        QCOMPARE(air.model.at(0)->number(), 9);
        // The old document's lines are no elements any more.
        for (QTextElement* e = air.doc.firstElement(); e; e = e->nextElement)
            QVERIFY(e->groupType() < QTextAnimation);
        // The first document kept its text while it was unlinked, and linking it again rebuilds
        // the elements from that text.
        air.model.setTextEditor(&air.doc);
        QCOMPARE(air.model.count(), 1u);
        for (QTextElement* e = other.firstElement(); e; e = e->nextElement)
            QVERIFY(e->groupType() < QTextAnimation);
        // Edits of the unlinked document no longer reach the model.
        other.fromString("[Begin Action 3]\n");
        QCOMPARE(air.model.count(), 1u);
    }

    // The element pools serve every document of the process. When a list
    // and its document go, in either order, every element the document held
    // or gave back before is deleted; what other documents gave back stays
    // for reuse, since something outside those models may still name it (a
    // kept script value checks it on use).
    void endFreesOnlyItsOwnElements_data()
    {
        QTest::addColumn<bool>("modelFirst");
        QTest::newRow("model first") << true;
        QTest::newRow("document first") << false;
    }

    void endFreesOnlyItsOwnElements()
    {
        QFETCH(bool, modelFirst);
        // A second document that lives through the whole test and draws from the same pools; its
        // elements are the ones that must survive.
        Air kept(QString::fromLatin1(airFixture));
        auto doc = std::make_unique<QSyntaxTextEditor>(
            nullptr, QProjectFileAir, true, 0x1010000, false);
        // Both sides are held by pointers so that the test can end them in either order.
        auto model = std::make_unique<QAnimations>(nullptr, doc.get());
        // Owned by the model: it watches the rows leave in either order.
        new QAbstractItemModelTester(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
        doc->fromString(QString::fromLatin1(airFixture));
        // These pointers are only compared as addresses once the document has gone, never
        // followed. No element may be created in between, or a reused address could look like a
        // survivor.
        QList<const QTextElement*> going;
        for (const QTextElement* e = doc->firstElement(); e; e = e->nextElement)
            going << e;
        // The fixture has 24 lines, two of them blank, and a blank line has no element.
        QCOMPARE(going.size(), 22);
        // A line the going document gave back before its end.
        QAnimationFrame* removed = model->at(1)->frameAt(2);
        removed->remove(false);
        QVERIFY(frmAlloc.freeObjects.contains(removed));

        QAnimation* keptAction = kept.model.at(1);
        QAnimationFrame* keptFrame = kept.frame(0, 1);
        QVERIFY(keptAction && keptFrame);
        // Both pointers were fetched before the first removal, since removing lines changes what a
        // position refers to.
        keptFrame->remove(false);
        keptAction->remove(true);
        QVERIFY(frmAlloc.freeObjects.contains(keptFrame));
        QVERIFY(animAlloc.freeObjects.contains(keptAction));

        if (modelFirst) {
            model.reset();
            doc.reset();
        } else {
            doc.reset();
            // The model outlives its document here, so it has to empty itself and forget the
            // editor when the document goes.
            QCOMPARE(model->count(), 0u);
            QVERIFY(!model->textEditor());
            model.reset();
        }
        // A pool lists an element in objects for as long as it exists and also in freeObjects
        // while it waits for reuse. The other document's removed elements must be in both.
        QVERIFY(frmAlloc.objects.contains(keptFrame));
        QVERIFY(frmAlloc.freeObjects.contains(keptFrame));
        QVERIFY(animAlloc.objects.contains(keptAction));
        QVERIFY(animAlloc.freeObjects.contains(keptAction));
        // Searches objects rather than freeObjects, so an element counts as kept whether it is in
        // use or waiting.
        const auto pooled = [](const QTextElement* e) {
            const auto in = [e](const auto& pool) {
                return std::find(pool.objects.cbegin(), pool.objects.cend(), e)
                    != pool.objects.cend();
            };
            return in(animAlloc) || in(frmAlloc) || in(ifrmAlloc) || in(clsnsAlloc)
                || in(clsnAlloc);
        };
        for (const QTextElement* e : std::as_const(going))
            QVERIFY2(!pooled(e), qPrintable(QStringLiteral("element %1 of the going document is kept")
                                               .arg(going.indexOf(e))));
    }

    void prompts()
    {
        // Stands in for the user, so it has to exist before the first call that may ask something.
        PromptRecorder prompts;
        Air air;
        // An unchanged list may be discarded without a question, which is why no prompt has been
        // recorded yet.
        QVERIFY(air.model.canDiscard());
        QCOMPARE(prompts.count(), 0);
        QVERIFY(!air.model.canSave(0));
        QCOMPARE(prompts.last().title, QStringLiteral("Save AIR"));
        QCOMPARE(prompts.last().text,
            QStringLiteral("You can't save an empty AIR because M.U.G.E.N. will not open it."));
        air.model.add(1);
        QVERIFY(air.model.canSave(0));
        // The added action makes the list modified. No answer has been set yet, so the discard is
        // refused; with Yes given below it goes through.
        QVERIFY(!air.model.canDiscard());
        QCOMPARE(prompts.last().title, QStringLiteral("Discard changes"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::No);
        prompts.answer(QPrompt::Yes);
        QVERIFY(air.model.canDiscard());
    }

    void corpusFiles_data()
    {
        QTest::addColumn<QString>("path");
        // Marks a file whose line ends are not all CRLF, so the saved file cannot equal it byte
        // for byte.
        QTest::addColumn<bool>("lf");
        QTest::newRow("kfm") << "mugen11a/chars/kfm/kfm.air" << false;
        QTest::newRow("kfm720") << "chars/kfm720/kfm720.air" << true;
        QTest::newRow("fightfx") << "data/fightfx.air" << false;
    }

    void corpusFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, lf);
        QString found;
        // Tries the path as given and under two more folders. The loop does not stop at a hit, so
        // the last folder that has the file wins.
        for (const QString& root : { QString(), QStringLiteral("mugen11a/"), QStringLiteral("public2/") })
            if (QFileInfo::exists(corpusPath(root + path)))
                found = root + path;
        if (found.isEmpty())
            TQ_REQUIRE_CORPUS(path);
        QTemporaryDir dir;
        Air air;
        QVERIFY(air.model.fromFile(corpusPath(found), 0, false));
        QVERIFY(air.model.count() > 0);
        bool ok = false;
        // The text of the dump is not compared here; the call is made for the result it leaves in
        // ok.
        dump(air.model, &ok);
        QVERIFY(ok);
        QVERIFY(air.model.toFile(dir.filePath("out.air"), false, true));
        QByteArray in = readAll(corpusPath(found));
        if (lf) {
            // Saving writes CRLF, so the input is brought to the same form. Reducing existing CRLF
            // to LF first keeps the second step from turning it into CR CR LF.
            in.replace("\r\n", "\n");
            in.replace("\n", "\r\n");
        }
        QCOMPARE(readAll(dir.filePath("out.air")), in);
    }
};

// Supplies main() with the application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAnim)
#include "tst_anim.moc"
