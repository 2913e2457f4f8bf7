#pragma once

#include "text/synproc.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>

// The format of a value, as the syntax file names it in "type". The numbers
// are stored, so they never change.
enum QSynType : int {
    QSynInt = 0,
    QSynInt2 = 1,
    QSynInt3 = 2,
    QSynIntN = 3, // one integer, then at most "max" more
    QSynIntFloat3 = 4,
    QSynIntFloat3Opt = 5,
    QSynFloat = 6,
    QSynFloat2 = 7,
    QSynFloat2Opt = 8,
    QSynFloat3 = 9,
    QSynExp = 10,
    QSynExp2 = 11,
    QSynExp2Value = 12,
    QSynExp3 = 13,
    QSynExp4 = 14,
    QSynExpN = 15,
    QSynExp2Opt = 16,
    QSynExp3Nil = 17,
    QSynString = 18,
    QSynStrExp = 19,
    QSynStrExp2 = 20,
    QSynStrExp2Nil = 21,
    QSynExpStr = 22,
    QSynExpStrExp2 = 23,
    QSynValue = 24,
    QSynNilExp = 25,
    QSynExpOpt = 26,
    QSynOpInt = 27,
    QSynOpInt2 = 28,
    QSynOp2Int2 = 29,
    QSynOpStr = 30,
    QSynValueEq = 31,
    QSynConst = 32,
    QSynNone = 33, // nothing is checked
};

// How a written key is recognised.
enum QSynFormat : int {
    QSynFormatPlain = 0, // the name, ignoring case
    QSynFormatIndexed = 1, // the name followed by an index in parentheses
    QSynFormatPattern = 2, // the key pattern, as a whole, ignoring case
};

// One parameter, section key or trigger of the vocabulary.
struct QSynInfo {
    QSynInfo() = default;
    QSynInfo(QSynType type, const QString& pattern)
        : type(type)
        , pattern(pattern)
    {
    }

    QSynType type = QSynNone;
    int format = QSynFormatPlain;
    quint32 minVersion = 0; // packed; 0 for every version
    quint32 deprecatedVersion = 0;
    QString deprecated; // version text; empty when not deprecated
    // One of: the value pattern, the count of an "intn" entry, or the key
    // pattern (which replaces either).
    QString pattern;
};

// One controller of the vocabulary.
struct QSynStateCtrl {
    quint32 minVersion = 0;
    quint32 deprecatedVersion = 0;
    QString name;
    QString deprecated;
    QMap<QString, QSynInfo> params;
};

// Packs a version text "a.b[.c[.d]]" into one number, a byte per part from
// the top (1.1 is 0x1010000); any other text gives 0.
quint32 getVersion(const QString& text);
int getFormat(const QString& text);
// The entry of a "param" child or a section element.
QSynInfo getInfo(const QXmlStreamAttributes& attributes);
// The entry of a "trigger" element.
QSynInfo getTriggerInfo(const QXmlStreamAttributes& attributes);

// The vocabulary of the engine's text files, read from syntax_mugen.xml: the
// checker knows no controller, key or trigger by itself.
class QMugenSyntaxProperties : public QSyntaxProperties
{
public:
    // The line analysis keeps a controller's position in its list in the
    // line's block state, which has room for this many of each kind.
    static constexpr int MaxStateControllers = 167;
    static constexpr int MaxBgControllers = 10;
    static constexpr int MaxBgControls = 40;

    QMugenSyntaxProperties() = default;
    ~QMugenSyntaxProperties() override;
    QMugenSyntaxProperties(const QMugenSyntaxProperties&) = delete;
    QMugenSyntaxProperties& operator=(const QMugenSyntaxProperties&) = delete;

    // False, with no message, for a missing file or a root other than
    // "syntax". A malformed file shows one "XML Error" box, keeps what was
    // read before the fault and gives true. The controller lists are emptied
    // first; the maps are added to.
    bool fromFile(QString path) override;

    // The lists own their controllers and keep them in file order.
    QList<QSynStateCtrl*> stateControllers;
    QList<QSynStateCtrl*> bgControllers;
    QList<QSynStateCtrl*> bgControls;
    QList<QSynStateCtrl*> fntDefs;
    QMap<QString, QSynInfo> filesKeys;
    QMap<QString, QSynInfo> arcadeKeys;
    QMap<QString, QSynInfo> dataKeys;
    QMap<QString, QSynInfo> sizeKeys;
    QMap<QString, QSynInfo> velocityKeys;
    QMap<QString, QSynInfo> movementKeys;
    QMap<QString, QSynInfo> cameraKeys;
    QMap<QString, QSynInfo> playerInfoKeys;
    QMap<QString, QSynInfo> boundKeys;
    QMap<QString, QSynInfo> scalingKeys;
    QMap<QString, QSynInfo> stageInfoKeys;
    QMap<QString, QSynInfo> shadowKeys;
    QMap<QString, QSynInfo> reflectionKeys;
    QMap<QString, QSynInfo> musicKeys;
    QMap<QString, QSynInfo> bgDefKeys;
    QMap<QString, QSynInfo> bgControlDefKeys;
    QMap<QString, QSynInfo> fntKeys;
    QMap<QString, QSynInfo> sceneDefKeys;
    QMap<QString, QSynInfo> sceneKeys;
    QMap<QString, QSynInfo> triggers;
    // Constant group name -> its constant names in file order, duplicates kept.
    QMap<QString, QStringList> consts;

private:
    void clearControllers();
    QMap<QString, QSynInfo>* sectionMap(QStringView element);
    QList<QSynStateCtrl*>* controllerList(QStringView element, int* limit);
};
