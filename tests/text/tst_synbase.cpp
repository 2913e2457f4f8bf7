/*
 * Tests the colour table that turns syntax colours into text formats, and the base highlighter
 * that keeps a record on every line. The table tests write through setColor, fromMap or setFont,
 * then read both the stored colours and the resulting formats. The highlighter tests run a small
 * processor over a QTextDocument and read back the line records, the error count and the version.
 * Each test builds its own table or document, so they share no state and can run in any order.
 */
#include "text/syncolors.h"
#include "text/synproc.h"

#include <QTest>
#include <QTextDocument>

// The data-driven setColor test stores this type in QVariant through addColumn and QFETCH, so it
// must be declared before those templates are used. Qt then handles a QList of it without a
// further declaration.
Q_DECLARE_METATYPE(QSyntaxColor)

namespace {

// Marks each line by its first letter: E error, D deprecated, W warning.
class LetterProcessor : public QSyntaxProcessor
{
public:
    explicit LetterProcessor(QTextDocument* doc)
        : QSyntaxProcessor(doc, QSyntaxPlain, nullptr)
    {
    }
    QSyntaxHierarchy* hierarchy() override { return nullptr; }
    // Counts calls of the versionChanged hook, so a test can tell a notification from a mere
    // change of the stored number.
    int versionCalls = 0;

protected:
    void highlightBlock(const QString& text) override
    {
        // The base call must come first: it leaves a record on the current line, and the code
        // below dereferences that record without a null check.
        QSyntaxProcessor::highlightBlock(text);
        QTextEditorBlockData* d = blockData(currentBlockUserData());
        // A line can be highlighted more than once and keeps its record, so old messages have to
        // go or errorCount would count them again.
        d->messages.clear();
        for (int i = 0; i < text.size(); ++i) {
            // The index in the string is the message type: E gives 0, D gives 1, W gives 2, and
            // other characters give -1 and are skipped. The match is case-sensitive, so "xE"
            // yields one message, of type 0 with columns 1 and 2.
            const int type = QStringLiteral("EDW").indexOf(text[i]);
            if (type >= 0)
                d->messages.append({ type, i, i + 1, QStringLiteral("m") });
        }
    }
    void versionChanged() override { ++versionCalls; }
};

QSyntaxColor make(QColor c, bool bold, bool italic)
{
    return QSyntaxColor { c, bold, italic };
}

} // namespace

class TestSynBase : public QObject
{
    Q_OBJECT
private slots:
    void newTable();
    void setColor_data();
    void setColor();
    void fromMapFillsMissingKeys();
    void setFontKeepsWeightAndStyle();
    void everyHighlightedLineGetsOneRecord();
    void errorCountCountsErrorsOnly();
    void setVersionAlwaysNotifies();
};

void TestSynBase::newTable()
{
    QSyntaxColors colors;
    // Count is the number of colour types, so the loop casts each index from 0 to Count - 1.
    for (int t = 0; t < QSyntaxColors::Count; ++t) {
        const QSyntaxColor c = colors.color(QSyntaxColorType(t));
        QCOMPARE(c.color, QColor(Qt::black));
        QVERIFY(!c.bold);
        QVERIFY(!c.italic);
    }
    QCOMPARE(colors.font.family(), QStringLiteral("Courier"));
    QCOMPARE(colors.font.pointSize(), 10);
    QVERIFY(colors.font.fixedPitch());
}

void TestSynBase::setColor_data()
{
    QTest::addColumn<QList<QSyntaxColor>>("before"); // applied to a new table first
    QTest::addColumn<QSyntaxColor>("color");
    QTest::addColumn<bool>("changed");
    const QSyntaxColor redBold = make(Qt::red, true, false);
    // The rows change one field at a time, so a comparison that ignored colour, bold or italic
    // would fail one of them.
    QTest::newRow("red bold on a new table") << QList<QSyntaxColor>() << redBold << true;
    QTest::newRow("the same again") << QList<QSyntaxColor> { redBold } << redBold << false;
    QTest::newRow("only italic dropped")
        << QList<QSyntaxColor> { make(Qt::red, true, true) } << redBold << true;
    QTest::newRow("only bold dropped")
        << QList<QSyntaxColor> { redBold } << make(Qt::red, false, false) << true;
    QTest::newRow("only colour") << QList<QSyntaxColor> { redBold } << make(Qt::blue, true, false)
                                 << true;
    // A default-constructed colour equals what a new table holds, so nothing counts as changed,
    // yet the format checks in the test still apply to this row.
    QTest::newRow("black regular on a new table") << QList<QSyntaxColor>() << QSyntaxColor() << false;
}

void TestSynBase::setColor()
{
    QFETCH(QList<QSyntaxColor>, before);
    QFETCH(QSyntaxColor, color);
    QFETCH(bool, changed);
    QSyntaxColors colors;
    // Brings the table to the row's starting state; only the result of the call after the loop is
    // compared.
    for (const QSyntaxColor& c : before)
        colors.setColor(QSyntaxColorTrigger, c);
    QCOMPARE(colors.setColor(QSyntaxColorTrigger, color), changed);

    // Rewritten whatever the comparison said: the editor font with its own
    // weight and style.
    const QTextCharFormat& f = colors.formats[QSyntaxColorTrigger];
    QCOMPARE(f.foreground().color(), color.color);
    QCOMPARE(f.fontWeight(), color.bold ? int(QFont::Bold) : int(QFont::Normal));
    QCOMPARE(f.fontItalic(), color.italic);
    QCOMPARE(f.fontFamilies().toStringList(), QStringList { QStringLiteral("Courier") });
    QCOMPARE(f.fontPointSize(), 10.0);
    QCOMPARE(colors.color(QSyntaxColorTrigger).bold, color.bold);
    QCOMPARE(colors.color(QSyntaxColorTrigger).italic, color.italic);
}

void TestSynBase::fromMapFillsMissingKeys()
{
    QSyntaxColors colors;
    // fromMap writes the missing keys back into its argument, so the map has to be a named
    // variable. QMap sorts its keys, hence the alphabetical list expected below.
    QMap<QString, QSyntaxColor> empty;
    QVERIFY(!colors.fromMap(empty));
    QCOMPARE(empty.keys(),
        (QStringList { "block", "comment", "const", "controller", "keyword", "number", "string",
            "trigger", "value" }));
    // The formats are written even though the call reported no change.
    QCOMPARE(colors.formats[QSyntaxColorValue].fontFamilies().toStringList(),
        QStringList { QStringLiteral("Courier") });

    QMap<QString, QSyntaxColor> set { { "trigger", make(Qt::red, false, true) },
        { "bracket", make(Qt::green, true, true) } };
    QVERIFY(colors.fromMap(set));
    // Two keys went in; "trigger" is one of the nine the table knows, so eight are added: 2 + 8 =
    // 10.
    QCOMPARE(set.size(), 10); // other keys of a colour set are left alone
    QCOMPARE(colors.color(QSyntaxColorTrigger).color, QColor(Qt::red));
    QVERIFY(colors.color(QSyntaxColorTrigger).italic);
    QCOMPARE(colors.color(QSyntaxColorConst).color, QColor(Qt::black));
    // The map now matches the table in full, so a second pass changes nothing.
    QVERIFY(!colors.fromMap(set));
}

void TestSynBase::setFontKeepsWeightAndStyle()
{
    QSyntaxColors colors;
    colors.setColor(QSyntaxColorKeyword, make(Qt::red, true, false));
    colors.setColor(QSyntaxColorComment, make(Qt::gray, false, true));
    const QFont f(QStringLiteral("Monospace"), 14);

    // With false only the font member is replaced; the formats keep the size they were built with.
    colors.setFont(f, false);
    QCOMPARE(colors.font, f);
    QCOMPARE(colors.formats[QSyntaxColorKeyword].fontPointSize(), 10.0); // until the next setColor

    colors.setFont(f, true);
    for (QSyntaxColorType t : { QSyntaxColorKeyword, QSyntaxColorComment, QSyntaxColorValue }) {
        const QTextCharFormat& format = colors.formats[t];
        QCOMPARE(format.fontFamilies().toStringList(), QStringList { QStringLiteral("Monospace") });
        QCOMPARE(format.fontPointSize(), 14.0);
    }
    QVERIFY(colors.color(QSyntaxColorKeyword).bold);
    QVERIFY(!colors.color(QSyntaxColorKeyword).italic);
    QVERIFY(colors.color(QSyntaxColorComment).italic);
    QVERIFY(!colors.color(QSyntaxColorComment).bold);
    QCOMPARE(colors.color(QSyntaxColorKeyword).color, QColor(Qt::red)); // other properties stay
}

void TestSynBase::everyHighlightedLineGetsOneRecord()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("a\nb\nc"));
    // A record stored before highlighting (by the element model) is kept.
    auto* kept = QTextDocLayout::ensureRecord(doc.findBlockByNumber(1));
    // A non-default value, so the check at the end would notice a record that was reset or
    // replaced.
    kept->foldingIndent = 3;
    LetterProcessor proc(&doc);
    proc.rehighlight();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextEditorBlockData* d = QSyntaxProcessor::blockData(b.userData());
        QVERIFY(d);
        if (b.blockNumber() != 1) {
            QVERIFY(!d->element && !d->headerLine && !d->sectionEnd);
            QCOMPARE(d->folded, 0);
            QCOMPARE(d->foldingIndent, 0);
        }
    }
    // Compares pointers: highlighting must reuse the same object, since other code may hold on to
    // it.
    QCOMPARE(QSyntaxProcessor::blockData(doc.findBlockByNumber(1).userData()), kept);
    QCOMPARE(kept->foldingIndent, 3);
}

void TestSynBase::errorCountCountsErrorsOnly()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("E\nD\nW\nplain"));
    LetterProcessor proc(&doc);
    proc.rehighlight();
    QCOMPARE(proc.errorCount(), 1);

    doc.setPlainText(QStringLiteral("EWE\nxE\n"));
    proc.rehighlight();
    // Two errors on the first line and one on the second; the W is not counted and the empty last
    // line adds nothing.
    QCOMPARE(proc.errorCount(), 3);
}

void TestSynBase::setVersionAlwaysNotifies()
{
    QTextDocument doc;
    LetterProcessor proc(&doc);
    QCOMPARE(proc.engineVersion(), quint32(0x1010000));
    // The same version as the default still triggers the hook, so the count goes to 1 without any
    // change of value.
    proc.setVersion(0x1010000);
    QCOMPARE(proc.versionCalls, 1);
    proc.setVersion(0x1000000);
    QCOMPARE(proc.engineVersion(), quint32(0x1000000));
    QCOMPARE(proc.versionCalls, 2);
}

QTEST_MAIN(TestSynBase)
#include "tst_synbase.moc"
