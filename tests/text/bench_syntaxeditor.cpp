/*
 * Measures the wall time of two jobs: loading a 50000-line state file from disk, and highlighting
 * a Lua script of about 100000 lines. Both inputs are generated by code, so each run works on the
 * same text. initTestCase fills a temporary folder with syntax descriptions and loads them into
 * shared properties, which luaHighlighting then takes straight from their table; cleanupTestCase
 * releases them. Each benchmark repeats its work, prints the median and hands that same number to
 * QTest as its result.
 */
#include "mugenfixture.h"

#include "foundation/proj_base.h"
#include "foundation/txtutils.h"
#include "text/luasyntax.h"
#include "text/paramgroup.h"
#include "text/syntaxeditor.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// A state file in the usual shape: commented statedefs with their header
// keys, then controllers with a few triggers each, CR LF line ends.
QByteArray stateFile(int lines)
{
    QString text;
    int written = 0;
    // A header is 10 lines and a controller 7, so a full state takes 66. For 50000 lines that
    // makes 757 full states and one with 4 controllers, exactly 50000; other counts can overshoot,
    // since a block is never cut short.
    for (int state = 0; written < lines; ++state) {
        text += QStringLiteral(";---------------------------------------\n; State %1\n"
                               "[Statedef %1]\ntype = S\nmovetype = A\nphysics = S\n"
                               "anim = %1\nctrl = 0\nvelset = 0, 0\n\n")
                    .arg(state);
        written += 10;
        for (int c = 0; c < 8 && written < lines; ++c) {
            // The percent sign of "Random % 3" survives arg() because the space after it keeps it
            // from being a place marker.
            text += QStringLiteral("[State %1, %2]\ntype = ChangeState\n"
                                   "trigger1 = Command = \"a\" && Time < 10\n"
                                   "trigger2 = Random % 3 = 0 && NumHelper(%2) = 0\n"
                                   "value = %1 + %2\nctrl = 1\n\n")
                        .arg(state)
                        .arg(c);
            written += 7;
        }
    }
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text.toUtf8();
}

QString luaScript(int lines)
{
    const QString chunk = QStringLiteral(
        "-- draws the frame of a sprite\n"
        "local function frame(p, x, y, w, h)\n"
        "  local s = string.format(\"%d,%d\", x, y) .. 'px' -- label\n"
        "  for i = 1, #list do p:drawRect(x + i * 2.5, y, w, h) end\n"
        "  if t[i] ~= nil and w >= 10 then print(s) else return end\n"
        "  local doc = [[\n  several lines\n  of text]]\n"
        "  --[[ block\n  comment ]] Widget.new({ a = 1, b = { 2, 3 } })\n"
        "end\n\n");
    QString text;
    // Counted from the chunk, so the text can be edited freely. With 12 line ends, 100000 lines
    // need 8334 chunks, which is 100008 lines; the reserve below arrives at the same 8333 + 1.
    const int perChunk = int(chunk.count(QLatin1Char('\n')));
    text.reserve(qsizetype(lines / perChunk + 1) * chunk.size());
    for (int n = 0; n < lines; n += perChunk)
        text += chunk;
    return text;
}

double median(std::vector<double>& v)
{
    // Sorts the caller's vector in place. The vector must not be empty, and an odd number of
    // samples gives a true middle: index 1 of 3, index 2 of 5.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

class BenchSyntaxEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initCodecs();
        installFixtureColors();
        initCommonElements();
        QVERIFY(dir.isValid());
        QVERIFY(!writeMugenFixture(dir.path()).isEmpty());
        QVERIFY(QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/data/syntax_lua.xml"),
            dir.filePath("syntax_lua.xml")));
        // Has to come before initProperties, which reads the fixture and triggers the warning;
        // QTest also fails the test if the expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg, brokenPatternWarning());
        QSyntaxTextEditor::initProperties(dir.path());
    }

    void cleanupTestCase()
    {
        QSyntaxTextEditor::releaseProperties();
        QMugenSyntaxHierarchy::release();
        releaseCommonElements();
        QElementTextEditor::release();
    }

    // Read, detect, set the text, parse elements, highlight and check,
    // build the outline and publish the messages.
    void open50000LineStateFile()
    {
        const QString path = dir.filePath("big.cns");
        {
            // The inner block closes the file, so its buffered bytes are on disk before fromFile
            // reads them.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stateFile(50000));
        }
        std::vector<double> times;
        int lines = 0, messages = 0;
        for (int r = 0; r < 3; ++r) {
            // Project and document are new in each round and built before the timer starts. The
            // document is declared second, so it is destroyed before the project it points to.
            QProjectBase project;
            QSyntaxTextEditor doc(&project, QProjectFileSt, true, 0x1010000, true);
            QElapsedTimer timer;
            timer.start();
            QVERIFY(doc.fromFile(path, 0, false));
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            lines = doc.document()->blockCount();
            messages = doc.messages()->size();
            QVERIFY(doc.syntaxProcessor()->hierarchy()->rowCount() > 0);
        }
        const double ms = median(times);
        qInfo("open of a %d-line state file end to end: %.0f ms (median of 3), %d messages", lines,
            ms, messages);
        QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
    }

    void luaHighlighting()
    {
        const QString text = luaScript(100000);
        QTextDocument doc;
        doc.setDocumentLayout(new QTextDocLayout(&doc));
        doc.setPlainText(text);
        // The cast is unchecked: slot 1 of the shared table must hold the Lua properties.
        auto* proc = new QLuaSyntaxProcessor(
            &doc, static_cast<QLuaSyntaxProperties*>(QSyntaxTextEditor::properties[1]));
        std::vector<double> times;
        for (int r = 0; r < 5; ++r) {
            QElapsedTimer timer;
            timer.start();
            proc->rehighlight();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double ms = median(times);
        const int lines = doc.blockCount();
        qInfo("Lua highlighting of %d lines: %.0f ms (median of 5), %.0f lines/s", lines, ms,
            lines / (ms / 1000));
        QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(BenchSyntaxEditor)
#include "bench_syntaxeditor.moc"
