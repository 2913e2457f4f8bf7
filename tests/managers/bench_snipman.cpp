// The snippet list read again over a folder of 500 snippets, as after a
// change of language (goal: 200 ms in a Release build).

#include "managers/snipman.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class BenchSnipMan : public QObject
{
    Q_OBJECT

private slots:
    void refreshFiveHundred()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 500; ++i) {
            QFile f(dir.filePath(QStringLiteral("snippet %1.xml").arg(i, 3, 10, QLatin1Char('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<snippet>\r\n\r\n\r\n\t<code>\r\n"
                    "\t\t[State ]\r\n\t</code>\r\n\r\n</snippet>");
        }
        QSnippetManager manager(nullptr, dir.path());
        QCOMPARE(manager.count(), 500);
        QBENCHMARK
        {
            manager.update();
        }
        QCOMPARE(manager.count(), 500);
    }
};

QTEST_MAIN(BenchSnipMan)
#include "bench_snipman.moc"
