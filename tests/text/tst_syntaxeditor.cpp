/*
 * Drives the text editor document end to end: each test builds a document, loads a string or file,
 * edits or saves it, then checks the text, language, messages, outline or saved bytes. Setup fills
 * one temporary folder and loads the syntax properties from it before a document is made, and
 * teardown releases them. Outline and message refreshes after an edit come later from the event
 * loop, so those tests wait on a signal, while loads are checked at once. Encoding tests compare
 * whole files byte for byte. Some tests also read or change process-wide state, namely the element
 * pools and the codec list.
 */
#include "corpus.h"
#include "elementfixture.h"
#include "filebytes.h"
#include "mugenfixture.h"
#include "promptrecorder.h"

#include "foundation/proj_base.h"
#include "foundation/txtutils.h"
#include "text/luasyntax.h"
#include "text/syntaxeditor.h"
#include "waits.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>

#include <algorithm>
#include <memory>

namespace {

// Source literals here are UTF-8, so Japanese test text goes through QString and comes out as the
// bytes a Shift_JIS file would hold.
QByteArray sjis(const char* utf8)
{
    return QTextCodec::codecForName("Shift_JIS")->fromUnicode(QString::fromUtf8(utf8));
}

// Top-level outline rows and their children, "text" or "  text".
QStringList outlineRows(QSyntaxHierarchy* h)
{
    // Walks two levels only; rows below a child are not listed. The two-space indent is what lets
    // callers tell children from top rows by a leading space.
    QStringList out;
    for (int r = 0; r < h->rowCount(); ++r) {
        const QModelIndex i = h->index(r, 0);
        out << h->data(i).toString();
        for (int c = 0; c < h->rowCount(i); ++c)
            out << QStringLiteral("  ") + h->data(h->index(c, 0, i)).toString();
    }
    return out;
}

// The bytes with every line end (CR LF, LF or a lone CR) written as CR LF.
QByteArray withCrLf(QByteArray bytes)
{
    // The order matters: CR LF shrinks to LF first, so that its CR is not taken for a line end of
    // its own. "a\r\nb\rc" becomes "a\nb\rc", then "a\nb\nc", then "a\r\nb\r\nc"; with the second
    // step first, the CR LF would come out as two line ends. It replaces single bytes, so it suits
    // encodings where 0x0D and 0x0A are whole characters, not UTF-16 or UTF-32.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bytes.replace("\n", "\r\n");
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot named with _data
// first to fill the rows for its test. Files written to the shared folder stay there for the tests
// that follow, so a new test needs a file name of its own or must overwrite the old content.
class TestSyntaxEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The element kinds and the definition files have to be in place
    // before the last line, which loads the properties from the folder.
    void initTestCase()
    {
        initCodecs();
        installFixtureColors();
        fixture::registerKinds();
        QVERIFY(dir.isValid());
        QVERIFY(!writeMugenFixture(dir.path()).isEmpty());
        // QFile::copy does not overwrite and returns false if the target exists, so the fixture
        // written just above must not contain a file of this name.
        QVERIFY(QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/data/syntax_lua.xml"),
            dir.filePath("syntax_lua.xml")));
        // Has to be announced before the call that logs it. Qt Test also fails the test if the
        // announced warning does not come, so this checks that the broken pattern is reported.
        QTest::ignoreMessage(QtWarningMsg, brokenPatternWarning());
        QSyntaxTextEditor::initProperties(dir.path());
    }

    // Undoes the setup in reverse: the kinds were registered first and go last, after the
    // properties and the outline's shared data.
    void cleanupTestCase()
    {
        QSyntaxTextEditor::releaseProperties();
        QMugenSyntaxHierarchy::release();
        fixture::releaseKinds();
    }

    // Fixes the starting state other tests lean on: a state file document begins as empty,
    // unmodified MUGEN text in UTF-8 with the engine version it was given, and a first insertion
    // marks it modified.
    void freshDocument()
    {
        QProjectBase project;
        QSyntaxTextEditor doc(&project, QProjectFileSt, true, 0x1000000, true);
        QCOMPARE(doc.syntaxProcessor()->type, QSyntaxMugen);
        QCOMPARE(doc.syntaxProcessor()->engineVersion(), 0x1000000u);
        QCOMPARE(doc.codecName(), QStringLiteral("UTF-8"));
        QVERIFY(doc.isEmpty());
        QVERIFY(!doc.isModified());
        QVERIFY(doc.title().isEmpty());
        QCOMPARE(doc.linePos.line, 0);
        // The document's attached data points back to its editor; code that has just the
        // QTextDocument finds the editor this way.
        QCOMPARE(QSyntaxTextEditorData::of(doc.document())->owner, &doc);
        QVERIFY(doc.canDiscard());
        doc.insText("x");
        QVERIFY(doc.isModified());
    }

    // The script cursor's selection ends its lines with "\n", as the text
    // of the document does: the toolkit's paragraph and line separators
    // have no place in the files or in a script's Latin-1 strings.
    void selectionHasLineBreaks()
    {
        QProjectBase project;
        QSyntaxTextEditor doc(&project, QProjectFileSt, true, 0x1000000, true);
        // The line separator breaks a line inside one block, so "life = 1000" and "x" share a
        // block. Two NextBlock steps from the start therefore cross three visible lines and stop
        // before "attack".
        doc.insText(QStringLiteral("[Data]\nlife = 1000") + QChar(QChar::LineSeparator)
            + QStringLiteral("x\nattack = 100\n"));
        const QString text = doc.toString();
        doc.setPosition(0);
        doc.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
        QCOMPARE(doc.selectedText(), QStringLiteral("[Data]\nlife = 1000\nx\n"));
        QVERIFY(text.startsWith(doc.selectedText()));
        // Inserting over the selection replaces it. Getting the same text back shows that the
        // selected text can be written back without loss, line ends included.
        doc.insText(doc.selectedText());
        QCOMPARE(doc.toString(), text);
    }

    // Unsaved text is dropped only after the user's Yes; No keeps it.
    void discardAsks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");
        // An empty title selects the general wording; a set title is quoted in the question.
        QTest::newRow("untitled, no") << QString() << int(QPrompt::No) << false
                                      << "Do you really want to discard the changes made in the text?";
        QTest::newRow("titled, yes") << "f.cmd" << int(QPrompt::Yes) << true
                                     << "Do you really want to discard the changes made in \"f.cmd\"?";
    }
    void discardAsks()
    {
        QFETCH(QString, title);
        QFETCH(int, answer);
        PromptRecorder prompts;
        QSyntaxTextEditor doc(nullptr, QProjectFileCmd, true, 0x1000000, false);
        doc.setTitle(title);
        QVERIFY(doc.canDiscard());
        QCOMPARE(prompts.count(), 0); // unmodified: no question
        doc.insText("x");
        // The answer is set before the call because canDiscard asks and returns in one go.
        prompts.answer(QPrompt::Button(answer));
        QTEST(doc.canDiscard(), "result");
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Discard changes"));
        QTEST(prompts.last().text, "text");
        QCOMPARE(prompts.last().defaultButton, QPrompt::No);
        // Holds for both answers: canDiscard only reports the decision, and a Yes does not clear
        // the modified flag.
        QVERIFY(doc.isModified());
    }

    // Closing a document reports nothing to its listeners: its lines are not
    // parsed again on the way out.
    void closingParsesNothing()
    {
        auto* doc = new QSyntaxTextEditor(nullptr, QProjectFileSt, true, 0x1010000, false);
        doc->fromString("[Data]\nlife = 1000\n[Statedef 1]\ntype = S\n");
        // Makes sure there are parsed elements; closing a document without any would prove
        // nothing.
        QVERIFY(doc->firstElement());
        int batches = 0;
        // Connected after the load, so the batches reported while the text was first parsed are
        // not counted.
        connect(doc, &QElementTextEditor::update, doc,
            [&batches](QElementTextEditor*, QList<QTextElementChange>&) { ++batches; });
        // The document is held by a raw pointer so that it ends here, before the counter is read
        // and while the counter still exists.
        delete doc;
        QCOMPARE(batches, 0);
    }

    // The common element pools serve every document of the process. A
    // document that goes deletes its own elements and leaves what other
    // documents gave back: a kept script value still reads a removed
    // element to refuse it, and its own document gets it again.
    void endFreesOnlyItsOwnCommonElements_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line"); // the line whose element goes
        QTest::newRow("unknown group") << "[Foo]\n[Bar]\n" << 1;
        QTest::newRow("singleton group") << "[Foo]\n[Info]\n" << 1;
        QTest::newRow("name comment") << "; Name\n[Foo]\n[Bar]\n" << 0;
        QTest::newRow("version parameter") << "[Info]\nmugenversion = 1.0\nlocalcoord = 320,240\n"
                                           << 1;
        QTest::newRow("list parameter") << "[Info]\nmugenversion = 1.0\nlocalcoord = 320,240\n"
                                        << 2;
    }

    // Two documents are opened on the same text, one removes an element, and the other is then
    // destroyed. The removed element must outlive that other document and return to its own one
    // when the line is typed again.
    void endFreesOnlyItsOwnCommonElements()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        const auto open = [&text] {
            auto doc = std::make_unique<QSyntaxTextEditor>(
                nullptr, QProjectFileSt, true, 0x1010000, false);
            // Each document has these kinds switched on before its text is loaded, so that the
            // parse of the first load already creates their elements.
            doc->enableElement(true, QTextNameComment, QSubNone);
            doc->enableElement(true, QTextSingletonGroup, QTextElementSubType(16));
            doc->enableElement(true, QTextGroupParam, QSubVersion);
            doc->enableElement(true, QTextGroupParam, QSubIntN);
            doc->fromString(text);
            return doc;
        };
        // Returns the first element whose block is the given zero-based line, or null if that line
        // has none.
        const auto onLine = [](QSyntaxTextEditor* doc, int line) -> QTextElement* {
            for (QTextElement* e = doc->firstElement(); e; e = e->nextElement)
                if (e->block.blockNumber() == line)
                    return e;
            return nullptr;
        };
        // Objects of the parameter pools, in use or free.
        const auto params = [] { return verAlloc.objects.size() + intnAlloc.objects.size(); };

        auto kept = open();
        // Counted while only the kept document is open. The second document then adds its own
        // parameter objects, and the count has to be back at this value once it is gone.
        const qsizetype before = params();
        auto going = open();
        QTextElement* gone = onLine(kept.get(), line);
        QVERIFY(gone);
        const unsigned int type = gone->type();
        // Read before the removal, so that the very same line can be inserted again further down.
        const QString lineText = kept->document()->findBlockByNumber(line).text();
        gone->remove(false);
        QVERIFY(!gone->valid);
        // Noted after the removal, so the later comparison shows only what the other document's
        // end does to the count.
        const unsigned int uses = gone->uses;

        going.reset();
        // What a kept value reads of its element before refusing it.
        QVERIFY(!gone->editor);
        QCOMPARE(gone->uses, uses);
        QCOMPARE(params(), before);

        // Typing the line again has to take the waiting object from the pool. The check compares
        // pointers, so an equal but newly made element would fail it.
        QElementTextCursor c = kept->cursor();
        c.setPosition(kept->document()->findBlockByNumber(line).position());
        c.insertText(lineText + QLatin1Char('\n'));
        QCOMPARE(onLine(kept.get(), line), gone);
        QCOMPARE(gone->type(), type);
        QVERIFY(gone->valid);
    }

    // A line a document removed while it was open waits in its pool for
    // reuse; when no document took it, the document's end deletes it.
    void endFreesWhatItGaveBackBefore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line"); // the line whose element goes
        QTest::newRow("version parameter") << "[Info]\nmugenversion = 1.0\nlocalcoord = 320,240\n"
                                           << 1;
        QTest::newRow("list parameter") << "[Info]\nmugenversion = 1.0\nlocalcoord = 320,240\n"
                                        << 2;
    }

    // The counterpart of the test before: here the document that gave the element back is itself
    // the one that ends, so the object has to leave the pool with it.
    void endFreesWhatItGaveBackBefore()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        auto doc
            = std::make_unique<QSyntaxTextEditor>(nullptr, QProjectFileSt, true, 0x1010000, false);
        doc->enableElement(true, QTextGroupParam, QSubVersion);
        doc->enableElement(true, QTextGroupParam, QSubIntN);
        doc->fromString(text);
        QTextElement* gone = nullptr;
        for (QTextElement* e = doc->firstElement(); e; e = e->nextElement)
            if (e->block.blockNumber() == line)
                gone = e;
        QVERIFY(gone);
        gone->remove(false);
        // Looks for the pointer's value in both pools and does not follow it. That is what allows
        // the second call below, made after the document's end has deleted the object.
        const auto pooled = [gone] {
            return std::find(verAlloc.objects.cbegin(), verAlloc.objects.cend(), gone)
                != verAlloc.objects.cend()
                || std::find(intnAlloc.objects.cbegin(), intnAlloc.objects.cend(), gone)
                != intnAlloc.objects.cend();
        };
        // Removal alone keeps the object in its pool's list; without this check the last one could
        // pass for an element that was never pooled.
        QVERIFY(pooled());

        doc.reset();
        QVERIFY(!pooled());
    }

    void detectLanguage_data()
    {
        // The expected numbers are the language values cast to int: 1 for MUGEN text, 2 for Lua
        // and 0 for text recognised as neither.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("group header") << "[Data]" << 1;
        QTest::newRow("comment after blanks") << "  ; c" << 1;
        QTest::newRow("function first") << "function f() end" << 2;
        QTest::newRow("Lua comment first") << "-- c\nfunction f() end" << 2;
        // Starts with the letters of the keyword but goes on, so the keyword must match as a whole
        // word.
        QTest::newRow("longer identifier") << "functions = 1" << 0;
        QTest::newRow("empty") << "" << 0;
        // The first line with content decides. The "x" comes before the header, so the header no
        // longer counts.
        QTest::newRow("header after code is no MUGEN text") << "x\n[Data]" << 0;
    }

    void detectLanguage()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QCOMPARE(int(QSyntaxTextEditor::detectLanguage(text)), type);
    }

    void fileLanguage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type");
        // The engine's own file kinds are MUGEN text whatever their first line.
        const QByteArray titled(
            "Animations of the player\r\n\r\n[Begin Action 0]\r\n0,0, 0,0, 5\r\n");
        // Opens with an empty line and a key, neither of which marks the text as MUGEN, so rows
        // with this content depend on the file's extension.
        const QByteArray blankFirst("\r\nx = 1\r\n[Statedef 0]\r\ntype = S\r\n");
        QTest::newRow("animations opening with a title") << "kfm.air" << titled << 1;
        QTest::newRow("states opening with a key") << "common.cns" << blankFirst << 1;
        QTest::newRow("upper-case extension") << "BASICS.ST" << blankFirst << 1;
        QTest::newRow("commands") << "kfm.cmd" << blankFirst << 1;
        QTest::newRow("definitions") << "kfm.def" << titled << 1;
        // The extension wins over the content: the same function text counts as Lua in
        // detectLanguage and in the script row below.
        QTest::newRow("functions in a state file")
            << "ai.cns" << QByteArray("function f() end\r\n") << 1;
        // Any other name goes by the content.
        QTest::newRow("notes") << "notes.txt" << titled << 0;
        QTest::newRow("notes with a header") << "notes.txt" << QByteArray("[Data]\r\n") << 1;
        QTest::newRow("script") << "main.lua" << QByteArray("function f() end\r\n") << 2;
        // The whole name is "air" without a dot, so there is no extension to go by and the title
        // line leaves it plain.
        QTest::newRow("no extension") << "air" << titled << 0;
    }

    void fileLanguage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, type);
        QTemporaryDir files;
        QVERIFY(files.isValid());
        const QString path = files.filePath(name);
        QVERIFY(writeFile(path, bytes));
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        // A new document of this kind already starts as MUGEN text. Switching to plain first means
        // that a result of 1 or 2 has to come from loading the file.
        doc.setLanguage(QSyntaxPlain);
        QVERIFY(doc.fromFile(path, 0, false));
        QCOMPARE(int(doc.syntaxProcessor()->type), type);
    }

    // Checks processors by pointer: asking for the language already in use keeps the processor
    // object, while loading text in another language replaces it.
    void languageFollowsTheWholeText()
    {
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1000000, true);
        QSyntaxProcessor* mugen = doc.syntaxProcessor();
        doc.setLanguage(QSyntaxMugen);
        QCOMPARE(doc.syntaxProcessor(), mugen);
        doc.fromString("function f()\n  return 1\nend");
        QCOMPARE(doc.syntaxProcessor()->type, QSyntaxLua);
        QCOMPARE(doc.syntaxProcessor()->engineVersion(), QSyntaxProcessor::DefaultVersion);
        QSyntaxProcessor* lua = doc.syntaxProcessor();
        doc.setLanguage(QSyntaxLua);
        QCOMPARE(doc.syntaxProcessor(), lua);
        // Typing never changes the language.
        doc.setPosition(0);
        // With this line in front the whole text would be detected as MUGEN, so an unchanged
        // processor shows that an edit does not run the detection.
        doc.insText("[Data]\n");
        QCOMPARE(doc.syntaxProcessor(), lua);
    }

    // A processor attached to a used document skips the next text until its
    // deferred pass; the messages published at once must still be complete.
    void replacedProcessorChecksTheNewTextAtOnce()
    {
        QProjectBase project;
        QSyntaxTextEditor doc(&project, QProjectFileSt, true, 0x1010000, true);
        // The first text switches the document to Lua. The second then forces a new MUGEN
        // processor onto a document that has already held text, which is the case under test.
        doc.fromString("function f() end");
        doc.fromString("[Statedef 1]\ntype = S\n[State 1, 1]\ntype = NoSuchThing\n");
        // No event loop has run since the load, so the deferred pass cannot have supplied these
        // messages.
        QVERIFY(doc.messages()->size() > 0);
        QVERIFY(project.messages()->rows() > 0);
    }

    // The outline follows an edit after a delay, with hierarchyUpdated as the sign that it has
    // been refreshed.
    void outlineAfterPause()
    {
        QProjectBase project;
        QSyntaxTextEditor doc(&project, QProjectFileSt, true, 0x1010000, true);
        doc.fromString("[Statedef 1]\ntype = S\n");
        // Created after the load, so signals sent during the load itself are not counted.
        QSignalSpy spy(&doc, &QSyntaxTextEditor::hierarchyUpdated);
        // characterCount includes the closing paragraph separator, so the last valid cursor
        // position is one less. The text has 22 characters, the count is 23, and the cursor goes
        // to 22.
        doc.setPosition(doc.document()->characterCount() - 1);
        doc.insText("[Statedef 2]\n");
        // Nothing may have been sent by this point; the wait below then allows for the delay to
        // run out.
        QVERIFY(tq::passTimers(500));
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(tq::hangMs));
        QVERIFY(doc.sectionExists("2") || outlineRows(doc.syntaxProcessor()->hierarchy()).join(' ').contains("2"));
    }

    // The last constructor argument is false here, which leaves the outline empty. The signal must
    // come all the same, since it also marks the end of the message refresh.
    void withoutOutlineStillRefillsMessages()
    {
        QProjectBase project;
        QSyntaxTextEditor doc(&project, QProjectFileSt, true, 0x1010000, false);
        doc.fromString("[Statedef 1]\ntype = S\n");
        QCOMPARE(doc.syntaxProcessor()->hierarchy()->rowCount(), 0);
        QSignalSpy spy(&doc, &QSyntaxTextEditor::hierarchyUpdated);
        doc.insText("; c\n");
        QVERIFY(spy.wait(tq::hangMs));
        QCOMPARE(doc.syntaxProcessor()->hierarchy()->rowCount(), 0);
    }

    void errorsReachTheProjectList()
    {
        QProjectBase project;
        QSyntaxTextEditor doc(&project, QProjectFileSt, true, 0x1010000, true);
        // Line 5 holds two errors: a prefix the group cannot take, and the
        // text left after it.
        doc.fromString(QStringLiteral("[Statedef 1]\ntype = S\n\n; c\n[en.Data]\n"));
        // Checked straight after the load: a loaded text has its messages at once, while the edit
        // further down changes them only after the delay.
        QCOMPARE(doc.messages()->size(), 2);
        QList<int> columns;
        for (int i = 0; i < 2; ++i) {
            // Message lines count from zero, so the fifth line is 4.
            QCOMPARE(doc.messages()->at(i).line, 4);
            QCOMPARE(doc.messages()->at(i).type, QMsgError);
            columns << doc.messages()->at(i).index;
        }
        // Offsets within "[en.Data]": 1 is the "e" of the prefix and 8 the closing bracket. The
        // extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(columns, (QList<int> { 1, 8 }));
        QCOMPARE(project.messages()->rows(), 2);
        QCOMPARE(project.messages()->errors(), 2);

        QSignalSpy spy(&doc, &QSyntaxTextEditor::hierarchyUpdated);
        QTextCursor c(doc.document()->findBlockByNumber(4));
        // Selects the line's text without its line break, so the replacement leaves the other
        // lines where they are.
        c.select(QTextCursor::LineUnderCursor);
        c.insertText("[Data]");
        QVERIFY(tq::passTimers(500));
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(tq::hangMs));
        QCOMPARE(doc.messages()->size(), 0);
        // The project's list is filled from the document's messages, so it has to empty together
        // with them.
        QCOMPARE(project.messages()->rows(), 0);
    }

    // group() returns the first group of a kind in the text, and this has to stay right through
    // removal, a later duplicate and clearing.
    void firstSingletonOfEachKind()
    {
        QSyntaxTextEditor doc(nullptr, QProjectFileDef, true, 0x1010000, true);
        doc.enableElement(true, QTextSingletonGroup, QTextElementSubType(17));
        doc.fromString("[Files]\na = 1\n[Files]\nb = 2\n");
        QTextElement* first = doc.group(QTextElementSubType(17));
        QVERIFY(first);
        QCOMPARE(first->block.blockNumber(), 0);
        // Removing the first makes the second the entry.
        QTextCursor c(doc.document());
        c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
        c.removeSelectedText();
        QVERIFY(doc.group(QTextElementSubType(17)));
        QCOMPARE(doc.group(QTextElementSubType(17))->block.blockNumber(), 0);
        // A later duplicate does not take it.
        c.movePosition(QTextCursor::End);
        c.insertText("[Files]\n");
        QCOMPARE(doc.group(QTextElementSubType(17))->block.blockNumber(), 0);
        doc.clear();
        QCOMPARE(doc.group(QTextElementSubType(17)), nullptr);
    }

    void missingFileChangesNothing()
    {
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        doc.fromString("function f() end");
        // The name ends in .cns, which would make the document MUGEN text. Staying Lua shows that
        // the failure is found before the language, or the text, is touched.
        QVERIFY(!doc.fromFile(dir.filePath("nothing.cns"), 0, false));
        QCOMPARE(doc.syntaxProcessor()->type, QSyntaxLua);
        QCOMPARE(doc.toString(), QStringLiteral("function f() end"));
    }

    // One document goes through detection, outline, a plain save and a save as a UTF-8 copy, and
    // each step builds on the state the one before it left.
    void shiftJisQuotes()
    {
        const QString path = QStringLiteral(TQ_SOURCE_DIR "/tests/text/fixtures/quotes_sjis.cns");
        const QByteArray original = readAll(path);
        QVERIFY(!original.isEmpty());
        QProjectBase project;
        QSyntaxTextEditor doc(&project, QProjectFileSt, true, 0x1010000, true);
        // A codec argument of 0 leaves the encoding to detection.
        QVERIFY(doc.fromFile(path, 0, false));
        // A codec can be listed under one of its aliases, so the name is looked up again and the
        // codec's own name is compared. Other tests here do the same.
        QCOMPARE(QTextCodec::codecForName(doc.codecName().toLatin1())->name(), QByteArray("Shift_JIS"));
        const QString quotes = QString::fromUtf8(
            "[ja.Quotes]\nvictory1 = \"まだまだだね\"\nvictory2 = \"修行が足りない\"\n"
            "victory3 = \"次は本気で来い\"\nvictory4 = \"見事な戦いだった\"\n"
            "victory5 = \"もう一度やるか？\"\nvictory6 = \"強くなったな\"\n\n[Statedef 0]");
        QVERIFY(doc.toString().contains(quotes));
        QVERIFY(doc.toString().contains(QString::fromUtf8("; 立ち弱パンチ\n[Statedef 200]")));
        QCOMPARE(doc.title(), QStringLiteral("quotes_sjis.cns"));
        QCOMPARE(doc.fileName(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(int(doc.syntaxProcessor()->type), int(QSyntaxMugen));
        const QStringList rows = outlineRows(doc.syntaxProcessor()->hierarchy());
        QStringList tops;
        for (const QString& r : rows)
            if (!r.startsWith(' '))
                tops << r;
        // The named groups come first in the outline, followed by the state numbers.
        QCOMPARE(tops.mid(0, 3), (QStringList { "Data", "Quotes", "ja.Quotes" }));
        QCOMPARE(tops.mid(3, 2), (QStringList { "0", "20" }));
        // value() gives an empty string when the list is too short, so a missing row fails the
        // check with the rows printed instead of going out of range.
        QVERIFY2(tops.value(5).startsWith("200 - "), qPrintable(tops.join('|')));
        QVERIFY(rows.contains("  200, 1"));

        // With both flags false the file is written in the document's own encoding, and the
        // document takes over the new file's title and path.
        QVERIFY(doc.toFile(dir.filePath("same.cns"), false, false));
        QCOMPARE(readAll(dir.filePath("same.cns")), original);
        QCOMPARE(doc.title(), QStringLiteral("same.cns"));

        doc.insText("; x\n");
        const int codec = doc.codecId();
        // The second argument asks for UTF-8 and the third leaves the document as it was: it stays
        // modified and keeps its codec, title and path, as the checks below require.
        QVERIFY(doc.toFile(dir.filePath("utf8.cns"), true, true));
        // Invalid UTF-8 would be decoded to replacement characters and come back as other bytes,
        // so an unchanged round trip proves the file is valid UTF-8.
        QCOMPARE(readAll(dir.filePath("utf8.cns")),
            QString::fromUtf8(readAll(dir.filePath("utf8.cns"))).toUtf8());
        QVERIFY(readAll(dir.filePath("utf8.cns")).contains(QString::fromUtf8("見事").toUtf8()));
        QVERIFY(doc.isModified());
        QCOMPARE(doc.codecId(), codec);
        QCOMPARE(doc.title(), QStringLiteral("same.cns"));
        QCOMPARE(doc.fileName(), dir.filePath("same.cns"));
    }

    // With the last argument true, fromFile takes the text of the second file while the title of
    // the first one stays.
    void keepMetaKeepsTitleAndPath()
    {
        QVERIFY(writeFile(dir.filePath("a.cns"), "[Data]\r\n"));
        QVERIFY(writeFile(dir.filePath("b.cns"), "[Size]\r\n"));
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        QVERIFY(doc.fromFile(dir.filePath("a.cns"), 0, false));
        QVERIFY(doc.fromFile(dir.filePath("b.cns"), 0, true));
        QCOMPARE(doc.title(), QStringLiteral("a.cns"));
        QCOMPARE(doc.toString(), QStringLiteral("[Size]\n"));
    }

    // Bytes in, bytes out: line ends, marks and bytes the codec cannot read.
    void saveWithoutEdit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("codec");
        QTest::newRow("LF becomes CR LF") << QByteArray("[Data]\nlife = 1\n")
                                          << QByteArray("[Data]\r\nlife = 1\r\n") << "UTF-8";
        QTest::newRow("lone CR becomes CR LF")
            << QByteArray("[Data]\rlife = 1") << QByteArray("[Data]\r\nlife = 1") << "UTF-8";
        QTest::newRow("UTF-8 byte-order mark kept")
            << QByteArray("\xEF\xBB\xBF[Data]\r\n; \xC3\xA9t\xC3\xA9\r\n")
            << QByteArray("\xEF\xBB\xBF[Data]\r\n; \xC3\xA9t\xC3\xA9\r\n") << "UTF-8";
        const QByteArray korean = QTextCodec::codecForName("windows-949")->fromUnicode(QString::fromUtf8("한국어"));
        const QByteArray mixed = "[Data]\r\n; " + sjis("日本語のコメントです。") + "\r\n; " + korean + "\r\n; "
            + sjis("もう一行の日本語です") + "\r\n";
        QTest::newRow("Korean word in a Shift-JIS file") << mixed << mixed << "Shift_JIS";
        // 0x82 is the first half of a two-byte Shift_JIS character. The file ends right after it,
        // so it has no reading as text and must be kept as a byte.
        const QByteArray lead = "[Data]\r\n; " + sjis("日本語のコメントです") + "\r\n\x82";
        QTest::newRow("lone lead byte at the end") << lead << lead << "Shift_JIS";
        // Codes that read as a character Shift_JIS writes back as other
        // bytes: the NEC and IBM duplicates, met in Korean text too.
        const QByteArray twins = "[Data]\r\n; " + sjis("日本語のコメントです。")
            + "\r\n; \xED\x40\xEE\xEC \x87\x90\x87\x9A\r\n; " + sjis("もう一行の日本語です")
            + "\r\n";
        QTest::newRow("Shift_JIS duplicate codes") << twins << twins << "Shift_JIS";
        const QByteArray wordInSjis = "[Data]\r\n; " + sjis("日本語のコメントです。") + "\r\n;"
            + QTextCodec::codecForName("windows-949")
                  ->fromUnicode(QString::fromUtf8("버튼이 눌려 되어있을때"))
            + "\r\n; " + sjis("もう一行の日本語です") + "\r\n";
        QTest::newRow("Korean comment read as Shift_JIS twins")
            << wordInSjis << wordInSjis << "Shift_JIS";
        // Characters the text document takes for a block or frame break.
        const QByteArray breaks = "[Data]\r\n; a\xE2\x80\xA9"
                                  "b\xEF\xB7\x90"
                                  "c\xEF\xB7\x91"
                                  "d "
                                  "\xE2\x80\xA8 \xEF\xBF\xBC \xC3\xA9\r\n";
        QTest::newRow("UTF-8 paragraph and frame marks") << breaks << breaks << "UTF-8";
        // QTextDocument::toPlainText turns a no-break space into an ordinary one, so a save built
        // on it would write 0x20 where the file had 0xA0.
        QTest::newRow("no-break space in windows-1252")
            << QByteArray("[Data]\r\n; caf\xE9\xA0ol\xE9 na\xEFve d\xE9j\xE0 vu\r\n")
            << QByteArray("[Data]\r\n; caf\xE9\xA0ol\xE9 na\xEFve d\xE9j\xE0 vu\r\n") << "windows-1252";
    }

    void saveWithoutEdit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saved);
        QFETCH(QString, codec);
        const QString in = dir.filePath("in.cns"), out = dir.filePath("out.cns");
        QVERIFY(writeFile(in, bytes));
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        // The codec is passed by its index in the codec list, not left at 0 as in the detection
        // tests.
        QVERIFY(doc.fromFile(in, unsigned(codecIndex(codec.toLatin1().constData())), false));
        QCOMPARE(QTextCodec::codecForName(doc.codecName().toLatin1())->name(),
            QTextCodec::codecForName(codec.toLatin1())->name());
        // The mark is not part of the visible text, even in the row where the saved file must have
        // it again.
        QVERIFY(!doc.toString().startsWith(QChar(0xFEFF)));
        QCOMPARE(int(doc.syntaxProcessor()->type), int(QSyntaxMugen));
        QVERIFY(doc.toFile(out, false, false));
        QCOMPARE(readAll(out), saved);
    }

    // A file with a UTF-16 or UTF-32 mark reads by it, shows no mark, and
    // writes it back in front of the same byte order, edited or not.
    void wideMarks_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("UTF-16 little-endian") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16 big-endian") << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF");
        // The length is given because the mark contains zero bytes. Without it the array would end
        // at the first zero, leaving two bytes here, which are the UTF-16 little-endian mark, and
        // nothing in the row below. The shared beginning also means a reader has to tell the
        // longer mark from the shorter one.
        QTest::newRow("UTF-32 little-endian")
            << QByteArray("UTF-32LE") << QByteArray("\xFF\xFE\0\0", 4);
        QTest::newRow("UTF-32 big-endian")
            << QByteArray("UTF-32BE") << QByteArray("\0\0\xFE\xFF", 4);
    }

    void wideMarks()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, mark);
        QTextCodec* wide = QTextCodec::codecForName(codec);
        QVERIFY(wide);
        // IgnoreHeader keeps the codec from writing a mark of its own, so the one put in front by
        // hand is the only one in the expected bytes.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString text = QString::fromUtf8("[Data]\r\nname = \"Müller 日本\"\r\n");
        const QByteArray bytes
            = mark + wide->fromUnicode(text.constData(), int(text.size()), &state);
        const QString in = dir.filePath("wide.cns"), out = dir.filePath("wide.out");
        QVERIFY(writeFile(in, bytes));
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        QVERIFY(doc.fromFile(in, 0, false));
        QCOMPARE(doc.toString(), QString::fromUtf8("[Data]\nname = \"Müller 日本\"\n"));
        QCOMPARE(int(doc.syntaxProcessor()->type), int(QSyntaxMugen));
        QVERIFY(doc.hasBom());
        QVERIFY(doc.toFile(out, false, true));
        QCOMPARE(readAll(out), bytes);

        doc.setPosition(1);
        doc.insText("X");
        QVERIFY(doc.toFile(out, false, true));
        const QString edited = QString::fromUtf8("[XData]\r\nname = \"Müller 日本\"\r\n");
        // A fresh state, because the first one has already been through a conversion and carries
        // what that left in it.
        QTextCodec::ConverterState again(QTextCodec::IgnoreHeader);
        QCOMPARE(
            readAll(out), mark + wide->fromUnicode(edited.constData(), int(edited.size()), &again));
    }

    // A detected codec the list lacks cannot be stored as the document's:
    // another listed one that reads the file alike, else the bytes are kept.
    void unlistedCodec_data()
    {
        QTest::addColumn<QByteArrayList>("unlist");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QByteArray western = "[Data]\r\n; caf\xE9 cr\xE8me br\xFBl\xE9"
                                   "e \xE0 la fran\xE7\xE9"
                                   "aise\r\n";
        QTextCodec* cp1252 = QTextCodec::codecForName("windows-1252");
        // Takes away only the codec's main name and leaves its aliases listed, while the next row
        // removes both, so that a different codec has to read the file.
        QTest::newRow("only an alias listed")
            << QByteArrayList { cp1252->name() } << western << cp1252->toUnicode(western);
        QTest::newRow("another codec reads alike")
            << (QByteArrayList { cp1252->name() } + cp1252->aliases()) << western
            << cp1252->toUnicode(western);
        // Detected as ISO-8859-16, which the toolkit serves but does not list.
        const QByteArray polish = "[Data]\r\n; "
            + QTextCodec::codecForName("ISO-8859-16")
                  ->fromUnicode(QString::fromUtf8(
                      "Zażółć gęślą jaźń, ćma łódź źdźbło. Połowa głowy, łąka, mąka, ręka, żółw. "
                      "Śliwka, źródło, ściana, święto, żaba, łabędź."))
            + "\r\n";
        // The empty text marks the case without a usable codec: the test then skips the text
        // checks and looks at the saved bytes alone.
        QTest::newRow("nothing listed reads it") << QByteArrayList() << polish << QString();
    }

    void unlistedCodec()
    {
        QFETCH(QByteArrayList, unlist);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The codec list is shared by the whole process, so it is copied here and put back below.
        const QList<QByteArray> listed = codecs;
        for (const QByteArray& name : unlist)
            codecs.removeAll(name);
        const QString in = dir.filePath("unlisted.cns"), out = dir.filePath("unlisted.out");
        QVERIFY(writeFile(in, bytes));
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        const bool read = doc.fromFile(in, 0, false);
        // Taken while the shortened list is in force, because the id is an index into that list.
        const int index = doc.codecId();
        // Put back before the first check that follows: a failing QVERIFY leaves the function at
        // once, and the tests after it would run with the shortened list.
        codecs = listed;
        QVERIFY(read);
        if (!text.isEmpty()) {
            QCOMPARE(doc.toString(), QString(text).replace("\r\n", "\n"));
            QVERIFY(index != 0);
        }
        QVERIFY(doc.toFile(out, false, true));
        QCOMPARE(readAll(out), bytes);
        doc.setPosition(1);
        doc.insText("X");
        QVERIFY(doc.toFile(out, false, true));
        // The text before the cursor is a single one-byte "[", so position 1 in the text is also
        // byte 1 in the file.
        QCOMPARE(readAll(out), QByteArray(bytes).insert(1, 'X'));
    }

    // Reading the file again in an encoding the user picked shows it in that
    // one, whatever detection would say; a file opened afresh is detected.
    void chosenCodecWins()
    {
        const QByteArray korean = "[Data]\r\n; "
            + QTextCodec::codecForName("windows-949")->fromUnicode(QString::fromUtf8("한국어 설명"))
            + "\r\n";
        const QByteArray bytes = "[Data]\r\n; " + sjis("日本語のコメントです。") + "\r\n";
        const QString path = dir.filePath("chosen.cns");
        QVERIFY(writeFile(path, bytes));
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        QVERIFY(doc.fromFile(path, 0, false));
        QCOMPARE(
            QTextCodec::codecForName(doc.codecName().toLatin1())->name(), QByteArray("Shift_JIS"));

        const int chosen = codecIndex("windows-949");
        QVERIFY(chosen > 0);
        // The choice is recorded first, then the file is read again with that codec. The title and
        // path stay because it is the same document.
        doc.chooseCodec(chosen);
        QVERIFY(doc.fromFile(doc.fileName(), unsigned(chosen), true));
        QCOMPARE(doc.codecId(), chosen);
        // 0x93 0xFA: U+BCF7 in CP949, where Shift_JIS reads 日.
        QVERIFY2(doc.toString().startsWith(QString::fromUtf16(u"[Data]\n; \uBCF7")),
            qPrintable(doc.toString()));
        QVERIFY(doc.toFile(dir.filePath("chosen.out"), false, true));
        // Although the text is now read as Korean, saving gives the original Japanese bytes: what
        // is shown may be wrong, but nothing is lost.
        QCOMPARE(readAll(dir.filePath("chosen.out")), bytes);

        // The file changes on disk: the watcher's reload keeps the choice.
        QVERIFY(writeFile(path, bytes + "; " + sjis("もう一行の日本語です") + "\r\n"));
        doc.reload(path);
        QCOMPARE(doc.codecId(), chosen);
        QCOMPARE(doc.title(), QStringLiteral("chosen.cns"));

        // Another file is detected again.
        QVERIFY(writeFile(dir.filePath("other.cns"), korean));
        QVERIFY(doc.fromFile(dir.filePath("other.cns"), 0, false));
        // Going back to the first file as a fresh open detects Shift_JIS, so the earlier choice
        // does not stick to the path.
        QVERIFY(doc.fromFile(path, 0, false));
        QCOMPARE(
            QTextCodec::codecForName(doc.codecName().toLatin1())->name(), QByteArray("Shift_JIS"));
    }

    void editElsewhereKeepsUnreadableBytes()
    {
        const QByteArray korean = QTextCodec::codecForName("windows-949")->fromUnicode(QString::fromUtf8("한국어"));
        const QByteArray body = "; " + sjis("日本語のコメントです。") + "\r\n; " + korean + "\r\n";
        QVERIFY(writeFile(dir.filePath("k.cns"), "[Data]\r\n" + body));
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        // The Korean word on the third line is not proper Shift_JIS text, so its bytes have to
        // survive beside the edit made on the first line.
        QVERIFY(doc.fromFile(dir.filePath("k.cns"), unsigned(codecIndex("Shift_JIS")), false));
        doc.setPosition(1);
        doc.insText("X");
        QVERIFY(doc.toFile(dir.filePath("k2.cns"), false, false));
        QCOMPARE(readAll(dir.filePath("k2.cns")), "[XData]\r\n" + body);

        // UTF-8 cannot hold those bytes: nothing is written, the line is named.
        PromptRecorder prompts;
        // The save above took the document over as saved; this edit makes it modified again, so
        // the last check can show that the failed save leaves the flag set.
        doc.insText("Y");
        QVERIFY(!doc.toFile(dir.filePath("kx.cns"), true, false));
        QVERIFY(!QFile::exists(dir.filePath("kx.cns")));
        QCOMPARE(prompts.count(), 1);
        // The message counts lines from one: the header, the Japanese comment, then the Korean
        // one.
        QVERIFY2(prompts.last().text.contains("line 3"), qPrintable(prompts.last().text));
        QVERIFY(doc.isModified());
    }

    void characterTheCodecLacks()
    {
        QVERIFY(writeFile(dir.filePath("w.cns"), "[Data]\r\n; caf\xE9 na\xEFve\r\nlife = 1\r\n"));
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        QVERIFY(doc.fromFile(dir.filePath("w.cns"), unsigned(codecIndex("windows-1252")), false));
        QTextCursor c(doc.document()->findBlockByNumber(2));
        // Goes in before "life = 1" and so becomes the third line. windows-1252 has no code for
        // these characters.
        c.insertText(QString::fromUtf8("; 日本\n"));
        PromptRecorder prompts;
        // The target is the file the document came from. A refused save has to leave its old
        // content whole, which the next line checks byte for byte.
        QVERIFY(!doc.toFile(dir.filePath("w.cns"), false, false));
        QCOMPARE(readAll(dir.filePath("w.cns")), QByteArray("[Data]\r\n; caf\xE9 na\xEFve\r\nlife = 1\r\n"));
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.last().text.contains("line 3"), qPrintable(prompts.last().text));
        QVERIFY(doc.isModified());
        QCOMPARE(doc.title(), QStringLiteral("w.cns"));
    }

    void failedWriteKeepsTheDocumentModified()
    {
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        doc.fromString("[Data]\n");
        doc.insText("x");
        // The folder does not exist, so the write fails. The document must not take the new name
        // or lose its modified flag, although a successful save with these flags would set the
        // title.
        QVERIFY(!doc.toFile(dir.filePath("no/such/folder/f.cns"), false, false));
        QVERIFY(doc.isModified());
        QVERIFY(doc.title().isEmpty());
        QVERIFY(!doc.save()); // no file yet
    }

    void corpusCharacter()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.cns");
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        QVERIFY(doc.fromFile(corpusPath("mugen11a/chars/kfm/kfm.cns"), 0, false));
        QCOMPARE(doc.codecName(), QStringLiteral("UTF-8"));
        QCOMPARE(int(doc.syntaxProcessor()->type), int(QSyntaxMugen));
        QVERIFY(doc.syntaxProcessor()->hierarchy()->rowCount() > 0);
    }

    void corpusEncodings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("codec");
        QTest::newRow("Shift-JIS") << "public2/nolphin363-mugen/chars/kabuto/kabuto.cns" << QByteArray("Shift_JIS");
        QTest::newRow("cp932 only") << "public2/nolphin363-mugen/chars/kamijo/Kamijo_ex.cns" << QByteArray("Shift_JIS");
        QTest::newRow("GBK detected as such") << "public2/ashkusa-kof-h/chars/K9999/k9999.air" << QByteArray("GBK");
        QTest::newRow("UTF-8 with mark") << "public2/ashkusa-kof-h/stages/Forest Mansion.def" << QByteArray("UTF-8");
        QTest::newRow("CP949 only") << "public2/parkjonghyo-ikemen-aru/chars/akfg/akfg.cns" << QByteArray("windows-949");
        QTest::newRow("CP949 arrows") << "public2/parkjonghyo-ikemen-aru/chars/Seulbi/Seulbi.air" << QByteArray("windows-949");
        QTest::newRow("Shift-JIS beside UTF-8") << "public2/parkjonghyo-ikemen-aru/chars/Seulbi/Seulbi_cmd.cns" << QByteArray("Shift_JIS");
        QTest::newRow("cp1252 author") << "public2/calebe94-woiemugen/chars/DC/Nightwing/Nightwing.def" << QByteArray("windows-1252");
        QTest::newRow("cp1252 comments") << "public2/godot-mugen-goro/data/chars/GORO/Pit.st" << QByteArray("windows-1252");
    }

    // Opens real files with detection alone. A wrong codec fails the comparison, and the count at
    // the end makes sure that opening asks the user nothing.
    void corpusEncodings()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, codec);
        TQ_REQUIRE_CORPUS(file);
        PromptRecorder prompts;
        QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, true);
        QVERIFY(doc.fromFile(corpusPath(file), 0, false));
        QCOMPARE(QTextCodec::codecForName(doc.codecName().toLatin1())->name(),
            QTextCodec::codecForName(codec)->name());
        QCOMPARE(prompts.count(), 0);
    }

    // Every text file of the sample content opens without a question and
    // saves byte-identical; other line ends are written as CR LF.
    void corpusSavesUnchanged()
    {
        TQ_REQUIRE_CORPUS("");
        PromptRecorder prompts;
        int checked = 0;
        QStringList changed;
        // Name filters ignore case unless QDir::CaseSensitive is set, so upper-case extensions are
        // included.
        QDirIterator it(corpusPath(),
            { "*.def", "*.cns", "*.st", "*.cmd", "*.air", "*.txt", "*.cfg", "*.md" }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // A new document for each file, so no codec, mark or kept bytes carry over from the
            // one before.
            QSyntaxTextEditor doc(nullptr, QProjectFileSt, true, 0x1010000, false);
            QVERIFY(doc.fromFile(path, 0, false));
            QVERIFY(doc.toFile(dir.filePath("corpus.out"), false, true));
            // Differences are collected, not checked on the spot, so that a failure names every
            // changed file in one run.
            if (readAll(dir.filePath("corpus.out")) != withCrLf(readAll(path)))
                changed << path;
            ++checked;
        }
        QCOMPARE(prompts.count(), 0);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
        // Guards against a pass on an empty or nearly empty folder, where the loop would have
        // found nothing to compare.
        QVERIFY(checked > 100);
        qInfo("%d files saved unchanged", checked);
    }

private:
    // Created with the test object and deleted with everything in it when that object goes, so the
    // tests do not clean up their files.
    QTemporaryDir dir;
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it for the program to link.
QTEST_MAIN(TestSyntaxEditor)
#include "tst_syntaxeditor.moc"
