// Speed of the sprites editor's bulk work: a quick add of many image files
// as one undo step, a find over a large archive, and the thumbnails of a
// large group. Goals: 1,000 small PNGs in 3 s, a find over 50,000 sprites in
// 50 ms, 300 thumbnails in 300 ms (Release).
// Also a sheet of 1,000, 4,000 and 16,000 images numbered through the
// dialog from (0, 0) into a group holding as many numbers from 0, answered
// "Yes to All": each image looks for a free number, and the time per image
// must stay about flat (it grew with the archive when each number asked was
// searched for through it).
// And the undo and redo, from the editor, of one step that replaced the
// images of 1,000 and 4,000 sprites (a batch tool, layers saved back): the
// time per image must stay about flat (it grew with the archive when each
// image taken back ran the archive's checks and refreshed the issues).

#include "benchstats.h"
#include "dialogrecorder.h"
#include "promptrecorder.h"
#include "spreditfixture.h"

#include "editors/intf_thumb.h"
#include "foundation/configman.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

using namespace spredit;

class BenchSpriteOps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    void init()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        configMan->settings[QStringLiteral("show_addsprite_dialog")] = false;
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void quickAddThousandPngs()
    {
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < 1000; ++i) {
            const QString path = dir.filePath(QStringLiteral("s%1.png").arg(i));
            indexed(24, 32, 1 + i % 200, 2).save(path);
            files << path;
        }
        Editor e;
        DialogRecorder dialogs;
        dialogs.answerFiles(files);
        QBENCHMARK_ONCE {
            QMetaObject::invokeMethod(e.ed, "add");
        }
        QCOMPARE(e.sprites()->count(), 1000);
        QCOMPARE(e.undo()->count(), 1);
    }

    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regExp");
        QTest::newRow("fixed") << "4999,9" << false;
        QTest::newRow("expression") << "^4999,9$" << true;
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(bool, regExp);
        QSprites s(nullptr, QStreamCacheMemory, false, -1);
        {
            // One bracket: the archive's checks run once, not per sprite.
            QSprites::ChangeBracket bracket(&s);
            QSprites::BusyGuard busy(&s);
            // Each new sprite goes first, where the row lookup of setItem
            // finds it at once; the list ends in ascending order.
            for (int i = 49999; i >= 0; --i)
                s.insert(0)->setItem(QSubItem(i / 10, i % 10));
        }
        QMap<QQuickFindOption, bool> options;
        options[QFindRegExp] = regExp;
        int found = -1;
        QBENCHMARK {
            found = findSpr(&s, -1, text, options);
        }
        QCOMPARE(found, 49999);
    }

    void sheetIntoCrowdedGroup()
    {
        configMan->settings[QStringLiteral("show_addsprite_dialog")] = true;
        double firstPerImage = 0;
        for (const int n : { 1000, 4000, 16000 }) {
            Editor e;
            QSprites* s = e.sprites();
            {
                QSprites::BusyGuard busy(s);
                QSprites::ChangeBracket once(s);
                for (int i = 0; i < n; ++i) {
                    QSprite* sp = s->add();
                    sp->setImage(indexed(4, 4, 1 + i % 200), NoShare, false, Ignore, QSubItem());
                    sp->setItem(QSubItem(0, i));
                }
            }
            Answers dlg;
            for (int i = 0; i < n; ++i)
                dlg.sheetSprites << indexed(4, 4, 1 + i % 200, 0, i / 200);
            dlg.addSprInfo = addInfo(QSubItem(0, 0), true);
            PromptRecorder prompts;
            prompts.answer(QPrompt::YesToAll);
            QElapsedTimer t;
            t.start();
            QMetaObject::invokeMethod(e.ed, "sheetImport");
            const qint64 ns = t.nsecsElapsed();
            QCOMPARE(prompts.count(), 1);
            QCOMPARE(s->count(), 2 * n);
            const double perImage = double(ns) / 1e3 / n;
            if (firstPerImage == 0)
                firstPerImage = perImage;
            qInfo("sheet of %d images into a group of %d: %.1f ms, %.1f us per image (%.1fx "
                  "the 1,000-image figure)",
                n, n, double(ns) / 1e6, perImage, perImage / firstPerImage);
        }
    }

    void undoAndRedoABatchOfImages()
    {
        double firstPerImage = 0;
        for (const int n : { 1000, 4000 }) {
            QList<QSubItem> items;
            for (int i = 0; i < n; ++i)
                items << QSubItem(i / 100, i % 100);
            Editor e(items);
            QSprites* s = e.sprites();
            // Each sprite a distinct 16 x 16 picture, then the batch: every
            // image replaced by another, one undo step.
            {
                QSprites::BusyGuard busy(s);
                QSprites::ChangeBracket once(s);
                for (int i = 0; i < n; ++i)
                    s->at(uint(i))->setImage(
                        indexed(16, 16, 1 + i % 200, i % 7), NoShare, false, Ignore, QSubItem());
            }
            s->undoStack()->clear();
            {
                QSprites::ChangeBracket batch(s, QStringLiteral("replace"));
                for (int i = 0; i < n; ++i)
                    s->at(uint(i))->setImage(indexed(16, 16, 1 + (i + 1) % 200, (i + 3) % 7),
                        NoShare, false, Ignore, QSubItem());
            }
            QCOMPARE(s->undoStack()->count(), 1);
            const QImage before = indexed(16, 16, 1, 0);
            const QImage after = indexed(16, 16, 2, 3);
            std::vector<qint64> undos;
            std::vector<qint64> redos;
            for (int round = 0; round < 3; ++round) {
                undos.push_back(timeRuns(1, [&] { e.ed->undo(); }).front());
                QCOMPARE(s->at(0)->image().convertToFormat(QImage::Format_ARGB32),
                    before.convertToFormat(QImage::Format_ARGB32));
                redos.push_back(timeRuns(1, [&] { e.ed->redo(); }).front());
                QCOMPARE(s->at(0)->image().convertToFormat(QImage::Format_ARGB32),
                    after.convertToFormat(QImage::Format_ARGB32));
            }
            const double perImage = double(*std::min_element(undos.begin(), undos.end())) / 1e3 / n;
            if (firstPerImage == 0)
                firstPerImage = perImage;
            qInfo("undo of the images of %d sprites from the editor: %s, %.1f us per image "
                  "(%.1fx the 1,000-image figure); redo: %s",
                n, qPrintable(minMedianMax(undos, 1)), perImage, perImage / firstPerImage,
                qPrintable(minMedianMax(redos, 1)));
        }
    }

    void thumbnailsOfLargeGroup()
    {
        Editor e;
        QSprites* s = e.sprites();
        {
            QSprites::BusyGuard busy(s);
            for (int i = 0; i < 300; ++i) {
                QSprite* sp = s->add();
                sp->setImage(indexed(120, 100, 1 + i % 200, 3), NoShare, false, Ignore, QSubItem());
                sp->setItem(QSubItem(0, i));
            }
        }
        auto* thumbs = new QThumbnailsEditor(e.shell.controller);
        thumbs->setProject(e.project.get());
        QBENCHMARK {
            thumbs->activate(true);
        }
        QCOMPARE(thumbs->model()->rowCount(), 300);
        delete thumbs;
    }
};

QTEST_MAIN(BenchSpriteOps)
#include "tests/app/moc_shellfixture.cpp"
#include "bench_sprops.moc"
