// The animation text window: Apply hands back the whole text each time, Close
// hides, setText replaces the text without a signal and without undo history.

#include "dialogs/animedittxt.h"
#include "mugen/startup.h"
#include "text/syntaxeditor.h"
#include "texteditors/txteditor.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

class TestAnimEditTxt : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test and cleanupTestCase once after the last, so
    // each window below is built and destroyed between the two calls.
    void initTestCase() { initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data")); }
    void cleanupTestCase() { releaseDocuments(); }

    void applyHandsBackTheText()
    {
        AnimEditTxt w;
        QVERIFY(!w.isVisible());
        QCOMPARE(w.layout()->itemAt(0)->widget(), static_cast<QWidget*>(w.editor()));
        QCOMPARE(w.editor()->wordWrapMode(), QTextOption::NoWrap);
        // The spy is attached before setText, so a signal sent by setText would be counted and the
        // check for zero would fail.
        QSignalSpy applied(&w, &AnimEditTxt::updateFromText);
        w.setText(QStringLiteral("[Begin Action 1]\n1,0, 0,0, 5"));
        QCOMPARE(applied.count(), 0);
        QVERIFY(!w.document()->document()->isUndoAvailable());
        // findChild gives null when no button has this object name, so the pointer is verified
        // before it is used.
        auto* apply = w.findChild<QPushButton*>(QStringLiteral("pushButton_2"));
        QVERIFY(apply);
        QCOMPARE(apply->text(), QStringLiteral("Apply"));
        apply->click();
        apply->click();
        QCOMPARE(applied.count(), 2);
        QCOMPARE(applied.at(0).at(0).toString(), QStringLiteral("[Begin Action 1]\n1,0, 0,0, 5"));
        QCOMPARE(applied.at(1).at(0).toString(), applied.at(0).at(0).toString());
        // An empty text is still handed back: Apply has to emit for it too, and last() then holds
        // the empty string instead of the earlier animation text.
        w.setText(QString());
        apply->click();
        QCOMPARE(applied.last().at(0).toString(), QString());
    }

    void closeHides()
    {
        AnimEditTxt w;
        // The window is built hidden, so without show() the final visibility check would pass even
        // if Close did nothing.
        w.show();
        auto* close = w.findChild<QPushButton*>(QStringLiteral("pushButton"));
        QCOMPARE(close->text(), QStringLiteral("Close"));
        close->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Edit animation as text"));
    }
};

QTEST_MAIN(TestAnimEditTxt)
#include "tst_animedittxt.moc"
