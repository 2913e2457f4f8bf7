/*
 * Tests a clipboard history that takes a snapshot of the system clipboard on append() and puts it
 * back on copy(). Content goes through the one application clipboard, so a test has to set it
 * before append() and read it again after copy(). The history is also a list model of the given
 * titles, which two tests put under a model tester that fails them on inconsistent rows or
 * signals.
 */
#include "managers/clipman.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

class TestClipMan : public QObject
{
    Q_OBJECT
private slots:
    // The clipboard outlives a test, so without this the row that sets no content would snapshot
    // what the row before it left.
    void init() { QGuiApplication::clipboard()->clear(); }

    void snapshotsComeBack_data();
    void snapshotsComeBack();
    void textWinsOverAnImage();
    void listsTitlesOnly();
    void indexesPastTheEndChangeNothing();
};

// The one odd pixel sits in the bottom right corner, so a mirrored or shifted copy compares
// unequal.
static QImage testImage()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(2, 1, QColor(200, 100, 50));
    return image;
}

void TestClipMan::snapshotsComeBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("image");
    QTest::newRow("lines of text") << QString("[State 200]\r\ntype = ChangeState\n") << false;
    QTest::newRow("an image") << QString() << true;
    QTest::newRow("nothing gives an empty image") << QString() << false;
}

void TestClipMan::snapshotsComeBack()
{
    QFETCH(QString, text);
    QFETCH(bool, image);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!text.isEmpty())
        clipboard->setText(text);
    else if (image)
        clipboard->setImage(testImage());

    QClipboardManager list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.append("first");
    // Replaces the content, so that the checks below pass only if copy(0) really brought the
    // snapshot back.
    clipboard->setText("something else");
    list.copy(0);

    if (!text.isEmpty()) {
        QCOMPARE(clipboard->text(), text);
    } else {
        QVERIFY(!clipboard->mimeData()->hasText());
        const QImage back = clipboard->image();
        // Image comparison looks at the pixel format too, and the clipboard may hand back another
        // one, hence the conversion.
        if (image)
            QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), testImage());
        else
            QVERIFY(back.isNull());
    }
}

void TestClipMan::textWinsOverAnImage()
{
    // The clipboard takes ownership in setMimeData(), so the test must not delete this.
    auto* mime = new QMimeData;
    mime->setText("words");
    mime->setImageData(testImage());
    QGuiApplication::clipboard()->setMimeData(mime);
    QClipboardManager list;
    list.append("both");
    QCOMPARE(list.items.first()->data, QVariant(QString("words")));
}

void TestClipMan::listsTitlesOnly()
{
    QGuiApplication::clipboard()->setText("line one\nline two");
    QClipboardManager list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.append("same");
    list.append("same");
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.data(list.index(1)).toString(), QString("same"));
    QVERIFY(!list.data(list.index(1), Qt::ToolTipRole).isValid());
    QCOMPARE(list.items.at(1)->data.toString(), QString("line one\nline two"));

    list.remove(0);
    QCOMPARE(list.rowCount(), 1);
}

void TestClipMan::indexesPastTheEndChangeNothing()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("kept");
    QClipboardManager list;
    list.append("one");
    clipboard->setText("current");
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    // One entry makes 0 the last valid index; 1 is the first past the end.
    list.copy(1);
    list.remove(1);
    QCOMPARE(clipboard->text(), QString("current"));
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(removed.size(), 0);
}

QTEST_MAIN(TestClipMan)
#include "tst_clipman.moc"
