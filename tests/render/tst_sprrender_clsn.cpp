#include "sprrenderfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <climits>

using namespace sprrenderfixture;

Q_DECLARE_METATYPE(QCollisionBoxType)
Q_DECLARE_METATYPE(QRenderElement)

namespace {

// "type:left,top,right,bottom" for every entry of the box table, in order.
QString table(const QSprRender& r)
{
    QStringList out;
    for (int i = 0; i < r.clsnCount(); ++i) {
        const QClsnEntry& e = r.clsnAt(i);
        out << QStringLiteral("%1:%2")
                   .arg(int(r.clsnType(e)))
                   .arg(e.box ? animfixture::rectText(e.box->rect()) : QStringLiteral("new"));
    }
    return out.join(QLatin1Char(' '));
}

QList<int> selected(const QSprRender& r)
{
    QList<int> out;
    for (int i = 0; i < r.clsnCount(); ++i)
        if (r.clsnAt(i).selected)
            out << i;
    return out;
}

QRect corners(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r, b));
}

// Zoom by index of table 1 (0.25, 0.5, 1, 2, 3, ...), laid out again.
void zoomTo(QSprRender& r, int index)
{
    r.setZoom(uchar(index));
    r.updatePos();
}

// Counts the AIR document's updated(bool) signals and whether the renderer
// said it was writing boxes itself when each arrived. Declared after the
// view, so it stops listening before the view is torn down.
struct Writes : QObject {
    explicit Writes(View& v)
    {
        connect(&v.air.model, &QAnimations::updated, this,
            [this, &v](bool) { editing << v.r.isEditingCLSN(); });
    }
    QList<bool> editing;
};

} // namespace

// Collision-box editing of the animation view, driven through the box steps
// that the pointer and key handlers call, with the AIR text as the oracle.
class TestSprRenderClsn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        registerKinds();
    }
    void cleanupTestCase() { releaseKinds(); }

    void tableFollowsDeclarations_data();
    void tableFollowsDeclarations();
    void screenRects_data();
    void screenRects();
    void tableGrowsPastFifty();
    void hoverCyclesOverOverlaps();
    void clickAndShiftSelect();
    void handlesAreHitFirst();
    void moveDragWritesOnceOnRelease();
    void resizeByHandle_data();
    void resizeByHandle();
    void adjustCLSN_data();
    void adjustCLSN();
    void createBox_data();
    void createBox();
    void createNeedsAFrame();
    void arrowKeysMoveOneSpritePixel_data();
    void arrowKeysMoveOneSpritePixel();
    void arrowKeyMovesSeveralBoxesAsOneStep();
    void removeBoxes();
    void changeType_data();
    void changeType();
    void copyText_data();
    void copyText();
    void copyWithoutSelection();
    void paste_data();
    void paste();
    void dragOverFortyBoxesWritesOnce();
    void paintBoxes_data();
    void paintBoxes();
    void paintSelection();
    void boxesAtTheIntLimits_data();
    void boxesAtTheIntLimits();
};

void TestSprRenderClsn::tableFollowsDeclarations_data()
{
    QTest::addColumn<uint>("anim");
    QTest::addColumn<uint>("frame");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own Clsn1, Clsn2Default of the same frame")
        << 0u << 0u << "0:5,-80,30,-60 0:10,-50,20,-40 3:-15,-90,15,0";
    QTest::newRow("own Clsn1, Clsn2Default of an earlier frame")
        << 0u << 1u << "0:0,0,3,3 3:-15,-90,15,0";
    QTest::newRow("no Clsn1 anywhere") << 0u << 2u << "3:-15,-90,15,0";
    QTest::newRow("own default boxes") << 1u << 0u << "2:-10,-10,10,10";
    // "Clsn2: 0" counts as no declaration; nothing declares Clsn2Default.
    QTest::newRow("empty declaration, inherited default") << 1u << 1u << "2:-10,-10,10,10";
}

void TestSprRenderClsn::tableFollowsDeclarations()
{
    QFETCH(uint, anim);
    QFETCH(uint, frame);
    QFETCH(QString, expected);
    View v;
    v.showFrame(anim, frame);
    QCOMPARE(table(v.r), expected);
    QVERIFY(!v.r.hasCLSNSelection());

    // An inherited default box is the declaring frame's own model object.
    const QClsnEntry& last = v.r.clsnAt(v.r.clsnCount() - 1);
    const QCollisionBoxType type = v.r.clsnType(last);
    if (type == QClsn1Default || type == QClsn2Default)
        QCOMPARE(last.box, v.air.frame(anim, 0)->collisionBoxes(type)->at(0));

    // Another mode or no frame: no table at all.
    v.r.setRenderMode(QRenderSprite);
    QCOMPARE(v.r.clsnCount(), 0);
}

void TestSprRenderClsn::screenRects_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QRect>("expected");
    // Box (-10,-10)-(10,10) with the cross at (50,50): left = trunc(x·z + 50),
    // right = left + trunc(21·z) - 1.
    QTest::newRow("0.25") << 0 << corners(47, 47, 51, 51);
    QTest::newRow("0.5") << 1 << corners(45, 45, 54, 54);
    QTest::newRow("1") << 2 << corners(40, 40, 60, 60);
    QTest::newRow("2") << 3 << corners(30, 30, 71, 71);
    QTest::newRow("3") << 4 << corners(20, 20, 82, 82);
}

void TestSprRenderClsn::screenRects()
{
    QFETCH(int, zoom);
    QFETCH(QRect, expected);
    View v;
    v.showFrame(1, 0);
    zoomTo(v.r, zoom);
    QCOMPARE(v.r.clsnAt(0).rect, expected);

    // The handles surround the selection and follow the layout.
    QVERIFY(selectCLSN(v.r, 0));
    QCOMPARE(v.r.sizerPoint(0), expected.topLeft());
    QCOMPARE(v.r.sizerPoint(7), expected.bottomRight());
    v.r.setCrossPos(60, 50);
    v.r.updatePos();
    QCOMPARE(v.r.clsnAt(0).rect, expected.translated(10, 0));
    QCOMPARE(v.r.sizerPoint(3), QPoint(expected.right() + 10, expected.center().y()));
}

// The table holds every box that applies, and a creation press always finds
// room: more than 50 entries are fine.
void TestSprRenderClsn::tableGrowsPastFifty()
{
    View v;
    addBoxGrid(v.air.frame(0, FrameFlipV), 60);
    v.showFrame(0, FrameFlipV);
    QCOMPARE(v.r.clsnCount(), 61); // 60 own Clsn1 boxes and the inherited Clsn2Default

    QVERIFY(selectCLSN(v.r, 59));
    QCOMPARE(selected(v.r), QList<int> { 59 });
    QCOMPARE(v.r.clsnAt(59).box->rect(), corners(36, 0, 40, 4));

    v.r.clsnCreationMode(true, QClsn2);
    v.r.createCLSN(QPoint(5, 5));
    QCOMPARE(v.r.clsnCount(), 62);
    QCOMPARE(v.r.hoveredCLSN(), 61);
    QCOMPARE(selected(v.r), QList<int> { 61 });
    v.r.sizeMoveCLSN(true, QElementSizerBottomRight, QPoint(3, 3));
    v.r.releaseCLSN();
    QCOMPARE(v.air.frame(0, FrameFlipV)->collisionBoxes(QClsn2)->at(0)->rect(),
        corners(-45, -45, -42, -42));
}

void TestSprRenderClsn::hoverCyclesOverOverlaps()
{
    View v;
    v.r.setCrossPos(50, 95);
    v.showFrame(0, FramePlain);
    // Entries: 0 Clsn1 (55,15)-(80,35), 1 Clsn1 (60,45)-(70,55), 2 Clsn2Default
    // (35,5)-(65,95).
    QCOMPARE(v.r.clsnAt(2).rect, corners(35, 5, 65, 95));

    auto hover = [&](QPoint p) {
        QRenderElement e = QElementView;
        return v.r.hitTestCLSN(p, e) ? (e == QElementBox ? v.r.hoveredCLSN() : -2) : -1;
    };
    // Over entries 0 and 2 every test hands the hover to the other.
    QCOMPARE(hover(QPoint(60, 20)), 0);
    QCOMPARE(hover(QPoint(60, 20)), 2);
    QCOMPARE(hover(QPoint(60, 20)), 0);
    QCOMPARE(hover(QPoint(62, 50)), 1);
    QCOMPARE(hover(QPoint(62, 50)), 2);
    // Over one box the hover stays; over none nothing is found, and the hover
    // is kept.
    QCOMPARE(hover(QPoint(40, 60)), 2);
    QCOMPARE(hover(QPoint(40, 60)), 2);
    QCOMPARE(hover(QPoint(90, 90)), -1);
    QCOMPARE(v.r.hoveredCLSN(), 2);
    // Edges belong to the box.
    QCOMPARE(hover(QPoint(80, 35)), 0);

    // A press selects whichever was hovered last.
    QCOMPARE(hover(QPoint(60, 20)), 2);
    v.r.pressCLSN(Qt::NoModifier);
    QCOMPARE(selected(v.r), QList<int> { 2 });

    // A hidden type is neither hit nor hovered.
    v.r.unselectCLSN();
    v.r.setVisibility(true, true, true, false, false);
    QCOMPARE(hover(QPoint(60, 20)), 0);
    QCOMPARE(hover(QPoint(60, 20)), 0);
    QCOMPARE(hover(QPoint(40, 60)), -1);

    // Only the animation view has boxes.
    v.r.setRenderMode(QRenderSprite);
    QCOMPARE(hover(QPoint(60, 20)), -1);
}

void TestSprRenderClsn::clickAndShiftSelect()
{
    View v;
    v.r.setCrossPos(50, 95);
    v.showFrame(0, FramePlain);
    QSignalSpy exits(&v.r, &QSprRender::clsnModeExit);

    QVERIFY(selectCLSN(v.r, 0));
    QCOMPARE(selected(v.r), QList<int> { 0 });
    QVERIFY(v.r.hasCLSNSelection());
    // An unselected box without Shift: only that one.
    QVERIFY(selectCLSN(v.r, 1));
    QCOMPARE(selected(v.r), QList<int> { 1 });
    // Shift adds.
    QVERIFY(selectCLSN(v.r, 0, Qt::ShiftModifier));
    QCOMPARE(selected(v.r), (QList<int> { 0, 1 }));
    // Pressing a selected box keeps the whole selection for dragging.
    QVERIFY(selectCLSN(v.r, 1));
    QCOMPARE(selected(v.r), (QList<int> { 0, 1 }));
    // The handles span the selection: (55,15)-(80,55).
    QCOMPARE(v.r.sizerPoint(0), QPoint(55, 15));
    QCOMPARE(v.r.sizerPoint(1), QPoint(67, 15));
    QCOMPARE(v.r.sizerPoint(4), QPoint(55, 35));
    QCOMPARE(v.r.sizerPoint(7), QPoint(80, 55));

    // A press elsewhere clears it, and so does entering creation mode.
    v.r.unselectCLSN();
    QCOMPARE(selected(v.r), QList<int> {});
    QVERIFY(!v.r.hasCLSNSelection());
    QCOMPARE(v.r.hoveredCLSN(), -1);
    QVERIFY(selectCLSN(v.r, 2));
    v.r.clsnCreationMode(true, QClsn1);
    QVERIFY(v.r.isCLSNCreationMode());
    QCOMPARE(selected(v.r), QList<int> {});
    v.r.clsnCreationMode(false, QClsn1);
    QVERIFY(!v.r.isCLSNCreationMode());
    QCOMPARE(exits.count(), 0);
}

void TestSprRenderClsn::handlesAreHitFirst()
{
    View v;
    v.r.setCrossPos(50, 95);
    v.showFrame(0, FramePlain);
    QVERIFY(selectCLSN(v.r, 0));
    // Handle i covers its point -4..+3 in both directions, inside a box or not.
    for (int i = 0; i < 8; ++i) {
        const QPoint p = v.r.sizerPoint(i);
        for (const QPoint& at : { p, p + QPoint(-4, -4), p + QPoint(3, 3) }) {
            QRenderElement e = QElementView;
            QVERIFY(v.r.hitTestCLSN(at, e));
            QCOMPARE(e, QRenderElement(QElementSizerTopLeft + i));
        }
    }
    QRenderElement e = QElementView;
    QVERIFY(v.r.hitTestCLSN(v.r.sizerPoint(3) + QPoint(-5, 0), e));
    QCOMPARE(e, QElementBox);
    QVERIFY(!v.r.hitTestCLSN(v.r.sizerPoint(3) + QPoint(4, 0), e));
}

// A drag moves screen rectangles only; the release writes every selected box
// in one change, with the box-editing flag up while the document reports it.
void TestSprRenderClsn::moveDragWritesOnceOnRelease()
{
    View v;
    v.r.setCrossPos(50, 95);
    v.showFrame(0, FramePlain);
    zoomTo(v.r, 3); // zoom 2
    QVERIFY(selectCLSN(v.r, 0));
    QVERIFY(selectCLSN(v.r, 1, Qt::ShiftModifier));
    const QString before = v.air.text();
    Writes writes(v);

    // A press and release without movement writes nothing.
    v.r.pressCLSN(Qt::NoModifier);
    v.r.releaseCLSN();
    QCOMPARE(v.air.text(), before);
    QCOMPARE(writes.editing.size(), 0);

    const QRect start = v.r.clsnAt(0).rect;
    const QPoint handle = v.r.sizerPoint(0);
    v.r.pressCLSN(Qt::NoModifier);
    v.r.sizeMoveCLSN(false, QElementBox, QPoint(2, 0));
    v.r.sizeMoveCLSN(false, QElementBox, QPoint(4, 2));
    QCOMPARE(v.r.clsnAt(0).rect, start.translated(6, 2));
    QCOMPARE(v.r.sizerPoint(0), handle + QPoint(6, 2));
    QCOMPARE(v.air.text(), before);
    v.r.releaseCLSN();

    QString expected = before;
    expected.replace(" Clsn1[0] = 5,-80,30,-60\n", "  Clsn1[0] = 8, -79, 33, -59\n");
    expected.replace(" Clsn1[1] = 10,-50,20,-40\n", "  Clsn1[1] = 13, -49, 23, -39\n");
    QCOMPARE(v.air.text(), expected);
    QCOMPARE(writes.editing, QList<bool> { true });
    QVERIFY(!v.r.isEditingCLSN());
    // The table and selection stay for the next drag.
    QCOMPARE(selected(v.r), (QList<int> { 0, 1 }));
    QCOMPARE(v.r.clsnAt(0).rect, start.translated(6, 2));
}

void TestSprRenderClsn::resizeByHandle_data()
{
    QTest::addColumn<QList<int>>("select");
    QTest::addColumn<QRenderElement>("handle");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QStringList>("boxes");
    // Boxes P (0,0)-(60,9), Q (20,20)-(100,29), R (-30,40)-(-30,49) at zoom 1
    // with the cross at (50,50): P and Q span 100 view pixels, 50 to 150.
    QTest::newRow("right handle doubles the selection")
        << QList<int> { 0, 1 } << QElementSizerRight << QPoint(100, 0)
        << QStringList { "0, 0, 121, 9", "40, 20, 201, 29", "-30, 40, -30, 49" };
    QTest::newRow("left handle keeps the right edge")
        << QList<int> { 0, 1 } << QElementSizerLeft << QPoint(-50, 0)
        << QStringList { "-50, 0, 40, 9", "-20, 20, 100, 29", "-30, 40, -30, 49" };
    QTest::newRow("bottom handle ignores x")
        << QList<int> { 0, 1 } << QElementSizerBottom << QPoint(7, 29)
        << QStringList { "0, 0, 60, 19", "20, 40, 100, 59", "-30, 40, -30, 49" };
    QTest::newRow("top-left handle past the opposite corner")
        << QList<int> { 0 } << QElementSizerTopLeft << QPoint(70, 19)
        << QStringList { "59, 7, 70, 19", "20, 20, 100, 29", "-30, 40, -30, 49" };
    // A selection one view pixel wide has no width to scale: it keeps its x.
    QTest::newRow("no width: x kept, y scaled")
        << QList<int> { 2 } << QElementSizerBottomRight << QPoint(10, 9)
        << QStringList { "0, 0, 60, 9", "20, 20, 100, 29", "-30, 40, -30, 59" };
}

void TestSprRenderClsn::resizeByHandle()
{
    QFETCH(QList<int>, select);
    QFETCH(QRenderElement, handle);
    QFETCH(QPoint, delta);
    QFETCH(QStringList, boxes);
    View v;
    QAnimationFrame* f = v.air.frame(0, FrameFlipV);
    f->insertBox(QClsn1, corners(0, 0, 60, 9));
    f->insertBox(QClsn1, corners(20, 20, 100, 29));
    f->insertBox(QClsn1, corners(-30, 40, -30, 49));
    v.showFrame(0, FrameFlipV);
    for (int i = 0; i < select.size(); ++i)
        QVERIFY(selectCLSN(v.r, select[i], i ? Qt::ShiftModifier : Qt::NoModifier));
    const QString before = v.air.text();
    Writes writes(v);

    v.r.pressCLSNSizer();
    // Moves report the whole movement since the press.
    v.r.sizeMoveCLSN(true, handle, delta / 2);
    v.r.sizeMoveCLSN(true, handle, delta);
    v.r.releaseCLSN();

    QString expected = before;
    expected.replace("  Clsn1[0] = 0, 0, 60, 9\n", "  Clsn1[0] = " + boxes[0] + "\n");
    expected.replace("  Clsn1[1] = 20, 20, 100, 29\n", "  Clsn1[1] = " + boxes[1] + "\n");
    expected.replace("  Clsn1[2] = -30, 40, -30, 49\n", "  Clsn1[2] = " + boxes[2] + "\n");
    QCOMPARE(v.air.text(), expected);
    QCOMPARE(writes.editing.size(), before == expected ? 0 : 1);
}

void TestSprRenderClsn::adjustCLSN_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("cross");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("box");
    QTest::newRow("zoom 2") << 3 << QPoint(250, 250) << corners(260, 230, 279, 249)
                            << corners(5, -10, 14, -1);
    QTest::newRow("corners reversed")
        << 3 << QPoint(250, 250) << corners(279, 249, 260, 230) << corners(5, -10, 14, -1);
    // Halves round upward: -2.5 gives -2.
    QTest::newRow("half below the axis")
        << 3 << QPoint(250, 250) << corners(245, 245, 254, 254) << corners(-2, -2, 2, 2);
    QTest::newRow("zoom 0.5") << 1 << QPoint(50, 50) << corners(40, 45, 49, 49)
                              << corners(-20, -10, -1, -1);
    QTest::newRow("zoom 3") << 4 << QPoint(50, 50) << corners(99, 51, 108, 57)
                            << corners(16, 0, 18, 1);
}

void TestSprRenderClsn::adjustCLSN()
{
    QFETCH(int, zoom);
    QFETCH(QPoint, cross);
    QFETCH(QRect, screen);
    QFETCH(QRect, box);
    View v;
    v.r.setCrossPos(cross.x(), cross.y());
    v.r.setZoom(uchar(zoom));
    QCOMPARE(v.r.adjustCLSN(screen, v.r.zoomFactor()), box);
}

void TestSprRenderClsn::createBox_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QString>("box"); // empty: nothing created
    QTest::newRow("zoom 3 snaps to the grid")
        << 4 << QPoint(101, 52) << QPoint(99, 51) << QPoint(9, 6) << "16, 0, 18, 1";
    QTest::newRow("zoom 0.5 uses the point")
        << 1 << QPoint(101, 52) << QPoint(101, 52) << QPoint(4, 4) << "102, 4, 111, 13";
    QTest::newRow("dragged up and left")
        << 2 << QPoint(60, 60) << QPoint(60, 60) << QPoint(-10, -5) << "0, 5, 10, 10";
    QTest::newRow("no movement") << 2 << QPoint(60, 60) << QPoint(60, 60) << QPoint() << "";
    QTest::newRow("purely horizontal")
        << 2 << QPoint(60, 60) << QPoint(60, 60) << QPoint(6, 0) << "";
    QTest::newRow("purely vertical") << 4 << QPoint(60, 60) << QPoint(60, 60) << QPoint(0, 9) << "";
}

void TestSprRenderClsn::createBox()
{
    QFETCH(int, zoom);
    QFETCH(QPoint, press);
    QFETCH(QPoint, start);
    QFETCH(QPoint, drag);
    QFETCH(QString, box);
    View v;
    v.showFrame(0, FrameFlipV);
    zoomTo(v.r, zoom);
    QVERIFY(selectCLSN(v.r, 0));
    v.r.clsnCreationMode(true, QClsn2);
    const QString before = v.air.text();
    Writes writes(v);

    v.r.createCLSN(press);
    QCOMPARE(v.r.activeElement(), QElementSizerBottomRight);
    QCOMPARE(v.r.clsnCount(), 2);
    const QClsnEntry& made = v.r.clsnAt(1);
    QVERIFY(!made.box);
    QCOMPARE(made.rect, QRect(start, start));
    QCOMPARE(v.r.clsnType(made), QClsn2);
    QCOMPARE(selected(v.r), QList<int> { 1 });
    QCOMPARE(v.r.hoveredCLSN(), 1);

    if (!drag.isNull())
        v.r.sizeMoveCLSN(true, QElementSizerBottomRight, drag);
    v.r.releaseCLSN();

    if (box.isEmpty()) {
        QCOMPARE(v.air.text(), before);
        QCOMPARE(v.r.clsnCount(), 1);
        QVERIFY(!v.r.hasCLSNSelection());
        QCOMPARE(writes.editing.size(), 0);
    } else {
        QString expected = before;
        expected.replace(
            "0,0, 0,0, 5, V\n", "Clsn2: 1\n  Clsn2[0] = " + box + "\n0,0, 0,0, 5, V\n");
        QCOMPARE(v.air.text(), expected);
        // Creation is not one of the renderer's own grouped writes: the
        // editor shows the frame again and so rebuilds the table.
        QCOMPARE(writes.editing, QList<bool> { false });
        v.r.setFrame(FrameFlipV);
        QCOMPARE(table(v.r).split(' ').last(), "1:" + QString(box).remove(' '));
    }
    // Creation mode stays on for the next box.
    QVERIFY(v.r.isCLSNCreationMode());
}

void TestSprRenderClsn::createNeedsAFrame()
{
    View v;
    v.r.setRenderMode(QRenderAnimation);
    v.r.setIndex(0); // an animation, no frame yet
    v.r.clsnCreationMode(true, QClsn1);
    v.r.createCLSN(QPoint(60, 60));
    QCOMPARE(v.r.clsnCount(), 0);
    QCOMPARE(v.r.activeElement(), QElementView);
    v.r.sizeMoveCLSN(true, QElementSizerBottomRight, QPoint(10, 10));
    v.r.releaseCLSN();
    QCOMPARE(v.air.text(), QString::fromLatin1(airText()));

    // A release in creation mode with no box being made leaves the table.
    v.r.setFrame(FramePlain);
    v.r.clsnCreationMode(true, QClsn1);
    v.r.sizeMoveCLSN(true, QElementSizerBottomRight, QPoint(10, 10));
    v.r.releaseCLSN();
    QCOMPARE(v.r.clsnCount(), 3);
    QCOMPARE(v.air.text(), QString::fromLatin1(airText()));
}

void TestSprRenderClsn::arrowKeysMoveOneSpritePixel_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QPoint>("screenShift");
    QTest::newRow("zoom 1 right") << 2 << QPoint(1, 0) << QPoint(1, 0);
    QTest::newRow("zoom 3 up") << 4 << QPoint(0, -1) << QPoint(0, -3);
    QTest::newRow("zoom 10 down") << 11 << QPoint(0, 1) << QPoint(0, 10);
    // round(-0.5) is 0: halves go upward.
    QTest::newRow("zoom 0.5 left") << 1 << QPoint(-1, 0) << QPoint(0, 0);
    QTest::newRow("zoom 0.5 right") << 1 << QPoint(1, 0) << QPoint(1, 0);
}

void TestSprRenderClsn::arrowKeysMoveOneSpritePixel()
{
    QFETCH(int, zoom);
    QFETCH(QPoint, delta);
    QFETCH(QPoint, screenShift);
    View v;
    v.showFrame(1, 1);
    zoomTo(v.r, zoom);
    const QString before = v.air.text();
    Writes writes(v);

    // Nothing selected: nothing moves.
    v.r.moveCLSNs(delta);
    QCOMPARE(v.air.text(), before);

    QVERIFY(selectCLSN(v.r, 0));
    const QRect rect = v.r.clsnAt(0).rect;
    const QPoint handle = v.r.sizerPoint(5);
    v.r.moveCLSNs(delta);
    const QRect moved = corners(-10, -10, 10, 10).translated(delta);
    QString expected = before;
    expected.replace(" Clsn1[0] = -10,-10,10,10\n",
        "  Clsn1[0] = " + animfixture::rectText(moved).replace(",", ", ") + "\n");
    QCOMPARE(v.air.text(), expected);
    QCOMPARE(v.r.clsnAt(0).rect, rect.translated(screenShift));
    QCOMPARE(v.r.sizerPoint(5), handle + screenShift);
    // One change, reported with the box-editing flag up.
    QCOMPARE(writes.editing, QList<bool> { true });
    QVERIFY(!v.r.isEditingCLSN());
}

// A key press that moves several boxes is one change of the text: one undo
// step and one report to the editors.
void TestSprRenderClsn::arrowKeyMovesSeveralBoxesAsOneStep()
{
    View v;
    v.r.setCrossPos(50, 95);
    v.showFrame(0, FramePlain);
    QVERIFY(selectCLSN(v.r, 0));
    QVERIFY(selectCLSN(v.r, 1, Qt::ShiftModifier));
    QVERIFY(selectCLSN(v.r, 2, Qt::ShiftModifier));
    const QString before = v.air.text();
    Writes writes(v);

    v.r.moveCLSNs(QPoint(0, 1));
    QString expected = before;
    expected.replace(" Clsn2[0] = -15,-90,15,0\n", "  Clsn2[0] = -15, -89, 15, 1\n");
    expected.replace(" Clsn1[0] = 5,-80,30,-60\n", "  Clsn1[0] = 5, -79, 30, -59\n");
    expected.replace(" Clsn1[1] = 10,-50,20,-40\n", "  Clsn1[1] = 10, -49, 20, -39\n");
    QCOMPARE(v.air.text(), expected);
    QCOMPARE(writes.editing, QList<bool> { true });
    QCOMPARE(selected(v.r), (QList<int> { 0, 1, 2 }));

    v.air.doc.document()->undo();
    QCOMPARE(v.air.text(), before);
}

void TestSprRenderClsn::removeBoxes()
{
    View v;
    v.r.setCrossPos(50, 95);
    v.showFrame(0, FramePlain);
    Writes writes(v);

    // Nothing selected: nothing removed.
    v.r.removeCLSNs();
    QCOMPARE(v.air.text(), QString::fromLatin1(airText()));

    QVERIFY(selectCLSN(v.r, 0));
    v.r.removeCLSNs();
    QString expected = QString::fromLatin1(airText());
    expected.replace("Clsn1: 2\n Clsn1[0] = 5,-80,30,-60\n Clsn1[1] = 10,-50,20,-40\n",
        "Clsn1: 1\n  Clsn1[0] = 10, -50, 20, -40\n");
    QCOMPARE(v.air.text(), expected);
    QCOMPARE(writes.editing, QList<bool> { true });
    QVERIFY(!v.r.isEditingCLSN());
    QVERIFY(!v.r.hasCLSNSelection());
    QCOMPARE(table(v.r), "0:10,-50,20,-40 3:-15,-90,15,0");
    QCOMPARE(v.r.clsnAt(0).rect, corners(60, 45, 70, 55)); // laid out again

    // Both boxes of the frame: the declaration goes as well, and the inherited
    // default box is removed from the frame that declares it.
    QVERIFY(selectCLSN(v.r, 0));
    QVERIFY(selectCLSN(v.r, 1, Qt::ShiftModifier));
    v.r.removeCLSNs();
    expected.replace("Clsn2Default: 1\n Clsn2[0] = -15,-90,15,0\n", "");
    expected.replace("Clsn1: 1\n  Clsn1[0] = 10, -50, 20, -40\n", "");
    QCOMPARE(v.air.text(), expected);
    QCOMPARE(writes.editing, (QList<bool> { true, true }));
    QCOMPARE(v.r.clsnCount(), 0);
}

void TestSprRenderClsn::changeType_data()
{
    QTest::addColumn<uint>("anim");
    QTest::addColumn<uint>("frame");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("toDefault");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("type");
    // The shown box is frame 0's, so frame 0 gets the new declaration.
    QTest::newRow("Clsn1Default to Clsn2Default in the earlier frame")
        << 1u << 1u << 0 << false << "Clsn1Default: 1\n Clsn1[0] = -10,-10,10,10\n0,0, 0,0, 3\n"
        << "Clsn2Default: 1\n  Clsn2[0] = -10, -10, 10, 10\n0,0, 0,0, 3\n"
        << int(QClsn2Default);
    QTest::newRow("Clsn2Default to Clsn2")
        << 0u << 0u << 2 << true
        << "Clsn2Default: 1\n Clsn2[0] = -15,-90,15,0\nClsn1: 2\n Clsn1[0] = 5,-80,30,-60\n"
           " Clsn1[1] = 10,-50,20,-40\n0,0, 0,0, 5\n"
        << "Clsn1: 2\n Clsn1[0] = 5,-80,30,-60\n Clsn1[1] = 10,-50,20,-40\nClsn2: 1\n"
           "  Clsn2[0] = -15, -90, 15, 0\n0,0, 0,0, 5\n"
        << int(QClsn2);
    QTest::newRow("Clsn1 to Clsn1Default")
        << 0u << 1u << 0 << true << "Clsn1: 1\n Clsn1[0] = 0,0,3,3\n0,0, 3,-2, 5, H\n"
        << "Clsn1Default: 1\n  Clsn1[0] = 0, 0, 3, 3\n0,0, 3,-2, 5, H\n"
        << int(QClsn1Default);
    QTest::newRow("Clsn1 to Clsn2")
        << 0u << 1u << 0 << false << "Clsn1: 1\n Clsn1[0] = 0,0,3,3\n0,0, 3,-2, 5, H\n"
        << "Clsn2: 1\n  Clsn2[0] = 0, 0, 3, 3\n0,0, 3,-2, 5, H\n"
        << int(QClsn2);
}

void TestSprRenderClsn::changeType()
{
    QFETCH(uint, anim);
    QFETCH(uint, frame);
    QFETCH(int, entry);
    QFETCH(bool, toDefault);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, type);
    View v;
    v.r.setCrossPos(50, 95);
    v.showFrame(anim, frame);
    const int last = entry;
    QVERIFY(selectCLSN(v.r, last));
    const QRect rect = v.r.clsnAt(last).rect;
    Writes writes(v);

    v.r.changeCLSNType(toDefault);
    QString expected = QString::fromLatin1(airText());
    QVERIFY(expected.contains(from));
    expected.replace(from, to);
    QCOMPARE(v.air.text(), expected);
    QCOMPARE(writes.editing, QList<bool> { true });
    QVERIFY(!v.r.isEditingCLSN());
    // The entry stays selected where it was, now with the new box.
    QCOMPARE(selected(v.r), QList<int> { last });
    QCOMPARE(v.r.clsnAt(last).rect, rect);
    QCOMPARE(int(v.r.clsnType(v.r.clsnAt(last))), type);

    // Switching back restores the type (the lines are written anew).
    v.r.changeCLSNType(toDefault);
    QCOMPARE(int(v.r.clsnType(v.r.clsnAt(last))), int(type ^ (toDefault ? 2 : 1)));
    QCOMPARE(v.air.model.at(anim)->frameCount(), anim ? 2u : 9u);
}

void TestSprRenderClsn::copyText_data()
{
    QTest::addColumn<uint>("anim");
    QTest::addColumn<uint>("frame");
    QTest::addColumn<QString>("paste"); // boxes pasted onto the frame first
    QTest::addColumn<QList<int>>("select");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default block first, box lines say Clsn2")
        << 0u << 0u << QString() << QList<int> { 2, 0 }
        << "Clsn2Default: 1\n  Clsn2[0] = -15, -90, 15, 0\nClsn1: 1\n"
           "  Clsn1[0] = 5, -80, 30, -60\n";
    QTest::newRow("two boxes of a type, in table order")
        << 0u << 0u << QString() << QList<int> { 1, 0 }
        << "Clsn1: 2\n  Clsn1[0] = 5, -80, 30, -60\n  Clsn1[1] = 10, -50, 20, -40\n";
    QTest::newRow("Clsn1 before Clsn2")
        << 0u << 2u << "Clsn2: 1\n Clsn2[0] = -15,-90,15,0\nClsn1: 1\n Clsn1[0] = 1,2,3,4\n"
        << QList<int> { 1, 0 }
        << "Clsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\nClsn2: 1\n  Clsn2[0] = -15, -90, 15, 0\n";
    QTest::newRow("Clsn1Default before Clsn2")
        << 1u << 1u << "Clsn2: 1\n Clsn2[0] = 1,2,3,4\n"
        << QList<int> { 1, 0 }
        << "Clsn1Default: 1\n  Clsn1[0] = -10, -10, 10, 10\nClsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n";
}

void TestSprRenderClsn::copyText()
{
    QFETCH(uint, anim);
    QFETCH(uint, frame);
    QFETCH(QString, paste);
    QFETCH(QList<int>, select);
    QFETCH(QString, expected);
    View v;
    v.r.setCrossPos(50, 95);
    v.showFrame(anim, frame);
    if (!paste.isEmpty()) {
        QGuiApplication::clipboard()->setText(paste);
        QVERIFY(v.r.pasteCLSNs());
    }
    for (int i = 0; i < select.size(); ++i)
        QVERIFY(selectCLSN(v.r, select[i], i ? Qt::ShiftModifier : Qt::NoModifier));

    QVERIFY(v.r.copyCLSNs());
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void TestSprRenderClsn::copyWithoutSelection()
{
    View v;
    v.showFrame(0, FramePlain);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QVERIFY(!v.r.copyCLSNs());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

    // Only a box still being drawn is selected: nothing to copy either.
    v.r.clsnCreationMode(true, QClsn1);
    v.r.createCLSN(QPoint(10, 10));
    QVERIFY(v.r.hasCLSNSelection());
    QVERIFY(!v.r.copyCLSNs());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestSprRenderClsn::paste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("inserted"); // above frame 2's line; empty: refused
    QTest::newRow("box text") << "Clsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n"
                              << "Clsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n";
    QTest::newRow("small letters") << "clsn1default: 1\n  clsn1[0] = -1,-2,3,4\n"
                                   << "Clsn1Default: 1\n  Clsn1[0] = -1, -2, 3, 4\n";
    QTest::newRow("a whole animation")
        << "[Begin Action 5]\nClsn1: 1\n  Clsn1[0] = 1, 2, 3, 4\n0,0, 0,0, 5\n"
        << QString();
    QTest::newRow("begin anywhere, any case") << "Clsn1: 1\n  Clsn1[0] = 1, 2, 3, 4 ; BeGiNning\n"
                                              << QString();
    QTest::newRow("no Clsn") << "0,0, 0,0, 5\n" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestSprRenderClsn::paste()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, inserted);
    View v;
    v.showFrame(0, FrameFlipV);
    QVERIFY(selectCLSN(v.r, 0));
    QGuiApplication::clipboard()->setText(clipboard);
    Writes writes(v);

    QCOMPARE(v.r.pasteCLSNs(), !inserted.isEmpty());
    QString expected = QString::fromLatin1(airText());
    if (inserted.isEmpty()) {
        QCOMPARE(v.air.text(), expected);
        QCOMPARE(selected(v.r), QList<int> { 0 });
        QCOMPARE(writes.editing.size(), 0);
        return;
    }
    expected.replace("0,0, 0,0, 5, V\n", inserted + "0,0, 0,0, 5, V\n");
    QCOMPARE(v.air.text(), expected);
    QCOMPARE(writes.editing, QList<bool> { true });
    QVERIFY(!v.r.isEditingCLSN());
    // The table is rebuilt with the new boxes, nothing selected.
    QVERIFY(!v.r.hasCLSNSelection());
    QCOMPARE(v.r.clsnCount(), inserted.startsWith("Clsn2") ? 1 : 2);
    QVERIFY(!v.r.clsnAt(0).rect.isNull());

    // Without a frame there is nowhere to paste.
    v.r.setIndex(0);
    QVERIFY(!v.r.pasteCLSNs());
}

void TestSprRenderClsn::dragOverFortyBoxesWritesOnce()
{
    View v;
    addBoxGrid(v.air.frame(0, FrameFlipV), 40);
    v.showFrame(0, FrameFlipV);
    // From the last: each box then lies outside the handles of the selection.
    for (int i = 39; i >= 0; --i)
        QVERIFY(selectCLSN(v.r, i, Qt::ShiftModifier));
    QCOMPARE(selected(v.r).size(), 40);
    const QString before = v.air.text();
    Writes writes(v);

    v.r.pressCLSN(Qt::NoModifier);
    for (int step = 0; step < 12; ++step)
        v.r.sizeMoveCLSN(false, QElementBox, QPoint(1, step % 2));
    QCOMPARE(v.air.text(), before);
    v.r.releaseCLSN();

    QCOMPARE(writes.editing, QList<bool> { true });
    QString expected = before;
    for (int k = 0; k < 40; ++k) {
        const QPoint at(-45 + (k % 10) * 9, -45 + (k / 10) * 9);
        auto line = [k](QPoint p) {
            return QStringLiteral("  Clsn1[%1] = %2, %3, %4, %5\n")
                .arg(k)
                .arg(p.x())
                .arg(p.y())
                .arg(p.x() + 4)
                .arg(p.y() + 4);
        };
        QVERIFY(expected.contains(line(at)));
        expected.replace(line(at), line(at + QPoint(12, 6)));
    }
    QCOMPARE(v.air.text(), expected);
}

void TestSprRenderClsn::paintBoxes_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("colour");
    // Clsn1Default (-10,-10)-(10,10), drawn in magenta, with the cross at
    // (50,50): (40,40)-(60,60) at zoom 1, (30,30)-(71,71) at zoom 2.
    const QRgb magenta = qRgb(255, 0, 255);
    QTest::newRow("left edge") << 2 << 100 << true << QPoint(40, 45) << magenta;
    QTest::newRow("inside") << 2 << 100 << true << QPoint(41, 45) << background;
    QTest::newRow("right edge") << 2 << 100 << true << QPoint(60, 45) << magenta;
    QTest::newRow("bottom edge") << 2 << 100 << true << QPoint(45, 60) << magenta;
    QTest::newRow("outside") << 2 << 100 << true << QPoint(61, 45) << background;
    QTest::newRow("zoom 2, two pixels thick") << 3 << 100 << true << QPoint(31, 45) << magenta;
    QTest::newRow("zoom 2, inside the outline") << 3 << 100 << true << QPoint(32, 45) << background;
    QTest::newRow("zoom 2, right edge") << 3 << 100 << true << QPoint(70, 45) << magenta;
    QTest::newRow("zoom 2, inside the right edge")
        << 3 << 100 << true << QPoint(69, 45) << background;
    QTest::newRow("half opacity") << 2 << 50 << true << QPoint(40, 45) << qRgb(177, 50, 177);
    QTest::newRow("type hidden") << 2 << 100 << false << QPoint(40, 45) << background;
}

void TestSprRenderClsn::paintBoxes()
{
    QFETCH(int, zoom);
    QFETCH(int, opacity);
    QFETCH(bool, visible);
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, colour);
    View v;
    v.r.setCLSNColor(Qt::red, Qt::magenta, Qt::blue, Qt::darkBlue, opacity);
    v.r.setVisibility(true, true, visible, true, false);
    v.showFrame(1, 0);
    zoomTo(v.r, zoom);
    const QRgb got = v.paint().pixel(pixel);
    QVERIFY2(near(got, colour), qPrintable(rgbText(got)));

    // The sprite view draws no boxes.
    v.r.setRenderMode(QRenderSprite);
    const QImage none = v.paint();
    QVERIFY2(near(none.pixel(pixel), background), qPrintable(rgbText(none.pixel(pixel))));
}

// A selected box is hatched and its handles drawn, except while a new box is
// being dragged out.
void TestSprRenderClsn::paintSelection()
{
    View v;
    v.showFrame(1, 0);
    const QRgb magenta = qRgb(255, 0, 255);
    // Row 45 inside the box stays clear of the sprite and the handles.
    auto hatched = [&](const QImage& img) {
        int n = 0;
        for (int x = 41; x <= 59; ++x)
            n += img.pixel(x, 45) == magenta;
        return n;
    };
    QImage img = v.paint();
    QCOMPARE(hatched(img), 0);
    QCOMPARE(img.pixel(60, 50), magenta);

    QVERIFY(selectCLSN(v.r, 0));
    img = v.paint();
    QVERIFY(hatched(img) >= 2);
    QCOMPARE(img.pixel(60, 50), qRgb(255, 255, 255)); // right handle, white
    QVERIFY(near(img.pixel(64, 54), QColor(Qt::gray).rgb())); // its grey border

    v.r.clsnCreationMode(true, QClsn2);
    v.r.createCLSN(QPoint(10, 10));
    QVERIFY(v.r.hasCLSNSelection());
    img = v.paint();
    QCOMPARE(img.pixel(60, 50), magenta);
    QCOMPARE(hatched(img), 0);
}

QTEST_MAIN(TestSprRenderClsn)
// Boxes a file may hold, at the ends of the int range: their screen
// rectangles are computed without overflow and clamped to the view's range,
// so what lies beyond is drawn clipped; the handles surround what is shown;
// an arrow key stops a corner at the end of the int range; a resize drag
// writes what it shows.
void TestSprRenderClsn::boxesAtTheIntLimits_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("moved");
    const int lo = INT_MIN;
    const int hi = INT_MAX;
    const int L = viewLimit;
    // The cross is at (50, 50); arrow key (1, -1).
    QTest::newRow("whole range, zoom 1")
        << corners(lo, lo, hi, hi) << 2 << corners(-L, -L, L, L) << corners(lo + 1, lo, hi, hi - 1);
    QTest::newRow("whole range, zoom 0.25")
        << corners(lo, lo, hi, hi) << 0 << corners(-L, -L, L, L) << corners(lo + 1, lo, hi, hi - 1);
    QTest::newRow("whole range, zoom 10") << corners(lo, lo, hi, hi) << 11 << corners(-L, -L, L, L)
                                          << corners(lo + 1, lo, hi, hi - 1);
    // One end far off, the other on the view, where it belongs.
    QTest::newRow("top at the minimum, zoom 2")
        << corners(-10, lo, 10, -5) << 3 << corners(30, -L, 71, 41) << corners(-9, lo, 11, -6);
    QTest::newRow("right at the maximum, zoom 0.5")
        << corners(-10, -10, hi, 10) << 1 << corners(45, 45, L, 54) << corners(-9, -11, hi, 9);
    QTest::newRow("a point at the maximum, zoom 0.25")
        << corners(hi, hi, hi, hi) << 0 << corners(L, L, L, L) << corners(hi, hi - 1, hi, hi - 1);
    QTest::newRow("a point at the minimum, zoom 10") << corners(lo, lo, lo,
        lo) << 11 << corners(-L, -L, -L, -L) << corners(lo + 1, lo, lo + 1, lo);
}

void TestSprRenderClsn::boxesAtTheIntLimits()
{
    QFETCH(QRect, box);
    QFETCH(int, zoom);
    QFETCH(QRect, screen);
    QFETCH(QRect, moved);
    View v;
    // Frame 0 of action 1 shows its own Clsn1 box in place of the default.
    v.air.frame(1, 0)->insertBox(QClsn1, box);
    v.showFrame(1, 0);
    zoomTo(v.r, zoom);
    QCOMPARE(table(v.r), "0:" + animfixture::rectText(box));
    QCOMPARE(v.r.clsnAt(0).rect, screen);

    QVERIFY(selectCLSN(v.r, 0));
    QCOMPARE(v.r.sizerPoint(0), screen.topLeft());
    QCOMPARE(v.r.sizerPoint(7), screen.bottomRight());
    QCOMPARE(v.r.sizerPoint(3),
        QPoint(screen.right(), screen.top() + (screen.bottom() - screen.top()) / 2));
    // Drawn, selected, with its handles.
    const QImage shown = v.paint();
    QVERIFY(!shown.isNull());

    v.r.moveCLSNs(QPoint(1, -1));
    QCOMPARE(table(v.r), "0:" + animfixture::rectText(moved));
    const QRect visible = v.r.clsnAt(0).rect.intersected(QRect(0, 0, 100, 100));

    // A resize drag writes the box it shows: within the int range, and
    // covering whatever of it the view showed. (A box wholly off the view
    // cannot be grabbed; it is resized here only to see nothing overflow.)
    v.r.pressCLSNSizer();
    v.r.sizeMoveCLSN(true, QElementSizerBottomRight, QPoint(3, 2));
    v.r.releaseCLSN();
    v.r.updateCLSNs();
    v.r.updatePos();
    QCOMPARE(v.r.clsnCount(), 1);
    if (visible.isEmpty())
        return;
    const QRect written = v.r.clsnAt(0).box->rect();
    QVERIFY2(written.left() <= written.right() && written.top() <= written.bottom(),
        qPrintable(animfixture::rectText(written)));
    QVERIFY2(v.r.clsnAt(0).rect.contains(visible),
        qPrintable(animfixture::rectText(v.r.clsnAt(0).rect)));
}

#include "tst_sprrender_clsn.moc"
