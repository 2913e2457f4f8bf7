/*
 * Times a command list on a large generated file: reading it, sorting it, removing half of it and
 * deleting it. largeFile() writes the text from bigCmd() once, then runs the four steps in that
 * order on a fresh QCommands three times, checking the outcome of the first three outside the
 * timed spans. Medians are printed, and no time limit is enforced.
 */
#include "deffixture.h"

#include "foundation/txtutils.h"
#include "mugen/cmd.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// An unset, non-numeric or negative variable falls back to 2000, as qEnvironmentVariableIntValue()
// gives 0 when it cannot read a number.
int commandCount()
{
    const int n = qEnvironmentVariableIntValue("TQ_CMD_COMMANDS");
    return n > 0 ? n : 2000;
}

// Commands of one to six steps with a name comment, then the engine's state
// code with one state per two commands; CR LF line ends.
QByteArray bigCmd(int commands)
{
    static const char* const sequences[]
        = { "x", "F, x", "D, DF, F, x", "~D, DF, F, D, DF, F, x", "F, F", "~B, F, a+b" };
    QString text;
    for (int c = 0; c < commands; ++c)
        text
            += QStringLiteral(";Command %1\n[Command]\nname = \"c%1\"\ncommand = %2\ntime = 20\n\n")
                   .arg(c)
                   .arg(QLatin1String(sequences[c % 6]));
    text += QStringLiteral("[Statedef -1]\n\n");
    // State s refers to command c followed by the same number, which exists because s stays below
    // commands / 2.
    for (int s = 0; s < commands / 2; ++s)
        text += QStringLiteral("[State -1, s%1]\ntype = ChangeState\nvalue = %1\n"
                               "triggerall = command = \"c%1\"\ntrigger1 = statetype != A\n\n")
                    .arg(s);
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text.toUtf8();
}

// Sorts the caller's vector in place and needs at least one value. Three values give the middle
// one, v[1]; an even count would give the upper of the two middle ones.
double median(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Goes through nanoseconds to keep the fraction that elapsed(), in whole milliseconds, would lose.
double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

class BenchCmd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initCodecs();
        deffixture::registerKinds();
        QVERIFY(dir.isValid());
    }

    void cleanupTestCase() { deffixture::releaseKinds(); }

    // Reading, sorting, removing through the organizer and emptying a large
    // command file.
    void largeFile()
    {
        const int n = commandCount();
        const QString path = dir.filePath("big.cmd");
        const QByteArray bytes = bigCmd(n);
        {
            // The inner block closes the file, and so flushes it, before fromFile() opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        std::vector<double> load, sort, removeHalf, empty;
        for (int r = 0; r < 3; ++r) {
            // On the heap, so that the delete at the end of the round can be timed by itself.
            auto* cmd = new QCommands(nullptr);
            QElapsedTimer timer;
            timer.start();
            QVERIFY(cmd->fromFile(path, 0, false));
            load.push_back(msSince(timer));
            QCOMPARE(cmd->count(), unsigned(n));

            timer.restart();
            cmd->autoOrganize();
            sort.push_back(msSince(timer));
            // Sorted means longest command first; equal lengths may follow each other.
            for (unsigned int i = 1; i < cmd->count(); ++i)
                QVERIFY(cmd->at(i - 1)->commandLength() >= cmd->at(i)->commandLength());

            timer.restart();
            // One change bracket spans all the removals, so its closing work is part of the
            // measured time. Index 0 is removed each time because the rest move up.
            cmd->organizer()->beginChange();
            for (int i = 0; i < n / 2; ++i)
                cmd->organizer()->remove(0);
            cmd->organizer()->endChange();
            removeHalf.push_back(msSince(timer));
            // Written as n - n / 2 for odd counts: of 5 commands 2 are removed and 3 stay.
            QCOMPARE(cmd->count(), unsigned(n - n / 2));

            timer.restart();
            delete cmd;
            empty.push_back(msSince(timer));
        }
        qInfo("CMD of %.1f MB, %d commands: read %.0f ms, sorted %.0f ms, half removed one by one "
              "%.0f ms, emptied %.0f ms (medians of 3)",
            bytes.size() / 1e6, n, median(load), median(sort), median(removeHalf), median(empty));
        // QtTest records the reading time alone; the other three appear only in the message above.
        QTest::setBenchmarkResult(median(load), QTest::WalltimeMilliseconds);
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(BenchCmd)
#include "bench_cmd.moc"
