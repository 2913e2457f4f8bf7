/*
 * Keeps group headers, the comments that name them and the parameter lines below them linked to
 * each other while a text document is edited, and reads and writes parameter values through those
 * links. The registrations match a line's tokens and take element objects from pools. After a
 * parse, updateCommonElements() runs one Linker over the batch of changes, which mends the links
 * change by change and only then notifies the groups. Links run both ways, header to comment and
 * group to parameter, so both ends have to change together. The clean() methods cut an object's
 * links before it goes back to its pool.
 */
#include "text/paramgroup.h"

#include "foundation/tokenizer.h"
#include "text/doclayout.h"

#include <QHash>
#include <QTextDocument>
#include <QVarLengthArray>

namespace {

QElementPool<QNameComment> cmmAlloc;
QElementPool<QUnknownGroup> ugrpAlloc;
QElementPool<QSingletonParamGroup> sgrpAlloc;

bool sameWord(const QTextToken& token, const char* word)
{
    return token.type == tokIdentifier
        && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// A comment line or a line of blanks.
bool commentOrBlank(const QString& text)
{
    // The first character that is not a space decides: "  ; x" gives true and "a ; x" gives false.
    // Text that runs out first, the empty string included, gives true, so firstLine() tests for
    // empty text itself.
    for (QChar c : text) {
        if (c == QLatin1Char(';'))
            return true;
        if (!c.isSpace())
            return false;
    }
    return true;
}

template<class T> T* paramOf(const QParamGroup* g, QGroupParamID id)
{
    // The cast holds because parameter(id, kind) returns null unless the subtype equals T::Kind.
    return static_cast<T*>(g->parameter(id, T::Kind));
}

} // namespace

// QGroupHeader -------------------------------------------------------------

int QGroupHeader::firstLine() const
{
    // Comment lines and lines of blanks directly above count as part of the group, but a truly
    // empty line ends it. With the header in block 5, "; name" in block 4, three spaces in block 3
    // and nothing in block 2, the result is 3.
    int first = block.blockNumber();
    for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
        const QString text = b.text();
        if (text.isEmpty() || !commentOrBlank(text))
            break;
        first = b.blockNumber();
    }
    return first;
}

int QGroupHeader::lastLine() const
{
    // The group ends where the next header's own lead-in starts, not at that header. If the next
    // header is in block 12 with a comment in block 11, its firstLine() is 11 and this returns 10.
    // Blocks without a record or an element are passed over.
    for (QTextBlock b = block.next(); b.isValid(); b = b.next()) {
        const QTextEditorBlockData* d = QTextDocLayout::record(b);
        if (d && d->element && (d->element->type() & QTextGroupHeader))
            return d->element->firstLine() - 1;
    }
    return editor->document()->blockCount();
}

void QGroupHeader::clean()
{
    // Clears both ends of the link; the comment element itself stays in the document.
    setName(nullptr);
}

QString QGroupHeader::nameText() const
{
    return m_comment ? m_comment->m_text : QString();
}

void QGroupHeader::setNameText(const QString& text)
{
    // The document line carries the "; " prefix, while m_text holds the bare text that nameText()
    // returns.
    const QString line = QLatin1String("; ") + text;
    if (m_comment) {
        if (text.isEmpty()) {
            m_comment->remove(false);
        } else {
            m_comment->changeText(line, false);
            m_comment->m_text = text;
        }
    } else if (!text.isEmpty()) {
        editor->insertBefore(this, line, true);
        // m_comment was null before the insertion, so it is tested again: it is set by now only if
        // the new line has been linked to this header during the call.
        if (m_comment)
            m_comment->m_text = text;
    }
}

QNameComment* QGroupHeader::setName(QNameComment* comment)
{
    // Keeps the pairing one to one. The old comment loses its header, and a comment taken from
    // another header leaves that header without a name. Both tests skip the pair that is already
    // linked, so setting the same comment again changes nothing.
    if (m_comment && m_comment != comment)
        m_comment->m_header = nullptr;
    if (comment) {
        if (comment->m_header && comment->m_header != this)
            comment->m_header->m_comment = nullptr;
        comment->m_header = this;
    }
    m_comment = comment;
    return comment;
}

// QNameComment -------------------------------------------------------------

void QNameComment::detach()
{
    // The header may have moved on to another comment, and then its link must stay as it is. The
    // line after the test still clears this side in that case.
    if (m_header && m_header->nameComment() == this)
        m_header->setName(nullptr);
    m_header = nullptr;
}

void QNameComment::clean()
{
    // A released comment must not stay linked to a header that lives on.
    detach();
    cmmAlloc.freeObjects.append(this);
}

void QNameComment::update(const QList<QTextToken>& tokens)
{
    m_text = tokens.isEmpty() ? QString() : tokens.first().text.trimmed();
}

// Groups ---------------------------------------------------------------

void QUnknownGroup::clean()
{
    // The links go first, so that the object is already unlinked when it enters the free list.
    QGroupHeader::clean();
    ugrpAlloc.freeObjects.append(this);
}

void QParamGroup::clean()
{
    // A parameter that join() moved to another group can still be in this list, because join()
    // does not remove it from the old one. The group() test below keeps its new link intact.
    QGroupHeader::clean();
    // Parameters that live on must not point at a released group.
    for (QGroupParam* p : std::as_const(m_params))
        if (p->group() == this)
            p->setGroup(nullptr);
    m_params.clear();
    m_editing = false;
}

// The base versions ignore what Linker::notify() reports at the end of a batch.
void QParamGroup::paramsRemoved(const QList<QGroupParam*>&)
{
}

void QParamGroup::paramsUpdated(const QList<QGroupParam*>&)
{
}

QGroupParam* QParamGroup::parameter(int index) const
{
    return index >= 0 && index < m_params.size() ? m_params.at(index) : nullptr;
}

QGroupParam* QParamGroup::parameter(QGroupParamID id) const
{
    // Returns the first match. The Linker looks a key up here before it adds a line to a group, so
    // a second line with a listed key stays out of the list.
    for (QGroupParam* p : m_params)
        if (p->paramID() == id)
            return p;
    return nullptr;
}

QGroupParam* QParamGroup::parameter(const QString& name) const
{
    for (QGroupParam* p : m_params)
        if (p->name() == name)
            return p;
    return nullptr;
}

QGroupParam* QParamGroup::parameter(QGroupParamID id, QTextElementSubType kind) const
{
    // The kind is tested only on the parameter found by id; a mismatch gives null and the search
    // does not go on.
    QGroupParam* p = parameter(id);
    return p && p->subType() == kind ? p : nullptr;
}

int QParamGroup::paramAsInt(QGroupParamID id, int def) const
{
    // There is no conversion between kinds: a parameter with this id that is not a QIntParam gives
    // def, just as a missing one does.
    const QIntParam* p = paramOf<QIntParam>(this, id);
    return p ? p->value : def;
}

double QParamGroup::paramAsFloat(QGroupParamID id, double def) const
{
    const QFloatParam* p = paramOf<QFloatParam>(this, id);
    return p ? p->value : def;
}

QString QParamGroup::paramAsString(QGroupParamID id, const QString& def) const
{
    const QGroupParam* p = parameter(id);
    if (!p)
        return def;
    // Only these three kinds count as strings. A number gives def, not its digits;
    // paramAsVariant() takes a value of whatever kind.
    switch (p->subType()) {
    case QSubString:
    case QSubValue:
    case QSubFile:
        return p->getValue().toString();
    default:
        return def;
    }
}

QPoint QParamGroup::paramAsPoint(QGroupParamID id, const QPoint& def) const
{
    const QIntNParam* p = paramOf<QIntNParam>(this, id);
    if (!p)
        return def;
    // Components the line does not give come from def: one value 7 with def (1, 2) gives (7, 2).
    return QPoint(p->count >= 1 ? p->values[0] : def.x(), p->count >= 2 ? p->values[1] : def.y());
}

QPointF QParamGroup::paramAsPointF(QGroupParamID id, const QPointF& def) const
{
    const QFloatNParam* p = paramOf<QFloatNParam>(this, id);
    if (!p)
        return def;
    return QPointF(p->count >= 1 ? p->values[0] : def.x(), p->count >= 2 ? p->values[1] : def.y());
}

QVector3D QParamGroup::paramAsVector3(QGroupParamID id, const QVector3D& def) const
{
    const QFloatNParam* p = paramOf<QFloatNParam>(this, id);
    if (!p)
        return def;
    QVector3D v = def;
    // Fills at most three components. Further values are ignored, and components without a value
    // keep those of def.
    for (int i = 0; i < 3 && i < p->count; ++i)
        v[i] = float(p->values[i]);
    return v;
}

QVector<int> QParamGroup::paramAsIntVector(QGroupParamID id, const QVector<int>& def) const
{
    const QIntNParam* p = paramOf<QIntNParam>(this, id);
    if (!p)
        return def;
    // The result starts as def and can grow but not shrink. With def {1, 2, 3}, the values {9, 8}
    // give {9, 8, 3}, and four values give a vector of four.
    QVector<int> v = def;
    if (v.size() < p->count)
        v.resize(p->count);
    std::copy(p->values, p->values + p->count, v.begin());
    return v;
}

QVector<double> QParamGroup::paramAsFloatVector(QGroupParamID id, const QVector<double>& def) const
{
    const QFloatNParam* p = paramOf<QFloatNParam>(this, id);
    if (!p)
        return def;
    QVector<double> v = def;
    if (v.size() < p->count)
        v.resize(p->count);
    std::copy(p->values, p->values + p->count, v.begin());
    return v;
}

QVariant QParamGroup::paramAsVariant(QGroupParamID id, const QVariant& def) const
{
    const QGroupParam* p = parameter(id);
    return p ? p->getValue() : def;
}

void QParamGroup::setParamValue(QGroupParamID id, const QString& name, const QString& value)
{
    // m_editing stays set for the whole edit. Each branch runs on to the end of the method, since
    // an early return would leave it set.
    m_editing = true;
    QGroupParam* p = parameter(id);
    const QString line = name + QLatin1String(" = ") + value;
    // An empty value means the line goes; without such a line nothing happens.
    if (value.isEmpty()) {
        if (p)
            p->remove(false);
    } else if (!p) {
        // A new line goes below the last listed parameter, or right below the header when the list
        // is empty.
        QTextElement* anchor
            = m_params.isEmpty() ? static_cast<QTextElement*>(this) : m_params.last();
        editor->insertAfter(anchor, line, true);
    } else {
        p->changeText(line, true);
    }
    m_editing = false;
}

QGroupParam* QParamGroup::removeParam(QGroupParam* param)
{
    // Drops param and looks for another line of the same group with the same key to take its
    // place; the walk ends at the next header. Only the list changes here, while takeOut() sets
    // the group() pointers. Returns null when no line is left for the key.
    m_params.removeAll(param);
    // Index of the last listed parameter passed on the way to the replacement. For lines A, B, B2,
    // C, where B2 repeats B's key, the list is A, B, C. Taking B out leaves A, C; the walk passes
    // A at index 0 and finds B2, which goes in at index 1, giving A, B2, C.
    int remembered = -1;
    QGroupParam* replacement = nullptr;
    for (QTextElement* e = next(QTextGroupParam, QTextGroupHeader); e;
         e = e->next(QTextGroupParam, QTextGroupHeader)) {
        auto* q = static_cast<QGroupParam*>(e);
        // A parameter taken out of a deleted group is still in the walk; it
        // cannot stand in for itself.
        if (q == param)
            continue;
        const int i = int(m_params.indexOf(q));
        if (i >= 0)
            remembered = i;
        if (q->paramID() == param->paramID()) {
            replacement = q;
            break;
        }
    }
    if (!replacement)
        return nullptr;
    // Listed in line order: right after the last listed parameter above it.
    if (remembered >= 0 && remembered < m_params.size() - 1)
        m_params.insert(remembered + 1, replacement);
    else
        m_params.append(replacement);
    return replacement;
}

void QSingletonParamGroup::clean()
{
    QParamGroup::clean();
    sgrpAlloc.freeObjects.append(this);
}

void QNamedParamGroup::update(const QList<QTextToken>& tokens)
{
    QStringList words;
    // Tokens 0 and 1 are the bracket and the prefix. The rest up to the closing bracket is joined
    // with single spaces, so wider gaps in the line are not kept in m_name.
    for (int i = 2; i < tokens.size() && tokens.at(i).type != tokRightBracket; ++i)
        words.append(tokens.at(i).text);
    m_name = words.join(QLatin1Char(' '));
}

void QNamedParamGroup::setName(const QString& name)
{
    // An unchanged name leaves the line alone, with whatever spacing it has.
    if (name == m_name)
        return;
    m_name = name;
    // One arg() call fills both places, so a name that itself contains "%1" goes in unchanged.
    changeText(QStringLiteral("[%1 %2]").arg(QLatin1String(prefix), name), false);
}

// Registrations --------------------------------------------------------

bool NameCmmReg::matchToken(unsigned int index, QTextToken token)
{
    // A comment's text arrives on the end-of-line token. Being token 0 means nothing stands before
    // it on the line, and the text test keeps empty lines out.
    if (index == 0)
        return token.type == tokEndOfLine && !token.text.isEmpty();
    return token.type == tokEndOfLine;
}

QTextElement* NameCmmReg::create()
{
    return cmmAlloc.alloc();
}

bool UnknownGrpReg::matchToken(unsigned int index, QTextToken token)
{
    // Only the opening bracket is tested, so a header with an unfamiliar name or without a closing
    // bracket matches too.
    return index > 0 || token.type == tokLeftBracket;
}

QTextElement* UnknownGrpReg::create()
{
    return ugrpAlloc.alloc();
}

SingletonGroupReg::SingletonGroupReg(const char* name, const char* second, QTextElementSubType kind)
    : m_name(name)
    , m_second(second)
    , m_kind(kind)
{
}

bool SingletonGroupReg::matchToken(unsigned int index, QTextToken token)
{
    // The closing bracket is expected at index 2, or at index 3 when there is a second word.
    // Whatever follows it is accepted.
    switch (index) {
    case 0:
        return token.type == tokLeftBracket;
    case 1:
        return sameWord(token, m_name);
    case 2:
        return m_second ? sameWord(token, m_second) : token.type == tokRightBracket;
    case 3:
        return !m_second || token.type == tokRightBracket;
    default:
        return true;
    }
}

QTextElement* SingletonGroupReg::create()
{
    QSingletonParamGroup* g = sgrpAlloc.alloc();
    // The singleton registrations share one pool, so the kind has to be set each time an object is
    // handed out.
    g->setKind(m_kind);
    return g;
}

NamedParamGrpReg::NamedParamGrpReg(const char* prefix)
    : m_prefix(prefix)
    , m_prefixText(QLatin1String(prefix))
{
}

bool NamedParamGrpReg::matchToken(unsigned int index, QTextToken token)
{
    // m_closed carries over from call to call, so a line's tokens have to come in order from index
    // 0, which resets it. "[prefix a] ; note" matches because the bracket is closed before the end
    // token, while "[prefix a" fails there. "[prefix]" matches as well and gives an empty name.
    if (index == 0) {
        m_closed = false;
        return token.type == tokLeftBracket;
    }
    if (index == 1)
        return token.type == tokIdentifier
            && token.text.compare(m_prefixText, Qt::CaseInsensitive) == 0;
    if (token.type == tokRightBracket) {
        m_closed = true;
        return true;
    }
    // The bracket must be closed on the line.
    return m_closed || token.type != tokEndOfLine;
}

QTextElement* NamedParamGrpReg::create()
{
    QNamedParamGroup* g = createGroup();
    // setName() needs the prefix to write the header line anew.
    g->prefix = m_prefix;
    return g;
}

// Linking after a parse ------------------------------------------------

namespace {

bool isNameComment(const QTextElement* e)
{
    return e && e->groupType() == QTextNameComment;
}

QGroupHeader* asHeader(QTextElement* e)
{
    return e && (e->type() & QTextGroupHeader) ? static_cast<QGroupHeader*>(e) : nullptr;
}

QParamGroup* asParamGroup(QTextElement* e)
{
    // Null also for a header that takes no parameters, so the lines below such a header belong to
    // no group.
    return e && (e->type() & QTextParamGroup) ? static_cast<QParamGroup*>(e) : nullptr;
}

// Parameters recorded per group, groups in the order first met.
class ParamLists
{
public:
    void record(QParamGroup* g, QGroupParam* p)
    {
        // Nothing filters repeats: a parameter recorded twice for a group appears twice in its
        // list.
        for (auto& entry : m_lists)
            if (entry.first == g) {
                entry.second.append(p);
                return;
            }
        m_lists.append({ g, { p } });
    }
    const QList<QPair<QParamGroup*, QList<QGroupParam*>>>& lists() const { return m_lists; }

private:
    QList<QPair<QParamGroup*, QList<QGroupParam*>>> m_lists;
};

// Made for one batch and used in a fixed way: both steps for each change, in the order of the
// changes, then notify() once. The remembered neighbours are wrong as soon as elements change
// again, so a Linker must not outlive its batch.
class Linker
{
public:
    void headerStep(const QTextElementChange& change);
    void elementStep(const QTextElementChange& change);
    void notify();

private:
    void takeOut(QGroupParam* q);
    void join(QGroupParam* q, QParamGroup* t);

    // The walks of QTextElement, over the elements of this batch. No valid
    // flag and no link changes while a batch is linked, so the nearest valid
    // neighbour of an element is remembered: a run of removed elements is
    // walked once, not once for each element in it, which kept emptying a
    // large document quadratic.
    QTextElement* prevValid(const QTextElement* e);
    QTextElement* nextValid(const QTextElement* e);
    // previous(QTextGroupHeader, 0).
    QTextElement* headerAbove(const QTextElement* e);
    // next(QTextGroupParam, QTextGroupHeader).
    QTextElement* nextParamInGroup(const QTextElement* e);

    ParamLists removed;
    ParamLists updated;
    // A stored null means that no valid element lies on that side, so lookups test for the key and
    // not for the value.
    QHash<const QTextElement*, QTextElement*> m_prevValid;
    QHash<const QTextElement*, QTextElement*> m_nextValid;
};

QTextElement* Linker::prevValid(const QTextElement* e)
{
    // Collects the elements passed on the way and gives them all the same answer. With A valid and
    // B, C, D removed after it, a call for D stores A for D, C and B, and a later call for C is a
    // single lookup. It relies on removed elements still having their neighbour links.
    QVarLengthArray<const QTextElement*, 16> path;
    QTextElement* found = nullptr;
    for (const QTextElement* x = e;;) {
        const auto known = m_prevValid.constFind(x);
        if (known != m_prevValid.cend()) {
            found = known.value();
            break;
        }
        path.append(x);
        QTextElement* p = x->prevElement;
        if (!p || p->valid) {
            found = p;
            break;
        }
        x = p;
    }
    for (const QTextElement* x : path)
        m_prevValid.insert(x, found);
    return found;
}

QTextElement* Linker::nextValid(const QTextElement* e)
{
    // Mirrors prevValid() along nextElement, with a map of its own.
    QVarLengthArray<const QTextElement*, 16> path;
    QTextElement* found = nullptr;
    for (const QTextElement* x = e;;) {
        const auto known = m_nextValid.constFind(x);
        if (known != m_nextValid.cend()) {
            found = known.value();
            break;
        }
        path.append(x);
        QTextElement* n = x->nextElement;
        if (!n || n->valid) {
            found = n;
            break;
        }
        x = n;
    }
    for (const QTextElement* x : path)
        m_nextValid.insert(x, found);
    return found;
}

QTextElement* Linker::headerAbove(const QTextElement* e)
{
    // The search starts above e, so a header never finds itself; e may be a removed element.
    QTextElement* x = prevValid(e);
    while (x && !(x->type() & QTextGroupHeader))
        x = prevValid(x);
    return x;
}

QTextElement* Linker::nextParamInGroup(const QTextElement* e)
{
    for (QTextElement* x = nextValid(e); x; x = nextValid(x)) {
        const unsigned int t = x->type();
        if (t & QTextGroupParam)
            return x;
        // A header ends the group, so lines of the following group are not returned.
        if (t & QTextGroupHeader)
            return nullptr;
    }
    return nullptr;
}

// The line that now represents q's key in its group replaces it; without one
// the key has left the group.
void Linker::takeOut(QGroupParam* q)
{
    // q must have a group, which the callers test. When another line takes over the key, the group
    // hears of an update and not of a removal.
    QParamGroup* g = q->group();
    if (QGroupParam* r = g->removeParam(q)) {
        r->setGroup(g);
        updated.record(g, r);
    } else {
        removed.record(g, q);
    }
    q->setGroup(nullptr);
}

void Linker::join(QGroupParam* q, QParamGroup* t)
{
    // The caller has made sure that t does not list this key yet. The old group's list is left
    // alone; takeOut() is the way to mend it.
    updated.record(t, q);
    q->setGroup(t);
    t->appendParam(q);
}

void Linker::headerStep(const QTextElementChange& change)
{
    QTextElement* e = change.element;
    if (change.kind == QTextElementChange::Removed) {
        // This applies to removed elements of whatever type. When the line between "; name" and
        // "[group]" goes, the comment now stands directly above the header and becomes its name.
        // If no header follows, the comment names nothing.
        QTextElement* before = prevValid(e);
        if (isNameComment(before)) {
            auto* c = static_cast<QNameComment*>(before);
            if (QGroupHeader* n = asHeader(nextValid(e)))
                n->setName(c);
            else
                c->detach();
        }
        if (!asHeader(e))
            return;
        QParamGroup* t = asParamGroup(headerAbove(e));
        // The parameters of a deleted header move into the group above,
        // unless that group has their key already.
        for (QTextElement* x = nextParamInGroup(e); x; x = nextParamInGroup(x)) {
            auto* q = static_cast<QGroupParam*>(x);
            // A line that a live group listed earlier in the batch is that
            // group's already: an undo can leave another header object on the
            // line above, which took the line over when its old lines went.
            if (q->group() && q->group() != e && q->group()->valid)
                continue;
            // Suppose [a] lists x, and a deleted [b] below it lists x and y. Then y joins [a],
            // while x is taken out and stays without a group, since [a] has that key.
            if (t && !t->parameter(q->paramID()))
                join(q, t);
            else if (q->group())
                takeOut(q);
        }
    } else if (change.kind == QTextElementChange::Added) {
        QGroupHeader* h = asHeader(e);
        if (!h)
            return;
        QTextElement* before = prevValid(e);
        // A comment the header already has is kept.
        if (!h->nameComment() && isNameComment(before))
            h->setName(static_cast<QNameComment*>(before));
        // A header put in the middle of a group takes over the lines below it.
        QParamGroup* t = asParamGroup(e);
        for (QTextElement* x = nextParamInGroup(e); x; x = nextParamInGroup(x)) {
            auto* q = static_cast<QGroupParam*>(x);
            // The new header already stands in the document, so when removeParam() looks for a
            // replacement in the old group it stops there and cannot pick a line below it. The
            // line is taken out even when the new header cannot list it.
            if (q->group() && q->group()->valid && q->group() != t)
                takeOut(q);
            // The group() test is made again because takeOut() may just have cleared it. For lines
            // with the same key, the first one below the header is listed.
            if ((!q->group() || !q->group()->valid) && t && !t->parameter(q->paramID()))
                join(q, t);
        }
    }
}

void Linker::elementStep(const QTextElementChange& change)
{
    QTextElement* e = change.element;
    if (e->groupType() == QTextNameComment) {
        auto* c = static_cast<QNameComment*>(e);
        if (change.kind == QTextElementChange::Removed) {
            QGroupHeader* h = c->header();
            if (h && h->valid) {
                // The comment line above, if any, names the group again.
                QTextElement* before = prevValid(e);
                // setName() also unlinks c here; the detach() below matters when the header is
                // itself removed.
                h->setName(isNameComment(before) ? static_cast<QNameComment*>(before) : nullptr);
            }
            c->detach();
        } else if (change.kind == QTextElementChange::Added) {
            // Only a comment directly above the header names it, so of two comment lines the lower
            // one counts.
            if (QGroupHeader* n = asHeader(nextValid(e)))
                n->setName(c);
        }
        return;
    }
    if (e->groupType() != QTextGroupParam)
        return;
    auto* p = static_cast<QGroupParam*>(e);
    QParamGroup* g = p->group();
    switch (change.kind) {
    case QTextElementChange::Added:
        // A header added earlier in the batch may have claimed this line in headerStep(), and
        // listing it again would give a double entry. A line whose key is already listed stays
        // without a group until removeParam() picks it as a replacement.
        if (!g) {
            g = asParamGroup(headerAbove(e));
            if (g && !g->parameter(p->paramID())) {
                p->setGroup(g);
                g->appendParam(p);
                if (g->notifies())
                    updated.record(g, p);
            }
        }
        break;
    case QTextElementChange::Updated:
        if (g && g->valid && g->notifies())
            updated.record(g, p);
        break;
    case QTextElementChange::Removed:
        // The list of a group that was itself removed is not mended.
        if (g && g->valid)
            takeOut(p);
        break;
    }
}

void Linker::notify()
{
    // Runs after all links are final, so a group never sees a half-linked batch. Removals come
    // first. A line that moved from one group to another is reported as removed to the old one and
    // as updated to the new one.
    for (const auto& entry : removed.lists())
        entry.first->paramsRemoved(entry.second);
    for (const auto& entry : updated.lists())
        entry.first->paramsUpdated(entry.second);
}

} // namespace

void initCommonElements()
{
    QElementTextEditor::registerElement(new NameCmmReg);
    QElementTextEditor::registerElement(new UnknownGrpReg);
}

void updateCommonElements(QList<QTextElementChange>& changes)
{
    Linker linker;
    for (const QTextElementChange& change : std::as_const(changes)) {
        // Header links are settled before the element's own, since elementStep() relies on the
        // group that headerStep() may have set.
        linker.headerStep(change);
        linker.elementStep(change);
    }
    linker.notify();
}

void releaseCommonElements()
{
    // A pool added beside the three at the top needs a line of its own here.
    cmmAlloc.release();
    ugrpAlloc.release();
    sgrpAlloc.release();
    strAlloc.release();
    valAlloc.release();
    intAlloc.release();
    intnAlloc.release();
    floatAlloc.release();
    floatnAlloc.release();
    cmdPAlloc.release();
    verAlloc.release();
    fpAlloc.release();
}
