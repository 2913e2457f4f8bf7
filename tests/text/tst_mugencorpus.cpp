#include "corpus.h"
#include "promptrecorder.h"

#include "foundation/txtutils.h"
#include "text/doclayout.h"
#include "text/mugenhier.h"
#include "text/syntaxeditor.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>

// The checker over the state and command files of real characters that the
// engine loads and plays, opened as the editor opens them. Each file's
// messages were reviewed once and are kept in mugencorpus.expected: a message
// that appears or disappears fails the file's row, so a vocabulary or grammar
// change shows at once what it costs or gains on real content.
//
// TQ_UPDATE_EXPECTED=1 writes the list again from what the checker says now;
// review the difference before committing it.

namespace {

const char* const ExpectedPath = TQ_SOURCE_DIR "/tests/text/mugencorpus.expected";

// The checked files, relative to the corpus, in a stable order.
QStringList corpusFiles()
{
    QStringList out;
    const QDir root(corpusPath());
    for (const char* top : { "mugen11a", "public2" }) {
        QDirIterator it(corpusPath(QLatin1String(top)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString suffix = QFileInfo(path).suffix().toLower();
            if (suffix == QLatin1String("cns") || suffix == QLatin1String("st") || suffix == QLatin1String("cmd"))
                out << root.relativeFilePath(path);
        }
    }
    out.sort();
    return out;
}

// "line: E start end text", lines counted from 1.
QStringList messagesOf(const QString& relative)
{
    QSyntaxTextEditor doc(nullptr, QProjectFileDef, true, QSyntaxProcessor::DefaultVersion, true);
    if (!doc.fromFile(corpusPath(relative), 0, false))
        return { QStringLiteral("not opened") };
    if (doc.syntaxProcessor()->type != QSyntaxMugen)
        return { QStringLiteral("not checked as a MUGEN file") };
    QStringList out;
    for (QTextBlock b = doc.document()->begin(); b.isValid(); b = b.next())
        if (const QTextEditorBlockData* d = QTextDocLayout::record(b))
            for (const QSynMsg& m : d->messages)
                out << QStringLiteral("%1: %2 %3 %4 %5")
                           .arg(b.blockNumber() + 1)
                           .arg(QLatin1Char("EDW"[m.type]))
                           .arg(m.start)
                           .arg(m.end)
                           .arg(m.text);
    return out;
}

// The list: a "## file" line opens each file's messages; '#' lines are notes.
QMap<QString, QStringList> readExpected(bool* ok)
{
    QMap<QString, QStringList> out;
    QFile f(QString::fromUtf8(ExpectedPath));
    *ok = f.open(QIODevice::ReadOnly | QIODevice::Text);
    QString current;
    while (*ok && !f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).chopped(1);
        if (line.startsWith(QLatin1String("## "))) {
            current = line.mid(3);
            out[current];
        } else if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')) && !current.isEmpty()) {
            out[current] << line;
        }
    }
    return out;
}

} // namespace

class TestMugenCorpus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listCoversTheCorpus();
    void messagesAsReviewed_data();
    void messagesAsReviewed();

private:
    QMap<QString, QStringList> m_expected;
};

void TestMugenCorpus::initTestCase()
{
    PromptRecorder prompts;
    initCodecs();
    QSyntaxTextEditor::initProperties(QStringLiteral(TQ_SOURCE_DIR "/data"));
    QCOMPARE(prompts.count(), 0);

    if (qEnvironmentVariableIntValue("TQ_UPDATE_EXPECTED") && QFileInfo::exists(corpusPath(QStringLiteral("public2")))) {
        QFile f(QString::fromUtf8(ExpectedPath));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QByteArray out = "# The checker's messages on the corpus's state and command files, each reviewed.\n"
                         "# \"line: E|W|D start end text\" under \"## file\".\n";
        for (const QString& file : corpusFiles()) {
            out += "\n## " + file.toUtf8() + '\n';
            for (const QString& m : messagesOf(file))
                out += m.toUtf8() + '\n';
        }
        QCOMPARE(f.write(out), qint64(out.size()));
    }
    bool ok = false;
    m_expected = readExpected(&ok);
    QVERIFY(ok);
}

void TestMugenCorpus::cleanupTestCase()
{
    QSyntaxTextEditor::releaseProperties();
    QMugenSyntaxHierarchy::release();
}

// A file added to or gone from the corpus must be reviewed, not skipped.
void TestMugenCorpus::listCoversTheCorpus()
{
    TQ_REQUIRE_CORPUS(QStringLiteral("public2"));
    TQ_REQUIRE_CORPUS(QStringLiteral("mugen11a"));
    QCOMPARE(corpusFiles().join(QLatin1Char('\n')), QStringList(m_expected.keys()).join(QLatin1Char('\n')));
}

void TestMugenCorpus::messagesAsReviewed_data()
{
    QTest::addColumn<QString>("file");
    for (auto it = m_expected.constBegin(); it != m_expected.constEnd(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void TestMugenCorpus::messagesAsReviewed()
{
    QFETCH(QString, file);
    TQ_REQUIRE_CORPUS(file);
    QCOMPARE(messagesOf(file).join(QLatin1Char('\n')), m_expected.value(file).join(QLatin1Char('\n')));
}

QTEST_MAIN(TestMugenCorpus)
#include "tst_mugencorpus.moc"
