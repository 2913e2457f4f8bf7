#include "foundation/proj_file.h"
#include "mugen/proj.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

// A document of a given kind whose check reports a fixed set of problems.
class FakeDoc : public QObject, public QProjectFile
{
public:
    FakeDoc(QProject* project, QProjectFileType type, int errors)
        : QProjectFile(project, type)
        , errors(errors)
    {
    }
    ~FakeDoc() override
    {
        if (dying)
            dying();
    }
    bool canSave(unsigned int version) const override { return version < 0x02000000; }
    bool canDiscard() const override { return true; }
    bool isModified() const override { return false; }
    bool isEmpty() const override { return false; }
    void checkErrors() override
    {
        messages()->beginChange();
        for (int i = 0; i < errors; ++i)
            messages()->add(QMsgError, QString("problem %1").arg(i), i, i);
        messages()->endChange();
    }
    int errors;
    std::function<void()> dying; // runs first thing in the destructor
};

} // namespace

class TestProj : public QObject
{
    Q_OBJECT
private slots:
    void seedDefaults();
    void documentsJoinProjectMessages();
    void documentsMayDieWithTheProject();
};

void TestProj::seedDefaults()
{
    QProject proj(QStreamCacheFile, true);
    QCOMPARE(proj.type(), QProjectCharacter);
    QCOMPARE(proj.cacheType(), QStreamCacheFile);
    QVERIFY(proj.cacheCompression());
    proj.setType(QProjectStage);
    QCOMPARE(proj.type(), QProjectStage);
    QCOMPARE(proj.messages()->rows(), 0);
}

void TestProj::documentsJoinProjectMessages()
{
    QProject proj;
    QAbstractItemModelTester tester(
        proj.messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    FakeDoc sprites(&proj, QProjectFileSff, 2);
    FakeDoc state(&proj, QProjectFileSt, 1);
    QCOMPARE(sprites.project(), &proj);
    QCOMPARE(sprites.messages()->owner(), proj.messages());
    // The project's own documents join first, at its construction.
    const QList<QMessages*> files = proj.messages()->files();
    QVERIFY(files.size() >= 2);
    QCOMPARE(files.mid(files.size() - 2), QList<QMessages*>({ sprites.messages(), state.messages() }));

    sprites.checkErrors();
    state.messages()->setNumber(2);
    state.checkErrors();
    QCOMPARE(proj.messages()->errors(), 3);
    QCOMPARE(proj.messages()->data(proj.messages()->index(1)).toString(),
        QString("SFF(palette 2): problem 1"));
    QCOMPARE(
        proj.messages()->data(proj.messages()->index(2)).toString(), QString("ST 3(1): problem 0"));

    // An overriding document decides on its own.
    QVERIFY(sprites.canSave(0x01010000));
    QVERIFY(!sprites.canSave(0x02000100));
}

// The project's message list is a member, so it is destroyed before the
// QObject base deletes the project's children: a document owned by the project
// dies after the list. The list detaches the document's messages first, and a
// document that re-checks while dying (as an editor closing may) must reach no
// freed list.
void TestProj::documentsMayDieWithTheProject()
{
    auto* proj = new QProject;
    QPointer<FakeDoc> doc = new FakeDoc(proj, QProjectFileDef, 1);
    doc->setParent(proj);
    doc->checkErrors();
    QCOMPARE(proj->messages()->rows(), 1);
    QCOMPARE(doc->messages()->owner(), proj->messages());

    bool died = false;
    QMessageList* ownerAtDeath = proj->messages();
    doc->dying = [&died, &ownerAtDeath, d = doc.data()] {
        died = true;
        ownerAtDeath = d->messages()->owner();
        d->errors = 2;
        d->checkErrors();
    };
    delete proj;
    QVERIFY(died);
    QVERIFY(doc.isNull());
    QCOMPARE(ownerAtDeath, nullptr);
}

QTEST_MAIN(TestProj)
#include "tst_proj.moc"
