// The offset viewer: its start over a controller holding two projects, the
// list texts, the resolution table and the dialog size, the scaling of a slot
// from a project's state files, the offset fields against the renderer, the
// flips, and the sample characters.

#include "../mugen/projfixture.h"
#include "app/intf.h"
#include "corpus.h"
#include "dialogs/offsetdlg.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "mugen/anim.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Four actions in file order: 0 with two frames, the second flipped by H, then 200 and 5 with one
// frame each, and 6 with none. The tests select by position in this order, so position 3 is action
// 6. The "Stand" comment line is where the list text "0 - Stand" comes from.
QByteArray airText()
{
    return projfixture::crlf({ "; Stand", "[Begin Action 0]", "9000,0, 0,0, 5", "9000,1, 0,0, 5, H",
        "", "[Begin Action 200]", "9000,0, 0,0, 5", "", "[Begin Action 5]", "9000,0, 0,0, 5", "",
        "[Begin Action 6]" });
}

// The info lines land in [Info] right after the name; empty parts are dropped, so an empty string
// adds nothing. Two state files are named, f.cns and f2.cns, so that a test can set a value in one
// and override it in the other.
QByteArray defText(const QString& name, const QString& info)
{
    QStringList lines { "[Info]", "name = \"" + name + "\"" };
    lines << info.split('|', Qt::SkipEmptyParts);
    lines << QStringList { "", "[Files]", "cmd = f.cmd", "cns = f.cns", "st = f2.cns",
        "sprite = f.sff", "anim = f.air" };
    return projfixture::crlf(lines);
}

// The [Size] group is written even when no size lines are given, so the "no scale" case is a group
// without entries, not a missing group.
QByteArray sizeCns(const QString& size)
{
    QStringList lines { "[Data]", "life = 1000", "", "[Size]" };
    lines << size.split('|', Qt::SkipEmptyParts);
    lines << QStringList { "", "[Statedef 0]", "type = S" };
    return projfixture::crlf(lines);
}

// A character in `dir` named `name`: `info` adds lines to [Info], `size`
// and `size2` fill the [Size] groups of its two state files ("|" between
// lines).
QProject* openCharacter(const QString& dir, const QString& name, const QString& info,
    const QString& size = QString(), const QString& size2 = QString())
{
    projfixture::writeCharacter(dir, defText(name, info));
    // These three files are written after writeCharacter, so their content is what the project
    // finds when it opens.
    projfixture::write(dir + "/f.air", airText());
    projfixture::write(dir + "/f.cns", sizeCns(size));
    projfixture::write(dir + "/f2.cns", sizeCns(size2));
    auto* p = new QProject;
    // A project that does not open is deleted and reported as null, which the tests check before
    // going on. Otherwise the caller owns it and normally passes it to a Controller, whose
    // destructor frees it.
    if (!p->open(dir + "/f.def", 0, false, false)) {
        delete p;
        return nullptr;
    }
    return p;
}

// A controller holding the given projects, `current` at its position.
struct Controller {
    // In the tests the Controller is declared before the dialog, so the dialog is destroyed first,
    // while the controller and the projects still exist.
    std::unique_ptr<QMainWindow> window;
    QInterface* ctrl = nullptr;
    QList<QProject*> projects;

    Controller(const QString& dir, const QList<QProject*>& list, int current)
        : projects(list)
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        for (const char* title : { "Project", "Edit", "View", "Tools", "Help" })
            window->menuBar()->addMenu(QString::fromLatin1(title));
        auto* dock = new QDockWidget(window.get());
        auto* view = new QListView(dock);
        dock->setWidget(view);
        ctrl = new QInterface(window.get(), dock, view, dir);
        // value() gives null for a position outside the list, so an empty list or a bad index
        // means no current project.
        ctrl->setProjectsForTest(projects, projects.value(current));
    }
    ~Controller()
    {
        // Order matters: the controller lets go of the projects, then it is deleted, then its
        // window with the dock and the list, and the projects go last, so none of these outlives a
        // project it was given.
        ctrl->setProjectsForTest({}, nullptr);
        delete ctrl;
        window.reset();
        qDeleteAll(projects);
    }
};

// A box without entries gives an empty list, while a box with one blank entry gives a list holding
// one empty string; withoutController() relies on the difference.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Finds a field by object name and type. The result is null if either does not match, and most
// callers use it unchecked, so the names here must follow the dialog's.
template<class T> T* child(OffsetDlg& d, const char* name)
{
    return d.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class TestOffsetDlg : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    int fixtureNo = 0;
    // The counter is raised first, giving c1, c2 and so on, so that two characters in one test do
    // not overwrite each other's files.
    QString nextDir() { return tmp.path() + QStringLiteral("/c%1").arg(++fixtureNo); }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    // Runs before each test function and each data row, so no configuration set elsewhere reaches
    // the dialogs.
    void init()
    {
        QSprites::init();
        configMan = nullptr;
    }

    void opensOnBothProjects();
    void resolutionTable_data();
    void resolutionTable();
    void dialogSize_data();
    void dialogSize();
    void slotScale_data();
    void slotScale();
    void secondSlotTakesTheOwnVersionFlag();
    void offsetFieldsAndRenderer();
    void dragShowsTheOffset();
    void flipsStartFromTheStoredFrame();
    void choicesRefillTheLists();
    void withoutController();
    void sampleCharacter();
};

void TestOffsetDlg::opensOnBothProjects()
{
    PromptRecorder prompts;
    QProject* a = openCharacter(nextDir(), "Alpha", "localcoord = 320,240");
    QProject* b = openCharacter(nextDir(), "Beta", "localcoord = 320,240");
    QVERIFY(a && b);
    // The controller's current project is Alpha while the dialog is opened on Beta. The checks
    // below show that both slots follow the project passed to the dialog, not the controller's
    // current one.
    Controller c(tmp.path(), { a, b }, 0);
    OffsetDlg d(nullptr, b);

    QCOMPARE(d.windowTitle(), QStringLiteral("Offset viewer"));
    QCOMPARE(items(child<QComboBox>(d, "anim1")), QStringList({ "0 - Stand", "200", "5", "6" }));
    QCOMPARE(child<QComboBox>(d, "anim1")->currentIndex(), 0);
    QCOMPARE(items(child<QComboBox>(d, "frame1")), QStringList({ "0", "1" }));
    QCOMPARE(child<QComboBox>(d, "frame1")->currentIndex(), 0);
    // The dialog starts on row 1, 640x480, whose cross position is 256, 400 in the table of
    // resolutionTable_data.
    QCOMPARE(child<QComboBox>(d, "res")->currentIndex(), 1);
    QCOMPARE(d.renderer().crossPos(), QPoint(256, 400));
    QCOMPARE(child<QDoubleSpinBox>(d, "xoff")->value(), 100.0);
    QCOMPARE(child<QDoubleSpinBox>(d, "yoff")->value(), 0.0);
    QCOMPARE(d.renderer().offset(), QPointF(100, 0));
    QVERIFY(child<QCheckBox>(d, "fliph")->isChecked());
    QVERIFY(!child<QCheckBox>(d, "flipv")->isChecked());

    QCOMPARE(items(child<QComboBox>(d, "projs")), QStringList({ "Alpha", "Beta" }));
    QCOMPARE(child<QComboBox>(d, "projs")->currentIndex(), 1);
    QCOMPARE(d.secondProject(), b);
    QCOMPARE(items(child<QComboBox>(d, "anim2")), QStringList({ "0 - Stand", "200", "5", "6" }));
    QCOMPARE(d.renderer().getAnim(0), b->animations()->at(0));
    QCOMPARE(d.renderer().getAnim(1), b->animations()->at(0));
    QCOMPARE(d.renderer().getFrame(1), b->animations()->at(0)->frameAt(0));
    // In the flip value 2 stands for horizontal and 1 for vertical. Slot 1 starts with fliph
    // checked and so has 2; the check boxes do not touch slot 0.
    QCOMPARE(d.renderer().drawRecord(1).flip, 2u);
    QCOMPARE(d.renderer().drawRecord(0).flip, 0u);
    QVERIFY(!d.renderer().drawRecord(0).image.isNull());
    QCOMPARE(prompts.count(), 0);
}

void TestOffsetDlg::resolutionTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("cross");
    QTest::addColumn<QSize>("game");
    QTest::newRow("320x240") << 0 << QPoint(128, 200) << QSize(320, 240);
    QTest::newRow("640x480") << 1 << QPoint(256, 400) << QSize(640, 480);
    QTest::newRow("800x600") << 2 << QPoint(320, 500) << QSize(800, 600);
    QTest::newRow("1024x768") << 3 << QPoint(408, 640) << QSize(1024, 768);
    QTest::newRow("1280x720") << 4 << QPoint(512, 600) << QSize(1280, 720);
    QTest::newRow("1920x1080") << 5 << QPoint(768, 900) << QSize(1920, 1080);
}

void TestOffsetDlg::resolutionTable()
{
    QFETCH(int, index);
    QFETCH(QPoint, cross);
    QFETCH(QSize, game);
    QProject* a = openCharacter(nextDir(), "Alpha", "localcoord = 320,240");
    QVERIFY(a);
    Controller c(tmp.path(), { a }, 0);
    OffsetDlg d(nullptr, a);
    // Goes to another row first where needed, since choosing the row that is already current
    // signals no change. The dialog starts on row 1, so index 1 is reached by way of row 0, and
    // for the other rows this line changes nothing.
    child<QComboBox>(d, "res")->setCurrentIndex(index == 1 ? 0 : 1);
    child<QComboBox>(d, "res")->setCurrentIndex(index);
    QCOMPARE(child<QComboBox>(d, "res")->currentText(),
        QStringLiteral("%1x%2").arg(game.width()).arg(game.height()));
    QCOMPARE(d.renderer().crossPos(), cross);
    // Slot 0's scale follows the game height over the localcoord height.
    QCOMPARE(d.renderer().drawRecord(0).scaleY, float(game.height()) / 240.0f);
    const QOffsetResolution& r = offsetResolution(index);
    QCOMPARE(QSize(r.width, r.height), game);
    // The dialog is 80 higher than the game picture: 768 gives 848, which dialogSize_data expects
    // for the 1024x768 row.
    QCOMPARE(r.dialogHeight, game.height() + 80);
}

void TestOffsetDlg::dialogSize_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QSize>("expected");
    // Width is capped at the desktop's less 50 and height at the desktop's less 150. Here 1920
    // becomes 1280 - 50 = 1230, and 1080 + 80 = 1160 becomes 1024 - 150 = 874.
    QTest::newRow("1920x1080 on 1280x1024") << 5 << QSize(1280, 1024) << QSize(1230, 874);
    QTest::newRow("1024x768 on 1280x1024") << 3 << QSize(1280, 1024) << QSize(1024, 848);
    QTest::newRow("640x480 on 1280x1024") << 1 << QSize(1280, 1024) << QSize(640, 560);
    // An index outside the table falls back to row 0: 320 wide and 240 + 80 = 320 high.
    QTest::newRow("index 7 is row 0") << 7 << QSize(1280, 1024) << QSize(320, 320);
    QTest::newRow("index -1 is row 0") << -1 << QSize(1280, 1024) << QSize(320, 320);
    // Both limits apply on a small desktop: 600 - 50 = 550 and 500 - 150 = 350.
    QTest::newRow("640x480 on 600x500") << 1 << QSize(600, 500) << QSize(550, 350);
}

void TestOffsetDlg::dialogSize()
{
    QFETCH(int, index);
    QFETCH(QSize, desktop);
    QFETCH(QSize, expected);
    QCOMPARE(offsetDialogSize(index, desktop), expected);
}

// Expected scales at the starting resolution of 640x480: the game height over the localcoord
// height, times xscale or yscale, times 0.75 when the project has the mugenversion line. With
// localcoord 320,240 the base is 480 / 240 = 2.
void TestOffsetDlg::slotScale_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("size2");
    QTest::addColumn<float>("scaleX");
    QTest::addColumn<float>("scaleY");

    const QString lc = QStringLiteral("localcoord = 320,240");
    QTest::newRow("no scale") << lc << ""
                              << "" << 2.0f << 2.0f;
    QTest::newRow("xscale .5, second file without") << lc << "xscale = .5"
                                                    << "" << 1.0f << 2.0f;
    // Across 2 * 0.5 * 0.75 = 0.75, and down, with no yscale, 2 * 0.75 = 1.5.
    QTest::newRow("xscale .5 with mugenversion") << lc + "|mugenversion = 1.0"
                                                 << "xscale = .5"
                                                 << "" << 0.75f << 1.5f;
    // Each key is settled by itself. The second file replaces yscale 2 with 1.5, giving 2 * 1.5 =
    // 3, but has no xscale, so .5 from the first file stays and gives 1.
    QTest::newRow("the last file that has it wins") << lc << "xscale = .5|yscale = 2"
                                                    << "yscale = 1.5" << 1.0f << 3.0f;
    // The key without a value in the second file does not reset the scale: .25 from the first file
    // holds and 2 * .25 = 0.5.
    QTest::newRow("an empty value leaves it") << lc << "yscale = .25"
                                              << "yscale =" << 2.0f << 0.5f;
    // Text that is no number counts as 0, not as the default 1, so the slot's width scale becomes
    // 0 while the height scale keeps 2.
    QTest::newRow("not a number is 0") << lc << "xscale = big"
                                       << "" << 0.0f << 2.0f;
    QTest::newRow("no localcoord is 320x240") << ""
                                              << ""
                                              << "" << 2.0f << 2.0f;
    // The localcoord height is a divisor, so a zero has to be replaced; the result equals that of
    // a missing localcoord.
    QTest::newRow("localcoord 0,0 is 320x240") << "localcoord = 0,0"
                                               << ""
                                               << "" << 2.0f << 2.0f;
    // The game height matches the localcoord height here, 480 / 480, so the base scale is 1.
    QTest::newRow("localcoord 640,480") << "localcoord = 640,480"
                                        << ""
                                        << "" << 1.0f << 1.0f;
    QTest::newRow("case aside") << lc << "XScale = .5"
                                << "" << 1.0f << 2.0f;
}

void TestOffsetDlg::slotScale()
{
    QFETCH(QString, info);
    QFETCH(QString, size);
    QFETCH(QString, size2);
    QFETCH(float, scaleX);
    QFETCH(float, scaleY);
    PromptRecorder prompts;
    QProject* a = openCharacter(nextDir(), "Alpha", info, size, size2);
    QVERIFY(a);
    Controller c(tmp.path(), { a }, 0);
    OffsetDlg d(nullptr, a);
    QCOMPARE(d.renderer().drawRecord(0).scaleX, scaleX);
    QCOMPARE(d.renderer().drawRecord(0).scaleY, scaleY);
    // One project: slot 1 shows the same one, scaled alike.
    QCOMPARE(d.renderer().drawRecord(1).scaleX, scaleX);
    QCOMPARE(d.renderer().drawRecord(1).scaleY, scaleY);
}

void TestOffsetDlg::secondSlotTakesTheOwnVersionFlag()
{
    PromptRecorder prompts;
    QProject* a = openCharacter(nextDir(), "Alpha", "localcoord = 320,240|mugenversion = 1.0");
    QProject* b = openCharacter(nextDir(), "Beta", "localcoord = 640,480", "xscale = .5");
    QVERIFY(a && b);
    Controller c(tmp.path(), { a, b }, 0);
    OffsetDlg d(nullptr, a);
    QCOMPARE(d.secondProject(), a);
    // 480 / 240 = 2 for Alpha, times 0.75 for its version flag.
    QCOMPARE(d.renderer().drawRecord(0).scaleY, 1.5f);
    child<QComboBox>(d, "projs")->setCurrentIndex(1);
    QCOMPARE(d.secondProject(), b);
    QCOMPARE(d.renderer().getAnim(1), b->animations()->at(0));
    // 360 / 480 with the own project's flag, halved across.
    QCOMPARE(d.renderer().drawRecord(1).scaleX, 0.375f);
    QCOMPARE(d.renderer().drawRecord(1).scaleY, 0.75f);
    QCOMPARE(d.renderer().localScale(), 0.75f);
    // A new resolution scales slot 1 after slot 0: the offset counts in the
    // second project's units.
    child<QComboBox>(d, "res")->setCurrentIndex(3);
    // At 1024x768 slot 0 gets 768 / 240 * 0.75 = 2.4, and slot 1 gets 768 / 480 * 0.75 = 1.2. If
    // slot 0 were scaled last, localScale would end at 2.4.
    QCOMPARE(d.renderer().drawRecord(0).scaleY, 2.4f);
    QCOMPARE(d.renderer().localScale(), 1.2f);
}

void TestOffsetDlg::offsetFieldsAndRenderer()
{
    QProject* a = openCharacter(nextDir(), "Alpha", "localcoord = 320,240");
    QVERIFY(a);
    Controller c(tmp.path(), { a }, 0);
    OffsetDlg d(nullptr, a);
    auto* x = child<QDoubleSpinBox>(d, "xoff");
    auto* y = child<QDoubleSpinBox>(d, "yoff");
    QCOMPARE(x->decimals(), 3);
    QCOMPARE(x->minimum(), -65535.0);
    QCOMPARE(y->maximum(), 65535.0);

    x->setValue(12.5);
    QCOMPARE(d.renderer().offset(), QPointF(12.5, 0));
    y->setValue(-3.25);
    QCOMPARE(d.renderer().offset(), QPointF(12.5, -3.25));
    // The spin box clamps 99999 to its maximum, and the clamped value is what reaches the
    // renderer.
    x->setValue(99999);
    QCOMPARE(d.renderer().offset(), QPointF(65535, -3.25));

    // A reported offset fills the fields without going back.
    emit d.renderer().offsetChanged(QPointF(7.125, 8));
    QCOMPARE(x->value(), 7.125);
    QCOMPARE(y->value(), 8.0);
    // Still the offset set through the fields above; 7.125 and 8 here would mean that filling the
    // fields had written back to the renderer.
    QCOMPARE(d.renderer().offset(), QPointF(65535, -3.25));
}

void TestOffsetDlg::dragShowsTheOffset()
{
    QProject* a = openCharacter(nextDir(), "Alpha", "localcoord = 320,240|mugenversion = 1.0");
    QVERIFY(a);
    Controller c(tmp.path(), { a }, 0);
    OffsetDlg d(nullptr, a);
    d.show();
    // The view has to be on screen before its cross is located and the mouse events are sent.
    QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
    QCOMPARE(d.renderer().localScale(), 1.5f);
    d.renderer().updatePos();
    const QRect cross = d.renderer().drawRecord(1).crossRect;
    QVERIFY(!cross.isEmpty());
    const QPoint from = cross.center();
    // Confirms that the press will land on slot 1's cross, so that a wrong offset below cannot
    // come from a missed grab.
    QCOMPARE(d.renderer().hitTest(from), int(QOffCross1));
    QTest::mousePress(d.view(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(d.view(), from + QPoint(1, 0));
    QTest::mouseRelease(d.view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(1, 0));
    // One pixel of drag is divided by the local scale: 1 / 1.5 = 0.6667, added to the starting 100
    // and rounded to the field's three decimals.
    QCOMPARE(child<QDoubleSpinBox>(d, "xoff")->value(), 100.667);
    QCOMPARE(child<QDoubleSpinBox>(d, "yoff")->value(), 0.0);
    // The renderer keeps its own, unrounded offset.
    QVERIFY(qAbs(d.renderer().offset().x() - (100 + 1 / 1.5)) < 1e-4);
}

void TestOffsetDlg::flipsStartFromTheStoredFrame()
{
    QProject* a = openCharacter(nextDir(), "Alpha", "localcoord = 320,240");
    QVERIFY(a);
    Controller c(tmp.path(), { a }, 0);
    OffsetDlg d(nullptr, a);
    auto* fliph = child<QCheckBox>(d, "fliph");
    auto* flipv = child<QCheckBox>(d, "flipv");
    // The check boxes set bits, horizontal 2 and vertical 1. The steps below go from 2 to 0 with
    // both off, to 1 with flipv alone, and to 3 with both on.
    QCOMPARE(d.renderer().drawRecord(1).flip, 2u);
    fliph->setChecked(false);
    QCOMPARE(d.renderer().drawRecord(1).flip, 0u);
    flipv->setChecked(true);
    QCOMPARE(d.renderer().drawRecord(1).flip, 1u);
    fliph->setChecked(true);
    QCOMPARE(d.renderer().drawRecord(1).flip, 3u);
    // Frame 1 of action 0 is stored mirrored horizontally: the check boxes
    // mirror it on top of that.
    child<QComboBox>(d, "frame2")->setCurrentIndex(1);
    QCOMPARE(d.renderer().getFrame(1), a->animations()->at(0)->frameAt(1));
    // The stored H flip is 2 and both boxes are checked, which is 3. Horizontal twice cancels out,
    // 2 xor 3 = 1, leaving the vertical flip.
    QCOMPARE(d.renderer().drawRecord(1).flip, 1u);
    fliph->setChecked(false);
    // With fliph off the boxes give 1, and 2 xor 1 = 3: the stored flip shows again next to the
    // vertical one.
    QCOMPARE(d.renderer().drawRecord(1).flip, 3u);
    QCOMPARE(d.renderer().drawRecord(0).flip, 0u);
}

void TestOffsetDlg::choicesRefillTheLists()
{
    QProject* a = openCharacter(nextDir(), "Alpha", "localcoord = 320,240");
    QVERIFY(a);
    Controller c(tmp.path(), { a }, 0);
    OffsetDlg d(nullptr, a);
    auto* anim1 = child<QComboBox>(d, "anim1");
    auto* frame1 = child<QComboBox>(d, "frame1");
    // Position 1 is action 200, whose single frame has to replace the two entries left from action
    // 0.
    anim1->setCurrentIndex(1);
    QCOMPARE(d.renderer().getAnim(0), a->animations()->at(1));
    QCOMPARE(items(frame1), QStringList({ "0" }));
    // An animation without frames leaves an empty list and an empty slot.
    anim1->setCurrentIndex(3);
    QCOMPARE(frame1->count(), 0);
    QVERIFY(d.renderer().drawRecord(0).image.isNull());
    auto* anim2 = child<QComboBox>(d, "anim2");
    anim2->setCurrentIndex(1);
    QCOMPARE(d.renderer().getAnim(1), a->animations()->at(1));
    QCOMPARE(items(child<QComboBox>(d, "frame2")), QStringList({ "0" }));
}

void TestOffsetDlg::withoutController()
{
    // Not reached from the program, but nothing may fail: no controller and
    // a project without animations.
    QVERIFY(!intf);
    // A default project has no animations and no name, which leaves the animation list empty but
    // still puts one blank entry in the project list.
    QProject empty;
    OffsetDlg d(nullptr, &empty);
    QCOMPARE(child<QComboBox>(d, "anim1")->count(), 0);
    QCOMPARE(items(child<QComboBox>(d, "projs")), QStringList({ QString() }));
    QCOMPARE(d.secondProject(), &empty);
    QVERIFY(d.renderer().drawRecord(0).image.isNull());
    QVERIFY(d.renderer().drawRecord(1).image.isNull());
    // No result is compared here: toggling a flip while slot 1 has no frame just has to return
    // normally.
    child<QCheckBox>(d, "flipv")->setChecked(true);
    // Even a null project must construct, and it comes back as a null second project.
    OffsetDlg none(nullptr, nullptr);
    QCOMPARE(none.secondProject(), nullptr);
}

void TestOffsetDlg::sampleCharacter()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    PromptRecorder prompts;
    QTemporaryDir copy;
    // Not deleted here; once open has succeeded the Controller below takes it over and frees it.
    auto* p = new QProject;
    QVERIFY(p->open(corpusPath("mugen11a/chars/kfm/kfm.def"), 0, false, false));
    Controller c(tmp.path(), { p }, 0);
    OffsetDlg d(nullptr, p);
    auto* anim1 = child<QComboBox>(d, "anim1");
    auto* frame1 = child<QComboBox>(d, "frame1");
    auto* anim2 = child<QComboBox>(d, "anim2");
    auto* frame2 = child<QComboBox>(d, "frame2");
    QCOMPARE(anim1->count(), int(p->animations()->count()));
    QVERIFY(anim1->count() > 50);
    QCOMPARE(anim1->itemText(0), animationListText(p->animations()->at(0)));
    int shown = 0;
    for (int i = 0; i < anim1->count(); ++i) {
        // Both slots walk through the same animations and frames, so each slot is refilled from
        // each list position of a full character.
        anim1->setCurrentIndex(i);
        anim2->setCurrentIndex(i);
        // The frame list is compared right after the choice, since it has to be rebuilt for the
        // new animation before its entries are selected below.
        QCOMPARE(uint(frame1->count()), p->animations()->at(uint(i))->frameCount());
        for (int f = 0; f < frame1->count(); ++f) {
            frame1->setCurrentIndex(f);
            frame2->setCurrentIndex(f);
            shown += d.renderer().drawRecord(0).image.isNull() ? 0 : 1;
        }
    }
    // Comparing list lengths would also pass if no sprite were ever drawn, so a minimum number of
    // frames with an image is required as well.
    QVERIFY(shown > 100);
    QCOMPARE(prompts.count(), 0);
}

QTEST_MAIN(TestOffsetDlg)
#include "tst_offsetdlg.moc"
