/*
 * Turns an XML description of controllers, keys and triggers into the lookup tables of
 * QMugenSyntaxProperties. fromFile walks the elements once: controllerList or sectionMap picks the
 * container from the element name, getInfo or getTriggerInfo turns the attributes into a QSynInfo,
 * and checkPattern warns about a pattern that cannot compile. The pattern field serves several
 * uses, so the type is settled first, then the pattern that goes with it, and readCommon runs
 * last. Controllers live on the heap and belong to the lists, which clearControllers empties
 * before a reload and on destruction.
 */
#include "mugenprops.h"

#include "foundation/xmlparser.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Type texts by value, as getInfo knows them (0 to 24).
const char* const ParamTypes[] = { "int", "int2", "int3", "intn", "intfloat3", "intfloat3opt",
    "float", "float2", "float2opt", "float3", "exp", "exp2", "exp2value", "exp3", "exp4", "expn",
    "exp2opt", "exp3nil", "string", "strexp", "strexp2", "strexp2nil", "expstr", "expstrexp2",
    "value" };

// Pairs a text with its type. The trigger types are scattered over QSynType, so they need pairs
// where ParamTypes can do with the position alone.
struct TriggerType {
    const char* text;
    QSynType type;
};
const TriggerType TriggerTypes[] = { { "exp", QSynExp }, { "exp2", QSynExp2 }, { "exp3", QSynExp3 },
    { "value", QSynValue }, { "nilexp", QSynNilExp }, { "expopt", QSynExpOpt },
    { "opint", QSynOpInt }, { "opint2", QSynOpInt2 }, { "op2int2", QSynOp2Int2 },
    { "opStr", QSynOpStr }, { "valueeq", QSynValueEq }, { "const", QSynConst } };

QString attr(const QXmlStreamAttributes& a, const char* name)
{
    return a.value(QLatin1String(name)).toString();
}

// True for the types whose pattern field holds a regular expression for the value. The range runs
// from 19 to 24, QSynStrExp to QSynValue, so a type renumbered into it would start to take
// reg_exp.
bool takesValuePattern(QSynType t)
{
    return t == QSynExp2Value || (t >= QSynStrExp && t <= QSynValue) || t == QSynValueEq;
}

// The attributes every entry shares, applied after the type.
void readCommon(QSynInfo& info, const QXmlStreamAttributes& a)
{
    info.minVersion = getVersion(attr(a, "minver"));
    // Kept as text for messages and packed on the next line for comparing. Text that is not a
    // version packs to 0, the lowest version there is.
    info.deprecated = attr(a, "deprecated");
    info.deprecatedVersion = getVersion(info.deprecated);
    info.format = getFormat(attr(a, "format"));
    // Present even with an empty value, the key pattern replaces the type's.
    if (a.hasAttribute(QLatin1String("fmt_reg_exp")))
        info.pattern = attr(a, "fmt_reg_exp");
}

// A pattern that does not compile never matches anything; say so once, when
// the file is read, instead of at every check.
void checkPattern(const QXmlStreamAttributes& a, const QSynInfo& info, const QString& where)
{
    // The pattern of an intn entry is a count, not an expression, so without a key pattern there
    // is nothing to compile. The entry is kept either way; this only warns.
    if (!a.hasAttribute(QLatin1String("fmt_reg_exp")) && !takesValuePattern(info.type))
        return;
    const QRegularExpression re(info.pattern);
    if (!re.isValid())
        qWarning("syntax definitions: the pattern \"%s\" of %s does not compile (%s); "
                 "it never matches",
            qPrintable(info.pattern), qPrintable(where), qPrintable(re.errorString()));
}

} // namespace

quint32 getVersion(const QString& text)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\d+)\\.(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?")));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 0;
    quint32 v = 0;
    for (int i = 1; i <= 4; ++i)
        v |= m.captured(i).toUInt() << (8 * (4 - i));
    return v;
}

int getFormat(const QString& text)
{
    if (text == QLatin1String("idexp"))
        return QSynFormatIndexed;
    if (text == QLatin1String("regexp"))
        return QSynFormatPattern;
    return QSynFormatPlain;
}

QSynInfo getInfo(const QXmlStreamAttributes& a)
{
    QSynInfo info;
    const QStringView type = a.value(QLatin1String("type"));
    // The position in ParamTypes is the QSynType value, so the table must stay in the order of the
    // enumeration. Text that is not found, or a missing type, leaves QSynNone.
    for (int t = 0; t <= QSynValue; ++t) {
        if (type == QLatin1String(ParamTypes[t])) {
            info.type = QSynType(t);
            break;
        }
    }
    if (takesValuePattern(info.type))
        info.pattern = attr(a, "reg_exp");
    else if (info.type == QSynIntN)
        info.pattern = attr(a, "max");
    readCommon(info, a);
    return info;
}

QSynInfo getTriggerInfo(const QXmlStreamAttributes& a)
{
    QSynInfo info;
    const QStringView type = a.value(QLatin1String("type"));
    for (const TriggerType& t : TriggerTypes) {
        if (type == QLatin1String(t.text)) {
            info.type = t.type;
            break;
        }
    }
    if (info.type == QSynValue || info.type == QSynValueEq)
        info.pattern = attr(a, "reg_exp");
    readCommon(info, a);
    return info;
}

QMugenSyntaxProperties::~QMugenSyntaxProperties()
{
    clearControllers();
}

void QMugenSyntaxProperties::clearControllers()
{
    // qDeleteAll frees the controllers but leaves their addresses in the list, hence the clear.
    // Pointers to controllers taken earlier are dangling afterwards.
    for (QList<QSynStateCtrl*>* list : { &stateControllers, &bgControllers, &bgControls, &fntDefs }) {
        qDeleteAll(*list);
        list->clear();
    }
}

QMap<QString, QSynInfo>* QMugenSyntaxProperties::sectionMap(QStringView element)
{
    // Built on each call because it holds the addresses of this object's own maps. Names are
    // compared with case, and a null result makes fromFile pass the element over.
    const struct {
        const char* name;
        QMap<QString, QSynInfo>* map;
    } sections[] = { { "files", &filesKeys }, { "arcade", &arcadeKeys }, { "data", &dataKeys },
        { "size", &sizeKeys }, { "velocity", &velocityKeys }, { "movement", &movementKeys },
        { "camera", &cameraKeys }, { "playerinfo", &playerInfoKeys }, { "bound", &boundKeys },
        { "scaling", &scalingKeys }, { "stageinfo", &stageInfoKeys }, { "shadow", &shadowKeys },
        { "reflection", &reflectionKeys }, { "music", &musicKeys }, { "bgdef", &bgDefKeys },
        { "bg_control_def", &bgControlDefKeys }, { "fnt", &fntKeys },
        { "scene_def", &sceneDefKeys }, { "scene", &sceneKeys } };
    for (const auto& s : sections)
        if (element == QLatin1String(s.name))
            return s.map;
    return nullptr;
}

// Gives null for an element that is no controller. The limit is written in every case, with -1 for
// a list without a bound, as for fnt_def.
QList<QSynStateCtrl*>* QMugenSyntaxProperties::controllerList(QStringView element, int* limit)
{
    *limit = -1;
    if (element == QLatin1String("state_controller")) {
        *limit = MaxStateControllers;
        return &stateControllers;
    }
    if (element == QLatin1String("bg_controller")) {
        *limit = MaxBgControllers;
        return &bgControllers;
    }
    if (element == QLatin1String("bg_control")) {
        *limit = MaxBgControls;
        return &bgControls;
    }
    if (element == QLatin1String("fnt_def"))
        return &fntDefs;
    return nullptr;
}

bool QMugenSyntaxProperties::fromFile(QString path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    // Done only once the file is open, so a missing file leaves the loaded vocabulary as it was,
    // whereas a wrong root leaves the controller lists empty.
    clearControllers();

    QXmlParser xml(&file);
    if (!xml.start("syntax"))
        return false;
    QXmlStreamReader& r = xml.reader;
    const QString fileName = QFileInfo(path).fileName();

    while (!r.atEnd()) {
        if (xml.nextElem() != QXmlStreamReader::StartElement)
            continue;
        // Copied, because the inner loops move the reader on to child elements while the name and
        // attributes of this one are still needed.
        const QString element = r.name().toString();
        const QXmlStreamAttributes a = r.attributes();
        const QString name = attr(a, "name");
        int limit = -1;

        if (element == QLatin1String("consts")) {
            QStringList& group = consts[name];
            // A parse error also makes atEnd true, so a file that breaks off inside the group
            // still ends the loop.
            while (!r.atEnd()) {
                const auto token = xml.nextElem();
                if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("consts"))
                    break;
                if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("const"))
                    group.append(attr(r.attributes(), "name"));
            }
        } else if (QList<QSynStateCtrl*>* list = controllerList(element, &limit)) {
            auto* ctrl = new QSynStateCtrl;
            ctrl->minVersion = getVersion(attr(a, "minver"));
            ctrl->name = name;
            ctrl->deprecated = attr(a, "deprecated");
            ctrl->deprecatedVersion = getVersion(ctrl->deprecated);
            while (!r.atEnd()) {
                const auto token = xml.nextElem();
                if (token == QXmlStreamReader::EndElement && r.name() == element)
                    break;
                if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("param")) {
                    const QXmlStreamAttributes pa = r.attributes();
                    const QSynInfo info = getInfo(pa);
                    const QString param = attr(pa, "name");
                    checkPattern(pa, info, name + QLatin1Char('.') + param);
                    ctrl->params.insert(param, info);
                }
            }
            // With ten background controllers stored, the eleventh is dropped. Its parameters have
            // been read by now, so reading goes on after its end tag.
            if (limit >= 0 && list->size() >= limit) {
                // One more would read as a controller of the next kind in the
                // line states of the checker.
                qWarning("%s: %s \"%s\" is beyond the %d that the checker can tell apart; "
                         "it is left out",
                    qPrintable(fileName), qPrintable(element), qPrintable(name), limit);
                delete ctrl;
            } else {
                list->append(ctrl);
            }
        } else if (element == QLatin1String("trigger")) {
            const QSynInfo info = getTriggerInfo(a);
            checkPattern(a, info, name);
            triggers.insert(name, info);
        } else {
            const QSynInfo info = getInfo(a);
            if (QMap<QString, QSynInfo>* map = sectionMap(element)) {
                checkPattern(a, info, element + QLatin1Char('.') + name);
                map->insert(name, info);
            }
        }
    }
    xml.notifyError();
    return true;
}
