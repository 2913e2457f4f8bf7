/*
 * Tests editing, undo and change reporting of QSounds, a sound archive that is also an item model.
 * Most tests fill an in-memory archive with the same five sounds, run one operation and compare
 * text snapshots of the content before, after, undone and redone. The undo stack, the signals and
 * the message list are checked beside the content, because an edit can leave the right sounds and
 * still record too many steps or notify too often. The last test looks at the cache that undo
 * steps share, whose item count has to return to where it began.
 */
#include "mugen/snd.h"
#include "mugen/snd_undo.h"
#include "promptrecorder.h"
#include "sndfixtures.h"
#include "undoprobe.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace sndfixture;

Q_DECLARE_METATYPE(QList<int>)

namespace {

// The archive as text: one "group,number:bytes" entry per sound, the bytes
// shortened to a hash.
QStringList state(const QSounds& s)
{
    // Order, numbers, size and bytes all enter the text, so two equal lists mean the same sounds
    // in the same rows. The hash keeps a failure message short.
    QStringList out;
    for (uint i = 0; i < s.count(); ++i) {
        const QByteArray b = s.sampleData(i);
        out << QStringLiteral("%1,%2:%3/%4")
                   .arg(s.info(i).group)
                   .arg(s.info(i).number)
                   .arg(b.size())
                   .arg(qHash(b));
    }
    return out;
}

// Five sounds in groups 5, 5, 7, 7, 9 with distinct bytes; sound 3 is empty.
void fill(QSounds& s)
{
    // With number 4 - i the sounds are 5,4 5,3 7,2 7,1 9,0: the groups ascend but the numbers
    // within a group descend, which leaves autoOrganize() something to do.
    const int groups[] = { 5, 5, 7, 7, 9 };
    // The guard keeps the filling out of the undo history. Tests that expect exactly one step
    // after one operation depend on it.
    QSounds::BusyGuard guard(&s);
    for (int i = 0; i < 5; ++i) {
        s.add();
        s.setInfo(uint(i), { groups[i], 4 - i });
        // Row 3 stays without bytes. It gives the one error message that
        // bracketsNestAndNotifyOnce() counts from before its edits.
        if (i != 3)
            s.setSampleData(uint(i), wav(1, 8000, 8, 10 + i, QByteArray(), 1, i));
    }
    // Cleared so that a later isModified() tells about the operation under test and not about the
    // filling.
    s.setModified(false);
}

// The operations named in the data tables. The columns hold them as int, a type QFETCH already
// knows, and the tests cast back with Op(op). Not every test handles every value: the others fall
// to its default branch.
enum Op {
    SetInfo,
    SetSampleData,
    SetSampleEmpty,
    Change,
    Add,
    Insert,
    InsertPastEnd,
    Duplicate,
    DuplicateLast,
    Remove,
    MoveDown,
    MoveUp,
    RemoveGroup,
    RenameGroup,
    AutoOrganize,
    Bracket,
};

} // namespace

// Qt Test runs a slot once for each row that its _data partner adds. Every run builds its own
// QSounds, so rows do not see each other's edits or history.
class TestSoundEdit : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase();
    void groupNavigation_data();
    void groupNavigation();
    void findStartsAt();
    void orderRelation_data();
    void orderRelation();
    void undoRedoRestoresState_data();
    void undoRedoRestoresState();
    void undoCommandsRecordedPerOperation_data();
    void undoCommandsRecordedPerOperation();
    void moveAnnouncesDestinationRow_data();
    void moveAnnouncesDestinationRow();
    void undoAlwaysMarksModified();
    void bracketsNestAndNotifyOnce();
    void removeGroupOutsideRange();
    void noChangeRecordsNoStep_data();
    void noChangeRecordsNoStep();
    void clearForgetsEverything();
    void changeRefusesMissingFile();
    void discardAndSavePrompts();
    void droppedStepsCutTheUndoFileOnce_data();
    void droppedStepsCutTheUndoFileOnce();
};

void TestSoundEdit::cleanupTestCase()
{
    // Qt Test calls this after the last test function, when the tests' local archives are already
    // gone.
    QStreamCache::release();
}

void TestSoundEdit::groupNavigation_data()
{
    // Both directions lead to the first row of a group, and 0 stands for "no such group". From row
    // 4 (group 9) the previous group is 7, so the answer is its start, row 2, not the nearer row
    // 3.
    QTest::addColumn<uint>("from");
    QTest::addColumn<uint>("next");
    QTest::addColumn<uint>("previous");
    // Groups 5, 5, 7, 7, 9.
    QTest::newRow("first") << 0u << 2u << 0u;
    QTest::newRow("inside the first group") << 1u << 2u << 0u;
    QTest::newRow("start of 7") << 2u << 4u << 0u;
    QTest::newRow("end of 7") << 3u << 4u << 0u;
    QTest::newRow("last") << 4u << 0u << 2u;
    // A row past the end gives 0 both ways instead of reading a sound that is not there.
    QTest::newRow("out of range") << 9u << 0u << 0u;
}

void TestSoundEdit::groupNavigation()
{
    QFETCH(uint, from);
    QFETCH(uint, next);
    QFETCH(uint, previous);
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    QCOMPARE(s.nextGroup(from), next);
    QCOMPARE(s.previousGroup(from), previous);
}

void TestSoundEdit::findStartsAt()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    // Sound 4 now has the same numbers as sound 0, so the start row alone decides which of the two
    // is found.
    s.setInfo(4, { 5, 4 });
    QCOMPARE(s.find(0, 5, 4), 0);
    QCOMPARE(s.find(1, 5, 4), 4);
    // Row 5 is one past the last sound: a search may start there and finds nothing.
    QCOMPARE(s.find(5, 5, 4), -1);
    QCOMPARE(s.find(0, 6, 0), -1);
}

void TestSoundEdit::orderRelation_data()
{
    QTest::addColumn<int>("groupA");
    QTest::addColumn<int>("numberA");
    QTest::addColumn<int>("groupB");
    QTest::addColumn<int>("numberB");
    QTest::addColumn<int>("sign");
    // The sign is that of comparing A with B: -1 when A sorts first, 0 when they are equal, 1 when
    // B sorts first.
    QTest::newRow("group decides") << 1 << 9 << 2 << 0 << -1;
    QTest::newRow("number next") << 3 << 5 << 3 << 4 << 1;
    QTest::newRow("equal") << 3 << 5 << 3 << 5 << 0;
    // Group and number are any 32-bit values a file holds.
    QTest::newRow("far apart groups") << INT_MIN << 0 << 1 << 0 << -1;
    // INT_MAX - (-2) does not fit in an int, so a result made by subtraction could come out with
    // the wrong sign. INT_MIN against 1 is the same case for groups.
    QTest::newRow("far apart numbers") << 0 << INT_MAX << 0 << -2 << 1;
}

void TestSoundEdit::orderRelation()
{
    QFETCH(int, groupA);
    QFETCH(int, numberA);
    QFETCH(int, groupB);
    QFETCH(int, numberB);
    QFETCH(int, sign);
    QSample a;
    a.group = groupA;
    a.number = numberA;
    QSample b;
    b.group = groupB;
    b.number = numberB;
    const int r = QSounds::orgCompare(&a, &b);
    // Only the sign of the result is compared, as its size carries no promise. Swapping the
    // arguments has to give the opposite sign, or a sort could order the same pair in two ways.
    QCOMPARE((r > 0) - (r < 0), sign);
    QCOMPARE(-((QSounds::orgCompare(&b, &a) > 0) - (QSounds::orgCompare(&b, &a) < 0)), sign);
}

void TestSoundEdit::undoRedoRestoresState_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("setInfo") << int(SetInfo);
    QTest::newRow("setSampleData") << int(SetSampleData);
    QTest::newRow("setSampleData empty") << int(SetSampleEmpty);
    QTest::newRow("change") << int(Change);
    QTest::newRow("add") << int(Add);
    QTest::newRow("insert") << int(Insert);
    QTest::newRow("insert past the end") << int(InsertPastEnd);
    QTest::newRow("duplicate") << int(Duplicate);
    QTest::newRow("duplicate the last") << int(DuplicateLast);
    QTest::newRow("remove") << int(Remove);
    QTest::newRow("move down") << int(MoveDown);
    QTest::newRow("move up") << int(MoveUp);
    QTest::newRow("removeGroup") << int(RemoveGroup);
    QTest::newRow("renameGroup") << int(RenameGroup);
    QTest::newRow("autoOrganize") << int(AutoOrganize);
    QTest::newRow("bracket") << int(Bracket);
}

void TestSoundEdit::undoRedoRestoresState()
{
    QFETCH(int, op);
    QTemporaryDir dir;
    // Only the change operation reads this file; it is written for every row to keep the setup the
    // same.
    const QString wavPath = dir.filePath("in.wav");
    QVERIFY(writeFile(wavPath, wav(2, 44100, 16, 64)));

    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    // Attached after the filling, the tester follows the model through the operation, the undo and
    // the redo, and reports broken row signals as test failures.
    QAbstractItemModelTester tester(&s, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = state(s);
    switch (Op(op)) {
    case SetInfo:
        s.setInfo(1, { -3, 12 });
        break;
    case SetSampleData:
        // Row 3 was empty, so undo has to bring back a sound without bytes. The next case is the
        // reverse: a filled sound loses its bytes and must get them back.
        s.setSampleData(3, wav(1, 11025, 8, 7));
        break;
    case SetSampleEmpty:
        s.setSampleData(0, QByteArray());
        break;
    case Change:
        QVERIFY(s.change(2, wavPath));
        break;
    case Add:
        s.add();
        break;
    case Insert:
        s.insert(1);
        break;
    case InsertPastEnd:
        // Far past the five rows, the insert still has to change the archive and be one step that
        // can be undone.
        s.insert(99);
        break;
    case Duplicate:
        s.duplicate(1);
        break;
    case DuplicateLast:
        s.duplicate(4);
        break;
    case Remove:
        s.remove(2);
        break;
    case MoveDown:
        s.move(0, 2);
        break;
    case MoveUp:
        s.move(4, 1);
        break;
    case RemoveGroup:
        // The flag true takes the whole group: the range 0 to 0 would match neither 7,2 nor 7,1.
        s.removeGroup(7, true, 0, 0);
        break;
    case RenameGroup:
        // Here the flag is false and the range is 3 to 3, so 5,3 is renamed and 5,4 keeps its
        // group.
        s.renameGroup(5, 8, false, 3, 3);
        break;
    case AutoOrganize:
        // Gives the sound in row 0 the highest numbers, so sorting has to carry it to the end.
        // Clearing the history leaves autoOrganize() as the only step to undo.
        s.setInfo(0, { 9, 9 });
        s.undoStack()->clear();
        break;
    case Bracket:
        s.beginChange();
        s.remove(0);
        // Row 0 is now the sound that was in row 1, so undo must reverse the three edits in the
        // opposite order to hit the right rows.
        s.setInfo(0, { 1, 1 });
        s.add();
        s.endChange();
        break;
    }
    // Handled apart because undo leads back to the renumbered state, not to the one in before. The
    // sorted order is 5,3 7,1 7,2 9,0 9,9.
    if (op == AutoOrganize) {
        const QStringList unsorted = state(s);
        s.autoOrganize();
        const QStringList sorted = state(s);
        QCOMPARE(sorted.first().section(':', 0, 0), QStringLiteral("5,3"));
        QCOMPARE(sorted.last().section(':', 0, 0), QStringLiteral("9,9"));
        s.undo();
        QCOMPARE(state(s), unsorted);
        s.redo();
        QCOMPARE(state(s), sorted);
        return;
    }
    const QStringList after = state(s);
    QVERIFY(after != before);
    QVERIFY(s.isModified());
    // One user step is one undo step, and replays record nothing.
    QCOMPARE(s.undoStack()->count(), 1);
    s.undo();
    QCOMPARE(state(s), before);
    s.redo();
    QCOMPARE(state(s), after);
    // A second undo after the redo shows that the step still holds what it needs after being
    // replayed.
    s.undo();
    QCOMPARE(state(s), before);
    QCOMPARE(s.undoStack()->count(), 1);
    // WAV facts follow the restored bytes.
    for (uint i = 0; i < s.count(); ++i) {
        // The facts are worked out afresh from the current bytes, so a duration left over from the
        // undone edit would differ. The empty sound is compared with what the parser gives for no
        // bytes.
        QWAVInfo expected;
        getWAVInfoFromData(s.sampleData(i), expected);
        QCOMPARE(s.wavInfo(i).duration, expected.duration);
    }
}

void TestSoundEdit::undoCommandsRecordedPerOperation_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("macro");
    QTest::addColumn<int>("children");
    // The children are the single edits inside the one step: two sounds of group 7 removed, one
    // sound of group 5 inside the range renamed. The bracket opened by plain beginChange() has no
    // text and holds remove, setInfo and add.
    QTest::newRow("removeGroup") << int(RemoveGroup) << "removeGroup" << 2;
    QTest::newRow("renameGroup") << int(RenameGroup) << "renameGroup" << 1;
    QTest::newRow("autoOrganize") << int(AutoOrganize) << "autoOrganize" << 2;
    QTest::newRow("bracket") << int(Bracket) << "" << 3;
}

void TestSoundEdit::undoCommandsRecordedPerOperation()
{
    QFETCH(int, op);
    QFETCH(QString, macro);
    QFETCH(int, children);
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    switch (Op(op)) {
    case RemoveGroup:
        s.removeGroup(7, true, 0, 0);
        break;
    case RenameGroup:
        s.renameGroup(5, 8, false, 3, 3);
        break;
    case AutoOrganize:
        // 5,4 5,3 7,2 7,1 9,0: 5,3 and 7,1 each move one place up.
        s.autoOrganize();
        break;
    default:
        s.beginChange();
        s.remove(0);
        s.setInfo(0, { 1, 1 });
        s.add();
        s.endChange();
        break;
    }
    // The stack counts the macro as one command; its parts show up as children of that command.
    QCOMPARE(s.undoStack()->count(), 1);
    const QUndoCommand* cmd = s.undoStack()->command(0);
    QCOMPARE(cmd->text(), macro);
    QCOMPARE(cmd->childCount(), children);
}

void TestSoundEdit::moveAnnouncesDestinationRow_data()
{
    QTest::addColumn<uint>("from");
    QTest::addColumn<uint>("to");
    QTest::addColumn<int>("destination");
    // The destination follows Qt's rule for moved rows: the row before which the sound is put,
    // counted before the move. Moving 0 down to 2 therefore announces 3, while moving 3 up to 1
    // announces 1. Here -1 marks a move that must do nothing.
    QTest::newRow("down") << 0u << 2u << 3;
    QTest::newRow("up") << 3u << 1u << 1;
    QTest::newRow("same row") << 2u << 2u << -1;
    QTest::newRow("past the end") << 1u << 5u << -1;
}

void TestSoundEdit::moveAnnouncesDestinationRow()
{
    QFETCH(uint, from);
    QFETCH(uint, to);
    QFETCH(int, destination);
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    QSignalSpy moved(&s, &QAbstractItemModel::rowsAboutToBeMoved);
    const QStringList before = state(s);
    s.move(from, to);
    if (destination < 0) {
        // A refused move must stay silent as well: no signal to the views, no changed row and no
        // undo step.
        QCOMPARE(moved.count(), 0);
        QCOMPARE(state(s), before);
        QCOMPARE(s.undoStack()->count(), 0);
        return;
    }
    QCOMPARE(moved.count(), 1);
    // Argument 4 of rowsAboutToBeMoved is the destination row. The sound itself ends at row "to",
    // also when the signal named to + 1.
    QCOMPARE(moved.at(0).at(4).toInt(), destination);
    QCOMPARE(state(s).at(int(to)), before.at(int(from)));
}

void TestSoundEdit::undoAlwaysMarksModified()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(!s.isModified());
    QSignalSpy changed(&s, &QSounds::changed);
    // The archive is empty and has no history, yet undo() and redo() each mark it modified and
    // emit changed(). A listener can't take the signal as proof that the content differs.
    s.undo();
    QVERIFY(s.isModified());
    QCOMPARE(changed.count(), 1);
    s.redo();
    QCOMPARE(changed.count(), 2);
}

void TestSoundEdit::bracketsNestAndNotifyOnce()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    QSignalSpy changed(&s, &QSounds::changed);
    s.beginChange();
    s.add(); // an empty sound: the check reports it once the outer bracket closes
    {
        // Closing this inner bracket at the end of the scope must not notify, since the outer one
        // is still open.
        QSounds::ChangeBracket inner(&s, QStringLiteral("inner"));
        s.remove(0);
        s.removeGroup(9, true, 0, 0);
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(s.messages()->count(QMsgError), 1); // sound 3 only, from before
    s.endChange();
    QCOMPARE(changed.count(), 1);
    // Six sounds less row 0 and group 9 leave four: 5,3 7,2, the empty 7,1 and the empty new one,
    // hence two errors.
    QCOMPARE(s.messages()->count(QMsgError), 2);
    QCOMPARE(s.undoStack()->count(), 1);
    // A close without an open bracket does nothing.
    s.endChange();
    QCOMPARE(changed.count(), 1);
}

void TestSoundEdit::removeGroupOutsideRange()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    const QStringList before = state(s);
    // With the lower bound 4 above the upper bound 3 no number matches. The archive is marked
    // modified all the same, although its content stays equal.
    s.removeGroup(5, false, 4, 3);
    QCOMPARE(state(s), before);
    QVERIFY(s.isModified());
    // The range 3 to 3 includes both ends and takes 5,3 alone, so 5,4 stays in row 0.
    s.removeGroup(5, false, 3, 3);
    QCOMPARE(s.count(), 4u);
    QCOMPARE(s.info(0).number, 4);
}

void TestSoundEdit::noChangeRecordsNoStep_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("newGroup");
    QTest::addColumn<bool>("all");
    QTest::newRow("remove a group of none") << int(RemoveGroup) << 6 << 0 << true;
    QTest::newRow("remove an empty range") << int(RemoveGroup) << 5 << 0 << false;
    QTest::newRow("rename a group of none") << int(RenameGroup) << 6 << 8 << true;
    QTest::newRow("rename to itself") << int(RenameGroup) << 5 << 5 << true;
    QTest::newRow("organize the organized") << int(AutoOrganize) << 0 << 0 << true;
}

// An operation that changes nothing leaves the undo history as it was: no
// empty step to undo, and the redo still there.
void TestSoundEdit::noChangeRecordsNoStep()
{
    QFETCH(int, op);
    QFETCH(int, group);
    QFETCH(int, newGroup);
    QFETCH(bool, all);
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    // Sorting first leaves nothing to do for the row that organizes again. The undone setInfo()
    // then gives a step to redo: the stack holds two steps and stands at index 1.
    s.autoOrganize();
    s.setInfo(0, { 1, 1 });
    s.undo();
    const int steps = s.undoStack()->count();
    const int index = s.undoStack()->index();
    QVERIFY(s.undoStack()->canRedo());
    const QStringList before = state(s);
    switch (Op(op)) {
    case RemoveGroup:
        // The range 9 to 0 is empty, so a sound can match only when the row asks for the whole
        // group.
        s.removeGroup(group, all, 9, 0);
        break;
    case RenameGroup:
        s.renameGroup(group, newGroup, all, 0, 0);
        break;
    default:
        s.autoOrganize();
        break;
    }
    QCOMPARE(state(s), before);
    QCOMPARE(s.undoStack()->count(), steps);
    QCOMPARE(s.undoStack()->index(), index);
    // Pushing a command onto a QUndoStack deletes the undone ones, so even an empty step would
    // have cost the user the redo.
    QVERIFY(s.undoStack()->canRedo());
}

void TestSoundEdit::clearForgetsEverything()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    s.setFileName(QStringLiteral("x.snd"));
    // Leaves an undo step and the modified flag behind, so clear() has something to reset besides
    // sounds and file name.
    s.add();
    QAbstractItemModelTester tester(&s, QAbstractItemModelTester::FailureReportingMode::QtTest);
    s.clear();
    QCOMPARE(s.count(), 0u);
    QVERIFY(s.isEmpty());
    QVERIFY(!s.isModified());
    QVERIFY(s.fileName().isEmpty());
    QCOMPARE(s.undoStack()->count(), 0);
    // The stream cache is emptied along with the history, and as no undo step remains, clear()
    // can't be undone.
    QCOMPARE(s.streamCache()->count(), 0);
}

void TestSoundEdit::changeRefusesMissingFile()
{
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    fill(s);
    const QStringList before = state(s);
    QVERIFY(!s.change(0, QStringLiteral("/no/such/file.wav")));
    // Row 9 does not exist either. Both refusals must come before anything is recorded: no step
    // and no modified flag.
    QVERIFY(!s.change(9, QStringLiteral("/no/such/file.wav")));
    QCOMPARE(state(s), before);
    QCOMPARE(s.undoStack()->count(), 0);
    QVERIFY(!s.isModified());
    QVERIFY(!s.saveSample(9, QStringLiteral("x.wav")));
    QVERIFY(!s.saveSample(0, QStringLiteral("/no/such/folder/x.wav")));
}

void TestSoundEdit::discardAndSavePrompts()
{
    PromptRecorder prompts;
    QSounds s(nullptr, QStreamCacheMemory, false, -1);
    QVERIFY(s.canDiscard());
    QVERIFY(!s.canSave(0));
    QCOMPARE(prompts.last().title, QStringLiteral("Save SND"));
    QCOMPARE(prompts.last().text,
        QStringLiteral("You can't save an empty SND because M.U.G.E.N. will not open it."));
    s.add();
    QVERIFY(s.canSave(0));
    // Still one box: neither canDiscard() on the unchanged archive nor this canSave() asked
    // anything.
    QCOMPARE(prompts.count(), 1);
    QVERIFY(!s.canDiscard()); // the default answer is No
    QCOMPARE(prompts.last().title, QStringLiteral("Discard changes"));
    QCOMPARE(prompts.last().text,
        QStringLiteral("Do you really want to discard the changes made in the sounds?"));
    QCOMPARE(prompts.last().defaultButton, QPrompt::No);
    prompts.answer(QPrompt::Yes);
    QVERIFY(s.canDiscard());
}

void TestSoundEdit::droppedStepsCutTheUndoFileOnce_data()
{
    QTest::addColumn<bool>("destroyed"); // else a new step drops the undone batch
    QTest::newRow("archive destroyed (project closed)") << true;
    QTest::newRow("undone batch dropped by a new step") << false;
}

// The sounds a batch step kept leave the undo cache's file in one cut when
// the step is deleted, not one cut each: bytes kept after them stay in place
// until the last is gone.
void TestSoundEdit::droppedStepsCutTheUndoFileOnce()
{
    QFETCH(bool, destroyed);
    // The archives share this cache, so the counts below are taken relative to the start and not
    // to zero.
    QStreamCache& cache = soundUndoCache();
    const int start = cache.count();
    auto* s = new QSounds(nullptr, QStreamCacheMemory, false, -1);
    constexpr int Batch = 12;
    {
        QSounds::BusyGuard guard(s);
        for (int i = 0; i < Batch; ++i) {
            s->add();
            s->setSampleData(uint(i), wav(1, 8000, 8, 30 + i, QByteArray(), 1, i));
        }
    }
    OffsetLog log;
    {
        QSounds::ChangeBracket batch(s, QStringLiteral("batch"));
        for (int i = 0; i < Batch; ++i) {
            s->setSampleData(uint(i), wav(1, 8000, 8, 50 + i, QByteArray(), 1, 20 + i));
            // A probe lies behind each sound's command in the batch, so the log gets one entry per
            // sound while the batch is deleted.
            s->undoStack()->push(new OffsetProbe(log));
        }
    }
    // Each of the 12 replaced sounds is kept as one item for undo.
    QCOMPARE(cache.count(), start + Batch);
    // Undone, the batch keeps the sounds it replaces: stored again, last.
    if (!destroyed)
        s->undo();
    const QByteArray mark = "bytes kept after the batch's sounds";
    QStreamCacheItem* watched = cache.addItem(mark, QStreamCacheFilterNone, nullptr);
    log.watched = watched;
    // Taken before the batch goes. Cutting the file sound by sound would lower the offset between
    // two probes, and the log would hold more than this one value.
    const quint64 watchedAt = watched->offset;

    QByteArray before;
    QByteArray after;
    if (destroyed) {
        // Deleting the archive deletes its undo stack and with it the batch. The null pointer
        // makes the later check skip and the final delete do nothing.
        delete s;
        s = nullptr;
    } else {
        before = s->sampleData(0);
        after = wav(1, 8000, 8, 70, QByteArray(), 1, 40);
        // The new step makes the undo stack delete the undone batch, while this step itself stores
        // the replaced sound in the same cache.
        s->setSampleData(0, after);
    }
    QCOMPARE(log.gone.size(), Batch);
    QCOMPARE(QSet<quint64>(log.gone.cbegin(), log.gone.cend()), QSet<quint64> { watchedAt });
    // The offset alone would not show that the right bytes were cut, so the marked bytes are read
    // back too.
    QCOMPARE(cache.itemData(watched), mark);
    QVERIFY(compactFile(cache));
    if (s) {
        // The step left reads its sound from where its bytes moved.
        s->undo();
        QCOMPARE(s->sampleData(0), before);
        s->redo();
        QCOMPARE(s->sampleData(0), after);
    }
    cache.deleteItem(watched);
    delete s;
    // Neither path may leave an item behind, or the shared cache would grow with each archive
    // closed.
    QCOMPARE(cache.count(), start);
}

// The class with Q_OBJECT stands in this source file, so its moc output has to be included after
// the class.
QTEST_MAIN(TestSoundEdit)
#include "tst_soundedit.moc"
