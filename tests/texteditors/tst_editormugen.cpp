/*
 * Damages one trigger in a copy of a state file, loads the copy and follows the recorded message
 * from the block's data to the tool tip, then checks bracket matching on another line of the same
 * document. The document must be loaded before the editor shows it, since the messages are read
 * from its blocks. Codecs and syntax properties are set up once ahead of the test and released
 * after it.
 */
#include "editorfixture.h"

#include "corpus.h"

#include "foundation/txtutils.h"
#include "text/mugenhier.h"
#include "waits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolTip>

// The editor over a real state file checked by the MUGEN processor with the
// shipped vocabulary: what the processor records is what the editor shows.
class EditorMugenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void brokenTriggerShowsItsMessageAndBracketsMatch();

private:
    QTemporaryDir m_dir;
};

void EditorMugenTest::initTestCase()
{
    initCodecs();
    QSyntaxTextEditor::initProperties(QStringLiteral(TQ_SOURCE_DIR "/data"));
}

void EditorMugenTest::cleanupTestCase()
{
    QSyntaxTextEditor::releaseProperties();
    QMugenSyntaxHierarchy::release();
}

void EditorMugenTest::brokenTriggerShowsItsMessageAndBracketsMatch()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.cns");
    QVERIFY(m_dir.isValid());
    QFile in(corpusPath("mugen11a/chars/kfm/kfm.cns"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Break the first trigger that names Time: an unknown trigger.
    const QByteArray good("trigger1 = Time = 0");
    const qsizetype at = bytes.indexOf(good);
    // The replacement needs a real position, so the test stops here if the trigger isn't in the
    // file. Both strings have 19 characters, so nothing behind them moves.
    QVERIFY(at >= 0);
    bytes.replace(at, good.size(), QByteArray("trigger1 = Tiem = 0"));
    const QString path = m_dir.filePath(QStringLiteral("kfm.cns"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), bytes.size());
    // Flushes the copy to disk before the document reads it.
    out.close();

    QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, false);
    QVERIFY(doc.fromFile(path, 0, false));
    QTextDocument* text = doc.document();
    QVERIFY(qobject_cast<QTextDocLayout*>(text->documentLayout()));
    const QTextBlock broken = text->find(QStringLiteral("trigger1 = Tiem = 0")).block();
    QVERIFY(broken.isValid());

    QTextEditor editor;
    editor.setDocument(text);
    showEditor(editor, QSize(600, 400));
    editor.setCurrentLine(unsigned(broken.blockNumber()), QLineMiddle);
    QCOMPARE(editor.textCursor().blockNumber(), broken.blockNumber());

    const QTextEditorBlockData* data = QTextDocLayout::record(broken);
    QVERIFY(data);
    // "trigger1 = " takes columns 0 to 10, so "Tiem" begins at 11 and column 12 is its "i".
    const int column = 12; // inside "Tiem"
    const QString message = data->message(column);
    QVERIFY2(!message.isEmpty(), "the processor marked nothing on the broken trigger");
    QTextCursor c(broken);
    c.setPosition(broken.position() + column);
    // The cursor rectangle sits on the left edge of the character; two pixels to the right put the
    // point on the character itself.
    const QPoint pos = editor.cursorRect(c).center() + QPoint(2, 0);
    QHelpEvent help(QEvent::ToolTip, pos, editor.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(editor.viewport(), &help);
    TQ_TRY_COMPARE(QToolTip::text(), message);
    // A sound line shows no tip.
    const QTextBlock sound = broken.next().isValid() ? broken.previous() : broken;
    QVERIFY(!QTextDocLayout::record(sound) || QTextDocLayout::record(sound)->messages.isEmpty());

    // The brackets of a trigger expression match.
    const QString expression = QStringLiteral("trigger1 = (AnimElemTime (2) >= 0)");
    const QTextCursor found = text->find(expression);
    QVERIFY(!found.isNull());
    QTextCursor before(found.block());
    before.setPosition(found.block().position() + 11); // just before "("
    editor.setTextCursor(before);
    TQ_TRY_VERIFY(!editor.extraSelections(QTextEditor::ParenthesesMatchingSelection).isEmpty());
    const auto brackets = editor.extraSelections(QTextEditor::ParenthesesMatchingSelection);
    // The first selection spans the whole bracketed part, the other two one bracket each. The
    // inner pair around 2 has to be skipped: the range runs from 11 to the end of the expression
    // at 34, not to the bracket that closes at 28.
    QCOMPARE(brackets.size(), 3);
    const int base = found.block().position();
    QCOMPARE(brackets.at(0).cursor.selectionStart() - base, 11);
    QCOMPARE(brackets.at(0).cursor.selectionEnd() - base, expression.size());
    QCOMPARE(brackets.at(1).cursor.selectedText(), QStringLiteral("("));
    QCOMPARE(brackets.at(2).cursor.selectedText(), QStringLiteral(")"));
    // The tip is a global window and would otherwise stay up after the editor is gone.
    QToolTip::hideText();
}

QTEST_MAIN(EditorMugenTest)
#include "tst_editormugen.moc"
