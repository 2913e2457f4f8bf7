#include "editorfixture.h"

#include <QScrollBar>

// Goals, on the offscreen raster in Release: a full repaint of the text with
// the enclosing-block bands within 16 ms, and the enclosing blocks of the
// last line of a 20,000-line text found within 2 ms.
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

QTEST_MAIN(CodeEditorBench)
#include "bench_codeeditor.moc"
