/*
 * Checks the recorder that answers message boxes in tests: queued answers go out first, then
 * defaults, and the boxes are kept for inspection. It replaces QPrompt::instance() while it lives,
 * so nested recorders must end in reverse order.
 */
#include "promptrecorder.h"

#include <QTest>

class TestPrompt : public QObject
{
    Q_OBJECT
private slots:
    void recorderAnswersInOrderThenDefaults();
    void recorderRestoresPreviousPrompt();
};

void TestPrompt::recorderAnswersInOrderThenDefaults()
{
    PromptRecorder rec;
    rec.answer(QPrompt::Yes);
    QCOMPARE(QPrompt::question(nullptr, "T", "first?"), QPrompt::Yes);
    // The single queued answer is used up, so this gives No; the next question names Yes as its
    // default and gets that.
    QCOMPARE(QPrompt::question(nullptr, "T", "second?"), QPrompt::No);
    QCOMPARE(QPrompt::question(nullptr, "T", "third?", QPrompt::Yes | QPrompt::No, QPrompt::Yes),
             QPrompt::Yes);
    QCOMPARE(QPrompt::critical(nullptr, "Error", "bad"), QPrompt::Ok);
    QCOMPARE(rec.count(), 4);
    QCOMPARE(rec.last().kind, QPrompt::Critical);
    QCOMPARE(rec.last().title, QString("Error"));
    QCOMPARE(rec.boxes().at(1).text, QString("second?"));
}

void TestPrompt::recorderRestoresPreviousPrompt()
{
    QPrompt* before = QPrompt::instance();
    {
        PromptRecorder outer;
        {
            PromptRecorder inner;
            QCOMPARE(QPrompt::instance(), static_cast<QPrompt*>(&inner));
        }
        QCOMPARE(QPrompt::instance(), static_cast<QPrompt*>(&outer));
    }
    QCOMPARE(QPrompt::instance(), before);
}

QTEST_GUILESS_MAIN(TestPrompt)
#include "tst_prompt.moc"
