// Seeded random input over the main window: menu actions, keys, clicks,
// drags, tab clicks and projects handed over, with characters of the sample
// content open, and every dialog answered at random through the program's
// seams (message boxes, file dialogs, the editors' and the image editor's
// small dialogs, the controller's own dialogs) or, for a dialog that runs
// its own exec(), by input sent to it once it shows. A progress window may
// get Escape, and input that reaches the main window meanwhile, at any step
// of its job.
//
// Every decision is written to a log, one line each: a line "step ..." is
// one input, the lines "answer ..." under it answer what that input asked.
// --replay performs a log's steps again with its answers; a step whose lines
// are deleted is left out, so a log reduces by deleting blocks. A line
// "drop" under a step says why the driver could not perform it, "sent" what
// input went through the window system while a modal window was up, and
// "refused" that the program did not take it (a modal window blocks the
// main window's menus, keys and clicks).
//
// The same seed gives the same log: windows and actions are drawn from
// lists in a stable order (names, the order windows first showed), every
// pick takes one number from the generator, the toolkit's hashes are
// seeded the same and addresses do not move between runs, a playing
// animation's steps come by its ticks and a backup's folder is named by its
// place. What still depends on the clock: a "wait" step, and the steps
// taken inside another loop that plays (a sound).
//
// --jobs replays every job that shows a progress window (open a project,
// crop, export, palettes, thumbnails, sounds, save) with Escape at its
// start, middle and end, each followed by one way to close, switch or quit;
// each case is a log of its own, which --replay runs again.
//
// Not a test: tools/random_input.sh builds it with the sanitizers and runs
// seeds; a sanitizer report or a step that hangs ends the run.

#include "app/intf.h"
#include "dialogs/editdlgs.h"
#include "editors/intf_air.h"
#include "foundation/configman.h"
#include "foundation/iconman.h"
#include "foundation/prompt.h"
#include "foundation/stddialogs.h"
#include "foundation/txtutils.h"
#include "imgedit/imgeditdlgs.h"
#include "managers/actionman.h"
#include "managers/colorman.h"
#include "managers/presetman.h"
#include "managers/styleman.h"
#include "mugen/proj.h"
#include "scripting/projdlg.h"
#include "scripting/script.h"
#include "shell/factories.h"
#include "shell/mainwin.h"
#include "text/syncolors.h"
#include "texteditors/pasteguard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <pthread.h>
#include <random>
#include <sys/personality.h>
#include <thread>
#include <unistd.h>

namespace {

// Characters of the sample content, smallest first; the jobs use the
// largest, so that their progress windows have many steps.
const char* const characterDefs[] = {
    "mugen11a/chars/kfm/kfm.def",
    "public2/parkjonghyo-ikemen-aru/chars/Seulbi/Seulbi.def",
    "public2/nolphin363-mugen/chars/kamijo/Kamijo.def",
    "public2/parkjonghyo-ikemen-aru/chars/akfg/akfg.def",
    "mugen11a/chars/kfm720/kfm720.def",
    "public2/ashkusa-kof-h/chars/K9999/k9999.def",
    "public2/nolphin363-mugen/chars/kabuto/kabuto.def",
};

// Actions that leave the process (the engine, a browser) do nothing here.
const char* const inertActions[] = { "file_run_mugen", "ref_docs" };

QString enc(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(QUrl::toPercentEncoding(s));
}
QString dec(const QString& s)
{
    return s == QLatin1String("-") ? QString() : QUrl::fromPercentEncoding(s.toLatin1());
}

// Paths below the scratch folder are written relative to it ("@/..."), so
// that a log replays in another run's scratch folder.
QString scratchRoot;
// A backup's folder is named by the clock: it is written as its place
// among its siblings, oldest first ("backup/#0/..."), the same in every run.
const QRegularExpression& backupFolder()
{
    static const QRegularExpression re(QStringLiteral("^(.*/backup)/([^/#][^/]*)(/.*)?$"));
    return re;
}
QStringList backupsOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
}
QString encPath(const QString& path)
{
    QString p = path;
    if (const QRegularExpressionMatch m = backupFolder().match(p); m.hasMatch()) {
        const qsizetype i = backupsOf(m.captured(1)).indexOf(m.captured(2));
        if (i >= 0)
            p = m.captured(1) + QStringLiteral("/#") + QString::number(i) + m.captured(3);
    }
    if (!scratchRoot.isEmpty() && p.startsWith(scratchRoot + QLatin1Char('/')))
        return enc(QLatin1Char('@') + p.mid(scratchRoot.size()));
    return enc(p);
}
QString decPath(const QString& s)
{
    QString path = dec(s);
    if (path.startsWith(QLatin1String("@/")))
        path = scratchRoot + path.mid(1);
    static const QRegularExpression placed(QStringLiteral("^(.*/backup)/#([0-9]+)(/.*)?$"));
    if (const QRegularExpressionMatch m = placed.match(path); m.hasMatch()) {
        const QStringList backups = backupsOf(m.captured(1));
        const int i = m.captured(2).toInt();
        if (i < backups.size())
            path = m.captured(1) + QLatin1Char('/') + backups.at(i) + m.captured(3);
    }
    return path;
}

std::atomic<long long> stepStarted { 0 };
std::atomic<bool> stopWatchdog { false };

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Driver;
Driver* driver = nullptr;

// The answers a dialog gets: drawn at random, taken from a log, or (for the
// jobs) the ones that let a job run to its end.
enum class Mode { Random, Replay, Jobs };

class Driver : public QObject
{
public:
    Mode mode = Mode::Random;
    std::mt19937 rng;
    QTextStream* log = nullptr;
    QString scratch; // writable copies of the characters, the files written
    QString corpus;
    QStringList characters; // writable copies of characterDefs that exist
    QPointer<MainWindow> window;
    int stepNo = 0;
    long long events = 0;
    // The answers under the step being replayed, in order.
    QList<QStringList> answers;
    // Answers given ahead, taken first whatever the mode (a job's moment).
    QList<QStringList> forced;
    // Set while a progress window waits for its chosen moment.
    bool progressArmed = false;

    // One draw of the generator for every pick, whatever n: a list that
    // differs by one entry between two runs of a seed changes that pick
    // alone, not every pick after it (a rejecting distribution draws a
    // number of times that depends on n).
    int pick(int n) { return n <= 1 ? 0 : int((quint64(rng()) * quint64(n)) >> 32); }
    bool chance(int percent) { return pick(100) < percent; }

    void writeLine(const QString& line)
    {
        if (log) {
            *log << line << '\n';
            log->flush();
        }
    }

    // One decision: drawn (and logged) or replayed. A replayed answer of
    // another kind is left for a later question; without one, `fallback`.
    QStringList answer(
        const QString& kind, const std::function<QStringList()>& draw, const QStringList& fallback)
    {
        QStringList a;
        const auto taken = std::find_if(
            forced.begin(), forced.end(), [&](const QStringList& f) { return f.value(0) == kind; });
        if (taken != forced.end()) {
            a = taken->mid(1);
            forced.erase(taken);
        } else if (mode == Mode::Replay) {
            a = fallback;
            for (int i = 0; i < answers.size(); ++i) {
                if (answers.at(i).value(0) == kind) {
                    a = answers.at(i).mid(1);
                    answers.remove(0, i + 1);
                    break;
                }
            }
        } else {
            a = draw();
        }
        writeLine(QStringLiteral("  answer ") + kind
            + (a.isEmpty() ? QString() : QLatin1Char(' ') + a.join(QLatin1Char(' '))));
        return a;
    }

    // --- Widgets named so that a log finds them again

    // The order in which the driver first saw each object: the toolkit lists
    // top-level windows from a set ordered by their addresses, which differ
    // between runs, so windows of the same class and title are told apart by
    // this number instead. An address used again is a new object.
    QHash<const QObject*, std::pair<QPointer<QObject>, quint64>> serials;
    quint64 nextSerial = 0;
    quint64 serialOf(QObject* o)
    {
        auto it = serials.find(o);
        if (it == serials.end() || it->first.isNull() || it->first.data() != o)
            it = serials.insert(o, { QPointer<QObject>(o), ++nextSerial });
        return it->second;
    }

    // A window title without the scratch folder's name, which differs
    // between runs.
    static QString stableTitle(const QWidget* w)
    {
        QString t = w->windowTitle();
        if (!scratchRoot.isEmpty())
            t.replace(scratchRoot, QStringLiteral("@"));
        return t;
    }

    QList<QWidget*> topLevels() const
    {
        auto* self = const_cast<Driver*>(this);
        QList<std::pair<QString, QWidget*>> keyed;
        for (QWidget* w : QApplication::topLevelWidgets())
            // A tool tip comes and goes by the clock and takes no input.
            if (w->isVisible() && w != window && !qobject_cast<QMenu*>(w)
                && w->windowType() != Qt::ToolTip)
                keyed.append({ QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('\n')
                        + stableTitle(w) + QLatin1Char('\n')
                        + QStringLiteral("%1").arg(self->serialOf(w), 12, 10, QLatin1Char('0')),
                    w });
        std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<QWidget*> list;
        for (const auto& k : keyed)
            list << k.second;
        return list;
    }

    QString pathOf(QWidget* w) const
    {
        QStringList parts;
        QWidget* root = w;
        while (root && !root->isWindow()) {
            QWidget* parent = root->parentWidget();
            int index = 0;
            for (QObject* o : parent->children()) {
                if (o == root)
                    break;
                if (o->isWidgetType() && o->metaObject() == root->metaObject())
                    ++index;
            }
            parts.prepend(QString::fromLatin1(root->metaObject()->className()) + QLatin1Char('.')
                + QString::number(index));
            root = parent;
        }
        QString head;
        if (root == window.data())
            head = QStringLiteral("main");
        else if (root == QApplication::activePopupWidget())
            head = QStringLiteral("popup");
        else if (root == QApplication::activeModalWidget())
            head = QStringLiteral("modal");
        else
            head = QStringLiteral("top") + QString::number(topLevels().indexOf(root));
        parts.prepend(head);
        return parts.join(QLatin1Char('/'));
    }

    QWidget* widgetAt(const QString& path) const
    {
        const QStringList parts = path.split(QLatin1Char('/'));
        const QString head = parts.value(0);
        QWidget* w = nullptr;
        if (head == QLatin1String("main"))
            w = window;
        else if (head == QLatin1String("popup"))
            w = QApplication::activePopupWidget();
        else if (head == QLatin1String("modal"))
            w = QApplication::activeModalWidget();
        else if (head == QLatin1String("focus"))
            w = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        else if (head.startsWith(QLatin1String("top")))
            w = topLevels().value(head.mid(3).toInt());
        for (int i = 1; w && i < parts.size(); ++i) {
            const QString cls = parts.at(i).section(QLatin1Char('.'), 0, 0);
            const int index = parts.at(i).section(QLatin1Char('.'), 1).toInt();
            QWidget* found = nullptr;
            int n = 0;
            for (QObject* o : w->children()) {
                if (o->isWidgetType() && QLatin1String(o->metaObject()->className()) == cls) {
                    if (n++ == index) {
                        found = static_cast<QWidget*>(o);
                        break;
                    }
                }
            }
            w = found;
        }
        return w && w->isVisible() ? w : nullptr;
    }

    // A visible, enabled widget under a window input may reach now.
    QWidget* randomWidget()
    {
        QWidget* root = QApplication::activePopupWidget();
        if (!root)
            root = QApplication::activeModalWidget();
        if (!root) {
            const QList<QWidget*> others = topLevels();
            root = !others.isEmpty() && chance(15) ? others.at(pick(int(others.size())))
                                                   : window.data();
        }
        if (!root)
            return nullptr;
        QList<QWidget*> all { root };
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && !w->isWindow() && w->width() > 0
                && w->height() > 0)
                all << w;
        return all.at(pick(int(all.size())));
    }

    // --- Steps

    static QString plainText(const QString& text)
    {
        QString t = text;
        // Recent files name the scratch folder, which differs between runs.
        if (!scratchRoot.isEmpty())
            t.replace(scratchRoot, QStringLiteral("@"));
        t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        return t.section(QLatin1Char('\t'), 0, 0)
            .trimmed()
            .replace(QLatin1Char(' '), QLatin1Char('_'));
    }

    // Every action of the main window and its editors, by a stable name: the
    // action manager's name, else the menu path and text, else the owner's
    // name and the text. Sorted by name; a name given twice gets "#2"...
    QMap<QString, QAction*> allActions() const
    {
        QMap<QString, QAction*> map;
        if (!window)
            return map;
        QSet<const QAction*> seen;
        const auto add = [&](const QString& base, QAction* a) {
            if (seen.contains(a) || base.isEmpty())
                return;
            QString name = base;
            for (int n = 2; map.contains(name); ++n)
                name = base + QLatin1Char('#') + QString::number(n);
            map.insert(name, a);
            seen.insert(a);
        };
        if (QActionManager* m = intf ? intf->actionManager() : nullptr)
            for (int i = 0; i < m->count(); ++i) {
                QAction* a = m->at(uint(i));
                const QActionInfo* info = QActionInfo::of(a);
                add(info && !info->name.isEmpty() ? info->name : a->objectName(), a);
            }
        std::function<void(const QString&, const QList<QAction*>&)> walk
            = [&](const QString& path, const QList<QAction*>& actions) {
                  for (QAction* a : actions) {
                      if (a->isSeparator())
                          continue;
                      const QString here = path + QLatin1Char('/') + plainText(a->text());
                      if (a->menu())
                          walk(here, a->menu()->actions());
                      else if (!a->text().isEmpty())
                          add(here, a);
                  }
              };
        walk(QStringLiteral("menu"), window->menuBar()->actions());
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            walk(QStringLiteral("bar:") + bar->objectName(), bar->actions());
        for (QAction* a : window->findChildren<QAction*>()) {
            // The toolkit's own (a line edit's clear button...) and the
            // hidden carriers of the keys have no text a user sees.
            if (a->isSeparator() || a->menu() || a->text().isEmpty()
                || a->objectName().startsWith(QLatin1String("qt_"))
                || a->objectName().startsWith(QLatin1String("_q_")))
                continue;
            QObject* owner = a->parent();
            add((owner && !owner->objectName().isEmpty()
                        ? owner->objectName()
                        : QString::fromLatin1(owner ? owner->metaObject()->className() : "-"))
                    + QLatin1Char('/') + plainText(a->text()),
                a);
        }
        return map;
    }

    QList<QAction*> toolScripts() const
    {
        QList<QAction*> list;
        if (!window)
            return list;
        for (QMenu* m : window->menuBar()->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (a->data().toString().startsWith(QLatin1String("tool/")))
                    list << a;
        // The Tools menu lists the scripts in the folder's order.
        std::stable_sort(list.begin(), list.end(),
            [](QAction* a, QAction* b) { return a->data().toString() < b->data().toString(); });
        return list;
    }

    static QString keyText(int key, Qt::KeyboardModifiers mods)
    {
        return QKeySequence(QKeyCombination(mods, Qt::Key(key)))
            .toString(QKeySequence::PortableText);
    }

    QString randomKey()
    {
        static const int keys[] = { Qt::Key_A, Qt::Key_B, Qt::Key_X, Qt::Key_0, Qt::Key_1,
            Qt::Key_5, Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab,
            Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
            Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Plus,
            Qt::Key_Minus, Qt::Key_Comma, Qt::Key_F1, Qt::Key_F3, Qt::Key_F5 };
        static const int ctrlKeys[] = { Qt::Key_Z, Qt::Key_Y, Qt::Key_X, Qt::Key_C, Qt::Key_V,
            Qt::Key_A, Qt::Key_S, Qt::Key_W, Qt::Key_N, Qt::Key_O, Qt::Key_F, Qt::Key_H, Qt::Key_Q,
            Qt::Key_Home, Qt::Key_End, Qt::Key_Return, Qt::Key_Space, Qt::Key_D };
        const int r = pick(10);
        if (r < 5)
            return keyText(keys[pick(int(std::size(keys)))], Qt::NoModifier);
        if (r < 8)
            return keyText(ctrlKeys[pick(int(std::size(ctrlKeys)))],
                chance(20) ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        if (r < 9)
            return keyText(Qt::Key_1 + pick(6), Qt::AltModifier);
        return keyText(keys[pick(int(std::size(keys)))], Qt::ShiftModifier);
    }

    static QString frac(int v) { return QString::number(v); } // per thousand

    // A random step, as its log line without "step".
    QStringList randomStep()
    {
        const int r = pick(100);
        if (r < 30) {
            const QStringList names = allActions().keys();
            if (!names.isEmpty())
                return { QStringLiteral("action"), enc(names.at(pick(int(names.size())))) };
        }
        if (r < 33) {
            const QList<QAction*> tools = toolScripts();
            if (!tools.isEmpty())
                return { QStringLiteral("tool"),
                    enc(tools.at(pick(int(tools.size())))->data().toString()) };
        }
        if (r < 38)
            return { QStringLiteral("editor"), QString::number(pick(6)) };
        if (r < 55)
            return { QStringLiteral("key"), chance(70) ? QStringLiteral("focus") : pathOrFocus(),
                randomKey() };
        if (r < 78) {
            QWidget* w = randomWidget();
            static const char* const buttons[] = { "left", "left", "left", "right", "double" };
            return { QStringLiteral("click"), w ? pathOf(w) : QStringLiteral("main"),
                frac(pick(1000)), frac(pick(1000)), QLatin1String(buttons[pick(5)]) };
        }
        if (r < 86) {
            QWidget* w = randomWidget();
            return { QStringLiteral("drag"), w ? pathOf(w) : QStringLiteral("main"),
                frac(pick(1000)), frac(pick(1000)), frac(pick(1000)), frac(pick(1000)) };
        }
        if (r < 91) {
            const int tabs = intf && intf->projectTabs() ? intf->projectTabs()->count() : 1;
            return { chance(75) ? QStringLiteral("tab") : QStringLiteral("tabclose"),
                QString::number(pick(tabs + 1)) };
        }
        if (r < 94 && !characters.isEmpty())
            return { QStringLiteral("open"), encPath(characters.at(pick(int(characters.size())))) };
        if (r < 97)
            return { QStringLiteral("type"),
                enc(QStringLiteral("x = 1\n; [State 0]\n").left(1 + pick(18))) };
        return { QStringLiteral("wait"), QString::number(pick(200)) };
    }

    QString pathOrFocus()
    {
        QWidget* w = randomWidget();
        return w ? pathOf(w) : QStringLiteral("focus");
    }

    static QPoint pointIn(QWidget* w, const QString& fx, const QString& fy)
    {
        return QPoint(std::clamp(w->width() * fx.toInt() / 1000, 0, std::max(0, w->width() - 1)),
            std::clamp(w->height() * fy.toInt() / 1000, 0, std::max(0, w->height() - 1)));
    }

    // The action a step names, or null.
    QAction* actionOf(const QStringList& s) const
    {
        const QString kind = s.value(0);
        if (kind == QLatin1String("action")) {
            const QString name = dec(s.value(1));
            if (QAction* a = intf ? intf->actionManager()->fromName(name) : nullptr)
                return a;
            // Older logs name an action by its object name.
            for (int i = 0; intf && i < intf->actionManager()->count(); ++i)
                if (intf->actionManager()->at(uint(i))->objectName() == name)
                    return intf->actionManager()->at(uint(i));
            return allActions().value(name);
        }
        if (kind == QLatin1String("tool")) {
            const QString data = dec(s.value(1));
            for (QAction* a : toolScripts())
                if (a->data().toString() == data)
                    return a;
            return nullptr;
        }
        if (kind == QLatin1String("editor"))
            return intf ? intf->editorAction(s.value(1).toInt()) : nullptr;
        return nullptr;
    }

    // The key a user presses for an action: the manager's carrier holds it.
    QKeySequence keyOf(QAction* a) const
    {
        QActionManager* m = intf ? intf->actionManager() : nullptr;
        if (QAction* carrier = m ? m->carrierOf(a) : nullptr)
            return carrier->shortcut();
        return a->shortcut();
    }

    // Where a user clicks for an action: its entry in the menu bar's menu
    // (the menu's title), or a control that shows it; null when none shows.
    QWidget* controlOf(QAction* a, QPoint* at) const
    {
        if (!window)
            return nullptr;
        QMenuBar* bar = window->menuBar();
        std::function<bool(const QList<QAction*>&)> holds = [&](const QList<QAction*>& list) {
            for (QAction* x : list)
                if (x == a || (x->menu() && holds(x->menu()->actions())))
                    return true;
            return false;
        };
        for (QAction* top : bar->actions())
            if (top->menu() && top->isVisible() && holds(top->menu()->actions())) {
                *at = bar->actionGeometry(top).center();
                return bar;
            }
        for (QObject* o : a->associatedObjects())
            if (auto* w = qobject_cast<QWidget*>(o);
                w && !qobject_cast<QMenu*>(w) && w->isVisible()) {
                if (auto* tb = qobject_cast<QToolBar*>(w)) {
                    QWidget* button = tb->widgetForAction(a);
                    if (!button || !button->isVisible())
                        continue;
                    w = button;
                }
                *at = QPoint(w->width() / 2, w->height() / 2);
                return w;
            }
        return nullptr;
    }

    static QString windowName(const QWindow* w)
    {
        if (!w)
            return QStringLiteral("none");
        return enc(QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':')
            + (scratchRoot.isEmpty()
                    ? w->title()
                    : QString(w->title()).replace(scratchRoot, QStringLiteral("@"))));
    }

    // A key pressed as a user presses it: to the window that has the focus,
    // through the window system, which matches the keys' shortcuts and
    // honours modality.
    void userKey(const QKeyCombination& c, QWidget* modal)
    {
        QWindow* to = QGuiApplication::focusWindow();
        if (!to && modal)
            to = modal->windowHandle();
        if (!to && window)
            to = window->windowHandle();
        if (to)
            QTest::keyClick(to, c.key(), c.keyboardModifiers());
    }

    // A click at `p` of `w` through the window system: a window a modal
    // window blocks does not get it. True when the window was not blocked.
    bool userClick(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* top = w->window();
        QWindow* handle = top->windowHandle();
        if (!handle)
            return false;
        const bool blocked = QApplication::activeModalWidget()
            && QApplication::activeModalWidget() != top
            && !QApplication::activeModalWidget()->isAncestorOf(w);
        QTest::mouseClick(handle, button, Qt::NoModifier, w->mapTo(top, p));
        return !blocked;
    }

    // A step while a modal window is up, as a user's input goes: actions,
    // tools and editors by their keys (or a click on their menu or control),
    // keys to the window that has the focus, clicks through the window
    // system. The toolkit and the program decide what reaches them. An
    // empty text when the program took it, "refused ..." when it did not,
    // else why it was dropped.
    QString performUnderModal(const QStringList& s, QWidget* modal)
    {
        const QString kind = s.value(0);
        const QString under = QStringLiteral(" while ") + windowName(modal->windowHandle())
            + QStringLiteral(" is up");
        if (kind == QLatin1String("action") || kind == QLatin1String("tool")
            || kind == QLatin1String("editor")) {
            QPointer<QAction> a = actionOf(s);
            if (!a)
                return QStringLiteral("no such action");
            const QKeySequence key = keyOf(a);
            bool triggered = false;
            const auto c = connect(a, &QAction::triggered, this, [&] { triggered = true; });
            QString how;
            if (!key.isEmpty()) {
                how = QStringLiteral("key ")
                    + key.toString(QKeySequence::PortableText)
                          .replace(QLatin1Char(' '), QLatin1Char('_'))
                    + QStringLiteral(" to ") + windowName(QGuiApplication::focusWindow());
                userKey(key[0], modal);
            } else {
                QPoint at;
                QWidget* control = controlOf(a, &at);
                if (!control)
                    return QStringLiteral("no key and no control shows it");
                how = QStringLiteral("click on ") + pathOf(control);
                userClick(control, at);
                // A menu that opened anyway is closed.
                if (QWidget* popup = QApplication::activePopupWidget())
                    QTest::keyClick(popup, Qt::Key_Escape);
            }
            disconnect(c);
            note = QStringLiteral("sent ") + how;
            return triggered
                ? QString()
                : QStringLiteral("refused ") + how + QStringLiteral(": not triggered") + under;
        }
        if (kind.startsWith(QLatin1String("tab"))) {
            QTabBar* tabs = intf ? intf->projectTabs() : nullptr;
            const int i = s.value(1).toInt();
            if (!tabs || i >= tabs->count() || !tabs->isVisible())
                return QStringLiteral("no such tab");
            QWidget* target = tabs;
            QPoint at = tabs->tabRect(i).center();
            if (kind == QLatin1String("tabclose")) {
                QWidget* close = tabs->tabButton(i, QTabBar::RightSide);
                if (!close)
                    close = tabs->tabButton(i, QTabBar::LeftSide);
                if (!close || !close->isVisible())
                    return QStringLiteral("the tab has no close button");
                target = close;
                at = QPoint(close->width() / 2, close->height() / 2);
            }
            note = QStringLiteral("sent click on ") + pathOf(target);
            return userClick(target, at)
                ? QString()
                : QStringLiteral("refused click on the tab bar: blocked") + under;
        }
        if (kind == QLatin1String("key") || kind == QLatin1String("type")) {
            QWidget* target
                = widgetAt(kind == QLatin1String("type") ? QStringLiteral("focus") : s.value(1));
            if (target && (target->window() == modal || modal->isAncestorOf(target)))
                return performDirect(s);
            if (kind == QLatin1String("type"))
                return QStringLiteral("no focus widget");
            // Keys go where the focus is, whatever the step aimed at.
            const QKeySequence seq
                = QKeySequence::fromString(s.value(2), QKeySequence::PortableText);
            if (seq.isEmpty())
                return QStringLiteral("no key");
            note = QStringLiteral("sent key to ") + windowName(QGuiApplication::focusWindow());
            userKey(seq[0], modal);
            return QString();
        }
        if (kind == QLatin1String("click") || kind == QLatin1String("drag")) {
            QWidget* target = widgetAt(s.value(1));
            if (!target)
                return QStringLiteral("no such widget");
            if (target->window() == modal || modal->isAncestorOf(target))
                return performDirect(s);
            const QPoint p = pointIn(target, s.value(2), s.value(3));
            note = QStringLiteral("sent click on ") + pathOf(target);
            return userClick(target, p)
                ? QString()
                : QStringLiteral("refused click: its window is blocked") + under;
        }
        return performDirect(s);
    }

    QString note; // what a step under a modal window sent

    // Performs one step: an empty text, else why it did not (the log says).
    QString perform(const QStringList& s)
    {
        ++events;
        note.clear();
        const QString kind = s.value(0);
        if (!window)
            return QStringLiteral("the main window is gone");
        // While a modal window is up, input goes as the window system sends
        // it; a project handed over by another instance still arrives.
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && kind != QLatin1String("open") && kind != QLatin1String("wait"))
            return performUnderModal(s, modal);
        return performDirect(s);
    }

    QString performDirect(const QStringList& s)
    {
        const QString kind = s.value(0);
        if (!window->isVisible()) {
            // Quit closed it: the program would have ended; here it comes back.
            window->show();
            window->activateWindow();
        }
        if (kind == QLatin1String("action") || kind == QLatin1String("tool")) {
            QAction* a = actionOf(s);
            if (!a)
                return QStringLiteral("no such action");
            if (!a->isEnabled())
                return QStringLiteral("disabled");
            // A user reaches it by its key in the editors it holds in, or
            // through a menu or control that shows it.
            QActionManager* m = intf ? intf->actionManager() : nullptr;
            QPoint unused;
            if (const QActionInfo* info = QActionInfo::of(a); m && info
                && !info->scope[QActionInfo::AllEditors]
                && (m->currentEditor() < 0 || m->currentEditor() >= QActionInfo::ScopeCount
                    || !info->scope[m->currentEditor()])
                && !controlOf(a, &unused))
                return QStringLiteral("not in the current editor and no menu or control shows it");
            a->trigger();
        } else if (kind == QLatin1String("editor")) {
            QAction* a = actionOf(s);
            if (!a)
                return QStringLiteral("no such editor");
            if (!a->isVisible() || !a->isEnabled())
                return QStringLiteral("editor hidden or disabled");
            a->trigger();
        } else if (kind == QLatin1String("key")) {
            QWidget* w = widgetAt(s.value(1));
            const QKeySequence seq
                = QKeySequence::fromString(s.value(2), QKeySequence::PortableText);
            if (!w)
                return QStringLiteral("no such widget");
            if (seq.isEmpty())
                return QStringLiteral("no key");
            const QKeyCombination c = seq[0];
            QTest::keyClick(w, c.key(), c.keyboardModifiers());
        } else if (kind == QLatin1String("type")) {
            QPointer<QWidget> w = widgetAt(QStringLiteral("focus"));
            if (!w)
                return QStringLiteral("no focus widget");
            for (const QChar c : dec(s.value(1))) {
                if (!w)
                    break;
                if (c == QLatin1Char('\n'))
                    QTest::keyClick(w, Qt::Key_Return);
                else if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
                    QTest::keyClick(w, c.toLatin1());
                w = QApplication::focusWidget();
            }
        } else if (kind == QLatin1String("click")) {
            QWidget* w = widgetAt(s.value(1));
            if (!w)
                return QStringLiteral("no such widget");
            const QPoint p = pointIn(w, s.value(2), s.value(3));
            const QString b = s.value(4);
            if (b == QLatin1String("double"))
                QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
            else
                QTest::mouseClick(w, b == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton,
                    Qt::NoModifier, p);
        } else if (kind == QLatin1String("drag")) {
            QPointer<QWidget> w = widgetAt(s.value(1));
            if (!w)
                return QStringLiteral("no such widget");
            const QPoint from = pointIn(w, s.value(2), s.value(3));
            const QPoint to = pointIn(w, s.value(4), s.value(5));
            QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
            for (int i = 1; i <= 4 && w; ++i)
                QTest::mouseMove(w, from + (to - from) * i / 4);
            if (w)
                QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
        } else if (kind == QLatin1String("tab") || kind == QLatin1String("tabclose")) {
            QTabBar* tabs = intf ? intf->projectTabs() : nullptr;
            const int i = s.value(1).toInt();
            if (!tabs || i >= tabs->count() || !tabs->isVisible())
                return QStringLiteral("no such tab");
            if (kind == QLatin1String("tab")) {
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
            } else {
                QWidget* close = tabs->tabButton(i, QTabBar::RightSide);
                if (!close)
                    close = tabs->tabButton(i, QTabBar::LeftSide);
                if (!close || !close->isVisible())
                    return QStringLiteral("the tab has no close button");
                QTest::mouseClick(close, Qt::LeftButton);
            }
        } else if (kind == QLatin1String("open")) {
            if (!intf)
                return QStringLiteral("no interface");
            intf->openProject(decPath(s.value(1)));
        } else if (kind == QLatin1String("wait")) {
            QTest::qWait(s.value(1).toInt());
        } else {
            return QStringLiteral("unknown step");
        }
        return QString();
    }

    long long dropped = 0, refused = 0, sent = 0;

    // Performs a step and writes what became of it under its lines: "drop"
    // with the reason when the driver could not perform it, "refused" when
    // the program did not take the input a user's would be, "sent" for
    // input that went through the window system.
    void performLogged(const QStringList& s)
    {
        const QString why = perform(s);
        const QString text = s.join(QLatin1Char(' '));
        if (!note.isEmpty()) {
            ++sent;
            writeLine(QStringLiteral("  sent ") + text + QStringLiteral(" : ") + note.mid(5));
        }
        if (why.startsWith(QLatin1String("refused "))) {
            ++refused;
            writeLine(QStringLiteral("  refused ") + text + QStringLiteral(" : ") + why.mid(8));
        } else if (!why.isEmpty()) {
            ++dropped;
            writeLine(QStringLiteral("  drop ") + text + QStringLiteral(" : ") + why);
        }
        note.clear();
    }

    void step(const QStringList& s)
    {
        ++stepNo;
        writeLine(QStringLiteral("step ") + s.join(QLatin1Char(' ')));
        stepStarted = nowMs();
        ++depth;
        waiting = s.value(0) == QLatin1String("wait");
        performLogged(s);
        waiting = false;
        --depth;
        QCoreApplication::processEvents();
    }

    // A step that runs a loop of its own that no modal window holds (an
    // animation playing until Stop) gets the next steps from inside it, as
    // the user's input would come. The run's next step, false at its end.
    std::function<bool()> next;
    int depth = 0;
    bool waiting = false;
    QTimer nested;

    // The animation player ticks on: the next step comes every 15 of its
    // ticks (a quarter of a second), counted rather than timed, so that a
    // run of the seed gets it at the same frame.
    QPointer<QAnimationsEditor> player;
    int ticks = 0;
    void tick()
    {
        if (++ticks % 15 == 0)
            nestedStep();
    }

    void nestedStep()
    {
        if (depth == 0 || depth > 2 || waiting || QApplication::activeModalWidget()
            || QApplication::activePopupWidget() || !next)
            return;
        if (!next()) {
            // The run is over: what plays stops, so that the step returns.
            for (const char* name : { "air_stop", "snd_stop" })
                if (QAction* a
                    = intf ? intf->actionManager()->fromName(QLatin1String(name)) : nullptr)
                    a->trigger();
        }
    }

    void startNesting()
    {
        nested.setInterval(250);
        // Other loops (a sound playing) are paced by the clock.
        connect(&nested, &QTimer::timeout, this, [this] {
            if (nowMs() - stepStarted >= 250 && !(player && player->isPlaying()))
                nestedStep();
        });
        nested.start();
    }

    // --- Progress windows and dialogs that run their own exec()

    // A progress window just shown: at the chosen step of its job, Escape
    // and then the chosen input, in the window's own event pass, as input
    // queued meanwhile would run.
    void progressShown(QProgressDialog* progress)
    {
        QProgressBar* bar = progress->findChild<QProgressBar*>();
        if (!bar || progressArmed)
            return;
        // per cent of the job, whether Escape goes first, then a step.
        const QStringList a = answer(QStringLiteral("progress"),
            [&] {
                if (mode == Mode::Jobs || !chance(50))
                    return QStringList { QStringLiteral("none") };
                static const int at[] = { 0, 1, 50, 100 };
                QStringList r { QString::number(at[pick(4)]),
                    chance(70) ? QStringLiteral("esc") : QStringLiteral("-") };
                if (chance(80))
                    r += randomStep();
                return r;
            },
            { QStringLiteral("none") });
        if (a.value(0) == QLatin1String("none"))
            return;
        progressArmed = true;
        const int percent = a.value(0).toInt();
        const bool escape = a.value(1) == QLatin1String("esc");
        const QStringList then = a.mid(2);
        auto fired = std::make_shared<bool>(false);
        const auto act
            = [this, progress = QPointer<QProgressDialog>(progress), escape, then, fired] {
                  if (*fired)
                      return;
                  *fired = true;
                  progressArmed = false;
                  ++events;
                  if (escape && progress && progress->isVisible())
                      QTest::keyClick(progress, Qt::Key_Escape);
                  if (!then.isEmpty())
                      performLogged(then);
              };
        const auto check = [bar, percent, act](int value) {
            const int max = bar->maximum();
            const int target = std::max(bar->minimum(), max * percent / 100);
            if (value >= target || (percent == 100 && value == max))
                QTimer::singleShot(0, driver, act);
        };
        connect(bar, &QProgressBar::valueChanged, this, check);
        // A window gone before its moment: the input comes after it.
        connect(progress, &QObject::destroyed, this, [act] { QTimer::singleShot(0, driver, act); });
        check(bar->value());
    }

    // A dialog running its own exec(): a few inputs into it, then it is
    // accepted, rejected or escaped.
    void dialogShown(QDialog* dialog)
    {
        QPointer<QDialog> d(dialog);
        QTimer::singleShot(0, this, [this, d] {
            if (!d || !d->isVisible())
                return;
            const QStringList a = answer(QStringLiteral("dialog"),
                [&] {
                    static const char* const ends[] = { "accept", "reject", "escape", "enter" };
                    if (mode == Mode::Jobs)
                        return QStringList { QStringLiteral("accept") };
                    QStringList r { QLatin1String(ends[pick(4)]) };
                    // Clicks on its own controls first.
                    const QList<QWidget*> inside = d->findChildren<QWidget*>();
                    for (int n = pick(4); n > 0 && !inside.isEmpty(); --n) {
                        QWidget* w = inside.at(pick(int(inside.size())));
                        if (w->isVisible() && w->isEnabled() && !qobject_cast<QAbstractButton*>(w))
                            r << enc(pathOf(w).section(QLatin1Char('/'), 1)) << frac(pick(1000))
                              << frac(pick(1000));
                    }
                    return r;
                },
                { QStringLiteral("reject") });
            for (int i = 1; d && i + 2 < a.size(); i += 3) {
                QWidget* w = widgetUnder(d, dec(a.at(i)));
                if (w)
                    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                        pointIn(w, a.value(i + 1), a.value(i + 2)));
            }
            if (!d || !d->isVisible())
                return;
            const QString end = a.value(0);
            if (end == QLatin1String("accept"))
                d->accept();
            else if (end == QLatin1String("escape"))
                QTest::keyClick(d, Qt::Key_Escape);
            else if (end == QLatin1String("enter"))
                QTest::keyClick(d, Qt::Key_Return);
            else
                d->reject();
            // A dialog that refuses to close (a check failed) is closed.
            QTimer::singleShot(0, this, [d] {
                if (d && d->isVisible())
                    d->done(QDialog::Rejected);
            });
        });
    }

    QWidget* widgetUnder(QWidget* root, const QString& rel) const
    {
        QWidget* w = root;
        for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            const QString cls = part.section(QLatin1Char('.'), 0, 0);
            const int index = part.section(QLatin1Char('.'), 1).toInt();
            QWidget* found = nullptr;
            int n = 0;
            for (QObject* o : w->children())
                if (o->isWidgetType() && QLatin1String(o->metaObject()->className()) == cls
                    && n++ == index) {
                    found = static_cast<QWidget*>(o);
                    break;
                }
            if (!(w = found))
                return nullptr;
        }
        return w->isVisible() ? w : nullptr;
    }

    // A context menu running its own exec(): an entry chosen or none.
    void menuShown(QMenu* menu)
    {
        QPointer<QMenu> m(menu);
        QTimer::singleShot(0, this, [this, m] {
            if (!m || !m->isVisible())
                return;
            const QStringList a = answer(QStringLiteral("menu"),
                [&] {
                    if (mode == Mode::Jobs || chance(30))
                        return QStringList { QStringLiteral("close") };
                    return QStringList { QString::number(pick(int(m->actions().size()) + 1)) };
                },
                { QStringLiteral("close") });
            if (a.value(0) == QLatin1String("close")) {
                QTest::keyClick(m, Qt::Key_Escape);
            } else {
                for (int i = a.value(0).toInt(); i > 0 && m; --i)
                    QTest::keyClick(m, Qt::Key_Down);
                if (m)
                    QTest::keyClick(m, Qt::Key_Return);
            }
            QTimer::singleShot(0, this, [m] {
                if (m && m->isVisible())
                    m->close();
            });
        });
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Windows numbered in the order they first take an event.
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            serialOf(o);
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (auto* p = qobject_cast<QProgressDialog*>(w))
                progressShown(p);
            else if (auto* d = qobject_cast<QDialog*>(w); d && d->isModal())
                dialogShown(d);
            else if (auto* m = qobject_cast<QMenu*>(w))
                menuShown(m);
            else if (w->isWindow() && w->windowModality() != Qt::NonModal
                && !qobject_cast<QDialog*>(w))
                // A modal window that is not a dialog: closed at once.
                QTimer::singleShot(0, w, [w] { w->close(); });
        }
        return false;
    }

    // --- Files the file dialogs answer

    QString fileFor(const QStdDialogs::Request& r)
    {
        QStringList patterns;
        static const QRegularExpression star(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
        for (auto it = star.globalMatch(r.filter); it.hasNext();)
            patterns << QStringLiteral("*.") + it.next().captured(1);
        if (r.kind == QStdDialogs::SaveFile) {
            const QString ext
                = patterns.isEmpty() ? QStringLiteral("out") : patterns.first().mid(2);
            return scratch + QStringLiteral("/out/f") + QString::number(pick(5)) + QLatin1Char('.')
                + ext;
        }
        QDirIterator it(scratch,
            patterns.isEmpty() ? QStringList { QStringLiteral("*") } : patterns, QDir::Files,
            QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        // In the order of their names as the log writes them (a backup's
        // folder by its place, not its time).
        std::sort(found.begin(), found.end(),
            [](const QString& a, const QString& b) { return encPath(a) < encPath(b); });
        if (found.isEmpty() || chance(10))
            return scratch + QStringLiteral("/missing.")
                + (patterns.isEmpty() ? QStringLiteral("x") : patterns.first().mid(2));
        return found.at(pick(int(found.size())));
    }
};

// The file, folder, colour and text dialogs.
class Dialogs : public QStdDialogs
{
public:
    Answer ask(const Request& r) override
    {
        const QStringList a = driver->answer(QStringLiteral("file"),
            [&] {
                const bool jobs = driver->mode == Mode::Jobs;
                if (!jobs && driver->chance(20))
                    return QStringList { QStringLiteral("cancel") };
                switch (r.kind) {
                case Color:
                    return QStringList { QColor::fromRgb(QRgb(driver->rng())).name() };
                case Text:
                    return QStringList { enc(QStringLiteral("t%1").arg(driver->pick(100))) };
                case Directory:
                    return QStringList { encPath(driver->scratch + QStringLiteral("/out")) };
                case OpenFiles: {
                    QStringList r2;
                    for (int n = 1 + driver->pick(3); n > 0; --n)
                        r2 << encPath(driver->fileFor(r));
                    return r2;
                }
                default:
                    return QStringList { encPath(driver->fileFor(r)) };
                }
            },
            { QStringLiteral("cancel") });
        Answer answer;
        if (a.value(0) == QLatin1String("cancel"))
            return answer;
        answer.accepted = true;
        if (r.kind == Color)
            answer.color = QColor(a.value(0));
        else if (r.kind == Text)
            answer.text = dec(a.value(0));
        else
            for (const QString& f : a)
                answer.files << decPath(f);
        return answer;
    }
};

// Message boxes: one of the buttons they offer.
class Prompts : public QPrompt
{
public:
    Button ask(Kind, QWidget*, const QString&, const QString&, Buttons buttons,
        Button defaultButton) override
    {
        QList<Button> offered;
        for (uint bit = 0x400; bit <= 0x08000000; bit <<= 1)
            if (buttons.testFlag(Button(bit)))
                offered << Button(bit);
        if (offered.isEmpty())
            offered << Ok;
        const QStringList a = driver->answer(QStringLiteral("prompt"),
            [&] {
                if (driver->mode == Mode::Jobs) {
                    for (Button b : { Yes, Ok, Save, Discard })
                        if (offered.contains(b))
                            return QStringList { QString::number(uint(b)) };
                }
                return QStringList { QString::number(
                    uint(offered.at(driver->pick(int(offered.size()))))) };
            },
            { QString::number(uint(defaultButton == NoButton ? offered.first() : defaultButton)) });
        return Button(a.value(0).toUInt());
    }
};

// The editors' small dialogs: cancelled, every item (what lets a job run
// over the whole archive), or the real dialog, answered once it shows.
class EditDialogs : public QEditDialogs
{
public:
    template<typename T, typename Real, typename All>
    std::optional<T> choose(const char* name, Real real, All all)
    {
        const QStringList a = driver->answer(QStringLiteral("edit"),
            [&] {
                if (driver->mode == Mode::Jobs)
                    return QStringList { QLatin1String(name), QStringLiteral("all") };
                static const char* const c[] = { "cancel", "real", "real", "all" };
                return QStringList { QLatin1String(name), QLatin1String(c[driver->pick(4)]) };
            },
            { QLatin1String(name), QStringLiteral("cancel") });
        if (a.value(1) == QLatin1String("real"))
            return real();
        if (a.value(1) == QLatin1String("all"))
            return all();
        return std::nullopt;
    }
    std::optional<SaveItemInfo> saveItem(QWidget* parent, int group) override
    {
        return choose<SaveItemInfo>(
            "saveItem", [&] { return QEditDialogs::saveItem(parent, group); },
            [&] {
                return std::optional<SaveItemInfo>(SaveItemInfo { 1, false, group, 0, 0 });
            });
    }
    std::optional<ExpDlgInfo> exp(QWidget* parent) override
    {
        return choose<ExpDlgInfo>(
            "exp", [&] { return QEditDialogs::exp(parent); },
            [&] {
                return std::optional<ExpDlgInfo>(ExpDlgInfo { true, 0 });
            });
    }
#define TQ_REAL_OR_CANCEL(T, fn, params, args)                                                     \
    std::optional<T> fn params override                                                            \
    {                                                                                              \
        return choose<T>(                                                                          \
            #fn, [&] { return QEditDialogs::fn args; }, [&] { return QEditDialogs::fn args; });    \
    }
    TQ_REAL_OR_CANCEL(AddAnimInfo, addAnim, (QWidget * p), (p))
    TQ_REAL_OR_CANCEL(AddPalInfo, addPal, (QWidget * p, bool s, bool r), (p, s, r))
    TQ_REAL_OR_CANCEL(AddSomInfo, addSom, (QWidget * p, bool i), (p, i))
    TQ_REAL_OR_CANCEL(AddSprInfo, addSpr, (QWidget * p, QSubItem pal, QPoint axis), (p, pal, axis))
    TQ_REAL_OR_CANCEL(QList<int>, appPal, (QWidget * p, QSprites* s), (p, s))
    TQ_REAL_OR_CANCEL(DelGrpInfo, delGrp, (QWidget * p, int g), (p, g))
    TQ_REAL_OR_CANCEL(PalDlgInfo, pal, (QWidget * p, QSubItem pal), (p, pal))
    TQ_REAL_OR_CANCEL(RenGrpInfo, renGrp, (QWidget * p, int g), (p, g))
    TQ_REAL_OR_CANCEL(uint, saveSpr, (QWidget * p, uint v), (p, v))
    TQ_REAL_OR_CANCEL(
        QList<uint>, share, (QWidget * p, QSprites* s, const QList<uint>& i), (p, s, i))
    TQ_REAL_OR_CANCEL(SprImportInfo, sprImport, (QWidget * p), (p))
    TQ_REAL_OR_CANCEL(AnimImportInfo, animImport, (QWidget * p), (p))
    TQ_REAL_OR_CANCEL(
        TabImportInfo, tabImport, (QWidget * p, QProject* c, const QString& g), (p, c, g))
#undef TQ_REAL_OR_CANCEL
};

class ImgEditDialogs : public QImgEditDialogs
{
public:
    template<typename T, typename Real> std::optional<T> choose(const char* name, Real real)
    {
        const QStringList a = driver->answer(QStringLiteral("imgedit"),
            [&] {
                return QStringList { QLatin1String(name),
                    driver->mode != Mode::Jobs && driver->chance(40) ? QStringLiteral("cancel")
                                                                     : QStringLiteral("real") };
            },
            { QLatin1String(name), QStringLiteral("cancel") });
        if (a.value(1) == QLatin1String("real"))
            return real();
        return std::nullopt;
    }
    std::optional<RotImgInfo> rotImg(QWidget* p) override
    {
        return choose<RotImgInfo>("rotImg", [&] { return QImgEditDialogs::rotImg(p); });
    }
    std::optional<ImgResizeInfo> imgResize(QWidget* p, QSize s) override
    {
        return choose<ImgResizeInfo>("imgResize", [&] { return QImgEditDialogs::imgResize(p, s); });
    }
    std::optional<ImgInfo> imgInfo(QWidget* p, int f, QSize s) override
    {
        return choose<ImgInfo>("imgInfo", [&] { return QImgEditDialogs::imgInfo(p, f, s); });
    }
    std::optional<QSubItem> grpIdx(QWidget* p) override
    {
        return choose<QSubItem>("grpIdx", [&] { return QImgEditDialogs::grpIdx(p); });
    }
    std::optional<std::array<QRGBA, 256>> palEditor(
        QWidget* p, QPaths* paths, const std::array<QRGBA, 256>& c, const QImage& i) override
    {
        return choose<std::array<QRGBA, 256>>(
            "palEditor", [&] { return QImgEditDialogs::palEditor(p, paths, c, i); });
    }
};

// The controller's own dialogs: answered without showing, or shown and
// answered as any dialog.
int runControllerDialog(QDialog* dialog)
{
    const QStringList a = driver->answer(QStringLiteral("run"),
        [&] {
            static const char* const c[] = { "accept", "reject", "exec" };
            return QStringList { driver->mode == Mode::Jobs ? QStringLiteral("reject")
                                                            : QLatin1String(c[driver->pick(3)]) };
        },
        { QStringLiteral("reject") });
    if (a.value(0) == QLatin1String("exec"))
        return dialog->exec();
    return a.value(0) == QLatin1String("accept") ? int(QDialog::Accepted) : int(QDialog::Rejected);
}

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        if (!QDir().mkpath(QFileInfo(dst).absolutePath()) || !QFile::copy(src, dst)
            || !QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            return false;
    }
    return true;
}

struct Options {
    quint32 seed = 1;
    int steps = 300;
    int seconds = 120;
    int stepSeconds = 120; // a step taking longer is a hang
    QString logPath;
    QString replayPath;
    bool jobs = false;
    QString jobFilter; // jobs whose case name contains it
    QString jobCase; // the one case of that name
    bool listJobs = false;
    int characters = 2;
};

// The scratch folder: the program's data folder, the user's folder, the
// characters (writable copies) and the files written.
struct World {
    QTemporaryDir dir;
    QString data, user;
    QStringList characters;
    bool make(const QString& corpus)
    {
        if (!dir.isValid())
            return false;
        data = dir.filePath(QStringLiteral("data"));
        user = dir.filePath(QStringLiteral("user"));
        if (!copyTree(QStringLiteral(TQ_SOURCE_DIR "/data"), data) || !QDir().mkpath(user)
            || !QDir().mkpath(dir.filePath(QStringLiteral("out"))))
            return false;
        // The shipped keys, so that Ctrl+W and the others work.
        QFile::copy(
            data + QStringLiteral("/shortcuts.xml"), user + QStringLiteral("/shortcuts.xml"));
        // Tool scripts for the Tools menu: one changes the current sprite,
        // one changes it and fails.
        QDir().mkpath(data + QStringLiteral("/scripts/tool"));
        const auto write = [&](const char* name, const char* text) {
            QFile f(data + QStringLiteral("/scripts/tool/") + QLatin1String(name));
            return f.open(QIODevice::WriteOnly) && f.write(text) > 0;
        };
        write("Shift.lua",
            "function main()\n"
            "  local s = project().sprites\n"
            "  local x = s:at(s.currentIndex)\n"
            "  if x then x.offsetX = x.offsetX + 1 end\n"
            "end\n");
        write("Fail.lua",
            "function main()\n"
            "  local s = project().sprites\n"
            "  local x = s:at(s.currentIndex)\n"
            "  if x then x.offsetY = x.offsetY - 1 end\n"
            "  error('failed on purpose')\n"
            "end\n");
        for (const char* def : characterDefs) {
            const QFileInfo info(corpus + QLatin1Char('/') + QLatin1String(def));
            if (!info.exists())
                continue;
            const QString to = dir.filePath(QStringLiteral("chars/") + info.dir().dirName());
            if (!copyTree(info.absolutePath(), to))
                return false;
            characters << to + QLatin1Char('/') + info.fileName();
        }
        return true;
    }
};

// One run: a main window made as the program makes it, the given steps or
// random ones, then the window closed and deleted.
struct Run {
    World& world;
    explicit Run(World& w)
        : world(w)
    {
    }

    void start()
    {
        configMan = new QConfigManager;
        configMan->settings[QStringLiteral("confirm_close")] = true;
        presetMan = new QPresetManager(world.data);
        iconMan = new QIconManager(world.data + QStringLiteral("/iconsets"));
        styleMan = new QStylesheetManager(world.data + QStringLiteral("/styles"));
        colorMan = new QColorsetManager(world.data + QStringLiteral("/colorsets"));
        synColors = new QSyntaxColors;
        driver->window = new MainWindow(nullptr, world.data, world.user);
        driver->player = dynamic_cast<QAnimationsEditor*>(intf->editor(QEditorAnimations));
        if (driver->player)
            driver->player->tickHook = [] { driver->tick(); };
        for (const char* name : inertActions)
            if (QAction* a = intf->actionManager()->fromName(QLatin1String(name)))
                QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        driver->window->show();
        driver->window->activateWindow();
        QCoreApplication::processEvents();
    }

    void finish()
    {
        // The end is not part of the log: every question answered so that
        // the window closes.
        driver->log = nullptr;
        driver->mode = Mode::Jobs;
        driver->answers.clear();
        if (driver->window) {
            // What the program does at its end: the window closes (every
            // project asked to close), then goes.
            configMan->settings[QStringLiteral("confirm_close")] = false;
            driver->window->close();
            delete driver->window.data();
        }
        QCoreApplication::processEvents();
        delete synColors;
        synColors = nullptr;
        delete colorMan;
        colorMan = nullptr;
        delete styleMan;
        styleMan = nullptr;
        delete iconMan;
        iconMan = nullptr;
        delete presetMan;
        presetMan = nullptr;
        delete configMan;
        configMan = nullptr;
    }
};

QList<QStringList> parseSteps(const QString& path, QList<QList<QStringList>>* answers)
{
    QList<QStringList> steps;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return steps;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("step "))) {
            steps << t.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            answers->append(QList<QStringList>());
        } else if (t.startsWith(QLatin1String("answer ")) && !answers->isEmpty()) {
            answers->last() << t.mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    return steps;
}

// The jobs that show a progress window: the steps before it, the step that
// starts it.
struct Job {
    const char* name;
    QList<QStringList> before;
    QStringList start;
};

QList<Job> jobs(const QString& large)
{
    const QString big = encPath(large);
    return {
        { "project-open", {}, { QStringLiteral("open"), big } },
        { "sprites-crop", { { QStringLiteral("editor"), QStringLiteral("1") } },
            { QStringLiteral("action"), QStringLiteral("spr_crop") } },
        { "sprites-export", { { QStringLiteral("editor"), QStringLiteral("1") } },
            { QStringLiteral("action"), QStringLiteral("spr_export") } },
        { "palettes-save", { { QStringLiteral("editor"), QStringLiteral("1") } },
            { QStringLiteral("action"), QStringLiteral("pal_save") } },
        { "thumbnails-save",
            { { QStringLiteral("editor"), QStringLiteral("1") },
                { QStringLiteral("action"), QStringLiteral("view_organizer") },
                { QStringLiteral("thumbs") } },
            { QStringLiteral("action"), QStringLiteral("thumb_save") } },
        { "sounds-open", { { QStringLiteral("editor"), QStringLiteral("5") } },
            { QStringLiteral("action"), QStringLiteral("snd_open") } },
        { "sounds-export", { { QStringLiteral("editor"), QStringLiteral("5") } },
            { QStringLiteral("action"), QStringLiteral("snd_export") } },
        { "sounds-save", { { QStringLiteral("editor"), QStringLiteral("5") } },
            { QStringLiteral("action"), QStringLiteral("snd_save") } },
        { "sprites-save", { { QStringLiteral("editor"), QStringLiteral("1") } },
            { QStringLiteral("action"), QStringLiteral("spr_save") } },
        { "project-save", {}, { QStringLiteral("action"), QStringLiteral("file_save") } },
        { "project-saveas", {}, { QStringLiteral("action"), QStringLiteral("file_saveas") } },
        { "backup-create", {}, { QStringLiteral("action"), QStringLiteral("file_backup") } },
    };
}

// Every way to close, switch or quit while a job runs.
QList<std::pair<const char*, QStringList>> followUps(const QString& other)
{
    return {
        { "ctrl-w", { QStringLiteral("key"), QStringLiteral("main"), QStringLiteral("Ctrl+W") } },
        { "close-all", { QStringLiteral("action"), QStringLiteral("file_close_all") } },
        { "tab-click", { QStringLiteral("tab"), QStringLiteral("0") } },
        { "quit", { QStringLiteral("action"), QStringLiteral("file_exit") } },
        { "file-open", { QStringLiteral("action"), QStringLiteral("file_open") } },
        { "tool-script", { QStringLiteral("tool"), enc(QStringLiteral("tool/Shift")) } },
        { "undo", { QStringLiteral("action"), QStringLiteral("edit_undo") } },
        { "hand-over", { QStringLiteral("open"), encPath(other) } },
    };
}

void watchdog(pthread_t main, int stepSeconds)
{
    while (!stopWatchdog) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long long started = stepStarted;
        if (started && nowMs() - started > stepSeconds * 1000LL) {
            std::fprintf(stderr, "random_input: step %d has run for more than %d s: a hang\n",
                driver ? driver->stepNo : -1, stepSeconds);
            std::fflush(stderr);
            // The main thread's stack, through the sanitizer's abort report.
            pthread_kill(main, SIGABRT);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            std::_Exit(3);
        }
    }
}

int usage()
{
    std::fprintf(stderr,
        "usage: random_input [--seed N] [--steps N] [--seconds S] [--step-seconds S]\n"
        "                    [--characters N] [--log FILE]\n"
        "       random_input --replay FILE [--log FILE]\n"
        "       random_input --jobs [--only TEXT | --case NAME] [--log FOLDER]\n"
        "       random_input --list-jobs\n");
    return 2;
}

} // namespace

// Takes the addresses the program would open in a browser or file manager.
class UrlSink : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl&) { }
};

// The thumbnails' job needs a group shown with its images selected.
static bool selectThumbnails()
{
    if (!intf)
        return false;
    intf->switchExtraEditor(QExtraThumbnails);
    auto* view = qobject_cast<QAbstractItemView*>(intf->control(QStringLiteral("thumb_view"), 0));
    if (!view || !view->model())
        return false;
    view->selectAll();
    return true;
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Runs of a seed compare step by step: the toolkit's hashes seeded the
    // same each run, and addresses (which order sets of pointers) the same
    // with the address space's randomisation off, which a new image of the
    // process takes up (TQ_RANDOM_INPUT_ASLR=1 keeps it on).
    if (const int persona = personality(0xffffffff); persona != -1 && !(persona & ADDR_NO_RANDOMIZE)
        && qEnvironmentVariableIsEmpty("TQ_RANDOM_INPUT_ASLR")
        && personality(persona | ADDR_NO_RANDOMIZE) != -1) {
        qputenv("TQ_RANDOM_INPUT_ASLR", "0");
        execv("/proc/self/exe", argv);
    }
    QHashSeed::setDeterministicGlobalSeed();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvaloom"));
    Options o;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const auto next = [&] { return i + 1 < args.size() ? args.at(++i) : QString(); };
        if (a == QLatin1String("--seed"))
            o.seed = next().toUInt();
        else if (a == QLatin1String("--steps"))
            o.steps = next().toInt();
        else if (a == QLatin1String("--seconds"))
            o.seconds = next().toInt();
        else if (a == QLatin1String("--step-seconds"))
            o.stepSeconds = next().toInt();
        else if (a == QLatin1String("--characters"))
            o.characters = next().toInt();
        else if (a == QLatin1String("--log"))
            o.logPath = next();
        else if (a == QLatin1String("--replay"))
            o.replayPath = next();
        else if (a == QLatin1String("--jobs"))
            o.jobs = true;
        else if (a == QLatin1String("--only"))
            o.jobFilter = next();
        else if (a == QLatin1String("--case"))
            o.jobCase = next();
        else if (a == QLatin1String("--list-jobs"))
            o.jobs = o.listJobs = true;
        else
            return usage();
    }

    // The build's sample folder, unless the environment names another.
    const QString corpus = QDir::cleanPath(qEnvironmentVariableIsEmpty("TQ_CORPUS_DIR")
            ? QStringLiteral(TQ_CORPUS_DIR)
            : qEnvironmentVariable("TQ_CORPUS_DIR"));
    if (!QFileInfo::exists(corpus + QLatin1Char('/') + QLatin1String(characterDefs[0]))) {
        std::printf(
            "random_input: sample content not found (%s): nothing to run\n", qPrintable(corpus));
        return 0;
    }
    World world;
    if (!world.make(corpus)) {
        std::fprintf(stderr, "random_input: cannot prepare %s\n", qPrintable(world.dir.path()));
        return 1;
    }

    Q_INIT_RESOURCE(app);
    QPasteGuard::install();
    initCodecs();
    shellFactories() = programFactories();
    QInterface::chooseSpritesVersion = askSpritesVersion;
    QInterface::runTemplate = runTemplateScript;
    QInterface::chooseTemplate = chooseProjectTemplate;
    QInterface::runDialog = runControllerDialog;
    // Nothing leaves the process for a browser or a file manager.
    Driver d;
    driver = &d;
    UrlSink sink;
    for (const char* scheme : { "file", "http", "https", "mailto" })
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &sink, "open");
    d.scratch = world.dir.path();
    scratchRoot = d.scratch;
    d.corpus = corpus;
    d.characters = world.characters;
    Dialogs dialogs;
    Prompts prompts;
    EditDialogs editDialogs;
    ImgEditDialogs imgDialogs;
    QStdDialogs::install(&dialogs);
    QPrompt::install(&prompts);
    QEditDialogs::install(&editDialogs);
    QImgEditDialogs::install(&imgDialogs);
    app.installEventFilter(&d);

    std::thread dog(watchdog, pthread_self(), o.stepSeconds);
    QElapsedTimer clock;
    clock.start();
    const auto openLog = [&](const QString& path, QFile& file, QTextStream& stream) {
        if (path.isEmpty()) {
            d.log = nullptr;
            return;
        }
        file.setFileName(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            stream.setDevice(&file);
            d.log = &stream;
        }
    };

    int runs = 0;
    if (o.jobs) {
        d.mode = Mode::Jobs;
        const QString large = world.characters.last();
        const QString small = world.characters.first();
        QDir().mkpath(o.logPath.isEmpty() ? QStringLiteral(".") : o.logPath);
        for (const Job& job : jobs(large)) {
            for (const int at : { 0, 50, 100 }) {
                for (const auto& [how, then] : followUps(small)) {
                    const QString name = QStringLiteral("%1-at%2-%3")
                                             .arg(QLatin1String(job.name))
                                             .arg(at)
                                             .arg(QLatin1String(how));
                    if ((!o.jobFilter.isEmpty() && !name.contains(o.jobFilter))
                        || (!o.jobCase.isEmpty() && name != o.jobCase))
                        continue;
                    if (o.listJobs) {
                        std::printf("%s\n", qPrintable(name));
                        continue;
                    }
                    QFile file;
                    QTextStream stream;
                    openLog(o.logPath.isEmpty()
                            ? QString()
                            : o.logPath + QLatin1Char('/') + name + QStringLiteral(".log"),
                        file, stream);
                    std::printf("random_input: job %s\n", qPrintable(name));
                    std::fflush(stdout);
                    d.writeLine(QStringLiteral("# job ") + name);
                    Run run(world);
                    run.start();
                    ++runs;
                    d.stepNo = 0;
                    // The small character in the first tab, the large one in
                    // the second; the job works on the large one.
                    d.step({ QStringLiteral("open"), encPath(small) });
                    if (QLatin1String(job.name) != QLatin1String("project-open"))
                        d.step({ QStringLiteral("open"), encPath(large) });
                    for (const QStringList& s : job.before) {
                        if (s.value(0) == QLatin1String("thumbs")) {
                            d.writeLine(QStringLiteral("step thumbs"));
                            selectThumbnails();
                        } else {
                            d.step(s);
                        }
                    }
                    // The job's progress window: Escape at its moment, then
                    // the way out, as the answer a replay reads.
                    d.forced = { QStringList { QStringLiteral("progress"), QString::number(at),
                                     QStringLiteral("esc") }
                        + then };
                    d.step(job.start);
                    if (!d.forced.isEmpty())
                        std::printf("random_input: %s showed no progress window\n", job.name);
                    d.forced.clear();
                    QCoreApplication::processEvents();
                    // Afterwards: the window used again.
                    for (const QStringList& s :
                        QList<QStringList> { { QStringLiteral("editor"), QStringLiteral("1") },
                            { QStringLiteral("editor"), QStringLiteral("2") },
                            { QStringLiteral("action"), QStringLiteral("edit_undo") },
                            { QStringLiteral("editor"), QStringLiteral("5") },
                            { QStringLiteral("action"), QStringLiteral("file_close_all") } })
                        d.step(s);
                    run.finish();
                    stepStarted = 0;
                }
            }
        }
        if (!o.listJobs)
            std::printf("random_input: %d job cases, %lld events, %lld sent through the window "
                        "system, %lld refused by the program, %lld dropped, %lld s\n",
                runs, d.events, d.sent, d.refused, d.dropped, clock.elapsed() / 1000);
    } else if (!o.replayPath.isEmpty()) {
        QList<QList<QStringList>> answers;
        const QList<QStringList> steps = parseSteps(o.replayPath, &answers);
        QFile file;
        QTextStream stream;
        openLog(o.logPath, file, stream);
        d.mode = Mode::Replay;
        Run run(world);
        run.start();
        runs = 1;
        int at = 0;
        d.next = [&] {
            if (at >= steps.size())
                return false;
            const int i = at++;
            d.answers = answers.at(i);
            if (steps.at(i).value(0) == QLatin1String("thumbs")) {
                d.writeLine(QStringLiteral("step thumbs"));
                selectThumbnails();
            } else {
                d.step(steps.at(i));
            }
            return true;
        };
        d.startNesting();
        while (d.next()) { }
        d.next = nullptr;
        d.answers.clear();
        stepStarted = nowMs();
        run.finish();
        std::printf("random_input: replayed %lld steps of %s\n", qlonglong(steps.size()),
            qPrintable(o.replayPath));
    } else {
        QFile file;
        QTextStream stream;
        openLog(o.logPath, file, stream);
        d.rng.seed(o.seed);
        d.writeLine(QStringLiteral("# random_input --seed %1").arg(o.seed));
        Run run(world);
        run.start();
        runs = 1;
        // Characters open from the start, chosen by the seed.
        for (int i = 0; i < o.characters && !world.characters.isEmpty(); ++i)
            d.step({ QStringLiteral("open"),
                encPath(world.characters.at(d.pick(int(world.characters.size())))) });
        int actionCount = 0;
        d.next = [&] {
            if (d.stepNo >= o.steps || clock.elapsed() >= o.seconds * 1000LL)
                return false;
            actionCount = std::max(actionCount, int(d.allActions().size()));
            d.step(d.randomStep());
            return true;
        };
        d.startNesting();
        while (d.next()) { }
        d.next = nullptr;
        stepStarted = nowMs();
        run.finish();
        std::printf("random_input: seed %u, %d steps, %lld events, %lld sent through the window "
                    "system, %lld refused by the program, %lld dropped, %d actions, %lld s\n",
            o.seed, d.stepNo, d.events, d.sent, d.refused, d.dropped, actionCount,
            clock.elapsed() / 1000);
    }
    stopWatchdog = true;
    dog.join();
    for (const char* scheme : { "file", "http", "https", "mailto" })
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    QStdDialogs::install(nullptr);
    QPrompt::install(nullptr);
    QEditDialogs::install(nullptr);
    QImgEditDialogs::install(nullptr);
    QInterface::runDialog = nullptr;
    driver = nullptr;
    return 0;
}

#include "random_input.moc"
