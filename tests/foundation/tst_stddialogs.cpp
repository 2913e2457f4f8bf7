/*
 * Checks what callers of QStdDialogs get back when a DialogRecorder answers in place of the user.
 * Answers are queued before the calls and taken in order, and a call that finds the queue empty
 * counts as cancelled. The recorder also keeps the arguments of the calls, so the tests can
 * compare what went in with what came out.
 */
#include "foundation/stddialogs.h"

#include "dialogrecorder.h"

#include <QTest>

// What the seam hands a caller, through the recorder that answers in tests.
class TestStdDialogs : public QObject
{
    Q_OBJECT
private slots:
    void textTellsCancelFromEmpty();
    void selectedFilterOnlyWhenAccepted();
    void unansweredIsCancelled();
};

void TestStdDialogs::textTellsCancelFromEmpty()
{
    DialogRecorder dialogs;
    // An accepted empty text and a cancelled dialog both return an empty string; the ok flag is
    // what separates them.
    dialogs.answerText(QString());
    dialogs.answerCancel();
    dialogs.answerText(QStringLiteral("kick"));
    bool ok = false;
    QCOMPARE(QStdDialogs::getText(nullptr, "Cut", "Item name:", {}, &ok), QString());
    QVERIFY(ok);
    QCOMPARE(QStdDialogs::getText(nullptr, "Cut", "Item name:", {}, &ok), QString());
    QVERIFY(!ok);
    QCOMPARE(QStdDialogs::getText(nullptr, "Cut", "Item name:", "x", &ok), QStringLiteral("kick"));
    QVERIFY(ok);
    QCOMPARE(dialogs.last().kind, QStdDialogs::Text);
    QCOMPARE(dialogs.last().caption, QStringLiteral("Cut"));
    QCOMPARE(dialogs.last().label, QStringLiteral("Item name:"));
    // The recorded text is the initial "x" passed by the caller, not the answer "kick".
    QCOMPARE(dialogs.last().text, QStringLiteral("x"));
}

void TestStdDialogs::selectedFilterOnlyWhenAccepted()
{
    DialogRecorder dialogs;
    QString filter = QStringLiteral("B (*.b)");
    dialogs.answerFiles({ "/x/1.a", "/x/2.a" }, "A (*.a)");
    QCOMPARE(QStdDialogs::getOpenFileNames(nullptr, "Open", "/x", "A (*.a);;B (*.b)", &filter),
             QStringList({ "/x/1.a", "/x/2.a" }));
    // The filter goes in as the preselected B, which the recorder notes, and comes back as the
    // accepted A. The cancelled call below must leave A untouched.
    QCOMPARE(filter, QStringLiteral("A (*.a)"));
    QCOMPARE(dialogs.last().selectedFilter, QStringLiteral("B (*.b)"));
    QCOMPARE(dialogs.last().kind, QStdDialogs::OpenFiles);

    dialogs.answerCancel();
    QCOMPARE(QStdDialogs::getOpenFileName(nullptr, "Open", "/x", "A (*.a);;B (*.b)", &filter),
             QString());
    QCOMPARE(filter, QStringLiteral("A (*.a)"));
}

void TestStdDialogs::unansweredIsCancelled()
{
    DialogRecorder dialogs;
    QCOMPARE(QStdDialogs::getSaveFileName(), QString());
    QCOMPARE(QStdDialogs::getExistingDirectory(nullptr, "Folder", "/tmp"), QString());
    QVERIFY(!QStdDialogs::getColor(Qt::red, nullptr, "Colour", QColorDialog::ShowAlphaChannel)
                 .isValid());
    QCOMPARE(dialogs.last().initial, QColor(Qt::red));
    QCOMPARE(dialogs.last().colorOptions, QColorDialog::ColorDialogOptions(QColorDialog::ShowAlphaChannel));
    dialogs.answerColor(QColor(1, 2, 3, 4));
    QCOMPARE(QStdDialogs::getColor(), QColor(1, 2, 3, 4));
    // Three unanswered calls and one answered call: cancelled dialogs are counted too.
    QCOMPARE(dialogs.count(), 4);
}

QTEST_GUILESS_MAIN(TestStdDialogs)
#include "tst_stddialogs.moc"
