#include "animfixture.h"
#include "corpus.h"
#include "foundation/tokenizer.h"
#include "mugen/startup.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace animfixture;

namespace {

// A document and its model without the model tester, whose checks on every
// row notice would dominate the figures. The document is deleted first, so
// that the model is not asked to empty it (emptying is measured on its own).
struct BareAir {
    BareAir()
        : doc(std::make_unique<QSyntaxTextEditor>(nullptr, QProjectFileAir, true, 0x1010000, false))
        , model(nullptr, doc.get())
    {
    }
    ~BareAir() { doc.reset(); }
    QAnimationFrame* frame(unsigned int a, unsigned int i) const
    {
        return model.at(a) ? model.at(a)->frameAt(i) : nullptr;
    }
    std::unique_ptr<QSyntaxTextEditor> doc;
    QAnimations model;
};

// Actions of ten frames, each frame with a Clsn2 declaration of two boxes
// (and the first with a Clsn1 box as well), CR LF line ends.
QByteArray bigAir(int actions)
{
    QString text;
    for (int a = 0; a < actions; ++a) {
        text += QStringLiteral("; Action %1\n[Begin Action %1]\n").arg(a);
        for (int f = 0; f < 10; ++f) {
            text += QStringLiteral("Clsn2: 2\n  Clsn2[0] = -14, 0, 17, -79\n"
                                   "  Clsn2[1] = 4, -90, 20, -60\n");
            if (f == 0)
                text += QStringLiteral("Clsn1: 1\n  Clsn1[0] = 10, -70, 60, -60\n");
            text += QStringLiteral("%1,%2, 0,0, 4%3\n").arg(a).arg(f).arg(f == 5 ? ", H, A" : "");
        }
        text += QLatin1Char('\n');
    }
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text.toUtf8();
}

double median(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every AIR file of the sample content, in a fixed order.
QStringList corpusAirFiles()
{
    QStringList files;
    QDirIterator it(corpusPath(), { QStringLiteral("*.air") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// The least any reader of the file has to do: read it, decode it, and
// tokenize it line by line, keeping each line's tokens. Returns the token
// count, so that nothing is optimised away.
qsizetype plainParse(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromUtf8(f.readAll());
    qsizetype count = 0;
    QList<QTextToken> tokens;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        QTokenizer tk(line.toString());
        tokens.clear();
        for (int t = tk.getToken(); t != tokEnd && t != tokEndOfLine; t = tk.getToken())
            tokens.append(QTextToken { t, tk.getColumn(), tk.getTokenString() });
        count += tokens.size();
    }
    return count;
}

} // namespace

class BenchAnim : public QObject
{
    Q_OBJECT
private slots:
    // Every line kind and the checker's vocabulary, as the application
    // starts: each line is offered to all the kinds registered, not only to
    // those of an animation list.
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        QVERIFY(dir.isValid());
    }

    void cleanupTestCase() { releaseDocuments(); }

    // Reading the file into the document and filling the model from it.
    void fill2000Actions()
    {
        const QString path = dir.filePath("big.air");
        const QByteArray bytes = bigAir(qEnvironmentVariableIntValue("TQ_AIR_ACTIONS") > 0 ? qEnvironmentVariableIntValue("TQ_AIR_ACTIONS") : 2000);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        std::vector<double> fill, set;
        unsigned int frames = 0, actions = 0;
        for (int r = 0; r < 3; ++r) {
            BareAir air;
            QElapsedTimer timer;
            timer.start();
            QVERIFY(air.model.fromFile(path, 0, false));
            fill.push_back(double(timer.nsecsElapsed()) / 1e6);
            frames = 0;
            actions = air.model.count();
            for (unsigned int a = 0; a < air.model.count(); ++a)
                frames += air.model.at(a)->frameCount();
            QAnimationFrame* f = air.frame(air.model.count() / 2, 5);
            for (int t = 0; t < 20; ++t) {
                timer.restart();
                f->setTime(5 + t);
                set.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
        const double ms = median(fill);
        qInfo("AIR of %.1f MB, %u actions, %u frames, %u box lines: model filled in %.0f ms "
              "(median of 3); setTime %.3f ms (median of 60)",
            bytes.size() / 1e6, actions, frames, actions * 21, ms, median(set));
        QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
    }

    // Deleting the whole text in one edit: every action leaves the model at
    // once and the text model re-links what is left.
    void empty2000Actions()
    {
        const QString path = dir.filePath("empty.air");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bigAir(2000));
        }
        std::vector<double> times;
        for (int r = 0; r < 3; ++r) {
            BareAir air;
            QVERIFY(air.model.fromFile(path, 0, false));
            QCOMPARE(air.model.count(), 2000u);
            QElementTextCursor c = air.doc->cursor();
            c.select(QTextCursor::Document);
            QElapsedTimer timer;
            timer.start();
            c.removeSelectedText();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCOMPARE(air.model.count(), 0u);
        }
        const double ms = median(times);
        qInfo("emptying an AIR of 2000 actions in one edit: %.0f ms (median of 3)", ms);
        QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
    }

    // A large AIR of a real character's size opened into the model and closed
    // again, against the plain line-by-line parse of the same file (read,
    // decoded, every line tokenized into a list), as a ratio. Opening builds
    // the text document that holds the file, which alone costs about three
    // and a half such parses; the models as they are were measured at 6.8 to
    // 10.3 parses, and that is the bound kept. The largest sample AIR is timed
    // too when the sample content is present.
    void openAndCloseLargeAir_data()
    {
        QTest::addColumn<QString>("path");
        const QString made = dir.filePath("large.air");
        {
            QFile f(made);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // About 500 KB, the size of the largest characters' files.
            f.write(bigAir(550));
        }
        QTest::newRow("made, 550 actions") << made;
        if (QDir(corpusPath()).exists()) {
            QString largest;
            qint64 size = -1;
            for (const QString& file : corpusAirFiles()) {
                const QFileInfo fi(file);
                if (fi.size() > size) {
                    size = fi.size();
                    largest = fi.filePath();
                }
            }
            if (!largest.isEmpty())
                QTest::newRow("largest sample") << largest;
        }
    }

    void openAndCloseLargeAir()
    {
        QFETCH(QString, path);
        std::vector<double> open, close, plain;
        unsigned int actions = 0;
        for (int r = 0; r < 5; ++r) {
            QElapsedTimer timer;
            timer.start();
            QVERIFY(plainParse(path) > 0);
            plain.push_back(double(timer.nsecsElapsed()) / 1e6);

            timer.restart();
            auto air = std::make_unique<BareAir>();
            QVERIFY(air->model.fromFile(path, 0, false));
            open.push_back(double(timer.nsecsElapsed()) / 1e6);
            actions = air->model.count();
            timer.restart();
            air.reset();
            close.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::vector<double> both;
        for (size_t i = 0; i < open.size(); ++i)
            both.push_back(open[i] + close[i]);
        const double p = median(plain);
        const double total = median(both);
        qInfo("%s: %.1f KB, %u actions: plain line-by-line parse %.1f ms; open %.1f ms + close "
              "%.1f ms = %.1f ms, %.1fx the plain parse (medians of 5)",
            QTest::currentDataTag(), QFileInfo(path).size() / 1e3, actions, p, median(open),
            median(close), total, total / p);
        QTest::setBenchmarkResult(total, QTest::WalltimeMilliseconds);
        if (total > 10.3 * p)
            qWarning("above the 10.3 plain parses the models were measured at");
    }

    void openCorpusFiles()
    {
        TQ_REQUIRE_CORPUS("");
        const QStringList files = corpusAirFiles();
        if (files.isEmpty())
            QSKIP("no AIR files in the sample content");
        std::vector<double> times;
        qint64 bytes = 0;
        for (int r = 0; r < 3; ++r) {
            bytes = 0;
            double total = 0;
            for (const QString& file : std::as_const(files)) {
                BareAir air;
                QElapsedTimer timer;
                timer.start();
                QVERIFY(air.model.fromFile(file, 0, false));
                total += double(timer.nsecsElapsed()) / 1e6;
                bytes += QFileInfo(file).size();
            }
            times.push_back(total);
        }
        const double ms = median(times);
        qInfo("%d AIR files, %.1f MB, opened into the model in %.0f ms (median of 3), %.1f MB/s",
            int(files.size()), bytes / 1e6, ms, bytes / 1e6 / (ms / 1000));
        QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
    }

    // Closing every sample AIR file, all of them open at once as in a session
    // with several characters, in both orders: the list before its document
    // (as a project closes) and the document before its list. The element
    // pools are shared by every document, so each close meets the others'
    // elements there. The figure is the time to close the whole set.
    void closeCorpusFiles_data()
    {
        QTest::addColumn<bool>("modelFirst");
        QTest::newRow("model first") << true;
        QTest::newRow("document first") << false;
    }

    void closeCorpusFiles()
    {
        QFETCH(bool, modelFirst);
        TQ_REQUIRE_CORPUS("");
        const QStringList files = corpusAirFiles();
        if (files.isEmpty())
            QSKIP("no AIR files in the sample content");
        std::vector<double> times;
        for (int r = 0; r < 9; ++r) {
            std::vector<std::unique_ptr<QSyntaxTextEditor>> docs;
            std::vector<std::unique_ptr<QAnimations>> models;
            for (const QString& file : std::as_const(files)) {
                docs.push_back(std::make_unique<QSyntaxTextEditor>(
                    nullptr, QProjectFileAir, true, 0x1010000, false));
                models.push_back(std::make_unique<QAnimations>(nullptr, docs.back().get()));
                QVERIFY(models.back()->fromFile(file, 0, false));
            }
            QElapsedTimer timer;
            timer.start();
            for (size_t i = 0; i < docs.size(); ++i) {
                if (modelFirst) {
                    models[i].reset();
                    docs[i].reset();
                } else {
                    docs[i].reset();
                    models[i].reset();
                }
            }
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double ms = median(times);
        qInfo("%d AIR files closed, %s: %.1f ms per set (median of 9), %.2f ms per file",
            int(files.size()), QTest::currentDataTag(), ms, ms / files.size());
        QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(BenchAnim)
#include "bench_anim.moc"
