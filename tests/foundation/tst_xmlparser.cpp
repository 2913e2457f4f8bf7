/*
 * Exercises the XML parser wrapper on strings and on real files: start() accepts or refuses the
 * root element, nextElem() or nextElemNamed() moves through the rest, and notifyError() is called
 * once the loop has ended. The wrapper's reader and last token are inspected directly between the
 * calls. A PromptRecorder in each reporting test counts the message boxes and keeps the last one,
 * so a clean document must leave the count at 0 and a broken one must raise it to 1.
 */
#include "foundation/xmlparser.h"
#include "promptrecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestXmlParser : public QObject
{
    Q_OBJECT
private slots:
    void startChecksFirstElement_data();
    void startChecksFirstElement();
    void walksElementsOfFile();
    void walksElementsOfOneName();
    void undeclaredPrefixIsNoError();
    void fileErrorNamesTheFile();
    void stringErrorHasNoFileName();
    void wellFormedDocumentShowsNoBox();
};

void TestXmlParser::startChecksFirstElement_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("started");

    QTest::newRow("matching root") << "<config><a/></config>"
                                   << "config" << true;
    // The declaration, comment and doctype come before the root and must be skipped, not taken for
    // a wrong first element.
    QTest::newRow("prolog, comment, doctype")
        << "<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE config>\n<config/>"
        << "config" << true;
    QTest::newRow("other root") << "<presets/>"
                                << "config" << false;
    QTest::newRow("case differs") << "<Config/>"
                                  << "config" << false;
    // The whole name has to match; comparing only the first six characters would accept this one.
    QTest::newRow("root name is only a prefix") << "<configuration/>"
                                                << "config" << false;
    QTest::newRow("empty document") << ""
                                    << "config" << false;
    QTest::newRow("whitespace only") << "  \n "
                                     << "config" << false;
    QTest::newRow("garbage before root") << "junk<config/>"
                                         << "config" << false;
}

void TestXmlParser::startChecksFirstElement()
{
    QFETCH(QString, xml);
    QFETCH(QString, root);
    QFETCH(bool, started);

    QXmlParser parser(xml);
    QCOMPARE(parser.start(root.toUtf8().constData()), started);
    // The token and the reader's position are checked only after a successful start; a refused
    // document promises nothing about them here.
    if (started) {
        QCOMPARE(parser.token, QXmlStreamReader::StartElement);
        QCOMPARE(parser.reader.name(), root);
    }
}

// The calling order every reader of the program follows, on a real file.
void TestXmlParser::walksElementsOfFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("colors.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<colorset name=\"Dark\">\n"
               "  <color key=\"bg\">#000000</color>\n"
               "  <!-- ignored -->\n"
               "  <color key=\"fg\">#ffffff</color>\n"
               "</colorset>\n");
    // Closing flushes the text to disk, and reopening puts the device at the beginning in read
    // mode, as the parser needs it.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));

    PromptRecorder rec;
    QXmlParser parser(&file);
    QVERIFY(parser.start("colorset"));
    QCOMPARE(parser.reader.attributes().value("name"), QString("Dark"));
    QStringList read;
    while (!parser.reader.atEnd()) {
        // nextElem() can return something other than a start element, for instance when the
        // document runs out, so the result is tested before attributes are read.
        if (parser.nextElem() == QXmlStreamReader::StartElement) {
            QCOMPARE(parser.token, QXmlStreamReader::StartElement);
            // The key is taken before the text: readElementText() moves the reader to the closing
            // tag, where the attributes are gone.
            const QString key = parser.reader.attributes().value("key").toString();
            read << key + '=' + parser.reader.readElementText();
        }
    }
    parser.notifyError();
    QCOMPARE(read, QStringList({ "bg=#000000", "fg=#ffffff" }));
    QCOMPARE(rec.count(), 0);
}

// Elements of the name at any depth, others passed over; an error ends the walk
// and stays for the report.
void TestXmlParser::walksElementsOfOneName()
{
    PromptRecorder rec;
    // Item 2 sits inside another element and must still be found, while the one in the comment
    // must not. The tag of item 4 is broken by a second "<", so it is never delivered, and item 5
    // behind it is never reached.
    QXmlParser parser(QString("<list><item n=\"1\"/><other n=\"x\"><item n=\"2\"/></other>"
                              "<!-- <item n=\"c\"/> --><item n=\"3\">text</item><item n=\"4\" <"
                              "<item n=\"5\"/></list>"));
    QVERIFY(parser.start("list"));
    QStringList read;
    while (parser.nextElemNamed(QStringLiteral("item")))
        read << parser.reader.attributes().value("n").toString();
    QCOMPARE(read, QStringList({ "1", "2", "3" }));
    // The loop ends with false for an error just as it does at the end of the document; only the
    // reader's error state tells the two apart.
    QVERIFY(parser.reader.hasError());
    // Asking again after the error must neither resume at item 5 nor clear the error, which
    // notifyError() still has to report.
    QVERIFY(!parser.nextElemNamed(QStringLiteral("item")));
    parser.notifyError();
    QCOMPARE(rec.count(), 1);
}

// With namespace processing on, an undeclared prefix would be an error.
void TestXmlParser::undeclaredPrefixIsNoError()
{
    PromptRecorder rec;
    QXmlParser parser(QString("<tq:config tq:ver=\"3\"><tq:item/></tq:config>"));
    // The root is matched by its local name, without the prefix. The attribute below, however, is
    // looked up by its full name, prefix included.
    QVERIFY(parser.start("config"));
    QCOMPARE(parser.reader.qualifiedName(), QString("tq:config"));
    QCOMPARE(parser.reader.attributes().value("tq:ver"), QString("3"));
    while (!parser.reader.atEnd())
        parser.nextElem();
    QVERIFY(!parser.reader.hasError());
    parser.notifyError();
    QCOMPARE(rec.count(), 0);
}

void TestXmlParser::fileErrorNamesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("data"));
    QFile out(dir.filePath("data/x.xml"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("<root>\n  <open>\n</root>\n");
    out.close();

    // The name as the device reports it: relative stays relative.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile file("data/x.xml");
    const bool opened = file.open(QIODevice::ReadOnly);
    // The current directory belongs to the whole process. It is restored before the result is
    // checked, because a failing QVERIFY returns at once and would leave later tests inside a
    // temporary folder that is being removed. The open file is not affected by the change.
    QDir::setCurrent(cwd);
    QVERIFY(opened);

    PromptRecorder rec;
    QXmlParser parser(&file);
    QVERIFY(parser.start("root"));
    while (!parser.reader.atEnd())
        parser.nextElem();
    QVERIFY(parser.reader.hasError());
    QCOMPARE(parser.reader.lineNumber(), 3);
    parser.notifyError();

    QCOMPARE(rec.count(), 1);
    QCOMPARE(rec.last().kind, QPrompt::Critical);
    QCOMPARE(rec.last().title, QString("XML Error"));
    QCOMPARE(rec.last().buttons, QPrompt::Buttons(QPrompt::Ok));
    // The line and the path are fixed by the test; the wording and the column are taken from the
    // reader, since they are Qt's own. This also needs notifyError() to leave the reader's error
    // in place.
    QCOMPARE(rec.last().text,
        QString("%1 at line, 3, column %2 on 'data/x.xml'")
            .arg(parser.reader.errorString())
            .arg(parser.reader.columnNumber()));
    QVERIFY(!parser.reader.errorString().isEmpty());
}

void TestXmlParser::stringErrorHasNoFileName()
{
    PromptRecorder rec;
    QXmlParser parser(QString("<a>\n<b></a>"));
    QVERIFY(parser.start("a"));
    while (!parser.reader.atEnd())
        parser.nextElem();
    // nextElem() stores what it met in token, so after a failed walk the member holds Invalid.
    QCOMPARE(parser.token, QXmlStreamReader::Invalid);
    parser.notifyError();
    QCOMPARE(rec.count(), 1);
    // A parser made from a string has no file to name, so the text stops after the column.
    QCOMPARE(rec.last().text,
        QString("%1 at line, 2, column %2")
            .arg(parser.reader.errorString())
            .arg(parser.reader.columnNumber()));
}

void TestXmlParser::wellFormedDocumentShowsNoBox()
{
    PromptRecorder rec;
    QXmlParser parser(QString("<a><b/></a>"));
    QVERIFY(parser.start("a"));
    while (!parser.reader.atEnd())
        parser.nextElem();
    parser.notifyError();
    // A repeated call must stay silent too when there is no error.
    parser.notifyError();
    QCOMPARE(rec.count(), 0);
}

// Runs with a QCoreApplication only, so no widget may be created; the boxes have to end in the
// recorder.
QTEST_GUILESS_MAIN(TestXmlParser)
#include "tst_xmlparser.moc"
