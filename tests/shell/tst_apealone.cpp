/*
 * Runs the palette editor in its stand-alone mode and checks that nothing else of the program
 * appears with it. The managers are set up as globals first, then a zero timer is queued, because
 * the call that shows the editor blocks until it closes. The timer's callback notes what is on
 * screen and closes the dialog; the comparisons follow once the call has returned.
 */
#include "shell/startup.h"

#include "app/intf.h"
#include "foundation/configman.h"
#include "managers/langman.h"
#include "managers/presetman.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

// `tarvaloom -ape`: the palette editor alone, closed from a timer.
class TestApeAlone : public QObject
{
    Q_OBJECT
private slots:
    void onlyThePaletteEditor()
    {
        configMan = new QConfigManager;
        presetMan = new QPresetManager(QStringLiteral(TQ_SOURCE_DIR "/data"));
        presetMan->update();
        langMan = new QLanguageManager(qApp, QStringLiteral(TQ_SOURCE_DIR "/data/languages"));
        QString shown;
        QStringList visibleProjectControls;
        QStringList otherWindows;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            shown = QString::fromLatin1(dialog->metaObject()->className());
            for (const char* name : { "imgSel", "palSel", "imgSelLb", "palSelLb" }) {
                auto* w = dialog->findChild<QWidget*>(QString::fromLatin1(name));
                // A control that can't be found counts as visible, so renaming one fails the test
                // instead of passing unnoticed.
                if (!w || w->isVisible())
                    visibleProjectControls << QString::fromLatin1(name);
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != dialog && w->isVisible())
                    otherWindows << QString::fromLatin1(w->metaObject()->className());
            // Comes last, since closing hides the dialog and its controls would then all read as
            // not visible.
            dialog->close();
        });
        QCOMPARE(runPaletteEditorAlone(), 0);
        QCOMPARE(shown, QStringLiteral("PalEditor"));
        QVERIFY2(visibleProjectControls.isEmpty(), qPrintable(visibleProjectControls.join(' ')));
        QVERIFY2(otherWindows.isEmpty(), qPrintable(otherWindows.join(' ')));
        // No controller, so no main window to write the settings when it goes.
        QCOMPARE(intf, nullptr);
        delete langMan;
        langMan = nullptr;
        delete presetMan;
        presetMan = nullptr;
        delete configMan;
        configMan = nullptr;
    }
};

QTEST_MAIN(TestApeAlone)
#include "tst_apealone.moc"
