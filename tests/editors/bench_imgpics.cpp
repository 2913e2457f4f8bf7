// Speed of the image editor's pictures from the archive: the window shown on
// a 640 x 480 indexed sprite (the sprite read, the picture built, composed
// and painted once) and a group of 40 sprites of 200 x 200 opened as layers.
// Goals: 30 ms and 100 ms (Release). Each case prints the best and the
// median of its rounds.
// Saving the layers of a group opened whole back as sprites, on groups of
// 1,000, 4,000 and 16,000 sprites of 8 x 8: the time per layer stays about
// flat (it grew with the archive when each layer's sprite was searched for
// through it).

#include "benchstats.h"
#include "spreditfixture.h"

#include "foundation/configman.h"
#include "imgedit/imgcanvas.h"
#include "imgedit/imgedit.h"
#include "imgedit/imgrender.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <vector>

using namespace spredit;

namespace {

// setUp runs before each round and is not timed.
void time(const char* what, int rounds, const std::function<void()>& setUp,
    const std::function<void()>& run)
{
    std::vector<qint64> ns;
    for (int i = 0; i < rounds; ++i) {
        setUp();
        QElapsedTimer timer;
        timer.start();
        run();
        ns.push_back(timer.nsecsElapsed());
    }
    qInfo("%s: %s (%d rounds)", what, qPrintable(minMedianMax(ns, 2)), rounds);
}

// Sprites of group 3 with noisy indexed images, their axes spread.
void build(QSprites* s, int count, QSize size)
{
    {
        QSprites::BusyGuard busy(s);
        s->beginChange();
        QSpritePalette* pal = s->addPalette(QVector<QRgb>(greyTable()), 0, 1, 1);
        for (int i = 0; i < count; ++i) {
            QImage image = indexed(size.width(), size.height(), 1 + i % 200, 4);
            for (int y = 0; y < image.height(); y += 3)
                image.scanLine(y)[(y * 7 + i) % image.width()] = uchar(y);
            QSprite* sp = s->add();
            sp->setImage(image, NoShare, false, Ignore, QSubItem());
            sp->setProperties(QSubItem(3, i), QPoint(size.width() / 2 + i % 7, size.height() - i % 5),
                pal, 0);
        }
        s->endChange();
    }
    s->undoStack()->clear();
    s->setIndex(0);
}

} // namespace

class BenchImgPics : public QObject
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
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void showOnSprite()
    {
        Editor e;
        build(e.sprites(), 1, QSize(640, 480));
        ImgEdit* edit = e.ed->imageEditor();
        edit->resize(900, 700);
        time(
            "show on a 640x480 indexed sprite", 30, [&] { edit->hide(); },
            [&] {
                edit->show();
                edit->repaint();
            });
        QCOMPARE(edit->renderer()->canvas()->size(), QSize(640, 480));
        edit->hide();
    }

    void openGroupOfForty()
    {
        Editor e;
        build(e.sprites(), 40, QSize(200, 200));
        ImgEdit* edit = e.ed->imageEditor();
        edit->show();
        QAction* open = (*edit->actionManager())[QStringLiteral("imgedit_open_grp")];
        time("open a group of 40 sprites of 200x200", 20, [] {}, [&] { open->trigger(); });
        QCOMPARE(edit->renderer()->canvas()->layers()->count(), 40);
        edit->hide();
    }

    void saveGroupLayers()
    {
        double firstPerLayer = 0;
        for (const int n : { 1000, 4000, 16000 }) {
            Editor e;
            build(e.sprites(), n, QSize(8, 8));
            ImgEdit* edit = e.ed->imageEditor();
            edit->show();
            (*edit->actionManager())[QStringLiteral("imgedit_open_grp")]->trigger();
            QCOMPARE(edit->renderer()->canvas()->layers()->count(), unsigned(n));
            QAction* save = (*edit->actionManager())[QStringLiteral("imgedit_save_sprgrp")];
            const std::vector<qint64> ns = timeRuns(3, [save] { save->trigger(); });
            QCOMPARE(e.sprites()->count(), n);
            const double perLayer = double(*std::min_element(ns.begin(), ns.end())) / 1e3 / n;
            if (firstPerLayer == 0)
                firstPerLayer = perLayer;
            qInfo("save of %d layers to their sprites: %s, %.1f us per layer (%.1fx the "
                  "1,000-layer figure)",
                n, qPrintable(minMedianMax(ns, 1)), perLayer, perLayer / firstPerLayer);
            edit->hide();
        }
    }
};

QTEST_MAIN(BenchImgPics)
#include "tests/app/moc_shellfixture.cpp"
#include "bench_imgpics.moc"
