#pragma once

// A small hand-written vocabulary for the checker's tests, the checker's
// fuzz entry and its benchmark: a few controllers (one with a parameter of
// every value type), triggers of every argument type, a constant group and a
// few section keys.

#include "text/doclayout.h"
#include "text/mugensyntax.h"
#include "text/syncolors.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

inline const char* mugenFixtureXml()
{
    return R"(<?xml version="1.0"?>
<syntax>
  <state_controller name="ChangeState">
    <param name="value" type="exp"/>
    <param name="ctrl" type="exp"/>
    <param name="anim" type="exp"/>
  </state_controller>
  <state_controller name="VarSet">
    <param name="v" type="int"/>
    <param name="value" type="exp"/>
    <param name="var" type="exp" format="idexp"/>
  </state_controller>
  <state_controller name="null"/>
  <state_controller name="Modern" minver="1.1"/>
  <state_controller name="AfterImage" deprecated="1.0">
    <param name="time" type="int"/>
  </state_controller>
  <state_controller name="Probe">
    <param name="int" type="int"/>
    <param name="int2" type="int2"/>
    <param name="int3" type="int3"/>
    <param name="intn" type="intn" max="2"/>
    <param name="intn0" type="intn" max="many"/>
    <param name="intfloat3" type="intfloat3"/>
    <param name="intfloat3opt" type="intfloat3opt"/>
    <param name="float" type="float"/>
    <param name="float2" type="float2"/>
    <param name="float2opt" type="float2opt"/>
    <param name="float3" type="float3"/>
    <param name="exp" type="exp"/>
    <param name="exp2" type="exp2"/>
    <param name="exp2value" type="exp2value" reg_exp="add|sub"/>
    <param name="exp3" type="exp3"/>
    <param name="exp4" type="exp4"/>
    <param name="expn" type="expn"/>
    <param name="exp2opt" type="exp2opt"/>
    <param name="exp3nil" type="exp3nil"/>
    <param name="string" type="string"/>
    <param name="strexp" type="strexp" reg_exp="s|f"/>
    <param name="strexp2" type="strexp2" reg_exp="s|f"/>
    <param name="strexp2nil" type="strexp2nil" reg_exp="s|f"/>
    <param name="expstr" type="expstr" reg_exp="x|y"/>
    <param name="expstrexp2" type="expstrexp2" reg_exp="x"/>
    <param name="value" type="value" reg_exp="sa,sb|c"/>
    <param name="upper" type="value" reg_exp="A"/>
    <param name="broken" type="value" reg_exp="(a"/>
    <param name="none"/>
    <param name="fresh" type="int" minver="1.1"/>
    <param name="stale" type="int" deprecated="1.0"/>
    <param name="slot" type="int" format="idexp"/>
    <param name="p" type="int" format="regexp" fmt_reg_exp="p\d+"/>
    <param name="p1" type="float"/>
  </state_controller>
  <bg_controller name="normal">
    <param name="spriteno" type="int2"/>
  </bg_controller>
  <bg_control name="VelSet">
    <param name="x" type="float"/>
  </bg_control>
  <fnt_def name="bitmap">
    <param name="file" type="string"/>
  </fnt_def>
  <trigger name="Time"/>
  <trigger name="AnimElem" type="opint"/>
  <trigger name="AnimElemTime" type="exp"/>
  <trigger name="var" format="idexp"/>
  <trigger name="IfElse" type="exp3"/>
  <trigger name="Atan2" type="exp2"/>
  <trigger name="Const" type="const"/>
  <trigger name="StateType" type="valueeq" reg_exp="s|c|a|l"/>
  <trigger name="HitDefAttr" type="valueeq" reg_exp="[sca]+,[nsh][atp]"/>
  <trigger name="Command" type="opStr"/>
  <trigger name="P2BodyDist" type="value" reg_exp="x|y"/>
  <trigger name="TimeMod" type="opint2"/>
  <trigger name="ProjContact" type="op2int2"/>
  <trigger name="NumHelper" type="nilexp"/>
  <trigger name="Rand" format="regexp" fmt_reg_exp="random|rnd"/>
  <trigger name="Random" type="exp"/>
  <trigger name="Recent" minver="1.1"/>
  <trigger name="ProjHit" deprecated="1.0"/>
  <consts name="const">
    <const name="data.life"/>
    <const name="size.xscale"/>
  </consts>
  <data name="life" type="int"/>
  <data name="attack" type="int"/>
  <size name="xscale" type="float"/>
  <files name="sprite" type="string"/>
</syntax>
)";
}

// The reader's one warning about the fixture: the pattern of Probe's "broken"
// parameter does not compile, on purpose. Tests and benchmarks expect it
// (QTest::ignoreMessage) before reading the fixture, so that their output
// holds only what needs a look.
inline QRegularExpression brokenPatternWarning()
{
    return QRegularExpression(QStringLiteral("the pattern \"\\(a\" of .* does not compile"));
}

// Writes the fixture into a folder under the name the editor looks for;
// returns the file's path, or an empty one when it could not be written.
inline QString writeMugenFixture(const QString& folder)
{
    const QByteArray xml(mugenFixtureXml());
    QFile f(folder + QStringLiteral("/syntax_mugen.xml"));
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
        return QString();
    return f.fileName();
}

// Loads the fixture through the ordinary reader.
inline bool loadMugenFixture(QMugenSyntaxProperties& props)
{
    QTemporaryDir dir;
    const QString path = dir.isValid() ? writeMugenFixture(dir.path()) : QString();
    return !path.isEmpty() && props.fromFile(path);
}

// Colours that tell the formats apart: format t is drawn in the colour
// (t + 1, 0, 0).
inline void installFixtureColors()
{
    static QSyntaxColors colors;
    for (int t = 0; t < QSyntaxColors::Count; ++t)
        colors.setColor(QSyntaxColorType(t), QSyntaxColor { QColor(t + 1, 0, 0), false, false });
    synColors = &colors;
}

// A document checked by the MUGEN processor. The layout must exist before
// any text: without it the document announces no insertions and edits would
// never be checked.
class MugenChecker
{
public:
    explicit MugenChecker(QMugenSyntaxProperties* props, bool errorMarks = true)
    {
        doc.setDocumentLayout(new QTextDocLayout(&doc));
        proc = new QMugenSyntaxProcessor(&doc, props, errorMarks); // owned by the document
    }

    void setText(const QString& text)
    {
        doc.setPlainText(text);
        proc->rehighlight();
    }

    QTextBlock block(int line) const { return doc.findBlockByNumber(line); }
    QTextEditorBlockData* data(int line) const { return QTextDocLayout::record(block(line)); }
    int state(int line) const { return block(line).userState(); }

    // "E 3 5 text": type letter (Error, Deprecated, Warning), start, end, text.
    QStringList messages(int line) const
    {
        QStringList out;
        if (const QTextEditorBlockData* d = data(line))
            for (const QSynMsg& m : d->messages)
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(QLatin1Char("EDW"[m.type]))
                           .arg(m.start)
                           .arg(m.end)
                           .arg(m.text);
        return out;
    }

    // The highlighting format in force at a column, or an empty one.
    QTextCharFormat formatAt(int line, int column) const
    {
        QTextCharFormat f;
        const QTextBlock b = block(line);
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (column >= r.start && column < r.start + r.length)
                f = r.format;
        return f;
    }

    // The colour type of the format at a column (see installFixtureColors),
    // or -1 when it has none of them.
    int colorAt(int line, int column) const
    {
        const QTextCharFormat f = formatAt(line, column);
        if (!f.hasProperty(QTextFormat::ForegroundBrush))
            return -1;
        const QColor c = f.foreground().color();
        return c.green() == 0 && c.blue() == 0 && c.red() >= 1 && c.red() <= QSyntaxColors::Count
            ? c.red() - 1
            : -1;
    }

    QTextDocument doc;
    QMugenSyntaxProcessor* proc = nullptr;
};
