/*
 * Builds a set of theme folders on disk, fills a stub host with 300 actions and 80 controls, and
 * times how long applying one preset to that host takes. The preset text and the host must agree
 * on names, so both count up action_N and control_N from the same two constants. One apply is
 * timed apart, then fifteen more are timed and their median is reported. Checks on one toolbar and
 * on the controls' parents make sure that the timed work really happened.
 */
#include "filebytes.h"
#include "presethost.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

constexpr int ActionCount = 300;
constexpr int ControlCount = 80;

const char* const editors[] = {"definitions", "sprites", "animations", "commands", "states", "sounds"};

// Cycles through the four kinds by index, so 80 controls give 20 of each. Control 6 is a scroll
// bar, as 6 % 4 is 2.
QInterfaceControlType kindOf(int i)
{
    static const QInterfaceControlType kinds[] = {QControlToolButton, QControlLabel,
                                                  QControlScrollBar, QControlSeparator};
    return kinds[i % 4];
}

// Every action on some toolbar, a separator after every tenth, and every
// control placed and styled on one of the six editor pages.
QByteArray preset()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<preset panel-metric=\"220,0,30\">\n";
    const char* const lists[] = {"main", "extra", "definitions", "sprites", "animations",
                                 "commands", "states", "sounds", "text", "animsprites"};
    for (int l = 0; l < 10; ++l) {
        xml += QByteArray("  <toolbar name=\"") + lists[l] + "\">\n";
        // Integer bounds cut the actions into ten equal runs: toolbar 1 takes actions 30 to 59.
        // Three of those end in 9, so a toolbar holds 30 buttons and 3 separators.
        for (int a = l * ActionCount / 10; a < (l + 1) * ActionCount / 10; ++a) {
            xml += "    <button name=\"action_" + QByteArray::number(a) + "\"/>\n";
            if (a % 10 == 9)
                xml += "    <separator/>\n";
        }
        xml += "  </toolbar>\n";
    }
    for (int p = 0; p < 6; ++p) {
        xml += QByteArray("  <panel name=\"") + editors[p] + "\" metric=\"200,0,24\">\n";
        // Deals the controls out in steps of six, so each lands on exactly one page: page 1 gets
        // 1, 7, 13 and on up to 79. Control 37 is among them, at x = 7 * 24 = 168 and y = 3 * 24 =
        // 72.
        for (int c = p; c < ControlCount; c += 6)
            xml += "    <control name=\"control_" + QByteArray::number(c) + "\" position=\""
                   + QByteArray::number(c % 10 * 24) + "," + QByteArray::number(c / 10 * 24)
                   + "\" size=\"24,24\" flat=\"true\" icon=\"16\" align=\"center,center\""
                     " orientation=\"vertical\"/>\n";
        xml += "  </panel>\n";
    }
    return xml + "</preset>\n";
}

} // namespace

class BenchPresetMan : public QObject
{
    Q_OBJECT
private slots:
    void apply300Actions80Controls();
};

void BenchPresetMan::apply300Actions80Controls()
{
    QTemporaryDir dir;
    QDir d(dir.path());
    d.mkpath("presets");
    d.mkpath("iconsets/Classic");
    d.mkpath("styles/Classic");
    d.mkpath("colorsets");
    QVERIFY(writeFile(dir.filePath("presets/Classic.xml"), preset()));
    QByteArray icons = "<iconset>\n";
    for (int a = 0; a < ActionCount; ++a)
        icons += "  <icon name=\"action_" + QByteArray::number(a) + "\" file=\"icon.png\"/>\n";
    QVERIFY(writeFile(dir.filePath("iconsets/Classic/Iconset.xml"), icons + "</iconset>\n"));
    QVERIFY(writeFile(
        dir.filePath("styles/Classic/Stylesheet.css"), "QToolButton { padding: [2]px; }"));
    QVERIFY(writeFile(dir.filePath("colorsets/Classic.xml"),
        "<colors><color name=\"line\" value=\"1,2,3\"/></colors>"));

    startSetManagers(dir.path());
    StubHost host;
    for (int a = 0; a < ActionCount; ++a)
        host.addAction(QStringLiteral("action_%1").arg(a), a % 9);
    for (int c = 0; c < ControlCount; ++c)
        host.addControl(QStringLiteral("control_%1").arg(c), kindOf(c));
    QPresetManager man(dir.path());
    man.setHost(&host);

    // The first apply also loads the icon set, the style sheet and the colour
    // set; later ones find them current.
    QElapsedTimer cold;
    cold.start();
    man.apply("Classic", QString(), QString(), QString());
    const double coldMs = double(cold.nsecsElapsed()) / 1e6;
    QCOMPARE(host.lists["main"]->items.size(), ActionCount / 10 + 3);

    constexpr int Rounds = 15;
    std::vector<qint64> times;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        man.apply("Classic", QString(), QString(), QString());
        times.push_back(timer.nsecsElapsed());
    }
    int placed = 0;
    // StubControl::setup() gives a widget its page as parent, so a non-null parent marks a control
    // that was placed.
    for (QInterfaceControl* c : std::as_const(host.controlMap))
        placed += static_cast<StubControl*>(c)->first->parentWidget() != nullptr;
    QCOMPARE(placed, ControlCount);

    std::sort(times.begin(), times.end());
    // With 15 sorted times, index 7 has seven values on either side, so a few slow rounds do not
    // move the result. Nanoseconds divided by 1e6 give milliseconds.
    const double ms = double(times[Rounds / 2]) / 1e6;
    qInfo("preset apply, %d actions and %d controls: %.2f ms (median of %d), first apply "
          "with the sets loading %.2f ms",
          ActionCount, ControlCount, ms, Rounds, coldMs);
    QTest::setBenchmarkResult(ms, QTest::WalltimeMilliseconds);

    man.setHost(nullptr);
    stopSetManagers();
}

QTEST_MAIN(BenchPresetMan)
#include "bench_presetman.moc"
