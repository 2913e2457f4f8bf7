#pragma once

// The animations editor over a real controller, with the text and sprite view
// workspaces, the organizer and the thumbnails panel; the other editors are
// the shell's fakes.

#include "../app/shellfixture.h"
#include "dialogs/editdlgs.h"
#include "editors/intf_air.h"
#include "editors/intf_org.h"
#include "editors/intf_thumb.h"
#include "editors/work_animspr.h"
#include "managers/actionman.h"
#include "mugen/anim.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "render/sprrender.h"
#include "text/syntaxeditor.h"
#include "texteditors/txtwork.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace animedit {

// Sprites (0,0) and (0,1) share one 8 x 8 image, (1,0) has its own; every
// axis is (0,0) except (0,1), whose axis is (3,0).
inline void fillArchive(QSprites* s)
{
    // The guard spans the whole fill, and the change bracket opened next must be closed by
    // endChange() before the undo stack is cleared.
    QSprites::BusyGuard busy(s);
    s->beginChange();
    QRGBA colors[256];
    for (int k = 0; k < 256; ++k)
        colors[k] = QRGBA(uchar(k), 0, 0);
    QSpritePalette* pal = s->addPalette(colors, 0, 1, 1);
    const QSubItem items[3] = { QSubItem(0, 0), QSubItem(0, 1), QSubItem(1, 0) };
    for (int i = 0; i < 3; ++i) {
        QImage img(8, 8, QImage::Format_Indexed8);
        img.setColorCount(256);
        // Each image starts with its own pixel value, 1, 2 or 3, so the three differ until the
        // second sprite is given the first one's image below.
        img.fill(uint(i + 1));
        QSprite* sp = s->add();
        sp->setImage(img, Share, false, Ignore, QSubItem());
        sp->setProperties(items[i], i == 1 ? QPoint(3, 0) : QPoint(0, 0), pal, 0);
    }
    // The positions 0 and 1 stand for the first two sprites added, so the archive has to be empty
    // on entry.
    s->at(1)->setImage(s->at(0)->image(), Share, false, Ignore, QSubItem());
    s->endChange();
    // The fill itself must not show as a change or as an undo step in a test that looks for its
    // own.
    s->setModified(false);
    s->undoStack()->clear();
}

// The import dialog answered with a fixed record.
class ImportAnswer : public QEditDialogs
{
public:
    explicit ImportAnswer(std::optional<AnimImportInfo> answer)
        : answer(answer)
    {
        // The dialogs replaced here are put back by the destructor, so nested answers must go in
        // the reverse order of their creation.
        previous = install(this);
    }
    ~ImportAnswer() override { install(previous); }
    std::optional<AnimImportInfo> animImport(QWidget*) override { return answer; }

    std::optional<AnimImportInfo> answer;
    QEditDialogs* previous = nullptr;
};

inline AnimImportInfo importInfo(QProject* source)
{
    // The braces give the remaining members their default values, so a caller sets only what its
    // case needs, such as importSprites.
    AnimImportInfo info {};
    info.source = source;
    info.indexTo = 0;
    return info;
}

// Positions and action numbers differ: position 1 is action 20 and position 2 is action 200.
// Action 20 has five frames, and its frame at position 2 is the only one showing sprite (1,0). All
// sprites named here exist in the archive made by fillArchive().
const char* const threeActions = "[Begin Action 0]\n"
                                 "0,0, 0,0, 5\n"
                                 "\n"
                                 "; walking\n"
                                 "[Begin Action 20]\n"
                                 "0,0, 0,0, 4\n"
                                 "0,1, 0,0, 8\n"
                                 "1,0, 0,0, 2\n"
                                 "0,0, 0,0, 3\n"
                                 "0,0, 0,0, 1\n"
                                 "\n"
                                 "[Begin Action 200]\n"
                                 "0,0, 0,0, 7\n";

// With a non-empty defPath the project comes from that file, and air and version are not used.
struct Editor {
    explicit Editor(const QString& air = QString::fromLatin1(threeActions),
        const char* version = "1.1", const QString& defPath = QString())
        : shell(false)
    {
        QInterface* c = shell.controller;
        c->registerWorkspace(new QTextWorkspace(c));
        work = new QAnimSpriteWorkspace(c);
        c->registerWorkspace(work);
        c->registerEditor(new FakeEditor(editorTraits[0]));
        c->registerEditor(new FakeEditor(editorTraits[1]));
        // The real editor is registered between the fakes for traits 1 and 3, in the place a fake
        // for trait 2 would take.
        ed = new QAnimationsEditor(c);
        c->registerEditor(ed);
        for (int i = 3; i < 6; ++i)
            c->registerEditor(new FakeEditor(editorTraits[i]));
        c->registerExtraEditor(new QOrganizerEditor(c));
        c->registerExtraEditor(new FakeExtra(QExtraPalettes, "palettes", 116));
        c->registerExtraEditor(new QThumbnailsEditor(c));
        // Playback calls this in place of a real sleep, so ticks follow each other without
        // waiting.
        ed->sleeper = [](unsigned long) {};
        project = std::make_unique<QProject>();
        if (!defPath.isEmpty()) {
            // Stays false for a project built from text, so only tests that pass a path can check
            // it.
            opened = project->open(defPath, 0, false, false);
        } else {
            fillArchive(project->sprites());
            project->definitions()->fromString(
                QStringLiteral("[Info]\nname = \"x\"\nmugenversion = %1\n")
                    .arg(QLatin1String(version)));
            if (!air.isEmpty())
                doc()->fromString(air);
        }
        // Loading the text may leave undo steps and a modified mark; both are dropped so that the
        // first undo in a test takes back the test's own edit.
        doc()->document()->setModified(false);
        doc()->document()->clearUndoRedoStacks();
        c->setProjectsForTest({ project.get() }, project.get());
        c->updateCurrentProject();
        c->switchEditor(QEditorAnimations);
    }
    // The editors let go of the project (the code editor of its text) before
    // the project goes.
    ~Editor()
    {
        shell.controller->setProjectsForTest({}, nullptr);
        shell.controller->updateCurrentProject();
    }

    QAnimations* anims() const { return project->animations(); }
    QSyntaxTextEditor* doc() const { return project->animations()->textEditor(); }
    QString text() const { return doc()->toString(); }
    // One undo brings back `before` (the redo then restores the edit).
    bool oneUndoGives(const QString& before) const
    {
        // The text after the redo is compared too, so the check passes only if undo and redo are
        // exact opposites, and it leaves the document in its edited state. An edit recorded as two
        // steps fails, as one undo stops halfway.
        const QString after = text();
        doc()->document()->undo();
        const bool ok = text() == before;
        doc()->document()->redo();
        return ok && text() == after;
    }
    QWidget* control(const char* name) const
    {
        return shell.controller->control(QLatin1String(name), 0);
    }
    template<class W> W* get(const char* name) const { return qobject_cast<W*>(control(name)); }
    QString label(const char* name) const
    {
        auto* l = get<QLabel>(name);
        // A missing control, or one that is not a label, gives this text, so a comparison fails
        // readably instead of crashing.
        return l ? l->text() : QStringLiteral("<none>");
    }
    QAction* action(const char* name) const
    {
        return shell.controller->actionManager()->fromName(QLatin1String(name));
    }
    void trigger(const char* name) const { action(name)->trigger(); }
    // The slot is found by name and must take no arguments. A failed QVERIFY returns from this
    // helper only, so the calling test runs on, already marked as failed.
    void call(const char* slot) const { QVERIFY(QMetaObject::invokeMethod(ed, slot)); }
    void select(int anim, int frame = -1) const
    {
        // Both values are positions, not action numbers: select(1, 2) means the third frame of
        // action 20. The animation goes first because the frame belongs to it, and a scroll bar
        // clamps its value to its current range. A negative frame leaves the frame bar alone.
        get<QScrollBar>("air_sel")->setValue(anim);
        if (frame >= 0)
            get<QScrollBar>("air_frame_sel")->setValue(frame);
    }
    QSprRender* render() const { return work->render; }
    QAnimationFrame* frame(uint a, uint f) const
    {
        return anims()->at(a) ? anims()->at(a)->frameAt(f) : nullptr;
    }

    Shell shell;
    bool opened = false;
    QAnimSpriteWorkspace* work = nullptr;
    QAnimationsEditor* ed = nullptr;
    // Declared last and so destroyed first, while the shell is still alive; the destructor body
    // has detached it by then.
    std::unique_ptr<QProject> project;
};

} // namespace animedit
