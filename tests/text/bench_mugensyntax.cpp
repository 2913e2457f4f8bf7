/*
 * Times the syntax highlighter and checker on generated, sample and deliberately awkward state
 * code. Each test sets up a vocabulary, builds its text and hands the text to highlightMs(), which
 * times full passes over the loaded document and returns the median. Three tests share the fixture
 * vocabulary, padded by addFillers(), through m_props; the other two load the shipped one. Speeds
 * are printed or reported but compared with no limit, so a slowdown shows in the figures and not
 * as a failure.
 */
#include "corpus.h"
#include "foundation/txtutils.h"
#include "mugenfixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// A state file of about `lines` lines in the usual shape: a commented
// statedef with its header keys, then controllers with a few triggers each.
QString stateFile(int lines)
{
    QString text;
    int written = 0;
    for (int state = 0; written < lines; ++state) {
        text += QStringLiteral(";---------------------------------------\n; State %1\n"
                               "[Statedef %1, Attack]\ntype = S\nmovetype = A\nphysics = S\n"
                               "anim = %1\nctrl = 0\nvelset = 0, 0\n\n")
                    .arg(state);
        written += 10;
        for (int c = 0; c < 8 && written < lines; ++c) {
            if (c % 2) {
                text += QStringLiteral("[State %1, %2]\ntype = VarSet\ntriggerall = Time > 0\n"
                                       "trigger1 = AnimElem = %2, >= 0 && !(StateType = A)\n"
                                       "trigger2 = var(%3) := Time + 1 ; counter\n"
                                       "trigger3 = HitDefAttr = SC, NA || root, Time = [1, 5)\n"
                                       "var(%3) = IfElse(Time > 3, 1, -1) * Const(size.xscale)\n\n")
                            .arg(state)
                            .arg(c)
                            .arg(c * 7 % 60);
            } else {
                // The spaced "% 3" stays in the text as a modulo: arg() replaces a percent sign
                // only when a digit (or L and a digit) follows it directly.
                text += QStringLiteral("[State %1, %2]\ntype = ChangeState\n"
                                       "trigger1 = Command = \"a\" && EnemyNear, Time < 10\n"
                                       "trigger2 = Random % 3 = 0 && NumHelper(%2) = 0\n"
                                       "value = %1 + %2\nctrl = 1\n\n")
                            .arg(state)
                            .arg(c);
            }
            // Either shape counts as 7 lines, so the text is at least `lines` long, and the tests
            // take the real number from the document.
            written += 7;
        }
    }
    return text;
}

// The vocabulary of the tests, grown to the size of a full one: about 130
// triggers and 100 controllers.
void addFillers(QMugenSyntaxProperties& props)
{
    // Names run from Filler000 to Filler109; every third one gets QSynExp, the rest QSynNone.
    for (int i = 0; i < 110; ++i)
        props.triggers.insert(QStringLiteral("Filler%1").arg(i, 3, 10, QLatin1Char('0')),
            QSynInfo(i % 3 ? QSynNone : QSynExp, QString()));
    for (int i = 0; i < 94; ++i) {
        auto* ctrl = new QSynStateCtrl;
        ctrl->name = QStringLiteral("Ctrl%1").arg(i);
        for (int p = 0; p < 12; ++p)
            ctrl->params.insert(QStringLiteral("param%1").arg(p), QSynInfo(QSynExp, QString()));
        // Prepended, so a search from the front passes these 94 before it reaches the fixture's
        // own controllers.
        props.stateControllers.prepend(ctrl);
    }
}

double medianMs(std::vector<qint64>& times)
{
    std::sort(times.begin(), times.end());
    // Needs at least one time. Five rounds give index 2 and three give index 1, the true middle in
    // both cases.
    return double(times[times.size() / 2]) / 1e6;
}

double highlightMs(MugenChecker& c, const QString& text, int rounds)
{
    // The text is loaded before the clock starts, so only rehighlight() is timed. The checker
    // still holds this document when the function returns, which is why callers can read the block
    // count, the errors and the block data afterwards.
    c.doc.setPlainText(text);
    std::vector<qint64> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        c.proc->rehighlight();
        times.push_back(timer.nsecsElapsed());
    }
    return medianMs(times);
}

} // namespace

class BenchMugenSyntax : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after the last test, when the checkers, all of them locals of the tests, are gone.
    void cleanupTestCase() { QMugenSyntaxHierarchy::release(); }
    void check50000Lines();
    void commentedOutBlock();
    void corpusStateFile();
    void realCharacters();
    void longTrigger_data();
    void longTrigger();

private:
    // Filled once in initTestCase(). Checkers get its address, so it has to outlive them and
    // should stay unchanged between tests to keep their figures comparable.
    QMugenSyntaxProperties m_props;
};

void BenchMugenSyntax::initTestCase()
{
    installFixtureColors();
    // Has to come before the load: Qt Test only swallows messages that arrive after this call, and
    // it reports a failure if the expected one never comes.
    QTest::ignoreMessage(QtWarningMsg, brokenPatternWarning());
    QVERIFY(loadMugenFixture(m_props));
    addFillers(m_props);
}

void BenchMugenSyntax::check50000Lines()
{
    const QString text = stateFile(50000);
    MugenChecker c(&m_props);
    const double ms = highlightMs(c, text, 5);
    // The file is meant to be clean: a message here means the benchmark
    // measures error paths instead of the usual ones.
    QCOMPARE(c.proc->errorCount(), 0);
    const int lines = c.doc.blockCount();
    qInfo("highlight and check of a %d-line state file: %.1f ms (median of 5), %.0f lines/s",
        lines, ms, lines / (ms / 1000));
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchMugenSyntax::commentedOutBlock()
{
    // Each comment line looks ahead to the next line with code; done naively
    // that is quadratic in the length of the run.
    QString text = QStringLiteral("[Statedef 0]\n");
    // If every comment line walked to the end of the run by itself, 5,000 lines would cost about
    // 12.5 million line visits per pass.
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral(";trigger%1 = Time > %1\n").arg(i);
    text += QStringLiteral("[State 0, 1]\ntype = null");
    MugenChecker c(&m_props);
    const double ms = highlightMs(c, text, 5);
    // Counting blocks from 0, the statedef header is block 0 and the comments are 1 to 5000, so
    // this is the last comment, right before the [State] header that its look-ahead must find.
    QVERIFY(c.data(5000)->sectionEnd);
    qInfo("highlight of a %d-line commented-out block: %.1f ms (median of 5)", c.doc.blockCount(), ms);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

void BenchMugenSyntax::corpusStateFile()
{
    const QString path = QStringLiteral("mugen11a/chars/kfm/kfm.cns");
    TQ_REQUIRE_CORPUS(path);
    QFile f(corpusPath(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString one = QString::fromLatin1(f.readAll());
    QString text;
    // Whole copies are appended, so the text passes 50,000 lines by less than one copy. The loop
    // ends only because each copy adds line breaks.
    while (text.count(QLatin1Char('\n')) < 50000)
        text += one;
    MugenChecker c(&m_props);
    // The error count is not checked here, unlike in check50000Lines(), so the time may include
    // the work of producing messages.
    const double ms = highlightMs(c, text, 3);
    const int lines = c.doc.blockCount();
    qInfo("highlight and check of kfm.cns repeated to %d lines (fixture vocabulary): %.1f ms, "
          "%.0f lines/s",
        lines, ms, lines / (ms / 1000));
}

// The shipped vocabulary over every state and command file of the sample
// characters, whose messages are the checker's slow paths.
void BenchMugenSyntax::realCharacters()
{
    TQ_REQUIRE_CORPUS(QStringLiteral("public2"));
    QMugenSyntaxProperties shipped;
    QVERIFY(shipped.fromFile(QStringLiteral(TQ_SOURCE_DIR "/data/syntax_mugen.xml")));
    initCodecs();
    QStringList texts;
    for (const char* top : { "mugen11a", "public2" }) {
        // A top folder that does not exist just yields no files; only public2 is required above.
        QDirIterator it(corpusPath(QLatin1String(top)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Lower-cased so that files ending in .CNS or .Cmd are taken too.
            const QString suffix = QFileInfo(path).suffix().toLower();
            if (suffix != QLatin1String("cns") && suffix != QLatin1String("st")
                && suffix != QLatin1String("cmd"))
                continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            texts << stringFromData(f.readAll(), 0, nullptr);
        }
    }
    MugenChecker c(&shipped);
    double ms = 0;
    int lines = 0;
    int errors = 0;
    for (const QString& text : texts) {
        // Adds up the median of three passes for each file, so one slow pass over a single file
        // does not distort the total.
        ms += highlightMs(c, text, 3);
        lines += c.doc.blockCount();
        errors += c.proc->errorCount();
    }
    qInfo("highlight and check of %d real state and command files, %d lines, %d errors (shipped "
          "vocabulary): %.1f ms, %.0f lines/s",
        int(texts.size()), lines, errors, ms, lines / (ms / 1000));
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
}

// One trigger line of 2,000, 4,000 and 8,000 terms, in shapes a line can
// take (a chain of conditions, unknown names, nested brackets, nested
// calls, redirections), checked with the shipped vocabulary: the time per
// term must stay about flat, every term being parsed once.
void BenchMugenSyntax::longTrigger_data()
{
    // A line is term and open repeated n times, then a 1, then close n times. With n = 2, "nested
    // calls" gives IfElse(1, IfElse(1, 1, 2), 2) and "conditions" gives Time > 1 && Time > 1 && 1.
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::newRow("conditions") << "Time > 1 && "
                                << ""
                                << "";
    QTest::newRow("unknown names") << "foo + "
                                   << ""
                                   << "";
    QTest::newRow("nested brackets") << ""
                                     << "("
                                     << ")";
    QTest::newRow("nested calls") << ""
                                  << "IfElse(1, "
                                  << ", 2)";
    QTest::newRow("redirections") << "root, "
                                  << ""
                                  << "";
    // One term here holds two conditions, so its time per term compares with other sizes of this
    // row, not with other rows.
    QTest::newRow("intervals") << "AnimElem = 2, >= 0 && Time = [1, 5) && "
                               << ""
                               << "";
}

void BenchMugenSyntax::longTrigger()
{
    QFETCH(QString, term);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QMugenSyntaxProperties shipped;
    QVERIFY(shipped.fromFile(QStringLiteral(TQ_SOURCE_DIR "/data/syntax_mugen.xml")));
    double firstPerTerm = 0;
    for (const int terms : { 2000, 4000, 8000 }) {
        QString line = QStringLiteral("trigger1 = ");
        for (int i = 0; i < terms; ++i)
            line += term + open;
        // The innermost operand: it completes the last operator or redirection and fills the
        // deepest bracket or call.
        line += QLatin1Char('1');
        for (int i = 0; i < terms; ++i)
            line += close;
        // A new checker for each size, so nothing carries over from the shorter line.
        MugenChecker c(&shipped);
        const double ms = highlightMs(c,
            QStringLiteral("[Statedef 0]\n\n[State 0, 0]\ntype = null\n") + line + QLatin1Char('\n'),
            5);
        // Nanoseconds per term: 4 ms for 2,000 terms is 2,000 ns. At 4,000 terms, 8 ms gives the
        // same figure (1.0x), while quadratic work would take 16 ms and show 2.0x.
        const double perTerm = ms * 1e6 / terms;
        // Zero means not measured yet, so the 2,000-term run, which comes first, becomes the base
        // of the ratios.
        if (firstPerTerm == 0)
            firstPerTerm = perTerm;
        qInfo("trigger line of %d terms (%lld characters): %.2f ms (median of 5), %.0f ns per "
              "term (%.1fx the 2,000-term figure)",
            terms, qint64(line.size()), ms, perTerm, perTerm / firstPerTerm);
    }
}

QTEST_MAIN(BenchMugenSyntax)
#include "bench_mugensyntax.moc"
