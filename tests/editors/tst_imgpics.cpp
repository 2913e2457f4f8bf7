// The image editor window over the sprites editor's archive: the current
// sprite when shown, the neighbouring sprites, a group or a sprite as
// layers, and the picture written back into the sprite, a new sprite or one
// sprite per layer.

#include "../imgedit/imgeditfixture.h"
#include "corpus.h"
#include "promptrecorder.h"
#include "spreditfixture.h"

#include "foundation/configman.h"
#include "imgedit/imgedit.h"

#include <QTest>

using namespace spredit;

namespace {

// One sprite for build(): its numbers as group and index, its axis and its pixels. The index may
// be -1, as openGroupClipsOutsiders() needs.
struct SpriteEntry {
    QSubItem item;
    QPoint axis;
    QImage image;
};

// Sprites with their own images and axes on one grey palette, current
// position 0, nothing to undo.
void build(QSprites* s, const QList<SpriteEntry>& entries)
{
    {
        // The inner block ends the guard before the flag, the undo stack and the position are set
        // below.
        QSprites::BusyGuard busy(s);
        s->beginChange();
        QSpritePalette* pal = s->addPalette(QVector<QRgb>(greyTable()), 0, 1, 1);
        for (const SpriteEntry& entry : entries) {
            QSprite* sp = s->add();
            sp->setImage(entry.image, NoShare, false, Ignore, QSubItem());
            sp->setProperties(entry.item, entry.axis, pal, 0);
        }
        s->endChange();
    }
    s->setModified(false);
    s->undoStack()->clear();
    s->setIndex(0);
}

// The bounding rectangle of a layer's non-zero pixels.
QRect content(const QImage& image)
{
    // Uniting a null QRect with a pixel gives that pixel, so the first hit starts the bounds. An
    // image of zeros only returns the null QRect. pixelIndex() needs an indexed image.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelIndex(x, y) != 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The sprites editor's dialogs with a numbering answer for a new sprite.
class NewSpriteAnswers : public Answers
{
public:
    // Records the call with increment written as 0 or 1, then returns somInfo. While that is empty
    // the caller gets no numbers and must add no sprite; saveAsNewSprite() goes through both
    // cases.
    std::optional<AddSomInfo> addSom(QWidget*, bool increment) override
    {
        asked << QStringLiteral("addSom %1").arg(increment);
        return somInfo;
    }
    std::optional<AddSomInfo> somInfo;
};

// Drives the image editor that belongs to the sprites editor of an Editor. The pointer is borrowed
// and the destructor still uses it, so a Window must be declared after its Editor: locals are
// destroyed in reverse order.
struct Window {
    explicit Window(Editor& e)
        : edit(e.ed->imageEditor())
    {
    }
    ~Window() { edit->hide(); }
    Q_DISABLE_COPY(Window)

    void trigger(const char* key) { (*edit->actionManager())[QLatin1String(key)]->trigger(); }
    // Fetched anew at each call, as are the layers, so the helpers keep no pointer across an
    // action that replaces the picture.
    QImageCanvas* canvas() const { return edit->renderer()->canvas(); }
    QImageLayers* layers() const { return canvas()->layers(); }
    // Row 0 is the top layer. A layer added from a sprite appears there and moves the earlier ones
    // down a row.
    QImageLayer* at(int row) const { return layers()->at(unsigned(row)); }
    QStringList names() const { return layerNames(*canvas()); }

    ImgEdit* edit;
};

} // namespace

// The tests fill an archive through Editor, trigger the image editor's actions by key through
// Window, and compare both sides: names, size, axis and pixels of the layers, and numbers, offsets
// and undo steps of the archive. Opening moves data from the archive to the canvas, saving moves
// it back. Dialogs and prompts are met by recorder objects that must be alive when the action
// runs. The global configMan is replaced around each test.
class TestImgPics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    void init()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        // closeTellsTheSpritesEditor() calls close() with nothing in place to answer a question,
        // and expects it to go through.
        configMan->settings[QStringLiteral("confirm_close")] = false;
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        // Runs after the test function has returned, so its Editor and Window are already
        // destroyed and their destructors still had a configMan.
        delete configMan;
        configMan = nullptr;
    }

    void showsCurrentSprite()
    {
        Editor e({ { 0, 0 }, { 9000, 1 } });
        e.select(1);
        Window w(e);
        // Getting the window from the sprites editor does not show it; the imgEditor call below
        // does.
        QVERIFY(!w.edit->isVisible());
        QVERIFY(QMetaObject::invokeMethod(e.ed, "imgEditor"));
        QVERIFY(w.edit->isVisible());
        QCOMPARE(w.names(), QStringList { "Sprite 9000, 1" });
        QVERIFY(w.edit->isSpriteMode());
        // The fixture puts the axis at (index, group), so sprite 9000, 1 has (1, 9000). Later
        // offsets such as (3, 12) for 12, 3 follow the same rule.
        QCOMPARE(w.edit->spriteAxis(), QPoint(1, 9000));
        QCOMPARE(w.canvas()->format(), QImageCanvasIndexed);
        QCOMPARE(w.canvas()->size(), QSize(8, 6));
        // The sprite's own palette is the editor palette.
        QCOMPARE(w.edit->editorPalette()->color(200), greyTable().at(200));
    }

    void showsBlankOnEmptyArchive()
    {
        Editor e;
        Window w(e);
        QVERIFY(QMetaObject::invokeMethod(e.ed, "imgEditor"));
        QCOMPARE(w.names(), QStringList { "Background" });
        QCOMPARE(w.canvas()->size(), QSize(320, 240));
        QCOMPARE(w.canvas()->format(), QImageCanvasIndexed);
        QVERIFY(!w.edit->isSpriteMode());
    }

    void nextAndPrevious()
    {
        Editor e({ { 0, 0 }, { 0, 1 }, { 0, 2 } });
        e.select(2);
        Window w(e);
        w.edit->show();
        // The recorder is not handed to anything: being alive is enough to catch prompts, so it
        // stands before the first action that may raise one.
        PromptRecorder prompts;
        w.trigger("imgedit_open_next");
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("End of sprites"));
        QCOMPARE(prompts.last().text,
            QStringLiteral("Can't open the next sprite because the end has been reached."));
        // A refused step leaves both the position and the picture as they were.
        QCOMPARE(e.sprites()->index(), 2);
        QCOMPARE(w.names(), QStringList { "Sprite 0, 2" });

        w.trigger("imgedit_open_prev");
        w.trigger("imgedit_open_prev");
        QCOMPARE(e.sprites()->index(), 0);
        QCOMPARE(w.names(), QStringList { "Sprite 0, 0" });
        QCOMPARE(w.edit->spriteAxis(), QPoint(0, 0));
        // Stepping to a neighbour loads a new picture and is no undoable step of the canvas.
        QCOMPARE(w.canvas()->undoStack()->count(), 0);
        w.trigger("imgedit_open_prev");
        // The count includes the prompt at the end of the archive, so 2 also means that the two
        // successful steps back raised none.
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(prompts.last().title, QStringLiteral("First of sprites"));
        QCOMPARE(e.sprites()->index(), 0);

        w.trigger("imgedit_open_next");
        QCOMPARE(e.sprites()->index(), 1);
        QCOMPARE(w.names(), QStringList { "Sprite 0, 1" });
        QCOMPARE(w.edit->spriteAxis(), QPoint(1, 0));
    }

    void nextOnEmptyArchive()
    {
        Editor e;
        Window w(e);
        w.edit->show();
        PromptRecorder prompts;
        // Without sprites the end counts as reached at once, and index() is 0 although no sprite
        // stands there.
        w.trigger("imgedit_open_next");
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("End of sprites"));
        QCOMPARE(e.sprites()->index(), 0);
    }

    // Three sprites whose axes all land on (12, 60).
    void openGroup()
    {
        Editor e;
        build(e.sprites(),
            { { { 5, 0 }, { 10, 50 }, indexed(20, 60, 1) }, { { 6, 0 }, { 0, 0 }, indexed(99, 99, 9) },
                { { 5, 1 }, { 12, 40 }, indexed(30, 50, 2) }, { { 5, 2 }, { 8, 60 }, indexed(16, 70, 3) } });
        // Position 2 holds 5, 1, so the group has to be gathered from both sides of the current
        // sprite, passing over 6, 0.
        e.sprites()->setIndex(2);
        Window w(e);
        w.edit->show();
        w.trigger("imgedit_open_grp");
        QVERIFY(w.edit->isSpriteMode());
        QCOMPARE(w.edit->spriteAxis(), QPoint(12, 60));
        // The shared axis is the largest x and y of the group, (12, 60). To the right the images
        // reach 20 - 10 = 10, 30 - 12 = 18 and 16 - 8 = 8, and downwards 10 each, so the size is
        // 12 + 18 = 30 by 60 + 10 = 70.
        QCOMPARE(w.canvas()->size(), QSize(30, 70));
        // Layers are stacked in archive order, each above the one before, so the group's first
        // sprite ends up in the last row.
        QCOMPARE(w.names(), (QStringList { "Sprite 5, 2", "Sprite 5, 1", "Sprite 5, 0" }));
        // Each image is shifted by the shared axis minus its own: (12 - 10, 60 - 50) = (2, 10) for
        // 5, 0, then (0, 20) for 5, 1 and (4, 0) for 5, 2.
        QCOMPARE(content(w.at(2)->image()), QRect(2, 10, 20, 60));
        QCOMPARE(content(w.at(1)->image()), QRect(0, 20, 30, 50));
        QCOMPARE(content(w.at(0)->image()), QRect(4, 0, 16, 70));
        QCOMPARE(w.at(2)->image().pixelIndex(2, 10), 1);
        QVERIFY(!w.at(0)->visible());
        QVERIFY(!w.at(1)->visible());
        QVERIFY(w.at(2)->visible());
        QCOMPARE(w.canvas()->undoStack()->count(), 0);
        // Active and visible are separate: the top layer is active though hidden, and only the
        // bottom one is shown.
        QCOMPARE(w.canvas()->activeLayer(), w.at(0));
        QCOMPARE(e.sprites()->index(), 2);
    }

    // A sprite of index -1 belongs to the group but not to its size: its
    // wider image is clipped to the layers.
    void openGroupClipsOutsiders()
    {
        Editor e;
        build(e.sprites(),
            { { { 7, 0 }, { 0, 0 }, indexed(4, 4, 1) }, { { 7, -1 }, { 0, 0 }, indexed(40, 40, 2) } });
        Window w(e);
        w.edit->show();
        w.trigger("imgedit_open_grp");
        QCOMPARE(w.canvas()->size(), QSize(4, 4));
        QCOMPARE(w.layers()->count(), 2);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(w.at(row)->image().size(), QSize(4, 4));
        // Row 0 is the outsider 7, -1. Its value 2 in the far corner shows that the image was cut
        // to 4 x 4, not left out or blanked.
        QCOMPARE(w.at(0)->image().pixelIndex(3, 3), 2);
    }

    // The canvas refuses the size before the picture goes.
    void openGroupTooLarge()
    {
        Editor e;
        // Lining up both axes would take a canvas 40000 + 4 = 40004 pixels wide.
        build(e.sprites(),
            { { { 2, 0 }, { 0, 0 }, indexed(4, 4, 1) }, { { 2, 1 }, { 40000, 0 }, indexed(4, 4, 2) } });
        Window w(e);
        w.edit->show();
        // The extra layer gives the window something to lose: a second name and one undo step,
        // both still expected after the refusal.
        w.trigger("imgedit_layer_add");
        PromptRecorder prompts;
        w.trigger("imgedit_open_grp");
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QCOMPARE(w.names(), (QStringList { "Layer 2", "Sprite 2, 0" }));
        QCOMPARE(w.canvas()->size(), QSize(4, 4));
        QCOMPARE(w.canvas()->undoStack()->count(), 1);
        QCOMPARE(w.edit->spriteAxis(), QPoint(0, 0));
    }

    void openGroupWithoutImageDoesNothing()
    {
        Editor e({ { 1, 0 } });
        Window w(e);
        w.edit->show();
        {
            QSprites::BusyGuard busy(e.sprites());
            // This sprite gets numbers but no image. Its group has a picture in 1, 0, yet with the
            // sprite without one as the current sprite the action must leave the canvas alone.
            e.sprites()->add()->setItem(QSubItem(1, 1));
        }
        e.sprites()->setIndex(1);
        w.trigger("imgedit_open_grp");
        QCOMPARE(w.names(), QStringList { "Sprite 1, 0" });
    }

    void addFromSprite()
    {
        Editor e({ { 0, 0 }, { 12, 3 } });
        Window w(e);
        w.edit->show();
        FakeImgDialogs dialogs;
        PromptRecorder prompts;
        // No sprite has these numbers, so the dialog is answered but the lookup fails: one prompt
        // and no new layer.
        dialogs.itemAnswer = QSubItem(4, 4);
        w.trigger("imgedit_layer_addspr");
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Sprite not found!"));
        QCOMPARE(prompts.last().text, QStringLiteral("The specified sprite doesn't exists!"));
        QCOMPARE(w.layers()->count(), 1);

        dialogs.itemAnswer = QSubItem(12, 3);
        w.trigger("imgedit_layer_addspr");
        // A layer added this way is named without a blank after the comma, unlike an opened
        // sprite. Saving layers as sprites has to read both forms.
        QCOMPARE(w.names(), (QStringList { "Sprite 12,3", "Sprite 0, 0" }));
        QCOMPARE(w.at(0)->image().pixelIndex(0, 0), 3);
        QCOMPARE(w.canvas()->activeLayer(), w.at(0));
        // Taking a layer from another sprite does not move the archive's position; only the canvas
        // changes, by one undo step.
        QCOMPARE(e.sprites()->index(), 0);
        QCOMPARE(w.canvas()->undoStack()->count(), 1);

        // Undone, the layer below is selected and active again.
        w.trigger("imgedit_undo");
        QCOMPARE(w.names(), QStringList { "Sprite 0, 0" });
        QCOMPARE(w.canvas()->activeLayer(), w.at(0));
        const auto* list = w.edit->findChild<QListView*>(QStringLiteral("layersList"));
        // The view's selection and the canvas's active layer are separate state, so the undo has
        // to bring both back to the remaining row.
        QCOMPARE(
            list->selectionModel()->selectedRows(), QModelIndexList { w.layers()->index(0, 0) });
    }

    void saveIntoSprite()
    {
        Editor e({ { 0, 0 }, { 9000, 1 } });
        e.select(1);
        Window w(e);
        Answers dlg;
        w.edit->show();
        // An indexed layer has one byte per pixel, so this sets pixel (0, 0) alone. Pixel (1, 0)
        // keeps the fixture's 3, which is checked after the save.
        w.at(0)->imagePtr()->scanLine(0)[0] = 7;
        w.edit->setSpriteAxis(QPoint(4, 2));
        const int undo = e.undo()->count();
        w.trigger("imgedit_save");
        const QSprite* s = e.sprites()->at(1);
        QCOMPARE(s->image(QSpriteImagePalette(0)).pixelIndex(0, 0), 7);
        QCOMPARE(s->image(QSpriteImagePalette(0)).pixelIndex(1, 0), 3);
        QCOMPARE(s->offset(), QPoint(4, 2));
        // Saving into the current sprite needs no numbers and must open no dialog.
        QCOMPARE(dlg.asked, QStringList());
        QVERIFY(e.undo()->count() > undo);
    }

    // Nobody made a sprite at the position: there is none to take the axis.
    void saveWithoutReceiver()
    {
        Editor e({ { 0, 0 } });
        Window w(e);
        w.edit->show();
        // The picture leaves the window through the setSprite signal. With its receivers cut off
        // and position 5 past the only sprite, the save must neither add a sprite nor give the
        // axis to sprite 0.
        QObject::disconnect(w.edit, &ImgEdit::setSprite, nullptr, nullptr);
        e.sprites()->setIndex(5);
        w.trigger("imgedit_save");
        QCOMPARE(e.sprites()->count(), 1);
        QCOMPARE(e.sprites()->at(0)->offset(), QPoint(0, 0));
    }

    void saveLayersAsSprites_data()
    {
        QTest::addColumn<QString>("name");
        // A group of -1 marks a name that must not be read as numbers; the archive then has to
        // stay as it was.
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("index");
        QTest::newRow("blank after comma") << "Sprite 12, 3" << 12 << 3;
        QTest::newRow("no blank") << "Sprite 12,3" << 12 << 3;
        QTest::newRow("blanks around") << "x 12 , 3" << 12 << 3;
        QTest::newRow("new sprite") << "Sprite 9000, 1" << 9000 << 1;
        QTest::newRow("no numbers") << "Layer 2" << -1 << -1;
        // The numbers must end the name. Text in front does no harm, as "x 12 , 3" shows.
        QTest::newRow("text after") << "Sprite 12, 3 copy" << -1 << -1;
        // 70000 is above 65535; cut to 16 bits it would become 70000 - 65536 = 4464 and land in a
        // wrong group.
        QTest::newRow("past 16 bits") << "Sprite 70000, 1" << -1 << -1;
        // Too large for a 32-bit int, so here the conversion already fails, before a range could
        // be compared.
        QTest::newRow("past int") << "Sprite 99999999999, 3" << -1 << -1;
    }
    void saveLayersAsSprites()
    {
        QFETCH(QString, name);
        QFETCH(int, group);
        QFETCH(int, index);
        Editor e({ { 0, 0 }, { 12, 3 } });
        Window w(e);
        w.edit->show();
        w.at(0)->setName(name, false);
        w.at(0)->imagePtr()->scanLine(1)[1] = 5;
        w.edit->setSpriteAxis(QPoint(5, 6));
        const int undo = e.undo()->count();
        w.trigger("imgedit_save_sprgrp");
        if (group < 0) {
            QCOMPARE(items(e.sprites()), (QStringList { "0,0", "12,3" }));
            // Still the fixture's axis and not the (5, 6) set in the window, so 12, 3 was not
            // written either.
            QCOMPARE(e.sprites()->at(1)->offset(), QPoint(3, 12));
            return;
        }
        const int pos = e.sprites()->find(0, group, index);
        QVERIFY(pos >= 0);
        // 12, 3 exists and is overwritten, leaving 2 sprites; 9000, 1 is added as the third.
        QCOMPARE(e.sprites()->count(), group == 12 ? 2 : 3);
        const QSprite* s = e.sprites()->at(uint(pos));
        QCOMPARE(s->offset(), QPoint(5, 6));
        const QImage image = s->image(QSpriteImagePalette(0));
        QCOMPARE(image.size(), QSize(8, 6));
        QCOMPARE(image.pixelIndex(1, 1), 5);
        // Image and axis, and for 9000, 1 the new sprite too, must be undone in a single step.
        QCOMPARE(e.undo()->count(), undo + 1);
    }

    // A layer goes to the first sprite under its numbers, the one a frame
    // shows; a sprite one layer adds is the one later layers of its numbers
    // go to, so that the layers never add two sprites of the same numbers.
    void saveLayersToFirstSpriteUnderNumbers()
    {
        Editor e({ { 0, 0 }, { 12, 3 }, { 12, 3 } });
        Window w(e);
        w.edit->show();
        w.at(0)->setName(QStringLiteral("Sprite 12, 3"), false);
        w.at(0)->imagePtr()->scanLine(1)[1] = 5;
        w.edit->newImgLayer(indexed(8, 6, 7), QStringLiteral("Sprite 9000, 1"));
        w.edit->newImgLayer(indexed(8, 6, 9), QStringLiteral("Sprite 9000, 1"));
        QCOMPARE(w.layers()->count(), 3u);
        // The last row holding the numbers is written last.
        int lastFill = -1;
        // The loop does not stop at a match, so lastFill ends with the lowest matching layer.
        // Whether that is 7 or 9 depends on where newImgLayer() inserts, hence the check that
        // accepts both.
        for (int row = 0; row < int(w.layers()->count()); ++row)
            if (w.at(row)->name() == QStringLiteral("Sprite 9000, 1"))
                lastFill = w.at(row)->image().pixelIndex(0, 0);
        QVERIFY(lastFill == 7 || lastFill == 9);
        w.edit->setSpriteAxis(QPoint(5, 6));
        w.trigger("imgedit_save_sprgrp");
        // Three layers add only one sprite: the first 9000, 1 appends it at position 3 and the
        // second writes over it.
        QCOMPARE(items(e.sprites()), (QStringList { "0,0", "12,3", "12,3", "9000,1" }));
        QCOMPARE(e.sprites()->at(1)->offset(), QPoint(5, 6));
        QCOMPARE(e.sprites()->at(1)->image(QSpriteImagePalette(0)).pixelIndex(1, 1), 5);
        // The second 12, 3 keeps axis (3, 12) and fill 3, so only the first of the two was
        // written.
        QCOMPARE(e.sprites()->at(2)->offset(), QPoint(3, 12));
        QCOMPARE(e.sprites()->at(2)->image(QSpriteImagePalette(0)).pixelIndex(1, 1), 3);
        QCOMPARE(e.sprites()->at(3)->image(QSpriteImagePalette(0)).pixelIndex(0, 0), lastFill);
    }

    void saveAsNewSprite()
    {
        Editor e({ { 0, 0 }, { 0, 1 } });
        Window w(e);
        w.edit->show();
        NewSpriteAnswers dlg;
        // somInfo is still empty here, so the dialog is asked but gives no numbers, and the
        // archive must not grow.
        w.trigger("imgedit_save_sprnew");
        QCOMPARE(items(e.sprites()), (QStringList { "0,0", "0,1" }));
        // 0, 0 is already taken at position 0. The new sprite must be appended as a duplicate and
        // become current, without replacing the old one.
        dlg.somInfo = AddSomInfo { 0, 0, true };
        const int undo = e.undo()->count();
        w.trigger("imgedit_save_sprnew");
        QCOMPARE(dlg.asked, (QStringList { "addSom 1", "addSom 1" }));
        QCOMPARE(items(e.sprites()), (QStringList { "0,0", "0,1", "0,0" }));
        QCOMPARE(e.sprites()->index(), 2);
        QCOMPARE(e.undo()->count(), undo + 1);
        QCOMPARE(e.sprites()->at(2)->offset(), QPoint(0, 0));
        QCOMPARE(e.sprites()->at(2)->image(QSpriteImagePalette(0)).pixelIndex(2, 2), 3);
        QVERIFY(w.edit->isSpriteMode());
    }

    void closeTellsTheSpritesEditor()
    {
        Editor e({ { 0, 0 }, { 0, 1 } });
        Window w(e);
        w.edit->show();
        w.trigger("imgedit_open_next");
        QVERIFY(w.edit->close());
        // Closing empties the canvas, but the position reached by stepping stays with the archive.
        QCOMPARE(w.layers()->count(), 0);
        QCOMPARE(e.sprites()->index(), 1);
    }

    void corpusGroupOpens()
    {
        TQ_REQUIRE_CORPUS(QStringLiteral("mugen11a/chars/kfm/kfm.sff"));
        Editor e;
        QVERIFY(e.sprites()->fromFile(corpusPath(QStringLiteral("mugen11a/chars/kfm/kfm.sff"))));
        const int first = e.sprites()->find(0, 0, 0);
        QVERIFY(first >= 0);
        e.sprites()->setIndex(uint(first));
        QPoint axis, extent;
        // The expected geometry is taken from the archive itself: axis is the reach left of and
        // above the common axis, extent the reach right of and below it.
        e.sprites()->fullAxis(false, 0, 0, 65535, axis, extent);
        int members = 0;
        // Counts the whole group whatever the index, since a sprite left out of the size still
        // gets a layer.
        for (int i = 0; i < e.sprites()->count(); ++i)
            members += e.sprites()->at(uint(i))->itemGroup() == 0 ? 1 : 0;
        Window w(e);
        w.edit->show();
        w.trigger("imgedit_open_grp");
        // The same sum as 12 + 18 by 60 + 10 in openGroup().
        QCOMPARE(w.canvas()->size(), QSize(axis.x() + extent.x(), axis.y() + extent.y()));
        QCOMPARE(w.edit->spriteAxis(), axis);
        QCOMPARE(w.layers()->count(), members);
        // The bottom row holds the group's first sprite, the one that starts visible.
        QVERIFY(w.at(members - 1)->visible());
        for (int row = 0; row < members; ++row)
            QCOMPARE(w.at(row)->image().size(), w.canvas()->size());
    }
};

QTEST_MAIN(TestImgPics)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_imgpics.moc"
