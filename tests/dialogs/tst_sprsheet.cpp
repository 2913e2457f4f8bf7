// The sprite sheet importer: opening through the file dialog seam, detection
// and what survives a new sheet, the zoom buttons and their limits, and the
// modal run through the dialog object.

#include "dialogrecorder.h"
#include "dialogs/editdlgs.h"
#include "dialogs/sprsheet.h"
#include "foundation/configman.h"
#include "pcxfixture.h"
#include "render/renderwidget.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An 8-bit sheet of 20 x 8 with three separate 4 x 4 blobs.
QImage blobSheet()
{
    QImage img(20, 8, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, i / 2);
    img.setColorTable(table);
    img.fill(0);
    for (int blob = 0; blob < 3; ++blob)
        for (int y = 2; y < 6; ++y)
            for (int x = 1 + blob * 6; x < 5 + blob * 6; ++x)
                img.setPixel(x, y, uint(1 + blob));
    return img;
}

QPushButton* button(SprSheetDlg& d, const char* name)
{
    return d.findChild<QPushButton*>(name);
}

} // namespace

class TestSprSheet : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString indexed;
    QString trueColour;
    QString tiny;

private slots:
    void initTestCase();
    void init() { configMan = nullptr; }

    void form();
    void openAndDetect();
    void openAsksOnceWithTheFourFilters();
    void zoomButtons();
    void tinySheetRefusesToShrink_data();
    void tinySheetRefusesToShrink();
    void selectionToolOnlyToggles();
    void sheetWithoutPaletteDraws();
    void runsModallyThroughTheDialogObject();
};

void TestSprSheet::initTestCase()
{
    QVERIFY(dir.isValid());
    indexed = dir.filePath("blobs.png");
    QVERIFY(blobSheet().save(indexed));
    trueColour = dir.filePath("blobs.bmp");
    QVERIFY(blobSheet().convertToFormat(QImage::Format_RGB888).save(trueColour));
    tiny = dir.filePath("tiny.png");
    QImage t(3, 3, QImage::Format_Indexed8);
    t.setColorTable({ qRgb(0, 0, 0), qRgb(255, 0, 0) });
    t.fill(1);
    QVERIFY(t.save(tiny));
}

void TestSprSheet::form()
{
    QConfigManager config;
    configMan = &config;
    SprSheetDlg d(nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("Sprite sheet importer"));
    QCOMPARE(d.size(), QSize(549, 371));
    // The view lies under the row of buttons, as a plain widget with the
    // setting off.
    auto* layout = qobject_cast<QVBoxLayout*>(d.layout());
    QVERIFY(layout);
    QCOMPARE(layout->indexOf(d.view()), 1);
    QVERIFY(qobject_cast<QRenderWidget*>(d.view()));
    QCOMPARE(d.renderer().hostWidget(), d.view());
    QCOMPARE(d.view()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QVERIFY(d.renderer().image().isNull());
    QCOMPARE(d.renderer().rects.size(), 0);
    QCOMPARE(int(d.renderer().zoom()), 2);
    configMan = nullptr;
}

void TestSprSheet::openAndDetect()
{
    SprSheetDlg d(nullptr);
    DialogRecorder files;

    // Nothing to detect on before a sheet is open.
    button(d, "autoDet")->click();
    QCOMPARE(d.renderer().rects.size(), 0);

    files.answerFile(indexed);
    button(d, "open")->click();
    QCOMPARE(d.renderer().image().size(), QSize(20, 8));
    QCOMPARE(d.renderer().rects.size(), 0);
    button(d, "autoDet")->click();
    QCOMPARE(d.renderer().rects,
        QList<QRect>({ QRect(1, 2, 4, 4), QRect(7, 2, 4, 4), QRect(13, 2, 4, 4) }));

    // A new sheet keeps the rectangles and the zoom until detection runs.
    button(d, "zplus")->click();
    files.answerFile(trueColour);
    button(d, "open")->click();
    QVERIFY(d.renderer().image().format() != QImage::Format_Indexed8);
    QCOMPARE(d.renderer().rects.size(), 3);
    QCOMPARE(int(d.renderer().zoom()), 3);
    button(d, "autoDet")->click();
    QCOMPARE(d.renderer().rects.size(), 0);

    // A cancelled dialog changes nothing; a file that cannot be read shows
    // an empty sheet, on which detection does nothing.
    button(d, "autoDet")->click();
    files.answerFile(indexed);
    button(d, "open")->click();
    button(d, "autoDet")->click();
    files.answerCancel();
    button(d, "open")->click();
    QCOMPARE(d.renderer().image().size(), QSize(20, 8));
    QCOMPARE(d.renderer().rects.size(), 3);
    files.answerFile(dir.filePath("missing.png"));
    button(d, "open")->click();
    QVERIFY(d.renderer().image().isNull());
    button(d, "autoDet")->click();
    QCOMPARE(d.renderer().rects.size(), 3);
}

void TestSprSheet::openAsksOnceWithTheFourFilters()
{
    SprSheetDlg d(nullptr);
    DialogRecorder files;
    button(d, "open")->click();
    QCOMPARE(files.count(), 1);
    const auto& r = files.last();
    QCOMPARE(r.kind, QStdDialogs::OpenFile);
    QCOMPARE(r.parent, &d);
    QCOMPARE(r.caption, QStringLiteral("Open sprite sheet"));
    QCOMPARE(r.dir, QString());
    QCOMPARE(r.filter,
        QStringLiteral("All supported (*.pcx *.png *.bmp);;Personal Computer eXchange (*.pcx);;"
                       "Portable Network Graphic (*.png);;Bitmap (*.bmp)"));
    QVERIFY(d.renderer().image().isNull());
}

void TestSprSheet::zoomButtons()
{
    SprSheetDlg d(nullptr);
    DialogRecorder files;
    files.answerFile(indexed);
    button(d, "open")->click();
    for (int i = 0; i < 10; ++i)
        button(d, "zplus")->click();
    QCOMPARE(int(d.renderer().zoom()), 9);
    for (int i = 0; i < 12; ++i)
        button(d, "zminus")->click();
    QCOMPARE(int(d.renderer().zoom()), 0);
}

void TestSprSheet::tinySheetRefusesToShrink_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("lowest");
    QTest::newRow("no sheet") << QString() << 2;
    QTest::newRow("3 x 3") << "tiny.png" << 1;
    QTest::newRow("20 x 8") << "blobs.png" << 0;
}

void TestSprSheet::tinySheetRefusesToShrink()
{
    QFETCH(QString, file);
    QFETCH(int, lowest);
    SprSheetDlg d(nullptr);
    if (!file.isEmpty()) {
        DialogRecorder files;
        files.answerFile(dir.filePath(file));
        button(d, "open")->click();
    }
    for (int i = 0; i < 3; ++i)
        button(d, "zminus")->click();
    QCOMPARE(int(d.renderer().zoom()), lowest);
}

void TestSprSheet::selectionToolOnlyToggles()
{
    SprSheetDlg d(nullptr);
    DialogRecorder files;
    files.answerFile(indexed);
    button(d, "open")->click();
    button(d, "autoDet")->click();
    QPushButton* tool = button(d, "selTool");
    QVERIFY(tool->isCheckable());
    QVERIFY(!tool->isChecked());
    tool->click();
    QVERIFY(tool->isChecked());
    QCOMPARE(d.renderer().rects.size(), 3);
    QCOMPARE(int(d.renderer().zoom()), 2);
    QCOMPARE(d.renderer().selectedRect(), -1);
    QCOMPARE(files.count(), 1);
}

void TestSprSheet::sheetWithoutPaletteDraws()
{
    const QString file = dir.filePath("bare.pcx");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pcxWithoutPalette());
    }
    SprSheetDlg d(nullptr);
    DialogRecorder files;
    files.answerFile(file);
    button(d, "open")->click();
    const QImage& sheet = d.renderer().image();
    QCOMPARE(sheet.format(), QImage::Format_Indexed8);
    QCOMPARE(sheet.pixelIndex(0, 1), 200);
    // Drawing an index beyond the colour table crashes the toolkit: the
    // missing colours are filled in, the indices kept.
    QCOMPARE(sheet.colorCount(), 256);
    QCOMPARE(sheet.color(200), qRgb(200, 200, 200));
    d.resize(200, 150);
    QVERIFY(!d.view()->grab().isNull());
    button(d, "autoDet")->click();
    // The top-left index is the background.
    QCOMPARE(d.renderer().rects, QList<QRect>({ QRect(1, 0, 3, 2) }));
}

void TestSprSheet::runsModallyThroughTheDialogObject()
{
    QWidget parent;
    QString title;
    QTimer::singleShot(0, [&title] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            w->close();
        }
    });
    QCOMPARE(QEditDialogs::instance()->sprSheet(&parent), QList<QImage>());
    QCOMPARE(title, QStringLiteral("Sprite sheet importer"));
    // Gone once it returns.
    QCOMPARE(parent.findChildren<SprSheetDlg*>().size(), 0);

    // The sprites found on the sheet shown when it closes are handed back,
    // each cut out with the sheet's colours.
    DialogRecorder files;
    files.answerFile(indexed);
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<SprSheetDlg*>(QApplication::activeModalWidget())) {
            button(*d, "open")->click();
            button(*d, "autoDet")->click();
            d->close();
        }
    });
    const QList<QImage> found = QEditDialogs::instance()->sprSheet(&parent);
    QCOMPARE(found.size(), 3);
    const QImage sheet = blobSheet();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(found.at(i).size(), QSize(4, 4));
        QCOMPARE(found.at(i).format(), QImage::Format_Indexed8);
        QCOMPARE(found.at(i).pixelIndex(0, 0), 1 + i);
        QCOMPARE(found.at(i).color(1 + i), sheet.color(1 + i));
    }

    // A sheet opened after the detection still shows the old outlines, but
    // they are not its sprites: nothing is handed back until it is detected.
    SprSheetDlg d(nullptr);
    files.answerFile(indexed);
    button(d, "open")->click();
    button(d, "autoDet")->click();
    QCOMPARE(d.sprites().size(), 3);
    files.answerFile(tiny);
    button(d, "open")->click();
    QCOMPARE(d.renderer().rects.size(), 3);
    QCOMPARE(d.sprites(), QList<QImage>());
}

QTEST_MAIN(TestSprSheet)
#include "tst_sprsheet.moc"
