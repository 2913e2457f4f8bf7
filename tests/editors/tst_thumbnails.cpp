// The thumbnails panel: the group list and its pictures, frames and new
// animations made of the chosen sprites, and the chosen sprites saved as
// image files.

#include "../mugen/animfixture.h"
#include "app/intf.h"
#include "dialogs/editdlgs.h"
#include "dialogs/itemdlgs.h"
#include "dialogs/sprdlgs.h"
#include "dialogs/projimport.h"
#include "dialogs/paldlgs.h"
#include "dialogrecorder.h"
#include "promptrecorder.h"
#include "editors/intf_thumb.h"
#include "editors/work_animspr.h"
#include "foundation/configman.h"
#include "managers/actionman.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "render/sprrender.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Answers the "Add animation" dialog with a scripted record or a cancel.
class AnimAnswers : public QEditDialogs
{
public:
    // Installing hands back the dialogs that were in place before, and the destructor puts those
    // back. The fake therefore answers just as long as the object lives, and nested ones must go
    // in reverse order of their making.
    AnimAnswers() { previous = QEditDialogs::install(this); }
    ~AnimAnswers() override { QEditDialogs::install(previous); }
    // Counts the request before answering, so a test can tell a dialog that was cancelled (asked
    // is 1) from one that was not opened (asked is 0).
    std::optional<AddAnimInfo> addAnim(QWidget*) override
    {
        ++asked;
        return answer;
    }
    // Left empty, it stands for a cancelled dialog; a test that wants acceptance fills it before
    // calling the panel.
    std::optional<AddAnimInfo> answer;
    int asked = 0;

private:
    QEditDialogs* previous;
};

// An 8-bit indexed picture with 256 different colours. Its pixels run in diagonal stripes through
// indices 1 to 7; index 0 is not used. For example x=3, y=4 gives 7 % 7 + 1 = 1.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, i / 2);
    // The table has to be set before the pixels: on an indexed image setPixel rejects an index
    // that lies outside the colour table.
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint((x + y) % 7 + 1));
    return img;
}

// A project with the sprites (group, index, width, height) in that order.
std::unique_ptr<QProject> projectWith(const QList<std::array<int, 4>>& list)
{
    auto p = std::make_unique<QProject>();
    for (const auto& s : list) {
        // Sprites are added exactly in list order without sorting, so a test can lay out an
        // archive whose groups are scattered or out of order.
        QSprite* sprite = p->sprites()->add();
        sprite->setItem(QSubItem(s[0], s[1]));
        sprite->setImage(picture(s[2], s[3]));
    }
    return p;
}

// The panel as the main window builds it: a controller, the sprite view
// workspace, then the panel.
struct Panel {
    // The order matters: the window gets its central widget, menus, dock and list first, because
    // the controller is built on them. The workspace and the panel in turn take the finished
    // controller and are registered with it.
    Panel()
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(window.get());
        auto* list = new QListView(dock);
        dock->setWidget(list);
        controller = std::make_unique<QInterface>(window.get(), dock, list, dir.path());
        work = new QAnimSpriteWorkspace(controller.get());
        controller->registerWorkspace(work);
        thumbs = new QThumbnailsEditor(controller.get());
        controller->registerExtraEditor(thumbs);
    }
    // The controller goes first, while the window, dock and list it was built on still exist. The
    // order of the members gives the same result, since controller is declared after window and is
    // destroyed before it.
    ~Panel() { controller.reset(); }

    // Points the panel at the project and shows it; `group`, when given,
    // becomes the project's stored group first.
    void show(QProject* p, std::optional<int> group = {})
    {
        // The project comes first because data() belongs to the project that is set. The stored
        // group must be written before activate(), which reads it to choose the list entry and the
        // pictures.
        thumbs->setProject(p);
        if (group)
            thumbs->data()->group = *group;
        thumbs->activate(true);
    }
    QStringList groups() const
    {
        QStringList out;
        for (int i = 0; i < thumbs->groupList()->count(); ++i)
            out << thumbs->groupList()->itemText(i);
        return out;
    }
    // The numbers come in row order, so the place of a number in this list is the row that pick()
    // takes.
    QList<int> numbers() const
    {
        QList<int> out;
        for (const QThumb& t : thumbs->model()->thumbs())
            out << t.number;
        return out;
    }
    // Replaces the selection. Rows are selected one by one in the order given, and the tests rely
    // on that: picking { 2, 0 } must yield row 2 before row 0. An empty list leaves nothing
    // selected.
    void pick(const QList<int>& rows)
    {
        QItemSelectionModel* sel = thumbs->view()->selectionModel();
        sel->clear();
        for (int r : rows)
            sel->select(thumbs->model()->index(r), QItemSelectionModel::Select);
    }
    QAction* action(const char* name) const
    {
        return controller->actionManager()->fromName(QLatin1String(name));
    }
    // True when the five actions share the given state. With a mixed state both allEnabled(true)
    // and allEnabled(false) are false, so one is not the opposite of the other.
    bool allEnabled(bool on) const
    {
        for (const char* name :
            { "thumb_add", "thumb_add_all", "thumb_new", "thumb_new_all", "thumb_save" })
            if (action(name)->isEnabled() != on)
                return false;
        return true;
    }
    // The renderer shows animation `anim` with its current frame `frame`.
    void showAnimation(QProject* p, unsigned int anim, unsigned int frame)
    {
        // `anim` is a position in the list, not an action number: with fiveFrames, position 2 is
        // action 7. It must be a valid position, since the animation is used at once to set its
        // frame.
        work->render->setAnimations(p->animations());
        work->render->setRenderMode(QRenderAnimation);
        work->render->setIndex(anim);
        p->animations()->at(anim)->setFrameIndex(frame);
    }

    // Declared first and so destroyed last: the controller is given this path and is gone before
    // the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<QInterface> controller;
    QAnimSpriteWorkspace* work = nullptr;
    QThumbnailsEditor* thumbs = nullptr;
};

// Writes each frame as "group,index tTime" with blanks between, so a whole animation compares as
// one string: "1,0 t3 6,20 t10" is two frames. An animation without frames gives an empty string.
QString frames(const QAnimation* a)
{
    QStringList out;
    for (unsigned int i = 0; i < a->frameCount(); ++i) {
        const QAnimationFrame* f = a->frameAt(i);
        out << QStringLiteral("%1,%2 t%3").arg(f->spriteGroup()).arg(f->spriteIndex()).arg(f->time());
    }
    return out.join(QLatin1Char(' '));
}

// Three animations at positions 0, 1 and 2 with the numbers 0, 1 and 7, holding five, no and one
// frame. Position and number differ at the last one, which catches code that mixes them up.
const QString fiveFrames = QStringLiteral("[Begin Action 0]\n"
                                          "0,0, 0,0, 4\n0,1, 0,0, 4\n0,2, 0,0, 4\n0,3, 0,0, 4\n"
                                          "0,4, 0,0, 4\n\n[Begin Action 1]\n\n[Begin Action 7]\n"
                                          "1,0, 0,0, 3\n");

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The registered kinds and the global configMan are shared by the whole
// run, while projects and panels are made afresh in each test.
class TestThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        animfixture::registerKinds();
        configMan = new QConfigManager;
    }
    // Runs before each test and each data row, so the size that thumbnailSize() writes does not
    // leak into the next one.
    void init() { configMan->settings[QStringLiteral("thumb_size")] = 64; }
    void cleanupTestCase()
    {
        delete configMan;
        configMan = nullptr;
        animfixture::releaseKinds();
    }

    void identityAndControls()
    {
        Panel w;
        QCOMPARE(int(w.thumbs->id()), 2);
        QCOMPARE(QByteArray(w.thumbs->name()), QByteArray("thumbnails"));
        QCOMPARE(int(w.thumbs->translationID()), 305);
        for (const char* name : { "thumb_grp_list", "thumb_view", "thumb_add", "thumb_add_all",
                 "thumb_new", "thumb_new_all", "thumb_save" })
            QVERIFY2(w.controller->controls().contains(QLatin1String(name)), name);
        QListView* view = w.thumbs->view();
        QVERIFY(view);
        QCOMPARE(view->viewMode(), QListView::IconMode);
        QVERIFY(view->uniformItemSizes());
        QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
        // 64 is the thumb_size that init() has just set.
        QCOMPARE(view->iconSize(), QSize(64, 64));
        QCOMPARE(view->model(), w.thumbs->model());
    }

    // Groups as numbers in natural order, not as text and not in archive order.
    void groupListInNaturalOrder()
    {
        // The groups first appear as 0, 2, 10, 1. Sorted as text they would read 0, 1, 10, 2, so
        // the expected 0, 1, 2, 10 rules out both wrong orders. Groups 0 and 2 also have their
        // sprites apart in the archive.
        auto p = projectWith({ { 0, 0, 4, 4 }, { 2, 0, 4, 4 }, { 10, 0, 4, 4 }, { 1, 0, 4, 4 },
            { 2, 1, 4, 4 }, { 0, 5, 4, 4 } });
        Panel w;
        w.show(p.get());
        QCOMPARE(w.groups(), QStringList({ "0", "1", "2", "10" }));
        QCOMPARE(w.thumbs->groupList()->currentIndex(), 0);
        QCOMPARE(w.numbers(), QList<int>({ 0, 5 }));
        QVERIFY(w.allEnabled(true));
        // A choice in the list is written to the project's data and refills the pictures in the
        // same call.
        w.thumbs->groupList()->setCurrentIndex(2);
        QCOMPARE(w.thumbs->data()->group, 2);
        QCOMPARE(w.numbers(), QList<int>({ 0, 1 }));
        QCOMPARE(w.thumbs->model()->data(w.thumbs->model()->index(1), Qt::DisplayRole), QVariant(1));
        // There are two pictures, so row 2 is past the end and must give an invalid value, as must
        // a role the model does not serve.
        QVERIFY(!w.thumbs->model()->data(w.thumbs->model()->index(2), Qt::DisplayRole).isValid());
        QVERIFY(!w.thumbs->model()->data(w.thumbs->model()->index(0), Qt::EditRole).isValid());
    }

    void emptyArchiveDisablesEverything()
    {
        auto p = projectWith({});
        Panel w;
        w.show(p.get());
        QCOMPARE(w.thumbs->groupList()->count(), 0);
        QCOMPARE(w.thumbs->model()->rowCount(), 0);
        QVERIFY(w.allEnabled(false));
    }

    void storedGroup_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("after");
        QTest::addColumn<QList<int>>("shown");
        // The stored group 3 is the second list entry, hence current index 1, and its one sprite
        // has number 7.
        QTest::newRow("kept group") << 3 << 1 << 3 << QList<int> { 7 };
        // Gone: no current entry, and group 0 is what is shown.
        QTest::newRow("gone group") << 4 << -1 << 0 << QList<int> { 1, 2 };
        // A negative group also falls back to group 0, but unlike a missing one it selects the
        // entry for it: the current index is 0, not -1.
        QTest::newRow("negative group") << -5 << 0 << 0 << QList<int> { 1, 2 };
    }
    void storedGroup()
    {
        QFETCH(int, stored);
        QFETCH(int, current);
        QFETCH(int, after);
        QFETCH(QList<int>, shown);
        auto p = projectWith({ { 0, 1, 4, 4 }, { 3, 7, 4, 4 }, { 0, 2, 4, 4 } });
        Panel w;
        w.thumbs->setProject(p.get());
        w.thumbs->data()->group = stored;
        w.thumbs->activate(true);
        QCOMPARE(w.thumbs->groupList()->currentIndex(), current);
        QCOMPARE(w.thumbs->data()->group, after);
        QCOMPARE(w.numbers(), shown);
    }

    void eachProjectKeepsItsGroup()
    {
        auto a = projectWith({ { 0, 0, 4, 4 }, { 5, 0, 4, 4 } });
        auto b = projectWith({ { 0, 0, 4, 4 }, { 9, 3, 4, 4 } });
        Panel w;
        w.show(a.get());
        w.thumbs->groupList()->setCurrentIndex(1);
        w.show(b.get());
        // The first project stands at group 5 by now; the second must still start at its own group
        // 0.
        QCOMPARE(w.thumbs->groupList()->currentText(), QStringLiteral("0"));
        w.thumbs->groupList()->setCurrentIndex(1);
        w.show(a.get());
        QCOMPARE(w.thumbs->groupList()->currentText(), QStringLiteral("5"));
        w.show(b.get());
        QCOMPARE(w.thumbs->groupList()->currentText(), QStringLiteral("9"));
        QCOMPARE(w.numbers(), QList<int>({ 3 }));
        // Attached once, as a child of the animations.
        QCOMPARE(a->animations()->findChildren<QThumbnailsData*>().size(), 1);
    }

    // Enlarged without blur to four times the size, then smoothed down.
    void thumbnailSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("sprite");
        QTest::addColumn<QSize>("thumb");
        // The longer side fills the box and the other keeps the proportion: 10 * 64 / 20 = 32. In
        // the next row 100 * 64 / 300 = 21.33 gives 21, and the 1x1 sprite shows that small ones
        // grow to the full box.
        QTest::newRow("10x20 at 64") << 64 << QSize(10, 20) << QSize(32, 64);
        QTest::newRow("300x100 at 64") << 64 << QSize(300, 100) << QSize(64, 21);
        QTest::newRow("1x1 at 32") << 32 << QSize(1, 1) << QSize(32, 32);
    }
    void thumbnailSize()
    {
        QFETCH(int, size);
        QFETCH(QSize, sprite);
        QFETCH(QSize, thumb);
        // Set before the panel is built and shown, so that the pictures are made at this size.
        configMan->settings[QStringLiteral("thumb_size")] = size;
        auto p = projectWith({ { 0, 0, sprite.width(), sprite.height() } });
        Panel w;
        w.show(p.get());
        const QVariant deco = w.thumbs->model()->data(w.thumbs->model()->index(0), Qt::DecorationRole);
        QCOMPARE(deco.value<QPixmap>().size(), thumb);
    }

    void addAtCurrentFrame_data()
    {
        // The rows must use 0u and not 0, because Qt Test checks the type of each value against
        // its column and refuses a plain int here.
        QTest::addColumn<unsigned int>("anim");
        QTest::addColumn<unsigned int>("frame");
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<QString>("after");
        QTest::addColumn<unsigned int>("current");
        // New frames go in behind the current one, in picking order, with time 10. With frame 2
        // current they land at 3, 4 and 5, and the last one added becomes current: 2 + 3 = 5. An
        // animation without frames is filled from 0, so two picks end at 1.
        QTest::newRow("frame 2 of 5, three picked")
            << 0u << 2u << QList<int> { 0, 1, 2 }
            << "0,0 t4 0,1 t4 0,2 t4 6,10 t10 6,20 t10 6,30 t10 0,3 t4 0,4 t4" << 5u;
        QTest::newRow("no frames, from 0") << 1u << 0u << QList<int> { 2, 0 }
                                           << "6,30 t10 6,10 t10" << 1u;
        QTest::newRow("last frame") << 2u << 0u << QList<int> { 1 } << "1,0 t3 6,20 t10" << 1u;
    }
    void addAtCurrentFrame()
    {
        QFETCH(unsigned int, anim);
        QFETCH(unsigned int, frame);
        QFETCH(QList<int>, picked);
        QFETCH(QString, after);
        QFETCH(unsigned int, current);
        auto p = projectWith({ { 6, 10, 4, 4 }, { 6, 20, 4, 4 }, { 6, 30, 4, 4 } });
        p->animationText()->fromString(fiveFrames);
        // The text is read back rather than compared with fiveFrames, so any difference later
        // comes from the panel and not from how the text is written out.
        const QString before = p->animationText()->toString();
        Panel w;
        w.show(p.get(), 6);
        // The panel adds to the animation the renderer shows, at that animation's own current
        // frame, so this has to come before add().
        w.showAnimation(p.get(), anim, frame);
        w.pick(picked);
        w.thumbs->add();
        QAnimation* a = p->animations()->at(anim);
        QCOMPARE(frames(a), after);
        QCOMPARE(a->frameIndex(), current);
        QCOMPARE(w.controller->currentEditor(), QEditorAnimations);
        // One step of the AIR text's undo.
        p->animationText()->document()->undo();
        QCOMPARE(p->animationText()->toString(), before);
    }

    void addAllAndNothingToAdd()
    {
        auto p = projectWith({ { 6, 10, 4, 4 }, { 6, 20, 4, 4 } });
        p->animationText()->fromString(fiveFrames);
        const QString before = p->animationText()->toString();
        Panel w;
        w.show(p.get(), 6);
        // No animation shown: nothing happens.
        w.thumbs->addAll();
        QCOMPARE(p->animationText()->toString(), before);
        w.showAnimation(p.get(), 2, 0);
        // An animation is shown now, so the empty selection alone is what keeps add() from
        // changing the text. addAll() further down needs no selection.
        w.pick({});
        w.thumbs->add();
        QCOMPARE(p->animationText()->toString(), before);
        w.thumbs->addAll();
        QCOMPARE(frames(p->animations()->at(2)), QStringLiteral("1,0 t3 6,10 t10 6,20 t10"));
    }

    void newAnimation_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("made");
        // The new animation goes in behind the current one, which the test sets to position 1:
        // number 40 lands at position 2, before 7. The frames follow the picking order and take
        // their time, 5, from the dialog's answer.
        QTest::newRow("picked") << false << QList<int> { 1, 0 } << true
                                << QList<int> { 0, 1, 40, 7 } << "6,20 t5 6,10 t5";
        QTest::newRow("all") << true << QList<int> {} << true << QList<int> { 0, 1, 40, 7 }
                             << "6,10 t5 6,20 t5";
        QTest::newRow("cancelled") << true << QList<int> {} << false << QList<int> { 0, 1, 7 }
                                   << "";
    }
    void newAnimation()
    {
        QFETCH(bool, all);
        QFETCH(QList<int>, picked);
        QFETCH(bool, accepted);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, made);
        auto p = projectWith({ { 6, 10, 4, 4 }, { 6, 20, 4, 4 } });
        p->animationText()->fromString(fiveFrames);
        p->animations()->setIndex(1);
        Panel w;
        w.show(p.get(), 6);
        w.pick(picked);
        AnimAnswers answers;
        if (accepted)
            answers.answer = AddAnimInfo { QStringLiteral("walk"), 40, 5 };
        if (all)
            w.thumbs->newAnimAll();
        else
            w.thumbs->newAnim();
        // The dialog is asked for once in each row, the cancelled one included, so there the
        // unchanged list is due to the answer.
        QCOMPARE(answers.asked, 1);
        QList<int> now;
        for (unsigned int i = 0; i < p->animations()->count(); ++i)
            now << p->animations()->at(i)->number();
        QCOMPARE(now, numbers);
        if (accepted) {
            QCOMPARE(p->animations()->index(), 2u);
            QCOMPARE(frames(p->animations()->at(2)), made);
            QCOMPARE(p->animations()->at(2)->nameText(), QStringLiteral("walk"));
        }
    }

    void newAnimationEdges()
    {
        auto empty = projectWith({});
        Panel w;
        w.show(empty.get());
        AnimAnswers answers;
        // An accepting answer is ready from the start, so a dialog opened by mistake would show up
        // both in the count and as a new animation.
        answers.answer = AddAnimInfo { QStringLiteral("stand"), 3, 2 };
        // Nothing picked: no dialog at all.
        w.thumbs->newAnim();
        QCOMPARE(answers.asked, 0);
        // An empty list and no animations: a frameless first animation.
        w.thumbs->newAnimAll();
        QCOMPARE(answers.asked, 1);
        QCOMPARE(empty->animations()->count(), 1u);
        QCOMPARE(empty->animations()->at(0)->number(), 3);
        QCOMPARE(empty->animations()->at(0)->frameCount(), 0u);
        QCOMPARE(empty->animations()->index(), 0u);
    }

    void saveChosenImages()
    {
        auto p = projectWith({ { 5, 0, 4, 6 }, { 5, 1, 3, 3 }, { 5, 2, 2, 2 }, { 6, 0, 2, 2 } });
        Panel w;
        w.show(p.get(), 5);
        QTemporaryDir out;
        p->folders[QStringLiteral("spr_path")] = QStringLiteral("/start/here");
        DialogRecorder dialogs;
        // Just the last ending is split off: "kfm.shot.png" becomes the base "kfm.shot" and
        // ".png", and "_group-index" goes in between, giving kfm.shot_5-0.png.
        dialogs.answerFile(out.path() + QStringLiteral("/kfm.shot.png"));
        w.pick({ 0, 2 });
        w.thumbs->save();
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save image..."));
        QCOMPARE(dialogs.last().dir, QStringLiteral("/start/here"));
        QCOMPARE(dialogs.last().filter,
            QStringLiteral("Portable Network Graphic (*.png);;Personal Computer eXchange "
                           "(*.pcx);;Bitmap (*.bmp)"));
        // The dialog opened in the stored folder; after the choice the stored folder is the one
        // chosen.
        QCOMPARE(p->folders.value(QStringLiteral("spr_path")), out.path());
        QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written, QStringList({ "kfm.shot_5-0.png", "kfm.shot_5-2.png" }));
        // The file has the sprite's own size, not that of its thumbnail.
        QCOMPARE(QImage(out.filePath("kfm.shot_5-0.png")).size(), QSize(4, 6));

        // A sprite gone since the pictures were made is skipped.
        p->sprites()->at(1)->setItemIndex(9);
        dialogs.answerFile(out.path() + QStringLiteral("/b.pcx"));
        w.pick({ 1, 2 });
        w.thumbs->save();
        QVERIFY(!QFileInfo::exists(out.filePath("b_5-1.pcx")));
        QVERIFY(QFileInfo::exists(out.filePath("b_5-2.pcx")));

        // Cancelled or nothing picked: nothing written.
        const int files = int(QDir(out.path()).entryList(QDir::Files).size());
        dialogs.answerCancel();
        // Rows 1 and 2 are still selected, so the dialog does open and is cancelled. The save
        // after it has no selection and opens none, which is why the count is 3 and not 4.
        w.thumbs->save();
        w.pick({});
        w.thumbs->save();
        QCOMPARE(dialogs.count(), 3);
        QCOMPARE(int(QDir(out.path()).entryList(QDir::Files).size()), files);

        // A folder that is not there: told, not passed over.
        PromptRecorder prompts;
        dialogs.answerFile(out.path() + QStringLiteral("/gone/c.png"));
        // Both sprites exist, so both fail at writing, and the failures are gathered into one
        // warning with the number 2 instead of one prompt per file.
        w.pick({ 0, 2 });
        w.thumbs->save();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().kind, QPrompt::Warning);
        QCOMPARE(prompts.last().text, QStringLiteral("2 image(s) could not be written."));
    }
};

// Provides a main() with an application object, which the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
