// The PalFX editor and the offset viewer over the characters and stages of
// the sample content: every sprite through the preview, every animation and
// frame through both slots, and not one message box from the dialogs.

#include "corpus.h"
#include "dialogs/offsetdlg.h"
#include "dialogs/palfx.h"
#include "foundation/txtutils.h"
#include "mugen/anim.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "render/imgwidget.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

// Every DEF file of the sample content becomes a data row, and projects() drives both dialogs over
// it without showing them. Besides the checks on counts, labels and sizes, simply getting through
// each selection is part of the test.
class TestStateToolsCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    void init() { QSprites::init(); }

    void projects_data();
    void projects();
};

void TestStateToolsCorpus::projects_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = corpusFiles(QStringLiteral("public2"), { "*.def" });
    for (const QString& f : files)
        QTest::newRow(qPrintable(QDir(corpusPath("public2")).relativeFilePath(f))) << f;
    // QFETCH needs a row to read from, so an empty path stands for no files and projects() skips
    // on it.
    if (files.isEmpty())
        QTest::newRow("none") << QString();
}

void TestStateToolsCorpus::projects()
{
    TQ_REQUIRE_CORPUS(QStringLiteral("public2"));
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no DEF file in the sample content");
    // Declared before the dialogs, so it is destroyed after them; they work on its sprites and
    // animations.
    QProject project;
    {
        // Takes the messages of the opening itself and ends with the braces, so that the recorder
        // below counts those of the dialogs alone.
        PromptRecorder opening;
        if (!project.open(path, 0, false, false))
            QSKIP("the project does not open");
    }
    PromptRecorder prompts;

    QSprites* sprites = project.sprites();
    {
        PalFXDlg d(nullptr, sprites, QString());
        auto* sel = d.findChild<QScrollBar*>("sel");
        // With no sprites, count - 1 would be -1; the bar then stays at 0 and the loop does not
        // run.
        QCOMPARE(sel->maximum(), qMax(sprites->count() - 1, 0));
        for (int i = 0; i < sprites->count(); ++i) {
            sel->setValue(i);
            // Called by hand, since this loop does not go back to the event loop where a timer
            // could fire.
            d.timerOut();
            // The label counts from one: position 0 of 12 sprites reads "1 / 12".
            QCOMPARE(d.findChild<QLabel*>("label")->text(),
                QStringLiteral("%1 / %2").arg(i + 1).arg(sprites->count()));
            QCOMPARE(d.preview()->image().size(), sprites->at(uint(i))->image().size());
        }
    }

    QAnimations* anims = project.animations();
    OffsetDlg d(nullptr, &project);
    auto* anim1 = d.findChild<QComboBox*>("anim1");
    auto* frame1 = d.findChild<QComboBox*>("frame1");
    auto* anim2 = d.findChild<QComboBox*>("anim2");
    auto* frame2 = d.findChild<QComboBox*>("frame2");
    QCOMPARE(uint(anim1->count()), anims->count());
    QCOMPARE(anim2->count(), anim1->count());
    for (int i = 0; i < anim1->count(); ++i) {
        QCOMPARE(anim1->itemText(i), animationListText(anims->at(uint(i))));
        anim1->setCurrentIndex(i);
        anim2->setCurrentIndex(i);
        // Choosing an animation refills the frame list of its slot, so the count is compared after
        // each change, and the loop below reads it afresh.
        QCOMPARE(uint(frame1->count()), anims->at(uint(i))->frameCount());
        QCOMPARE(frame2->count(), frame1->count());
        // Both slots move in step, which shows each frame against itself and not every pair of
        // frames.
        for (int f = 0; f < frame1->count(); ++f) {
            frame1->setCurrentIndex(f);
            frame2->setCurrentIndex(f);
        }
    }
    QCOMPARE(prompts.count(), 0);
}

QTEST_MAIN(TestStateToolsCorpus)
#include "tst_statetools_corpus.moc"
