// The palette editor's sides, selection, mask, zoom, project sliders and
// commits.

#include "foundation/iconman.h"
#include "managers/actionman.h"
#include "mugen/image_ops.h"
#include "paleditorfixture.h"

#include <QSignalSpy>

using namespace paleditorfixture;

class TestPalEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QSprites::init(); }

    void construction();
    void actions();
    void standAlone();
    void setDataReducesIntoActivePalette();
    void switchingSidesKeepsPreviewInOldPalette();
    void changeOfInactiveSideDrawsNothing();
    void maskShowsSelectionOnly();
    void colorPicker();
    void zoom_data();
    void zoom();
    void undoRedoPerSide();
    void projectSliders();
    void movingSpriteSliderDiscardsLeftEdits();
    void commitChangesColourCount_data();
    void commitChangesColourCount();
    void commitChangesWritesLeftPalette();
    void commitSpriteChanges();
    void saveAsGroupIndex();
};

void TestPalEditor::construction()
{
    Editor e;
    QCOMPARE(e.dlg.windowTitle(), QStringLiteral("Advanced palette editor"));
    QCOMPARE(e.dlg.size(), QSize(721, 550));
    QVERIFY(e.pal1 && e.pal2 && e.img1 && e.img2);
    QVERIFY(e.w<QRadioButton>("charOpt")->isChecked());
    QVERIFY(!e.w<QRadioButton>("imgpalOpt")->isChecked());
    QVERIFY(!e.w<QCheckBox>("mask")->isChecked());
    QVERIFY(!e.action("advpal_pick_color")->isChecked());
    QCOMPARE(e.w<QComboBox>("effects")->count(), 12);
    QCOMPARE(e.w<QComboBox>("effects")->itemText(11), QStringLiteral("Stone"));
    QCOMPARE(e.w<QSlider>("hueHue")->minimum(), -360);
    QCOMPARE(e.w<QSlider>("hueSat")->maximum(), 100);
    QCOMPARE(e.w<QSlider>("rgbG")->minimum(), -255);
    // Both palettes start opaque black, both images empty.
    QCOMPARE(Editor::colours(e.pal1), filledPal(QRGBA()));
    QCOMPARE(Editor::colours(e.pal2), filledPal(QRGBA()));
    QVERIFY(e.img1->image().isNull());
    QVERIFY(e.img2->image().isNull());
    // The palettes sit either side of the transfer buttons.
    QVERIFY(e.pal1->minimumSize() == QSize(192, 192));
    QVERIFY(e.dlg.isAncestorOf(e.img1));
    QVERIFY(e.w<QWidget>("charArea")->isAncestorOf(e.img1));
    QVERIFY(e.w<QWidget>("imgpalArea")->isAncestorOf(e.img2));
}

void TestPalEditor::actions()
{
    Editor e;
    QActionManager* m = e.dlg.actionManager();
    QCOMPARE(m->count(), 33);
    for (int i = 0; i < m->count(); ++i) {
        QAction* a = m->at(uint(i));
        const QActionInfo* info = QActionInfo::of(a);
        QVERIFY(info->name.startsWith(QLatin1String("advpal_")));
        QVERIFY2(info->scope[QActionInfo::AllEditors], qPrintable(info->name));
        QVERIFY2(a->shortcut().isEmpty(), qPrintable(info->name));
        QVERIFY2(!a->text().isEmpty(), qPrintable(info->name));
        // Each one shown by exactly one tool button.
        int shown = 0;
        for (QToolButton* b : e.dlg.findChildren<QToolButton*>())
            shown += b->defaultAction() == a;
        QVERIFY2(shown == 1, qPrintable(info->name));
    }
    QCOMPARE(e.action("advpal_colto_right")->text(),
        QStringLiteral("Send selectied colors to the right palette"));
    QCOMPARE(e.action("advpal_set_color")->text(),
        QStringLiteral("Sets the color of the selected slots"));
    QCOMPARE(e.w<QToolButton>("invPal")->defaultAction(), e.action("advpal_invert_all"));
    QCOMPARE(e.w<QToolButton>("effApply")->defaultAction(), e.action("advpal_effect_apply"));
    QVERIFY(e.action("advpal_pick_color")->isCheckable());
    QVERIFY(!e.action("advpal_open")->isCheckable());

    // The icons come from the current icon set, by action name.
    QIconManager icons(QStringLiteral(TQ_SOURCE_DIR "/data/iconsets"));
    icons.update();
    icons.apply(QStringLiteral("Classic"), nullptr, true);
    iconMan = &icons;
    {
        Editor withIcons;
        QVERIFY(!withIcons.action("advpal_open")->icon().isNull());
        QVERIFY(!withIcons.action("advpal_colto_left")->icon().isNull());
        QVERIFY(!withIcons.w<QToolButton>("openPal")->icon().isNull());
    }
    iconMan = nullptr;

    // The actions go with the dialog: a window that opens the editor again
    // and again keeps none of them.
    QWidget window;
    QPaths paths;
    for (int i = 0; i < 2; ++i)
        PalEditor(&window, &paths, nullptr);
    QVERIFY(window.findChildren<QAction*>().isEmpty());
}

void TestPalEditor::standAlone()
{
    Editor e;
    e.dlg.show();
    for (const char* name : { "imgSel", "palSel", "imgSelLb", "palSelLb" })
        QVERIFY2(!e.w<QWidget>(name)->isVisible(), name);
    QVERIFY(!e.action("advpal_save_grpidx")->isEnabled());
    QVERIFY(!e.action("advpal_commit_spr_changes")->isEnabled());
    QVERIFY(e.action("advpal_commit_changes")->isEnabled());
    // Nothing reaches an archive: the commits of the project do nothing, and
    // "Commit changes" accepts, after which the caller takes the left palette.
    e.dlg.commSprChanges();
    e.dlg.saveGrpIdx();
    e.dlg.setSprite(0u);
    e.dlg.setPalette(0u);
    Editor::load(e.pal1, distinctPal());
    e.activateRight();
    Editor::load(e.pal2, filledPal(QRGBA(1, 2, 3)));
    e.trigger("advpal_commit_changes");
    QCOMPARE(e.dlg.result(), int(QDialog::Accepted));
    Pal out;
    e.dlg.getPalette(*reinterpret_cast<QRGBA(*)[256]>(out.data()));
    QCOMPARE(out, distinctPal());
    e.dlg.hide();
}

void TestPalEditor::setDataReducesIntoActivePalette()
{
    Editor e;
    // An indexed image is shown as it is; the palette given becomes the
    // left side's only history step.
    Pal pal = distinctPal();
    const QImage indexed = indexedImage(8, 4, filledPal(QRGBA(7, 7, 7)));
    e.dlg.setData(reinterpret_cast<QRGBA(*)[256]>(pal.data()), indexed);
    QCOMPARE(e.img1->image(), indexed);
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    QCOMPARE(e.pal1->historyCount(), uchar(1));
    QCOMPARE(Editor::shownTable(e.img1), distinctPal());

    // A true-colour image is quantised; its colours go to the active side,
    // here the right one, although the image is shown on the left.
    e.activateRight();
    QImage rgb(4, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(10, 20, 30));
    rgb.setPixel(1, 0, qRgb(200, 0, 0));
    rgb.setPixel(2, 0, qRgb(10, 20, 30));
    rgb.setPixel(3, 0, qRgb(0, 0, 250));
    const uchar rightSteps = e.pal2->historyCount();
    e.dlg.setData(nullptr, rgb);
    QCOMPARE(e.img1->image().format(), QImage::Format_Indexed8);
    const Pal right = Editor::colours(e.pal2);
    QCOMPARE(e.pal2->historyCount(), uchar(rightSteps + 1));
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    for (int x = 0; x < 4; ++x)
        QCOMPARE(right[e.img1->image().pixelIndex(x, 0)].toQRgb(), rgb.pixel(x, 0));
    QCOMPARE(right[3], QRGBA(0, 0, 0, 0));
}

void TestPalEditor::switchingSidesKeepsPreviewInOldPalette()
{
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::load(e.pal2, filledPal(QRGBA(40, 80, 120)));
    Editor::select(e.pal1, { 5 });
    e.w<QSlider>("rgbR")->setValue(10);
    const Pal previewed = Editor::colours(e.pal1);
    QCOMPARE(previewed[5], QRGBA(15, 250, 35));
    e.activateRight();
    QCOMPARE(e.w<QSlider>("rgbR")->value(), 0);
    QCOMPARE(Editor::colours(e.pal1), previewed);
    QCOMPARE(e.pal1->historyCount(), uchar(1));
    QVERIFY(!e.w<QRadioButton>("charOpt")->isChecked());
    // The right side is active now: its palette edits, the left stays.
    e.trigger("advpal_invert_all");
    QCOMPARE(Editor::colours(e.pal1), previewed);
    QCOMPARE(e.pal2->historyCount(), uchar(2));
    // Back on the left, the previewed colours are its base.
    e.activateLeft();
    QVERIFY(!e.w<QRadioButton>("imgpalOpt")->isChecked());
    e.w<QSlider>("rgbG")->setValue(-5);
    QCOMPARE(Editor::colours(e.pal1)[5], QRGBA(15, 245, 35));
}

void TestPalEditor::changeOfInactiveSideDrawsNothing()
{
    Editor e;
    Editor::load(e.pal1, distinctPal());
    e.dlg.setData(nullptr, indexedImage(4, 4, filledPal(QRGBA(3, 3, 3))));
    e.img2->setImage(indexedImage(4, 4, filledPal(QRGBA(3, 3, 3))));
    QCOMPARE(Editor::shownTable(e.img1), filledPal(QRGBA(3, 3, 3)));
    // A change of the active side shows its palette on its image.
    e.pal1->palette()->setColor(1, QRGBA(9, 9, 9));
    Pal expected = distinctPal();
    expected[1] = QRGBA(9, 9, 9);
    QCOMPARE(Editor::shownTable(e.img1), expected);
    // A change of the other side does not reach either image.
    e.pal2->palette()->setColor(1, QRGBA(1, 1, 1));
    QCOMPARE(Editor::shownTable(e.img1), expected);
    QCOMPARE(Editor::shownTable(e.img2), filledPal(QRGBA(3, 3, 3)));
}

void TestPalEditor::maskShowsSelectionOnly()
{
    Editor e;
    const QImage image = indexedImage(16, 16, distinctPal());
    Pal pal = distinctPal();
    e.dlg.setData(reinterpret_cast<QRGBA(*)[256]>(pal.data()), image);
    e.img2->setImage(image);
    e.dlg.resize(900, 700);
    e.dlg.show();
    const QImage plain = e.img1->grab().toImage();
    const QImage plainRight = e.img2->grab().toImage();
    Editor::select(e.pal1, { 3, 200 });
    QCOMPARE(Editor::shownTable(e.img1), distinctPal()); // no mask: selection not drawn
    e.w<QCheckBox>("mask")->setChecked(true);
    Pal masked = distinctPal();
    masked[3] = masked[200] = QRGBA(255, 0, 255);
    QCOMPARE(Editor::shownTable(e.img1), masked);
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    QVERIFY(e.img1->grab().toImage() != plain);
    // A new selection is drawn at once; the colour is chosen in the dialog.
    Editor::select(e.pal1, { 4 });
    masked = distinctPal();
    masked[4] = QRGBA(255, 0, 255);
    QCOMPARE(Editor::shownTable(e.img1), masked);
    {
        DialogRecorder dialogs;
        dialogs.answerColor(QColor(0, 255, 0, 10));
        e.w<QToolButton>("maskCor")->click();
        QCOMPARE(dialogs.last().initial, QColor(Qt::magenta));
        QCOMPARE(dialogs.last().kind, QStdDialogs::Color);
    }
    masked[4] = QRGBA(0, 255, 0, 255); // opaque whatever the dialog's alpha
    QCOMPARE(Editor::shownTable(e.img1), masked);
    // The right side's image shows the mask only when it is active.
    QCOMPARE(Editor::shownTable(e.img2), distinctPal());
    e.w<QCheckBox>("mask")->setChecked(false);
    QCOMPARE(Editor::shownTable(e.img1), distinctPal());
    QCOMPARE(e.img1->grab().toImage(), plain);
    QCOMPARE(e.img2->grab().toImage(), plainRight);
    e.dlg.hide();
}

void TestPalEditor::colorPicker()
{
    Editor e;
    e.img2->setImage(indexedImage(16, 16, distinctPal()));
    e.pal1->clearSel();
    e.dlg.colorClicked(7, true);
    QVERIFY(!e.pal1->isSelected(7)); // picker off
    e.w<QToolButton>("pickCor")->click();
    QVERIFY(e.action("advpal_pick_color")->isChecked());
    // From either image, always into the active palette.
    emit e.img2->colorClicked(7, true);
    e.dlg.colorClicked(9, true);
    QVERIFY(e.pal1->isSelected(7) && e.pal1->isSelected(9));
    QVERIFY(!e.pal2->isSelected(7));
    e.dlg.colorClicked(7, false);
    QVERIFY(!e.pal1->isSelected(7) && e.pal1->isSelected(9));
    // A real press on the right image selects its pixel's index on the left.
    QTest::mousePress(e.img2, Qt::LeftButton, Qt::NoModifier, QPoint(2, 1));
    QVERIFY(e.pal1->isSelected(18));
}

void TestPalEditor::zoom_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<float>("zoom");
    QTest::newRow("start") << "" << 1.0f;
    QTest::newRow("in") << "+" << 2.0f;
    QTest::newRow("in to the top") << "+++" << 8.0f;
    QTest::newRow("past the top") << "+++++" << 8.0f;
    QTest::newRow("out to the bottom") << "--" << 0.25f;
    QTest::newRow("past the bottom") << "-----" << 0.25f;
    QTest::newRow("back") << "---++" << 1.0f;
}

void TestPalEditor::zoom()
{
    QFETCH(QString, presses);
    QFETCH(float, zoom);
    Editor e;
    e.dlg.setData(nullptr, indexedImage(10, 6, distinctPal()));
    for (QChar c : presses)
        e.trigger(c == QLatin1Char('+') ? "advpal_zoom_in" : "advpal_zoom_out");
    QCOMPARE(e.img1->zoom(), zoom);
    QCOMPARE(e.img1->size(), QSize(int(10 * zoom), int(6 * zoom)));
    QCOMPARE(e.img2->zoom(), 1.0f); // only the active side
}

void TestPalEditor::undoRedoPerSide()
{
    Editor e;
    Editor::load(e.pal1, distinctPal());
    Editor::load(e.pal2, filledPal(QRGBA(1, 1, 1)));
    Editor::select(e.pal1, { 1, 2 });
    e.w<QComboBox>("effects")->setCurrentIndex(6); // Lighter
    e.trigger("advpal_effect_apply");
    const Pal lighter = Editor::colours(e.pal1);
    QCOMPARE(lighter[1], QRGBA(33, 255, 39));
    // A running preview is dropped before the step back.
    e.w<QSlider>("rgbB")->setValue(100);
    e.trigger("advpal_undo");
    QCOMPARE(e.w<QSlider>("rgbB")->value(), 0);
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    e.trigger("advpal_undo"); // at the oldest: nothing
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    e.trigger("advpal_redo");
    QCOMPARE(Editor::colours(e.pal1), lighter);
    // The base follows undo: a preview now starts from the redone colours.
    e.w<QSlider>("rgbR")->setValue(-1);
    QCOMPARE(Editor::colours(e.pal1)[1], QRGBA(32, 255, 39));
    QCOMPARE(Editor::colours(e.pal2), filledPal(QRGBA(1, 1, 1)));
}

void TestPalEditor::projectSliders()
{
    Archive a;
    Editor e(&a.s);
    QCOMPARE(e.w<QScrollBar>("imgSel")->maximum(), 1);
    QCOMPARE(e.w<QScrollBar>("palSel")->maximum(), 1);
    QVERIFY(e.action("advpal_commit_spr_changes")->isEnabled());
    e.dlg.setPalette(1u);
    QCOMPARE(e.w<QLabel>("palSelLb")->text(), QStringLiteral("1,2"));
    QCOMPARE(Editor::colours(e.pal1), filledPal(QRGBA(90, 90, 90)));
    e.dlg.setSprite(1u);
    QCOMPARE(e.w<QLabel>("imgSelLb")->text(), QStringLiteral("9,1"));
    QCOMPARE(e.img1->image().size(), QSize(4, 2));
    // The sprite is shown in the palette of the palette slider.
    QCOMPARE(Editor::shownTable(e.img1), filledPal(QRGBA(90, 90, 90)));
    e.w<QScrollBar>("palSel")->setValue(0);
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    QCOMPARE(e.w<QLabel>("palSelLb")->text(), QStringLiteral("1,1"));
    QCOMPARE(Editor::shownTable(e.img1), distinctPal());
    // Out of range: nothing loads.
    e.dlg.imgSelChanged(2);
    e.dlg.imgSelChanged(-1);
    e.dlg.palSelChanged(7);
    QCOMPARE(e.w<QLabel>("imgSelLb")->text(), QStringLiteral("9,1"));
    QCOMPARE(e.w<QLabel>("palSelLb")->text(), QStringLiteral("1,1"));

    // An empty archive: the sliders stand at -1 and load nothing.
    QSprites empty(nullptr, QStreamCacheMemory, false, -1);
    Editor none(&empty);
    none.dlg.setSprite(0u);
    none.dlg.setPalette(0u);
    QCOMPARE(none.w<QLabel>("imgSelLb")->text(), QString());
    QCOMPARE(Editor::colours(none.pal1), filledPal(QRGBA()));
}

void TestPalEditor::movingSpriteSliderDiscardsLeftEdits()
{
    Archive a;
    Editor e(&a.s);
    e.dlg.setSprite(0u);
    e.dlg.setPalette(0u);
    Editor::select(e.pal1, { 1 });
    e.trigger("advpal_invert_all");
    e.trigger("advpal_auto_sort");
    QVERIFY(e.pal1->historyCount() > 1);
    e.w<QScrollBar>("imgSel")->setValue(1);
    QCOMPARE(Editor::colours(e.pal1), distinctPal());
    QCOMPARE(e.pal1->historyCount(), uchar(1));
}

void TestPalEditor::commitChangesColourCount_data()
{
    QTest::addColumn<int>("differing");
    QTest::addColumn<int>("count");
    QTest::newRow("entries 33-254 like 255") << 32 << 32;
    QTest::newRow("only entry 1 differs") << 1 << 32;
    QTest::newRow("entry 33 differs") << 33 << 256;
    QTest::newRow("entry 254 differs") << 254 << 256;
}

void TestPalEditor::commitChangesColourCount()
{
    QFETCH(int, differing);
    QFETCH(int, count);
    Archive a;
    Editor e(&a.s);
    e.dlg.setSprite(0u);
    e.dlg.setPalette(0u);
    Pal edited = filledPal(QRGBA(50, 60, 70));
    edited[0] = QRGBA(0, 0, 0, 0);
    edited[differing] = QRGBA(1, 2, 3);
    Editor::load(e.pal1, edited);
    QSpritePalette* p = a.s.paletteAt(0);
    const ushort oldCount = p->colorCount();
    QVERIFY(oldCount == 256);
    QSignalSpy changed(&a.s, &QSprites::changed);
    e.trigger("advpal_commit_changes");
    QCOMPARE(e.dlg.result(), int(QDialog::Rejected)); // stays open
    QVERIFY(std::equal(edited.begin(), edited.end(), p->colors()));
    QCOMPARE(int(p->colorCount()), count);
    QVERIFY(a.s.isModified());
    QVERIFY(!changed.isEmpty());
    // The sprite drawn with this palette has the new colours.
    QCOMPARE(tableOf(a.s.at(0)->image(Default)), edited);
    // One undo brings colours and count back, and the views hear of it.
    QCOMPARE(a.s.undoStack()->count(), 1);
    changed.clear();
    a.s.undoStack()->undo();
    const Pal original = distinctPal();
    QVERIFY(std::equal(original.begin(), original.end(), p->colors()));
    QCOMPARE(p->colorCount(), oldCount);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(tableOf(a.s.at(0)->image(Default)), distinctPal());
}

void TestPalEditor::commitChangesWritesLeftPalette()
{
    Archive a;
    Editor e(&a.s);
    e.dlg.setSprite(0u);
    e.dlg.setPalette(1u);
    Editor::select(e.pal1, { 4 });
    e.w<QSlider>("rgbR")->setValue(5); // the preview is committed as shown
    e.activateRight();
    Editor::load(e.pal2, filledPal(QRGBA(200, 1, 1)));
    e.trigger("advpal_commit_changes");
    Pal expected = filledPal(QRGBA(90, 90, 90));
    expected[4] = QRGBA(95, 90, 90);
    QVERIFY(std::equal(expected.begin(), expected.end(), a.s.paletteAt(1)->colors()));
    const Pal original = distinctPal();
    QVERIFY(std::equal(original.begin(), original.end(), a.s.paletteAt(0)->colors()));
}

void TestPalEditor::commitSpriteChanges()
{
    Archive a;
    Editor e(&a.s);
    e.dlg.setSprite(1u);
    e.dlg.setPalette(0u);
    a.s.setIndex(0);
    Editor::select(e.pal1, { 2 });
    e.w<QCheckBox>("mask")->setChecked(true);
    int indexDuring = -1;
    QImage got;
    connect(&e.dlg, qOverload<QImage&>(&PalEditor::setSprite), &e.dlg, [&](QImage& image) {
        indexDuring = a.s.index();
        got = image;
        // The receiver adds a palette, as replacing an image may.
        Pal extra = filledPal(QRGBA(5, 5, 5));
        a.s.addPalette(extra.data(), 0, 3, 3);
    });
    e.trigger("advpal_commit_spr_changes");
    QCOMPARE(indexDuring, 1);
    QCOMPARE(a.s.index(), 0);
    // The image as shown: the masked entry carries the mask colour.
    Pal expected = distinctPal();
    expected[2] = QRGBA(255, 0, 255);
    QCOMPARE(tableOf(got), expected);
    QCOMPARE(e.w<QScrollBar>("palSel")->maximum(), 2);
    // The right side without an image: nothing is emitted, so the sprite
    // is not emptied.
    indexDuring = -1;
    e.activateRight();
    e.trigger("advpal_commit_spr_changes");
    QCOMPARE(indexDuring, -1);
    e.activateLeft();
    // Out of range: nothing is emitted.
    got = QImage();
    e.w<QScrollBar>("imgSel")->setRange(-1, 5);
    e.w<QScrollBar>("imgSel")->setValue(5);
    e.trigger("advpal_commit_spr_changes");
    QVERIFY(got.isNull());
}

void TestPalEditor::saveAsGroupIndex()
{
    Archive a;
    Editor e(&a.s);
    e.dlg.setPalette(0u);
    Editor::load(e.pal2, filledPal(QRGBA(7, 8, 9)));
    e.activateRight();
    Pal got;
    connect(&e.dlg, qOverload<QRGBPal*>(&PalEditor::setPalette), &e.dlg, [&](QRGBPal* pal) {
        std::copy(std::begin(*pal), std::end(*pal), got.begin());
        Pal extra = filledPal(QRGBA(5, 5, 5));
        a.s.addPalette(extra.data(), 0, 3, 3);
    });
    e.trigger("advpal_save_grpidx");
    QCOMPARE(got, filledPal(QRGBA(7, 8, 9)));
    QCOMPARE(e.w<QScrollBar>("palSel")->maximum(), 2);
}

QTEST_MAIN(TestPalEditor)
#include "tst_paleditor.moc"
