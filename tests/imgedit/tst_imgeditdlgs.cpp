// The image editor's four value pickers and the object that runs them.

#include "imgedit/imgeditdlgs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Tests the image editor's dialogs for rotation, resizing, picture properties and item numbers
// through their widgets, without showing them. The dialog tests build a dialog with no parent, set
// its spin boxes and combo boxes by object name, and read the answer back from the record the
// dialog returns. Renaming a widget or reordering a combo box therefore breaks them. The last test
// replaces the shared object that hands out the dialogs with a fake and has to put the real one
// back before it ends.
class TestImgEditDlgs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order they are declared. A slot ending in _data fills
    // the table for the test of the same name, so the two names have to match.
    void forms_data();
    void forms();
    void sizePresetsClamp_data();
    void sizePresetsClamp();
    void rotateFilters_data();
    void rotateFilters();
    void rotateAngleStaysInRange_data();
    void rotateAngleStaysInRange();
    void resizeFilterIsTheItem();
    void propertiesFormat_data();
    void propertiesFormat();
    void itemDialog();
    void buttonsAnswer();
    void seamInstalls();
};

namespace {

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Looks a widget up by object name and type together: the right name on another type also gives
// null, after a warning with the name.
template<class T> T* child(QDialog& d, const char* name)
{
    T* w = d.findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("no %s", name);
    return w;
}

} // namespace

void TestImgEditDlgs::forms_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("filterItems");
    QTest::newRow("rotate") << "RotImgDlg" << "Rotate"
                            << QStringList { "Nearest Neighbor", "Bilinear", "EPX", "HQ" };
    // The order counts here: resizeFilterIsTheItem expects the item index to equal the filter
    // value, for example 4 for "HQ + Nearest Neighbor".
    QTest::newRow("resize") << "ImgResizeDlg" << "Resize"
                            << QStringList { "Nearest Neighbor", "Bilinear",
                                   "EPX + Nearest Neighbor", "EPX + Bilinear",
                                   "HQ + Nearest Neighbor", "HQ + Bilinear" };
    QTest::newRow("properties") << "ImgInfoDlg" << "Properties"
                                << QStringList { "RGBA (indexed color)", "RGBA" };
    QTest::newRow("item") << "GrpIdxDlg" << "Item" << QStringList();
}

// Titles, the object names callers and translators rely on, the combo items,
// and the OK and Cancel buttons.
void TestImgEditDlgs::forms()
{
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    QFETCH(QStringList, filterItems);
    // The dialogs get no parent, so this pointer is their only owner.
    std::unique_ptr<QDialog> d;
    if (dialog == "RotImgDlg")
        d = std::make_unique<RotImgDlg>(nullptr);
    else if (dialog == "ImgResizeDlg")
        d = std::make_unique<ImgResizeDlg>(nullptr, QSize(10, 10));
    else if (dialog == "ImgInfoDlg")
        d = std::make_unique<ImgInfoDlg>(nullptr, 0, QSize(10, 10));
    else
        d = std::make_unique<GrpIdxDlg>(nullptr);
    // A row with an unknown dialog name ends up in the last branch as a GrpIdxDlg, and this check
    // then fails it.
    QCOMPARE(d->objectName(), dialog);
    QCOMPARE(d->windowTitle(), title);
    auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The item dialog has no combo box; its empty list skips the lookup.
    if (!filterItems.isEmpty()) {
        const char* name = dialog == "ImgInfoDlg" ? "fmt" : "filter";
        auto* combo = d->findChild<QComboBox*>(QLatin1String(name));
        QVERIFY(combo);
        QCOMPARE(items(combo), filterItems);
        QCOMPARE(combo->currentIndex(), 0);
    }
}

void TestImgEditDlgs::sizePresetsClamp_data()
{
    QTest::addColumn<QSize>("preset");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("kept") << QSize(320, 240) << QSize(320, 240);
    // Width and height are limited separately: 0 rises to 1 while 70000 drops to 65535.
    QTest::newRow("zero and above the top") << QSize(0, 70000) << QSize(1, 65535);
    QTest::newRow("negative and the top") << QSize(-5, 65535) << QSize(1, 65535);
}

// The spin boxes hold presets within 1 to 65535, and the records return
// what they show.
void TestImgEditDlgs::sizePresetsClamp()
{
    QFETCH(QSize, preset);
    QFETCH(QSize, shown);
    ImgResizeDlg resize(nullptr, preset);
    const ImgResizeInfo r = resize.getInfo();
    QCOMPARE(QSize(r.width, r.height), shown);
    QCOMPARE(r.filter, QImageResizeNearest);
    ImgInfoDlg props(nullptr, 0, preset);
    const ImgInfo p = props.info();
    QCOMPARE(QSize(p.width, p.height), shown);
    // The spin box itself has to hold the limited value, so the user sees the same number that the
    // record returns.
    QCOMPARE(child<QSpinBox>(props, "wid")->value(), shown.width());
}

void TestImgEditDlgs::rotateFilters_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("filter");
    QTest::newRow("Nearest Neighbor") << 0 << int(QImageResizeNearest);
    QTest::newRow("Bilinear") << 1 << int(QImageResizeBilinear);
    QTest::newRow("EPX") << 2 << int(QImageResizeEPXNearest);
    // Index 3 means "EPX + Bilinear" in the resize dialog, so the rotation dialog has to translate
    // its shorter list and cannot pass the index on as the filter.
    QTest::newRow("HQ is hqx with nearest, not 3") << 3 << int(QImageResizeHQxNearest);
}

void TestImgEditDlgs::rotateFilters()
{
    QFETCH(int, item);
    QFETCH(int, filter);
    RotImgDlg d(nullptr);
    QCOMPARE(d.getInfo().angle, 0.0f);
    child<QComboBox>(d, "filter")->setCurrentIndex(item);
    QCOMPARE(int(d.getInfo().filter), filter);
}

void TestImgEditDlgs::rotateAngleStaysInRange_data()
{
    QTest::addColumn<double>("typed");
    QTest::addColumn<float>("angle");
    QTest::newRow("inside") << 45.25 << 45.25f;
    QTest::newRow("above") << 400.0 << 360.0f;
    QTest::newRow("below") << -1000.0 << -360.0f;
    // The spin box keeps two decimals, so 0.3333 is rounded to 0.33 before the record reads it.
    QTest::newRow("third of a degree") << 1.0 / 3 << 0.33f;
}

void TestImgEditDlgs::rotateAngleStaysInRange()
{
    QFETCH(double, typed);
    QFETCH(float, angle);
    RotImgDlg d(nullptr);
    // setValue() limits and rounds the number in the spin box, so getInfo() reads a value already
    // in range.
    child<QDoubleSpinBox>(d, "angle")->setValue(typed);
    QCOMPARE(d.getInfo().angle, angle);
}

void TestImgEditDlgs::resizeFilterIsTheItem()
{
    ImgResizeDlg d(nullptr, QSize(5, 6));
    for (int i = 0; i < 6; ++i) {
        child<QComboBox>(d, "filter")->setCurrentIndex(i);
        QCOMPARE(int(d.getInfo().filter), i);
    }
    // Only the width is changed: the height keeps its preset 6, as the two sides are not tied
    // together.
    child<QSpinBox>(d, "iW")->setValue(100);
    QCOMPARE(d.getInfo().width, 100);
    QCOMPARE(d.getInfo().height, 6);
}

void TestImgEditDlgs::propertiesFormat_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("picked"); // -1: left as preset
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("format");
    QTest::newRow("indexed") << 0 << -1 << "RGBA (indexed color)" << int(QImage::Format_Indexed8);
    QTest::newRow("RGBA canvas") << 1 << -1 << "RGBA" << int(QImage::Format_ARGB32);
    // The combo box decides, not the preset: the dialog starts at RGBA and returns the indexed
    // format once item 0 is picked.
    QTest::newRow("RGBA, first item picked") << 1 << 0 << "RGBA (indexed color)"
                                             << int(QImage::Format_Indexed8);
}

void TestImgEditDlgs::propertiesFormat()
{
    QFETCH(int, preset);
    QFETCH(int, picked);
    QFETCH(QString, shown);
    QFETCH(int, format);
    ImgInfoDlg d(nullptr, preset, QSize(320, 240));
    if (picked >= 0)
        child<QComboBox>(d, "fmt")->setCurrentIndex(picked);
    QCOMPARE(child<QComboBox>(d, "fmt")->currentText(), shown);
    QCOMPARE(int(d.info().format), format);
}

void TestImgEditDlgs::itemDialog()
{
    GrpIdxDlg d(nullptr);
    QCOMPARE(d.subItem(), QSubItem(0, 0));
    child<QSpinBox>(d, "wid")->setValue(9000);
    // The two boxes share the upper limit 65535: 9000 passes unchanged and 70000 is cut.
    child<QSpinBox>(d, "hei")->setValue(70000);
    QCOMPARE(d.subItem(), QSubItem(9000, 65535));
}

// OK accepts and Cancel rejects without a running event loop.
void TestImgEditDlgs::buttonsAnswer()
{
    RotImgDlg d(nullptr);
    auto* box = child<QDialogButtonBox>(d, "buttonBox");
    // OK goes first because a new QDialog already has the result Rejected. Clicking Cancel on a
    // fresh dialog would pass even if the button did nothing.
    box->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    box->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestImgEditDlgs::seamInstalls()
{
    QImgEditDialogs* real = QImgEditDialogs::instance();
    QVERIFY(real);
    // Only the item picker is overridden; the other pickers keep the behaviour of the base class.
    struct Fake : QImgEditDialogs {
        std::optional<QSubItem> grpIdx(QWidget*) override { return QSubItem(3, 4); }
    } fake;
    // install() returns the object installed before, which is null while the built-in one is in
    // use.
    QCOMPARE(QImgEditDialogs::install(&fake), nullptr);
    QCOMPARE(QImgEditDialogs::instance(), &fake);
    QCOMPARE(QImgEditDialogs::instance()->grpIdx(nullptr), std::optional<QSubItem>(QSubItem(3, 4)));
    // Installing null brings the built-in object back. This has to happen before the fake, a local
    // variable, goes out of scope and leaves a dangling pointer.
    QCOMPARE(QImgEditDialogs::install(nullptr), &fake);
    QCOMPARE(QImgEditDialogs::instance(), real);
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestImgEditDlgs)
#include "tst_imgeditdlgs.moc"
