#include "benchstats.h"
#include "editorfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <vector>

// Goals, on the offscreen raster in Release: a full repaint of the text with
// the enclosing-block bands within 16 ms, and the enclosing blocks of the
// last line of a 20,000-line text found within 2 ms. A resize of the editor
// (a window dragged larger) costs what the toolkit's layout of the lines
// costs: the same per line at 25,000, 50,000 and 100,000 lines, with and
// without wrapping.
namespace {

// 20,000 lines nested six deep. The first line opens a block that runs to
// the end, so that finding the blocks around the last line walks back over
// the whole text.
QString deepFixture()
{
    QStringList lines { QStringLiteral("[Statedef 0]") };
    int i = 0;
    while (lines.size() < 20000) {
        for (int level = 1; level <= 6 && lines.size() < 20000; ++level)
            lines << QString(2 * level, QLatin1Char(' '))
                    + QStringLiteral("[Block %1] value = (%2 + 1)").arg(level).arg(i++);
        for (int k = 0; k < 4 && lines.size() < 20000; ++k)
            lines << QString(12, QLatin1Char(' ')) + QStringLiteral("trigger%1 = time > %2").arg(k).arg(i);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class CodeEditorBench : public QObject
{
    Q_OBJECT

private slots:
    void repaintWithBands();
    void enclosingBlocksAtLastLine();
    void resizeLargeText_data();
    void resizeLargeText();
};

void CodeEditorBench::repaintWithBands()
{
    FixtureDocument fx(deepFixture());
    QTextEditor editor;
    editor.highlightBlocks = true;
    editor.setDocument(&fx.doc);
    showEditor(editor, QSize(800, 600));
    editor.setCurrentLine(10005, QLineMiddle);
    QTRY_COMPARE(editor.highlightBlocksInfo().open.size(), 6);
    QBENCHMARK {
        editor.viewport()->repaint();
        editor.extraArea()->repaint();
    }
}

void CodeEditorBench::enclosingBlocksAtLastLine()
{
    FixtureDocument fx(deepFixture());
    QTextEditor editor;
    editor.highlightBlocks = true;
    editor.setDocument(&fx.doc);
    showEditor(editor, QSize(800, 600));
    editor.moveCursor(QTextCursor::End);
    QTRY_VERIFY(!editor.highlightBlocksInfo().isEmpty());
    QCOMPARE(editor.highlightBlocksInfo().open.first(), 0);
    QBENCHMARK {
        QMetaObject::invokeMethod(&editor, "blockHighlightTimeOut");
    }
}

void CodeEditorBench::resizeLargeText_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::newRow("no wrap (the text workspace)") << false;
    QTest::newRow("wrapped at the width") << true;
}

void CodeEditorBench::resizeLargeText()
{
    QFETCH(bool, wrap);
    const QString text = deepFixture();
    double firstPerLine = 0;
    for (const int copies : { 1, 2, 4 }) {
        QStringList parts;
        for (int i = 0; i < copies; ++i)
            parts << text;
        // Enough for 25,000 lines a copy.
        FixtureDocument fx(parts.join(QLatin1Char('\n')) + QLatin1Char('\n')
            + QString(QStringLiteral("trigger1 = time > 1\n")).repeated(5000 * copies));
        QTextEditor editor;
        editor.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        editor.setDocument(&fx.doc);
        showEditor(editor, QSize(800, 600));
        const int lines = fx.doc.blockCount();
        std::vector<qint64> ns;
        QElapsedTimer t;
        for (int i = 0; i < 20; ++i) {
            t.start();
            // Every step changes the width: the lines are laid out anew.
            editor.resize(i % 2 ? 800 : 840, 600 + i);
            QCoreApplication::processEvents();
            ns.push_back(t.nsecsElapsed());
        }
        std::sort(ns.begin(), ns.end());
        const double perLine = double(ns[ns.size() / 2]) / lines;
        if (firstPerLine == 0)
            firstPerLine = perLine;
        qInfo("resize of the editor on %d lines: %s, median %.0f ns per line (%.1fx the first figure)",
            lines, qPrintable(minMedianMax(ns, 2)), perLine, perLine / firstPerLine);
    }
}

QTEST_MAIN(CodeEditorBench)
#include "bench_codeeditor.moc"
