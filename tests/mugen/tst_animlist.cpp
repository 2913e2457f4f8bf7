/*
 * Tests the list of actions that a model keeps over the text of an animation document. A test
 * builds an Air fixture from literal text, calls the list through air.model, then checks both
 * sides: the objects and numbers in the list, and the text, blocks or clipboard contents that
 * result. A slot ending in _data feeds rows to the slot of the same name, and the kinds registered
 * in initTestCase() stay until cleanupTestCase(). Two tests also undo once, to prove that an
 * operation is a single step.
 */
#include "animfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace animfixture;

namespace {

// Reads the numbers in list order. Two actions may share a number, so where the order of such a
// pair matters the tests look at the sprites of their frames.
QList<int> numbers(const QAnimations& m)
{
    QList<int> out;
    for (unsigned int i = 0; i < m.count(); ++i)
        out << m.at(i)->number();
    return out;
}

// Four actions, each with one frame whose sprite index tells them apart.
const char* const fourActions = ";five\n[Begin Action 5]\n5,0, 0,0, 1\n\n"
                                "[Begin Action 0]\n0,0, 0,0, 1\n\n"
                                "[Begin Action 5]\n5,1, 0,0, 1\n\n"
                                "[Begin Action 3]\n3,0, 0,0, 1\n";

} // namespace

class TestAnimList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerKinds(); }

    void cleanupTestCase() { releaseKinds(); }

    void addAndInsert()
    {
        Air air;
        QAnimation* a = air.model.add(100);
        // Even in an empty document the added header gets a blank line in front of it.
        QCOMPARE(air.text(), QStringLiteral("\n[Begin Action 100]\n"));
        QCOMPARE(air.model.count(), 1u);
        QCOMPARE(a, air.model.at(0));
        QCOMPARE(a->number(), 100);

        Air named(";Name\n[Begin Action 1]\n1,0, 0,0, 1\n");
        // The new action goes above the ";Name" comment, not between it and its header; otherwise
        // the name would pass to the new action.
        QAnimation* b = named.model.insert(0, 5);
        QCOMPARE(named.text(), QStringLiteral("[Begin Action 5]\n\n;Name\n[Begin Action 1]\n1,0, 0,0, 1\n"));
        QCOMPARE(b, named.model.at(0));
        QCOMPARE(named.model.at(1)->nameText(), QStringLiteral("Name"));
        QVERIFY(named.model.at(0)->nameText().isEmpty());
        QAnimation* c = named.model.insert(7, 9); // past the end: appended
        QCOMPARE(c, named.model.at(2));
    }

    void duplicate_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("copied");
        // A header with single blanks is renumbered in either letter case. With two blanks 20 is
        // passed, but the copy stays 10, and -1 asks for no new number.
        QTest::newRow("renumbered") << "[Begin Action 10]" << 20 << 20;
        QTest::newRow("any case") << "[begin action 10]" << 20 << 20;
        QTest::newRow("other spacing keeps its number") << "[Begin  Action 10]" << 20 << 10;
        QTest::newRow("unchanged") << "[Begin Action 10]" << -1 << 10;
    }

    void duplicate()
    {
        QFETCH(QString, header);
        QFETCH(int, number);
        QFETCH(int, copied);
        Air air(header + "\n1,0, 0,0, 1\n\n[Begin Action 30]\n");
        air.model.duplicate(0, number);
        // The copy lands right behind its source, before action 30, and brings the frame line
        // along.
        QCOMPARE(numbers(air.model), QList<int>({ 10, copied, 30 }));
        QCOMPARE(air.model.at(1)->frameCount(), 1u);
        air.model.duplicate(5, 1); // out of range: nothing
        QCOMPARE(air.model.count(), 3u);
    }

    void duplicateLastWithoutFinalLineBreak()
    {
        // The copy's header must not run on from the unfinished line "0,0, 1"; each action has to
        // end up with one frame of its own.
        Air air("[Begin Action 1]\n1,0, 0,0, 1");
        air.model.duplicate(0, 2);
        QCOMPARE(numbers(air.model), QList<int>({ 1, 2 }));
        QCOMPARE(air.model.at(0)->frameCount(), 1u);
        QCOMPARE(air.model.at(1)->frameCount(), 1u);
    }

    void move_data()
    {
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::addColumn<QList<int>>("order"); // sprite groups and indexes, 10 * group + index
        // The start is 50, 0, 51, 30. Taking out entry 0 and putting it at index 3 gives 0, 51,
        // 30, 50, so "to" is the index after the move.
        QTest::newRow("first to last") << 0u << 3u << QList<int>({ 0, 51, 30, 50 });
        QTest::newRow("third to front") << 2u << 0u << QList<int>({ 51, 50, 0, 30 });
        QTest::newRow("out of range") << 4u << 0u << QList<int>({ 50, 0, 51, 30 });
    }

    void move()
    {
        QFETCH(uint, from);
        QFETCH(uint, to);
        QFETCH(QList<int>, order);
        Air air(fourActions);
        QSignalSpy updated(&air.model, &QAnimations::updated);
        air.model.move(from, to);
        QList<int> got;
        for (unsigned int i = 0; i < air.model.count(); ++i) {
            QCOMPARE(air.model.at(i)->frameCount(), 1u);
            got << air.frame(i, 0)->spriteGroup() * 10 + air.frame(i, 0)->spriteIndex();
        }
        QCOMPARE(got, order);
        // A move within the list is announced once, not separately for taking out and putting in.
        if (from < 4)
            QCOMPARE(updated.count(), 1);
        // The name comment travels with its action.
        QCOMPARE(air.model.at(air.model.find(0, QStringLiteral("five")))->frameAt(0)->spriteIndex(), 0);
    }

    void autoOrganizeIsStableAndOneStep()
    {
        Air air(fourActions);
        const QString before = air.text();
        QSignalSpy updated(&air.model, &QAnimations::updated);
        air.model.autoOrganize();
        QCOMPARE(numbers(air.model), QList<int>({ 0, 3, 5, 5 }));
        // Both actions 5 sort last and keep their order: sprite 5,0 stood before 5,1 and still
        // does.
        QCOMPARE(air.frame(2, 0)->spriteIndex(), 0);
        QCOMPARE(air.frame(3, 0)->spriteIndex(), 1);
        QCOMPARE(updated.count(), 1);
        // The text itself lists them in order.
        const QString text = air.text();
        QVERIFY(text.indexOf("Action 0]") < text.indexOf("Action 3]"));
        QVERIFY(text.indexOf("Action 3]") < text.indexOf("Action 5]"));
        air.doc.document()->undo();
        QCOMPARE(air.text(), before);
        QCOMPARE(numbers(air.model), QList<int>({ 5, 0, 5, 3 }));
    }

    void copyAndPaste()
    {
        QClipboard* clip = QGuiApplication::clipboard();
        Air air("\n\n[Begin Action 7]\n7,0, 0,0, 1\n\n\n[Begin Action 8]\n");
        // Clearing first drops what earlier use left on the clipboard; paste() then has nothing to
        // insert, returns false and leaves the list alone.
        clip->clear();
        QVERIFY(!air.model.paste(0));
        QCOMPARE(air.model.count(), 2u);
        air.model.copy(0);
        // Plain line breaks, so that other programs get the lines.
        QCOMPARE(clip->text(), QStringLiteral("[Begin Action 7]\n7,0, 0,0, 1"));
        // Index 9 is past the end, so the action is appended. The copied text ends without a line
        // break, yet its frame must still be read.
        QVERIFY(air.model.paste(9));
        QCOMPARE(numbers(air.model), QList<int>({ 7, 8, 7 }));
        QCOMPARE(air.model.at(2)->frameCount(), 1u);
        air.doc.document()->undo();
        QCOMPARE(numbers(air.model), QList<int>({ 7, 8 }));
    }

    void removeAndSetNumber()
    {
        Air air("[begin   action 3] ; idle\n3,0, 0,0, 1\n[Begin Action 4]\n");
        air.model.at(0)->setNumber(7);
        // setNumber() writes the header line anew: the odd case, the extra blanks and the "; idle"
        // behind it are gone.
        QCOMPARE(air.doc.document()->firstBlock().text(), QStringLiteral("[Begin Action 7]"));
        QCOMPARE(air.model.at(0)->number(), 7);
        air.model.remove(5);
        QCOMPARE(air.model.count(), 2u);
        air.model.remove(0);
        QCOMPARE(numbers(air.model), QList<int>({ 4 }));
        QCOMPARE(air.text(), QStringLiteral("[Begin Action 4]\n"));
    }

    void framesAddAndInsert()
    {
        Air air("[Begin Action 1]\n\n[Begin Action 2]\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\n2,0, 0,0, 1\n");
        QAnimationFrame* f = air.model.at(0)->addFrame();
        QCOMPARE(f, air.frame(0, 0));
        QCOMPARE(air.doc.document()->findBlockByNumber(1).text(), emptyFrame);
        QAnimationFrame* g = air.model.at(1)->insertFrame(0);
        QCOMPARE(g, air.frame(1, 0));
        QCOMPARE(g->block.blockNumber(), 4);
        // The Clsn lines stay with the old first frame.
        QVERIFY(!g->collisionBoxes(QClsn1));
        QVERIFY(air.frame(1, 1)->collisionBoxes(QClsn1));
        QAnimationFrame* h = air.model.at(1)->insertFrame(9);
        QCOMPARE(h, air.frame(1, 2));
        QAnimationFrame* k = air.model.at(0)->addFrame();
        QCOMPARE(k, air.frame(0, 1));
        // The second frame follows the first one at block 1, still above the blank line.
        QCOMPARE(air.frame(0, 1)->block.blockNumber(), 2);
    }
};

// The clipboard needs a GUI application object, which QTEST_MAIN creates when the test is built
// with Qt GUI.
QTEST_MAIN(TestAnimList)
#include "tst_animlist.moc"
