// The alignment tools: the sprite tool moves the axes of the chosen sprites,
// one undo step each and inside the range the sprite files hold, with one
// notice and one check pass of the archive however many it moves; the
// animation tool shifts frame offsets or shifts, grows and scales collision
// boxes as one undo step of the text; the selection buttons; Apply without a
// chosen row; results kept inside 32 bits; the sample character.

#include "../mugen/animfixture.h"
#include "corpus.h"
#include "dialogs/animalign.h"
#include "dialogs/editdlgs.h"
#include "dialogs/spralign.h"
#include "foundation/msgs.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "promptrecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>

namespace {

// Drives the two alignment dialogs as a user would: helpers find widgets by object name, choose
// rows, set the spin boxes and click, and the tests then read the data back from the archive or
// the animation text. The sprite tests count undo steps and signals, because one Apply must push a
// step for each moved sprite yet notify once. The animation tests compare whole texts, because one
// undo must restore everything an Apply changed. Each test builds its own data and dialog, so only
// the animation kinds and sprite setup made at the start are shared.
template<class T> T* child(QWidget& d, const char* name)
{
    return d.findChild<T*>(QString::fromLatin1(name));
}

QListView* list(QWidget& d)
{
    return child<QListView>(d, "list");
}

void selectRows(QWidget& d, const QList<int>& rows)
{
    // The old selection is dropped first, so the rows given are the whole selection afterwards; an
    // empty list leaves nothing chosen.
    QItemSelectionModel* selection = list(d)->selectionModel();
    selection->clear();
    for (int r : rows)
        selection->select(list(d)->model()->index(r, 0), QItemSelectionModel::Select);
}

QList<int> selectedRows(QWidget& d)
{
    QList<int> rows;
    for (const QModelIndex& i : list(d)->selectionModel()->selectedRows(0))
        rows << i.row();
    // The selection model promises no row order, so the rows are sorted to compare with a plain
    // list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Sets the values and presses Apply.
void apply(QWidget& d, int x, int y, int mode = -1)
{
    // The default of -1 leaves the mode box untouched, for the sprite tool and for tests that set
    // the mode once and apply repeatedly.
    if (mode >= 0)
        child<QComboBox>(d, "mode")->setCurrentIndex(mode);
    // The spin boxes cut values to their own range of -30000 to 30000, so larger moves need
    // several calls.
    child<QSpinBox>(d, "xVal")->setValue(x);
    child<QSpinBox>(d, "yVal")->setValue(y);
    child<QPushButton>(d, "pushButton")->click();
}

QString axis(const QSprite* s)
{
    return QStringLiteral("%1,%2").arg(s->offsetX()).arg(s->offsetY());
}

// Every box line of an animation, as the text holds it, and its frames'
// offsets.
QStringList boxLines(const QAnimation* a)
{
    // Each frame gives a "frame x,y" line, then its boxes by type. A null set means the frame has
    // none of that type, and then only the frame line appears. Clsn1 lines therefore come before
    // Clsn2 lines even where the text has them the other way round.
    QStringList out;
    for (uint i = 0; i < a->frameCount(); ++i) {
        const QAnimationFrame* f = a->frameAt(i);
        out << QStringLiteral("frame %1,%2").arg(f->offsetX()).arg(f->offsetY());
        for (int t = 0; t < 4; ++t)
            if (const QCollisionBoxes* b = f->collisionBoxes(QCollisionBoxType(t)))
                for (uint k = 0; k < b->count(); ++k)
                    out << b->at(k)->block.text().trimmed();
    }
    return out;
}

// One box of each kind before the first frame, a Clsn2 before the second, a
// third frame without any; another animation after it.
QString boxAir(const QString& box = QStringLiteral("-10, -20, 10, 0"))
{
    return QStringList({ "[Begin Action 0]", "Clsn2Default: 1", " Clsn2[0] = " + box, "Clsn1: 1",
                           " Clsn1[0] = " + box, "1,0, 5,6, 5", "Clsn2: 1", " Clsn2[0] = " + box,
                           "1,1, 5,6, 5", "1,2, 5,6, 5", "", "[Begin Action 1]", "Clsn1: 1",
                           " Clsn1[0] = " + box, "2,0, 5,6, 5" })
        .join('\n');
}

} // namespace

class TestAlignTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The kinds must be registered before the first Air fixture is built, and are released
        // only after the last test.
        animfixture::registerKinds();
        QSprites::init();
    }
    void cleanupTestCase() { animfixture::releaseKinds(); }

    void spritesForm();
    void spritesMoveOneStepEach();
    void spritesNotifyAndCheckOnce_data();
    void spritesNotifyAndCheckOnce();
    void spritesWithoutSelection();
    void spritesAxisStaysInTheFileRange();
    void selectionButtons();
    void animationsForm();
    void boxesAndOffsets_data();
    void boxesAndOffsets();
    void boxArithmetic();
    void animationsWithoutSelection();
    void resultsStayInside32Bits_data();
    void resultsStayInside32Bits();
    void noListRunsNothing();
    void sampleCharacter();
};

void TestAlignTools::spritesForm()
{
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    SprAlign d(nullptr, &sprites);
    QCOMPARE(d.windowTitle(), QStringLiteral("Alignment tool"));
    QCOMPARE(d.minimumSize(), QSize(368, 262));
    QCOMPARE(list(d)->model(), &sprites);
    QCOMPARE(list(d)->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(child<QSpinBox>(d, "xVal")->minimum(), -30000);
    QCOMPARE(child<QSpinBox>(d, "yVal")->maximum(), 30000);
    QCOMPARE(child<QSpinBox>(d, "xVal")->value(), 0);
    // The dialog is shown first, since a dialog that was never visible would pass the check after
    // Cancel without closing.
    d.show();
    child<QPushButton>(d, "pushButton_2")->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestAlignTools::spritesMoveOneStepEach()
{
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    for (int i = 0; i < 3; ++i)
        sprites.add()->setOffset(QPoint(10 * (i + 1), 20 * (i + 1)));
    // Adding and placing the sprites may leave undo steps of their own; clearing them lets the
    // counts below stand for Apply alone.
    sprites.undoStack()->clear();
    SprAlign d(nullptr, &sprites);
    QSignalSpy updates(&d, &SprAlign::update);
    selectRows(d, { 0, 2 });
    apply(d, 3, -2);
    QCOMPARE(axis(sprites.at(0)), QStringLiteral("13,18"));
    QCOMPARE(axis(sprites.at(1)), QStringLiteral("20,40"));
    QCOMPARE(axis(sprites.at(2)), QStringLiteral("33,58"));
    QCOMPARE(updates.count(), 1);
    QCOMPARE(sprites.undoStack()->count(), 2);
    QVERIFY(sprites.isModified());

    // Apply after Apply.
    apply(d, 1, 1);
    QCOMPARE(axis(sprites.at(0)), QStringLiteral("14,19"));
    QCOMPARE(sprites.undoStack()->count(), 4);
    // The four steps are sprites 0 and 2 of the first Apply, then the same two of the second. Two
    // undos take back the second Apply, the third returns sprite 2 to 30,60 while sprite 0 stays
    // at 13,18, and the fourth returns sprite 0 to 10,20.
    sprites.undoStack()->undo();
    sprites.undoStack()->undo();
    QCOMPARE(axis(sprites.at(0)), QStringLiteral("13,18"));
    sprites.undoStack()->undo();
    QCOMPARE(axis(sprites.at(0)), QStringLiteral("13,18"));
    QCOMPARE(axis(sprites.at(2)), QStringLiteral("30,60"));
    sprites.undoStack()->undo();
    QCOMPARE(axis(sprites.at(0)), QStringLiteral("10,20"));
}

void TestAlignTools::spritesNotifyAndCheckOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step"); // every step-th sprite is chosen
    // No more sprites than the 64 steps the undo history keeps.
    QTest::newRow("the only sprite") << 1 << 1;
    // Rows 0, 3, 6 up to 57 are chosen, 20 of 60, so the test also sees that the sprites between
    // them stay put.
    QTest::newRow("every third of many") << 60 << 3;
    QTest::newRow("all of many") << 60 << 1;
}

// A check pass goes over every sprite of the archive: one per sprite moved
// made aligning a large character quadratic.
void TestAlignTools::spritesNotifyAndCheckOnce()
{
    QFETCH(int, count);
    QFETCH(int, step);
    QProject project;
    QSprites sprites(&project, QStreamCacheMemory, false, -1);
    {
        // The inner block ends the bracket and then the guard before the dialog and spies exist,
        // so no notice from filling is counted. The undo stack is not cleared here: the step count
        // below relies on the filling leaving no steps behind.
        QSprites::BusyGuard busy(&sprites);
        QSprites::ChangeBracket once(&sprites);
        for (int i = 0; i < count; ++i)
            sprites.add()->setProperties(QSubItem(1, i), QPoint(i, -i), nullptr, 0);
    }
    SprAlign d(nullptr, &sprites);
    QList<int> chosen;
    for (int i = 0; i < count; i += step)
        chosen << i;
    selectRows(d, chosen);
    QSignalSpy changed(&sprites, &QSprites::changed);
    QSignalSpy checks(project.messages(), &QMessageList::updated);
    // The editor redraws after the archive told its views and was checked.
    int changedAtRedraw = -1;
    // The -1 stays if the redraw signal never comes, which fails the comparison just as a wrong
    // order of the signals would.
    int checksAtRedraw = -1;
    connect(&d, &SprAlign::update, this, [&] {
        changedAtRedraw = int(changed.count());
        checksAtRedraw = int(checks.count());
    });

    apply(d, 5, -7);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(checks.count(), 1);
    QCOMPARE(changedAtRedraw, 1);
    QCOMPARE(checksAtRedraw, 1);
    QCOMPARE(sprites.undoStack()->count(), int(chosen.size()));
    // Sprite i starts at (i, -i). With every third chosen, sprite 3 ends at 8,-10 and sprite 4
    // stays at 4,-4.
    for (int i = 0; i < count; ++i) {
        const bool moved = chosen.contains(i);
        QCOMPARE(axis(sprites.at(uint(i))),
            QStringLiteral("%1,%2").arg(i + (moved ? 5 : 0)).arg(-i - (moved ? 7 : 0)));
    }
    // Undo takes one sprite back at a time, each with its own notice.
    sprites.undo();
    // The notice count goes from 1 to 2 with this single undo. The last chosen sprite returns
    // first because the steps were pushed in row order.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(axis(sprites.at(uint(chosen.last()))),
        QStringLiteral("%1,%2").arg(chosen.last()).arg(-chosen.last()));
}

void TestAlignTools::spritesWithoutSelection()
{
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    sprites.add()->setOffset(QPoint(10, 20));
    sprites.undoStack()->clear();
    SprAlign d(nullptr, &sprites);
    QSignalSpy updates(&d, &SprAlign::update);
    // With no row chosen Apply must do nothing at all: no move, no undo step and no redraw signal.
    apply(d, 3, -2);
    QCOMPARE(axis(sprites.at(0)), QStringLiteral("10,20"));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(sprites.undoStack()->count(), 0);

    // An empty archive: the buttons have nothing to work on.
    QSprites none(nullptr, QStreamCacheMemory, false, -1);
    SprAlign e(nullptr, &none);
    child<QPushButton>(e, "pushButton_5")->click();
    child<QPushButton>(e, "pushButton_3")->click();
    apply(e, 1, 1);
    QVERIFY(selectedRows(e).isEmpty());
}

// The sprite files hold an axis in 16 bits: a move stops at their limits
// instead of being saved wrapped.
void TestAlignTools::spritesAxisStaysInTheFileRange()
{
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    sprites.add()->setOffset(QPoint(32000, -32000));
    SprAlign d(nullptr, &sprites);
    selectRows(d, { 0 });
    // 32000 + 30000 would be 62000, so the axis stops at 32767, and -62000 stops at -32768. The
    // second Apply starts at the limits and stays there. The way back counts from the limit, not
    // from the unclipped sum: 32767 - 30000 = 2767.
    apply(d, 30000, -30000);
    QCOMPARE(axis(sprites.at(0)), QStringLiteral("32767,-32768"));
    apply(d, 30000, -30000);
    QCOMPARE(axis(sprites.at(0)), QStringLiteral("32767,-32768"));
    apply(d, -30000, 30000);
    QCOMPARE(axis(sprites.at(0)), QStringLiteral("2767,-2768"));
}

void TestAlignTools::selectionButtons()
{
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    for (int i = 0; i < 5; ++i)
        sprites.add();
    SprAlign d(nullptr, &sprites);
    selectRows(d, { 1, 3 });
    // Inverting rows 1 and 3 of five gives 0, 2 and 4. Inverting a full selection empties it, and
    // inverting an empty one fills it, which gives the last button something to clear.
    child<QPushButton>(d, "pushButton_3")->click();
    QCOMPARE(selectedRows(d), QList<int>({ 0, 2, 4 }));
    child<QPushButton>(d, "pushButton_5")->click();
    QCOMPARE(selectedRows(d), QList<int>({ 0, 1, 2, 3, 4 }));
    child<QPushButton>(d, "pushButton_3")->click();
    QVERIFY(selectedRows(d).isEmpty());
    child<QPushButton>(d, "pushButton_3")->click();
    child<QPushButton>(d, "pushButton_4")->click();
    QVERIFY(selectedRows(d).isEmpty());

    animfixture::Air air(boxAir());
    AnimAlign a(nullptr, &air.model);
    selectRows(a, { 1 });
    child<QPushButton>(a, "pushButton_3")->click();
    QCOMPARE(selectedRows(a), QList<int>({ 0 }));
    child<QPushButton>(a, "pushButton_5")->click();
    QCOMPARE(selectedRows(a), QList<int>({ 0, 1 }));
    child<QPushButton>(a, "pushButton_4")->click();
    QVERIFY(selectedRows(a).isEmpty());
}

void TestAlignTools::animationsForm()
{
    animfixture::Air air(boxAir());
    AnimAlign d(nullptr, &air.model);
    QCOMPARE(d.windowTitle(), QStringLiteral("Alignment tool"));
    QCOMPARE(d.minimumSize(), QSize(380, 260));
    QCOMPARE(d.windowModality(), Qt::WindowModal);
    QCOMPARE(list(d)->model(), &air.model);
    QCOMPARE(list(d)->selectionMode(), QAbstractItemView::ExtendedSelection);
    auto* mode = child<QComboBox>(d, "mode");
    QStringList items;
    for (int i = 0; i < mode->count(); ++i)
        items << mode->itemText(i);
    // The order of the entries matters as well as their text: the tests choose a mode by its
    // index, from 0 for the axis to 4 for scaling.
    QCOMPARE(items,
        QStringList({ "Offset axis", "Offset CLSNs", "Resize CLSNs (top-left)",
            "Resize CLSNs (bottom-right)", "Scale CLSNs" }));
    QCOMPARE(mode->currentIndex(), 0);
    QCOMPARE(child<QSpinBox>(d, "yVal")->minimum(), -30000);
}

void TestAlignTools::boxesAndOffsets_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("offset");
    QTest::newRow("offset axis") << 0 << 2 << -3 << "-10, -20, 10, 0"
                                 << "7,3";
    QTest::newRow("offset boxes") << 1 << 2 << -3 << "-8, -23, 12, -3"
                                  << "5,6";
    // Positive values grow the box by moving the top-left corner outwards: -10 - 2 = -12 and -20 -
    // 3 = -23. The opposite corner stays.
    QTest::newRow("grow top-left") << 2 << 2 << 3 << "-12, -23, 10, 0"
                                   << "5,6";
    QTest::newRow("shrink top-left") << 2 << -2 << -3 << "-8, -17, 10, 0"
                                     << "5,6";
    QTest::newRow("grow bottom-right") << 3 << 2 << 3 << "-10, -20, 12, 3"
                                       << "5,6";
    // Scaling takes the top-left corner and the size, where a size counts both edge pixels. From
    // -10 to 10 is 21 wide; 50 percent gives 10 after rounding towards zero, so the box runs from
    // -5 to -5 + 10 - 1 = 4.
    QTest::newRow("scale 50") << 4 << 50 << 50 << "-5, -10, 4, -1"
                              << "5,6";
    QTest::newRow("scale 200") << 4 << 200 << 200 << "-20, -40, 21, 1"
                               << "5,6";
    QTest::newRow("scale 100") << 4 << 100 << 100 << "-10, -20, 10, 0"
                               << "5,6";
    QTest::newRow("scale 0 reverses the corners") << 4 << 0 << 0 << "0, 0, -1, -1"
                                                  << "5,6";
    // A negative factor mirrors the box: the left edge becomes 5 and the width -10, so the right
    // edge is 5 - 10 - 1 = -6. The vertical factor of 100 leaves top and bottom alone.
    QTest::newRow("scale -50") << 4 << -50 << 100 << "5, -20, -6, 0"
                               << "5,6";
}

// The three boxes before the frames of action 0 (Clsn2Default, Clsn1 and the
// second frame's Clsn2) all change, the frameless third frame does not
// matter, action 1 is not chosen; one undo step brings the text back.
void TestAlignTools::boxesAndOffsets()
{
    QFETCH(int, mode);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, box);
    QFETCH(QString, offset);
    animfixture::Air air(boxAir());
    const QString before = air.text();
    // Both texts are taken before Apply, so the later comparisons show that action 1 was left
    // alone and that undo brings back the spacing too.
    const QStringList untouched = boxLines(air.model.at(1));
    AnimAlign d(nullptr, &air.model);
    QSignalSpy updates(&d, &AnimAlign::update);
    selectRows(d, { 0 });
    apply(d, x, y, mode);
    QCOMPARE(boxLines(air.model.at(0)),
        QStringList({ "frame " + offset, "Clsn1[0] = " + box, "Clsn2[0] = " + box,
            "frame " + offset, "Clsn2[0] = " + box, "frame " + offset }));
    QCOMPARE(boxLines(air.model.at(1)), untouched);
    QCOMPARE(updates.count(), 1);
    air.doc.document()->undo();
    QCOMPARE(air.text(), before);
}

// A box is computed from its corners as they are given, also reversed ones;
// the frame operation leaves boxes alone.
void TestAlignTools::boxArithmetic()
{
    QCOMPARE(alignedBox(QRect(QPoint(-10, -20), QPoint(10, 0)), QAlignScaleBoxes, 50, 50),
        QRect(QPoint(-5, -10), QPoint(4, -1)));
    // Reversed corners give a negative width: 8 - 26 + 1 = -17, halved to -8, so the right edge is
    // 13 - 8 - 1 = 4. Putting the corners in order first would give a different box.
    QCOMPARE(alignedBox(QRect(QPoint(26, -81), QPoint(8, 0)), QAlignScaleBoxes, 50, 50),
        QRect(QPoint(13, -40), QPoint(4, 0)));
    QCOMPARE(alignedBox(QRect(QPoint(1, 2), QPoint(3, 4)), QAlignOffsetAxis, 50, 50),
        QRect(QPoint(1, 2), QPoint(3, 4)));
}

void TestAlignTools::animationsWithoutSelection()
{
    animfixture::Air air(boxAir());
    const QString before = air.text();
    AnimAlign d(nullptr, &air.model);
    QSignalSpy updates(&d, &AnimAlign::update);
    QSignalSpy listUpdates(&air.model, &QAnimations::updated);
    apply(d, 5, 5, 1);
    QCOMPARE(air.text(), before);
    QCOMPARE(updates.count(), 0);
    QVERIFY(!air.doc.document()->isUndoAvailable());
    // The bracket opens and closes all the same.
    QCOMPARE(listUpdates.count(), 1);
}

void TestAlignTools::resultsStayInside32Bits_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("applies");
    QTest::addColumn<QString>("expected");
    // The left edge times 30000 is 60,000,000,000, far past 32 bits, though the result after
    // dividing by 100 fits. The width of 11 becomes 3300, which puts the right edge at 600000000 +
    // 3300 - 1.
    QTest::newRow("scale 30000") << "2000000, 0, 2000010, 10" << 4 << 30000 << 100 << 1
                                 << "600000000, 0, 600003299, 10";
    QTest::newRow("scale 30000 twice")
        << "2000000, 0, 2000010, 10" << 4 << 30000 << 100 << 2 << "2147483647, 0, 2147483647, 10";
    QTest::newRow("scale 30000 twice, left of the axis")
        << "-2000010, 0, -2000000, 10" << 4 << 30000 << 100 << 2
        << "-2147483648, 0, -2147483648, 10";
    // Both edges pass the limit, so both stop at 2147483647 and the box loses its width.
    QTest::newRow("offset past the top") << "2147470000, 0, 2147480000, 10" << 1 << 30000 << 0 << 1
                                         << "2147483647, 0, 2147483647, 10";
    // The first Apply already reaches the lower limit; the other two must stay there, with the
    // right edge still at 10.
    QTest::newRow("grow past the bottom")
        << "-2147480000, 0, 10, 10" << 2 << 30000 << 0 << 3 << "-2147483648, 0, 10, 10";
}

// Applies accumulate: a result past the 32-bit range stops at its limit
// instead of wrapping.
void TestAlignTools::resultsStayInside32Bits()
{
    QFETCH(QString, box);
    QFETCH(int, mode);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, applies);
    QFETCH(QString, expected);
    animfixture::Air air(
        QStringList({ "[Begin Action 0]", "Clsn1: 1", " Clsn1[0] = " + box, "1,0, 0,0, 5" })
            .join('\n'));
    AnimAlign d(nullptr, &air.model);
    selectRows(d, { 0 });
    child<QComboBox>(d, "mode")->setCurrentIndex(mode);
    for (int i = 0; i < applies; ++i)
        apply(d, x, y);
    // Entry 0 is the frame's own line, so the box is entry 1.
    QCOMPARE(boxLines(air.model.at(0)).at(1), "Clsn1[0] = " + expected);

    animfixture::Air frames(QStringLiteral("[Begin Action 0]\n1,0, 2147480000,-2147480000, 5"));
    AnimAlign e(nullptr, &frames.model);
    selectRows(e, { 0 });
    // Frame offsets keep the same limits as boxes, tried here in both directions at once; this
    // part does not depend on the data row.
    apply(e, 30000, -30000, 0);
    QCOMPARE(boxLines(frames.model.at(0)).at(0), QStringLiteral("frame 2147483647,-2147483648"));
}

void TestAlignTools::noListRunsNothing()
{
    int updates = 0;
    // Without a list to work on, the call must neither run the callback nor leave a window open.
    QEditDialogs::instance()->alignSprites(nullptr, nullptr, [&updates] { ++updates; });
    QEditDialogs::instance()->alignAnimations(nullptr, nullptr, [&updates] { ++updates; });
    QCOMPARE(updates, 0);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestAlignTools::sampleCharacter()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.air");
    animfixture::Air air;
    QVERIFY(air.doc.fromFile(corpusPath("mugen11a/chars/kfm/kfm.air"), 0, false));
    const QString before = air.text();
    // The row is looked up because the position of an animation in the list need not match its
    // number.
    const int row = air.model.find(0, 800);
    QVERIFY(row >= 0);
    AnimAlign d(nullptr, &air.model);
    selectRows(d, { row });
    apply(d, 50, 50, 4);
    // The boxes are read with their corners in order: 8,-81 to 26,0.
    const QStringList lines = boxLines(air.model.at(uint(row)));
    // From 8 to 26 is 19 wide, halved to 9, so the box runs from 4 to 12. The height of 82 becomes
    // 41, from -40 to 0.
    QCOMPARE(lines.at(1), QStringLiteral("Clsn1[0] = 4, -40, 12, 0"));
    QCOMPARE(lines.at(2), QStringLiteral("Clsn2[0] = -4, -40, 10, 0"));
    QCOMPARE(lines.at(3), QStringLiteral("Clsn2[1] = 5, -47, 9, -41"));
    air.doc.document()->undo();
    QCOMPARE(air.text(), before);

    // Every animation at once: one step.
    child<QPushButton>(d, "pushButton_5")->click();
    apply(d, 3, -4, 0);
    // The selection now covers the whole list, and the looked-up animation stands for the rest. A
    // single undo must then restore the complete text.
    QCOMPARE(air.model.at(uint(row))->frameAt(0)->offsetX(), 3);
    air.doc.document()->undo();
    QCOMPARE(air.text(), before);
}

QTEST_MAIN(TestAlignTools)
#include "tst_aligntools.moc"
