// Reads arbitrary bytes as an animation list and checks that the model's
// links agree with one another; then edits the text through the model (a
// frame rewritten, the input pasted as collision boxes, the actions sorted,
// the first one duplicated) and undoes and redoes it all, checking again after
// each step. The undone text is not compared with the input: undoing a box
// added under a declaration whose count was wrong rewrites that count right.

#include "fuzzsupport.h"

#include "mugen/anim.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Harness {
    Harness()
    {
        fuzz::startApplication();
        QAnimations::init();
        initCommonElements();
    }
    // The element and outline pools keep what the documents gave back; they
    // are emptied once, at the end of the run, as the tests do.
    ~Harness()
    {
        QAnimations::release();
        releaseCommonElements();
        QMugenSyntaxHierarchy::release();
        QElementTextEditor::release();
    }
};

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
    static Harness h;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    QSyntaxTextEditor doc(nullptr, QProjectFileAir, true, 0x1010000, false);
    QAnimations model(nullptr, &doc);
    doc.fromString(text);
    check(model);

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
    return 0;
}
