#pragma once

#include "text/groupparam.h"

#include <QPoint>
#include <QPointF>
#include <QVector3D>
#include <QVector>

class QNameComment;

// A bracketed header line, which starts a group. The comment lines directly
// above it belong to the group; one comment-only line there names it.
class QGroupHeader : public QTextElement
{
public:
    unsigned int type() const override { return groupType() | QTextGroupHeader; }
    // From the comment lines above the header to the line before the next
    // group's first line; the last group ends one past the last line.
    int firstLine() const override;
    int lastLine() const override;
    void clean() override;

    QNameComment* nameComment() const { return m_comment; }
    QString nameText() const;
    // An empty text deletes the name comment; otherwise the comment line is
    // rewritten, or a new one is put directly above the header.
    void setNameText(const QString& text);
    // Links header and comment both ways, unlinking their former partners;
    // null unlinks the header's comment. Returns the comment.
    QNameComment* setName(QNameComment* comment);

private:
    QNameComment* m_comment = nullptr;
};

// A comment-only line directly above a group header (empty lines between are
// allowed), naming that group.
class QNameComment : public QTextElement
{
public:
    unsigned int groupType() const override { return QTextNameComment; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;

    QGroupHeader* header() const { return m_header; }
    // The comment without ";" and surrounding blanks.
    QString text() const { return m_text; }
    // Forgets its header, and the header forgets it when it named it.
    void detach();

private:
    friend class QGroupHeader;
    QGroupHeader* m_header = nullptr;
    QString m_text;
};

// Any bracketed header no other kind claims.
class QUnknownGroup : public QGroupHeader
{
public:
    unsigned int groupType() const override { return QTextUnknownGroup; }
    void clean() override;
    void update(const QList<QTextToken>&) override { }
};

// A group that owns parameters: one listed parameter per id, the first valid
// line of that id within the group.
class QParamGroup : public QGroupHeader
{
public:
    unsigned int type() const override { return groupType() | QTextGroupHeader | QTextParamGroup; }
    void clean() override;

    // Told after each parse which listed parameters left the group and which
    // joined it or changed. The document layer's groups react; the base does
    // nothing.
    virtual void paramsRemoved(const QList<QGroupParam*>& params);
    virtual void paramsUpdated(const QList<QGroupParam*>& params);

    int parameterCount() const { return int(m_params.size()); }
    // Null out of range.
    QGroupParam* parameter(int index) const;
    QGroupParam* parameter(QGroupParamID id) const;
    QGroupParam* parameter(const QString& name) const;
    QGroupParam* parameter(QGroupParamID id, QTextElementSubType kind) const;
    const QList<QGroupParam*>& parameters() const { return m_params; }

    // Typed reads; the default when the id has no listed parameter of the kind.
    int paramAsInt(QGroupParamID id, int def) const;
    double paramAsFloat(QGroupParamID id, double def) const;
    QString paramAsString(QGroupParamID id, const QString& def) const;
    QPoint paramAsPoint(QGroupParamID id, const QPoint& def) const;
    QPointF paramAsPointF(QGroupParamID id, const QPointF& def) const;
    QVector3D paramAsVector3(QGroupParamID id, const QVector3D& def) const;
    QVector<int> paramAsIntVector(QGroupParamID id, const QVector<int>& def) const;
    QVector<double> paramAsFloatVector(QGroupParamID id, const QVector<double>& def) const;
    QVariant paramAsVariant(QGroupParamID id, const QVariant& def) const;

    // Rewrites the line of `id`, adds it after the listed parameters, or
    // deletes it for an empty value. The group's own edits are not reported to
    // paramsUpdated (deletions still reach paramsRemoved).
    void setParamValue(QGroupParamID id, const QString& name, const QString& value);

    // Takes `param` out of the list and lists the next line of its id within
    // the group, which is returned (null when there is none).
    QGroupParam* removeParam(QGroupParam* param);

    // Whether the group's own lines are being edited by setParamValue.
    bool notifies() const { return !m_editing; }
    // Lists a parameter last; the linking after a parse decides which.
    void appendParam(QGroupParam* param) { m_params.append(param); }

private:
    bool m_editing = false;
    QList<QGroupParam*> m_params;
};

// A group that appears once in a definitions file, such as [Files].
class QSingletonParamGroup : public QParamGroup
{
public:
    unsigned int groupType() const override { return QTextSingletonGroup; }
    QTextElementSubType subType() const override { return m_kind; }
    void clean() override;
    void update(const QList<QTextToken>&) override { }

    void setKind(QTextElementSubType kind) { m_kind = kind; }

private:
    QTextElementSubType m_kind = QSubNone;
};

// A group whose header is a prefix and a name, such as [Prefix Some name].
class QNamedParamGroup : public QParamGroup
{
public:
    void update(const QList<QTextToken>& tokens) override;
    QString name() const { return m_name; }
    void setName(const QString& name);
    using QGroupHeader::setName;

    const char* prefix = nullptr;

protected:
    QString m_name;
};

class NameCmmReg : public QTextElementReg
{
public:
    unsigned int type() const override { return QTextNameComment; }
    unsigned int beginsWith() const override { return 1; }
    bool matchToken(unsigned int index, QTextToken token) override;
    QTextElement* create() override;
};

class UnknownGrpReg : public QTextElementReg
{
public:
    unsigned int type() const override { return QTextUnknownGroup; }
    unsigned int beginsWith() const override { return 0x5B03; }
    bool matchToken(unsigned int index, QTextToken token) override;
    QTextElement* create() override;
};

// "[name]" or "[name second]", case ignored.
class SingletonGroupReg : public QTextElementReg
{
public:
    SingletonGroupReg(const char* name, const char* second, QTextElementSubType kind);
    unsigned int type() const override { return QTextSingletonGroup; }
    QTextElementSubType subType() const override { return m_kind; }
    unsigned int beginsWith() const override { return 0x5B03; }
    bool matchToken(unsigned int index, QTextToken token) override;
    QTextElement* create() override;

private:
    const char* m_name;
    const char* m_second;
    QTextElementSubType m_kind;
};

// "[prefix name...]"; the derived registration makes the group.
class NamedParamGrpReg : public QTextElementReg
{
public:
    explicit NamedParamGrpReg(const char* prefix);
    unsigned int beginsWith() const override { return 0x5B03; }
    bool matchToken(unsigned int index, QTextToken token) override;
    QTextElement* create() override;
    virtual QNamedParamGroup* createGroup() = 0;

protected:
    const char* m_prefix;
    QString m_prefixText;
    bool m_closed = false;
};

// Registers the name-comment and unknown-group kinds; after the document
// layer's kinds, so that any more specific header kind wins.
void initCommonElements();
// Keeps parameter groups, their parameters and the name comments linked after
// a parse, then tells each affected group what left it and what joined it.
// Called with every batch before it is delivered.
void updateCommonElements(QList<QTextElementChange>& changes);
// Deletes every pooled object; at shutdown, after every document is gone.
void releaseCommonElements();
