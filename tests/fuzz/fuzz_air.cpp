// Opens arbitrary bytes as a project's animation file (AIR), as the editor
// does: codec detection, kept bytes, the shipped vocabulary's checks. An
// unedited save must give the bytes back (with CR LF line ends). Then the
// text is edited through the model (a frame rewritten, the text pasted as
// collision boxes, the actions sorted, the first one duplicated), undone and
// redone, checking the model's links after each step; the edit is saved and
// reopened. The undone text is not compared with the input: undoing a box
// added under a declaration whose count was wrong rewrites that count right.

#include "fuzzsupport.h"
#include "mugen/anim.h"
#include "mugen/proj.h"
#include "text/syntaxeditor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const QAnimations& m)
{
    for (unsigned int a = 0; a < m.count(); ++a) {
        const QAnimation* an = m.at(a);
        if (!an->valid)
            std::abort();
        for (unsigned int i = 0; i < an->frameCount(); ++i) {
            const QAnimationFrame* f = an->frameAt(i);
            if (!f->valid || f->parent() != an)
                std::abort();
            for (int t = 0; t < 4; ++t) {
                const QCollisionBoxes* d = f->collisionBoxes(QCollisionBoxType(t));
                if (!d)
                    continue;
                if (!d->valid || d->parent() != f || d->clsnType() != t)
                    std::abort();
                for (unsigned int b = 0; b < d->count(); ++b)
                    if (!d->at(b)->valid || d->at(b)->parent() != d)
                        std::abort();
            }
            for (const QInterFrameElement* e : f->interElements)
                if (!e->valid || e->parent() != f)
                    std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::DocumentsHarness h;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString in = fuzz::writeTemp("in.air", bytes);

    QProject project;
    QAnimations& model = *project.animations();
    QSyntaxTextEditor& doc = *model.textEditor();
    fuzz::require(model.fromFile(in, 0, false), "a readable file is refused");
    check(model);
    model.checkErrors();
    fuzz::requireUneditedSave(model, doc.codecName(), bytes);

    const QString text = doc.toString();
    model.beginChange();
    if (QAnimation* a = model.at(0)) {
        if (QAnimationFrame* f = a->frameAt(0)) {
            f->setTime(f->time() + 1);
            f->setInterElem(QInterpolateScale, true);
            f->insertBoxes(text.left(2000));
            check(model);
        }
        a->addFrame();
    }
    model.autoOrganize();
    check(model);
    model.duplicate(0, 1);
    check(model);
    model.endChange();

    doc.document()->undo();
    check(model);
    doc.document()->redo();
    check(model);

    QProject other;
    if (fuzz::saveAndReopen(model, *other.animations(), QStringLiteral("air")))
        check(*other.animations());
    return 0;
}
