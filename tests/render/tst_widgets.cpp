/*
 * Checks three small widgets from the outside: a titled panel, an image view and a clickable
 * label. The tests set a widget up, then either grab its pixels and look for known colours or
 * deliver mouse events and read the recorded signals. Two helpers supply the known data: an image
 * whose pixel values encode their coordinates, and a search for the bounds of one exact colour.
 * Each test builds its own widgets, so no state passes between them.
 */
#include "render/clklabel.h"
#include "render/imgwidget.h"
#include "render/panwidget.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// An indexed image whose pixel (x, y) holds x + 10 * y, with a grey table.
QImage numberedImage(int w, int h)
{
    // Index x + 10 * y names one pixel only while the width is at most 10, and it must stay below
    // 256 to fit the table. The largest image used, 10 by 10, ends at 99.
    QImage img(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, i, i));
    // The table has to be set before the pixels: setPixel on an indexed image refuses an index
    // that the table does not hold.
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint(x + 10 * y));
    return img;
}

// The rows and columns holding pixels of the pen colour.
QRect inkBounds(const QImage& img, QColor ink)
{
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. If nothing
    // matches it stays null, which callers see as isEmpty(). Only exact matches count, so blended
    // edge pixels of antialiased text are left out.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == ink)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data is not a
// test itself; it fills the rows for the test of the same name.
class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    void panelKeepsLayoutBelowTheBand();
    void panelTitleIsCentredInTheBand_data();
    void panelTitleIsCentredInTheBand();
    void imageWidgetZoomSetsSize();
    void imageWidgetReportsIndexUnderPointer_data();
    void imageWidgetReportsIndexUnderPointer();
    void imageWidgetDragReportsEachIndex();
    void imageWidgetPaletteChangesColoursNotIndices();
    void imageWidgetMovableFollowsPointer();
    void clickableLabelReportsLeftClicksOnly();
};

void TestWidgets::panelKeepsLayoutBelowTheBand()
{
    QPanelWidget panel;
    QCOMPARE(panel.contentsMargins(), QMargins(2, 30, 2, 2));
    auto* layout = new QVBoxLayout(&panel);
    auto* child = new QWidget;
    layout->addWidget(child);
    panel.resize(200, 120);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel, tq::hangMs));
    // Tested as "at least 30" and not "equal to 30" because the layout may add its own margin
    // below the panel's.
    QVERIFY(child->geometry().top() >= 30);
}

void TestWidgets::panelTitleIsCentredInTheBand_data()
{
    // centreY is top + height / 2, so 40 and 20 give 50; -1 means that no title pixel may appear.
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("centreY");
    // Metrics 0, 0: the band is empty and the toolkit clips the text to it,
    // so nothing shows until a preset gives the band a height.
    QTest::newRow("no metric") << 0 << 0 << -1;
    QTest::newRow("30-pixel band") << 0 << 30 << 15;
    QTest::newRow("band lower down") << 40 << 20 << 50;
}

void TestWidgets::panelTitleIsCentredInTheBand()
{
    QFETCH(int, top);
    QFETCH(int, height);
    QFETCH(int, centreY);
    QPanelWidget panel;
    QPalette pal = panel.palette();
    // Background, Dark and WindowText get three different colours, so a title drawn in the
    // ordinary text colour would leave no red and fail.
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Dark, Qt::red);
    pal.setColor(QPalette::WindowText, Qt::blue);
    panel.setPalette(pal);
    panel.setAutoFillBackground(true);
    panel.resize(200, 100);
    panel.setTitleMetric(top, height);
    // Capital H is symmetric and has no descender, so the centre of its ink lies close to the
    // centre of the text. The checks below allow two pixels of difference.
    panel.setTitle(QStringLiteral("HHHH"));
    const QImage img = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect ink = inkBounds(img, Qt::red);
    if (centreY < 0) {
        QVERIFY(ink.isEmpty());
        return;
    }
    QVERIFY2(!ink.isEmpty(), "the title is drawn in the palette's Dark colour");
    QVERIFY(qAbs(ink.center().x() - 100) <= 2);
    QVERIFY2(qAbs(ink.center().y() - centreY) <= 2, qPrintable(QString::number(ink.center().y())));
}

void TestWidgets::imageWidgetZoomSetsSize()
{
    QWidget parent;
    QImageWidget w(&parent);
    w.move(5, 7);
    // The odd width matters: 33 * 2.5 ends in a half, so rounding up instead of truncating would
    // give 83 and fail. The pixels are never looked at.
    w.setImage(QImage(33, 20, QImage::Format_RGB32));
    QCOMPARE(w.size(), QSize(33, 20));
    w.setZoom(2.5f);
    // 82.5 and 50: truncated, position kept.
    QCOMPARE(w.geometry(), QRect(5, 7, 82, 50));
}

void TestWidgets::imageWidgetReportsIndexUnderPointer_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("expected"); // -1: no signal
    QTest::addColumn<bool>("left");
    // At zoom 2 the position is halved and truncated: (7, 3) falls on pixel (3, 1), whose index is
    // 3 + 10 = 13.
    QTest::newRow("pixel 3,1 at zoom 2") << true << int(Qt::LeftButton) << QPoint(7, 3) << 13 << true;
    QTest::newRow("right button") << true << int(Qt::RightButton) << QPoint(1, 1) << 0 << false;
    // The 6 by 5 image covers 12 by 10 at this zoom, so (11, 9) is the bottom right corner: pixel
    // (5, 4), index 45.
    QTest::newRow("last pixel") << true << int(Qt::LeftButton) << QPoint(11, 9) << 45 << true;
    QTest::newRow("true-colour image") << false << int(Qt::LeftButton) << QPoint(7, 3) << -1 << false;
}

void TestWidgets::imageWidgetReportsIndexUnderPointer()
{
    QFETCH(bool, indexed);
    QFETCH(int, button);
    QFETCH(QPoint, pos);
    QFETCH(int, expected);
    QFETCH(bool, left);
    QImageWidget w;
    const QImage img = numberedImage(6, 5);
    w.setImage(indexed ? img : img.convertToFormat(QImage::Format_RGB32));
    w.setZoom(2.0f);
    QSignalSpy spy(&w, &QImageWidget::colorClicked);
    // A press alone must emit the signal; no release is sent.
    QTest::mousePress(&w, Qt::MouseButton(button), Qt::NoModifier, pos);
    if (expected < 0) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<uchar>(), uchar(expected));
    QCOMPARE(spy.at(0).at(1).toBool(), left);
}

void TestWidgets::imageWidgetDragReportsEachIndex()
{
    QImageWidget w;
    w.setImage(numberedImage(4, 4));
    w.setZoom(3.0f);
    QSignalSpy spy(&w, &QImageWidget::colorClicked);
    QTest::mousePress(&w, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    // Moves carry the button pressed, not the (absent) current one.
    for (QPoint p : { QPoint(4, 1), QPoint(7, 4), QPoint(10, 10) }) {
        QMouseEvent move(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, Qt::RightButton,
            Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack and the spy is
        // complete after the loop.
        QApplication::sendEvent(&w, &move);
    }
    QList<int> indices;
    for (const auto& args : spy) {
        indices << args.at(0).value<uchar>();
        QVERIFY(!args.at(1).toBool());
    }
    QCOMPARE(indices, (QList<int> { 0, 1, 12, 33 }));
}

void TestWidgets::imageWidgetPaletteChangesColoursNotIndices()
{
    QImageWidget empty;
    QRGBA pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(255 - i), 0, uchar(i), 255);
    empty.setPalette(&pal); // ignored: no image
    QVERIFY(empty.shownImage().isNull());

    QImageWidget w;
    const QImage img = numberedImage(4, 4);
    w.setImage(img);
    w.setPalette(&pal);
    QCOMPARE(w.shownImage().color(5), qRgba(250, 0, 5, 255));
    // The palette must reach only the shown copy; the image that was set keeps its grey table.
    QCOMPARE(w.image().colorTable(), img.colorTable());
    // No zoom is set here, so widget position (1, 1) is image pixel (1, 1), index 11.
    QCOMPARE(w.grab().toImage().pixelColor(1, 1), QColor(qRgb(244, 0, 11)));
    QSignalSpy spy(&w, &QImageWidget::colorClicked);
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QCOMPARE(spy.at(0).at(0).value<uchar>(), uchar(11));
}

void TestWidgets::imageWidgetMovableFollowsPointer()
{
    QWidget parent;
    QImageWidget w(&parent);
    w.setImage(numberedImage(10, 10));
    w.move(20, 20);
    // Only horizontal movement is allowed. The pointer goes from (5, 5) to (8, 9), a step of (3,
    // 4), and just the 3 is applied: x becomes 23 and y stays 20.
    w.setMovable(true, false);
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(8, 9), w.mapToGlobal(QPointF(8, 9)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QCOMPARE(w.pos(), QPoint(23, 20));
}

void TestWidgets::clickableLabelReportsLeftClicksOnly()
{
    QClickableLabel label;
    QVERIFY(!label.parent());
    QSignalSpy spy(&label, &QClickableLabel::clicked);
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::MiddleButton);
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(&label, Qt::LeftButton);
    // A click is a press and a release; exactly one signal shows that the pair is not reported
    // twice.
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
