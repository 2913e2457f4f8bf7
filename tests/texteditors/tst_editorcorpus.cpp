#include "editorfixture.h"

#include "corpus.h"

#include "foundation/txtutils.h"
#include "text/mugenhier.h"
#include "waits.h"

#include <QDirIterator>
#include <QScrollBar>

// Third-party content through the editor: every text file of the sample is
// shown, folded block by block, painted with its markers, bands and
// preview, and unfolded again without losing a line.
class EditorCorpusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void foldPaintUnfold_data();
    void foldPaintUnfold();
};

void EditorCorpusTest::initTestCase()
{
    initCodecs();
    QSyntaxTextEditor::initProperties(QStringLiteral(TQ_SOURCE_DIR "/data"));
}

void EditorCorpusTest::cleanupTestCase()
{
    QSyntaxTextEditor::releaseProperties();
    QMugenSyntaxHierarchy::release();
}

void EditorCorpusTest::foldPaintUnfold_data()
{
    QTest::addColumn<QString>("path");
    const QString root = corpusPath(QStringLiteral("public2"));
    QDirIterator it(root, { "*.cns", "*.st", "*.cmd", "*.def", "*.air" }, QDir::Files,
        QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString& f : files)
        QTest::newRow(qPrintable(QDir(root).relativeFilePath(f))) << f;
    if (files.isEmpty())
        QTest::newRow("no sample") << QString();
}

void EditorCorpusTest::foldPaintUnfold()
{
    QFETCH(QString, path);
    TQ_REQUIRE_CORPUS("public2");
    if (path.isEmpty())
        QSKIP("no text files in the sample");

    QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, false);
    QVERIFY(doc.fromFile(path, 0, false));
    QTextDocument* text = doc.document();
    const QString before = text->toPlainText();

    QTextEditor editor;
    editor.highlightBlocks = true;
    editor.setDocument(text);
    showEditor(editor, QSize(500, 300));
    QWidget* area = editor.extraArea();

    // The enclosing blocks of a line in the middle.
    editor.setCurrentLine(unsigned(text->blockCount() / 2), QLineMiddle);
    editor.updateBlockHighlight();
    QTRY_COMPARE(editor.highlightedBlockNumber(), text->blockCount() / 2);
    QVERIFY(tq::passTimers(120));
    const QTextEditorHighlightBlocks& hb = editor.highlightBlocksInfo();
    QCOMPARE(hb.open.size(), hb.close.size());
    for (int i = 0; i < hb.open.size(); ++i)
        QVERIFY(hb.open.at(i) <= hb.close.at(i));

    // Fold every outermost foldable block, paint, unfold.
    QList<int> folded;
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next()) {
        if (!b.isVisible() || !QTextDocLayout::canFold(b))
            continue;
        editor.toggleBlockVisible(b);
        if (b.next().isVisible())
            continue; // the last line never hides: a block there folds nothing
        folded << b.blockNumber();
    }
    editor.verticalScrollBar()->setValue(0);
    editor.viewport()->repaint();
    area->repaint();
    if (!folded.isEmpty()) {
        const QTextBlock first = text->findBlockByNumber(folded.first());
        QRect box;
        const int y = int(editor.cursorRect(QTextCursor(first)).center().y());
        for (int x = 0; x < editor.viewport()->width() && !box.isValid(); x += 4)
            editor.foldedBlockAt(QPoint(x, y), &box);
        if (box.isValid()) {
            hover(editor.viewport(), box.center());
            QTRY_COMPARE(editor.previewBlockNumber(), folded.first() + 1);
            editor.viewport()->repaint();
        }
    }
    for (int i = int(folded.size()) - 1; i >= 0; --i)
        editor.toggleBlockVisible(text->findBlockByNumber(folded.at(i)));
    // Every line back, as tall as its layout (a line not laid out yet
    // counts one, as the plain layout counts it until it is shown).
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next()) {
        QVERIFY2(b.isVisible(), qPrintable(QString::number(b.blockNumber())));
        QCOMPARE(b.lineCount(), qMax(1, b.layout()->lineCount()));
    }
    QCOMPARE(text->toPlainText(), before);
    QVERIFY(!doc.isModified());
}

QTEST_MAIN(EditorCorpusTest)
#include "tst_editorcorpus.moc"
