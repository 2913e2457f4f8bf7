// The PalFX editor: the preview tick against the engine's arithmetic, the
// dialog's start-up over an archive, the template list and the template
// reader, and archives with nothing to show.

#include "dialogs/palfx.h"
#include "mugen/spr.h"
#include "promptrecorder.h"
#include "render/imgwidget.h"
#include "waits.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An archive of `count` 1 x 1 indexed sprites sharing one palette whose entry
// 0 is `colour` and entry 1 half-transparent grey.
struct Archive {
    // The archive has no parent and lives inside the struct, so a dialog built over it has to be
    // declared after the Archive; it is then destroyed first.
    QSprites s { nullptr, QStreamCacheMemory, false, -1 };

    explicit Archive(int count, QRGBA colour = QRGBA(10, 10, 13, 255))
    {
        QRGBA pal[256];
        pal[0] = colour;
        // The alpha differs from 255 so that a test can see whether transparency survives the trip
        // to the preview.
        pal[1] = QRGBA(100, 100, 100, 128);
        QSpritePalette* p = s.addPalette(pal, 0, 1, 1);
        for (int i = 0; i < count; ++i) {
            QSprite* sp = s.add();
            sp->setItemGroup(0);
            sp->setItemIndex(i);
            QImage img(1, 1, QImage::Format_Indexed8);
            QVector<QRgb> table;
            // The image's own colour table repeats the shared palette entry by entry, alpha
            // included, so sprite and palette agree on what index 0 looks like.
            for (int k = 0; k < 256; ++k)
                table << qRgba(pal[k].r, pal[k].g, pal[k].b, pal[k].a);
            img.setColorTable(table);
            img.setPixel(0, 0, 0);
            sp->setImage(img, Share, false, Ignore, QSubItem());
            sp->setPalette(p);
        }
        // Adding the palette and the sprites is set-up, so the undo history is emptied before a
        // test starts.
        s.undoStack()->clear();
    }
};

// Joins the eleven spin box values and the check box into one line, in the same order as record().
// Equal strings therefore mean that controls and record agree. The lookup is by object name: a
// renamed control makes findChild() return null and the test crashes here.
QString controls(const PalFXDlg& d)
{
    QStringList out;
    for (const char* n : { "addR", "addG", "addB", "mulR", "mulG", "mulB", "sinR", "sinG", "sinB",
             "period", "color" })
        out << QString::number(d.findChild<QSpinBox*>(n)->value());
    out << (d.findChild<QCheckBox*>("invert")->isChecked() ? "inv" : "-");
    return out.join(' ');
}

// The counterpart of controls(), read from the dialog's own fields. Keep both orders alike, add,
// mul, sine, period, colour level, invert, since tests compare both with one expected string.
QString record(const PalFXDlg& d)
{
    QStringList out;
    for (int k = 0; k < 3; ++k)
        out << QString::number(d.add[k]);
    for (int k = 0; k < 3; ++k)
        out << QString::number(d.mul[k]);
    for (int k = 0; k < 3; ++k)
        out << QString::number(d.sinAdd[k]);
    out << QString::number(d.sinPeriod) << QString::number(d.colorLevel)
        << (d.invertAll ? "inv" : "-");
    return out.join(' ');
}

// Neutral values in the order of controls() and record(): add 0, mul 256 (a factor of 1), sine 0
// with period 1, colour level 256, not inverted.
const QString defaults = QStringLiteral("0 0 0 256 256 256 0 0 0 1 256 -");

// False means that the file did not open or that fewer bytes were taken than given. The QFile
// closes on return, so the dialog can read the file straight afterwards.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The row of a template name in the dialog's list, -1 when absent.
QModelIndex templateIndex(PalFXDlg& d, const QString& name)
{
    auto* view = d.findChild<QListView*>("templates");
    QAbstractItemModel* m = view->model();
    // The first match wins, which matters when two files such as a.txt and a.xml are listed under
    // the same name.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == name)
            return m->index(r, 0);
    // An invalid index stands for a name that is not listed.
    return QModelIndex();
}

// Reads the colour table of the image on show, not a pixel, so entries that no pixel uses can be
// checked too. value() gives 0 for an entry that does not exist, as with a null image.
QRgb shownColour(const PalFXDlg& d, int entry = 0)
{
    return d.preview()->shownImage().colorTable().value(entry);
}

} // namespace

// Lets a QPalFXValues travel through a test data column and QFETCH. The macro has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QPalFXValues)

class TestPalFX : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the sprite code is initialised
    // before any Archive is built.
    void initTestCase() { QSprites::init(); }

    void tick_data();
    void tick();
    void sineRunsOnePeriodInTicks();

    void startsOnTheCurrentSprite();
    void previewFollowsTheRecordAndRestarts();
    void zoomSteps_data();
    void zoomSteps();
    void insertAccepts();

    void templateList();
    void templateLoading_data();
    void templateLoading();
    void brokenTemplateKeepsWhatCameBefore();
    void templateNamesItsOwnFile();
    void shippedTemplates();

    void archivesWithNothingToShow();
};

void TestPalFX::tick_data()
{
    QTest::addColumn<QPalFXValues>("fx");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("expected");

    // One object serves all rows. Streaming it copies its current state, so later changes leave
    // earlier rows alone, but a setting stays on until fx is assigned afresh.
    QPalFXValues fx;
    QTest::newRow("defaults keep the colour") << fx << 10 << 200 << 13 << "10 200 13 77";
    fx.colorLevel = 0;
    // Level 0 leaves just the mean of the channels: (10 + 200 + 13) / 3 is 74 in whole numbers.
    QTest::newRow("color 0 is grey") << fx << 10 << 200 << 13 << "74 74 74 77";
    // The mean of 10, 10 and 13 is 11, and each channel keeps 255/256 of its distance from it.
    // Blue is 2 away: 510 / 256 truncates to 1, giving 12.
    fx.colorLevel = 255;
    // -255 / 256 truncates to 0: a floor or a shift would give 10.
    QTest::newRow("colour level truncates toward zero") << fx << 10 << 10 << 13 << "11 11 12 77";
    fx = QPalFXValues();
    fx.invertAll = true;
    QTest::newRow("invert") << fx << 10 << 200 << 13 << "245 55 242 77";
    // invertAll is still set from the row before. Inverting first gives 245 + 10 = 255; adding
    // first would give 255 - 20 = 235.
    fx.add[0] = 10;
    QTest::newRow("invert comes before add") << fx << 10 << 200 << 13 << "255 55 242 77";
    fx = QPalFXValues();
    // A factor of -2 turns 10 into -20, so this row needs the lower clamp at 0.
    fx.mul[0] = fx.mul[1] = fx.mul[2] = -512;
    QTest::newRow("mul -512 is black") << fx << 10 << 200 << 13 << "0 0 0 77";
    fx = QPalFXValues();
    fx.add[0] = fx.add[1] = fx.add[2] = 256;
    QTest::newRow("add 256 is white") << fx << 10 << 200 << 13 << "255 255 255 77";
    fx = QPalFXValues();
    fx.add[1] = -20;
    // Each channel has its own add and mul: green is 200 - 20 = 180, and blue is 13 * 128 / 256 =
    // 6.5, cut to 6.
    fx.mul[2] = 128;
    QTest::newRow("channels apart") << fx << 10 << 200 << 13 << "10 180 6 77";
}

void TestPalFX::tick()
{
    QFETCH(QPalFXValues, fx);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(QString, expected);
    QRGBA source[256];
    // The colour sits at entry 7 and is read back from entry 7, so the tick must keep palette
    // positions. Alpha 77 has to come out unchanged in each row.
    source[7] = QRGBA(uchar(r), uchar(g), uchar(b), 77);
    QRGBA result[256];
    palFXTick(source, result, fx, 0);
    const QRGBA& c = result[7];
    QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(c.r).arg(c.g).arg(c.b).arg(c.a), expected);
}

void TestPalFX::sineRunsOnePeriodInTicks()
{
    QPalFXValues fx;
    fx.sinAdd[0] = 100;
    // With a period of 4, ticks 0 to 3 meet the sine at 0, 1, 0 and -1. Red 100 with amplitude 100
    // then gives 100, 200, 100 and 0, reaching both extremes without clamping.
    fx.sinPeriod = 4;
    QRGBA source[256];
    source[0] = QRGBA(100, 50, 50, 255);
    QStringList reds;
    QStringList greens;
    // Nine ticks cover two whole periods and the start of a third, so the repeat is checked as
    // well.
    for (int t = 0; t <= 8; ++t) {
        QRGBA result[256];
        palFXTick(source, result, fx, t);
        reds << QString::number(result[0].r);
        greens << QString::number(result[0].g);
    }
    // The sine of a whole number of periods is a hair below 0 in double
    // precision, and truncation makes 99.99999999999997 into 99.
    QCOMPARE(reds.join(' '), QStringLiteral("100 200 100 0 99 200 100 0 99"));
    // Green has no sine amplitude and must not pick up red's wave.
    QCOMPARE(greens.join(' '), QStringLiteral("50 50 50 50 50 50 50 50 50"));
}

void TestPalFX::startsOnTheCurrentSprite()
{
    Archive a(3);
    // The current sprite is chosen before the dialog is built, because the test is about what the
    // constructor takes over.
    a.s.setIndex(2);
    PalFXDlg d(nullptr, &a.s, QString());
    auto* sel = d.findChild<QScrollBar*>("sel");
    QCOMPARE(sel->minimum(), 0);
    QCOMPARE(sel->maximum(), 2);
    QCOMPARE(sel->value(), 2);
    // The scroll bar counts from 0 and the label from 1, so position 2 of 3 sprites reads "3 / 3".
    QCOMPARE(d.findChild<QLabel*>("label")->text(), QStringLiteral("3 / 3"));
    QCOMPARE(record(d), defaults);
    QCOMPARE(controls(d), defaults);
    QCOMPARE(d.preview()->image().size(), QSize(1, 1));
    // No events are processed between construction and this check, so the timer has had no chance
    // to fire.
    QCOMPARE(d.tick(), 0);
    QCOMPARE(d.windowTitle(), QStringLiteral("PalFX editor"));

    sel->setValue(0);
    QCOMPARE(d.findChild<QLabel*>("label")->text(), QStringLiteral("1 / 3"));
}

void TestPalFX::previewFollowsTheRecordAndRestarts()
{
    Archive a(2, QRGBA(10, 200, 13, 255));
    PalFXDlg d(nullptr, &a.s, QString());
    // Calling the timer slot by hand gives exactly one tick, which keeps the counts below
    // independent of real time.
    d.timerOut();
    QCOMPARE(shownColour(d), qRgba(10, 200, 13, 255));
    QCOMPARE(shownColour(d, 1), qRgba(100, 100, 100, 128));

    // A control stores into the record; the next tick shows it and the clock
    // runs on.
    d.findChild<QSpinBox*>("color")->setValue(0);
    // The record changes as soon as the control does, while the tick count stays at 1 until the
    // next timerOut().
    QCOMPARE(d.colorLevel, 0);
    QCOMPARE(d.tick(), 1);
    d.timerOut();
    // The same grey as in the tick table: 223 / 3 = 74 for each channel.
    QCOMPARE(shownColour(d), qRgba(74, 74, 74, 255));
    QCOMPARE(d.tick(), 2);
    d.findChild<QCheckBox*>("invert")->setChecked(true);
    QVERIFY(d.invertAll);
    QCOMPARE(d.tick(), 2);

    // A sprite choice, the default button and a template restart the clock.
    d.findChild<QScrollBar*>("sel")->setValue(1);
    QCOMPARE(d.tick(), 0);
    // Moves the count off 0 again; without this tick the next check for 0 would pass even if the
    // button did not restart the clock.
    d.timerOut();
    d.findChild<QPushButton*>("def")->click();
    QCOMPARE(d.tick(), 0);
    // Colour level 0 and the invert flag were still set from above, so this shows that the button
    // clears them.
    QCOMPARE(record(d), defaults);
    d.timerOut();
    // Even an invalid index, which names no template, restarts the clock.
    d.templClick(QModelIndex());
    QCOMPARE(d.tick(), 0);

    // The timer runs at 16 ms.
    const int before = d.tick();
    // Nothing calls timerOut() by hand here, so the count can grow only through the dialog's own
    // timer.
    TQ_TRY_VERIFY(d.tick() > before);
}

void TestPalFX::zoomSteps_data()
{
    // The rows from step 2 upwards follow step - 1, so 9 gives 8; steps 0 and 1 are the fractions
    // below full size.
    QTest::addColumn<int>("step");
    QTest::addColumn<float>("zoom");
    QTest::newRow("0") << 0 << 0.25f;
    QTest::newRow("1") << 1 << 0.5f;
    QTest::newRow("2") << 2 << 1.0f;
    QTest::newRow("3") << 3 << 2.0f;
    QTest::newRow("9") << 9 << 8.0f;
}

void TestPalFX::zoomSteps()
{
    QFETCH(int, step);
    QFETCH(float, zoom);
    Archive a(1);
    PalFXDlg d(nullptr, &a.s, QString());
    auto* slider = d.findChild<QSlider*>("horizontalSlider");
    QCOMPARE(slider->value(), 2);
    // setValue() with the value already held emits no signal, and the slider starts at 2. Step 2
    // therefore goes by way of 5 so that returning to 2 is a real change.
    slider->setValue(step == 2 ? 5 : step);
    slider->setValue(step);
    QCOMPARE(d.preview()->zoom(), zoom);
}

void TestPalFX::insertAccepts()
{
    Archive a(1);
    PalFXDlg d(nullptr, &a.s, QString());
    d.findChild<QSpinBox*>("addG")->setValue(7);
    d.findChild<QPushButton*>("pushButton_2")->click();
    // QDialog::result() is an int, and QCOMPARE wants both sides of one type, hence the cast.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The values can still be read after the dialog has been accepted, which is when a caller
    // needs them.
    QCOMPARE(d.values().add[1], 7);
}

void TestPalFX::templateList()
{
    QTemporaryDir dir;
    for (const char* name : { "notes.txt", "Fire.xml", "a.b.xml", ".h.xml", "a.xml", "a.txt" })
        QVERIFY(writeFile(dir.filePath(name), "<palfx/>"));
    // A folder with a matching name must not be listed. The hidden file .h.xml is missing from the
    // expected names too.
    QDir().mkdir(dir.filePath("sub.xml"));
    QPalFXModel model(nullptr, dir.path());
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.data(model.index(r, 0)).toString();
    // In file-name order: a.b.xml, a.txt, a.xml.
    QCOMPARE(names, QStringList({ "Fire", "a.b", "a", "a", "notes" }));
    QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
    // The five names occupy rows 0 to 4, so row 5 is just past the end and must give an invalid
    // value.
    QVERIFY(!model.data(model.index(5, 0)).isValid());

    // Read once: a file added later is not listed, one removed later is
    // still listed and loads nothing.
    Archive a(1);
    PalFXDlg d(nullptr, &a.s, dir.path());
    QVERIFY(writeFile(dir.filePath("z.xml"), "<palfx><add red=\"5\"/></palfx>"));
    QVERIFY(QFile::remove(dir.filePath("Fire.xml")));
    QCOMPARE(d.findChild<QListView*>("templates")->model()->rowCount(), 5);
    PromptRecorder prompts;
    d.templClick(templateIndex(d, "Fire"));
    QCOMPARE(record(d), defaults);
    QCOMPARE(prompts.count(), 0);

    // A folder that does not exist gives an empty list.
    QPalFXModel missing(nullptr, dir.filePath("none"));
    QCOMPARE(missing.rowCount(), 0);
}

void TestPalFX::templateLoading_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("expected");

    // Before each load addR is 9 and sinR 3, by hand.
    QTest::newRow("mul red only") << QByteArray("<palfx><mul red=\"128\"/></palfx>")
                                  << "9 0 0 128 256 256 3 0 0 1 256 -";
    // A bare invert counts as true, while a value has to be exactly "true": "True" in the next row
    // leaves the box unchecked.
    QTest::newRow("invert without value checks")
        << QByteArray("<palfx><invert/></palfx>") << "9 0 0 256 256 256 3 0 0 1 256 inv";
    QTest::newRow("invert True unchecks") << QByteArray("<palfx><invert value=\"True\"/></palfx>")
                                          << "9 0 0 256 256 256 3 0 0 1 256 -";
    // -999 stops at -256, period 0 at 1 and 1000 at 512. The record must show these limits too, so
    // the raw numbers from the file may not reach it.
    QTest::newRow("clamped by the controls")
        << QByteArray("<palfx><sin red=\"-999\" period=\"0\"/><mul green=\"1000\"/></palfx>")
        << "9 0 0 256 512 256 -256 0 0 1 256 -";
    QTest::newRow("empty and non-numeric read 0") << QByteArray(
        "<palfx><add red=\"\" green=\"x7\" blue=\"12\"/><color value=\"ab\"/></palfx>")
                                                  << "0 0 12 256 256 256 3 0 0 1 0 -";
    // An element writes all its channels, and an add channel it does not name becomes 0. The inner
    // add thus wipes the red 1 set by the outer one, leaving "0 0 4".
    QTest::newRow("every depth, last wins")
        << QByteArray("<palfx><group><add red=\"1\"/><x><add blue=\"4\"/></x></group>"
                      "<color value=\"20\"/><invert value=\"true\"/></palfx>")
        << "0 0 4 256 256 256 3 0 0 1 20 inv";
    QTest::newRow("root in other case loads nothing")
        << QByteArray("<PalFX><add red=\"5\"/></PalFX>") << "9 0 0 256 256 256 3 0 0 1 256 -";
    QTest::newRow("broken before the root is silent")
        << QByteArray("<?xml version=\"1.0\"?><<palfx/>") << "9 0 0 256 256 256 3 0 0 1 256 -";
    // The two bytes in the comment are not valid UTF-8, yet the element after them must load. The
    // sin element names no red, so the 3 set by hand becomes 0.
    QTest::newRow("Shift-JIS comment")
        << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<palfx><!-- \x89\xce -->"
                      "<sin green=\"40\" period=\"30\"/></palfx>")
        << "9 0 0 256 256 256 0 40 0 30 256 -";
}

void TestPalFX::templateLoading()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("T.xml"), xml));
    Archive a(1);
    PalFXDlg d(nullptr, &a.s, dir.path());
    PromptRecorder prompts;
    // The second round repeats the load on the same dialog, so a template must give the same
    // result again after a reset.
    for (int round = 0; round < 2; ++round) {
        d.findChild<QSpinBox*>("addR")->setValue(9);
        d.findChild<QSpinBox*>("sinR")->setValue(3);
        // Clears what the previous round loaded. The hand-set values follow once more because the
        // reset removes them as well.
        d.findChild<QPushButton*>("def")->click();
        d.findChild<QSpinBox*>("addR")->setValue(9);
        d.findChild<QSpinBox*>("sinR")->setValue(3);
        d.templClick(templateIndex(d, "T"));
        QCOMPARE(controls(d), expected);
        QCOMPARE(record(d), expected);
    }
    QCOMPARE(prompts.count(), 0);
}

void TestPalFX::brokenTemplateKeepsWhatCameBefore()
{
    QTemporaryDir dir;
    // The file ends inside the mul tag. The complete add element before it is applied, and mul red
    // stays at 256 instead of becoming 3.
    QVERIFY(writeFile(dir.filePath("Cut.xml"), "<palfx><add red=\"5\"/><mul red=\"3\""));
    QVERIFY(writeFile(dir.filePath("Bad.xml"), "<palfx><color value=\"7\"/></pal>"));
    Archive a(1);
    PalFXDlg d(nullptr, &a.s, dir.path());
    PromptRecorder prompts;
    d.templClick(templateIndex(d, "Cut"));
    QCOMPARE(controls(d), QStringLiteral("5 0 0 256 256 256 0 0 0 1 256 -"));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("XML Error"));
    QVERIFY(prompts.last().text.contains("Cut.xml"));

    // There is no reset in between, and the prompt count runs on from the first file, hence 2
    // below.
    d.templClick(templateIndex(d, "Bad"));
    QCOMPARE(d.colorLevel, 7);
    QCOMPARE(prompts.count(), 2);
}

void TestPalFX::templateNamesItsOwnFile()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("notes.txt"), "<palfx><add red=\"5\"/></palfx>"));
    QVERIFY(writeFile(dir.filePath("Fire.XML"), "<palfx><add red=\"6\"/></palfx>"));
    Archive a(1);
    PalFXDlg d(nullptr, &a.s, dir.path());
    PromptRecorder prompts;
    // "notes" looks for notes.xml, "Fire" for Fire.xml: neither exists.
    d.templClick(templateIndex(d, "notes"));
    d.templClick(templateIndex(d, "Fire"));
    QCOMPARE(record(d), defaults);
    QCOMPARE(prompts.count(), 0);
    // Choosing a template whose file cannot be found leaves the clock at 0.
    QCOMPARE(d.tick(), 0);
}

void TestPalFX::shippedTemplates()
{
    const QString folder = QStringLiteral(TQ_SOURCE_DIR "/data/palFX");
    QPalFXModel model(nullptr, folder);
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.data(model.index(r, 0)).toString();
    QStringList standard { "Blue - Violet - Crimson Burn", "Shock (bluish)",
        "Shock (Black & White)", "Dust - Gray Burn", "Evil (purple)", "Evil (red)", "Fire", "Ice",
        "Red - Blood Burn", "Poison (purple)", "Poison (green)", "Yellow - Orange Burn" };
    // The model lists in file-name order, so the expected names are sorted before the two lists
    // are compared.
    standard.sort();
    QCOMPARE(names, standard);

    Archive a(1);
    PalFXDlg d(nullptr, &a.s, folder);
    PromptRecorder prompts;
    for (const QString& n : names) {
        // Resetting first makes each template count for itself; otherwise values left by the one
        // before could hide a template that loads nothing.
        d.defClicked();
        d.templClick(templateIndex(d, n));
        QVERIFY2(record(d) != defaults, qPrintable(n));
    }
    QCOMPARE(prompts.count(), 0);
}

void TestPalFX::archivesWithNothingToShow()
{
    PromptRecorder prompts;
    {
        // Each case has its own block, so its dialog is gone before the archive under it and
        // before the next case begins.
        QSprites empty(nullptr, QStreamCacheMemory, false, -1);
        PalFXDlg d(nullptr, &empty, QString());
        auto* sel = d.findChild<QScrollBar*>("sel");
        QCOMPARE(sel->maximum(), 0);
        QCOMPARE(d.findChild<QLabel*>("label")->text(), QStringLiteral("0 / 0"));
        QVERIFY(d.preview()->image().isNull());
        d.timerOut();
        // Both positions lie outside an empty archive; the calls must return without touching the
        // record.
        d.selChanged(5);
        d.selChanged(-1);
        QCOMPARE(record(d), defaults);
    }
    {
        // Without an archive the dialog still has to open, tick and show the same label as for an
        // empty one.
        PalFXDlg d(nullptr, nullptr, QString());
        d.timerOut();
        QCOMPARE(d.findChild<QLabel*>("label")->text(), QStringLiteral("0 / 0"));
    }
    {
        // A sprite without image data shows nothing; its neighbour shows.
        Archive a(2);
        // Replaces the image of sprite 0 with a null one. The sprite still counts, so the label
        // reads "1 / 2" although the preview is empty.
        a.s.at(0)->setImage(QImage(), Share, false, Ignore, QSubItem());
        PalFXDlg d(nullptr, &a.s, QString());
        QVERIFY(d.preview()->image().isNull());
        QCOMPARE(d.findChild<QLabel*>("label")->text(), QStringLiteral("1 / 2"));
        d.timerOut();
        d.findChild<QScrollBar*>("sel")->setValue(1);
        d.timerOut();
        // The default colour of Archive, so the preview has recovered from the empty sprite before
        // it.
        QCOMPARE(shownColour(d), qRgba(10, 10, 13, 255));
    }
    QCOMPARE(prompts.count(), 0);
}

// Creates the QApplication that the widgets need. The moc include below has to follow the class,
// because Q_OBJECT is used in a source file.
QTEST_MAIN(TestPalFX)
#include "tst_palfx.moc"
