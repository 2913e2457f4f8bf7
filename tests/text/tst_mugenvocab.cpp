#include "corpus.h"
#include "mugenfixture.h"
#include "promptrecorder.h"

#include "foundation/txtutils.h"
#include "text/syntaxeditor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

// The vocabulary that ships with the editor, read by the ordinary reader and
// applied by the ordinary checker: real files must check clean and genuine
// mistakes in them must be reported.

namespace {

const char* const VocabularyPath = TQ_SOURCE_DIR "/data/syntax_mugen.xml";

QString teamFile(const QString& name)
{
    return QStringLiteral(TQ_SOURCE_DIR "/tests/text/vocabulary/") + name;
}

// The team's files are UTF-8, perhaps with a byte-order mark, which is no
// part of the text that the checker sees.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The messages of one checked document, as "line: E start end text" with
// lines counted from 1. Those recorded on a header that the checker does not
// know (the system screens' own sections) and on the lines below it are only
// counted: nothing in the vocabulary can check them.
struct CheckedText {
    QStringList messages;
    int underUnknownHeaders = 0;
};

CheckedText collectMessages(const QTextDocument& doc)
{
    CheckedText out;
    bool unknownSection = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextEditorBlockData* d = QTextDocLayout::record(b);
        if (!d)
            continue;
        QStringList msgs;
        for (const QSynMsg& m : d->messages)
            msgs << QStringLiteral("%1 %2 %3 %4")
                        .arg(QLatin1Char("EDW"[m.type]))
                        .arg(m.start)
                        .arg(m.end)
                        .arg(m.text);
        if (d->headerLine)
            unknownSection = std::any_of(msgs.begin(), msgs.end(),
                [](const QString& m) { return m.endsWith(QLatin1String(" Invalid group")); });
        if (unknownSection)
            out.underUnknownHeaders += int(msgs.size());
        else
            for (const QString& m : msgs)
                out.messages << QStringLiteral("%1: %2").arg(b.blockNumber() + 1).arg(m);
    }
    return out;
}

// A text driven through the checker over a bare document: the team files
// and the mutated lines are text, not files, and want no more than that.
CheckedText checkText(QMugenSyntaxProperties* props, const QString& text,
    quint32 version = QSyntaxProcessor::DefaultVersion)
{
    MugenChecker c(props);
    c.proc->setVersion(version);
    c.setText(text);
    return collectMessages(c.doc);
}

bool takesValuePattern(QSynType t)
{
    return t == QSynExp2Value || (t >= QSynStrExp && t <= QSynValue) || t == QSynValueEq;
}

} // namespace

class TestMugenVocab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase()
    {
        QSyntaxTextEditor::releaseProperties();
        QMugenSyntaxHierarchy::release();
    }
    void staysWithinTheCheckerLimits();
    void patternsCompileAndAreLowerCase();
    void leavesOutWhatTheCheckerHardCodes();
    void teamFilesCoverTheVocabulary();
    void teamFilesCheckClean_data();
    void teamFilesCheckClean();
    void mistakesAreReported_data();
    void mistakesAreReported();
    void sampleFilesCheckClean_data();
    void sampleFilesCheckClean();
    void realFormsAreAccepted_data();
    void realFormsAreAccepted();

private:
    QMugenSyntaxProperties m_props;
};

void TestMugenVocab::initTestCase()
{
    installFixtureColors();
    PromptRecorder prompts;
    QVERIFY(m_props.fromFile(QString::fromUtf8(VocabularyPath)));
    // The sample files are opened as the editor opens them, with the
    // vocabularies it reads at start-up.
    initCodecs();
    QSyntaxTextEditor::initProperties(QStringLiteral(TQ_SOURCE_DIR "/data"));
    QCOMPARE(prompts.count(), 0); // no XML error, no controller over a limit
}

// The line analysis keeps a controller's position in the block state; the
// reader drops what lies beyond the room it has, so the file must not rely on it.
void TestMugenVocab::staysWithinTheCheckerLimits()
{
    QFile f(QString::fromUtf8(VocabularyPath));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    auto written = [&](const char* element) {
        return int(xml.count(QRegularExpression(QStringLiteral("<%1 ").arg(QLatin1String(element)))));
    };
    QCOMPARE(m_props.stateControllers.size(), written("state_controller"));
    QCOMPARE(m_props.bgControllers.size(), written("bg_controller"));
    QCOMPARE(m_props.bgControls.size(), written("bg_control"));
    QVERIFY(m_props.stateControllers.size() <= QMugenSyntaxProperties::MaxStateControllers);
    QVERIFY(m_props.bgControllers.size() <= QMugenSyntaxProperties::MaxBgControllers);
    QVERIFY(m_props.bgControls.size() <= QMugenSyntaxProperties::MaxBgControls);
    QVERIFY(!m_props.fntDefs.isEmpty());

    // A controller found under a second name would never be reached.
    QSet<QString> names;
    for (const QSynStateCtrl* c : m_props.stateControllers) {
        QVERIFY2(!names.contains(c->name.toLower()), qPrintable(c->name));
        names.insert(c->name.toLower());
    }

    const QList<const QMap<QString, QSynInfo>*> sections { &m_props.filesKeys, &m_props.arcadeKeys,
        &m_props.dataKeys, &m_props.sizeKeys, &m_props.velocityKeys, &m_props.movementKeys,
        &m_props.cameraKeys, &m_props.playerInfoKeys, &m_props.boundKeys, &m_props.scalingKeys,
        &m_props.stageInfoKeys, &m_props.shadowKeys, &m_props.reflectionKeys, &m_props.musicKeys,
        &m_props.bgDefKeys, &m_props.bgControlDefKeys, &m_props.fntKeys, &m_props.sceneDefKeys,
        &m_props.sceneKeys };
    for (int i = 0; i < sections.size(); ++i)
        QVERIFY2(!sections[i]->isEmpty(), qPrintable(QString::number(i)));

    // Every constant trigger needs its group, named like the trigger in
    // lower case; a group of constants must be written in lower case, since
    // the written constant is lowered before the look-up.
    int constTriggers = 0;
    for (auto it = m_props.triggers.begin(); it != m_props.triggers.end(); ++it) {
        if (it->type != QSynConst)
            continue;
        ++constTriggers;
        QVERIFY2(m_props.consts.contains(it.key().toLower()), qPrintable(it.key()));
    }
    QCOMPARE(constTriggers, 3);
    for (auto it = m_props.consts.begin(); it != m_props.consts.end(); ++it)
        for (const QString& c : *it)
            QVERIFY2(c == c.toLower(), qPrintable(c));
}

void TestMugenVocab::patternsCompileAndAreLowerCase()
{
    auto check = [](const QString& owner, const QString& key, const QSynInfo& info) {
        const QString where = owner + QLatin1Char('/') + key;
        QVERIFY2(info.type != QSynExpStrExp2, qPrintable(where)); // its values are never checked
        if (info.format == 2 || takesValuePattern(info.type)) {
            QVERIFY2(!info.pattern.isEmpty(), qPrintable(where));
            const QRegularExpression re(info.pattern);
            QVERIFY2(re.isValid(), qPrintable(where + QLatin1String(": ") + re.errorString()));
        }
        // Values are lowered before they are matched.
        if (info.format != 2 && takesValuePattern(info.type))
            QVERIFY2(info.pattern == info.pattern.toLower(), qPrintable(where));
        if (info.type == QSynIntN)
            QVERIFY2(info.pattern.toInt() > 0, qPrintable(where));
    };
    const QList<QPair<const char*, const QList<QSynStateCtrl*>*>> lists { { "state", &m_props.stateControllers },
        { "bg", &m_props.bgControllers }, { "bgctrl", &m_props.bgControls }, { "fnt", &m_props.fntDefs } };
    for (const auto& list : lists)
        for (const QSynStateCtrl* c : *list.second)
            for (auto it = c->params.begin(); it != c->params.end(); ++it)
                check(QLatin1String(list.first) + QLatin1Char('/') + c->name, it.key(), *it);
    for (auto it = m_props.triggers.begin(); it != m_props.triggers.end(); ++it)
        check(QStringLiteral("trigger"), it.key(), *it);
    for (auto it = m_props.sceneKeys.begin(); it != m_props.sceneKeys.end(); ++it)
        check(QStringLiteral("scene"), it.key(), *it);
    for (auto it = m_props.filesKeys.begin(); it != m_props.filesKeys.end(); ++it)
        check(QStringLiteral("files"), it.key(), *it);
    for (auto it = m_props.sceneDefKeys.begin(); it != m_props.sceneDefKeys.end(); ++it)
        check(QStringLiteral("scenedef"), it.key(), *it);
}

// Trigger lines, persistent, ignorehitpause and the null controller have
// fixed handling; entries for them would shadow it or never be reached.
void TestMugenVocab::leavesOutWhatTheCheckerHardCodes()
{
    const QRegularExpression triggerKey(QStringLiteral("^trigger(all|\\d*)$"),
        QRegularExpression::CaseInsensitiveOption);
    bool hasNull = false;
    for (const QSynStateCtrl* c : m_props.stateControllers) {
        hasNull |= c->name == QLatin1String("null");
        for (const QString& key : c->params.keys()) {
            QVERIFY2(!triggerKey.match(key).hasMatch(), qPrintable(c->name + QLatin1Char('/') + key));
            QVERIFY2(key.compare(QLatin1String("persistent"), Qt::CaseInsensitive) != 0, qPrintable(c->name));
            QVERIFY2(key.compare(QLatin1String("ignorehitpause"), Qt::CaseInsensitive) != 0, qPrintable(c->name));
        }
    }
    QVERIFY(hasNull);
    for (const QSynStateCtrl* c : m_props.bgControls) {
        QVERIFY2(!c->params.contains(QStringLiteral("time")), qPrintable(c->name));
        QVERIFY2(!c->params.contains(QStringLiteral("ctrlid")), qPrintable(c->name));
    }
}

// The team's files are meant to hold one [State] per controller and a line
// for each trigger; a vocabulary entry that they miss would go unchecked.
void TestMugenVocab::teamFilesCoverTheVocabulary()
{
    const QString controllers = readText(teamFile(QStringLiteral("controllers.cns")));
    for (const QSynStateCtrl* c : m_props.stateControllers) {
        const QRegularExpression typeLine(QStringLiteral("^type = %1$").arg(QRegularExpression::escape(c->name)),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        QVERIFY2(typeLine.match(controllers).hasMatch(), qPrintable(c->name));
        for (const QString& key : c->params.keys()) {
            const QRegularExpression keyLine(QStringLiteral("^%1(\\(\\d+\\))? = ").arg(QRegularExpression::escape(key)),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
            QVERIFY2(keyLine.match(controllers).hasMatch(), qPrintable(c->name + QLatin1Char('/') + key));
        }
    }
    const QString triggers = readText(teamFile(QStringLiteral("triggers.cns")));
    for (const QString& name : m_props.triggers.keys()) {
        const QRegularExpression use(QStringLiteral("\\b%1\\b").arg(name), QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(use.match(triggers).hasMatch(), qPrintable(name));
    }
}

void TestMugenVocab::teamFilesCheckClean_data()
{
    QTest::addColumn<QString>("file");
    for (const char* f : { "controllers.cns", "triggers.cns", "character.def", "stage.def", "storyboard.def",
             "font.def", "font-truetype.def" })
        QTest::newRow(f) << QString::fromLatin1(f);
}

void TestMugenVocab::teamFilesCheckClean()
{
    QFETCH(QString, file);
    const QString text = readText(teamFile(file));
    QVERIFY(!text.isEmpty());
    const CheckedText r = checkText(&m_props, text);
    QCOMPARE(r.messages.join(QLatin1Char('\n')), QString());
    QCOMPARE(r.underUnknownHeaders, 0);
}

void TestMugenVocab::mistakesAreReported_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("header"); // the section holding the line
    QTest::addColumn<QString>("line");   // the line as written, replaced by `mutated`
    QTest::addColumn<QString>("mutated");
    QTest::addColumn<quint32>("version");
    // The messages of the mutated line; "+n: " marks those n lines below it.
    QTest::addColumn<QStringList>("expected");

    const quint32 v11 = QSyntaxProcessor::DefaultVersion;
    QTest::newRow("unknown parameter")
        << "controllers.cns" << "[State 200, PosSet]" << "x = Const(size.xscale) * 2" << "z = 1" << v11
        << QStringList { "E 0 1 Unknown parameter 'z' for the 'PosSet' controller" };
    QTest::newRow("bad value word")
        << "controllers.cns" << "[State 200, HitDef]" << "ground.type = High" << "ground.type = Middle" << v11
        << QStringList { "E 14 20 Unknown parameter value 'middle'" };
    QTest::newRow("bad prefix word") << "controllers.cns" << "[State 200, PlaySnd]" << "value = F5, 2"
                                     << "value = G5, 2" << v11
                                     << QStringList { "W 8 10 This parameter requires 2 value(s)" };
    QTest::newRow("missing second value")
        << "controllers.cns" << "[State 200, RemapPal]" << "source = 1, 2" << "source = 1" << v11
        << QStringList { "W 9 10 This parameter requires 2 value(s)" };
    QTest::newRow("parameter newer than the project")
        << "controllers.cns"
        << "[State 200, PlaySnd]"
        << "volumescale = var(1) + 2"
        << "volumescale = 1" << 0x1000000u
        << QStringList {
               "E 0 11 Parameter invalid for the M.U.G.E.N. version of the current project",
               "E 12 14 Syntax error - code ends before line", // the value is left unread
               // The controllers of the newer version, whose keys are then left unread.
               "+529: E 7 19 Controller invalid for the M.U.G.E.N. version of the current project",
               "+532: E 0 12 Syntax error - code ends before line",
               "+533: E 0 7 Syntax error - code ends before line",
               "+546: E 7 11 Controller invalid for the M.U.G.E.N. version of the current project",
               "+549: E 0 12 Syntax error - code ends before line",
               "+550: E 0 9 Syntax error - code ends before line",
               "+551: E 0 9 Syntax error - code ends before line",
               "+552: E 0 7 Syntax error - code ends before line",
               "+553: E 0 13 Syntax error - code ends before line",
               "+554: E 0 12 Syntax error - code ends before line",
               "+555: E 0 7 Syntax error - code ends before line"
           };
    QTest::newRow("unknown trigger")
        << "triggers.cns" << "[State 1000, time]" << "trigger4 = TicksPerSecond = 60"
        << "trigger4 = TicksPerMinute = 60" << v11 << QStringList { "E 11 25 Unknown trigger 'TicksPerMinute'" };
    QTest::newRow("bad state type")
        << "triggers.cns" << "[State 1000, state]" << "trigger2 = StateType = S" << "trigger2 = StateType = Q"
        << v11 << QStringList { "E 23 24 Unknown value" };
    QTest::newRow("unknown constant")
        << "triggers.cns" << "[State 1000, system]" << "trigger4 = Const(data.life) = 1000"
        << "trigger4 = Const(data.lives) = 1000" << v11 << QStringList { "E 17 27 Unknown constant 'data.lives'" };
    QTest::newRow("trigger newer than the project")
        << "triggers.cns" << "[State 1000, system]" << "trigger3 = CameraZoom = 1" << "trigger3 = CameraZoom = 1"
        << 0x1000000u << QStringList { "E 11 21 Trigger invalid for the M.U.G.E.N. version of the current project" };
    QTest::newRow("projectile id without operator")
        << "triggers.cns" << "[State 1000, projectiles]" << "trigger1 = ProjContact = 1"
        << "trigger1 = ProjContact1200 1" << v11
        << QStringList { "E 27 28 Unexpected token '1'", "E 28 28 Unexpected token ''" };
    QTest::newRow("unknown camera key")
        << "stage.def" << "[Camera]" << "startx = 0" << "startw = 0" << v11
        << QStringList { "E 0 6 Unknown parameter 'startw' for the 'Camera' controller" };
    QTest::newRow("unknown blending")
        << "stage.def" << "[BG Water]" << "trans = addalpha" << "trans = blend" << v11
        << QStringList { "E 8 13 Unknown parameter value 'blend'" };
    QTest::newRow("unknown background type") << "stage.def" << "[BG Marker]" << "type = dummy"
                                             << "type = dumb" << v11
                                             << QStringList { "E 7 11 Unknown 'BG' type", "+1: E 0 4 Syntax error - code ends before line" };
    QTest::newRow("unknown scene key")
        << "storyboard.def" << "[Scene 0]" << "layer0.anim = 100" << "layer0.anime = 100" << v11
        << QStringList { "E 0 12 Unknown parameter 'layer0.anime' for the 'Scene' controller" };
    QTest::newRow("unknown font type") << "font.def" << "[Def]" << "Type = bitmap" << "Type = vector" << v11
                                       << QStringList { "E 7 13 Unknown 'Def' type", // and no key of the block can be checked
               "+1: E 0 9 Syntax error - code ends before line", "+2: E 0 11 Syntax error - code ends before line",
               "+3: E 0 8 Syntax error - code ends before line", "+4: E 0 10 Syntax error - code ends before line",
               "+5: E 0 15 Syntax error - code ends before line" };
    QTest::newRow("palette without number")
        << "character.def" << "[Files]" << "pal1 = fighter1.act" << "pal = fighter1.act" << v11
        << QStringList { "E 0 3 Unknown parameter 'pal' for the 'Files' controller" };
}

// Each row is a mutated copy of a clean file: the mutated line must report
// exactly its mistake, and no other line may change its verdict.
void TestMugenVocab::mistakesAreReported()
{
    QFETCH(QString, file);
    QFETCH(QString, header);
    QFETCH(QString, line);
    QFETCH(QString, mutated);
    QFETCH(quint32, version);
    QFETCH(QStringList, expected);

    QStringList lines = readText(teamFile(file)).split(QLatin1Char('\n'));
    const int head = int(lines.indexOf(header));
    QVERIFY2(head >= 0, qPrintable(header));
    const int at = int(lines.indexOf(line, head));
    QVERIFY2(at > head, qPrintable(line));
    lines[at] = mutated;

    QStringList withLine;
    for (const QString& m : expected) {
        const int below = m.startsWith(QLatin1Char('+')) ? m.mid(1, m.indexOf(QLatin1Char(':')) - 1).toInt() : 0;
        withLine << QStringLiteral("%1: %2").arg(at + 1 + below).arg(below ? m.mid(m.indexOf(QLatin1Char(':')) + 2) : m);
    }
    const CheckedText r = checkText(&m_props, lines.join(QLatin1Char('\n')), version);
    QCOMPARE(r.messages.join(QLatin1Char('\n')), withLine.join(QLatin1Char('\n')));
}

void TestMugenVocab::sampleFilesCheckClean_data()
{
    QTest::addColumn<QString>("file");
    // Remaining messages, each explained; "line: E start end text".
    QTest::addColumn<QStringList>("known");
    // Messages on and below headers of the system screens ([Title Info],
    // [Lifebar], [Characters], [BG0Def] ...), which no vocabulary map covers:
    // their lines are checked against the section before them.
    QTest::addColumn<int>("underUnknownHeaders");

    // The sample character writes PosFreeze's "x" and "y", which the engine
    // passes over: it reads "value" only.
    const QStringList kfmCns { "1474: E 0 1 Unknown parameter 'x' for the 'PosFreeze' controller",
        "1475: E 0 1 Unknown parameter 'y' for the 'PosFreeze' controller" };

    const QStringList none;
    auto row = [](const char* file, const QStringList& known, int unknown) {
        QTest::newRow(file) << QStringLiteral("mugen11a/") + QLatin1String(file) << known << unknown;
    };
    row("chars/kfm/kfm.def", none, 0);
    row("chars/kfm/kfm.cns", kfmCns, 0);
    row("chars/kfm/kfm.cmd", none, 0);
    row("chars/kfm/kfm.air", none, 0);
    row("chars/kfm/intro.def", none, 0);
    row("chars/kfm/ending.def", none, 0);
    row("chars/kfm720/kfm720.def", none, 0);
    row("chars/kfm720/kfm720.cns", kfmCns, 0); // the same lines at 720p
    row("chars/kfm720/kfm720.cmd", none, 0);
    row("chars/kfm720/kfm720.air", none, 0);
    row("chars/kfm720/intro.def", none, 0);
    row("chars/kfm720/ending.def", none, 0);
    row("data/common1.cns", none, 0);
    row("stages/kfm.def", none, 0);
    row("stages/stage0.def", none, 0);
    row("stages/stage0-720.def", none, 0);
    row("data/kfm/credits.def", none, 23);
    row("data/kfm/gameover.def", none, 0);
    row("data/kfm/intro.def", none, 27);
    row("data/kfm/logo.def", none, 0);
    row("data/kfm/select.def", none, 9);
    row("data/kfm/system.def", none, 302);
    row("data/system.def", none, 367);
    row("data/fight.def", none, 292);
    for (const char* f : { "arcade.def", "enter48.def", "f-4x6.def", "f-6x9.def", "infofont.def",
             "msgothic-tt36.def", "mssansserif-tt36.def", "name14.def", "num1.def", "num48.def", "options.def" })
        row(qPrintable(QStringLiteral("font/") + QLatin1String(f)), none, 0);
}

void TestMugenVocab::sampleFilesCheckClean()
{
    QFETCH(QString, file);
    QFETCH(QStringList, known);
    QFETCH(int, underUnknownHeaders);
    TQ_REQUIRE_CORPUS(file);

    // Decoded, its language found, highlighted and checked as the editor
    // does it for a file it opens.
    QSyntaxTextEditor doc(nullptr, QProjectFileDef, true, QSyntaxProcessor::DefaultVersion, true);
    QVERIFY(doc.fromFile(corpusPath(file), unsigned(codecIndex("UTF-8")), false));
    QCOMPARE(doc.codecName(), QStringLiteral("UTF-8"));
    // Any other language would check nothing and pass for clean.
    QCOMPARE(doc.syntaxProcessor()->type, QSyntaxMugen);

    const CheckedText r = collectMessages(*doc.document());
    QCOMPARE(r.messages.join(QLatin1Char('\n')), known.join(QLatin1Char('\n')));
    QCOMPARE(r.underUnknownHeaders, underUnknownHeaders);

    // The document's message list holds the same messages as its lines.
    QStringList listed, recorded;
    for (int i = 0; i < doc.messages()->size(); ++i) {
        const QMsg& m = doc.messages()->at(i);
        listed << QStringLiteral("%1: %2 %3").arg(m.line + 1).arg(m.index).arg(m.text);
    }
    for (QTextBlock b = doc.document()->begin(); b.isValid(); b = b.next())
        if (const QTextEditorBlockData* d = QTextDocLayout::record(b))
            for (const QSynMsg& m : d->messages)
                recorded << QStringLiteral("%1: %2 %3")
                                .arg(b.blockNumber() + 1)
                                .arg(m.start)
                                .arg(m.text);
    QCOMPARE(listed.join(QLatin1Char('\n')), recorded.join(QLatin1Char('\n')));
}

namespace {

// A line inside the smallest text that reaches its section; `where` names the
// section: "statedef", "cmd", "air", "[Velocity]" (a header as written), or
// a state controller's type.
QString placed(const QString& where, const QString& line)
{
    if (where == QLatin1String("statedef"))
        return QStringLiteral("[Statedef 200]\n%1\n").arg(line);
    if (where == QLatin1String("cmd"))
        return QStringLiteral("[Command]\nname = \"x\"\n%1\ntime = 15\n").arg(line);
    if (where == QLatin1String("air"))
        return QStringLiteral("[Begin Action 0]\n%1\n").arg(line);
    if (where.startsWith(QLatin1Char('[')))
        return QStringLiteral("%1\n%2\n").arg(where, line);
    if (where == QLatin1String("Null"))
        return QStringLiteral(
            "[Statedef 200]\ntype = S\n\n[State 200, x]\ntype = Null\ntrigger1 = 1\n%1\n")
            .arg(line);
    return QStringLiteral(
        "[Statedef 200]\ntype = S\n\n[State 200, x]\ntype = %1\ntrigger1 = 1\n%2\n")
        .arg(where, line);
}

} // namespace

void TestMugenVocab::realFormsAreAccepted_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("accepted"); // a line that real characters write and the engine reads
    QTest::addColumn<QString>("broken"); // its near twin, which the engine ignores or misreads
    QTest::addColumn<QStringList>("messages"); // of the broken line

    const auto row = [](const char* name, const char* where, const char* accepted,
                         const char* broken, const QStringList& messages) {
        QTest::newRow(name) << QString::fromLatin1(where) << QString::fromLatin1(accepted)
                            << QString::fromLatin1(broken) << messages;
    };
    const QStringList needs2 { "W 8 10 This parameter requires 2 value(s)" };
    // Sounds: F plays from the fight sound file, S from the common one.
    row("PlaySnd common sound", "PlaySnd", "value = S0,4", "value = G0,4", needs2);
    row("PlaySnd common sound, lower case", "PlaySnd", "value = s5, 0", "value = g5, 0", needs2);
    row("HitDef fight sound", "HitDef", "hitsound = F5,2", "hitsound = G5,2",
        { "W 11 13 This parameter requires 2 value(s)" });
    row("HitDef common guard sound", "HitDef", "guardsound = S6,0", "guardsound = G6,0",
        { "W 13 15 This parameter requires 2 value(s)" });
    row("HitDef no hit sound", "HitDef", "hitsound = -1", "hitsound = -2",
        { "W 11 13 This parameter requires 2 value(s)" });
    row("HitDef no hit sound, with a number", "HitDef", "hitsound = -1,0", "hitsound = -1,0,0",
        { "E 15 17 Syntax error - code ends before line" });
    row("ReversalDef fight sound", "ReversalDef", "hitsound = F5,3", "hitsound = G5,3",
        { "W 11 13 This parameter requires 2 value(s)" });
    row("Projectile no guard sound", "Projectile", "guardsound = -1", "guardsound = -1, 2, 3",
        { "E 18 20 Syntax error - code ends before line" });
    row("SuperPause fight sound", "SuperPause", "sound = F20,0", "sound = G20,0",
        { "W 8 11 This parameter requires 2 value(s)" });
    row("SuperPause no sound", "SuperPause", "sound = -1", "sound = 1",
        { "W 8 9 This parameter requires 2 value(s)" });
    // The state's velocity: the engine reads one value or more.
    row("Statedef one velocity", "statedef", "velset = 0", "velset = 0,",
        { "E 11 11 Unexpected token ''", "E 11 11 Unknown trigger ''" });
    row("Statedef two velocities", "statedef", "velset = 2, -4", "velset = 2 -4,",
        { "E 14 14 Unexpected token ''", "E 14 14 Unknown trigger ''" });
    // Names the engine reads though they are documented elsewhere or not at all.
    row("Zoom", "[Statedef 200]\ntype = S\n\n[State 200, x]", "type = Zoom", "type = Zooom",
        { "E 7 12 Unknown 'State' type" });
    row("VictoryQuote", "VictoryQuote", "value = 3", "values = 3",
        { "E 0 6 Unknown parameter 'values' for the 'VictoryQuote' controller" });
    row("StateTime", "Null", "trigger2 = StateTime > 5", "trigger2 = StateTimes > 5",
        { "E 11 21 Unknown trigger 'StateTimes'" });
    row("running jump constant", "Null", "trigger2 = Const(velocity.runjump.y) < 0",
        "trigger2 = Const(velocity.runjump.z) < 0",
        { "E 17 35 Unknown constant 'velocity.runjump.z'" });
    row("HitDef sprpriority", "HitDef", "sprpriority = 3", "sprpriorty = 3",
        { "E 0 10 Unknown parameter 'sprpriorty' for the 'HitDef' controller" });
    row("ReversalDef sprpriority", "ReversalDef", "SprPriority = 2", "SprPriorty = 2",
        { "E 0 10 Unknown parameter 'SprPriorty' for the 'ReversalDef' controller" });
    row("Projectile sprpriority", "Projectile", "sprpriority = -1", "sprpriorty = -1",
        { "E 0 10 Unknown parameter 'sprpriorty' for the 'Projectile' controller" });
    row("StateTypeSet value", "StateTypeSet", "value = A", "value = Q",
        { "E 8 9 Unknown parameter value 'q'" });
    row("Explod velocity", "Explod", "velocity = 2, -1", "velocty = 2, -1",
        { "E 0 7 Unknown parameter 'velocty' for the 'Explod' controller" });
    row("ModifyExplod velocity", "ModifyExplod", "velocity = 0, 0", "velocty = 0, 0",
        { "E 0 7 Unknown parameter 'velocty' for the 'ModifyExplod' controller" });
    row("Explod under", "Explod", "under = 1", "undr = 1",
        { "E 0 4 Unknown parameter 'undr' for the 'Explod' controller" });
    row("walking up", "[Velocity]", "walk.up = 0, -1.5", "walk.upward = 0, -1.5",
        { "E 0 11 Unknown parameter 'walk.upward' for the 'Velocity' controller" });
    row("running down", "[Velocity]", "run.down = 3.2", "run.downward = 3.2",
        { "E 0 12 Unknown parameter 'run.downward' for the 'Velocity' controller" });
    row("jumping up", "[Velocity]", "jump.up = -8", "jump.upward = -8",
        { "E 0 11 Unknown parameter 'jump.upward' for the 'Velocity' controller" });
    row("sound volume", "[Data]", "volumescale = 100", "volumescales = 100",
        { "E 0 12 Unknown parameter 'volumescales' for the 'Data' controller" });
    // Words the engine tells apart by their first letter.
    row("animation by letter", "HitDef", "animtype = M", "animtype = X",
        { "E 11 12 Unknown parameter value 'x'" });
    row("animation word read by letter", "HitDef", "air.animtype = Down", "air.animtype = Sideways",
        { "E 15 23 Unknown parameter value 'sideways'" });
    row("ground hit by letter", "HitDef", "ground.type = H", "ground.type = M",
        { "E 14 15 Unknown parameter value 'm'" });
    row("air hit by letter", "ReversalDef", "air.type = L", "air.type = Q",
        { "E 11 12 Unknown parameter value 'q'" });
    row("Explod shadow off", "Explod", "shadow = 0", "shadow = 0,",
        { "E 11 11 Unexpected token ''", "E 11 11 Unknown trigger ''" });
    row("Explod shadow colour", "ModifyExplod", "shadow = -1,250,250", "shadow = -1,250,250,4",
        { "E 19 21 Syntax error - code ends before line" });
    row("bound to a target", "BindToTarget", "pos = 0, -50", "pos = 0",
        { "W 6 7 This parameter requires 2 value(s)" });
    row("bound to a target's head", "BindToTarget", "pos = 0, -50, Head", "pos = 0, -50, Neck",
        { "E 14 18 Unknown parameter value 'neck'" });
    // Grammar: a prefix written against a trigger's name, an empty state
    // part, a second element comparison, a transparency by its letter.
    row("fight animation by expression", "Explod", "anim = Fifelse(var(1), 10, 20)",
        "anim = Gifelse(var(1), 10, 20)",
        { "E 7 14 Unknown trigger 'Gifelse'", "E 14 28 Syntax error - code ends before line" });
    row("common sound by expression", "PlaySnd", "value = Sifelse(var(1) = 2, 5, 6), 0",
        "value = Sifels(var(1) = 2, 5, 6), 0", { "W 8 15 This parameter requires 2 value(s)" });
    row("attribute without state", "Null", "trigger2 = HitDefAttr = , AA, AT",
        "trigger2 = HitDefAttr = , AA, XT", { "E 24 32 Unknown value" });
    row("second element comparison", "Null", "trigger2 = AnimElem = 3, = [0,2]",
        "trigger2 = AnimElem = 3, = [0,2", { "E 31 31 Unexpected token ''" });
    row("transparency by letter", "air", "0,0, 0,0, 5, , Add", "0,0, 0,0, 5, , Bdd",
        { "E 15 18 Unknown transparency" });
    row("numbered transparency", "air", "0,0, 0,0, 5, H, A2", "0,0, 0,0, 5, H, B2",
        { "E 16 18 Unknown transparency" });
    row("subtraction by letter", "air", "0,0, 0,0, 5, , S1", "0,0, 0,0, 5, , X1",
        { "E 15 17 Unknown transparency" });
}

// Each real form checks clean in its section, and its broken twin still
// reports exactly its fault.
void TestMugenVocab::realFormsAreAccepted()
{
    QFETCH(QString, where);
    QFETCH(QString, accepted);
    QFETCH(QString, broken);
    QFETCH(QStringList, messages);

    QCOMPARE(
        checkText(&m_props, placed(where, accepted)).messages.join(QLatin1Char('\n')), QString());
    const QString text = placed(where, broken);
    const int line = int(text.left(text.indexOf(broken)).count(QLatin1Char('\n'))) + 1;
    QStringList expected;
    for (const QString& m : messages)
        expected << QStringLiteral("%1: %2").arg(line).arg(m);
    QCOMPARE(checkText(&m_props, text).messages.join(QLatin1Char('\n')),
        expected.join(QLatin1Char('\n')));
}

QTEST_MAIN(TestMugenVocab)
#include "tst_mugenvocab.moc"
