#pragma once

#include "foundation/cache.h"
#include "foundation/proj_file.h"
#include "mugen/remap.h"
#include "mugen/spr.h"
#include "text/paramgroup.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>

class QProject;
class QSyntaxTextEditor;
class QAnimation;
class QAnimationFrame;
class QCollisionBoxes;
class QCollisionBox;
class QInterFrameElement;

// The element kinds of an animation list. type() adds the line or group-header
// bit of the text model.
enum QAnimElementType : unsigned int {
    QTextAnimation = 0x80,
    QTextAnimFrame = 0x100,
    QTextClsnDecl = 0x200,
    QTextClsn = 0x400,
    QTextInterFrame = 0x800,
};

// Bit 0 tells Clsn2 from Clsn1, bit 1 marks a default declaration.
enum QCollisionBoxType : int {
    QClsn1 = 0, // attack boxes
    QClsn2 = 1, // collision boxes
    QClsn1Default = 2,
    QClsn2Default = 3,
};

enum QInterFrameElementType : int {
    QLoopStart = 0,
    QInterpolateBlend = 1,
    QInterpolateOffset = 2,
    QInterpolateScale = 3,
    QInterpolateAngle = 4,
};

enum QAnimationFrameBlend : int {
    QBlendNone = 0,
    QBlendAdd = 1,
    QBlendSub = 2,
};

// Flip flags of a frame: bit 0 vertical, bit 1 horizontal.
enum : unsigned int { QFlipV = 1, QFlipH = 2 };

// The box type a declaration word names: Clsn2... sets bit 0, ...Default
// bit 1, any case.
QCollisionBoxType clsnTypeOf(const QString& word);

// The line a new frame gets.
extern const QString emptyFrame;

// "LoopStart", "Interpolate Blend", ...; empty for other values.
QString interFrameElementName(QInterFrameElementType type);

// (x, y) mirrored inside a width by height image as the flip flags say.
QPoint invertAxis(int x, int y, int width, int height, unsigned char flags);

// The amounts of an additive blend.
class QBlendTarget
{
public:
    QBlendTarget() = default;
    QBlendTarget(short src, short dst)
        : m_src(src)
        , m_dst(dst)
    {
    }
    short src() const { return m_src; }
    short dst() const { return m_dst; }
    void setSrc(short v) { m_src = v; }
    void setDst(short v) { m_dst = v; }
    bool operator==(const QBlendTarget& o) const { return m_src == o.m_src && m_dst == o.m_dst; }
    bool operator!=(const QBlendTarget& o) const { return !(*this == o); }

private:
    short m_src = 256;
    short m_dst = 256;
};

// An action header: "[Begin Action n]".
class QAnimation : public QGroupHeader
{
public:
    unsigned int groupType() const override { return QTextAnimation; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;

    int number() const { return m_number; }
    unsigned int frameCount() const { return unsigned(frames.size()); }
    QAnimationFrame* frameAt(unsigned int i) const
    {
        return i < unsigned(frames.size()) ? frames.at(i) : nullptr;
    }
    unsigned int frameIndex() const { return m_frameIndex; }
    void setFrameIndex(unsigned int i) { m_frameIndex = i; }

    // Rewrites the header line; whatever else it held goes.
    void setNumber(int number);
    // The block from its first to its last line, trimmed, lines separated by
    // U+2029 as a selection gives them.
    QString text() const;
    // Replaces the whole block; the text is read at once.
    void setText(const QString& text);
    QAnimationFrame* addFrame();
    QAnimationFrame* insertFrame(unsigned int i);

    QList<QAnimationFrame*> frames; // in text order

private:
    int m_number = 0;
    unsigned int m_frameIndex = 0;
};

// A frame line: "group,index, x,y, time[, flip[, blend[, sx[, sy[, angle]]]]]".
class QAnimationFrame : public QTextElement
{
public:
    unsigned int groupType() const override { return QTextAnimFrame; }
    // Above its own line when declarations, boxes or inter-frame lines stand
    // directly above it: they belong to the frame.
    int firstLine() const override;
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;

    QAnimation* parent() const { return m_parent; }
    int spriteGroup() const { return m_group; }
    int spriteIndex() const { return m_index; }
    int offsetX() const { return m_x; }
    int offsetY() const { return m_y; }
    int time() const { return m_time; }
    unsigned int flipFlags() const { return m_flip; }
    QAnimationFrameBlend blend() const { return m_blend; }
    QBlendTarget blendTarget() const { return m_target; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    double angle() const { return m_angle; }
    QCollisionBoxes* collisionBoxes(QCollisionBoxType type) const
    {
        return unsigned(type) < 4 ? boxes[type] : nullptr;
    }
    // Position in its animation; 0 without one.
    unsigned int index() const;

    // The frame line as the fields would be written.
    QString lineText() const;

    // Store the fields and rewrite the line, unless nothing changed.
    void setProperties(QSubItem sprite, QPoint offset, int time, unsigned int flip,
        QAnimationFrameBlend blend, QBlendTarget target, QPointF scale, double angle);
    void setProperties(QSubItem sprite, QPoint offset, int time, unsigned int flip,
        QAnimationFrameBlend blend, QBlendTarget target);
    void setProperties(QSubItem sprite, QPoint offset, int time);
    void setTime(int time);
    void setOffset(QPoint offset);
    void setOffsetX(int x);
    void setOffsetY(int y);
    void setSprite(QSubItem sprite);
    void setSpriteGroup(int group);
    void setSpriteIndex(int index);
    void setBlend(QAnimationFrameBlend blend, QBlendTarget target);
    void setBlend(QAnimationFrameBlend blend);
    void setBlendSource(short src);
    void setBlendDestination(short dst);
    void setFlipFlags(unsigned int flip);
    void setAngle(double angle);
    void setScaleFactor(QPointF scale);
    void setScaleX(double x);
    void setScaleY(double y);

    bool checkInterElem(QInterFrameElementType type) const;
    void setInterElem(QInterFrameElementType type, bool on);
    QInterFrameElement* interElement(QInterFrameElementType type) const;

    // A cursor whose selection covers the frame's declaration and box lines.
    QElementTextCursor selectBoxes() const;
    QCollisionBox* insertBox(QCollisionBoxType type, QRect rect);
    // Adds every box of a clipboard collision-box text, as one edit.
    void insertBoxes(const QString& text);

    QAnimation* m_parent = nullptr;
    QCollisionBoxes* boxes[4] = {};
    QList<QInterFrameElement*> interElements;

private:
    int m_group = 0;
    int m_index = 0;
    int m_x = 0;
    int m_y = 0;
    int m_time = 0;
    unsigned int m_flip = 0;
    QAnimationFrameBlend m_blend = QBlendNone;
    QBlendTarget m_target;
    double m_scaleX = 0.0;
    double m_scaleY = 0.0;
    double m_angle = 0.0;
};

// "Clsn1: n" and its kin: the boxes are the box lines below it.
class QCollisionBoxes : public QTextElement
{
public:
    unsigned int groupType() const override { return QTextClsnDecl; }
    // The last line of its last box.
    int lastLine() const override;
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;

    QAnimationFrame* parent() const { return m_parent; }
    QCollisionBoxType clsnType() const { return m_type; }
    unsigned int count() const { return unsigned(boxes.size()); }
    QCollisionBox* at(unsigned int i) const
    {
        return i < unsigned(boxes.size()) ? boxes.at(i) : nullptr;
    }

    // Rewrites the line with the present number of boxes.
    void countChanged();
    // Writes a box line below the last box; returns the new box.
    QCollisionBox* insert(QRect rect);
    // Removes the box lines, keeps the declaration.
    void clear();

    QAnimationFrame* m_parent = nullptr;
    QList<QCollisionBox*> boxes; // in text order
    QCollisionBoxType m_type = QClsn1;
};

// "  Clsn1[i] = x1, y1, x2, y2".
class QCollisionBox : public QTextElement
{
public:
    unsigned int groupType() const override { return QTextClsn; }
    // Takes the declaration along when it was its last box.
    void remove(bool all) override;
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;

    QCollisionBoxes* parent() const { return m_parent; }
    QRect rect() const { return m_rect; }
    // Position under its declaration; 0 without one.
    unsigned int index() const;

    // Stores the corners as given and rewrites the line.
    void setRect(QRect rect);
    // Rewrites the line with the box's position and rectangle.
    void indexChanged();

    QCollisionBoxes* m_parent = nullptr;
    QRect m_rect;
};

// "LoopStart" or "Interpolate Blend/Offset/Scale/Angle".
class QInterFrameElement : public QTextElement
{
public:
    unsigned int groupType() const override { return QTextInterFrame; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;

    QAnimationFrame* parent() const { return m_parent; }
    QInterFrameElementType elementType() const { return m_type; }

    QAnimationFrame* m_parent = nullptr;
    QInterFrameElementType m_type = QLoopStart;
};

extern QElementPool<QAnimation> animAlloc;
extern QElementPool<QAnimationFrame> frmAlloc;
extern QElementPool<QInterFrameElement> ifrmAlloc;
extern QElementPool<QCollisionBoxes> clsnsAlloc;
extern QElementPool<QCollisionBox> clsnAlloc;

// The animation list of one text document, kept in step with every edit of
// the text. The document owns the elements; the model links them together
// and rewrites box counts and indexes after box lines come or go.
class QAnimations : public QOrganizableObject, public QProjectFile
{
    Q_OBJECT

public:
    QAnimations(QProject* project, QSyntaxTextEditor* text);
    ~QAnimations() override;

    // Registers the five line kinds; once, at start-up.
    static void init();
    // Deletes every element object ever made; once, at exit.
    static void release();

    QSyntaxTextEditor* textEditor() const { return m_text; }
    void setTextEditor(QSyntaxTextEditor* text);

    unsigned int count() const { return unsigned(m_anims.size()); }
    QAnimation* at(unsigned int i) const
    {
        return i < unsigned(m_anims.size()) ? m_anims.at(i) : nullptr;
    }
    using QAbstractListModel::index;
    // The current animation of the viewers; kept by them.
    unsigned int index() const { return m_index; }
    void setIndex(unsigned int i) { m_index = i; }
    int find(unsigned int from, int number) const;
    int find(unsigned int from, const QString& text) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    bool fromFile(const QString& path, unsigned int codec, bool keepMeta);
    bool toFile(const QString& path, bool utf8, bool keepState);
    bool save();
    void clear();

    void beginChange() override;
    void endChange() override;
    void remove(unsigned int row) override;
    void move(unsigned int from, unsigned int to) override;
    void autoOrganize() override;

    QAnimation* add(int number);
    QAnimation* insert(unsigned int row, int number);
    void duplicate(unsigned int row, int number);
    // The text of an action (header line first) with its header's number
    // replaced, however the header is spelled ("[begin  action 010]").
    static QString renumbered(const QString& block, int number);
    void copy(unsigned int row);
    bool paste(unsigned int row);

    bool isModified() const override;
    bool isEmpty() const override;
    bool canDiscard() const override;
    bool canSave(unsigned int version) const override;
    void checkErrors() override;

    // Opens an edit block of the linked document for its lifetime, so that an
    // early return cannot leave one open. `joinPrevious` adds the edits to the
    // document's last undo step when no block is open.
    class ChangeBracket
    {
    public:
        explicit ChangeBracket(QElementTextEditor* e, bool joinPrevious = false);
        ~ChangeBracket();
        Q_DISABLE_COPY(ChangeBracket)

    private:
        QElementTextEditor* m_editor;
    };

signals:
    void changed();
    void updated(bool countChanged);
    // Animations and frames that leave the list, sent before their objects go
    // back to their pools: an edit removed their lines, or the list lets go
    // of its document. Whoever keeps one outside the model (a view) lets go
    // of it here; a pooled object is handed out again for another line.
    void elementsLeaving(const QList<QTextElement*>& elements);

public slots:
    void update(QElementTextEditor* editor, QList<QTextElementChange>& changes);

private:
    void link();
    void unlink();
    void dropRows();

    QList<QAnimation*> m_anims;
    unsigned int m_index = 0;
    QSyntaxTextEditor* m_text = nullptr;
    bool m_renumberBoxes = true;

    // Lets go of the document's elements at its end, before they are freed.
    struct Follower final : QElementFollower {
        explicit Follower(QAnimations* list)
            : list(list)
        {
        }
        void documentEnding(QElementTextEditor* editor) override;
        QAnimations* list;
    };
    Follower m_follower { this };
};
