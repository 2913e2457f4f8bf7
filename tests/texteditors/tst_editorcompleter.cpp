/*
 * Loads completion word lists from XML into a text editor, types into the editor and checks which
 * list the popup offers and what a chosen word leaves in the document. The path runs from file to
 * one string list model per prefix, then from the text before the cursor to the model set on the
 * completer, and last from the popup back into the text. Typing tests load the models, attach the
 * document and show the editor before the first key. The shared word file is written anew ahead of
 * every test function, while the parsing tests write their own files.
 */
#include "editorfixture.h"

#include "promptrecorder.h"
#include "waits.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QStringListModel>
#include <QTemporaryDir>

namespace {

// The tests depend on details of these lists. "type=" is also the tail of "movetype=", so picking
// the right model means preferring the longer prefix. The words of each list stand in alphabetical
// order, and HitDef is second of the four under "type=".
const char* const fixtureXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<completion>
  <model prefix="type=">
    <word value="ChangeState"/>
    <word value="HitDef"/>
    <word value="Null"/>
    <word value="VarSet"/>
  </model>
  <model prefix="movetype=">
    <word value="A"/>
    <word value="H"/>
    <word value="I"/>
  </model>
  <model prefix="trigger1=">
    <word value="AnimTime"/>
    <word value="Time"/>
  </model>
</completion>
)";

// Returns the full path, or a null string if the file can't be opened or fully written. The QFile
// closes as it goes out of scope, so the bytes are on disk before the caller uses the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

QStringList words(const QTextEditor& editor, const QString& prefix)
{
    QStringListModel* m = editor.completionModel(prefix);
    return m ? m->stringList() : QStringList { QStringLiteral("<none>") };
}

} // namespace

class EditorCompleterTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. A failed check here keeps
    // that test from running.
    void init();

    void readsModels();
    void refusesFile_data();
    void refusesFile();
    void malformedFileKeepsWhatWasRead();

    void popupFollowsTyping();
    void completionKeepsTypedCase();
    void completionAfterSpaceGoesAtCursor();
    void chosenModel_data();
    void chosenModel();
    void popupKeysDoNotReachText_data();
    void popupKeysDoNotReachText();
    void modifiersHidePopup();

    void shippedWordLists();

private:
    // Lives as long as the test object, so the path in m_fixture stays valid through all tests;
    // the directory is removed with it.
    QTemporaryDir m_dir;
    QString m_fixture;
};

void EditorCompleterTest::init()
{
    QVERIFY(m_dir.isValid());
    m_fixture = writeFile(m_dir, QStringLiteral("completer.xml"), fixtureXml);
    QVERIFY(!m_fixture.isEmpty());
}

void EditorCompleterTest::readsModels()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("c.xml"),
        "<completion><word value='orphan'/>"
        "<model prefix='a'><word value='one'/><other><word value='nested'/></other></model>"
        "<model prefix='b'/><model prefix='c'><word value='c1'/></model>"
        "<model prefix='a'><word value='two'/></model><model><word value='plain'/></model>"
        "</completion>");
    QTextEditor editor;
    PromptRecorder prompts;
    QVERIFY(editor.completerFromFile(path));
    QCOMPARE(prompts.count(), 0);
    // The prefixes come back sorted and without repeats, not in file order: "a" occurs twice in
    // the file but once here, and the model without a prefix attribute is listed first, as the
    // empty string.
    QCOMPARE(editor.completionPrefixes(), (QStringList { "", "a", "b", "c" }));
    // The later model of a prefix wins; nesting and other elements do not
    // matter; a word before any model belongs to none.
    QCOMPARE(words(editor, "a"), QStringList { "two" });
    QCOMPARE(words(editor, "b"), QStringList());
    QCOMPARE(words(editor, "c"), QStringList { "c1" });
    QCOMPARE(words(editor, ""), QStringList { "plain" });
}

void EditorCompleterTest::refusesFile_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    // Well-formed XML with a usable model inside, so only the name of the root element can cause
    // the refusal.
    QTest::newRow("other root") << QByteArray("<words><model prefix='a'><word value='x'/></model></words>");
    QTest::newRow("not xml") << QByteArray("type = HitDef\n");
}

void EditorCompleterTest::refusesFile()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // The row without bytes gets a path in a fresh directory where nothing was created.
    const QString path = bytes.isEmpty() ? dir.filePath(QStringLiteral("none.xml"))
                                         : writeFile(dir, QStringLiteral("c.xml"), bytes);
    QTextEditor editor;
    PromptRecorder prompts;
    QVERIFY(!editor.completerFromFile(path));
    QVERIFY(editor.completionPrefixes().isEmpty());
    // A refused file raises no prompt, unlike a file that breaks off after the right root element.
    QCOMPARE(prompts.count(), 0);
}

void EditorCompleterTest::malformedFileKeepsWhatWasRead()
{
    QTemporaryDir dir;
    // The word "three" is opened but never closed, so the error comes only at the closing model
    // tag, after its start tag has been read. That is why "three" is still expected in the list.
    const QString path = writeFile(dir, QStringLiteral("c.xml"),
        "<completion><model prefix='a'><word value='one'/></model>"
        "<model prefix='b'><word value='two'/><word value='three'></model></completion>");
    QTextEditor editor;
    PromptRecorder prompts;
    // Loading reports success despite the error; the single prompt is the only sign of it.
    QVERIFY(editor.completerFromFile(path));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("XML Error"));
    QCOMPARE(words(editor, "a"), QStringList { "one" });
    QCOMPARE(words(editor, "b"), (QStringList { "two", "three" }));
}

void EditorCompleterTest::popupFollowsTyping()
{
    FixtureDocument fx(QString {});
    QTextEditor editor;
    QVERIFY(editor.completerFromFile(m_fixture));
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QAbstractItemView* popup = editor.completer()->popup();

    // The equals sign ends a word: typing the prefix opens nothing.
    QTest::keyClicks(&editor, QStringLiteral("type ="));
    QVERIFY(!popup->isVisible());
    // A space after it offers the whole list.
    QTest::keyClicks(&editor, QStringLiteral(" "));
    TQ_TRY_VERIFY(popup->isVisible());
    // Compares pointers: the completer must use the very model stored for the prefix, not one with
    // equal words.
    QCOMPARE(editor.completer()->model(), editor.completionModel(QStringLiteral("type=")));
    QCOMPARE(editor.completer()->completionCount(), 4);
    // It stays open while a word is typed, narrowed to it.
    QTest::keyClicks(&editor, QStringLiteral("n"));
    // The keys go to the editor, not to the popup, so the editor itself has to keep the popup open
    // and pass the typed word on as the completion prefix.
    QVERIFY(popup->isVisible());
    QCOMPARE(editor.completer()->completionPrefix(), QStringLiteral("n"));
    QCOMPARE(editor.completer()->currentCompletion(), QStringLiteral("Null"));
    // A full stop hides it.
    QTest::keyClicks(&editor, QStringLiteral("."));
    QVERIFY(!popup->isVisible());
    QCOMPARE(fx.doc.toPlainText(), QStringLiteral("type = n."));
}

void EditorCompleterTest::completionKeepsTypedCase()
{
    // Starts with a line of text so that the completion happens in a second block and the first
    // can be checked for damage.
    FixtureDocument fx(QStringLiteral("[State 0]"));
    QTextEditor editor;
    QVERIFY(editor.completerFromFile(m_fixture));
    editor.setDocument(&fx.doc);
    showEditor(editor);
    editor.moveCursor(QTextCursor::End);
    QAbstractItemView* popup = editor.completer()->popup();

    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("type = hi"));
    TQ_TRY_VERIFY(popup->isVisible());
    QCOMPARE(editor.completer()->completionCount(), 1);
    QCOMPARE(editor.completer()->currentCompletion(), QStringLiteral("HitDef"));
    QTest::keyClick(popup, Qt::Key_Return);
    // Only the missing tail is added: "hi" stays as typed and "tDef" follows, giving "hitDef" and
    // not "HitDef". The cursor ends behind it, at 7 + 6 = 13.
    QCOMPARE(fx.doc.lastBlock().text(), QStringLiteral("type = hitDef"));
    QCOMPARE(editor.textCursor().positionInBlock(), 13);
    QCOMPARE(fx.doc.firstBlock().text(), QStringLiteral("[State 0]"));
}

void EditorCompleterTest::completionAfterSpaceGoesAtCursor()
{
    FixtureDocument fx(QString {});
    QTextEditor editor;
    QVERIFY(editor.completerFromFile(m_fixture));
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QAbstractItemView* popup = editor.completer()->popup();
    QTest::keyClicks(&editor, QStringLiteral("type = "));
    TQ_TRY_VERIFY(popup->isVisible());
    // Nothing is selected when the popup opens, so the first Down reaches ChangeState and the
    // second HitDef.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    // No letter of the word was typed, so the whole word goes in behind the space and the space
    // stays.
    QCOMPARE(fx.doc.toPlainText(), QStringLiteral("type = HitDef"));
}

void EditorCompleterTest::chosenModel_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("prefix"); // "-": no popup
    QTest::newRow("plain") << "type = " << "type=";
    QTest::newRow("other case") << "TYPE = " << "type=";
    // With its spaces left out the text reads "type=", which matches the prefix.
    QTest::newRow("spaces do not count") << "t y p e = " << "type=";
    QTest::newRow("after a separator") << "x;type = " << "type=";
    QTest::newRow("longer prefix ending the same") << "movetype = " << "movetype=";
    // A letter, digit or full stop right before the prefix makes it part of a longer name, so no
    // list is offered; the semicolon above doesn't.
    QTest::newRow("letter before") << "xtype = " << "-";
    QTest::newRow("digit before") << "1type = " << "-";
    QTest::newRow("full stop before") << "a.type = " << "-";
    QTest::newRow("no prefix") << "value = " << "-";
}

void EditorCompleterTest::chosenModel()
{
    QFETCH(QString, typed);
    QFETCH(QString, prefix);
    FixtureDocument fx(QString {});
    QTextEditor editor;
    QVERIFY(editor.completerFromFile(m_fixture));
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QTest::keyClicks(&editor, typed);
    QAbstractItemView* popup = editor.completer()->popup();
    if (prefix == QLatin1String("-")) {
        QVERIFY(!popup->isVisible());
    } else {
        TQ_TRY_VERIFY(popup->isVisible());
        QCOMPARE(editor.completer()->model(), editor.completionModel(prefix));
    }
}

void EditorCompleterTest::popupKeysDoNotReachText_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Backtab") << int(Qt::Key_Backtab);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void EditorCompleterTest::popupKeysDoNotReachText()
{
    QFETCH(int, key);
    FixtureDocument fx(QString {});
    QTextEditor editor;
    QVERIFY(editor.completerFromFile(m_fixture));
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QTest::keyClicks(&editor, QStringLiteral("type = "));
    TQ_TRY_VERIFY(editor.completer()->popup()->isVisible());
    // Built by hand because keyClick gives no access to the event afterwards, and the accepted
    // flag is what matters here: left unaccepted, the key is the popup's to handle.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&editor, &press);
    QVERIFY(!press.isAccepted());
    QCOMPARE(fx.doc.toPlainText(), QStringLiteral("type = "));

    // Without the popup the same key edits as usual: no indent is added.
    editor.completer()->popup()->hide();
    QTest::keyClick(&editor, Qt::Key(key));
    // Escape and Backtab are sent as well, but only the line break and the tab have a resulting
    // text to compare.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        QCOMPARE(fx.doc.toPlainText(), QStringLiteral("type = \n"));
    else if (key == Qt::Key_Tab)
        QCOMPARE(fx.doc.toPlainText(), QStringLiteral("type = \t"));
}

void EditorCompleterTest::modifiersHidePopup()
{
    FixtureDocument fx(QString {});
    QTextEditor editor;
    QVERIFY(editor.completerFromFile(m_fixture));
    editor.setDocument(&fx.doc);
    showEditor(editor);
    QAbstractItemView* popup = editor.completer()->popup();
    QTest::keyClicks(&editor, QStringLiteral("type = "));
    TQ_TRY_VERIFY(popup->isVisible());
    // Shift with a letter goes on completing.
    QTest::keyClick(&editor, 'H', Qt::ShiftModifier);
    QVERIFY(popup->isVisible());
    QCOMPARE(editor.completer()->completionPrefix(), QStringLiteral("H"));
    // Alt alone hides it.
    QTest::keyClick(&editor, Qt::Key_I, Qt::AltModifier);
    QVERIFY(!popup->isVisible());
}

void EditorCompleterTest::shippedWordLists()
{
    const QString path = QStringLiteral(TQ_SOURCE_DIR "/data/completer.xml");
    QTextEditor editor;
    PromptRecorder prompts;
    QVERIFY(editor.completerFromFile(path));
    QCOMPARE(prompts.count(), 0);
    const QStringList prefixes = editor.completionPrefixes();
    QVERIFY(prefixes.contains(QStringLiteral("type=")));
    QVERIFY(!prefixes.contains(QString())); // an empty prefix would shadow every other
    for (const QString& prefix : prefixes) {
        // The comparison below is strict, so two words that differ only in case fail as well as
        // words out of order.
        const QStringList list = words(editor, prefix);
        QVERIFY2(!list.isEmpty(), qPrintable(prefix));
        // The completer is told the lists are sorted, ignoring case.
        for (int i = 1; i < list.size(); ++i)
            QVERIFY2(list.at(i - 1).compare(list.at(i), Qt::CaseInsensitive) < 0,
                qPrintable(prefix + QLatin1Char(' ') + list.at(i)));
    }
    QVERIFY(words(editor, QStringLiteral("type=")).contains(QStringLiteral("HitDef")));
}

QTEST_MAIN(EditorCompleterTest)
#include "tst_editorcompleter.moc"
