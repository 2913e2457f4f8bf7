/*
 * Checks that each question asked through the QEditDialogs instance opens its own modal dialog,
 * and that another QEditDialogs object can be installed in its place and removed again. A table
 * row holds a callable that asks one question and reduces the answer to a bool, next to the class
 * name of the dialog expected. The test body runs that callable twice, once accepted and once
 * cancelled. Since a modal call blocks its caller, a ModalAnswer has to be set up before the
 * question is asked.
 */
#include "dialogs/editdlgs.h"

#include "mugen/spr.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Answers the next modal dialog from the event loop it runs, and names its
// class.
struct ModalAnswer {
    // Stays empty until a dialog has been answered, so comparing it with the class name also fails
    // when no modal dialog came up.
    QString seen;
    explicit ModalAnswer(bool accept)
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        // The lambda writes through this, so the ModalAnswer must stay in scope until a dialog has
        // been answered. Ticks that find no modal dialog return early and the timer tries again 5
        // ms later.
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, accept] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = QString::fromLatin1(dialog->metaObject()->className());
            // Deletion is deferred because this runs inside the timer's own signal; one
            // ModalAnswer therefore serves one dialog.
            timer->deleteLater();
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        timer->start();
    }
};

} // namespace

class TestEditDlgs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QSprites::init(); }
    void realDialogsByDefault_data();
    void realDialogsByDefault();
    void replacedAndRestored();
};

using Ask = std::function<bool(QSprites*)>;
// Lets a std::function be stored in a test data column and read back by QFETCH.
Q_DECLARE_METATYPE(Ask)

void TestEditDlgs::realDialogsByDefault_data()
{
    QTest::addColumn<Ask>("ask");
    QTest::addColumn<QString>("dialog");
    auto* d = QEditDialogs::instance();
    QTest::newRow("addAnim") << Ask([d](QSprites*) { return d->addAnim(nullptr).has_value(); }) << "AddAnim";
    QTest::newRow("addPal") << Ask([d](QSprites*) { return d->addPal(nullptr, true, true).has_value(); }) << "AddPal";
    QTest::newRow("addSom") << Ask([d](QSprites*) { return d->addSom(nullptr, true).has_value(); }) << "AddSom";
    QTest::newRow("addSpr")
        << Ask([d](QSprites*) { return d->addSpr(nullptr, QSubItem(1, 1), QPoint(65535, 0)).has_value(); })
        << "AddSpr";
    QTest::newRow("appPal") << Ask([d](QSprites* s) { return d->appPal(nullptr, s).has_value(); }) << "AppPalDlg";
    QTest::newRow("delGrp") << Ask([d](QSprites*) { return d->delGrp(nullptr, 3).has_value(); }) << "DelGrp";
    QTest::newRow("exp") << Ask([d](QSprites*) { return d->exp(nullptr).has_value(); }) << "ExpDlg";
    QTest::newRow("pal") << Ask([d](QSprites*) { return d->pal(nullptr, QSubItem(1, 1)).has_value(); }) << "PalDlg";
    QTest::newRow("renGrp") << Ask([d](QSprites*) { return d->renGrp(nullptr, 3).has_value(); }) << "RenGrp";
    QTest::newRow("saveItem") << Ask([d](QSprites*) { return d->saveItem(nullptr, 3).has_value(); }) << "SaveItem";
    // An accepted dialog has to return the very value it was given. Cancelling gives no value,
    // value_or turns that into 0, and the comparison is false as the test expects.
    QTest::newRow("saveSpr")
        << Ask([d](QSprites*) { return d->saveSpr(nullptr, 0x02000000).value_or(0) == 0x02000000; })
        << "SaveSpr";
    QTest::newRow("share") << Ask([d](QSprites* s) { return d->share(nullptr, s, {}).has_value(); }) << "ShareDlg";
    QTest::newRow("sprImport") << Ask([d](QSprites*) { return d->sprImport(nullptr).has_value(); }) << "sprimport";
    QTest::newRow("animImport") << Ask([d](QSprites*) { return d->animImport(nullptr).has_value(); }) << "animimport";
    QTest::newRow("tabImport")
        << Ask([d](QSprites*) { return d->tabImport(nullptr, nullptr, "Group").has_value(); })
        << "TabImport";
}

// Each question runs its own dialog modally: accepted gives the record,
// cancelled gives nothing.
void TestEditDlgs::realDialogsByDefault()
{
    QFETCH(Ask, ask);
    QFETCH(QString, dialog);
    QSprites sprites(nullptr, QStreamCacheMemory, false, -1);
    {
        ModalAnswer answer(true);
        QVERIFY(ask(&sprites));
        QCOMPARE(answer.seen, dialog);
    }
    {
        // A second ModalAnswer is needed because the first one's timer is gone after its dialog.
        ModalAnswer answer(false);
        QVERIFY(!ask(&sprites));
        QCOMPARE(answer.seen, dialog);
    }
}

void TestEditDlgs::replacedAndRestored()
{
    struct Scripted : QEditDialogs {
        std::optional<uint> saveSpr(QWidget*, uint) override { return 0x01000100u; }
    } scripted;
    QEditDialogs* real = QEditDialogs::instance();
    QCOMPARE(QEditDialogs::install(&scripted), nullptr);
    QCOMPARE(QEditDialogs::instance()->saveSpr(nullptr, 0x02000100), std::optional<uint>(0x01000100u));
    // install returns the object that was installed before, or null when none was. Passing null
    // brings the default back, and this has to happen before the local object goes out of scope.
    QCOMPARE(QEditDialogs::install(nullptr), &scripted);
    QCOMPARE(QEditDialogs::instance(), real);
}

QTEST_MAIN(TestEditDlgs)
#include "tst_editdlgs.moc"
