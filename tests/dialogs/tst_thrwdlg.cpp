// The throw creator: its default animations, the binds made for the thrown
// animation and replaced by each choice, the frame display for every way the
// slider moves, the bind fields and drags in the preview, the resolution list
// and the dialog size, a project without animations or with a frameless one,
// the record it hands back, and the sample character.

#include "../mugen/projfixture.h"
#include "corpus.h"
#include "dialogs/statetools.h"
#include "dialogs/thrwdlg.h"
#include "foundation/txtutils.h"
#include "modalanswer.h"
#include "mugen/anim.h"
#include "mugen/proj.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Action 5 has no frames; 800, 810 and 820 have 2, 3 and 5.
QByteArray throwAir()
{
    // The file order is the order of the project's animations and of the dialog's lists: position
    // 0 is action 0, 1 is 5, 2 is 800, 3 is 810 and 4 is 820. The tests select and compare by
    // these positions, so an action added in the middle shifts them. The "; Grab" line gives 800
    // its label, "800 - Grab".
    return projfixture::crlf({ "[Begin Action 0]", "9000,0, 0,0, 5", "9000,1, 0,0, 5", "",
        "[Begin Action 5]", "", "; Grab", "[Begin Action 800]", "9000,0, 0,0, 5", "9000,1, 0,0, 5",
        "", "[Begin Action 810]", "9000,0, 0,0, 5", "9000,1, 0,0, 5", "9000,0, 0,0, 5", "",
        "[Begin Action 820]", "9000,0, 0,0, 5", "9000,1, 0,0, 5", "9000,0, 0,0, 5",
        "9000,1, 0,0, 5", "9000,0, 0,0, 5" });
}

// No 820 nor 810: the thrown and throwing lists fall back on the first.
QByteArray plainAir()
{
    // Position 0 has two frames and position 1 has five, so choosing position 1 as the thrown
    // animation makes it longer than the thrower's.
    return projfixture::crlf({ "[Begin Action 0]", "9000,0, 0,0, 5", "9000,1, 0,0, 5", "",
        "[Begin Action 200]", "9000,0, 0,0, 5", "9000,1, 0,0, 5", "9000,0, 0,0, 5",
        "9000,1, 0,0, 5", "9000,0, 0,0, 5" });
}

// Writes a character into dir and opens it, or returns null when the project does not open; the
// callers check that first. The dialogs get a bare pointer to the project, so the tests declare
// the project before the dialog, which is then destroyed first.
std::unique_ptr<QProject> openCharacter(const QString& dir, const QByteArray& air)
{
    // The animations are written after the character, so f.air holds the given bytes when the
    // project is opened.
    projfixture::writeCharacter(dir);
    projfixture::write(dir + "/f.air", air);
    auto p = std::make_unique<QProject>();
    if (!p->open(dir + "/f.def", 0, false, false))
        return nullptr;
    return p;
}

// Finds a widget by object name and type together. The result is null when either does not match,
// and the tests use it unchecked, so a widget renamed in the dialog must be renamed here as well.
template<class T> T* child(QWidget& d, const char* name)
{
    return d.findChild<T*>(QString::fromLatin1(name));
}

// Turns binds into short texts, so that a whole list is compared in one step and a failure shows
// readable values. Doubles are written in their shortest form: 40.5, -12.25 and priority -3 give
// "40.5,-12.25,-3", and 75.0 gives "75".
QStringList bindTexts(const QList<Bind>& binds)
{
    QStringList out;
    for (const Bind& b : binds)
        out << QStringLiteral("%1,%2,%3").arg(b.x).arg(b.y).arg(b.sprPriority);
    return out;
}

// The texts of binds nobody has edited: a thrown animation with count frames starts with count
// binds at x 75, y 0 and priority 0.
QStringList freshBinds(int count)
{
    return QStringList(count, QStringLiteral("75,0,0"));
}

// The fields of the bind shown, as bindTexts writes a bind.
QString fieldsText(QWidget& d)
{
    // The order x, y, priority must stay that of bindTexts, as the tests compare both with the
    // same kind of text.
    return QStringLiteral("%1,%2,%3")
        .arg(child<QDoubleSpinBox>(d, "bindX")->value())
        .arg(child<QDoubleSpinBox>(d, "bindY")->value())
        .arg(child<QSpinBox>(d, "bindPriority")->value());
}

} // namespace

// Drives the dialog through its child widgets, its bind list and its renderer, where slot 0 is the
// thrower and slot 1 the thrown animation. Most tests follow one path: the slider picks a frame,
// the fields or a drag change the bind of that frame, and the renderer's offset, the fields and
// bindList are compared. Tests that write a character do so in a directory of their own, so edits
// in one do not reach another.
class TestThrwDlg : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    int fixtureNo = 0;
    // Counts up before use, giving c1, c2 and so on below the temporary directory. This makes the
    // name only; the directory itself is left to the code that writes the character.
    QString nextDir() { return tmp.path() + QStringLiteral("/c%1").arg(++fixtureNo); }

private slots:
    // Qt Test runs this before the first test, and a failed check here keeps the others from
    // running. Codecs, documents and sprites are set up here because the tests open projects that
    // build on them.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        QSprites::init();
    }
    // Runs once after the last test and releases what initDocuments set up.
    void cleanupTestCase() { releaseDocuments(); }

    void opensOnTheThrowAnimations();
    void withoutThrowAnimations();
    void thrownChoiceReplacesTheBinds();
    void fieldsEditTheShownBind();
    void sliderKeysShowTheBindTheyEdit();
    void dragChangesOneBind();
    void dialogSize_data();
    void dialogSize();
    void eachShowingSelects640x480();
    void framelessThrownAnimation();
    void projectWithoutAnimations();
    void recordCarriesTheFields();
    void insertAndClose();
    void sampleCharacter();
};

void TestThrwDlg::opensOnTheThrowAnimations()
{
    // Created before the project is opened, so the count of 0 at the end covers the opening as
    // well as the dialog.
    PromptRecorder prompts;
    auto p = openCharacter(nextDir(), throwAir());
    QVERIFY(p);
    ThrwDlg d(nullptr, p.get());
    QCOMPARE(d.windowTitle(), QStringLiteral("Throw Creator"));
    // This is the size before the first showing; eachShowingSelects640x480 covers what a showing
    // makes of it.
    QCOMPARE(d.size(), QSize(320, 240));
    auto* p2 = child<QComboBox>(d, "p2Anim");
    QCOMPARE(p2->count(), 5);
    QCOMPARE(p2->itemText(2), QStringLiteral("800 - Grab"));
    QCOMPARE(child<QComboBox>(d, "p1AnimStart")->currentText(), QStringLiteral("800 - Grab"));
    // The three defaults are picked by action number: 800 to start, 810 for the thrower and 820
    // for the thrown one, wherever these stand in the list.
    QCOMPARE(child<QComboBox>(d, "p1Anim")->currentText(), QStringLiteral("810"));
    QCOMPARE(p2->currentText(), QStringLiteral("820"));
    // The slider holds a frame index from 0, so the five frames of 820 give a maximum of 4 and
    // five binds.
    QCOMPARE(child<QSlider>(d, "horizontalSlider")->maximum(), 4);
    QCOMPARE(bindTexts(d.bindList()), freshBinds(5));
    QCOMPARE(fieldsText(d), QStringLiteral("75,0,0"));

    // Frame 0 of both, the thrown one mirrored, placed at the bind.
    QCOMPARE(d.renderer().getAnim(0), p->animations()->at(3));
    QCOMPARE(d.renderer().getAnim(1), p->animations()->at(4));
    QCOMPARE(d.renderer().getFrame(0), p->animations()->at(3)->frameAt(0));
    QCOMPARE(d.renderer().getFrame(1), p->animations()->at(4)->frameAt(0));
    QCOMPARE(d.renderer().drawRecord(1).flip, 2u);
    QCOMPARE(d.renderer().drawRecord(0).flip, 0u);
    QCOMPARE(d.renderer().offset(), QPointF(75, 0));

    // A throw's numbers and velocities fit the fields.
    QCOMPARE(child<QSpinBox>(d, "p1SDef")->maximum(), 2147483647);
    QVERIFY(child<QSpinBox>(d, "xVel")->minimum() < 0);
    QVERIFY(child<QSpinBox>(d, "yVel")->minimum() < 0);
    QVERIFY(child<QSpinBox>(d, "bindPriority")->minimum() < 0);
    QCOMPARE(child<QDoubleSpinBox>(d, "bindX")->decimals(), 3);
    QCOMPARE(child<QDoubleSpinBox>(d, "bindY")->minimum(), -1000.0);
    QCOMPARE(prompts.count(), 0);
}

void TestThrwDlg::withoutThrowAnimations()
{
    auto p = openCharacter(nextDir(), plainAir());
    QVERIFY(p);
    ThrwDlg d(nullptr, p.get());
    // With none of the three default numbers present, each list stands on position 0. Thrower and
    // thrown are then the same action 0, whose two frames give two binds.
    QCOMPARE(child<QComboBox>(d, "p2Anim")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(d, "p1Anim")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(d, "p1AnimStart")->currentIndex(), 0);
    QCOMPARE(d.bindList().size(), 2);

    // A thrower shorter than the thrown animation holds its last frame.
    child<QComboBox>(d, "p2Anim")->setCurrentIndex(1);
    QCOMPARE(child<QSlider>(d, "horizontalSlider")->maximum(), 4);
    // Action 200 has a frame 3, but action 0 ends at frame 1. Slot 0 must therefore stay on frame
    // 1 while slot 1 goes on to frame 3; using the slider value for both would read past the
    // thrower's frames.
    child<QSlider>(d, "horizontalSlider")->setValue(3);
    QCOMPARE(d.renderer().getFrame(0), p->animations()->at(0)->frameAt(1));
    QCOMPARE(d.renderer().getFrame(1), p->animations()->at(1)->frameAt(3));
    QCOMPARE(d.renderer().drawRecord(1).flip, 2u);
}

void TestThrwDlg::thrownChoiceReplacesTheBinds()
{
    auto p = openCharacter(nextDir(), throwAir());
    QVERIFY(p);
    ThrwDlg d(nullptr, p.get());
    auto* slider = child<QSlider>(d, "horizontalSlider");
    auto* p2 = child<QComboBox>(d, "p2Anim");
    // Starts on the last frame with an edited bind, so that the shorter animation chosen next has
    // to move the slider and also drop the edit.
    slider->setValue(4);
    child<QDoubleSpinBox>(d, "bindX")->setValue(12);
    QCOMPARE(d.bindList().at(4).x, 12.0);

    p2->setCurrentIndex(3); // 810, three frames: the slider comes back inside
    QCOMPARE(slider->maximum(), 2);
    QCOMPARE(slider->value(), 2);
    QCOMPARE(bindTexts(d.bindList()), freshBinds(3));
    // The preview must follow the new position as well: the maximum fell from 4 to 2, so the frame
    // shown is 2 of 810, not the old 4 of 820.
    QCOMPARE(d.renderer().getFrame(1), p->animations()->at(3)->frameAt(2));
    QCOMPARE(fieldsText(d), QStringLiteral("75,0,0"));

    // The 12 typed earlier does not return, since edits are not remembered per animation.
    p2->setCurrentIndex(4); // back to 820: fresh binds again
    QCOMPARE(slider->maximum(), 4);
    QCOMPARE(bindTexts(d.bindList()), freshBinds(5));
}

void TestThrwDlg::fieldsEditTheShownBind()
{
    auto p = openCharacter(nextDir(), throwAir());
    QVERIFY(p);
    ThrwDlg d(nullptr, p.get());
    auto* slider = child<QSlider>(d, "horizontalSlider");
    // Frame 2 has neighbours on both sides, so an edit that lands on the wrong bind shows up in
    // the comparison of the whole list.
    slider->setValue(2);
    child<QDoubleSpinBox>(d, "bindX")->setValue(40.5);
    QCOMPARE(d.renderer().offset(), QPointF(40.5, 0));
    child<QDoubleSpinBox>(d, "bindY")->setValue(-12.25);
    QCOMPARE(d.renderer().offset(), QPointF(40.5, -12.25));
    // The priority goes to the record only.
    d.renderer().setOffset(1, 1);
    // The offset was set to 1,1 by hand just before. If the priority field also placed the preview
    // from the bind, the offset would go back to 40.5,-12.25.
    child<QSpinBox>(d, "bindPriority")->setValue(-3);
    QCOMPARE(d.renderer().offset(), QPointF(1, 1));
    QStringList expected = freshBinds(5);
    expected[2] = QStringLiteral("40.5,-12.25,-3");
    QCOMPARE(bindTexts(d.bindList()), expected);
    // Typed values stop at the fields' range.
    child<QDoubleSpinBox>(d, "bindX")->setValue(5000);
    // bindX ends at 1000, so the 5000 reaches the bind as 1000.
    QCOMPARE(d.bindList().at(2).x, 1000.0);

    // Back at frame 2 the fields show what was typed there.
    slider->setValue(0);
    // Moving the slider loads other values into the fields. That loading must not count as typing:
    // if it were written to the bind just left, the return to frame 2 would show 75 instead of
    // 1000.
    QCOMPARE(fieldsText(d), QStringLiteral("75,0,0"));
    QCOMPARE(d.renderer().offset(), QPointF(75, 0));
    slider->setValue(2);
    QCOMPARE(fieldsText(d), QStringLiteral("1000,-12.25,-3"));
    QCOMPARE(d.renderer().offset(), QPointF(1000, -12.25));
}

// Keys move the slider without sliderMoved: the preview and the fields still
// follow, so an edit goes to the bind shown.
void TestThrwDlg::sliderKeysShowTheBindTheyEdit()
{
    auto p = openCharacter(nextDir(), throwAir());
    QVERIFY(p);
    ThrwDlg d(nullptr, p.get());
    auto* slider = child<QSlider>(d, "horizontalSlider");
    // Gives bind 1 a value unlike the others and goes back to 0, so one press of the right key
    // must bring up the 20.
    slider->setValue(1);
    child<QDoubleSpinBox>(d, "bindX")->setValue(20);
    slider->setValue(0);
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), 1);
    QCOMPARE(fieldsText(d), QStringLiteral("20,0,0"));
    QCOMPARE(d.renderer().getFrame(1), p->animations()->at(4)->frameAt(1));
    // End jumps over frames 2 and 3 to the maximum, which also takes the thrown animation beyond
    // the thrower's last frame.
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(slider->value(), 4);
    QCOMPARE(fieldsText(d), QStringLiteral("75,0,0"));
    QCOMPARE(d.renderer().getFrame(1), p->animations()->at(4)->frameAt(4));
    // The thrower's three frames: its last one.
    QCOMPARE(d.renderer().getFrame(0), p->animations()->at(3)->frameAt(2));
    // The edit must land on bind 4, reached by key, and not on bind 1, which was shown before it.
    child<QDoubleSpinBox>(d, "bindY")->setValue(7);
    QCOMPARE(d.bindList().at(4).y, 7.0);
    QCOMPARE(d.bindList().at(1).y, 0.0);
}

void TestThrwDlg::dragChangesOneBind()
{
    auto p = openCharacter(nextDir(), throwAir());
    QVERIFY(p);
    ThrwDlg d(nullptr, p.get());
    // Showing the dialog selects 640x480, and the scale that the drag distance is worked out with
    // depends on that.
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
    auto* slider = child<QSlider>(d, "horizontalSlider");
    slider->setValue(2);
    // mugenversion 1.0 at 640x480: 360 / 240.
    QCOMPARE(d.renderer().localScale(), 1.5f);
    const QRect cross = d.renderer().drawRecord(1).crossRect;
    QVERIFY(!cross.isEmpty());
    const QPoint from = cross.center();
    // Makes sure the press starts on the cross of the thrown animation; elsewhere the drag would
    // not test the bind at all.
    QCOMPARE(d.renderer().hitTest(from), int(QOffCross1));
    QTest::mousePress(d.view(), Qt::LeftButton, Qt::NoModifier, from);
    // The mouse moves 3 pixels right and 3 up. Divided by the scale of 1.5 this is 2 and -2 in the
    // character's units, so the bind goes from 75,0 to 77,-2.
    QTest::mouseMove(d.view(), from + QPoint(3, -3));
    QTest::mouseRelease(d.view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(3, -3));
    QCOMPARE(d.bindList().at(2).x, 77.0);
    QCOMPARE(d.bindList().at(2).y, -2.0);
    QStringList expected = freshBinds(5);
    expected[2] = QStringLiteral("77,-2,0");
    QCOMPARE(bindTexts(d.bindList()), expected);
    QCOMPARE(fieldsText(d), QStringLiteral("77,-2,0"));

    // A drag is stored as it is; the fields show it inside their range.
    emit d.renderer().offsetChanged(QPointF(5000, -2000.5));
    // The signal is emitted by hand with a point outside the fields' range of 1000. The bind must
    // keep 5000, so showing 1000 in the field must not be written back as if it had been typed.
    QCOMPARE(d.bindList().at(2).x, 5000.0);
    QCOMPARE(d.bindList().at(2).y, -2000.5);
    QCOMPARE(fieldsText(d), QStringLiteral("1000,-1000,0"));
    // Emitting the signal does not move the renderer, and the dialog does not place it again from
    // the bind, so the offset is still that of the real drag.
    QCOMPARE(d.renderer().offset(), QPointF(77, -2));
    slider->setValue(3);
    QCOMPARE(d.renderer().offset(), QPointF(75, 0));
    slider->setValue(2);
    // Coming back to frame 2 places the preview from the stored bind, not from the limited fields,
    // which proves that 5000 and -2000.5 survived.
    QCOMPARE(d.renderer().offset(), QPointF(5000, -2000.5));
}

// The expected sizes follow one rule: the chosen width, at most the desktop's less 50, and the
// chosen height plus 100, at most the desktop's less 150. For 1920x1080 on 1280x1024 this gives
// 1230 instead of 1920 and 874 instead of 1180.
void TestThrwDlg::dialogSize_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QSize>("expected");
    const QSize desk(1280, 1024);
    QTest::newRow("320x240") << 0 << desk << QSize(320, 340);
    QTest::newRow("640x480") << 1 << desk << QSize(640, 580);
    QTest::newRow("800x600") << 2 << desk << QSize(800, 700);
    QTest::newRow("1024x768") << 3 << desk << QSize(1024, 868);
    QTest::newRow("1280x720") << 4 << desk << QSize(1230, 820);
    QTest::newRow("1920x1080") << 5 << desk << QSize(1230, 874);
    // An index past the last size falls back on the first one instead of reading outside the
    // table.
    QTest::newRow("index 6 is row 0") << 6 << desk << QSize(320, 340);
    // Both limits apply here: 640 is cut to 600 - 50 = 550, and 480 + 100 = 580 to 500 - 150 =
    // 350.
    QTest::newRow("640x480 on 600x500") << 1 << QSize(600, 500) << QSize(550, 350);
}

// The desktop is a parameter, so the sizes are checked without a dialog and do not depend on the
// screen the test runs on.
void TestThrwDlg::dialogSize()
{
    QFETCH(int, index);
    QFETCH(QSize, desktop);
    QFETCH(QSize, expected);
    QCOMPARE(throwDialogSize(index, desktop), expected);
}

void TestThrwDlg::eachShowingSelects640x480()
{
    auto p = openCharacter(nextDir(), throwAir());
    QVERIFY(p);
    ThrwDlg d(nullptr, p.get());
    auto* res = child<QComboBox>(d, "res");
    QCOMPARE(res->currentIndex(), 0);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
    QCOMPARE(res->currentIndex(), 1);
    // The expected size is worked out from the real screen, so the test also holds on a small
    // desktop where the limits apply.
    const QSize desk = QGuiApplication::primaryScreen()->virtualSize();
    // The controls' row keeps the dialog from getting narrower than it.
    const auto asked = [&d, desk](int index) {
        // expandedTo takes the larger value of each dimension separately: if the minimum width
        // were 500, the 320x340 of index 0 would become 500x340.
        return throwDialogSize(index, desk).expandedTo(d.minimumSize());
    };
    QCOMPARE(d.size(), asked(1));
    // The integer division comes first, as in the dialog: a height of 200 gives 200 / 6 * 5 = 165,
    // while 200 * 5 / 6 would give 166.
    QCOMPARE(d.renderer().crossPos(), QPoint(d.view()->width() / 3, d.view()->height() / 6 * 5));
    // Both slots scaled alike: 360 / 240 with mugenversion 1.0.
    QCOMPARE(d.renderer().drawRecord(0).scaleY, 1.5f);
    QCOMPARE(d.renderer().drawRecord(1).scaleY, 1.5f);

    res->setCurrentIndex(0);
    QCOMPARE(d.size(), asked(0));
    QCOMPARE(d.renderer().crossPos(), QPoint(d.view()->width() / 3, d.view()->height() / 6 * 5));
    // Going from 480 to 240 lines halves the scale, 180 / 240, and the thrown slot must follow
    // without a new showing.
    QCOMPARE(d.renderer().drawRecord(1).scaleY, 0.75f);

    // The list stands on index 0 at this point, so the check below shows that a second showing
    // selects 640x480 again, not just the first.
    d.hide();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
    QCOMPARE(res->currentIndex(), 1);
    QCOMPARE(d.size(), asked(1));
    QCOMPARE(d.renderer().drawRecord(1).scaleY, 1.5f);
}

// An animation without frames leaves no bind: the fields, the slider and a
// drag have nothing to act on, and the throw has no binds.
void TestThrwDlg::framelessThrownAnimation()
{
    auto p = openCharacter(nextDir(), throwAir());
    QVERIFY(p);
    ThrwDlg d(nullptr, p.get());
    // Position 1 is action 5. Its empty bind list makes even slider value 0 an index out of range,
    // so each of the handlers triggered below has to test for that.
    child<QComboBox>(d, "p2Anim")->setCurrentIndex(1);
    auto* slider = child<QSlider>(d, "horizontalSlider");
    QCOMPARE(slider->maximum(), 0);
    QCOMPARE(slider->value(), 0);
    QVERIFY(d.bindList().isEmpty());
    const QPointF before = d.renderer().offset();
    child<QDoubleSpinBox>(d, "bindX")->setValue(11);
    child<QDoubleSpinBox>(d, "bindY")->setValue(12);
    child<QSpinBox>(d, "bindPriority")->setValue(2);
    emit d.renderer().offsetChanged(QPointF(30, 40));
    QTest::keyClick(slider, Qt::Key_Right);
    QVERIFY(d.bindList().isEmpty());
    QCOMPARE(d.renderer().offset(), before);
    // The field keeps what was typed although there is no bind to take it.
    QCOMPARE(child<QDoubleSpinBox>(d, "bindX")->value(), 11.0);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
    const ThrowInfo info = d.getThrow();
    // The action number is still handed back, even though the throw has no binds.
    QCOMPARE(info.p2Anim, 5);
    QVERIFY(info.binds.isEmpty());
}

void TestThrwDlg::projectWithoutAnimations()
{
    PromptRecorder prompts;
    // This project is never opened, so the dialog's lists stay empty and have no current entry to
    // read a number from.
    QProject empty;
    ThrwDlg d(nullptr, &empty);
    QCOMPARE(child<QComboBox>(d, "p2Anim")->count(), 0);
    QVERIFY(d.bindList().isEmpty());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
    child<QDoubleSpinBox>(d, "bindX")->setValue(3);
    emit d.renderer().offsetChanged(QPointF(1, 2));
    child<QSlider>(d, "horizontalSlider")->setValue(4);
    const ThrowInfo info = d.getThrow();
    // With nothing to choose, the numbers come back as 0.
    QCOMPARE(info.stateDef, 0);
    QCOMPARE(info.p1AnimStart, 0);
    QCOMPARE(info.p1Anim, 0);
    QCOMPARE(info.p2Anim, 0);
    QVERIFY(info.binds.isEmpty());

    // A null project must also be accepted, both while building the dialog and while reading the
    // throw.
    ThrwDlg none(nullptr, nullptr);
    QVERIFY(none.getThrow().binds.isEmpty());
    QCOMPARE(prompts.count(), 0);
}

void TestThrwDlg::recordCarriesTheFields()
{
    auto p = openCharacter(nextDir(), throwAir());
    QVERIFY(p);
    ThrwDlg d(nullptr, p.get());
    child<QSpinBox>(d, "p1SDef")->setValue(810);
    child<QSpinBox>(d, "xVel")->setValue(-5);
    child<QSpinBox>(d, "yVel")->setValue(-8);
    child<QComboBox>(d, "p1AnimStart")->setCurrentIndex(0);
    // The frame is chosen before the fields are set, since they write to the bind of the current
    // frame.
    child<QSlider>(d, "horizontalSlider")->setValue(1);
    child<QDoubleSpinBox>(d, "bindX")->setValue(50);
    child<QSpinBox>(d, "bindPriority")->setValue(1);
    const ThrowInfo info = d.getThrow();
    QCOMPARE(info.stateDef, 810);
    QCOMPARE(info.p1AnimStart, 0);
    // The record carries action numbers, not list positions: positions 3 and 4 come back as 810
    // and 820.
    QCOMPARE(info.p1Anim, 810);
    QCOMPARE(info.p2Anim, 820);
    QCOMPARE(info.xVelocity, -5);
    QCOMPARE(info.yVelocity, -8);
    QStringList expected = freshBinds(5);
    expected[1] = QStringLiteral("50,0,1");
    QCOMPARE(bindTexts(info.binds), expected);
}

void TestThrwDlg::insertAndClose()
{
    auto p = openCharacter(nextDir(), throwAir());
    QVERIFY(p);
    bool seen = false;
    // The answer has to be prepared before runThrowDlg, because that call does not return until
    // the dialog is closed. The flag proves that the callback ran and met a throw dialog.
    onModal([&seen](QWidget* w) {
        seen = qobject_cast<ThrwDlg*>(w) != nullptr;
        child<QSpinBox>(*w, "p1SDef")->setValue(800);
        child<QPushButton>(*w, "ins")->click();
    });
    const std::optional<ThrowInfo> info = runThrowDlg(nullptr, p.get());
    QVERIFY(seen);
    QVERIFY(info);
    QCOMPARE(info->stateDef, 800);
    // Nothing was edited, so these are the five fresh binds of the default 820.
    QCOMPARE(info->binds.size(), 5);

    // The close button and closing the window must both give an empty result, so the caller can
    // tell giving up from a throw with default values. An answer is prepared again before each
    // run.
    onModal([](QWidget* w) { child<QPushButton>(*w, "close")->click(); });
    QVERIFY(!runThrowDlg(nullptr, p.get()));
    onModal([](QWidget* w) { w->close(); });
    QVERIFY(!runThrowDlg(nullptr, p.get()));
}

void TestThrwDlg::sampleCharacter()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    PromptRecorder prompts;
    QProject p;
    QVERIFY(p.open(corpusPath("mugen11a/chars/kfm/kfm.def"), 0, false, false));
    ThrwDlg d(nullptr, &p);
    // The label may carry a name after the number, so only the part before the first space is
    // compared: "800 - Grab" would give "800".
    QCOMPARE(child<QComboBox>(d, "p1AnimStart")->currentText().section(' ', 0, 0), "800");
    QCOMPARE(child<QComboBox>(d, "p1Anim")->currentText().section(' ', 0, 0), "810");
    QCOMPARE(child<QComboBox>(d, "p2Anim")->currentText().section(' ', 0, 0), "820");
    auto* slider = child<QSlider>(d, "horizontalSlider");
    QCOMPARE(slider->minimum(), 0);
    // The thrown animation has 13 frames, which gives slider values 0 to 12 and 13 binds.
    QCOMPARE(slider->maximum(), 12);
    QCOMPARE(bindTexts(d.bindList()), freshBinds(13));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d, tq::hangMs));
    int shown = 0;
    for (int i = 0; i <= slider->maximum(); ++i) {
        slider->setValue(i);
        // Counts the frames for which the thrown slot got an image. The total must reach 13, so a
        // single blank frame fails the test, and the failure tells how many were drawn.
        shown += d.renderer().drawRecord(1).image.isNull() ? 0 : 1;
    }
    QCOMPARE(shown, 13);
    const ThrowInfo info = d.getThrow();
    QCOMPARE(info.p1AnimStart, 800);
    QCOMPARE(info.p1Anim, 810);
    QCOMPARE(info.p2Anim, 820);
    QCOMPARE(info.binds.size(), 13);
    QCOMPARE(prompts.count(), 0);
}

QTEST_MAIN(TestThrwDlg)
#include "tst_thrwdlg.moc"
