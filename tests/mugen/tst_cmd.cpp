/*
 * Tests a document of commands: how [Command] groups are recognised in text, how list operations
 * rewrite that text, and how the pools behind the command objects are emptied. Text goes in
 * through a Cmd fixture or a file, QCommands keeps a list of command objects over it, and its
 * organizer presents the same list as an item model. Edits come by list calls, through the
 * organizer or by a plain cursor, and the checks then compare text, list and model. The pools
 * cmdAlloc and cmdPAlloc are shared by the documents of the process, so the pool tests count on
 * fixtures ending with their test.
 */
#include "corpus.h"
#include "deffixture.h"
#include "filebytes.h"
#include "foundation/txtutils.h"
#include "mugen/cmd.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

// A commands document and a model tester watching its organizer list.
struct Cmd {
    // The tester is attached before the text is loaded, so it also watches the rows that loading
    // inserts. In QtTest mode a model that breaks the item model rules fails the running test.
    explicit Cmd(const QString& text = QString())
        : doc(nullptr)
        , tester(doc.organizer(), QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        // Empty text skips fromString(), which leaves a document that has never been loaded.
        if (!text.isEmpty())
            doc.fromString(text);
    }

    QString text() const { return doc.toString(); }
    // Takes the names from the name lines, with an empty string for a command that has none; the
    // comment above a command is not used.
    QStringList names() const
    {
        QStringList out;
        for (unsigned int i = 0; i < doc.count(); ++i)
            out << doc.at(i)->name(false);
        return out;
    }

    // doc must stay declared before tester: members are built in this order and the tester needs
    // doc's organizer. Destruction runs the other way, so the tester goes while the model still
    // exists.
    QCommands doc;
    QAbstractItemModelTester tester;
};

// Three commands in front of the engine's state code, as a CMD file has them.
const char* const threeCommands = ";-| Specials |-\n"
                                  "[Command]\n"
                                  "name = \"a\"\n"
                                  "command = ~D, DF, F, x\n"
                                  "time = 15\n"
                                  "\n"
                                  "[Command]\n"
                                  "name = \"b\"\n"
                                  "command = x\n"
                                  "\n"
                                  "[Command]\n"
                                  "name = \"c\"\n"
                                  "command = F, F\n"
                                  "\n"
                                  "[Statedef -1]\n"
                                  "\n"
                                  "[State -1, Run]\n"
                                  "type = ChangeState\n";

} // namespace

class TestCmd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        deffixture::registerKinds();
    }

    void cleanupTestCase() { deffixture::releaseKinds(); }

    void header_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("command");
        // Letter case, blanks inside the brackets and words behind the closing bracket don't
        // matter. The bracket must be closed and hold just the one word.
        QTest::newRow("as written") << "[Command]" << true;
        QTest::newRow("lower case") << "[command]" << true;
        QTest::newRow("upper case") << "[COMMAND]" << true;
        QTest::newRow("blanks inside") << "[ Command ]" << true;
        QTest::newRow("comment after") << "[Command] ; dash" << true;
        QTest::newRow("words after") << "[Command] extra words" << true;
        QTest::newRow("plural") << "[Commands]" << false;
        QTest::newRow("unclosed") << "[Command" << false;
        QTest::newRow("two words") << "[Command x]" << false;
        QTest::newRow("no bracket") << "Command" << false;
        QTest::newRow("state code") << "[Statedef -1]" << false;
    }

    void header()
    {
        QFETCH(QString, line);
        QFETCH(bool, command);
        Cmd cmd(line + "\nname = \"n\"\ncommand = a, b\n");
        // The two lines below the header are the same for each row, so the header alone decides
        // whether there is a command.
        QCOMPARE(cmd.doc.count(), command ? 1u : 0u);
        if (command) {
            QCOMPARE(cmd.doc.at(0)->type(), 0x1006u);
            QCOMPARE(cmd.doc.at(0)->name(false), QStringLiteral("n"));
            QCOMPARE(cmd.doc.at(0)->commandLength(), 2);
        }
    }

    void fields()
    {
        // Three groups: one with a name comment and a name line, one with a comment only, one with
        // neither.
        Cmd cmd(";Fireball\n[Command]\nname = \"QCF_x\"\ncommand = ~D, DF, F, x\n\n"
                "; only a comment\n[Command]\ncommand = ~30$B, F>a\n\n"
                "[Command]\n");
        QCOMPARE(cmd.doc.count(), 3u);
        const QCommand* a = cmd.doc.at(0);
        QCOMPARE(a->name(false), QStringLiteral("QCF_x"));
        QCOMPARE(a->name(true), QStringLiteral("Fireball"));
        QCOMPARE(a->commandLength(), 4);
        QVERIFY(!a->command().isEmpty());
        // command() must agree with what the parameter object itself gives as its text.
        QCOMPARE(
            a->command(), static_cast<QCommandParam*>(a->parameter(QCmdCommandParam))->toString());

        const QCommand* b = cmd.doc.at(1);
        QCOMPARE(b->name(true), QStringLiteral("only a comment"));
        QVERIFY(b->name(false).isEmpty());
        // "~30$B" counts 1 and "F>a" counts 3, which makes 4.
        QCOMPARE(b->commandLength(), 4); // the ">" step counts 3

        const QCommand* c = cmd.doc.at(2);
        QVERIFY(c->name(true).isEmpty()); // no comment: the (absent) name line
        QVERIFY(c->command().isEmpty());
        QCOMPARE(c->commandLength(), 0);

        // An index past the end gives a null pointer, and indexOf() answers a null pointer with
        // -1.
        QCOMPARE(cmd.doc.at(3), nullptr);
        QCOMPARE(cmd.doc.indexOf(cmd.doc.at(2)), 2);
        QCOMPARE(cmd.doc.indexOf(nullptr), -1);
        // The organizer shows the name line's value, never the comment.
        QCOMPARE(cmd.doc.organizer()->rowCount(), 3);
        QCOMPARE(cmd.doc.organizer()->index(0).data().toString(), QStringLiteral("QCF_x"));
        QCOMPARE(cmd.doc.organizer()->index(1).data().toString(), QString());
        // The organizer gives the name for display; for the edit role it returns an invalid value.
        QVERIFY(!cmd.doc.organizer()->index(0).data(Qt::EditRole).isValid());
    }

    void find()
    {
        // Index 0 is "x" and 1 is "X"; 2 has the comment ";y" but no name line; 3 is "x" again.
        Cmd cmd("[Command]\nname = \"x\"\n[Command]\nname = \"X\"\n;y\n[Command]\n[Command]\nname "
                "= \"x\"\n");
        // The search includes the start index. From 0 it stops at once; from 1 it passes "X" and
        // the unnamed command and stops at 3.
        QCOMPARE(cmd.doc.find(0, "x"), 0);
        QCOMPARE(cmd.doc.find(1, "x"), 3);
        QCOMPARE(cmd.doc.find(0, "X"), 1); // case counts
        QCOMPARE(cmd.doc.find(0, "y"), -1); // a comment is no name line
        // There are four commands, so 4 and 99 are both past the end and find nothing.
        QCOMPARE(cmd.doc.find(4, "x"), -1);
        QCOMPARE(cmd.doc.find(99, "x"), -1);
    }

    void addAndInsert()
    {
        Cmd empty;
        QCommand* a = empty.doc.add();
        QCOMPARE(empty.text(), QStringLiteral("\n[Command]\n"));
        QCOMPARE(empty.doc.count(), 1u);
        QCOMPARE(a, empty.doc.at(0));
        QVERIFY(a->name(false).isEmpty());
        QVERIFY(a->command().isEmpty());
        QCOMPARE(a->commandLength(), 0);

        Cmd cmd(threeCommands);
        // The end means the end of the text: the new command goes behind the state code, not
        // directly behind "c".
        QCommand* b = cmd.doc.insert(cmd.doc.count()); // at the end: as add()
        QCOMPARE(cmd.doc.count(), 4u);
        QCOMPARE(b, cmd.doc.at(3));
        QVERIFY(cmd.text().endsWith("type = ChangeState\n\n[Command]\n"));

        // Before the first command's name comment, which stays its own.
        QCommand* c = cmd.doc.insert(0);
        QCOMPARE(c, cmd.doc.at(0));
        QVERIFY(cmd.text().startsWith("[Command]\n\n;-| Specials |-\n[Command]\nname = \"a\""));
        QCOMPARE(cmd.doc.at(1)->name(true), QStringLiteral("-| Specials |-"));

        // The names are now "", "a", "b", "c", "". Index 2 is "b", so the new group goes between
        // the "time" line of "a" and the header of "b".
        QCommand* d = cmd.doc.insert(2);
        QCOMPARE(d, cmd.doc.at(2));
        QCOMPARE(cmd.names(), QStringList({ "", "a", "", "b", "c", "" }));
        QVERIFY(cmd.text().contains("time = 15\n\n[Command]\n\n[Command]\nname = \"b\""));
    }

    void remove()
    {
        Cmd cmd(threeCommands);
        cmd.doc.remove(3); // out of range
        QCOMPARE(cmd.text(), QString::fromLatin1(threeCommands));
        cmd.doc.remove(0);
        QCOMPARE(cmd.names(), QStringList({ "b", "c" }));
        // The name comment went with its group, the blank line below as well.
        QVERIFY(cmd.text().startsWith("[Command]\nname = \"b\""));
        // The organizer works on the same document. Index 1 is "c" by now, and its removal must
        // stop before the state code.
        cmd.doc.organizer()->remove(1);
        QCOMPARE(cmd.names(), QStringList({ "b" }));
        QVERIFY(cmd.text().endsWith(
            "command = x\n\n[Statedef -1]\n\n[State -1, Run]\ntype = ChangeState\n"));
    }

    // Undoing the removal of two neighbouring commands adds both back in one
    // batch: the first finds the second below it, not yet listed, and must
    // still go before the third.
    void severalAddedInOneEdit()
    {
        Cmd cmd(threeCommands);
        QElementTextCursor c = cmd.doc.cursor();
        // The selection starts at the header of "a", below its name comment, and ends where the
        // header of "c" begins, so a single edit takes out two whole groups.
        c.setPosition(cmd.doc.at(0)->block.position());
        c.setPosition(cmd.doc.at(2)->block.position(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        QCOMPARE(cmd.names(), QStringList({ "c" }));
        cmd.doc.document()->undo();
        QCOMPARE(cmd.text(), QString::fromLatin1(threeCommands));
        QCOMPARE(cmd.names(), QStringList({ "a", "b", "c" }));

        // Two pasted in front of the last one.
        c.setPosition(cmd.doc.at(2)->block.position());
        // The text goes in at the very start of the header of "c", which is pushed down; "p" and
        // "q" have to be listed before it although it was there first.
        c.insertText("[Command]\nname = \"p\"\n[Command]\nname = \"q\"\n");
        QCOMPARE(cmd.names(), QStringList({ "a", "b", "p", "q", "c" }));
    }

    void duplicate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("index");
        QTest::addColumn<QString>("expected");
        // The copy also goes above ";B", so that the comment stays with "b". The state code
        // between the two commands keeps its place behind the source.
        QTest::newRow("state code between: copy directly before the next command")
            << "[Command]\nname = \"a\"\n\n[Statedef -1]\n[State -1, x]\ntype = "
               "Null\n\n;B\n[Command]\nname = \"b\"\n"
            << 0u
            << "[Command]\nname = \"a\"\n\n[Statedef -1]\n[State -1, x]\ntype = Null\n\n"
               "[Command]\nname = \"a\"\n\n;B\n[Command]\nname = \"b\"\n";
        QTest::newRow("last before state code: at the end of its own text")
            << "[Command]\nname = \"a\"\n\n[Command]\nname = \"b\"\n\n[Statedef -1]\n"
            << 1u
            << "[Command]\nname = \"a\"\n\n[Command]\nname = \"b\"\n\n[Command]\nname = "
               "\"b\"\n\n[Statedef -1]\n";
        // The missing line break has to be supplied first, or the copied ";A" would run on from
        // the line of the name.
        QTest::newRow("last, no final line break")
            << ";A\n[Command]\nname = \"a\"" << 0u
            << ";A\n[Command]\nname = \"a\"\n;A\n[Command]\nname = \"a\"\n";
        QTest::newRow("out of range") << "[Command]\n" << 1u << "[Command]\n";
    }

    void duplicate()
    {
        QFETCH(QString, text);
        QFETCH(uint, index);
        QFETCH(QString, expected);
        Cmd cmd(text);
        const unsigned int before = cmd.doc.count();
        cmd.doc.duplicate(index);
        QCOMPARE(cmd.text(), expected);
        // An index out of range must leave both the text and the count as they were.
        QCOMPARE(cmd.doc.count(), index < before ? before + 1 : before);
        if (index < before)
            QCOMPARE(cmd.doc.at(index + 1)->name(false), cmd.doc.at(index)->name(false));
    }

    void move_data()
    {
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::addColumn<QStringList>("order");
        // "to" is the index the command has after the move: without "a" the list is b, c, and
        // index 2 puts "a" behind both.
        QTest::newRow("first to last") << 0u << 2u << QStringList({ "b", "c", "a" });
        QTest::newRow("last to first") << 2u << 0u << QStringList({ "c", "a", "b" });
        QTest::newRow("first to middle") << 0u << 1u << QStringList({ "b", "a", "c" });
        QTest::newRow("in place") << 1u << 1u << QStringList({ "a", "b", "c" });
        QTest::newRow("last in place") << 2u << 2u << QStringList({ "a", "b", "c" });
        // With three commands the last valid index is 2, so 3 is refused on either side and the
        // order stays.
        QTest::newRow("from out of range") << 3u << 0u << QStringList({ "a", "b", "c" });
        QTest::newRow("to out of range") << 0u << 3u << QStringList({ "a", "b", "c" });
    }

    void move()
    {
        QFETCH(uint, from);
        QFETCH(uint, to);
        QFETCH(QStringList, order);
        Cmd cmd(threeCommands);
        QSignalSpy updated(&cmd.doc, &QElementTextEditor::updated);
        cmd.doc.move(from, to);
        QCOMPARE(cmd.names(), order);
        // The state code stays behind the commands, and every command keeps
        // its own lines.
        QVERIFY(cmd.text().endsWith("\n[Statedef -1]\n\n[State -1, Run]\ntype = ChangeState\n"));
        // The row decides where "a" ends up, so it is looked up by name. Its four steps, its
        // comment and its "time" line must have come along.
        const int a = cmd.doc.find(0, "a");
        QCOMPARE(cmd.doc.at(a)->commandLength(), 4);
        QCOMPARE(cmd.doc.at(a)->name(true), QStringLiteral("-| Specials |-"));
        QVERIFY(cmd.doc.at(a)->parameter(QStringLiteral("time")) == nullptr); // not a key of ours
        QVERIFY(cmd.text().contains("command = ~D, DF, F, x\ntime = 15\n"));
        // A move in place is announced once too, just like a real one. For rows out of range the
        // test says nothing about the signal.
        if (from < 3 && to < 3) {
            QCOMPARE(updated.count(), 1);
            // One step of the document's undo.
            cmd.doc.document()->undo();
            QCOMPARE(cmd.text(), QString::fromLatin1(threeCommands));
            QCOMPARE(cmd.names(), QStringList({ "a", "b", "c" }));
        }
    }

    void moveOnlyCommand()
    {
        Cmd cmd("[Command]\nname = \"a\"\n\n[Statedef -1]\n");
        // Source and target are the same and there is no other command to place it against; the
        // state code below must stay untouched.
        cmd.doc.move(0, 0);
        QCOMPARE(cmd.text(), QStringLiteral("[Command]\nname = \"a\"\n\n[Statedef -1]\n"));
        QCOMPARE(cmd.doc.count(), 1u);
    }

    void autoOrganize_data()
    {
        QTest::addColumn<QStringList>("commands"); // "name:command", an empty command for none
        QTest::addColumn<QStringList>("order");
        // The row's name gives the command lengths: p 1, q 3, r 2, s 3. Longest first makes q, s,
        // r, p, and q stays before s because equal lengths keep their order.
        QTest::newRow("1,3,2,3") << QStringList({ "p:x", "q:D, F, x", "r:F, x", "s:B, F, y" })
                                 << QStringList({ "q", "s", "r", "p" });
        // Without a command line the length is 0, so "n" falls behind "p" and "q", which have 1
        // each and stay in order.
        QTest::newRow("no command goes last")
            << QStringList({ "n:", "p:x", "q:x" }) << QStringList({ "p", "q", "n" });
        QTest::newRow("already in order")
            << QStringList({ "q:D, F, x", "p:x" }) << QStringList({ "q", "p" });
        QTest::newRow("one") << QStringList({ "p:x" }) << QStringList({ "p" });
    }

    void autoOrganize()
    {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, order);
        QString text;
        for (const QString& c : commands) {
            // "q:D, F, x" splits into the name and the keys. "n:" has an empty second part, and
            // then no command line is written at all.
            const QStringList f = c.split(':');
            text += QStringLiteral("[Command]\nname = \"%1\"\n").arg(f.at(0));
            if (!f.at(1).isEmpty())
                text += QStringLiteral("command = %1\n").arg(f.at(1));
            text += '\n';
        }
        text += "[Statedef -1]\n";
        Cmd cmd(text);
        QSignalSpy updated(&cmd.doc, &QElementTextEditor::updated);
        cmd.doc.organizer()->autoOrganize();
        QCOMPARE(cmd.names(), order);
        QVERIFY(cmd.text().endsWith("[Statedef -1]\n"));
        // The signal comes once even if the commands were in order already.
        QCOMPARE(updated.count(), 1);
        // Undo is tried only where sorting changed the text; otherwise the test has no edit of its
        // own to take back.
        if (cmd.text() != text) {
            cmd.doc.document()->undo();
            QCOMPARE(cmd.text(), text);
        }
    }

    void organizerBracket()
    {
        Cmd cmd(threeCommands);
        QSignalSpy updated(&cmd.doc, &QElementTextEditor::updated);
        cmd.doc.organizer()->beginChange();
        // The move turns a, b, c into b, c, a. Index 0 is then "b", and removing it leaves c, a:
        // calls inside the bracket already see the changed list, although "updated" is still held
        // back.
        cmd.doc.organizer()->move(0, 2);
        cmd.doc.organizer()->remove(0);
        QCOMPARE(updated.count(), 0);
        cmd.doc.organizer()->endChange();
        QCOMPARE(updated.count(), 1);
        QCOMPARE(cmd.names(), QStringList({ "c", "a" }));
        // The bracket also joins both edits into one undo step, so a single undo restores the move
        // and the removal.
        cmd.doc.document()->undo();
        QCOMPARE(cmd.text(), QString::fromLatin1(threeCommands));
    }

    void nameChanges_data()
    {
        QTest::addColumn<QString>("line"); // of the first command, from its start
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("announced");
        // What counts is whether the shown name changes. Other keys don't matter, nor does a
        // second name line, since the first one still gives the name; losing the only name line
        // does matter.
        QTest::newRow("name value typed") << "name = \"a\""
                                          << "name = \"fireball\"" << 1;
        QTest::newRow("command line typed") << "command = ~D, DF, F, x"
                                            << "command = a" << 0;
        QTest::newRow("name line added") << "time = 15"
                                         << "name = \"second\"" << 0;
        QTest::newRow("name line removed") << "name = \"a\""
                                           << "; gone" << 1;
    }

    void nameChanges()
    {
        QFETCH(QString, line);
        QFETCH(QString, replacement);
        QFETCH(int, announced);
        Cmd cmd(threeCommands);
        QSignalSpy changed(cmd.doc.organizer(), &QAbstractItemModel::dataChanged);
        QTextCursor c(cmd.doc.document());
        // indexOf() returns the first match, which lies in the first command for each of the rows,
        // so row 0 is the one to be announced.
        const int at = cmd.text().indexOf(line);
        QVERIFY(at >= 0);
        c.setPosition(at);
        c.setPosition(at + int(line.size()), QTextCursor::KeepAnchor);
        // An ordinary cursor replaces the selection, as typing would. The list has to notice the
        // change from the document, without a call to QCommands.
        c.insertText(replacement);
        QCOMPARE(changed.count(), announced);
        for (const QList<QVariant>& args : std::as_const(changed)) {
            QCOMPARE(args.at(0).toModelIndex().row(), 0);
            QCOMPARE(args.at(1).toModelIndex().row(), 0);
        }
        // Announced or not, the organizer must show the same name as the command itself.
        QCOMPARE(cmd.doc.organizer()->index(0).data().toString(), cmd.doc.at(0)->name(false));
    }

    void setName()
    {
        Cmd cmd("[Command]\ncommand = x\n\n[Command]\nname = \"old\" ; keep?\ncommand = y\n");
        QSignalSpy changed(cmd.doc.organizer(), &QAbstractItemModel::dataChanged);

        // The whole name line is written anew, so the "; keep?" behind the old value goes with it.
        cmd.doc.at(1)->setName("Fire ball", false);
        QCOMPARE(cmd.text(),
            QStringLiteral(
                "[Command]\ncommand = x\n\n[Command]\nname = \"Fire ball\"\ncommand = y\n"));
        QCOMPARE(cmd.doc.at(1)->name(false), QStringLiteral("Fire ball"));
        QCOMPARE(cmd.doc.find(0, "Fire ball"), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(cmd.doc.organizer()->index(1).data().toString(), QStringLiteral("Fire ball"));

        // No name line: one is added as the block's first line, and the
        // command keeps its place in the list.
        changed.clear();
        // The pointer is kept to show that the same object stays at index 0, rather than a new one
        // made for the changed lines.
        QCommand* first = cmd.doc.at(0);
        first->setName("new", false);
        QCOMPARE(cmd.text(),
            QStringLiteral("[Command]\nname = \"new\"\ncommand = x\n\n[Command]\nname = \"Fire "
                           "ball\"\ncommand = y\n"));
        QCOMPARE(cmd.doc.at(0), first);
        QCOMPARE(first->name(false), QStringLiteral("new"));
        QCOMPARE(cmd.doc.find(0, "new"), 0);
        QCOMPARE(first->commandLength(), 1);
        // Adding the line may send more than one signal, so just a minimum is asked for, and the
        // last signal must name row 0.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
        QCOMPARE(cmd.doc.organizer()->index(0).data().toString(), QStringLiteral("new"));
        // One step of the document's undo.
        cmd.doc.document()->undo();
        // The undo takes back the added name line but not the earlier renaming of the second
        // command.
        QCOMPARE(cmd.text(),
            QStringLiteral(
                "[Command]\ncommand = x\n\n[Command]\nname = \"Fire ball\"\ncommand = y\n"));
        QVERIFY(cmd.doc.at(0)->name(false).isEmpty());

        // To the comment: inserted, rewritten, removed; the name line stays.
        cmd.doc.at(0)->setName("Jab", true);
        QCOMPARE(cmd.text(),
            QStringLiteral(
                "; Jab\n[Command]\ncommand = x\n\n[Command]\nname = \"Fire ball\"\ncommand = y\n"));
        QCOMPARE(cmd.doc.at(0)->name(true), QStringLiteral("Jab"));
        cmd.doc.at(1)->setName("Hadou", true);
        QCOMPARE(cmd.doc.at(1)->name(true), QStringLiteral("Hadou"));
        QCOMPARE(cmd.doc.at(1)->name(false), QStringLiteral("Fire ball"));
        // An empty name removes the comment line as a whole, so the text begins with the header
        // again.
        cmd.doc.at(0)->setName(QString(), true);
        QVERIFY(cmd.text().startsWith("[Command]\ncommand = x\n"));
        QCOMPARE(cmd.doc.count(), 2u);
    }

    // A command just added, at the end of the text or before others, takes
    // its name; the saved file reads back with it.
    void addedCommandTakesAName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at"); // -1: add()
        QTest::newRow("empty document") << QString() << -1;
        QTest::newRow("after three") << QString::fromLatin1(threeCommands) << -1;
        // Here add() has to end the open line "command = x" before its own header can start a
        // line.
        QTest::newRow("text without a last line break")
            << QStringLiteral("[Command]\nname = \"a\"\ncommand = x") << -1;
        QTest::newRow("inserted first") << QString::fromLatin1(threeCommands) << 0;
        QTest::newRow("inserted second") << QString::fromLatin1(threeCommands) << 1;
    }

    void addedCommandTakesAName()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        Cmd cmd(text);
        // The count before the addition is also the index that add() gives to the new command.
        const unsigned int count = cmd.doc.count();
        QCommand* c = at < 0 ? cmd.doc.add() : cmd.doc.insert(unsigned(at));
        QVERIFY(c);
        // Naming inserts a line below a header that has only just been added. The pointer from
        // add() or insert() must still be the listed command afterwards.
        c->setName("QCF_x", false);
        QCOMPARE(cmd.doc.count(), count + 1);
        const int index = at < 0 ? int(count) : at;
        QCOMPARE(cmd.doc.at(unsigned(index)), c);
        QCOMPARE(c->name(false), QStringLiteral("QCF_x"));
        QCOMPARE(cmd.doc.find(0, "QCF_x"), index);
        QCOMPARE(cmd.doc.organizer()->index(index).data().toString(), QStringLiteral("QCF_x"));

        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/x.cmd");
        QVERIFY(cmd.doc.toFile(path, false, true));
        // A second document reads the saved file, so the name is checked from the text alone and
        // not from the object it was set on.
        QCommands back(nullptr);
        QVERIFY(back.fromFile(path, 0, false));
        QCOMPARE(back.count(), count + 1);
        QCOMPARE(back.at(unsigned(index))->name(false), QStringLiteral("QCF_x"));
        // The name is the block's first line.
        const QStringList lines = back.toString().split(QLatin1Char('\n'));
        // A name on the very first line would give -1 here and a missing name -2, so the check for
        // header >= 0 catches both before lines.at() is called.
        const int header = int(lines.indexOf(QStringLiteral("name = \"QCF_x\""))) - 1;
        QVERIFY(header >= 0);
        QCOMPARE(lines.at(header), QStringLiteral("[Command]"));
    }

    void poolReuse()
    {
        Cmd cmd("[Command]\nname = \"a\"\n[Command]\nname = \"b\"\n");
        // The pointer can still be read after remove(): the object is not deleted but marked as
        // not valid and put at the end of the free list, from where add() takes the next one.
        QCommand* gone = cmd.doc.at(0);
        cmd.doc.remove(0);
        QVERIFY(!gone->valid);
        QCOMPARE(cmdAlloc.freeObjects.last(), gone);
        QCOMPARE(cmd.doc.add(), gone); // last in, first out
        // A reused object must not bring along its old name or the lines it held.
        QVERIFY(gone->name(false).isEmpty());
        QCOMPARE(gone->parameterCount(), 0);
    }

    void destructionEmptiesThePool()
    {
        const qsizetype before = cmdAlloc.objects.size();
        {
            Cmd cmd(threeCommands);
            // The total grows by 3 only if no free objects are waiting, as those would be reused
            // first. The second document makes it before + 4, and the end of the scope must bring
            // it back to before.
            QCOMPARE(cmdAlloc.objects.size(), before + 3);
            Cmd other("[Command]\n");
        }
        QCOMPARE(cmdAlloc.objects.size(), before);
        QVERIFY(cmdAlloc.freeObjects.isEmpty());
    }

    // The command and parameter pools serve every document of the process. A
    // document that goes deletes what it gives back at its end and leaves
    // what other documents gave back: a kept script value still reads a
    // removed command to refuse it, and its own document gets it again.
    void endFreesOnlyItsOwnElements()
    {
        Cmd kept(threeCommands);
        // Held by pointer, so that this document can be ended in the middle of the test while the
        // other one lives on.
        auto going = std::make_unique<Cmd>(threeCommands);
        QList<QCommand*> goingCommands;
        QList<QCommandParam*> goingKeys;
        // The commands and their command lines are noted now, because they can't be reached
        // through the document once it has ended.
        for (unsigned int i = 0; i < going->doc.count(); ++i) {
            goingCommands << going->doc.at(i);
            goingKeys << static_cast<QCommandParam*>(going->doc.at(i)->parameter(QCmdCommandParam));
        }
        QCommand* gone = kept.doc.at(1);
        auto* goneKeys = static_cast<QCommandParam*>(gone->parameter(QCmdCommandParam));
        QVERIFY(goneKeys);
        kept.doc.remove(1);
        QVERIFY(cmdAlloc.freeObjects.contains(gone));
        QVERIFY(cmdPAlloc.freeObjects.contains(goneKeys));
        // Both counters are read after the removal and before the other document ends, so a later
        // difference could only come from that end.
        const unsigned int uses = gone->uses;
        const unsigned int keyUses = goneKeys->uses;

        going.reset();
        // What a kept value reads of its element before refusing it.
        QVERIFY(!gone->editor);
        QCOMPARE(gone->uses, uses);
        QVERIFY(!goneKeys->editor);
        QCOMPARE(goneKeys->uses, keyUses);
        QVERIFY(cmdAlloc.objects.contains(gone));
        QVERIFY(cmdPAlloc.objects.contains(goneKeys));
        for (QCommand* c : std::as_const(goingCommands))
            QVERIFY(!cmdAlloc.objects.contains(c));
        for (QCommandParam* p : std::as_const(goingKeys))
            QVERIFY(!cmdPAlloc.objects.contains(p));

        // The document that gave the object back gets it again, now without a name, behind "a" and
        // "c".
        QCOMPARE(kept.doc.add(), gone);
        QCOMPARE(kept.names(), QStringList({ "a", "c", QString() }));
    }

    // A command the document removed while open waits in the pool, with its
    // lines, for reuse; when no document took them, the document's end
    // deletes them.
    void endFreesWhatItGaveBackBefore()
    {
        auto going = std::make_unique<Cmd>(threeCommands);
        QCommand* gone = going->doc.at(1);
        auto* goneKeys = static_cast<QCommandParam*>(gone->parameter(QCmdCommandParam));
        QVERIFY(goneKeys);
        going->doc.remove(1);
        QVERIFY(cmdAlloc.freeObjects.contains(gone));
        QVERIFY(cmdPAlloc.freeObjects.contains(goneKeys));

        going.reset();
        // contains() compares addresses and does not read the objects, so it can be asked about
        // deleted ones.
        QVERIFY(!cmdAlloc.objects.contains(gone));
        QVERIFY(!cmdPAlloc.objects.contains(goneKeys));
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray bytes(threeCommands);
        // The file gets CRLF line breaks, and the output has to equal these bytes, so the kind of
        // line break must survive reading and writing.
        bytes.replace("\n", "\r\n");
        const QString in = dir.filePath("in.cmd");
        QVERIFY(writeFile(in, bytes));

        Cmd cmd;
        QVERIFY(cmd.doc.fromFile(in, 0, false));
        QCOMPARE(cmd.names(), QStringList({ "a", "b", "c" }));
        QCOMPARE(cmd.doc.fileName(), in);
        QVERIFY(cmd.doc.toFile(dir.filePath("out.cmd"), false, false));
        QCOMPARE(readAll(dir.filePath("out.cmd")), bytes);

        // Reading another file replaces the list.
        QVERIFY(writeFile(in, "[Command]\r\nname = \"z\"\r\n"));
        QVERIFY(cmd.doc.fromFile(in, 0, false));
        QCOMPARE(cmd.names(), QStringList({ "z" }));
        // A failed read returns false and must leave the loaded list alone: "z" is still there.
        QVERIFY(!cmd.doc.fromFile(dir.filePath("missing.cmd"), 0, false));
        QCOMPARE(cmd.names(), QStringList({ "z" }));
    }

    void corpusCommands()
    {
        TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.cmd");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath("kfm.cmd");
        // The test reads a copy in the temporary directory; the same copy is what the output is
        // compared with at the end.
        QVERIFY(copyCorpusFile(corpusPath("mugen11a/chars/kfm/kfm.cmd"), copy));

        Cmd cmd;
        QVERIFY(cmd.doc.fromFile(copy, 0, false));
        QVERIFY(cmd.doc.hasBom());
        QCOMPARE(cmd.doc.count(), 37u);
        QCOMPARE(cmd.doc.at(0)->name(false), QStringLiteral("TripleKFPalm"));
        QCOMPARE(cmd.doc.find(1, "TripleKFPalm"), 1);
        QCOMPARE(cmd.doc.find(0, "SmashKFUpper"), 2);
        QCOMPARE(cmd.doc.at(0)->commandLength(), 7);
        for (unsigned int i = 0; i < cmd.doc.count(); ++i)
            QVERIFY2(!cmd.doc.at(i)->name(false).isEmpty(), qPrintable(QString::number(i)));

        // Sorting keeps every command and leaves the state code in place.
        const QString states = cmd.text().mid(cmd.text().indexOf("[Statedef -1]"));
        cmd.doc.autoOrganize();
        QCOMPARE(cmd.doc.count(), 37u);
        // Neighbours may be equal in length, but a longer command must not follow a shorter one.
        for (unsigned int i = 1; i < cmd.doc.count(); ++i)
            QVERIFY(cmd.doc.at(i - 1)->commandLength() >= cmd.doc.at(i)->commandLength());
        QVERIFY(cmd.text().endsWith(states));

        // One undo takes back the whole sort, so the saved file must match the copy byte for byte,
        // its byte order mark included.
        cmd.doc.document()->undo();
        QVERIFY(cmd.doc.toFile(dir.filePath("out.cmd"), false, true));
        QCOMPARE(readAll(dir.filePath("out.cmd")), readAll(copy));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated tst_cmd.moc has to be included
// after it; without that its meta-object code would be missing when linking.
QTEST_MAIN(TestCmd)
#include "tst_cmd.moc"
