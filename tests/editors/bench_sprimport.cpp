// Importing every sprite of another open project (spr_import_proj) into an
// archive of the same size: 1,000 to 8,000 distinct 32 x 32 images. Each imported sprite asks the archive's cache
// whether its image is already stored; the time per sprite must stay about
// flat as the archives grow (the question used to walk every payload).

#include "benchstats.h"
#include "foundation/cache.h"
#include "foundation/configman.h"
#include "promptrecorder.h"
#include "spreditfixture.h"

#include <QElapsedTimer>
#include <QTest>

using namespace spredit;

class BenchSpriteImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QSprites::init();
        configMan = new QConfigManager;
        configMan->loadDefaults();
    }
    void cleanupTestCase()
    {
        delete configMan;
        configMan = nullptr;
    }

    void importFromAnotherProject()
    {
        double firstPerSprite = 0;
        for (const int n : { 1000, 2000, 4000, 8000 }) {
            QList<QSubItem> mine, theirs;
            for (int i = 0; i < n; ++i) {
                mine << QSubItem(i / 100, i % 100);
                theirs << QSubItem(1000 + i / 100, i % 100);
            }
            Editor e(mine);
            QProject source;
            fill(source.sprites(), theirs);
            {
                // One pixel in each tells the images apart.
                QSprites::ChangeBracket once(source.sprites());
                for (int i = 0; i < n; ++i) {
                    QImage img = indexed(32, 32);
                    img.setPixel(i % 32, (i / 32) % 32, uint(4 + i / 1024));
                    source.sprites()->at(uint(i))->setImage(img, NoShare, false, Ignore, QSubItem());
                }
            }
            e.show({ e.project.get(), &source });
            Answers dlg;
            dlg.importEverySprite(&source);
            PromptRecorder prompts;
            QElapsedTimer t;
            t.start();
            QVERIFY(QMetaObject::invokeMethod(e.ed, "projImport"));
            const double ms = double(t.nsecsElapsed()) / 1e6;
            QCOMPARE(e.sprites()->count(), 2 * n);
            const double perSprite = ms * 1000 / n;
            if (firstPerSprite == 0)
                firstPerSprite = perSprite;
            qInfo("import of %d sprites into %d: %.1f ms, %.1f us per sprite (%.1fx the "
                  "1,000-sprite figure)",
                n, n, ms, perSprite, perSprite / firstPerSprite);
            e.show({ e.project.get() });
        }
    }
};

QTEST_MAIN(BenchSpriteImport)
#include "bench_sprimport.moc"
#include "tests/app/moc_shellfixture.cpp"
