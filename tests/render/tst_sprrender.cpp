#include "../mugen/sfffixtures.h"
#include "foundation/cache.h"
#include "sprrenderfixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>

using namespace sprrenderfixture;

class TestSprRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        registerKinds();
        // The decoders of archives read from files.
        QSprites::init();
    }
    void cleanupTestCase()
    {
        releaseKinds();
        QStreamCache::release();
    }

    void fixture();
    void defaults();
    void spriteViewLayout();
    void zoomSetter_data();
    void zoomSetter();
    void zoomKeepsCentre();
    void setAxisFlips_data();
    void setAxisFlips();
    void setFrameCopiesFields();
    void setFrameOutOfRange();
    void setIndexOutOfRange();
    void paletteAndRemap();
    void onionSkin();
    void onionOutlivesItsArchive();
    void newListsEmptyTheView_data();
    void newListsEmptyTheView();
    void listsGoneEmptyTheView_data();
    void listsGoneEmptyTheView();
    void linesLeavingEmptyTheView_data();
    void linesLeavingEmptyTheView();
    void version1ColourZeroIsClear_data();
    void version1ColourZeroIsClear();
    void paletteEffects_data();
    void paletteEffects();
    void crossHairFiles();
    void backgroundTypes();
    void rulerSteps_data();
    void rulerSteps();
    void pixels_data();
    void pixels();
    void pausedDrawsOnlyBackgroundAndRulers();
    void rulerTicks();
    void leftRulerLabelsStayInTheBand_data();
    void leftRulerLabelsStayInTheBand();
    void guidesSurviveShrinking_data();
    void guidesSurviveShrinking();
    void offsetsAtTheIntLimits_data();
    void offsetsAtTheIntLimits();
    void crossAtTheIntLimits_data();
    void crossAtTheIntLimits();
    void angleAndScaleBeyondTheIntRange_data();
    void angleAndScaleBeyondTheIntRange();
};

// The shared fixture is what its header promises.
void TestSprRender::fixture()
{
    View v;
    QCOMPARE(v.sprites.count(), 6);
    QCOMPARE(v.sprites.paletteCount(), 2);
    QCOMPARE(v.sprites.at(Small)->image(Remapped).pixelIndex(3, 0), 3);
    QCOMPARE(v.sprites.at(SmallB)->image(Remapped).color(1), colourB1);
    QCOMPARE(v.air.model.count(), 2u);
    QCOMPARE(v.air.model.at(0)->frameCount(), 9u);
    QAnimationFrame* f0 = v.air.frame(0, FramePlain);
    QCOMPARE(f0->collisionBoxes(QClsn1)->count(), 2u);
    QCOMPARE(
        f0->collisionBoxes(QClsn2Default)->at(0)->rect(), QRect(QPoint(-15, -90), QPoint(15, 0)));
    QVERIFY(!f0->collisionBoxes(QClsn2));
    QCOMPARE(v.air.frame(0, FrameFlipH)->collisionBoxes(QClsn1)->count(), 1u);
    QVERIFY(!v.air.frame(0, FrameFlipV)->collisionBoxes(QClsn1));
    QCOMPARE(v.air.frame(1, 0)->collisionBoxes(QClsn1Default)->count(), 1u);
    QCOMPARE(v.air.frame(1, 1)->collisionBoxes(QClsn2)->count(), 0u);
    QCOMPARE(v.air.frame(0, FrameAdd)->blend(), QBlendAdd);
}

void TestSprRender::defaults()
{
    QSprRender r;
    QCOMPARE(r.crossPos(), QPoint(250, 250));
    QCOMPARE(r.extraAxis, QPoint(100, -100));
    QCOMPARE(r.zoomTable(), uchar(1));
    QCOMPARE(r.zoomIndex(), uchar(2));
    QCOMPARE(r.zoomFactor(), 1.0f);
    QCOMPARE(r.renderMode(), QRenderSprite);
    QCOMPARE(r.blendSrc, short(256));
    QCOMPARE(r.blendDst, short(256));
    QCOMPARE(r.clsnColor(QClsn1), QColor(Qt::red));
    QCOMPARE(r.clsnColor(QClsn1Default), QColor(Qt::magenta));
    QCOMPARE(r.clsnColor(QClsn2), QColor(Qt::blue));
    QCOMPARE(r.clsnColor(QClsn2Default), QColor(Qt::darkBlue));
    // Cross-hair set 0 is loaded from the built-in images.
    QCOMPARE(r.crossImage(QLayerSpriteCross).size(), QSize(11, 11));
    QCOMPARE(r.crossImage(QLayerAnimCross).size(), QSize(11, 11));
    QCOMPARE(r.crossImage(QLayerExtraCross).size(), QSize(11, 11));
    QVERIFY(r.layerRect(QLayerSprite).isNull());
    QVERIFY(!r.hostWidget());
    // Setters that read the host do nothing harmful without one.
    r.setZoom(5);
    r.setBackground(Qt::red, Qt::blue, 0, 0, 0);
    r.sizeChanged();
    QCOMPARE(r.crossPos(), QPoint(250, 250));
}

// At zoom 2 with the cross at (250, 250) a 40 x 60 sprite with axis (20, 55)
// occupies (210, 140, 80, 120); the 11 x 11 cross is shown twice its size,
// centred with the half-factor shift: left 250 + 1 - 11.
void TestSprRender::spriteViewLayout()
{
    View v;
    v.r.setCrossPos(250, 250);
    v.r.setZoomTable(1);
    v.r.setZoom(3);
    QCOMPARE(v.r.zoomFactor(), 2.0f);
    v.showSprite(Tall);
    QCOMPARE(v.r.layerRect(QLayerSprite), QRect(210, 140, 80, 120));
    QCOMPARE(v.r.layerRect(QLayerSpriteCross), QRect(240, 240, 22, 22));
    QVERIFY(v.r.layerRect(QLayerAnimCross).isNull());
    QCOMPARE(v.r.imageInfo().width, ushort(40));

    // The same sprite as a frame: its axis comes from the frame offset.
    v.showFrame(0, FrameScaled);
    QCOMPARE(v.r.currentSprite(), v.sprites.at(Tall));
    QCOMPARE(v.r.imageAxis(), QPoint(20, 55));
    QCOMPARE(v.r.layerRect(QLayerSprite), QRect(210, 140, 80, 120));
    QCOMPARE(v.r.layerRect(QLayerAnimCross), QRect(240, 240, 22, 22));
    // The extra cross at (100, -100) sprite pixels.
    QCOMPARE(v.r.layerRect(QLayerExtraCross), QRect(440, 40, 22, 22));

    // Below zoom 1 the crosses keep their size; 0.5 halves the sprite.
    v.r.setZoom(1);
    v.r.updatePos();
    QCOMPARE(v.r.layerRect(QLayerSpriteCross), QRect(245, 245, 11, 11));
    QCOMPARE(v.r.layerRect(QLayerSprite), QRect(240, 222, 20, 30));
}

void TestSprRender::zoomSetter_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::addColumn<float>("factor");
    QTest::newRow("255 gives 0") << 1 << 255 << 0 << 0.25f;
    QTest::newRow("200 gives 11") << 1 << 200 << 11 << 10.0f;
    QTest::newRow("12 gives 11") << 0 << 12 << 11 << 4.0f;
    QTest::newRow("table 0 index 8") << 0 << 8 << 8 << 2.75f;
    QTest::newRow("table 1 index 4") << 1 << 4 << 4 << 3.0f;
}

void TestSprRender::zoomSetter()
{
    QFETCH(int, table);
    QFETCH(int, index);
    QFETCH(int, expected);
    QFETCH(float, factor);
    View v;
    v.r.setZoomTable(uchar(table));
    v.r.setZoom(uchar(index));
    QCOMPARE(int(v.r.zoomIndex()), expected);
    QCOMPARE(v.r.zoomFactor(), factor);
    // Zoom mode 0 keeps the main axis where it is.
    QCOMPARE(v.r.crossPos(), QPoint(50, 50));
}

// Zoom mode 1 on a 400 x 300 host: from 1 to 2 the cross moves from
// (250, 250) to (300, 350), keeping the view centre on its sprite point.
void TestSprRender::zoomKeepsCentre()
{
    View v;
    v.host->resize(400, 300);
    v.r.setCrossPos(250, 250);
    v.r.setZoomMode(QZoomKeepCentre);
    v.r.setZoom(3);
    QCOMPARE(v.r.crossPos(), QPoint(300, 350));
    v.r.setZoom(2);
    QCOMPARE(v.r.crossPos(), QPoint(250, 250));
}

void TestSprRender::setAxisFlips_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QPoint>("axis");
    QTest::addColumn<int>("topLeftIndex");
    QTest::addColumn<int>("bottomRightIndex");
    // Small is 4 x 4 with axis (2, 3); row 0 is 0 1 2 3, the rest is 1.
    QTest::newRow("none") << int(FramePlain) << QPoint(2, 3) << 0 << 1;
    QTest::newRow("H, offset 3,-2") << int(FrameFlipH) << QPoint(4 - 2 - 1 - 3, 3 + 2) << 3 << 1;
    QTest::newRow("V") << int(FrameFlipV) << QPoint(2, 4 - 3 - 1) << 1 << 3;
    QTest::newRow("HV") << int(FrameFlipHVAdd) << QPoint(4 - 2 - 1, 4 - 3 - 1) << 1 << 0;
}

// The image is mirrored by the frame's flips and the image axis is taken on
// the mirrored image, minus the offset.
void TestSprRender::setAxisFlips()
{
    QFETCH(int, frame);
    QFETCH(QPoint, axis);
    QFETCH(int, topLeftIndex);
    QFETCH(int, bottomRightIndex);
    View v;
    v.showFrame(0, uint(frame));
    QCOMPARE(v.r.imageAxis(), axis);
    QCOMPARE(v.r.image().pixelIndex(0, 0), topLeftIndex);
    QCOMPARE(v.r.image().pixelIndex(3, 3), bottomRightIndex);
    // The sprite rectangle follows the axis at zoom 1.
    QCOMPARE(v.r.layerRect(QLayerSprite).topLeft(), QPoint(50, 50) - axis);

    // Playback sets interpolated offsets without touching the frame.
    v.r.setAxis(QPoint(10, 20));
    QCOMPARE(v.r.imageAxis(),
        axis
            + QPoint(v.air.frame(0, uint(frame))->offsetX(), v.air.frame(0, uint(frame))->offsetY())
            - QPoint(10, 20));
}

void TestSprRender::setFrameCopiesFields()
{
    View v;
    v.showFrame(0, FrameScaled);
    QCOMPARE(v.r.currentAnimation(), v.air.model.at(0));
    QCOMPARE(v.r.currentFrame(), v.air.frame(0, FrameScaled));
    QCOMPARE(v.r.frameAngle, 45);
    QCOMPARE(v.r.frameScaleX, 2.0);
    QCOMPARE(v.r.frameScaleY, 0.5);
    v.r.setFrame(FrameAddDst0);
    QCOMPARE(v.r.blendSrc, short(256));
    QCOMPARE(v.r.blendDst, short(0));
    QCOMPARE(v.r.frameAngle, 0);
    QCOMPARE(v.r.frameScaleX, 1.0);
    QCOMPARE(v.r.currentSprite(), v.sprites.at(Small));
    QCOMPARE(v.r.colorTable().value(1), colour1);

    // A frame whose sprite is not in the archive: no sprite and no image,
    // while the frame stays current.
    v.r.setFrame(FrameMissing);
    QCOMPARE(v.r.currentFrame(), v.air.frame(0, FrameMissing));
    QVERIFY(!v.r.currentSprite());
    QCOMPARE(v.r.imageInfo().width, ushort(0));
    QVERIFY(v.r.image().isNull());
    QVERIFY(v.r.colorTable().isEmpty());
    QVERIFY(v.r.layerRect(QLayerSprite).isNull());
    // The inherited Clsn2Default box ends on row 50; only the sprite counts.
    v.r.setVisibility(false, false, false, false, false);
    const QImage img = v.paint();
    QCOMPARE(rgbText(img.pixel(50, 50)), rgbText(background));
}

void TestSprRender::setFrameOutOfRange()
{
    View v;
    v.showFrame(0, FramePlain);
    v.r.setFrame(99);
    QVERIFY(!v.r.currentFrame());
    QVERIFY(!v.r.currentSprite());
    // The image stays what it was; it is no longer drawn as a frame.
    QVERIFY(!v.r.image().isNull());

    // Without a current animation nothing is shown either.
    v.r.setIndex(99);
    QVERIFY(!v.r.currentAnimation());
    v.r.setFrame(0);
    QVERIFY(!v.r.currentFrame());
    v.paint();
}

void TestSprRender::setIndexOutOfRange()
{
    View v;
    v.showSprite(Small);
    QVERIFY(v.r.currentSprite());
    v.r.setIndex(99);
    QVERIFY(!v.r.currentSprite());
    QVERIFY(v.r.image().isNull());
    QVERIFY(v.r.layerRect(QLayerSprite).isNull());
    QCOMPARE(v.r.imageInfo().height, ushort(0));

    // A mode change empties the view.
    v.showSprite(Small);
    v.r.setRenderMode(QRenderAnimation);
    QVERIFY(!v.r.currentSprite());
    QVERIFY(v.r.image().isNull());

    // No archive at all.
    QSprRender bare;
    bare.setIndex(0);
    QVERIFY(!bare.currentSprite());
    bare.setRenderMode(QRenderAnimation);
    bare.setIndex(0);
    bare.setFrame(0);
    bare.setPalette(0);
    bare.setOnionIndex(0);
}

void TestSprRender::paletteAndRemap()
{
    View v;
    v.showSprite(Small);
    v.r.setPalette(1);
    QCOMPARE(v.r.colorTable().value(1), colourB1);
    // Outside the palette list: the sprite's own palette.
    v.r.setPalette(-1);
    QCOMPARE(v.r.colorTable().value(1), colour1);
    v.r.setPalette(7);
    QCOMPARE(v.r.colorTable().value(1), colour1);
    // Remapped: palette A shows as palette B.
    QRemapModel* remap = v.sprites.remapModel();
    QVERIFY(remap->add());
    remap->edit(0, QSubItem(1, 1), QSubItem(1, 2));
    v.r.setPalette(0);
    QCOMPARE(v.r.colorTable().value(1), colourB1);
    // The next sprite brings the (remapped) image's own table back.
    v.r.setIndex(Tall);
    QCOMPARE(v.r.colorTable().value(1), colourB1);
    remap->clear();
    v.r.setIndex(Tall);
    QCOMPARE(v.r.colorTable().value(1), colour1);
    // A true-colour image has no table.
    v.r.setIndex(TrueColour);
    QVERIFY(v.r.colorTable().isEmpty());
}

void TestSprRender::onionSkin()
{
    View v;
    v.showSprite(Small);
    v.r.setOnionSkin(true, QEffectGrey, 50);
    v.r.setOnionIndex(Tall);
    // Its own palette, greyed: (200 + 100 + 50) / 3.
    QCOMPARE(v.r.onionImage().color(1), qRgb(116, 116, 116));
    QCOMPARE(qAlpha(v.r.onionImage().color(0)), 0);
    QCOMPARE(v.r.layerRect(QLayerOnion), QRect(30, -5, 40, 60));
    const QImage img = v.paint();
    // Half of the grey over the background.
    QVERIFY2(near(img.pixel(40, 40), qRgb(108, 108, 108)), qPrintable(rgbText(img.pixel(40, 40))));
    // The sprite's own pixels on top.
    QCOMPARE(rgbText(img.pixel(49, 49)), rgbText(colour1));

    v.r.setOnionIndex(99);
    QVERIFY(v.r.onionImage().isNull());
    v.r.setOnionSkin(false, QEffectGrey, 50);
    v.r.updatePos();
    QVERIFY(v.r.layerRect(QLayerOnion).isNull());
}

// Closing a project deletes its archive before the view hears of it; the
// onion skin drawn from that archive must not reach back into it.
void TestSprRender::onionOutlivesItsArchive()
{
    View v;
    auto archive = std::make_unique<QSprites>(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(*archive);
    v.r.setSprites(archive.get());
    v.showSprite(Small);
    v.r.setOnionSkin(true, QEffectGrey, 50);
    v.r.setOnionIndex(Tall);
    QCOMPARE(v.r.layerRect(QLayerOnion), QRect(30, -5, 40, 60));

    archive.reset();
    v.r.setSprites(nullptr);
    v.r.setIndex(0);
    v.r.setRenderMode(QRenderAnimation);
    v.r.setIndex(0);
    v.r.setZoom(3);
    v.r.updatePos();
    // The picture it had is kept, at the axis it had, until another is chosen.
    QCOMPARE(v.r.layerRect(QLayerOnion), QRect(10, -60, 80, 120));
    QVERIFY2(near(v.paint().pixel(40, 40), qRgb(108, 108, 108)), "onion skin not drawn");
    v.r.setOnionIndex(0);
    QVERIFY(v.r.onionImage().isNull());
}

void TestSprRender::newListsEmptyTheView_data()
{
    QTest::addColumn<bool>("sprites");
    QTest::addColumn<bool>("same");
    QTest::newRow("other archive") << true << false;
    QTest::newRow("other animations") << false << false;
    QTest::newRow("same archive again") << true << true;
    QTest::newRow("same animations again") << false << true;
}

// The view's frame, animation, sprite and boxes belong to the lists it was
// given; the workspace hands it new ones when a project closes, and the old
// ones are deleted next. The same pointer again may be a list read anew.
void TestSprRender::newListsEmptyTheView()
{
    QFETCH(bool, sprites);
    QFETCH(bool, same);
    View v;
    v.showFrame(0, FramePlain);
    QVERIFY(v.r.currentFrame() && v.r.currentSprite() && v.r.clsnCount() > 0);
    v.r.setOnionSkin(true, QEffectGrey, 50);
    v.r.setOnionIndex(Tall);
    auto other = std::make_unique<QSprites>(nullptr, QStreamCacheMemory, false, -1);
    animfixture::Air air(QString::fromLatin1(airText()));
    if (sprites)
        v.r.setSprites(same ? &v.sprites : other.get());
    else
        v.r.setAnimations(same ? &v.air.model : &air.model);
    QVERIFY(!v.r.currentFrame());
    QVERIFY(!v.r.currentAnimation());
    QVERIFY(!v.r.currentSprite());
    QCOMPARE(v.r.clsnCount(), 0);
    QVERIFY(v.r.image().isNull());
    // Nothing of the old lists is reached again.
    v.r.updatePos();
    v.paint();
    QVERIFY(v.r.layerRect(QLayerSprite).isNull());
    // The onion picture is a copy and stays.
    QVERIFY(!v.r.onionImage().isNull());
}

void TestSprRender::listsGoneEmptyTheView_data()
{
    QTest::addColumn<bool>("sprites");
    QTest::addColumn<bool>("animationView");
    QTest::newRow("animations, animation view") << false << true;
    QTest::newRow("archive, animation view") << true << true;
    QTest::newRow("archive, sprite view") << true << false;
}

// Whatever the route by which a closed project's lists still reach the view,
// their sprites, animations and frames leave it with them: the next layout
// pass, paint, or editor reading the frame the view holds finds none.
void TestSprRender::listsGoneEmptyTheView()
{
    QFETCH(bool, sprites);
    QFETCH(bool, animationView);
    View v;
    auto archive = std::make_unique<QSprites>(nullptr, QStreamCacheMemory, false, -1);
    buildArchive(*archive);
    auto air = std::make_unique<animfixture::Air>(QString::fromLatin1(airText()));
    v.r.setSprites(archive.get());
    v.r.setAnimations(&air->model);
    if (animationView) {
        v.showFrame(0, FramePlain);
        QVERIFY(v.r.currentFrame() && v.r.currentSprite());
    } else {
        v.showSprite(Tall);
        QVERIFY(v.r.currentSprite());
    }
    if (sprites)
        archive.reset();
    else
        air.reset();
    QVERIFY(!v.r.currentFrame());
    QVERIFY(!v.r.currentAnimation());
    QVERIFY(!v.r.currentSprite());
    QCOMPARE(v.r.clsnCount(), 0);
    QCOMPARE(v.r.sprites(), sprites ? nullptr : archive.get());
    QCOMPARE(v.r.animations(), sprites ? &air->model : nullptr);
    v.r.updatePos();
    v.paint();
    QVERIFY(v.r.layerRect(QLayerSprite).isNull());
    // The view goes on with the lists it is given next.
    v.r.setSprites(&v.sprites);
    v.r.setAnimations(&v.air.model);
    v.showFrame(0, FramePlain);
    QVERIFY(v.r.currentFrame() && v.r.currentSprite());
}

void TestSprRender::linesLeavingEmptyTheView_data()
{
    QTest::addColumn<QByteArray>("route");
    // Whether the frame shown (the second of action 0) leaves the list.
    QTest::addColumn<bool>("leaves");
    QTest::newRow("its line deleted") << QByteArray("frame line") << true;
    QTest::newRow("its action's header deleted") << QByteArray("header") << true;
    QTest::newRow("the text emptied") << QByteArray("clear") << true;
    QTest::newRow("another text read") << QByteArray("read") << true;
    QTest::newRow("the list linked to another document") << QByteArray("relink") << true;
    QTest::newRow("another frame's line deleted") << QByteArray("other frame") << false;
    QTest::newRow("its line rewritten") << QByteArray("rewrite") << false;
}

// Whichever editor is current, an animation or frame that leaves its list
// leaves the view before its object goes back to the pool, where the next
// line of its kind takes it up again or a closing document's end deletes it.
void TestSprRender::linesLeavingEmptyTheView()
{
    QFETCH(QByteArray, route);
    QFETCH(bool, leaves);
    View v;
    v.showFrame(0, 1);
    QAnimationFrame* shown = v.r.currentFrame();
    QVERIFY(shown && v.r.currentAnimation());
    QSyntaxTextEditor other(nullptr, QProjectFileDef, true, 0x1010000, false);
    other.fromString(QStringLiteral("[Begin Action 9]\n1,0, 0,0, 1\n"));
    // Where the view stands each time the list reports elements leaving,
    // and whether the frame shown was back in its pool by then.
    bool heldWhenBack = false;
    QObject::connect(
        &v.air.model, &QAnimations::elementsLeaving, &v.r, [&](const QList<QTextElement*>&) {
            heldWhenBack = heldWhenBack || frmAlloc.freeObjects.contains(v.r.currentFrame());
        });
    if (route == "frame line") {
        shown->remove(false);
    } else if (route == "header") {
        v.r.currentAnimation()->remove(false);
    } else if (route == "clear") {
        v.air.model.clear();
    } else if (route == "read") {
        v.air.doc.fromString(QStringLiteral("[Begin Action 5]\n0,0, 0,0, 1\n0,0, 0,0, 2\n"));
    } else if (route == "relink") {
        v.air.model.setTextEditor(&other);
    } else if (route == "other frame") {
        v.air.frame(0, 3)->remove(false);
    } else {
        shown->setTime(9);
    }
    QVERIFY(!heldWhenBack);
    QVERIFY(!frmAlloc.freeObjects.contains(v.r.currentFrame()));
    QVERIFY(!animAlloc.freeObjects.contains(v.r.currentAnimation()));
    if (leaves) {
        QVERIFY(!v.r.currentFrame());
        QVERIFY(!v.r.currentAnimation());
        QCOMPARE(v.r.clsnCount(), 0);
    } else {
        QCOMPARE(v.r.currentFrame(), shown);
    }
    v.r.updatePos();
    v.paint();
    v.air.model.setTextEditor(&v.air.doc);
}

void TestSprRender::version1ColourZeroIsClear_data()
{
    QTest::addColumn<bool>("showTransparent");
    QTest::addColumn<QRgb>("zero");
    QTest::newRow("transparency colour hidden") << false << background;
    // Colour 0 of the fixture's PCX palette.
    QTest::newRow("transparency colour shown") << true << qRgb(0, 0, 255);
}

// A version 1 sprite with its own PCX colours: colour 0 is left out as the
// engine leaves it out, unless the user asks to see it.
void TestSprRender::version1ColourZeroIsClear()
{
    QFETCH(bool, showTransparent);
    QFETCH(QRgb, zero);
    using namespace sfffixture;
    // One sprite 0,0, axis (0,0): a 2x1 PCX with pixels 0 7 and its colours.
    const QByteArray pcx7 = pcx(2, QByteArray::fromHex("0007"), true);
    Bytes b;
    b.raw(fileHeader(0x01000100));
    b.u32(1).u32(1).u32(512).u32(32).u8(0).padTo(512);
    b.u32(quint32(512 + 32 + pcx7.size())).u32(quint32(pcx7.size()));
    b.s16(0).s16(0).u16(0).u16(0).u16(0).u8(0).zeros(13).raw(pcx7);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zero.sff"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(b.data) == b.data.size());
    f.close();
    QSprites archive(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(archive.fromFile(file));

    View v;
    v.r.setSprites(&archive);
    v.showSprite(0);
    v.r.setPalette(-1);
    v.r.setViewTransColor(showTransparent);
    const QImage img = v.paint();
    QCOMPARE(rgbText(img.pixel(50, 50)), rgbText(zero));
    uchar r, g, bl;
    v1PaletteColour(7, r, g, bl);
    QCOMPARE(rgbText(img.pixel(51, 50)), rgbText(qRgb(r, g, bl)));
}

void TestSprRender::paletteEffects_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<QRgb>("out");
    QTest::newRow("none") << 0 << qRgba(10, 20, 30, 40) << qRgba(10, 20, 30, 40);
    QTest::newRow("grey rounds down") << 1 << qRgba(10, 20, 31, 0) << qRgba(20, 20, 20, 0);
    QTest::newRow("lighter clamps") << 2 << qRgba(230, 0, 100, 255) << qRgba(255, 32, 132, 255);
    QTest::newRow("darker clamps") << 3 << qRgba(20, 40, 255, 7) << qRgba(0, 8, 223, 7);
    QTest::newRow("unknown") << 9 << qRgba(1, 2, 3, 4) << qRgba(1, 2, 3, 4);
}

void TestSprRender::paletteEffects()
{
    QFETCH(int, effect);
    QFETCH(QRgb, in);
    QFETCH(QRgb, out);
    QVector<QRgb> result { 1, 2, 3 };
    QSprRender::applyPaletteEffect(QSpriteEffect(effect), { in, in }, result);
    QCOMPARE(result, QVector<QRgb>({ out, out }));
}

void TestSprRender::crossHairFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("mine.png"));
    QImage mine(5, 7, QImage::Format_ARGB32);
    mine.fill(Qt::green);
    QVERIFY(mine.save(file));

    QSprRender r;
    r.setCrossHair(1);
    QCOMPARE(r.crossImage(QLayerSpriteCross).size(), QSize(15, 15));
    r.setCrossHair(2, file, dir.filePath(QStringLiteral("none.png")), QString());
    QCOMPARE(r.crossImage(QLayerSpriteCross).size(), QSize(5, 7));
    QCOMPARE(r.crossImage(QLayerAnimCross).size(), QSize(11, 11));
    QCOMPARE(r.crossImage(QLayerExtraCross).size(), QSize(11, 11));
    // Another type changes nothing.
    r.setCrossHair(3, QString(), QString(), QString());
    QCOMPARE(r.crossImage(QLayerSpriteCross).size(), QSize(5, 7));
}

void TestSprRender::backgroundTypes()
{
    View v;
    v.r.setBackground(Qt::black, Qt::black, 3, -10, 20);
    QCOMPARE(v.r.backgroundImage().size(), QSize(1280, 720));
    v.r.updatePos();
    QCOMPARE(v.r.layerRect(QLayerBackground), QRect(40, 70, 1280, 720));

    for (int type : { 0, 6 }) {
        v.r.setBackground(Qt::red, Qt::blue, uchar(type), 0, 0);
        QVERIFY(v.r.backgroundImage().isNull());
        // The gradient is still rebuilt: red at the top, blue at the bottom.
        const QImage img = v.paint();
        QVERIFY(qRed(img.pixel(60, 0)) > 250 && qBlue(img.pixel(60, 0)) < 5);
        QVERIFY(qBlue(img.pixel(60, 99)) > 245 && qRed(img.pixel(60, 99)) < 10);
    }
    // An unreadable user picture leaves no background image.
    v.r.setBackground(Qt::red, Qt::blue, 5, 0, 0, QStringLiteral("/nonexistent/x.png"));
    QVERIFY(v.r.backgroundImage().isNull());

    // A resize spans the gradient over the new height.
    v.host->resize(100, 200);
    v.r.sizeChanged();
    const QImage img = v.paint();
    QVERIFY(qBlue(img.pixel(60, 199)) > 245);
    QVERIFY(qRed(img.pixel(60, 100)) > 120 && qBlue(img.pixel(60, 100)) > 120);
}

void TestSprRender::rulerSteps_data()
{
    QTest::addColumn<float>("z");
    QTest::addColumn<QPoint>("step");
    QTest::newRow("0.25") << 0.25f << QPoint(40, 10);
    QTest::newRow("0.75") << 0.75f << QPoint(13, 9);
    QTest::newRow("1") << 1.0f << QPoint(10, 10);
    QTest::newRow("2.75") << 2.75f << QPoint(3, 8);
    QTest::newRow("10") << 10.0f << QPoint(1, 10);
}

void TestSprRender::rulerSteps()
{
    QFETCH(float, z);
    QFETCH(QPoint, step);
    QCOMPARE(QSprRender::rulerStep(z), step);
}

void TestSprRender::pixels_data()
{
    QTest::addColumn<int>("frame"); // -1: sprite view
    QTest::addColumn<bool>("showTransparent");
    QTest::addColumn<QRgb>("opaque"); // at image pixel (1, 1), colour 1
    QTest::addColumn<QRgb>("clear"); // at image pixel (0, 0), colour 0

    const QRgb bg = background;
    const QRgb blue = qRgb(0, 0, 255);
    QTest::newRow("sprite view") << -1 << false << colour1 << bg;
    QTest::newRow("sprite view, transparent shown") << -1 << true << colour1 << blue;
    QTest::newRow("plain frame") << int(FramePlain) << false << colour1 << bg;
    QTest::newRow("plain frame, transparent shown") << int(FramePlain) << true << colour1 << blue;
    // bg + src, nothing darkened first.
    QTest::newRow("addition 256/256") << int(FrameAdd) << false << qRgb(255, 200, 150) << bg;
    // The transparent area in its own colour under the added sprite.
    QTest::newRow("addition, transparent shown")
        << int(FrameAdd) << true << qRgb(255, 200, 150) << blue;
    // The background under opaque pixels is black before the sprite is added.
    QTest::newRow("addition dst 0") << int(FrameAddDst0) << false << colour1 << bg;
    // max(bg - src, 0).
    QTest::newRow("subtraction") << int(FrameSub) << false << qRgb(0, 0, 50) << bg;
    QTest::newRow("subtraction, transparent shown")
        << int(FrameSub) << true << qRgb(0, 0, 50) << blue;
}

// Image pixel (x, y) of Small lies at view (48 + x, 47 + y): cross (50, 50),
// axis (2, 3), zoom 1.
void TestSprRender::pixels()
{
    QFETCH(int, frame);
    QFETCH(bool, showTransparent);
    QFETCH(QRgb, opaque);
    QFETCH(QRgb, clear);
    View v;
    if (frame < 0)
        v.showSprite(Small);
    else
        v.showFrame(0, uint(frame));
    // The frames' inherited Clsn2Default box ends on row 50, across the last
    // image row: these are the sprite's pixels alone.
    v.r.setVisibility(false, false, false, false, false);
    v.r.setViewTransColor(showTransparent);
    const QImage img = v.paint();
    QVERIFY2(near(img.pixel(49, 48), opaque), qPrintable(rgbText(img.pixel(49, 48))));
    QVERIFY2(near(img.pixel(48, 47), clear), qPrintable(rgbText(img.pixel(48, 47))));
    // Outside the sprite: the background, untouched by any blend.
    QCOMPARE(rgbText(img.pixel(47, 47)), rgbText(background));
    QCOMPARE(rgbText(img.pixel(52, 48)), rgbText(background));
    // The last image pixel (3, 3).
    QVERIFY(near(img.pixel(51, 50), opaque));
    // Drawing leaves the renderer's own table as it was.
    QCOMPARE(qAlpha(v.r.colorTable().value(0)), 0);
}

void TestSprRender::pausedDrawsOnlyBackgroundAndRulers()
{
    View v;
    v.showFrame(0, FramePlain);
    v.r.setVisibility(true, true, true, true, true);
    v.r.setCrossVisibility(true, true);
    v.r.setGuideLines(true);
    v.r.pause(true);
    QImage img = v.paint();
    for (int y = 30; y < 100; ++y)
        for (int x = 30; x < 100; ++x)
            QCOMPARE(img.pixel(x, y), QRgb(background | 0xff000000u));
    // The white ruler track.
    QCOMPARE(img.pixel(15, 60), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(60, 15), qRgb(255, 255, 255));

    v.r.pause(false);
    v.r.setCrossVisibility(false, false);
    v.r.setGuideLines(false);
    img = v.paint();
    QCOMPARE(rgbText(img.pixel(49, 48)), rgbText(colour1));
}

// With the cross at x 250 at zoom 1: ticks every 10 view pixels from x 30,
// the long one (from y 20) at the axis, short ones (from y 24) between.
void TestSprRender::rulerTicks()
{
    View v;
    v.host->resize(400, 300);
    v.r.setBackground(QColor(background), QColor(background), 0, 0, 0);
    v.r.setCrossPos(250, 150);
    v.r.setVisibility(true, true, true, true, true);
    const QImage img = v.paint();
    const QRgb black = qRgb(0, 0, 0);
    QCOMPARE(img.pixel(250, 27), black);
    QCOMPARE(img.pixel(260, 27), black);
    QCOMPARE(img.pixel(30, 27), black); // the first tick, at the left band's edge
    QCOMPARE(img.pixel(255, 27), QRgb(background | 0xff000000u));
    QCOMPARE(img.pixel(260, 22), QRgb(background | 0xff000000u));
    // The left ruler: a long tick at the axis y.
    QCOMPARE(img.pixel(22, 150), black);
    QCOMPARE(img.pixel(22, 160), QRgb(background | 0xff000000u));
    QCOMPARE(img.pixel(27, 160), black);
    // Rulers hidden: the bands show the scene.
    v.r.setVisibility(true, true, true, true, false);
    QCOMPARE(v.paint().pixel(15, 15), QRgb(background | 0xff000000u));
}

void TestSprRender::leftRulerLabelsStayInTheBand_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("fontSize"); // points; 0 keeps the default font
    QTest::newRow("0.25") << 1 << 0 << 0;
    QTest::newRow("0.5") << 1 << 1 << 0;
    QTest::newRow("0.75") << 0 << 2 << 0;
    QTest::newRow("1") << 1 << 2 << 0;
    QTest::newRow("0.25, large font") << 1 << 0 << 14;
}

// Labels far above the axis ("-1200", "-5000") are wider than the 30-pixel
// band: drawn centred and clipped to it they lost their minus sign at the
// host's left edge and their last digit at the view. Every label is drawn
// whole inside the band, clear of both edges.
void TestSprRender::leftRulerLabelsStayInTheBand()
{
    QFETCH(int, table);
    QFETCH(int, zoom);
    QFETCH(int, fontSize);
    const QFont appFont = QGuiApplication::font();
    const auto restoreFont = qScopeGuard([&] { QGuiApplication::setFont(appFont); });
    if (fontSize > 0) {
        QFont large = appFont;
        large.setPointSize(fontSize);
        QGuiApplication::setFont(large);
    }
    View v;
    v.host->resize(60, 1400);
    v.r.sizeChanged();
    v.r.setBackground(QColor(background), QColor(background), 0, 0, 0);
    v.r.setVisibility(true, true, true, true, true);
    v.r.setCrossPos(45, 1350);
    v.r.setZoomTable(uchar(table));
    v.r.setZoom(uchar(zoom));
    v.r.updatePos();
    const QImage img = v.paint();

    const QRgb grey = QRgb(background | 0xff000000u);
    int inked = 0;
    for (int y = 40; y < img.height(); ++y) {
        QVERIFY2(img.pixel(0, y) == grey, qPrintable(QStringLiteral("label cut at 0,%1").arg(y)));
        QVERIFY2(img.pixel(30, y) == grey, qPrintable(QStringLiteral("label cut at 30,%1").arg(y)));
        // Text ink left of the white track, where only the band's colour is.
        for (int x = 1; x < 10; ++x)
            inked += img.pixel(x, y) != grey ? 1 : 0;
    }
    QVERIFY(inked > 0);
}

void TestSprRender::guidesSurviveShrinking_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("zoom");
    QTest::newRow("240p at 0.25") << 1 << 1 << 0;
    QTest::newRow("240p at 0.5") << 1 << 1 << 1;
    QTest::newRow("240p at 0.75") << 1 << 0 << 2;
    QTest::newRow("1080p at 0.25") << 4 << 1 << 0;
    QTest::newRow("720p at 0.75") << 3 << 0 << 2;
}

// The built-in resolution guides are one-pixel outlines, a centre line and a
// floor line: shrunk below zoom 1 each still shows in the view.
void TestSprRender::guidesSurviveShrinking()
{
    QFETCH(int, type);
    QFETCH(int, table);
    QFETCH(int, zoom);
    View v;
    v.host->resize(1000, 600);
    v.r.sizeChanged();
    v.r.setCrossPos(500, 590);
    v.r.setZoomTable(uchar(table));
    v.r.setZoom(uchar(zoom));
    // Centred above the axis.
    v.r.setBackground(QColor(background), QColor(background), uchar(type), 0, 0);
    const QImage full = v.r.backgroundImage();
    v.r.setBackground(
        QColor(background), QColor(background), uchar(type), -full.width() / 2, -full.height());
    v.r.updatePos();
    const QRect area = v.r.layerRect(QLayerBackground);
    QVERIFY(QRect(0, 0, 1000, 600).contains(area));
    const QImage img = v.paint();
    const QRgb grey = QRgb(background | 0xff000000u);
    auto shows = [&](QPoint p) { return img.pixel(p) != grey; };
    const int midX = area.left() + area.width() / 3;
    const int midY = area.top() + area.height() / 3;
    QVERIFY2(shows(QPoint(midX, area.top())), "top edge");
    QVERIFY2(shows(QPoint(midX, area.bottom())), "bottom edge");
    QVERIFY2(shows(QPoint(area.left(), midY)), "left edge");
    QVERIFY2(shows(QPoint(area.right(), midY)), "right edge");
    // The floor line, in its own colour, somewhere in its shrunk row band.
    int floorRow = -1;
    for (int y = 1; y + 1 < full.height() && floorRow < 0; ++y)
        if (full.pixel(full.width() / 3, y) == qRgba(255, 224, 64, 200))
            floorRow = y;
    QVERIFY(floorRow > 0);
    const int y = area.top() + floorRow * area.height() / full.height();
    QVERIFY2(qRed(img.pixel(midX, y)) > qBlue(img.pixel(midX, y)) + 50,
        qPrintable(QStringLiteral("floor line at %1: %2").arg(y).arg(rgbText(img.pixel(midX, y)))));
    // Away from the lines the picture is clear.
    QCOMPARE(img.pixel(midX, midY), grey);
}

// Frame offsets a file may hold, at the ends of the int range, with the
// sprite's axis and flips: the image axis keeps the nearest int, and the
// layer rectangles are computed without overflow and clamped to the view's
// range, so the sprite and its crosses are drawn clipped, off the view.
void TestSprRender::offsetsAtTheIntLimits_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("flip");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("axis");
    QTest::addColumn<QRect>("sprite");
    QTest::addColumn<QPoint>("animCross");
    const int lo = INT_MIN;
    const int hi = INT_MAX;
    const int L = viewLimit;
    // Small: 4 x 4, axis (2, 3); the cross at (50, 50).
    QTest::newRow("max, min; zoom 1")
        << QPoint(hi, lo) << 0 << 2 << QPoint(2 - hi, hi) << QRect(L, -L, 4, 4) << QPoint(L, -L);
    QTest::newRow("min, max; H; zoom 10")
        << QPoint(lo, hi) << 2 << 11 << QPoint(hi, 3 - hi) << QRect(-L, L, 40, 40) << QPoint(-L, L);
    QTest::newRow("min, min; HV; zoom 0.25")
        << QPoint(lo, lo) << 3 << 0 << QPoint(hi, hi) << QRect(-L, -L, 1, 1) << QPoint(-L, -L);
    QTest::newRow("max, max; V; zoom 0.5")
        << QPoint(hi, hi) << 1 << 1 << QPoint(2 - hi, -hi) << QRect(L, L, 2, 2) << QPoint(L, L);
    QTest::newRow("5, min; zoom 2")
        << QPoint(5, lo) << 0 << 3 << QPoint(-3, hi) << QRect(56, -L, 8, 8) << QPoint(-1, -L);
}

void TestSprRender::offsetsAtTheIntLimits()
{
    QFETCH(QPoint, offset);
    QFETCH(int, flip);
    QFETCH(int, zoom);
    QFETCH(QPoint, axis);
    QFETCH(QRect, sprite);
    QFETCH(QPoint, animCross);
    View v;
    QAnimationFrame* f = v.air.frame(0, FramePlain);
    f->setOffset(offset);
    f->setFlipFlags(uint(flip));
    v.r.setZoom(uchar(zoom));
    v.r.extraAxis = QPoint(INT_MIN, INT_MAX);
    v.r.setOnionSkin(true, QEffectGrey, 100);
    v.r.setOnionIndex(Small);
    v.showFrame(0, FramePlain);
    QCOMPARE(v.r.imageAxis(), axis);
    QCOMPARE(v.r.layerRect(QLayerSprite), sprite);
    const QRect cross = v.r.layerRect(QLayerAnimCross);
    if (animCross.x() == -1) {
        // Near: centred on the offset as ever (zoom 2 doubles the picture).
        const int w = v.r.crossImage(QLayerAnimCross).width() * 2;
        QCOMPARE(cross.left(), 50 + offset.x() * 2 + 1 - w / 2);
        QCOMPARE(cross.top(), animCross.y());
    } else {
        QCOMPARE(cross.topLeft(), animCross);
    }
    QCOMPARE(v.r.layerRect(QLayerExtraCross).topLeft(), QPoint(-viewLimit, viewLimit));

    // Drawn with the onion skin, guides and rulers: the far sprite and
    // crosses cover nothing of the view's corner.
    v.r.setVisibility(false, false, false, false, true);
    v.r.setCrossVisibility(false, true);
    v.r.setExtraVisibility(true);
    v.r.setGuideLines(true);
    v.r.updatePos();
    const QImage img = v.paint();
    QCOMPARE(rgbText(img.pixel(99, 99)), rgbText(background));
}

// A stored view position may be anything: it is kept within the view's range,
// and the rulers, guides and the zoom that keeps the centre work from there.
void TestSprRender::crossAtTheIntLimits_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<int>("zoom");
    QTest::newRow("max, min; zoom 0.25") << QPoint(INT_MAX, INT_MIN) << 0;
    QTest::newRow("min, max; zoom 10") << QPoint(INT_MIN, INT_MAX) << 11;
    QTest::newRow("min, min; zoom 1") << QPoint(INT_MIN, INT_MIN) << 2;
}

void TestSprRender::crossAtTheIntLimits()
{
    QFETCH(QPoint, stored);
    QFETCH(int, zoom);
    View v;
    v.r.setVisibility(true, true, true, true, true);
    v.r.setGuideLines(true);
    v.r.setCrossPos(stored.x(), stored.y());
    const QPoint kept(
        stored.x() > 0 ? viewLimit : -viewLimit, stored.y() > 0 ? viewLimit : -viewLimit);
    QCOMPARE(v.r.crossPos(), kept);
    v.r.setZoom(uchar(zoom));
    v.showFrame(0, FramePlain);
    v.r.updatePos();
    QImage img = v.paint();
    QCOMPARE(v.r.hitTest(QPoint(60, 60)), QElementView);

    // Zooming about the view's centre moves the cross within the range too.
    v.r.setZoomMode(QZoomKeepCentre);
    v.r.addZoom();
    v.r.subZoom();
    v.r.subZoom();
    QVERIFY(qAbs(v.r.crossPos().x()) <= viewLimit && qAbs(v.r.crossPos().y()) <= viewLimit);
    img = v.paint();
    // A pan at the end of the range stays there.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 60), QPointF(60, 60), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    v.r.mousePressed(&press);
    const QPoint far(stored.x() > 0 ? 99 : 31, stored.y() > 0 ? 99 : 31);
    QMouseEvent move(QEvent::MouseMove, QPointF(far), QPointF(far), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    v.r.mouseMoved(&move);
    QVERIFY(qAbs(v.r.crossPos().x()) <= viewLimit && qAbs(v.r.crossPos().y()) <= viewLimit);
    img = v.paint();
}

// A frame's angle and scale a file may hold beyond the int range: the angle
// is the same rotation within a full turn, the scale is drawn finite.
void TestSprRender::angleAndScaleBeyondTheIntRange_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("frameAngle");
    // 3e9 is 8333333 turns and 120 degrees.
    QTest::newRow("3e9, 1e300") << 3e9 << 1e300 << 120;
    QTest::newRow("-3e9, -1e-300") << -3e9 << -1e-300 << -120;
    QTest::newRow("2147483647.5, 1e-5") << 2147483647.5 << 1e-5 << 2147483647;
    // The painter turns by minus the angle, which an int cannot hold.
    QTest::newRow("-2147483648, 1") << -2147483648.0 << 1.0 << INT_MIN;
}

void TestSprRender::angleAndScaleBeyondTheIntRange()
{
    QFETCH(double, angle);
    QFETCH(double, scale);
    QFETCH(int, frameAngle);
    View v;
    QAnimationFrame* f = v.air.frame(0, FramePlain);
    f->setAngle(angle);
    f->setScaleFactor(QPointF(scale, scale));
    v.showFrame(0, FramePlain);
    QCOMPARE(v.r.frameAngle, frameAngle);
    const QImage img = v.paint();
    QVERIFY(!img.isNull());
}

QTEST_MAIN(TestSprRender)
#include "tst_sprrender.moc"
