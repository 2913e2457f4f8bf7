// The sample characters' and third-party archives through the sprites
// editor's search, image saving and the thumbnails panel.

#include "corpus.h"
#include "dialogrecorder.h"
#include "promptrecorder.h"
#include "spreditfixture.h"

#include "editors/intf_thumb.h"
#include "foundation/configman.h"

#include <QComboBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace spredit;

// Runs each sample archive through one data-driven test, a row per file. The row loads the archive
// into a fresh editor, then takes the same sprite list through three stages: text search,
// thumbnails by group, and saving to files. Expected values are computed from the sprite list
// itself, so no per-archive results are stored. The set of groups gathered while searching later
// gives the expected size of the thumbnail group list, so the stages must keep their order.
class TestSpriteCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    // Qt Test calls this before every data row, so each archive starts from default settings and a
    // released stream cache rather than what the previous row left.
    void init()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void archives_data()
    {
        QTest::addColumn<QString>("path");
        QStringList files = corpusFiles(QStringLiteral("public2"), { QStringLiteral("*.sff") });
        files += corpusFiles(QStringLiteral("mugen11a/chars/kfm"), { QStringLiteral("*.sff") });
        for (const QString& f : std::as_const(files))
            QTest::newRow(qPrintable(QDir(corpusPath()).relativeFilePath(f))) << f;
        // A table without rows is a fatal error of the test library.
        if (files.isEmpty())
            QTest::newRow("no sample content") << QString();
    }
    void archives()
    {
        QFETCH(QString, path);
        TQ_REQUIRE_CORPUS("public2");
        // The placeholder row carries an empty path and ends here as a skip.
        if (path.isEmpty())
            QSKIP("no archive in the sample content");
        Editor e;
        PromptRecorder prompts;
        Answers dlg;
        if (!e.sprites()->fromFile(path))
            QSKIP("the archive does not load");
        e.ed->definePos(0);
        QSprites* s = e.sprites();

        // Each sprite's own text finds the first sprite of those numbers.
        QMap<QQuickFindOption, bool> fixed;
        QMap<QQuickFindOption, bool> regExp;
        regExp[QFindRegExp] = true;
        QSet<int> groups;
        for (int i = 0; i < s->count(); ++i) {
            const QSprite* sp = s->at(uint(i));
            const QString text = QStringLiteral("%1,%2").arg(sp->itemGroup()).arg(sp->itemIndex());
            // Numbers may repeat within an archive, so the expected index comes from find() and
            // not from i, which would be wrong for a later duplicate.
            QCOMPARE(findSpr(s, -1, text, fixed), s->find(0, sp->itemGroup(), sp->itemIndex()));
            if (!groups.contains(sp->itemGroup())) {
                groups.insert(sp->itemGroup());
                // Checked only at a group's first appearance, where the first match must be i
                // itself. The anchor and the comma pin the whole number: "^9," matches "9,0" but
                // neither "19,0" nor "90,0".
                QCOMPARE(findSpr(s, -1, QStringLiteral("^%1,").arg(sp->itemGroup()), regExp), i);
            }
        }

        // Every group as pictures no larger than the thumbnail size.
        auto* thumbs = new QThumbnailsEditor(e.shell.controller);
        thumbs->setProject(e.project.get());
        thumbs->activate(true);
        QCOMPARE(thumbs->groupList()->count(), int(groups.size()));
        for (int g = 0; g < thumbs->groupList()->count(); ++g) {
            thumbs->groupList()->setCurrentIndex(g);
            const int group = thumbs->groupList()->currentText().toInt();
            int members = 0;
            for (int i = 0; i < s->count(); ++i)
                members += s->at(uint(i))->itemGroup() == group ? 1 : 0;
            QCOMPARE(thumbs->model()->rowCount(), members);
            for (const QThumb& t : thumbs->model()->thumbs())
                QVERIFY(t.image.width() <= 64 && t.image.height() <= 64);
        }
        delete thumbs;

        // Every sprite as a PCX file of its numbers.
        QTemporaryDir out;
        DialogRecorder dialogs;
        dialogs.answerFile(out.filePath(QStringLiteral("all.pcx")));
        // Both answers must be in place before saveImg is invoked, since the call asks for them
        // while it runs.
        dlg.saveItemInfo = SaveItemInfo { 1, false, 0, 0, 0 };
        QVERIFY(QMetaObject::invokeMethod(e.ed, "saveImg"));
        // Sprites without image data are expected to give no file. A set is used because sprites
        // with equal numbers share one name: two sprites 200,0 both give all_200-0.pcx.
        QSet<QString> names;
        for (int i = 0; i < s->count(); ++i)
            if (s->at(uint(i))->imageData())
                names.insert(QStringLiteral("all_%1-%2.pcx")
                                 .arg(s->at(uint(i))->itemGroup())
                                 .arg(s->at(uint(i))->itemIndex()));
        const QStringList written = QDir(out.path()).entryList(QDir::Files);
        QCOMPARE(QSet<QString>(written.begin(), written.end()), names);
        // Searching, browsing thumbnails and exporting must leave the archive unmodified.
        QCOMPARE(s->isModified(), false);
    }
};

QTEST_MAIN(TestSpriteCorpus)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_sprcorpus.moc"
