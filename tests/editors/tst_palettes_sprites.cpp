// The palettes panel beside the real sprites editor: the editor shows the
// panel, moves it to a sprite's palette, and is refreshed after the panel
// gives sprites a palette.

#include "../app/shellfixture.h"
#include "dialogs/editdlgs.h"
#include "editors/intf_org.h"
#include "editors/intf_pal.h"
#include "editors/intf_spr.h"
#include "editors/work_animspr.h"
#include "foundation/cache.h"
#include "foundation/txtutils.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "render/sprrender.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

// Puts itself in place as the dialog handler for as long as it lives and restores the former
// handler when destroyed. A test that declares one as a local gets its canned answer from saveItem
// without a window opening.
class ScriptedDialogs : public QEditDialogs
{
public:
    ScriptedDialogs() { previous = install(this); }
    ~ScriptedDialogs() override { install(previous); }
    std::optional<SaveItemInfo> saveItem(QWidget*, int) override { return saveItemAnswer; }

    // Stays empty until a test fills it, and saveItem then returns an empty optional.
    std::optional<SaveItemInfo> saveItemAnswer;

private:
    QEditDialogs* previous;
};

// Two palettes, red (1,1) and green (2,1); sprites 0,0 and 0,1 with the red
// one, 200,0 with the green one.
void fillArchive(QSprites* s)
{
    QSprites::BusyGuard busy(s);
    QRGBA colors[256];
    // Entry k holds red k, and the second palette holds green k in the same way, so one pixel
    // value shows which palette is in use.
    for (int k = 0; k < 256; ++k)
        colors[k] = QRGBA(uchar(k), 0, 0);
    QSpritePalette* red = s->addPalette(colors, 0, 1, 1);
    for (int k = 0; k < 256; ++k)
        colors[k] = QRGBA(0, uchar(k), 0);
    QSpritePalette* green = s->addPalette(colors, 0, 2, 1);
    const int numbers[3][2] = { { 0, 0 }, { 0, 1 }, { 200, 0 } };
    for (int i = 0; i < 3; ++i) {
        QImage img(4 + i, 3, QImage::Format_Indexed8);
        img.setColorCount(256);
        // Every pixel is index 7, which is (7, 0, 0) in the red palette and (0, 7, 0) in the green
        // one.
        img.fill(uint(7));
        QSprite* sp = s->add();
        sp->setImage(img, Share, false, Ignore, QSubItem());
        sp->setProperties(QSubItem(numbers[i][0], numbers[i][1]), QPoint(), i == 2 ? green : red, 0);
    }
    // The setup must not count as an edit: applyRedrawsTheSprite expects exactly one undo step
    // afterwards.
    s->setModified(false);
    s->undoStack()->clear();
}

// A shell with the real sprites editor and palettes panel, and fakes for the other editors.
// Members are destroyed in reverse order, so the project goes before the shell; the destructor
// therefore first takes the project away from the controller, which would otherwise hold a
// dangling pointer.
struct Editors {
    Editors()
        : shell(false)
    {
        QInterface* c = shell.controller;
        c->registerWorkspace(new FakeWorkspace(QWorkspaceText, "text"));
        work = new QAnimSpriteWorkspace(c);
        c->registerWorkspace(work);
        c->registerEditor(new FakeEditor(editorTraits[0]));
        sprEd = new QSpritesEditor(c);
        c->registerEditor(sprEd);
        // Index 1 is skipped because the real sprites editor was registered in its place.
        for (int i = 2; i < 6; ++i)
            c->registerEditor(new FakeEditor(editorTraits[i]));
        c->registerExtraEditor(new QOrganizerEditor(c));
        panel = new QPalettesEditor(c);
        c->registerExtraEditor(panel);
        c->registerExtraEditor(new FakeExtra(QExtraThumbnails, "thumbnails", 305));
        project = std::make_unique<QProject>();
        fillArchive(project->sprites());
        c->setProjectsForTest({ project.get() }, project.get());
        c->updateCurrentProject();
        c->switchEditor(QEditorSprites);
    }
    ~Editors() { shell.controller->setProjectsForTest({}, nullptr); }

    QSprites* sprites() const { return project->sprites(); }
    // Gives an empty string when no such label is found, so a test fails on the comparison instead
    // of crashing.
    QString posText() const
    {
        auto* l = qobject_cast<QLabel*>(shell.controller->control(QStringLiteral("pal_sel_lb"), 0));
        return l ? l->text() : QString();
    }

    Shell shell;
    QAnimSpriteWorkspace* work = nullptr;
    QSpritesEditor* sprEd = nullptr;
    QPalettesEditor* panel = nullptr;
    std::unique_ptr<QProject> project;
};

} // namespace

class TestPalettesSprites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    // Each test gets a fresh configuration, so a setting changed by one, such as switch_to_imgpal,
    // does not reach the next.
    void init()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        configMan->settings[QStringLiteral("show_organizer")] = false;
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void shownBesideTheSpritesEditor()
    {
        Editors e;
        QCOMPARE(e.shell.controller->currentExtraEditor(), QExtraPalettes);
        QVERIFY(e.panel->active);
        QCOMPARE(e.posText(), QStringLiteral("1 / 2"));
        QCOMPARE(e.panel->currentPalette(), e.sprites()->paletteAt(0));
    }

    // With the sprite's palette followed, choosing a sprite moves the panel.
    void followsTheSpritePalette()
    {
        configMan->settings[QStringLiteral("switch_to_imgpal")] = true;
        Editors e;
        // Position 2 is the third sprite, 200,0, which uses the green palette at index 1; the
        // label counts from one and so reads 2 / 2.
        e.sprEd->definePos(2);
        QCOMPARE(e.sprites()->paletteIndex(), 1);
        QCOMPARE(e.posText(), QStringLiteral("2 / 2"));
        // The red palette would give 0 here, as would a colour table too short to have entry 7.
        QCOMPARE(qGreen(e.work->render->colorTable().value(7)), 7);
    }

    // The current sprite takes the panel's palette, and the sprite view
    // shows it at once.
    void applyRedrawsTheSprite()
    {
        Editors e;
        e.sprEd->definePos(1);
        // Sprite 1 still has the red palette, so moving the panel to the green one makes the
        // assignment a real change. The sprite is chosen first because a panel that follows
        // sprites would otherwise be moved again.
        e.panel->definePos(1);
        ScriptedDialogs dialogs;
        dialogs.saveItemAnswer = SaveItemInfo { 0, false, 0, 0, 0 };
        e.panel->setSprPal();
        QCOMPARE(e.sprites()->at(1)->palette(), e.sprites()->paletteAt(1));
        // Sprite 0 shared the red palette with sprite 1 and must keep it, as only the current
        // sprite is reassigned.
        QCOMPARE(e.sprites()->at(0)->palette(), e.sprites()->paletteAt(0));
        QCOMPARE(e.sprites()->index(), 1);
        QCOMPARE(e.work->render->currentSprite(), e.sprites()->at(1));
        QCOMPARE(e.sprites()->undoStack()->count(), 1);
    }
};

QTEST_MAIN(TestPalettesSprites)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_palettes_sprites.moc"
