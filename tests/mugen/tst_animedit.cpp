/*
 * Edits animation elements and their collision boxes through the model objects and checks the text
 * those edits leave in the document. Most tests build an Air from a short text, take a frame with
 * air.frame, change it or its boxes, and compare air.text() with the exact lines expected. The
 * document text and the objects read from it are two views of one state, so several tests also
 * reparse the text, or undo and redo it, and compare the objects again. Functions ending in _data
 * supply the rows that the test of the same name fetches by column name.
 */
#include "animfixture.h"
#include "corpus.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace animfixture;

// Qt Test runs each private slot as a test, apart from the init, cleanup and _data functions, so a
// new test only needs to be declared here. A test and its _data function must keep matching names.
class TestAnimEdit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the kinds are registered before an Air is
    // built.
    void initTestCase() { registerKinds(); }

    void cleanupTestCase() { releaseKinds(); }

    // A row holds the values given to setProperties and the line they must produce. Trailing
    // fields at their defaults (flip 0, blend 0, 256/256, scale 1, angle 0) are left out of the
    // line.
    void writer_data()
    {
        QTest::addColumn<uint>("flip");
        QTest::addColumn<int>("blend");
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("dst");
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("line");

        QTest::newRow("plain") << 0u << 0 << 256 << 256 << 1.0 << 1.0 << 0.0 << "10,2, -5,3, 8";
        QTest::newRow("H, A") << 2u << 1 << 256 << 256 << 1.0 << 1.0 << 0.0 << "10,2, -5,3, 8, H, A";
        // With no flip, its field is still written empty, because the fields are read by position
        // and S would otherwise land in the flip field.
        QTest::newRow("S") << 0u << 2 << 256 << 256 << 1.0 << 1.0 << 0.0 << "10,2, -5,3, 8, , S";
        QTest::newRow("x scale") << 0u << 0 << 256 << 256 << 2.0 << 1.0 << 0.0 << "10,2, -5,3, 8, , , 2";
        // An x scale of 1 is left empty before the y scale, so the 2 stays in the y position.
        QTest::newRow("y scale") << 0u << 0 << 256 << 256 << 1.0 << 2.0 << 0.0 << "10,2, -5,3, 8, , ,,2";
        QTest::newRow("angle") << 0u << 0 << 256 << 256 << 1.0 << 1.0 << 45.0
                               << "10,2, -5,3, 8, , ,, , 45";
        QTest::newRow("scales and angle") << 0u << 0 << 256 << 256 << 1.5 << 2.0 << 90.0
                                          << "10,2, -5,3, 8, , , 1.5,2, 90";
        QTest::newRow("V") << 1u << 0 << 256 << 256 << 1.0 << 1.0 << 0.0 << "10,2, -5,3, 8, V";
        QTest::newRow("V, S") << 1u << 2 << 256 << 256 << 1.0 << 1.0 << 0.0 << "10,2, -5,3, 8, V, S";
        // Blend 1 has three spellings here, chosen by source and destination: 256/256 gives A,
        // 256/128 gives A1, and 100/50 gives AS100D50.
        QTest::newRow("HV, A1") << 3u << 1 << 256 << 128 << 1.0 << 1.0 << 0.0 << "10,2, -5,3, 8, HV, A1";
        QTest::newRow("AS100D50") << 0u << 1 << 100 << 50 << 1.0 << 1.0 << 0.0
                                  << "10,2, -5,3, 8, , AS100D50";
        // Scales are written with six significant digits, so 1.23456789 becomes 1.23457 and the
        // value read back is no longer the one that was set.
        QTest::newRow("six digits") << 0u << 0 << 256 << 256 << 1.23456789 << 1.0 << 0.0
                                    << "10,2, -5,3, 8, , , 1.23457";
    }

    // Each line written is the one expected and reads back as the same
    // fields.
    void writer()
    {
        QFETCH(uint, flip);
        QFETCH(int, blend);
        QFETCH(int, src);
        QFETCH(int, dst);
        QFETCH(double, sx);
        QFETCH(double, sy);
        QFETCH(double, angle);
        QFETCH(QString, line);
        // The starting element differs from the rows in sprite, offset and time, so each row
        // forces the line to be rewritten.
        Air air("[Begin Action 1]\n-1,0, 0,0, 10\n");
        QAnimationFrame* f = air.frame(0, 0);
        f->setProperties(QSubItem(10, 2), QPoint(-5, 3), 8, flip, QAnimationFrameBlend(blend),
            QBlendTarget(short(src), short(dst)), QPointF(sx, sy), angle);
        QCOMPARE(air.text(), "[Begin Action 1]\n" + line + "\n");
        // Taken before the reload, because fromString reads the text again; the frame is then
        // fetched anew rather than through f.
        const QString written = fields(f);
        // Read again from the text.
        air.doc.fromString(air.text());
        QCOMPARE(air.frame(0, 0)->lineText(), line);
        // The rounded scale of this row cannot compare equal after reading, so only its line is
        // checked.
        if (QString(QTest::currentDataTag()) != QLatin1String("six digits"))
            QCOMPARE(fields(air.frame(0, 0)), written);
    }

    // Setting a value that is already there must leave the line as typed, while a real change
    // writes the whole line again in the standard layout.
    void settersRewriteOnlyOnChange()
    {
        // The second element has tight spacing and a trailing comment, both of which a rewrite
        // would drop, so comparing the text shows whether one took place.
        Air air("[Begin Action 1]\n-1,0, 0,0, 10\n1,2,3,4,5 ; typed\n");
        QAnimationFrame* f = air.frame(0, 0);
        f->setTime(5);
        // Block 0 is the action header, so element n of this text is block n + 1.
        QCOMPARE(air.doc.document()->findBlockByNumber(1).text(), QStringLiteral("-1,0, 0,0, 5"));
        QAnimationFrame* g = air.frame(0, 1);
        const QString before = air.text();
        g->setTime(5);
        g->setOffset(QPoint(3, 4));
        // 1.0 + 1e-13 is a different double from 1.0, but both print as 1 with six digits, so the
        // line has no reason to change.
        g->setScaleFactor(QPointF(1.0 + 1e-13, 1.0));
        g->setBlend(QBlendNone);
        QCOMPARE(air.text(), before);
        g->setScaleFactor(QPointF(1.0, 1.0)); // stored, still no rewrite
        QCOMPARE(air.text(), before);
        // The first real change: "1,2,3,4,5 ; typed" becomes "1,2, 3,4, 5, V", losing the comment
        // and the typed spacing.
        g->setFlipFlags(1);
        QCOMPARE(air.doc.document()->findBlockByNumber(2).text(), QStringLiteral("1,2, 3,4, 5, V"));
        g->setBlend(QBlendSub);
        QCOMPARE(air.doc.document()->findBlockByNumber(2).text(), QStringLiteral("1,2, 3,4, 5, V, S"));
        g->setSpriteGroup(7);
        g->setSpriteIndex(8);
        g->setOffsetX(-1);
        g->setOffsetY(-2);
        // Blend goes from A1 (256/128) to 100/128 and then 100/50 as the two setters below change
        // one side each, ending as AS100D50.
        g->setBlend(QBlendAdd, QBlendTarget(256, 128));
        g->setBlendSource(100);
        g->setBlendDestination(50);
        g->setScaleX(2);
        g->setScaleY(3);
        g->setAngle(45);
        QCOMPARE(air.doc.document()->findBlockByNumber(2).text(),
            QStringLiteral("7,8, -1,-2, 5, V, AS100D50, 2,3, 45"));
        // The element kept its fields: it is the same object, not read again.
        QCOMPARE(air.frame(0, 1), g);
        QCOMPARE(fields(g), QStringLiteral("7,8 -1,-2 5 f1 b1 100/50 2 3 45"));
    }

    void angleAloneReadsBack()
    {
        // The line written has empty flip, blend and scale fields before the 45. Reading them must
        // give the defaults, with a scale of 1 and not 0.
        Air air("[Begin Action 1]\n10,2, -5,3, 8\n");
        air.frame(0, 0)->setAngle(45);
        air.doc.fromString(air.text());
        QCOMPARE(fields(air.frame(0, 0)), QStringLiteral("10,2 -5,3 8 f0 b0 256/256 1 1 45"));
    }

    void interFrameLines()
    {
        // The interpolation line goes directly under the header, above the collision declarations
        // already there. Setting it twice must not add a second line, and switching it off must
        // restore the original text.
        Air air("[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\n1,0, 0,0, 1\n");
        QAnimationFrame* f = air.frame(0, 0);
        f->setInterElem(QInterpolateOffset, true);
        const QString with = "[Begin Action 1]\nInterpolate Offset\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\n"
                             "1,0, 0,0, 1\n";
        QCOMPARE(air.text(), with);
        QVERIFY(f->checkInterElem(QInterpolateOffset));
        QVERIFY(!f->checkInterElem(QLoopStart));
        f->setInterElem(QInterpolateOffset, true);
        QCOMPARE(air.text(), with);
        f->setInterElem(QInterpolateOffset, false);
        QCOMPARE(air.text(),
            QStringLiteral("[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\n1,0, 0,0, 1\n"));
        QVERIFY(!f->checkInterElem(QInterpolateOffset));
        // The value 9 has no name, and the lookup answers with an empty string.
        QCOMPARE(interFrameElementName(QInterFrameElementType(9)), QString());
    }

    void insertBoxKeepsDeclarationOrder()
    {
        // Declarations are kept in the order Clsn1Default, Clsn2Default, Clsn1, Clsn2, wherever
        // the new one comes from. The default kinds still write their box lines as Clsn1[n] or
        // Clsn2[n], without the word Default.
        Air air("[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\nClsn2: 0\n1,0, 0,0, 1\n");
        QAnimationFrame* f = air.frame(0, 0);
        QCollisionBox* b = f->insertBox(QClsn1Default, QRect(QPoint(5, 6), QPoint(7, 8)));
        QVERIFY(b);
        QCOMPARE(air.text(),
            QStringLiteral("[Begin Action 1]\nClsn1Default: 1\n  Clsn1[0] = 5, 6, 7, 8\nClsn1: 1\n"
                           "  Clsn1[0] = 1, 2, 3, 4\nClsn2: 0\n1,0, 0,0, 1\n"));
        f->insertBox(QClsn2Default, QRect(QPoint(0, 0), QPoint(1, 1)));
        // Block 3 held "Clsn1: 1" after the first insertion; the new declaration takes its place
        // and pushes Clsn1 down.
        QCOMPARE(air.doc.document()->findBlockByNumber(3).text(), QStringLiteral("Clsn2Default: 1"));
        QCOMPARE(b->parent(), f->collisionBoxes(QClsn1Default));
        // setRect keeps the corners as given.
        b->setRect(QRect(QPoint(9, 9), QPoint(2, 2)));
        QCOMPARE(air.doc.document()->findBlockByNumber(2).text(),
            QStringLiteral("  Clsn1[0] = 9, 9, 2, 2"));
        // The corners 9,9 and 2,2 make a rectangle of negative size. Normalising it would swap
        // them, so the top left must still be the first corner given.
        QCOMPARE(b->rect().topLeft(), QPoint(9, 9));
    }

    // A clipboard text onto a bare frame: both declarations made in order,
    // counts and indexes written, and one undo takes it all back.
    void insertBoxesIsOneStep()
    {
        const QString bare = "[Begin Action 1]\n1,0, 0,0, 1\n";
        Air air(bare);
        QAnimationFrame* f = air.frame(0, 0);
        f->insertBoxes("Clsn2: 2\n  Clsn2[0] = 1, 2, 3, 4\n  Clsn2[1] = 5, 6, 7, 8\n"
                       "Clsn1: 1\n  Clsn1[0] = -1, -2, -3, -4\n");
        QCOMPARE(air.text(),
            QStringLiteral("[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = -1, -2, -3, -4\nClsn2: 2\n"
                           "  Clsn2[0] = 1, 2, 3, 4\n  Clsn2[1] = 5, 6, 7, 8\n1,0, 0,0, 1\n"));
        QCOMPARE(f->collisionBoxes(QClsn2)->count(), 2u);
        QCOMPARE(f->collisionBoxes(QClsn1)->count(), 1u);
        air.doc.document()->undo();
        QCOMPARE(air.text(), bare);
        // The frame is fetched again after the undo, and collisionBoxes gives null for a kind that
        // has no declaration.
        QVERIFY(!air.frame(0, 0)->collisionBoxes(QClsn1));
        QVERIFY(!air.frame(0, 0)->collisionBoxes(QClsn2));
    }

    // The boxes column lists what was read as "type:line" entries joined with a bar, where 0 is
    // Clsn1, 1 is Clsn2 and 3 is Clsn2Default.
    void insertBoxesReadsWhatItCan_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("boxes");
        // The missing number comes out as -1, the bottom of a default QRect, whose corners are 0,
        // 0 and -1, -1.
        QTest::newRow("last number missing") << "Clsn1: 1\n  Clsn1[0] = 1, 2, 3,\n"
                                             << "0:  Clsn1[0] = 1, 2, 3, -1";
        // The missing number is taken from the next line, and so on.
        QTest::newRow("middle number missing")
            << "Clsn1: 2\n  Clsn1[0] = 1, 2, 3,\n  Clsn1[1] = 5, 6, 7, 8\n"
            << "0:  Clsn1[0] = 1, 2, 3, -1|0:  Clsn1[1] = 0, 0, -1, -1";
        QTest::newRow("default words") << "clsn2default: 1\n  Clsn2[0] = 1, 2, 3, 4\n"
                                       << "3:  Clsn2[0] = 1, 2, 3, 4";
        // A declaration with an unreadable count yields no boxes, yet reading goes on to the Clsn2
        // declaration after it.
        QTest::newRow("count not a number") << "Clsn1: x\nClsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n"
                                            << "1:  Clsn2[0] = 1, 2, 3, 4";
        QTest::newRow("not starting with a word") << "1, 2\n" << "";
    }

    void insertBoxesReadsWhatItCan()
    {
        QFETCH(QString, clip);
        QFETCH(QString, boxes);
        Air air("[Begin Action 1]\n1,0, 0,0, 1\n");
        QAnimationFrame* f = air.frame(0, 0);
        f->insertBoxes(clip);
        QStringList got;
        // Walks the kinds by number, not by their place in the text; kinds without a declaration
        // are skipped.
        for (int t = 0; t < 4; ++t)
            if (QCollisionBoxes* d = f->collisionBoxes(QCollisionBoxType(t)))
                for (unsigned int i = 0; i < d->count(); ++i)
                    got << QStringLiteral("%1:%2").arg(t).arg(d->at(i)->block.text());
        QCOMPARE(got.join(QLatin1Char('|')), boxes);
    }

    void clearAndSelectBoxes()
    {
        // LoopStart belongs to the first frame too, but must stay out of the box selection and
        // survive the clearing.
        Air air("[Begin Action 1]\nLoopStart\nClsn2: 3\n  Clsn2[0] = 1, 1, 2, 2\n  Clsn2[1] = 1, 1, 2, 2\n"
                "  Clsn2[2] = 1, 1, 2, 2\n1,0, 0,0, 1\n2,0, 0,0, 1\n");
        QAnimationFrame* f = air.frame(0, 0);
        // selectedText separates blocks with U+2029 instead of a newline. The final one shows that
        // the selection runs through the end of the last box line.
        QCOMPARE(f->selectBoxes().selectedText(),
            QStringLiteral("Clsn2: 3\u2029  Clsn2[0] = 1, 1, 2, 2\u2029  Clsn2[1] = 1, 1, 2, 2\u2029"
                           "  Clsn2[2] = 1, 1, 2, 2\u2029"));
        QVERIFY(air.frame(0, 1)->selectBoxes().selectedText().isEmpty());
        // Clearing keeps the declaration with a count of 0, so the object can still be asked for
        // its count.
        f->collisionBoxes(QClsn2)->clear();
        QCOMPARE(air.text(),
            QStringLiteral("[Begin Action 1]\nLoopStart\nClsn2: 0\n1,0, 0,0, 1\n2,0, 0,0, 1\n"));
        QCOMPARE(f->collisionBoxes(QClsn2)->count(), 0u);
    }

    // The op numbers select the cases of the switch in the test, so both must change together.
    void boxEditsAreOneUndoStep_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("after");
        const QString head = "[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 9, 9, 9, 9\n";
        const QString tail = "1,0, 0,0, 1\n";
        QTest::newRow("clear") << 0 << head + "Clsn2: 0\n" + tail;
        // The box after the removed one moves up: 5, 5, 6, 6 goes from index 2 to index 1, and the
        // count from 3 to 2.
        QTest::newRow("remove the middle box")
            << 1 << head + "Clsn2: 2\n  Clsn2[0] = 1, 1, 2, 2\n  Clsn2[1] = 5, 5, 6, 6\n" + tail;
        // Removing the last box of a kind takes its declaration line away as well, unlike clear,
        // which leaves a count of 0.
        QTest::newRow("remove the only box")
            << 2
            << "[Begin Action 1]\nClsn2: 3\n  Clsn2[0] = 1, 1, 2, 2\n  Clsn2[1] = 3, 3, 4, 4\n"
               "  Clsn2[2] = 5, 5, 6, 6\n"
                + tail;
        // A box line deleted in the text: the count and indexes written
        // after it belong to the same step.
        QTest::newRow("typed deletion")
            << 3 << head + "Clsn2: 2\n  Clsn2[0] = 3, 3, 4, 4\n  Clsn2[1] = 5, 5, 6, 6\n" + tail;
        QTest::newRow("insert") << 4
                                << head
                + "Clsn2: 4\n  Clsn2[0] = 1, 1, 2, 2\n  Clsn2[1] = 3, 3, 4, 4\n"
                  "  Clsn2[2] = 5, 5, 6, 6\n  Clsn2[3] = 7, 7, 8, 8\n"
                + tail;
    }

    // Each edit of the boxes is undone by one undo, and undo and redo only
    // replay the text: the model writes nothing of its own meanwhile, so the
    // redo stays available and gives back the edit exactly.
    void boxEditsAreOneUndoStep()
    {
        QFETCH(int, op);
        QFETCH(QString, after);
        const QString before = "[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 9, 9, 9, 9\nClsn2: 3\n"
                               "  Clsn2[0] = 1, 1, 2, 2\n  Clsn2[1] = 3, 3, 4, 4\n"
                               "  Clsn2[2] = 5, 5, 6, 6\n1,0, 0,0, 1\n";
        Air air(before);
        bool ok = false;
        // The model is recorded as well as the text, since the text could be restored while the
        // objects read from it were not.
        const QStringList modelBefore = dump(air.model, &ok);
        QVERIFY(ok);
        QAnimationFrame* f = air.frame(0, 0);
        QCollisionBoxes* clsn2 = f->collisionBoxes(QClsn2);
        switch (op) {
        case 0:
            clsn2->clear();
            break;
        case 1:
            clsn2->at(1)->remove(false);
            break;
        case 2:
            f->collisionBoxes(QClsn1)->at(0)->remove(false);
            break;
        case 3: {
            // Edits the document directly, as typing would. The selection ends at the start of the
            // next line so that the line break goes too; otherwise an empty line would remain.
            QTextCursor c(air.doc.document());
            const QTextBlock line = clsn2->at(0)->block;
            c.setPosition(line.position());
            c.setPosition(line.next().position(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            break;
        }
        case 4:
            f->insertBox(QClsn2, QRect(QPoint(7, 7), QPoint(8, 8)));
            break;
        }
        QCOMPARE(air.text(), after);
        const QStringList modelAfter = dump(air.model, &ok);
        QVERIFY(ok);
        QTextDocument* doc = air.doc.document();
        // The second round starts from a redone state, so it shows that the first undo and redo
        // left nothing behind.
        for (int round = 0; round < 2; ++round) {
            doc->undo();
            QCOMPARE(air.text(), before);
            QCOMPARE(dump(air.model, &ok), modelBefore);
            QVERIFY(ok);
            // QTextDocument drops its redo history on any new edit, so this fails if the model
            // wrote to the text during the undo.
            QVERIFY(doc->isRedoAvailable());
            doc->redo();
            QCOMPARE(air.text(), after);
            QCOMPARE(dump(air.model, &ok), modelAfter);
            QVERIFY(ok);
        }
    }

    // Real files, whose counts often disagree with their box lines: clearing
    // a frame's boxes or removing one box is undone by one undo to the very
    // text read, and redone to the very text edited.
    void boxEditsUndoOnRealFiles()
    {
        TQ_REQUIRE_CORPUS("public2");
        QStringList files;
        QDirIterator it(corpusPath(), { QStringLiteral("*.air"), QStringLiteral("*.AIR") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // Without this and the check on edits at the end, a corpus with no files or no boxes would
        // pass without testing anything.
        QVERIFY(!files.isEmpty());
        int edits = 0;
        for (const QString& path : std::as_const(files)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Latin-1 maps each byte to one character, so files in any encoding load without a
            // decoding error.
            Air air(QString::fromLatin1(file.readAll()));
            // Collects the declarations afresh on each call, so no pointer is held across an undo
            // or redo. Empty ones are left out because the removal below takes the box at index 0.
            auto declarations = [&air]() {
                QList<QCollisionBoxes*> out;
                for (unsigned int a = 0; a < air.model.count(); ++a)
                    for (QAnimationFrame* f : air.model.at(a)->frames)
                        for (QCollisionBoxes* d : f->boxes)
                            if (d && d->count() > 0)
                                out << d;
                return out;
            };
            // At most 12 declarations per file are tried, which bounds the run: a file with 30
            // gets 12 × 2 = 24 edits.
            const int count = int(std::min<qsizetype>(declarations().size(), 12));
            for (int k = 0; k < count; ++k) {
                for (int op = 0; op < 2; ++op) {
                    const QString before = air.text();
                    // The last undo of each pass restores the text, so index k finds the same
                    // declaration for the second op.
                    QCollisionBoxes* d = declarations().value(k);
                    QVERIFY(d);
                    if (op == 0)
                        d->clear();
                    else
                        d->at(0)->remove(false);
                    const QString after = air.text();
                    air.doc.document()->undo();
                    QVERIFY2(air.text() == before, qPrintable(path));
                    air.doc.document()->redo();
                    QVERIFY2(air.text() == after, qPrintable(path));
                    air.doc.document()->undo();
                    QVERIFY2(air.text() == before, qPrintable(path));
                    ++edits;
                }
            }
        }
        QVERIFY(edits > 0);
    }

    // The flag bits match the flip flags of the elements: 1 is vertical and 2 is horizontal.
    // Within 10 by 20, the point 3, 4 mirrors to 10 - 3 - 1 = 6 and 20 - 4 - 1 = 15.
    void invertAxis_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("none") << 0 << QPoint(3, 4);
        QTest::newRow("vertical") << 1 << QPoint(3, 15);
        QTest::newRow("horizontal") << 2 << QPoint(6, 4);
        QTest::newRow("both") << 3 << QPoint(6, 15);
    }

    void invertAxis()
    {
        QFETCH(int, flags);
        QFETCH(QPoint, expected);
        // The leading :: is needed, because inside the class the plain name finds this test slot
        // instead of the free function.
        QCOMPARE(::invertAxis(3, 4, 10, 20, uchar(flags)), expected);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after its
// definition.
QTEST_MAIN(TestAnimEdit)
#include "tst_animedit.moc"
