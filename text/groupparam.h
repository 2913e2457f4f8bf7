#pragma once

#include "foundation/cache.h"
#include "text/textelement.h"

#include <QVariant>

class QParamGroup;

// Low 16 bits name the key, high 16 bits an index for numbered keys; the
// document layer that registers the keys chooses the values. A type of its
// own, so that a group's parameter(id) and parameter(index) stay apart.
enum QGroupParamID : int {};

// A "key = value" line of a group. The value is read from the line's tokens
// and can be written back; the group link is kept by updateCommonElements().
class QGroupParam : public QTextElement
{
public:
    unsigned int groupType() const override { return QTextGroupParam; }
    virtual QVariant getValue() const = 0;

    QGroupParamID paramID() const { return m_id; }
    QString name() const { return m_name; }
    QParamGroup* group() const { return m_group; }
    void setGroup(QParamGroup* group) { m_group = group; }

    // Called by the registration on an object fresh from the pool.
    void setup(const QString& name, QGroupParamID id)
    {
        m_name = name;
        m_id = id;
    }

    // Writes the line as "name = value" without parsing it again: the
    // setters store their value first, so element and text agree.
    void changeValue(const QString& value);

protected:
    QString m_name;
    QGroupParamID m_id = QGroupParamID(0);
    QParamGroup* m_group = nullptr;
};

class QStringParam : public QGroupParam
{
public:
    static constexpr QTextElementSubType Kind = QSubString;
    QTextElementSubType subType() const override { return Kind; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;
    QVariant getValue() const override { return value; }
    QString value;
};

class QValueParam : public QGroupParam
{
public:
    static constexpr QTextElementSubType Kind = QSubValue;
    QTextElementSubType subType() const override { return Kind; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;
    QVariant getValue() const override { return value; }
    void setValue(const QString& v);
    QString value;
};

class QIntParam : public QGroupParam
{
public:
    static constexpr QTextElementSubType Kind = QSubInt;
    QTextElementSubType subType() const override { return Kind; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;
    QVariant getValue() const override { return value; }
    void setValue(int v);
    int value = 0;
};

// Up to ten comma-separated integers.
class QIntNParam : public QGroupParam
{
public:
    static constexpr QTextElementSubType Kind = QSubIntN;
    static constexpr int MaxValues = 10;
    QTextElementSubType subType() const override { return Kind; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;
    // One value: int; two: QPoint; none or three and more: a list of ints.
    QVariant getValue() const override;
    // Indexes from 10 on are ignored: there is no room for them.
    void setValue(unsigned char index, int v);
    unsigned char count = 0;
    int values[MaxValues] = {};
};

class QFloatParam : public QGroupParam
{
public:
    static constexpr QTextElementSubType Kind = QSubFloat;
    QTextElementSubType subType() const override { return Kind; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;
    QVariant getValue() const override { return value; }
    void setValue(double v);
    double value = 0;
};

// Up to ten comma-separated numbers, read in single precision.
class QFloatNParam : public QGroupParam
{
public:
    static constexpr QTextElementSubType Kind = QSubFloatN;
    static constexpr int MaxValues = 10;
    QTextElementSubType subType() const override { return Kind; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;
    // One value: double; two: QPointF; three: QVector3D; otherwise a list.
    QVariant getValue() const override;
    // Indexes from 10 on are ignored: there is no room for them.
    void setValue(unsigned char index, double v);
    unsigned char count = 0;
    double values[MaxValues] = {};
};

// One step of a command sequence.
struct QCommandElement {
    enum Key : quint32 {
        Up = 1,
        Down = 2,
        Back = 4,
        Forward = 8,
        ButtonA = 16,
        ButtonB = 32,
        ButtonC = 64,
        ButtonX = 128,
        ButtonY = 256,
        ButtonZ = 512,
        ButtonS = 1024,
    };
    // Written "/", "~", "$" and ">".
    enum Modifier : quint16 { Hold = 1, Release = 2, Direction = 4, NoneBetween = 8 };
    quint32 keys = 0;
    quint16 modifiers = 0;
    quint16 time = 0; // the number after "~", 0 when none
};

class QCommandParam : public QGroupParam
{
public:
    static constexpr QTextElementSubType Kind = QSubCommand;
    QTextElementSubType subType() const override { return Kind; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;
    QVariant getValue() const override { return toString(); }
    QString toString() const;
    // The number of steps, a ">" step counting 3.
    int length() const;
    QList<QCommandElement> elements;
};

// The engine version a file was written for, major << 24 | minor << 16; 0
// for the older date notation.
class QVersionParam : public QGroupParam
{
public:
    static constexpr QTextElementSubType Kind = QSubVersion;
    QTextElementSubType subType() const override { return Kind; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;
    QVariant getValue() const override { return value; }
    void setVersion(unsigned int v);
    unsigned int value = 0;
};

// A file name as written, which may span several tokens (slashes, blanks).
class QFileParam : public QGroupParam
{
public:
    static constexpr QTextElementSubType Kind = QSubFile;
    QTextElementSubType subType() const override { return Kind; }
    void clean() override;
    void update(const QList<QTextToken>& tokens) override;
    QVariant getValue() const override { return value; }
    void setPath(const QString& path);
    QString value;
};

extern QElementPool<QStringParam> strAlloc;
extern QElementPool<QValueParam> valAlloc;
extern QElementPool<QIntParam> intAlloc;
extern QElementPool<QIntNParam> intnAlloc;
extern QElementPool<QFloatParam> floatAlloc;
extern QElementPool<QFloatNParam> floatnAlloc;
extern QElementPool<QCommandParam> cmdPAlloc;
extern QElementPool<QVersionParam> verAlloc;
extern QElementPool<QFileParam> fpAlloc;

// Recognises "key = value" lines of one key (case ignored) and one value kind.
class ParamRegBase : public QTextElementReg
{
public:
    ParamRegBase(const QString& name, QGroupParamID id, QTextElementSubType kind);

    unsigned int type() const override { return QTextGroupParam; }
    QTextElementSubType subType() const override { return m_kind; }
    unsigned int beginsWith() const override { return m_code; }
    bool matchToken(unsigned int index, QTextToken token) override;

protected:
    QString m_name;
    unsigned int m_code;
    QGroupParamID m_id;
    QTextElementSubType m_kind;
};

template<class T> class ParamReg : public ParamRegBase
{
public:
    ParamReg(const QString& name, QGroupParamID id, QRecycleAllocator<T>* pool)
        : ParamRegBase(name, id, T::Kind)
        , m_pool(pool)
    {
    }

    QTextElement* create() override
    {
        T* param = m_pool->alloc();
        param->setup(m_name, m_id);
        return param;
    }

private:
    QRecycleAllocator<T>* m_pool;
};
