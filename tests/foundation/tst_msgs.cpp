/*
 * Tests the message list of a single file, the joined list that several of them report to, and
 * documents that carry such a list. A message added to a file's list rebuilds the joined list at
 * once, or in one go at endChange() if a beginChange() bracket is open. Joined rows are grouped by
 * file, in the order in which the files' lists were created. Both kinds are item models, so their
 * notifications are checked along with their contents.
 */
#include "foundation/msgs.h"
#include "foundation/proj_base.h"
#include "foundation/proj_file.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Every notification of the joined list must agree with rowCount() at the
// moment it arrives; this mirrors what a view does with them.
struct RowMirror {
    // Starts at 0, so the mirror has to be attached while the model is still empty.
    int rows = 0;
    QStringList faults;
    // The connections have no receiver that would end them along with the mirror, so the model
    // must not signal after the mirror is gone. In joinedCountsAndRows() the file lists are
    // declared after it and are therefore destroyed first.
    explicit RowMirror(QAbstractItemModel* m)
    {
        // A reset takes the count from the model itself and so cannot reveal a fault; it just
        // gives later steps a new starting point.
        QObject::connect(m, &QAbstractItemModel::modelReset, [this, m] { rows = m->rowCount(); });
        QObject::connect(m, &QAbstractItemModel::rowsInserted,
            [this, m](const QModelIndex&, int first, int last) {
                // Both ends are inclusive: rows 0 to 4 make 5.
                rows += last - first + 1;
                check(m, "insert");
            });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved,
            [this, m](const QModelIndex&, int first, int last) {
                rows -= last - first + 1;
                check(m, "remove");
            });
    }
    void check(QAbstractItemModel* m, const char* what)
    {
        if (rows != m->rowCount())
            faults << QString("%1: mirror %2, model %3").arg(what).arg(rows).arg(m->rowCount());
    }
};

// A document kind that keeps the default canSave.
class PlainDoc : public QProjectFile
{
public:
    explicit PlainDoc(QProjectBase* project = nullptr)
        : QProjectFile(project, QProjectFileAir)
    {
    }
    bool canDiscard() const override { return true; }
    bool isModified() const override { return false; }
    bool isEmpty() const override { return true; }
    void checkErrors() override
    {
        // The bracket replaces the result of an earlier check, so repeated checks do not pile up
        // messages.
        messages()->beginChange();
        messages()->add(QMsgWarning, "checked", 0, 3);
        messages()->endChange();
    }
};

} // namespace

class TestMsgs : public QObject
{
    Q_OBJECT
private slots:
    void joinedCountsAndRows();
    void rowText_data();
    void rowText();
    void messageAtWalksFilesInOrder();
    void batchRebuildsJoinedListOnce();
    void clearLeavesJoinedCountsAlone();
    void fileListModel();
    void detachOnDestruction();
    void documentWithoutProject();
    void documentOfAProjectBase();
};

void TestMsgs::joinedCountsAndRows()
{
    QMessageList list;
    QAbstractItemModelTester listTester(
        &list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RowMirror mirror(&list);
    QMessages sff(QProjectFileSff, &list);
    QMessages st(QProjectFileSt, &list);
    QAbstractItemModelTester sffTester(
        &sff, QAbstractItemModelTester::FailureReportingMode::QtTest);
    st.setNumber(1);

    sff.add(QMsgError, "bad palette", 2, 1);
    sff.add(QMsgError, "bad sprite", 2, 0);
    sff.add(QMsgInfo, "note", 2, 1);
    st.add(QMsgWarning, "odd value", 0, 0);
    sff.add(QMsgType(7), "unknown kind", -1, 0); // counted only in the rows

    QCOMPARE(list.errors(), 2);
    QCOMPARE(list.warnings(), 1);
    QCOMPARE(list.rows(), 5);
    QCOMPARE(list.rowCount(), 5);
    // Although added after the message of st, the unknown kind is found at row 3 and the one of st
    // at row 4, because all rows of sff come first.
    QCOMPARE(list.data(list.index(0)).toString(), QString("SFF(palette 3): bad palette"));
    QCOMPARE(list.data(list.index(1)).toString(), QString("SFF(3): bad sprite"));
    QCOMPARE(list.data(list.index(3)).toString(), QString("SFF: unknown kind"));
    QCOMPARE(list.data(list.index(4)).toString(), QString("ST 2(1): odd value"));
    QVERIFY(list.data(list.index(0), Qt::DecorationRole).canConvert<QIcon>());
    QVERIFY(!list.data(list.index(0), Qt::ToolTipRole).isValid());
    QVERIFY2(mirror.faults.isEmpty(), qPrintable(mirror.faults.join("; ")));
    QCOMPARE(mirror.rows, 5);

    // Rebuilding with fewer rows keeps the notifications consistent too.
    sff.beginChange();
    sff.add(QMsgWarning, "only one", 0, 0);
    sff.endChange();
    QCOMPARE(list.rows(), 2);
    QCOMPARE(list.errors(), 0);
    QCOMPARE(list.warnings(), 2);
    QVERIFY2(mirror.faults.isEmpty(), qPrintable(mirror.faults.join("; ")));
    QCOMPARE(mirror.rows, 2);
}

void TestMsgs::rowText_data()
{
    // The number is cast to QProjectFileType, so these rows depend on the numeric order of that
    // enum.
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("def") << 0 << 4 << 11 << 0 << "DEF(12): text %1";
    // For this kind the line is a selector: 1 means a palette and other values a sprite. The
    // number shown is the index plus one, so 2 becomes 3, and an index of -1 stands for the
    // archive as a whole and shows no number.
    QTest::newRow("sff palette") << 1 << 2 << 1 << 0 << "SFF(palette 3): text %1";
    QTest::newRow("sff sprite") << 1 << 11 << 0 << 0 << "SFF(12): text %1";
    QTest::newRow("sff sprite, other line") << 1 << 11 << 5 << 0 << "SFF(12): text %1";
    QTest::newRow("sff archive") << 1 << -1 << 1 << 0 << "SFF: text %1";
    QTest::newRow("air") << 2 << 0 << 0 << 0 << "AIR(1): text %1";
    QTest::newRow("cmd") << 3 << 0 << 99 << 0 << "CMD(100): text %1";
    QTest::newRow("st") << 4 << 3 << 0 << 1 << "ST 2(1): text %1";
    QTest::newRow("snd") << 5 << 6 << 1 << 0 << "SND(7): text %1";
    QTest::newRow("snd archive") << 5 << -1 << 0 << 0 << "SND: text %1";
    // This kind gives an empty row text, even though the message itself has one.
    QTest::newRow("script output") << 6 << 0 << 0 << 0 << "";
}

void TestMsgs::rowText()
{
    QFETCH(int, file);
    QFETCH(int, index);
    QFETCH(int, line);
    QFETCH(int, number);
    QFETCH(QString, expected);
    QMessageList list;
    QMessages other(QProjectFileDef, &list);
    // Occupies row 0, so the row under test is found just when the lookup moves on to the second
    // file.
    other.add(QMsgInfo, "first file", 0, 0);
    QMessages msgs(QProjectFileType(file), &list);
    msgs.setNumber(number);
    // A '%1' in the message must come out as written.
    msgs.add(QMsgWarning, "text %1", index, line);
    QCOMPARE(list.data(list.index(1)).toString(), expected);
}

void TestMsgs::messageAtWalksFilesInOrder()
{
    QMessageList list;
    QMessages first(QProjectFileSt, &list);
    QMessages second(QProjectFileSt, &list);
    first.setNumber(0);
    second.setNumber(3);
    first.add(QMsgError, "a", 1, 10);
    first.add(QMsgError, "b", 2, 20);
    second.add(QMsgWarning, "c", 5, 30);
    second.add(QMsgWarning, "d", 6, 40);

    int number = -1;
    // The first file holds rows 0 and 1, so row 2 is the first message of the second file, and
    // number receives that file's 3.
    const QMsg c = list.messageAt(2, number);
    QCOMPARE(c.text, QString("c"));
    QCOMPARE(c.index, 5);
    QCOMPARE(c.line, 30);
    QCOMPARE(c.type, QMsgWarning);
    QCOMPARE(c.file, QProjectFileSt);
    QCOMPARE(number, 3);
    QCOMPARE(list.messageAt(1, number).text, QString("b"));
    QCOMPARE(number, 0);

    // The value 42 is a marker: a row outside the list, such as 4 with four messages present,
    // gives an empty message and must leave number alone.
    number = 42;
    QVERIFY(list.messageAt(4, number).text.isEmpty());
    QVERIFY(list.messageAt(-1, number).text.isEmpty());
    QCOMPARE(number, 42);
}

void TestMsgs::batchRebuildsJoinedListOnce()
{
    QMessageList list;
    QMessages msgs(QProjectFileCmd, &list);
    QSignalSpy updated(&list, &QMessageList::updated);

    msgs.add(QMsgError, "one", 0, 0);
    msgs.add(QMsgError, "two", 0, 1);
    QCOMPARE(updated.count(), 2); // outside a bracket: once per message

    updated.clear();
    msgs.beginChange();
    QVERIFY(msgs.isChanging());
    msgs.add(QMsgWarning, "a", 0, 0);
    msgs.add(QMsgWarning, "b", 0, 1);
    msgs.add(QMsgInfo, "c", 0, 2);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(list.rows(), 2); // still the old counts inside the bracket
    msgs.endChange();
    QVERIFY(!msgs.isChanging());
    QCOMPARE(updated.count(), 1);
    QCOMPARE(list.rows(), 3);
    // The two errors from before the bracket are gone, since beginChange() starts the file's
    // messages anew.
    QCOMPARE(list.errors(), 0);
    QCOMPARE(list.warnings(), 2);
}

void TestMsgs::clearLeavesJoinedCountsAlone()
{
    QMessageList list;
    QMessages msgs(QProjectFileDef, &list);
    msgs.add(QMsgError, "e", 0, 0);
    msgs.add(QMsgWarning, "w", 0, 0);
    QSignalSpy updated(&list, &QMessageList::updated);

    // Empties the file's own list without telling the joined one, which keeps its old counts until
    // the next rebuild. Code that wants those rows gone at once needs more than clear(); the empty
    // bracket below does it.
    msgs.clear();
    QCOMPARE(msgs.size(), 0);
    QCOMPARE(msgs.count(QMsgError), 0);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(list.errors(), 1);
    QCOMPARE(list.warnings(), 1);
    QCOMPARE(list.rows(), 2);

    msgs.beginChange();
    QCOMPARE(list.rows(), 2);
    msgs.endChange();
    QCOMPARE(list.rows(), 0);
    QCOMPARE(list.errors(), 0);
}

void TestMsgs::fileListModel()
{
    // Without a joined list the object still works as a model of its own.
    QMessages msgs(QProjectFileDef, nullptr);
    QAbstractItemModelTester tester(&msgs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&msgs, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&msgs, &QAbstractItemModel::rowsRemoved);

    msgs.add(QMsgError, "first", 3, 7);
    msgs.add(QMsgWarning, "second", 0, 8);
    QCOMPARE(inserted.count(), 2);
    // The arguments of the signal are parent, first and last, so this is the first row of the
    // second insertion.
    QCOMPARE(inserted.at(1).at(1).toInt(), 1);
    QCOMPARE(msgs.rowCount(), 2);
    QCOMPARE(msgs.data(msgs.index(0)).toString(), QString("first"));
    QCOMPARE(msgs.at(0).file, QProjectFileDef); // takes the list's kind
    QCOMPARE(msgs.at(0).index, 3);
    QCOMPARE(msgs.at(0).line, 7);
    QVERIFY(msgs.data(msgs.index(1), Qt::DecorationRole).canConvert<QIcon>());
    QVERIFY(!msgs.data(msgs.index(1), Qt::EditRole).isValid());
    QVERIFY(!msgs.data(msgs.index(2)).isValid());
    QVERIFY(!msgs.data(QModelIndex()).isValid());
    QCOMPARE(msgs.count(QMsgError), 1);
    QCOMPARE(msgs.count(QMsgWarning), 1);

    msgs.clear();
    // Both rows must go in one notification covering 0 to 1, not in one per row.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 1);
    // Announcing a removal for an empty list would name rows 0 to -1, which is not a valid range
    // for a model.
    msgs.clear(); // nothing to remove: no notification
    QCOMPARE(removed.count(), 1);
}

void TestMsgs::detachOnDestruction()
{
    QMessageList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QMessages kept(QProjectFileDef, &list);
    kept.add(QMsgError, "kept", 0, 0);
    {
        QMessages gone(QProjectFileCmd, &list);
        gone.add(QMsgError, "gone", 0, 0);
        QCOMPARE(list.files().size(), 2);
    }
    // Checked straight after the inner scope ends: the destructor has to take the list out, or a
    // dangling pointer would be walked by update() next.
    QCOMPARE(list.files(), QList<QMessages*>({ &kept }));
    list.update();
    QCOMPARE(list.rows(), 1);
    QCOMPARE(list.data(list.index(0)).toString(), QString("DEF(1): kept"));

    // A list that outlives its joined list stays usable.
    auto owner = std::make_unique<QMessageList>();
    QMessages orphan(QProjectFileSnd, owner.get());
    // Destroying the joined list has to reset the owner of the lists still attached to it, or the
    // add() below would report to a deleted object.
    owner.reset();
    QCOMPARE(orphan.owner(), nullptr);
    orphan.add(QMsgWarning, "still works", 0, 0);
    QCOMPARE(orphan.size(), 1);
}

void TestMsgs::documentWithoutProject()
{
    PlainDoc doc;
    QCOMPARE(doc.project(), nullptr);
    QCOMPARE(doc.messages()->owner(), nullptr);
    QCOMPARE(doc.messages()->file(), QProjectFileAir);
    QVERIFY(doc.canSave(0x02000100));
    doc.checkErrors();
    QCOMPARE(doc.messages()->size(), 1);
    QCOMPARE(doc.messages()->count(QMsgWarning), 1);
}

// The documents of the layers above this one (text, sounds) know their project
// only through the base that lives here: this test links nothing else.
void TestMsgs::documentOfAProjectBase()
{
    // Declared before the document, so that the project and its joined list outlive the document's
    // own list.
    QProjectBase project;
    QCOMPARE(project.type(), QProjectCharacter);
    project.setType(QProjectStoryboard);
    PlainDoc doc(&project);
    QCOMPARE(doc.project(), &project);
    QCOMPARE(doc.project()->type(), QProjectStoryboard);
    // The document's messages report to the project's joined list, which is how the warning added
    // by checkErrors() is counted there.
    QCOMPARE(doc.messages()->owner(), project.messages());
    doc.checkErrors();
    QCOMPARE(project.messages()->warnings(), 1);
    QCOMPARE(project.messages()->data(project.messages()->index(0)).toString(),
        QString("AIR(4): checked"));
}

// The icons of the rows need a GUI application, so the variant without one would not do here.
QTEST_MAIN(TestMsgs)
#include "tst_msgs.moc"
