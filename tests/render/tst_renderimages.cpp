#include "render/sheet_render.h"

#include <QImage>
#include <QTest>

class TestRenderImages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void builtInImages_data();
    void builtInImages();
};

void TestRenderImages::initTestCase()
{
    // The images live in a static library: constructing a renderer registers
    // them, nothing else needs to.
    QSprSheetRender renderer;
}

void TestRenderImages::builtInImages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    QTest::newRow("240p") << "240p" << QSize(426, 240);
    QTest::newRow("480p") << "480p" << QSize(852, 480);
    QTest::newRow("720p") << "720p" << QSize(1280, 720);
    QTest::newRow("1080p") << "1080p" << QSize(1920, 1080);
    for (const char* cross : { "sff", "air", "extra" })
        QTest::newRow(cross) << cross << QSize(11, 11);
    for (const char* cross : { "cruz", "cruz2", "cruz3" })
        QTest::newRow(cross) << cross << QSize(15, 15);
}

void TestRenderImages::builtInImages()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    const QImage img(QStringLiteral(":/imgs/Imgs/%1.png").arg(name));
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), size);
    QVERIFY(img.hasAlphaChannel());
    const int w = size.width(), h = size.height();
    if (w > 100) {
        // A screen outline over a transparent inside, with the ground line
        // 32 pixels above the bottom at 240 lines (scaled with the height).
        QVERIFY(qAlpha(img.pixel(0, 0)) > 0);
        QVERIFY(qAlpha(img.pixel(w - 1, h - 1)) > 0);
        QCOMPARE(qAlpha(img.pixel(w / 4, h / 2)), 0);
        QVERIFY(qAlpha(img.pixel(w / 4, h - 1 - 32 * h / 240)) > 0);
    } else {
        // The centre pixel marks the point, the corners are clear.
        QVERIFY(qAlpha(img.pixel(w / 2, h / 2)) > 0);
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    }
}

QTEST_MAIN(TestRenderImages)
#include "tst_renderimages.moc"
