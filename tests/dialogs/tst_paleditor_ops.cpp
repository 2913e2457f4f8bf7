// The palette editor's colour operations: previews with Apply and Reset, the
// effect presets, the edits of the active palette and the transfers.

#include "paleditorfixture.h"

using namespace paleditorfixture;

namespace {

// Three selected entries with known colours and different alphas; every
// other entry distinct.
Pal effectPal()
{
    Pal p = distinctPal();
    p[5] = QRGBA(200, 100, 40, 77); // m = 113
    // Here and below, m is the mean of the three channels rounded down: (200 + 100 + 40) / 3 =
    // 113. The grey and tinted presets start from it. The alphas 77, 255 and 0 show whether a
    // preset leaves alpha alone.
    p[9] = QRGBA(10, 20, 250, 255); // m = 93
    p[12] = QRGBA(250, 250, 100, 0); // m = 200
    return p;
}

// The palette after an independent hue/saturation or RGB change.
Pal hueSat(Pal p, QRGBPalMask* mask, short h, short s)
{
    // The QRGBPalette works directly on the memory of p, which is this function's own copy, so the
    // caller's palette is not touched. Only entries set in the mask change.
    QRGBPalette(reinterpret_cast<QRGBA(*)[256]>(p.data())).addHueSaturation(mask, h, s);
    return p;
}
Pal addRgb(Pal p, QRGBPalMask* mask, short r, short g, short b)
{
    QRGBPalette(reinterpret_cast<QRGBA(*)[256]>(p.data())).addRGB(mask, r, g, b);
    return p;
}

} // namespace

using Rgb3 = std::array<int, 9>;
// Allows the type as a column of test data. The alias is needed because the comma in
// std::array<int, 9> would split the macro's argument in two.
Q_DECLARE_METATYPE(Rgb3)

class TestPalEditorOps : public QObject
{
    Q_OBJECT

private slots:
    void effectPresets_data();
    void effectPresets();
    void previewsApplyAndReset();
    void applyKeepsOtherGroupsSliders();
    void previewFollowsSelection();
    void historyKeepsTwelve();
    void operationsResetPreviewAndRecordStep_data();
    void operationsResetPreviewAndRecordStep();
    void invertWorksOnShownColours();
    void gradient();
    void setColour();
    void doubleClickInactiveSide();
    void removeDuplicates();
    void addDifferentColours();
    void transfers();
};

void TestPalEditorOps::effectPresets_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // Entries 5, 9 and 12 after the preset, r g b each.
    QTest::addColumn<Rgb3>("expected");
    // The first six presets swap two channels, here red and blue: (200, 100, 40) becomes (40, 100,
    // 200). A swap works the same both ways, so "Red to Blue" further down expects the same
    // values, and the other two pairs match likewise.
    QTest::newRow("blue to red") << 0 << "Blue to Red"
                                 << Rgb3 { 40, 100, 200, 250, 20, 10, 100, 250, 250 };
    QTest::newRow("blue to green")
        << 1 << "Blue to Green" << Rgb3 { 200, 40, 100, 10, 250, 20, 250, 100, 250 };
    QTest::newRow("green to red") << 2 << "Green to Red"
                                  << Rgb3 { 100, 200, 40, 20, 10, 250, 250, 250, 100 };
    QTest::newRow("green to blue")
        << 3 << "Green to Blue" << Rgb3 { 200, 40, 100, 10, 250, 20, 250, 100, 250 };
    QTest::newRow("red to green") << 4 << "Red to Green"
                                  << Rgb3 { 100, 200, 40, 20, 10, 250, 250, 250, 100 };
    QTest::newRow("red to blue") << 5 << "Red to Blue"
                                 << Rgb3 { 40, 100, 200, 250, 20, 10, 100, 250, 250 };
    // Adds 32 to each channel and stops at 255: 200 becomes 232, while 250 would be 282 and
    // becomes 255.
    QTest::newRow("lighter") << 6 << "Lighter" << Rgb3 { 232, 132, 72, 42, 52, 255, 255, 255, 132 };
    // Takes 32 off and stops at 0: 40 becomes 8, while 10 and 20 both become 0.
    QTest::newRow("darker") << 7 << "Darker" << Rgb3 { 168, 68, 8, 0, 0, 218, 218, 218, 68 };
    QTest::newRow("monochrome") << 8 << "Monochrome"
                                << Rgb3 { 113, 113, 113, 93, 93, 93, 200, 200, 200 };
    // Red is m + 100, green m / 2 and blue 0. For m = 113 that is 213 and 56; for m = 200 red
    // would be 300 and stops at 255.
    QTest::newRow("fire") << 9 << "Fire" << Rgb3 { 213, 56, 0, 193, 46, 0, 255, 100, 0 };
    // Red is m / 4 + 60, green 0 and blue m / 2 + 60, in whole numbers. For m = 113 that is 28 +
    // 60 = 88 and 56 + 60 = 116.
    QTest::newRow("sapphire") << 10 << "Sapphire" << Rgb3 { 88, 0, 116, 83, 0, 106, 110, 0, 160 };
    // The two darker entries rise by 50, from 113 to 163 and from 93 to 143, while the light one
    // falls by 50, from 200 to 150.
    QTest::newRow("stone") << 11 << "Stone" << Rgb3 { 163, 163, 163, 143, 143, 143, 150, 150, 150 };
}

void TestPalEditorOps::effectPresets()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(Rgb3, expected);
    Editor e;
    Editor::load(e.pal1, effectPal());
    Editor::select(e.pal1, { 5, 9, 12 });
    e.w<QComboBox>("effects")->setCurrentIndex(row);
    // Ties the row number to the name, so a preset inserted in the list is noticed here and not
    // only through odd colours.
    QCOMPARE(e.w<QComboBox>("effects")->currentText(), text);
    e.trigger("advpal_effect_apply");
    Pal want = effectPal();
    const int entries[] = { 5, 9, 12 };
    // Entry k has its channels at 3k, 3k + 1 and 3k + 2, and keeps its alpha. The comparison
    // covers the whole palette, so the entries not selected must be unchanged too.
    for (int k = 0; k < 3; ++k)
        want[entries[k]] = QRGBA(uchar(expected[3 * k]), uchar(expected[3 * k + 1]),
            uchar(expected[3 * k + 2]), want[entries[k]].a);
    QCOMPARE(Editor::colours(e.pal1), want);
    QCOMPARE(e.pal1->historyCount(), uchar(2));
}

void TestPalEditorOps::previewsApplyAndReset()
{
    Editor e;
    const Pal base = distinctPal();
    Editor::load(e.pal1, base);
    e.dlg.setData(nullptr, indexedImage(16, 16, base));
    Editor::select(e.pal1, { 1, 40, 128 });
    // The same three entries as the selection above. The expected palettes are computed with this
    // mask, so both must be changed together.
    QRGBPalMask mask = {};
    mask[1] = mask[40] = mask[128] = true;

    // Previews record no step and are shown on the image.
    e.w<QSlider>("hueHue")->setValue(30);
    QCOMPARE(Editor::colours(e.pal1), hueSat(base, &mask, 30, 0));
    e.w<QSlider>("rgbR")->setValue(20);
    e.w<QSlider>("rgbB")->setValue(-7);
    // The hue change comes first and the RGB change works on its result. The other way round would
    // give different colours.
    const Pal both = addRgb(hueSat(base, &mask, 30, 0), &mask, 20, 0, -7);
    QCOMPARE(Editor::colours(e.pal1), both);
    QCOMPARE(Editor::shownTable(e.img1), both);
    QCOMPARE(e.pal1->historyCount(), uchar(1));

    // Apply of the hue group keeps the hue change only, as one step.
    e.w<QToolButton>("hueYes")->click();
    const Pal hueOnly = hueSat(base, &mask, 30, 0);
    QCOMPARE(Editor::colours(e.pal1), hueOnly);
    QCOMPARE(e.pal1->historyCount(), uchar(2));
    QCOMPARE(e.w<QSlider>("hueHue")->value(), 0);
    // The RGB sliders keep their values although their effect is gone from the colours for the
    // moment, as the comparison with hueOnly shows.
    QCOMPARE(e.w<QSlider>("rgbR")->value(), 20);
    QCOMPARE(e.w<QSlider>("rgbB")->value(), -7);

    // The RGB sliders preview again on top of the new base.
    e.w<QSlider>("rgbG")->setValue(1);
    // Moving one slider brings its whole group back: the red 20 and blue -7 left from before count
    // again along with the new green 1.
    QCOMPARE(Editor::colours(e.pal1), addRgb(hueOnly, &mask, 20, 1, -7));
    // Reset brings the base back without a step.
    e.w<QToolButton>("rgbNo")->click();
    QCOMPARE(Editor::colours(e.pal1), hueOnly);
    QCOMPARE(Editor::shownTable(e.img1), hueOnly);
    QCOMPARE(e.pal1->historyCount(), uchar(2));
    QCOMPARE(e.w<QSlider>("rgbR")->value(), 0);
    QCOMPARE(e.w<QSlider>("rgbG")->value(), 0);

    // The hue result is clamped to 0..359, not wrapped.
    e.w<QSlider>("hueHue")->setValue(360);
    const Pal clamped = hueSat(hueOnly, &mask, 360, 0);
    QCOMPARE(Editor::colours(e.pal1), clamped);
    // RGB Apply keeps the RGB change only: the running hue preview is dropped.
    e.w<QSlider>("rgbR")->setValue(-50);
    e.w<QToolButton>("rgbYes")->click();
    // Computed from hueOnly, the last applied state, and not from the clamped preview. The hue
    // slider stays at 360 without effect.
    QCOMPARE(Editor::colours(e.pal1), addRgb(hueOnly, &mask, -50, 0, 0));
    QCOMPARE(e.w<QSlider>("hueHue")->value(), 360);
    QCOMPARE(e.pal1->historyCount(), uchar(3));
}

void TestPalEditorOps::applyKeepsOtherGroupsSliders()
{
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::select(e.pal1, { 3 });
    // Both groups preview at once, and only the saturation is taken back. Unlike an Apply, which
    // drops the other group's effect until a slider moves, a Reset leaves it visible.
    e.w<QSlider>("hueSat")->setValue(-40);
    e.w<QSlider>("rgbR")->setValue(9);
    // Reset of one group recomputes the remaining preview of the other.
    e.w<QToolButton>("hueNo")->click();
    QRGBPalMask mask = {};
    mask[3] = true;
    QCOMPARE(Editor::colours(e.pal1), addRgb(distinctPal(), &mask, 9, 0, 0));
    QCOMPARE(e.w<QSlider>("hueSat")->value(), 0);
    QCOMPARE(e.w<QSlider>("rgbR")->value(), 9);
    QCOMPARE(e.pal1->historyCount(), uchar(1));
}

void TestPalEditorOps::previewFollowsSelection()
{
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::select(e.pal1, { 3 });
    e.w<QSlider>("rgbR")->setValue(9);
    // Entry 3 returns to its own colour and entry 4 takes over the preview, its red going from 4
    // to 13. The slider is not moved in between.
    Editor::select(e.pal1, { 4 });
    QRGBPalMask mask = {};
    mask[4] = true;
    QCOMPARE(Editor::colours(e.pal1), addRgb(distinctPal(), &mask, 9, 0, 0));
    // A selection on the inactive side does not touch the preview.
    Editor::select(e.pal2, { 5 });
    QCOMPARE(Editor::colours(e.pal1), addRgb(distinctPal(), &mask, 9, 0, 0));
}

void TestPalEditorOps::historyKeepsTwelve()
{
    Editor e;
    Editor::load(e.pal1, filledPal(QRGBA(0, 0, 0)));
    Editor::select(e.pal1, { 1 });
    e.w<QComboBox>("effects")->setCurrentIndex(6); // Lighter: +32 per step
    // One loading and 13 edits make 14 snapshots, two more than are kept. The entry reaches 255 at
    // the eighth edit, as 8 * 32 = 256 is cut off.
    for (int i = 0; i < 13; ++i)
        e.trigger("advpal_effect_apply");
    QCOMPARE(e.pal1->historyCount(), uchar(12));
    QCOMPARE(Editor::colours(e.pal1)[1], QRGBA(255, 255, 255));
    // More undos than there are steps: those beyond the oldest snapshot must do nothing.
    for (int i = 0; i < 20; ++i)
        e.trigger("advpal_undo");
    // The loaded base and the first edit were dropped: the oldest kept
    // snapshot is the second edit.
    QCOMPARE(Editor::colours(e.pal1)[1], QRGBA(64, 64, 64));
    QCOMPARE(e.pal1->historyIndex(), uchar(0));
}

// Gives the number of colour dialogs the action opens, and whether a palette of one single colour
// comes out as it went in.
void TestPalEditorOps::operationsResetPreviewAndRecordStep_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("colourDialogs");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("exchange") << "advpal_switch_pos" << 0 << true;
    QTest::newRow("gradient") << "advpal_gradient" << 2 << true;
    QTest::newRow("remove duplicates") << "advpal_del_duplicate" << 1 << false;
    QTest::newRow("add different") << "advpal_add_diff" << 0 << true;
    QTest::newRow("sort") << "advpal_auto_sort" << 0 << true;
    QTest::newRow("preset") << "advpal_effect_apply" << 0 << true;
    QTest::newRow("colours to the right") << "advpal_colto_right" << 0 << true;
}

void TestPalEditorOps::operationsResetPreviewAndRecordStep()
{
    QFETCH(QString, action);
    QFETCH(int, colourDialogs);
    QFETCH(bool, unchanged);
    DialogRecorder dialogs;
    Editor e;
    // One colour throughout and nothing selected: all but the removal of
    // duplicates leave it as it is.
    Editor::load(e.pal1, filledPal(QRGBA(10, 10, 10)));
    Editor::load(e.pal2, filledPal(QRGBA(10, 10, 10)));
    Editor::select(e.pal1, {});
    e.w<QSlider>("rgbR")->setValue(50);
    e.w<QSlider>("hueHue")->setValue(50);
    for (int i = 0; i < colourDialogs; ++i)
        dialogs.answerColor(QColor(1, 2, 3));
    // The checks at the end are relative to these counts, so they do not depend on how many steps
    // the loading made.
    const uchar steps1 = e.pal1->historyCount();
    const uchar steps2 = e.pal2->historyCount();
    e.trigger(action.toLatin1().constData());
    QCOMPARE(e.w<QSlider>("rgbR")->value(), 0);
    QCOMPARE(e.w<QSlider>("hueHue")->value(), 0);
    QCOMPARE(dialogs.count(), colourDialogs);
    if (unchanged)
        QCOMPARE(Editor::colours(e.pal1), filledPal(QRGBA(10, 10, 10)));
    QCOMPARE(Editor::colours(e.pal2), filledPal(QRGBA(10, 10, 10)));
    // One step on the side edited, even though nothing changed.
    const bool right = action == QLatin1String("advpal_colto_right");
    QCOMPARE(e.pal1->historyCount(), uchar(steps1 + (right ? 0 : 1)));
    QCOMPARE(e.pal2->historyCount(), uchar(steps2 + (right ? 1 : 0)));
}

void TestPalEditorOps::invertWorksOnShownColours()
{
    Editor e;
    Pal base = distinctPal();
    // An alpha unlike that of any neighbour makes it visible whether it travels with the colour or
    // stays at its position.
    base[255].a = 100;
    Editor::load(e.pal1, base);
    Editor::select(e.pal1, { 1 });
    e.w<QSlider>("rgbB")->setValue(3);
    e.trigger("advpal_invert_all");
    Pal want;
    // Inverting reverses the order of the entries, not their colours: entry 0 gets the colour of
    // 255, entry 1 that of 254.
    for (int i = 0; i < 256; ++i)
        want[i] = base[255 - i];
    // The preview becomes part of the moved colour. The one that arrives at entry 1 is plain
    // base[254]; the slider's 3 is not added to it.
    want[254].b = uchar(want[254].b + 3); // the previewed entry 1, now at 254
    want[0].a = 0; // entries 0 and 255 keep their alpha
    want[255].a = 100;
    QCOMPARE(Editor::colours(e.pal1), want);
    QCOMPARE(e.w<QSlider>("rgbB")->value(), 3); // no reset
    QCOMPARE(e.pal1->historyCount(), uchar(2));
}

void TestPalEditorOps::gradient()
{
    DialogRecorder dialogs;
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::select(e.pal1, { 10, 20, 30, 40 });
    // A cancelled start colour ends the operation but is remembered.
    dialogs.answerCancel();
    e.trigger("advpal_gradient");
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().caption, QStringLiteral("Start color"));
    QCOMPARE(dialogs.last().initial, QColor(Qt::black));
    QVERIFY(dialogs.last().colorOptions.testFlag(QColorDialog::ShowAlphaChannel));
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    // The alpha of 7 is there to be ignored: entry 10 is expected opaque below.
    dialogs.answerColor(QColor(0, 0, 100, 7));
    dialogs.answerColor(QColor(100, 50, 0));
    e.trigger("advpal_gradient");
    // Request 0 was the cancelled one and this is the start colour of the second run. Cancelling
    // yields an invalid colour, and that is what was remembered. The end colour still offers its
    // white, as its dialog had not been reached.
    QCOMPARE(dialogs.requests().at(1).initial, QColor());
    QCOMPARE(dialogs.last().caption, QStringLiteral("End color"));
    QCOMPARE(dialogs.last().initial, QColor(Qt::white));
    const Pal p = Editor::colours(e.pal1);
    QCOMPARE(p[10], QRGBA(0, 0, 100));
    // Four entries make three steps, counted in whole numbers: red 100 / 3 = 33, green 50 / 3 = 16
    // and blue 100 - 33 = 67. The next has 66, 33 and 34, and the last is exactly the end colour.
    QCOMPARE(p[20], QRGBA(33, 16, 67));
    QCOMPARE(p[30], QRGBA(66, 33, 34));
    QCOMPARE(p[40], QRGBA(100, 50, 0));
    QCOMPARE(p[11], distinctPal()[11]);
}

void TestPalEditorOps::setColour()
{
    DialogRecorder dialogs;
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::select(e.pal1, {});
    dialogs.answerCancel();
    e.trigger("advpal_set_color");
    // With nothing selected there is no colour to start from, so the dialog opens with white.
    QCOMPARE(dialogs.last().initial, QColor(Qt::white));
    QCOMPARE(dialogs.last().caption, QStringLiteral("Color"));
    QCOMPARE(e.pal1->historyCount(), uchar(1)); // cancelled: no step
    Editor::select(e.pal1, { 0, 7 });
    dialogs.answerColor(QColor(1, 2, 3, 4));
    e.trigger("advpal_set_color");
    QCOMPARE(dialogs.last().initial, QColor(0, 255, 0, 0)); // entry 0, the lowest
    Pal want = distinctPal();
    // The chosen alpha is stored as well, even in entry 0. The gradient, by contrast, makes its
    // entries opaque.
    want[0] = want[7] = QRGBA(1, 2, 3, 4);
    QCOMPARE(Editor::colours(e.pal1), want);
}

void TestPalEditorOps::doubleClickInactiveSide()
{
    DialogRecorder dialogs;
    Editor e;
    Editor::load(e.pal2, distinctPal());
    // The image has a table of its own, unlike the palette beside it, so it can be told whether it
    // has been redrawn.
    e.img2->setImage(indexedImage(4, 4, filledPal(QRGBA(5, 5, 5))));
    dialogs.answerColor(QColor(9, 8, 7, 6));
    // The signal is sent by hand while the left side is active. The colour must change in the
    // palette clicked, not in the active one.
    emit e.pal2->colorDblClick(3);
    QCOMPARE(dialogs.last().initial, QColor(3, 252, 21));
    QCOMPARE(Editor::colours(e.pal2)[3], QRGBA(9, 8, 7, 6));
    QCOMPARE(Editor::colours(e.pal1), filledPal(QRGBA()));
    // Its image is redrawn only once its side is active.
    QCOMPARE(Editor::shownTable(e.img2), filledPal(QRGBA(5, 5, 5)));
    e.activateRight();
    QCOMPARE(Editor::shownTable(e.img2)[3], QRGBA(9, 8, 7, 6));
}

void TestPalEditorOps::removeDuplicates()
{
    DialogRecorder dialogs;
    Editor e;
    Pal p = distinctPal();
    // Of equal colours the last one stays: 20 keeps its colour, while 3 and 8 get the replacement.
    p[3] = p[8] = p[20] = QRGBA(1, 1, 1);
    p[0] = QRGBA(1, 1, 1); // entry 0 takes no part
    Editor::load(e.pal1, p);
    dialogs.answerColor(QColor(9, 9, 9, 9));
    e.trigger("advpal_del_duplicate");
    QCOMPARE(dialogs.last().initial, QColor(Qt::magenta));
    QCOMPARE(dialogs.last().caption, QString());
    Pal want = p;
    // The alpha of 9 from the dialog is not used; replaced entries are opaque. Entry 0 has the
    // same colour as the group but is left alone.
    want[3] = want[8] = QRGBA(9, 9, 9, 255);
    QCOMPARE(Editor::colours(e.pal1), want);
}

void TestPalEditorOps::addDifferentColours()
{
    Editor e;
    Pal left = filledPal(QRGBA(0, 0, 0));
    left[1] = QRGBA(1, 1, 1);
    // Most of the right palette is (1, 1, 1), which the left one already has. Only two colours are
    // new, and (4, 4, 4) occurs twice.
    Pal right = filledPal(QRGBA(1, 1, 1));
    right[4] = QRGBA(4, 4, 4);
    right[9] = QRGBA(9, 9, 9);
    right[10] = QRGBA(4, 4, 4);
    Editor::load(e.pal1, left);
    Editor::load(e.pal2, right);
    e.trigger("advpal_add_diff");
    Pal want = left;
    // New colours fill the left palette from 255 downwards in the order in which they occur on the
    // right. The second (4, 4, 4), at entry 10, is not added again.
    want[255] = QRGBA(4, 4, 4);
    want[254] = QRGBA(9, 9, 9);
    QCOMPARE(Editor::colours(e.pal1), want);
    QCOMPARE(Editor::colours(e.pal2), right);
}

void TestPalEditorOps::transfers()
{
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::load(e.pal2, filledPal(QRGBA(7, 7, 7)));
    Editor::select(e.pal1, { 2, 5, 9 });
    Editor::select(e.pal2, { 100, 200 });
    e.w<QSlider>("rgbR")->setValue(1);
    // Selections copy without resetting the preview.
    e.trigger("advpal_selto_right");
    // The copied selection replaces the one on the right instead of joining it: entry 100 is no
    // longer selected.
    QVERIFY(e.pal2->isSelected(2) && e.pal2->isSelected(9) && !e.pal2->isSelected(100));
    QCOMPARE(e.w<QSlider>("rgbR")->value(), 1);
    // The former selection is put back, as the colours are to go to entries of other numbers than
    // their sources.
    Editor::select(e.pal2, { 100, 200 });
    // Colours pair up by selection order; the third selected has no partner.
    e.trigger("advpal_colto_right");
    QCOMPARE(e.w<QSlider>("rgbR")->value(), 0);
    Pal want = filledPal(QRGBA(7, 7, 7));
    // The colour arrives without the red 1 of the preview, because the preview is reset before the
    // colours are copied.
    want[100] = distinctPal()[2];
    want[200] = distinctPal()[5];
    QCOMPARE(Editor::colours(e.pal2), want);
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    // And back: two selected on the right fill the first two on the left.
    Editor::select(e.pal2, { 7, 100 });
    e.trigger("advpal_colto_left");
    Pal back = distinctPal();
    // Entry 7 on the right holds the filler and goes to entry 2, and entry 100 holds the colour
    // copied before and goes to entry 5. Entry 9, the third selected on the left, keeps its own.
    back[2] = QRGBA(7, 7, 7);
    back[5] = distinctPal()[2];
    QCOMPARE(Editor::colours(e.pal1), back);
    Editor::select(e.pal2, { 1, 3 });
    e.trigger("advpal_selto_left");
    QVERIFY(e.pal1->isSelected(1) && e.pal1->isSelected(3) && !e.pal1->isSelected(2));
}

// Supplies main() with a QApplication for the editor's widgets; the .moc file below belongs to the
// class defined above.
QTEST_MAIN(TestPalEditorOps)
#include "tst_paleditor_ops.moc"
