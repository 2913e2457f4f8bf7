// Every project of the sample content (characters, stages, screens, fonts'
// definitions) opened from a writable copy, saved whole and opened again:
// the text files come back line for line (with Windows line ends), and the sprite and sound archives
// hold the same sprites and sounds as before.

#include "corpus.h"
#include "promptrecorder.h"

#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/snd.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "text/syntaxeditor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file's bytes with CR LF pairs read as LF: text files are written with
// Windows line ends whatever they were read with.
QByteArray lines(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().replace("\r\n", "\n") : QByteArray();
}

// What the archive holds, sprite by sprite: numbers, axis and the colours of
// every pixel.
QStringList spriteRecords(QSprites* s)
{
    QStringList out;
    for (int i = 0; i < s->count(); ++i) {
        QSprite* sp = s->at(uint(i));
        const QImage img = sp->image().convertToFormat(QImage::Format_ARGB32);
        quint64 hash = 1469598103934665603ull;
        for (int y = 0; y < img.height(); ++y) {
            const uchar* line = img.constScanLine(y);
            for (int x = 0; x < img.width() * 4; ++x)
                hash = (hash ^ line[x]) * 1099511628211ull;
        }
        out << QStringLiteral("%1,%2 axis %3,%4 %5x%6 %7")
                   .arg(sp->itemGroup())
                   .arg(sp->itemIndex())
                   .arg(sp->offset().x())
                   .arg(sp->offset().y())
                   .arg(img.width())
                   .arg(img.height())
                   .arg(hash, 16, 16, QLatin1Char('0'));
    }
    return out;
}

QList<QByteArray> soundRecords(QSounds* s)
{
    QList<QByteArray> out;
    for (uint i = 0; i < s->count(); ++i)
        out << s->sampleData(i);
    return out;
}

// The text files a project wrote: the DEF, and for characters the
// animations, commands and state files.
QStringList textFiles(QProject& p)
{
    QStringList out { p.definitions()->fileName() };
    if (p.type() != QProjectCharacter)
        return out;
    if (p.animations() && p.animationText())
        out << p.animationText()->fileName();
    out << p.commands()->fileName();
    for (int i = 0; i < p.statesCount(); ++i)
        out << p.states(i)->fileName();
    out.removeAll(QString());
    return out;
}

} // namespace

class TestProjectCorpus : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QConfigManager config;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        configMan = &config;
        config.loadDefaults();
        config.settings[QStringLiteral("save_only_modified")] = false;
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase()
    {
        configMan = nullptr;
        releaseDocuments();
    }

    void saveAndReopen_data()
    {
        QTest::addColumn<QString>("def");
        const QDir corpus(corpusPath());
        for (const char* root : { "public2", "mugen11a" })
            for (const QString& f : corpusFiles(QLatin1String(root), { QStringLiteral("*.def") })) {
                const QString relative = corpus.relativeFilePath(f);
                QTest::newRow(qPrintable(relative)) << relative;
            }
        if (!QFileInfo::exists(corpusPath(QStringLiteral("public2"))))
            QTest::newRow("no sample content") << QString();
    }
    void saveAndReopen()
    {
        QFETCH(QString, def);
        if (def.isEmpty())
            QSKIP("The sample content is not here.");
        // The collection the DEF belongs to (public2/<source>, mugen11a),
        // copied once, so that names reaching into neighbouring folders
        // still resolve.
        const QString root = def.section(QLatin1Char('/'), 0, def.startsWith(QLatin1String("public2/")) ? 1 : 0);
        const QString copy = tmp.filePath(root);
        if (!QFileInfo::exists(copy))
            QVERIFY(copyCorpusTree(corpusPath(root), copy));
        const QString relative = def;
        const QString path = tmp.filePath(relative);

        PromptRecorder prompts;
        QProject before;
        if (!before.open(path, 0, false, false))
            QSKIP("Not a project that opens.");
        const QStringList texts = textFiles(before);
        QMap<QString, QByteArray> original;
        for (const QString& f : texts)
            original.insert(f, lines(f));
        const QStringList sprites = spriteRecords(before.sprites());
        const QList<QByteArray> sounds = soundRecords(before.sounds());
        const int palettes = before.sprites()->paletteCount();

        QVERIFY(before.save());
        for (const QString& f : texts)
            QVERIFY2(lines(f) == original.value(f), qPrintable(f + QStringLiteral(" changed")));

        QProject after;
        QVERIFY(after.open(path, 0, false, false));
        QCOMPARE(after.sprites()->count(), before.sprites()->count());
        QCOMPARE(spriteRecords(after.sprites()), sprites);
        QCOMPARE(after.sprites()->paletteCount(), palettes);
        QCOMPARE(soundRecords(after.sounds()), sounds);
    }
};

QTEST_MAIN(TestProjectCorpus)
#include "tst_projcorpus.moc"
