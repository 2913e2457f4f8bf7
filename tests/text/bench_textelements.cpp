/*
 * Times the element parser on generated command files: a full parse, a second parse of the same
 * text, and the removal of the whole text in one edit. initTestCase registers the kinds to
 * recognise, and each new Document has to enable them for itself before it parses. Document adds
 * up the changes reported to it, while pooled() watches the parameter pools, so the tests can
 * check how much was done and that objects were reused, besides how long it took.
 */
#include "text/paramgroup.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

// A command file of about `lines` lines: commented command groups with their
// name, command and time keys, then a state section with its controllers,
// whose keys no registration knows.
QString commandFile(int lines)
{
    static const char* const commands[]
        = { "~D, DF, F, x", "~D, DB, B, a+b", "/F, y", "~30$D, $U, a", ">~F, F", "s" };
    QString text;
    int written = 0;
    for (int i = 0; written < lines; ++i) {
        // Of every eight groups the last is a state controller. Both forms have 6 lines, so 20000
        // requested lines become 3334 groups with 20004 lines, and 12000 become exactly 2000
        // groups.
        if (i % 8 == 7) {
            text += QStringLiteral("[State -1, %1]\ntype = ChangeState\nvalue = %1\n"
                                   "triggerall = command = \"c%1\"\ntrigger1 = statetype = S\n\n")
                        .arg(i);
            written += 6;
            continue;
        }
        // Commands and times cycle at different lengths to vary the values: group 17 gets
        // commands[5], "s", and the time 15 + 7 = 22.
        text += QStringLiteral("; move %1\n[Command]\nname = \"c%1\"\ncommand = %2\ntime = %3\n\n")
                    .arg(i)
                    .arg(QLatin1String(commands[i % 6]))
                    .arg(15 + i % 10);
        written += 6;
    }
    return text;
}

class Document : public QElementTextEditor
{
public:
    Document()
        : QElementTextEditor(false)
    {
    }
    QString fileName() const override { return QString(); }
    void reload(const QString&) override { }
    // Running total over the document's life, never reset; the tests compare totals or take
    // differences.
    int changes = 0;

protected:
    void updateInternal(QList<QTextElementChange>& batch) override
    {
        // The batch is counted after the common elements have been updated and before the base
        // class handles it.
        updateCommonElements(batch);
        changes += int(batch.size());
        QElementTextEditor::updateInternal(batch);
    }
};

// The element kinds of a command file, as initTestCase registers them.
void enableCommandKinds(Document& doc)
{
    // The kind 18 must be the one that initTestCase gives the "command" group, and the three
    // parameter subtypes belong to the value types registered there.
    doc.enableElement(true, QTextSingletonGroup, QTextElementSubType(18));
    for (QTextElementSubType s : { QSubString, QSubCommand, QSubInt })
        doc.enableElement(true, QTextGroupParam, s);
    doc.enableElement(true, QTextNameComment, QSubNone);
    doc.enableElement(true, QTextUnknownGroup, QSubNone);
}

qsizetype pooled()
{
    // Sums the objects held by the three parameter pools. Groups and comments are not counted, so
    // a steady sum speaks for the parameters alone.
    return strAlloc.objects.size() + cmdPAlloc.objects.size() + intAlloc.objects.size();
}

} // namespace

class BenchTextElements : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase()
    {
        releaseCommonElements();
        QElementTextEditor::release();
    }
    void fullParse20000Lines();
    void removeEverything();
};

void BenchTextElements::initTestCase()
{
    // "command" is registered twice, as a section header and as a key inside that section. The key
    // ids 1 to 3 differ so that the parameters can be told apart.
    QElementTextEditor::registerElement(
        new SingletonGroupReg("command", nullptr, QTextElementSubType(18)));
    QElementTextEditor::registerElement(
        new ParamReg<QStringParam>("name", QGroupParamID(1), &strAlloc));
    QElementTextEditor::registerElement(
        new ParamReg<QCommandParam>("command", QGroupParamID(2), &cmdPAlloc));
    QElementTextEditor::registerElement(
        new ParamReg<QIntParam>("time", QGroupParamID(3), &intAlloc));
    initCommonElements();
}

void BenchTextElements::fullParse20000Lines()
{
    const QString text = commandFile(20000);
    const int lines = int(text.count(QLatin1Char('\n')));

    // An odd number, so that Rounds / 2 is the true middle of the sorted times.
    constexpr int Rounds = 7;
    std::vector<qint64> first, again;
    qsizetype made = 0;
    int elements = 0;
    for (int r = 0; r < Rounds; ++r) {
        Document doc;
        enableCommandKinds(doc);
        doc.document()->setPlainText(text);

        QElapsedTimer timer;
        timer.start();
        doc.updateAllElements();
        first.push_back(timer.nsecsElapsed());
        // Round 0 sets the yardstick, so the comparison below means something only from round 1
        // on. It then relies on the previous document having given its elements back when it went
        // out of scope.
        if (r == 0) {
            made = pooled();
            elements = doc.changes;
        }
        // From the second document on, every element comes from the pools.
        QCOMPARE(pooled(), made);

        timer.restart();
        // Parsing unchanged text again must not enlarge the pools, even in round 0, and must
        // report as many changes as the first pass, which doubles the total.
        doc.updateAllElements();
        again.push_back(timer.nsecsElapsed());
        QCOMPARE(pooled(), made);
        QCOMPARE(doc.changes, 2 * elements);
    }

    std::sort(first.begin(), first.end());
    std::sort(again.begin(), again.end());
    const double firstMs = double(first[Rounds / 2]) / 1e6;
    const double againMs = double(again[Rounds / 2]) / 1e6;
    qInfo("full parse of a %d-line command file (%d elements): %.1f ms (%.0f lines/s); "
          "again, unchanged: %.1f ms (%.0f lines/s); median of %d",
        lines, elements, firstMs, lines / firstMs * 1000, againMs, lines / againMs * 1000, Rounds);
    QTest::setBenchmarkResult(firstMs, QTest::WalltimeMilliseconds);
}

// Deleting the whole text in one edit: every element of the file is removed
// in a single batch, and linking the groups after it must not walk the run of
// removed elements once per element.
void BenchTextElements::removeEverything()
{
    constexpr int Lines = 12000;
    const QString text = commandFile(Lines);
    constexpr int Rounds = 3;
    std::vector<qint64> times;
    int removed = 0;
    for (int r = 0; r < Rounds; ++r) {
        Document doc;
        enableCommandKinds(doc);
        doc.document()->setPlainText(text);
        doc.updateAllElements();
        // Taken after the parse so that the difference further down counts just the changes
        // reported for the deletion.
        const int parsed = doc.changes;

        QElementTextCursor cursor(&doc);
        cursor.select(QTextCursor::Document);
        QElapsedTimer timer;
        timer.start();
        cursor.removeSelectedText();
        times.push_back(timer.nsecsElapsed());
        removed = doc.changes - parsed;
        // Guards the timing: had the edit reported nothing, the measured time would say nothing
        // about removing elements.
        QVERIFY(removed > 0);
    }
    std::sort(times.begin(), times.end());
    const double ms = double(times[Rounds / 2]) / 1e6;
    qInfo("emptying a %d-line command file (%d elements removed in one edit): %.1f ms; "
          "median of %d",
        Lines, removed, ms, Rounds);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchTextElements)
#include "bench_textelements.moc"
