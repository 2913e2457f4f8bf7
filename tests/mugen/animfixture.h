#pragma once

// Shared by the animation tests: the text codecs and the registration of the
// line kinds in their start-up order, a document with its model, and text
// summaries of the model.

#include "foundation/txtutils.h"
#include "mugen/anim.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

#include <QAbstractItemModelTester>
#include <QStringList>

#include <memory>

namespace animfixture {

inline void registerKinds()
{
    initCodecs();
    QAnimations::init();
    initCommonElements();
}

inline void releaseKinds()
{
    QAnimations::release();
    releaseCommonElements();
    QMugenSyntaxHierarchy::release();
    QElementTextEditor::release();
}

// A parsed AIR document, its model and a model tester watching every change.
struct Air {
    explicit Air(const QString& text = QString())
        : doc(nullptr, QProjectFileAir, true, 0x1010000, false)
        , model(nullptr, &doc)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        if (!text.isEmpty())
            doc.fromString(text);
    }

    QString text() const { return doc.toString(); }
    QAnimationFrame* frame(unsigned int anim, unsigned int i) const
    {
        QAnimation* a = model.at(anim);
        return a ? a->frameAt(i) : nullptr;
    }

    QSyntaxTextEditor doc;
    QAnimations model;
    QAbstractItemModelTester tester;
};

inline QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// "g,i x,y t flip blend src/dst sx sy angle".
inline QString fields(const QAnimationFrame* f)
{
    return QStringLiteral("%1,%2 %3,%4 %5 f%6 b%7 %8/%9 %10 %11 %12")
        .arg(f->spriteGroup())
        .arg(f->spriteIndex())
        .arg(f->offsetX())
        .arg(f->offsetY())
        .arg(f->time())
        .arg(f->flipFlags())
        .arg(int(f->blend()))
        .arg(f->blendTarget().src())
        .arg(f->blendTarget().dst())
        .arg(f->scaleX())
        .arg(f->scaleY())
        .arg(f->angle());
}

// The whole model as lines: "action N (name)", "  frame <line> <fields>",
// "    Clsn<type>: <rects>" and "    inter <types>", with every back link
// checked on the way.
inline QStringList dump(const QAnimations& m, bool* linksOk)
{
    QStringList out;
    *linksOk = true;
    for (unsigned int a = 0; a < m.count(); ++a) {
        const QAnimation* an = m.at(a);
        out << QStringLiteral("action %1%2").arg(an->number()).arg(
            an->nameText().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(an->nameText()));
        for (unsigned int i = 0; i < an->frameCount(); ++i) {
            const QAnimationFrame* f = an->frameAt(i);
            if (f->parent() != an || f->index() != i || !f->valid)
                *linksOk = false;
            out << QStringLiteral("  frame %1 %2").arg(f->block.blockNumber()).arg(fields(f));
            for (int t = 0; t < 4; ++t) {
                const QCollisionBoxes* d = f->collisionBoxes(QCollisionBoxType(t));
                if (!d)
                    continue;
                if (d->parent() != f || d->clsnType() != t || !d->valid)
                    *linksOk = false;
                QStringList rects;
                for (unsigned int b = 0; b < d->count(); ++b) {
                    if (d->at(b)->parent() != d || d->at(b)->index() != b)
                        *linksOk = false;
                    rects << rectText(d->at(b)->rect());
                }
                out << QStringLiteral("    Clsn%1@%2: %3").arg(t).arg(d->block.blockNumber()).arg(
                    rects.join(QLatin1Char(' ')));
            }
            QStringList inters;
            for (const QInterFrameElement* e : f->interElements) {
                if (e->parent() != f)
                    *linksOk = false;
                inters << QString::number(int(e->elementType()));
            }
            if (!inters.isEmpty())
                out << QStringLiteral("    inter %1").arg(inters.join(QLatin1Char(' ')));
        }
    }
    return out;
}

} // namespace animfixture
