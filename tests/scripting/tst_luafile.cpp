// Files and folders for scripts: bytes read and written as tables, reads
// that never allocate beyond the file, class-level functions beside members,
// folder listings as the toolkit gives them, file information, and the
// program-wide working folder and search paths put back when a state closes.
#include "editormain.h"
#include "corpus.h"
#include "luafixture.h"
#include "scripting/lua_qfile.h"
#include "scripting/lua_qspin.h"
#include "scripting/lua_qobject.h"

#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A Lua state for one test, with the bindings loaded and a helper bytes(t) that joins a table's
// entries with commas, so the two bytes of "hi" come back as "104,105". The tests take an empty
// result from run() as success and error text otherwise, while shown() gives them the value of an
// expression as text.
class Script : public LuaFixture
{
public:
    // Base classes are added before the classes built on them (the object, then the file, then the
    // temporary file), as luabind needs a base registered first. Without a folder the global dir
    // stays unset, and a script that joins it to a name raises.
    explicit Script(const QString& folder = QString())
    {
        add(lqobject());
        add(lqdate());
        add(lqtime());
        add(lqdatetime());
        add(lqfile());
        add(lqtemporaryfile());
        add(lqdir());
        add(lqfileinfo());
        run("function bytes(t) return table.concat(t, ',') end");
        if (!folder.isEmpty())
            set("dir", folder);
    }
    // The text goes over as Latin-1, the form the bindings use for names, so a path set here
    // compares equal to one the bindings return. Lua copies the string, which is why the temporary
    // byte array may go at the end of the statement.
    void set(const char* name, const QString& value)
    {
        lua_pushstring(L, value.toLatin1().constData());
        lua_setglobal(L, name);
    }
    // The object is pushed through its base type, yet the pipe test calls f:read() on a QFile
    // handed over here, so the value has to act as the object's real class. The caller keeps
    // ownership and must let the object outlive its use by the script or, as one test does on
    // purpose, delete it and expect an error.
    void setGlobal(const char* name, QObject* object)
    {
        lq_detail::push_object<QObject>(L, object);
        lua_setglobal(L, name);
    }
};

// Creates the file or empties an existing one. QVERIFY and QCOMPARE return from this helper alone:
// after a failure here the failure is recorded, but the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The marker text keeps a file that can't be opened apart from an empty one, so a comparison with
// empty bytes can't pass by accident.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

class TestLuaFile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so rows can
    // create the same file names without meeting one another's leftovers.
    void init();
    void fileNeedsANameOrParent();
    void readLineKeepsLineEnds();
    void openModes();
    void writeTakesByteTablesOnly();
    void readsStopAtTheFilesEnd_data();
    void readsStopAtTheFilesEnd();
    void readsGoOnPastTheSizeTold_data();
    void readsGoOnPastTheSizeTold();
    void fileMembers();
    void classFunctionsBesideMembers();
    void namesAreLatin1();
    void namesWithAZeroRaise_data();
    void namesWithAZeroRaise();
    void fileWithParentGoesOnce();
    void temporaryFiles();
    void localCopyOfAResource();
    void directoryMembers();
    void entryListForms_data();
    void entryListForms();
    void directoryExistsIsAProperty();
    void directoryClassFunctions();
    void currentFolderAndSearchPathsComeBack();
    void fileInfoMembers();
    void makeAbsoluteOnce();
    void corpusFolderAsTheToolkitSeesIt();

private:
    // Owns the current test's folder. Replacing it deletes the old folder with its contents.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // The path of m_tmp's folder, good until the next init() replaces it.
    QString m_dir;
};

void TestLuaFile::init()
{
    // The new folder is made before the assignment destroys the old one, so two tests in a row
    // can't be given the same path.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_dir = m_tmp->path();
}

// Making a File neither opens nor creates anything on disk. A parent alone is enough to construct
// one, and its name is then empty.
void TestLuaFile::fileNeedsANameOrParent()
{
    Script s(m_dir);
    QVERIFY(s.run("File()").contains("No matching overload"));
    QCOMPARE(s.run("f = File(dir .. '/new.txt')"), QString());
    QCOMPARE(s.shown("f.isOpen"), QString("false"));
    QCOMPARE(s.shown("f.exists"), QString("false"));
    QVERIFY(!QFile::exists(m_dir + "/new.txt"));
    QCOMPARE(s.run("p = Object(); g = File(p); h = File(dir .. '/x', p)"), QString());
    // g has a parent but no name, so nothing stands before the bar; h has both, and its name
    // follows the bar.
    QCOMPARE(s.shown("g.fileName .. '|' .. h.fileName"), "|" + m_dir + "/x");
    // Braces pass a table to the constructor, which is no form it takes; properties can't be set
    // that way.
    QVERIFY(!s.run("File{ fileName = 'x' }").isEmpty());
}

// A line comes back with its line end, the last line without one if the file has none, and a read
// at the end gives an empty table rather than nil or an error.
void TestLuaFile::readLineKeepsLineEnds()
{
    writeFile(m_dir + "/lines", QByteArray("ab\nc", 4));
    // Bytes reach Lua as signed numbers: 0xc8 is 200 and arrives as 200 - 256 = -56, 0x7f stays
    // 127, and 0x80 arrives as -128.
    writeFile(m_dir + "/high", QByteArray("\xc8\x7f\x80", 3));
    Script s(m_dir);
    QCOMPARE(s.run("f = File(dir .. '/lines'); ok = f:open(1)\n"
                   "a = bytes(f:readLine()); b = bytes(f:readLine()); c = bytes(f:readLine())\n"
                   "h = File(dir .. '/high'); h:open(1); high = bytes(h:readAll())"),
        QString());
    QCOMPARE(s.shown("ok"), QString("true"));
    QCOMPARE(s.shown("a"), QString("97,98,10"));
    QCOMPARE(s.shown("b"), QString("99"));
    QCOMPARE(s.shown("c"), QString(""));
    QCOMPARE(s.shown("f.atEnd"), QString("true"));
    QCOMPARE(s.shown("high"), QString("-56,127,-128"));
    // With a limit: at most that many bytes, counting the toolkit's end byte.
    QCOMPARE(s.run("f:reset(); l2 = bytes(f:readLine(3)); rest = bytes(f:readLine(100))"), QString());
    // A limit of 3 leaves room for two bytes, 97 and 98. The line end, 10, waits for the next
    // call, which stops right after it although its limit is 100.
    QCOMPARE(s.shown("l2"), QString("97,98"));
    QCOMPARE(s.shown("rest"), QString("10"));
}

// Modes are the toolkit's flag bits: 1 reads, 2 writes, and 3, the default, does both. The later
// steps use the file that the first open() made.
void TestLuaFile::openModes()
{
    Script s(m_dir);
    // open() reads and writes, and creates the file.
    QCOMPARE(s.run("f = File(dir .. '/made'); ok = f:open(); mode = f.openMode\n"
                   "n = f:write({ 104, 105 }); f:close()"),
        QString());
    QCOMPARE(s.shown("ok"), QString("true"));
    QCOMPARE(s.shown("mode"), QString("3"));
    QCOMPARE(readFile(m_dir + "/made"), QByteArray("hi"));
    QCOMPARE(s.shown("f:open(1) and f.isReadable and not f.isWritable"), QString("true"));
    QCOMPARE(s.run("f:close()"), QString());
    // The mode is a number; a mode string in the style of Lua's own io.open raises an error.
    QVERIFY(!s.run("f:open('r')").isEmpty());
    // Nonsense modes fail without harm.
    QCOMPARE(s.shown("f:open(0)"), QString("false"));
    // 0x40 asks for a new file and 0x80 for an existing one, which contradict each other, so the
    // open fails even though the file is there.
    QCOMPARE(s.shown("f:open(0x40 + 0x80 + 3)"), QString("false"));
    QCOMPARE(s.run("f:close()"), QString());

    // Root may write to a read-only file, so the open expected to fail would succeed. The skip
    // comes this late so that the checks above still run for root.
    if (geteuid() == 0)
        QSKIP("write protection does not hold for root");
    QVERIFY(QFile::setPermissions(m_dir + "/made", QFile::ReadOwner));
    QCOMPARE(s.shown("f:open()"), QString("false"));
    // A failed open returns false instead of raising, so a script learns the reason from error and
    // errorString.
    QCOMPARE(s.shown("f.error ~= 0 and #f.errorString > 0"), QString("true"));
    // The failed open leaves the object usable: the same f opens for reading, which the
    // permissions still allow.
    QCOMPARE(s.shown("f:open(1)"), QString("true"));
}

// Data goes out as a table of numbers, the counterpart of what the reads return. A Lua string
// matches no overload.
void TestLuaFile::writeTakesByteTablesOnly()
{
    Script s(m_dir);
    QCOMPARE(s.run("f = File(dir .. '/w'); f:open(2)"), QString());
    QVERIFY(s.run("f:write('x')").contains("No matching overload"));
    QCOMPARE(s.shown("f:write({ 120 })"), QString("1"));
    // Every entry is one byte, the low eight bits of a number, 0 otherwise.
    QCOMPARE(s.shown("f:write({ 200, -1, 'a', 256 + 65 })"), QString("4"));
    QCOMPARE(s.run("f:close()"), QString());
    // The "x" comes from the write before. Then 200 gives 0xc8, -1 gives 0xff, 'a' is no number
    // and gives 0, and 321 keeps its low eight bits, 65, which is "A". The length is spelled out
    // because the data holds a zero byte.
    QCOMPARE(readFile(m_dir + "/w"), QByteArray("x\xc8\xff\0A", 5));
    // A closed file writes nothing.
    QCOMPARE(s.shown("f:write({ 1 })"), QString("-1"));
}

// Each row reads from the five bytes of "hello", that is 104,101,108,108,111. Limits such as 1e12
// are far beyond the file: a read that set aside the size asked for would need a terabyte, so
// these rows pass only if the buffer follows the data.
void TestLuaFile::readsStopAtTheFilesEnd_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("result");
    QTest::newRow("read all of it") << "bytes(f:read(1e12))" << "104,101,108,108,111";
    QTest::newRow("read three") << "bytes(f:read(3))" << "104,101,108";
    QTest::newRow("read none") << "bytes(f:read(0))" << "";
    // A negative size reads nothing; it is neither an error nor a request for everything.
    QTest::newRow("read negative") << "bytes(f:read(-5))" << "";
    QTest::newRow("read after seek") << "(f:seek(3) and bytes(f:read(1e12)))" << "108,111";
    // Seeking past the end of the file succeeds, and the read there finds nothing.
    QTest::newRow("read past the end") << "(f:seek(100) and bytes(f:read(1e12)))" << "";
    // Lua evaluates the operands from left to right, so pos() runs after the peek, and its 0 shows
    // that the peek moved nothing.
    QTest::newRow("peek") << "bytes(f:peek(1e12)) .. '|' .. f:pos()" << "104,101,108,108,111|0";
    QTest::newRow("readLine with a limit") << "bytes(f:readLine(1e12))" << "104,101,108,108,111";
    // For readLine() a limit of 0 means no limit, unlike read(), where 0 gives no bytes.
    QTest::newRow("readLine without") << "bytes(f:readLine(0))" << "104,101,108,108,111";
    // The first read takes all 5 bytes and the second finds 0 left. Joined as text, the two
    // lengths make "50".
    QTest::newRow("huge then small") << "#f:read(1e15) .. #f:read(1e12)" << "50";
}

// The file is opened afresh for each row, so every expression starts at position 0.
void TestLuaFile::readsStopAtTheFilesEnd()
{
    QFETCH(QString, code);
    QFETCH(QString, result);
    writeFile(m_dir + "/five", "hello");
    Script s(m_dir);
    QCOMPARE(s.run("f = File(dir .. '/five'); f:open(1)"), QString());
    QCOMPARE(s.shown(code), result);
}

// A reported size can't serve as the limit of a read here, since it is 0 while there is data. Most
// rows read twice: the second read shows where the first one stopped and that nothing was lost
// between them.
void TestLuaFile::readsGoOnPastTheSizeTold_data()
{
    QTest::addColumn<QString>("source"); // "proc": /proc/self/status; "pipe": a pipe's bytes
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("result");
    // The system's files tell a size of 0 and hold their text all the same.
    QTest::newRow("read, a system file")
        << "proc" << "first(f:read(4096)) .. '|' .. #f:read(4096)" << "Name:|0";
    // 2^31 is one more than a signed 32-bit number can hold, so the size has to travel in a wider
    // type.
    QTest::newRow("read huge, a system file")
        << "proc" << "first(f:read(2^31)) .. '|' .. #f:read(2^31)" << "Name:|0";
    // What the peek took has to be there for the read after it, so both start with "Name:" and the
    // position between them is still 0.
    QTest::newRow("peek, a system file")
        << "proc" << "first(f:peek(4096)) .. '|' .. f:pos() .. '|' .. first(f:read(4096))"
        << "Name:|0|Name:";
    QTest::newRow("readLine, a system file")
        << "proc" << "tostring(text(f:readLine(4096)):match('^Name:[^\\n]*\\n$') ~= nil)" << "true";
    // The end byte counts towards the limit, so 4 gives three characters.
    QTest::newRow("readLine short, a system file") << "proc" << "text(f:readLine(4))" << "Nam";
    // A pipe tells no size: what it holds comes in several of the reads'
    // steps. It holds a line of 150,000 bytes, its end included, then "bc".
    QTest::newRow("read, a pipe") << "pipe" << "#f:read(1e6) .. '|' .. #f:read(1e6)" << "150002|0";
    QTest::newRow("read huge, a pipe") << "pipe" << "#f:read(2^31)" << "150002";
    // 100,000 bytes are taken and 150,002 - 100,000 = 50,002 remain, the line end and "bc" among
    // them.
    QTest::newRow("read part, a pipe")
        << "pipe" << "#f:read(100000) .. '|' .. #f:read(1e6)" << "100000|50002";
    // A pipe can't be rewound, so the bytes peeked at have to be kept in the device's buffer for
    // the read to find them again.
    QTest::newRow("peek, a pipe") << "pipe" << "#f:peek(1e6) .. '|' .. #f:read(1e6)" << "150002|150002";
    QTest::newRow("readLine, a pipe")
        << "pipe" << "#f:readLine(1e6) .. '|' .. text(f:readLine(1e6))" << "150000|bc";
    // One byte of the limit goes to the end byte, so the first call gives 100,000. The second
    // gives the 50,000 left of the line and stops before "bc".
    QTest::newRow("readLine part, a pipe")
        << "pipe" << "#f:readLine(100001) .. '|' .. #f:readLine(1e6)" << "100000|50000";
}

void TestLuaFile::readsGoOnPastTheSizeTold()
{
    QFETCH(QString, source);
    QFETCH(QString, code);
    QFETCH(QString, result);
    // Declared before the script so that it is destroyed after it; the Lua state holds a pointer
    // to this object.
    QFile piped;
    Script s(m_dir);
    // text() turns signed bytes back into characters: in Lua -56 % 256 is 200. first() gives the
    // first five characters of a long result but "#" and the length for one of 100 bytes or fewer,
    // so a short read shows its size in the failure message.
    QCOMPARE(s.run("function text(t) local c = {} for i, b in ipairs(t) do c[i] = string.char(b % 256) end "
                   "return table.concat(c) end\n"
                   "function first(t) return #t > 100 and text(t):sub(1, 5) or '#' .. #t end"),
        QString());
    if (source == "proc") {
        if (!QFile::exists("/proc/self/status"))
            QSKIP("this system has no /proc/self/status");
        // The assert guards the premise of these rows: the file must report size 0, or they would
        // prove nothing about reading past the size told.
        QCOMPARE(s.run("f = File('/proc/self/status'); assert(f:open(1) and f.size == 0)"), QString());
    } else {
        int ends[2];
        QCOMPARE(pipe2(ends, O_CLOEXEC), 0);
        // From here piped owns the read end and closes it. The write end stays with this function,
        // which has to close it on every path below.
        QVERIFY(piped.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        // All of it fits before anyone reads.
        if (fcntl(ends[1], F_SETPIPE_SZ, 1 << 18) < (1 << 18)) {
            close(ends[1]);
            QSKIP("this system's pipes hold less than 256 KiB");
        }
        const QByteArray bytes = QByteArray(149999, 'a') + "\nbc";
        // Writer and reader are the same thread, so a full pipe would block this call for good.
        // The 150,002 bytes fit into the 262,144 secured above.
        const ssize_t written = write(ends[1], bytes.constData(), size_t(bytes.size()));
        // Readers see the end of the data only once the write end is closed; with it open, a read
        // asking for more than the pipe holds would wait. It is closed before the count is
        // checked, so a failed check leaves no descriptor open.
        close(ends[1]);
        QCOMPARE(qsizetype(written), bytes.size());
        s.setGlobal("f", &piped);
    }
    QCOMPARE(s.shown(code), result);
}

// One object is taken through its whole life, and each step builds on the one before: the resize
// leaves "one", which the copy then holds, and the removed file's object is pointed at that copy.
void TestLuaFile::fileMembers()
{
    writeFile(m_dir + "/m", "one\ntwo\n");
    Script s(m_dir);
    QCOMPARE(s.run("f = File(dir .. '/m')"), QString());
    QCOMPARE(s.shown("f.exists and f.size == 8 and not f.isOpen"), QString("true"));
    QCOMPARE(s.shown("f:open(3) and not f.isSequential"), QString("true"));
    // Reading one byte gives 111, the "o". The rest of the first line is still ahead, so
    // canReadLine is true.
    QCOMPARE(s.shown("bytes(f:read(1)) .. tostring(f.canReadLine)"), QString("111true"));
    // Offset 4 is the first byte after "one" and its line end, so readAll() below returns the
    // second line alone.
    QCOMPARE(s.shown("f:seek(4) and f:pos()"), QString("4"));
    QCOMPARE(s.shown("bytes(f:readAll())"), QString("116,119,111,10"));
    QCOMPARE(s.shown("f:reset() and f:pos()"), QString("0"));
    QCOMPARE(s.shown("f:resize(3) and f.size"), QString("3"));
    QCOMPARE(s.shown("f:flush()"), QString("true"));
    QCOMPARE(s.run("f:close()"), QString());
    // Permissions are the toolkit's flag bits.
    QCOMPARE(s.run("f.permissions = 0x6000"), QString());
    // 0x6000 is read and write for the owner. The mask 0x7000 looks at the owner's three bits and
    // leaves out those the system reports for others.
    QCOMPARE(QFileInfo(m_dir + "/m").permissions() & 0x7000, QFile::Permissions(0x6000));
    // The value read back can also carry the bits for the current user, so this asks for a lower
    // bound rather than equality.
    QCOMPARE(s.shown("f.permissions % 0x10000 >= 0x6000"), QString("true"));
    QVERIFY(!s.run("f.permissions = 'rw'").isEmpty());
    // Renaming follows the object.
    QCOMPARE(s.shown("f:rename(dir .. '/n') and f.fileName"), m_dir + "/n");
    // Copying, unlike renaming, leaves f with its old name, "n", which the link below then points
    // to.
    QCOMPARE(s.shown("f:copy(dir .. '/c')"), QString("true"));
    QCOMPARE(readFile(m_dir + "/c"), QByteArray("one"));
    QCOMPARE(s.shown("f:link(dir .. '/l') and File(dir .. '/l'):symLinkTarget()"), m_dir + "/n");
    // f is the file itself and not a link, so its target is empty text.
    QCOMPARE(s.shown("f:symLinkTarget()"), QString(""));
    QCOMPARE(s.shown("f:remove() and f.exists"), QString("false"));
    QCOMPARE(s.run("f.fileName = dir .. '/c'"), QString());
    QCOMPARE(s.shown("f.size"), QString("3"));
    QCOMPARE(s.shown("File(dir .. '/none'):open(1)"), QString("false"));
    // A missing file is no error until something is tried on it. The failed open above belonged to
    // another object and leaves no trace in this one.
    QCOMPARE(s.shown("File(dir .. '/none').error"), QString("0"));
}

// The same names serve twice: called with a dot on the class they take the path first, called on
// an object they use its own name. exists is a function on the class but a plain property on an
// object.
void TestLuaFile::classFunctionsBesideMembers()
{
    writeFile(m_dir + "/a", "abc");
    Script s(m_dir);
    QCOMPARE(s.shown("File.exists(dir .. '/a')"), QString("true"));
    QCOMPARE(s.shown("File.copy(dir .. '/a', dir .. '/b')"), QString("true"));
    QCOMPARE(s.shown("File(dir .. '/b'):copy(dir .. '/c')"), QString("true"));
    QCOMPARE(readFile(m_dir + "/c"), QByteArray("abc"));
    QCOMPARE(s.shown("File.rename(dir .. '/c', dir .. '/d')"), QString("true"));
    QCOMPARE(s.shown("File.resize(dir .. '/d', 1)"), QString("true"));
    QCOMPARE(readFile(m_dir + "/d"), QByteArray("a"));
    QCOMPARE(s.shown("File.link(dir .. '/d', dir .. '/e')"), QString("true"));
    QCOMPARE(s.shown("File.symLinkTarget(dir .. '/e')"), m_dir + "/d");
    QCOMPARE(s.shown("File.setPermissions(dir .. '/d', 0x4400)"), QString("true"));
    // The numbers may hold more bits than were set, so the script's value is compared with what
    // the toolkit reports for the same file.
    QCOMPARE(s.shown("File.permissions(dir .. '/d')"), QString::number(int(QFile::permissions(m_dir + "/d"))));
    QCOMPARE(QFile::permissions(m_dir + "/d") & 0x7000, QFile::Permissions(0x4000));
    QCOMPARE(s.shown("File.remove(dir .. '/b')"), QString("true"));
    QVERIFY(!QFile::exists(m_dir + "/b"));
    // Each form takes its own arguments.
    QVERIFY(s.run("File.copy(dir .. '/a')").contains("No matching overload"));
    // The member form takes the target alone; with a source as well it raises instead of picking
    // one of the two paths.
    QVERIFY(!s.run("File(dir .. '/a'):copy(dir .. '/x', dir .. '/y')").isEmpty());
    // A temporary file takes them over.
    QCOMPARE(s.shown("TemporaryFile.exists(dir .. '/a')"), QString("true"));
}

// Lua strings hold names as Latin-1 bytes. The decimal escape \233 is 0xe9, an accented e, which
// the disk holds as the UTF-8 pair c3 a9; reading the file through that name proves the
// conversion.
void TestLuaFile::namesAreLatin1()
{
    Script s(m_dir);
    QCOMPARE(s.run("f = File(dir .. '/caf\\233.txt'); f:open(2); f:write({ 49 }); f:close()"),
        QString());
    QCOMPARE(readFile(m_dir + QString::fromUtf8("/caf\xc3\xa9.txt")), QByteArray("1"));
    QCOMPARE(s.shown("f.fileName == dir .. '/caf\\233.txt'"), QString("true"));
    // A character beyond Latin-1 reaches Lua as "?".
    QVERIFY(QDir(m_dir).mkdir("euro"));
    writeFile(m_dir + QString::fromUtf8("/euro/\xe2\x82\xac"), "");
    // The euro sign is U+20AC, above the 0xff where Latin-1 ends. The folder holds this one file,
    // so it is entry 1.
    QCOMPARE(s.shown("Directory(dir .. '/euro'):entryList({ '*' }, 0x2)[1]"), QString("?"));
}

// Each row puts a zero into one path argument of one function. The doubled backslash leaves the
// escape to Lua, which makes the zero byte itself. Rows that copy or rename first create a good
// source, so that the bad target is the one thing that can raise.
void TestLuaFile::namesWithAZeroRaise_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("File") << "local f = File(dir .. '/cut\\0.lua') f:open(2) f:close()";
    QTest::newRow("File with a parent")
        << "local f = File(dir .. '/cut\\0.lua', Object()) f:open(2) f:close()";
    QTest::newRow("fileName") << "local f = File(dir .. '/other') f.fileName = dir .. '/cut\\0' "
                                 "f:open(2) f:close()";
    QTest::newRow("copy") << "local f = File(dir .. '/from') f:open(2) f:close() "
                             "f:copy(dir .. '/cut\\0')";
    QTest::newRow("class copy") << "local f = File(dir .. '/from') f:open(2) f:close() "
                                   "File.copy(dir .. '/from', dir .. '/cut\\0')";
    QTest::newRow("class rename") << "local f = File(dir .. '/from') f:open(2) f:close() "
                                     "File.rename(dir .. '/from', dir .. '/cut\\0')";
    QTest::newRow("class exists") << "File.exists(dir .. '/cut\\0')";
    QTest::newRow("temporary template")
        << "local t = TemporaryFile(dir .. '/cut\\0XXXXXX') t:open()";
    QTest::newRow("folder mkdir") << "Directory(dir):mkdir('cut\\0x')";
    QTest::newRow("folder mkpath") << "Directory(dir):mkpath('cut\\0/x')";
    QTest::newRow("folder path") << "local d = Directory(dir .. '/cut\\0x') d:mkpath('.')";
    QTest::newRow("folder rename") << "Directory(dir):mkdir('from') "
                                      "Directory(dir):rename('from', 'cut\\0x')";
    QTest::newRow("file information") << "local i = FileInfo(dir .. '/cut\\0')";
    QTest::newRow("file information setFile") << "local i = FileInfo() i:setFile(dir .. '/cut\\0')";
}

// The name would end at the zero in the system's file calls: it raises, and
// no file of the name before the zero is made.
void TestLuaFile::namesWithAZeroRaise()
{
    QFETCH(QString, code);
    Script s(m_dir);
    const QString error = s.run(code);
    QVERIFY2(error.contains("zero character"), qPrintable(error));
    // All the rows start the bad name with "cut", and this finds folders as well as files, so one
    // check covers files, copies and directories.
    QVERIFY(!QFileInfo::exists(m_dir + "/cut"));
}

// A file with a parent has two possible ends, the parent's deletion and the closing of the Lua
// state. Both orders are played through, and in each the object must be destroyed exactly once.
void TestLuaFile::fileWithParentGoesOnce()
{
    // The parent first: the value refers to nothing afterwards.
    {
        Script s(m_dir);
        auto* parent = new QObject;
        s.setGlobal("p", parent);
        QCOMPARE(s.run("f = File(dir .. '/x', p); f:open(2)"), QString());
        QCOMPARE(parent->children().size(), 1);
        delete parent;
        // Deleting the parent deleted the file with it. The Lua value remains, and using it raises
        // an error rather than reaching freed memory.
        QVERIFY(s.run("return f.size").contains("deleted"));
        // Collecting the value afterwards must not delete the file a second time.
        QCOMPARE(s.run("f = nil; collectgarbage()"), QString());
    }
    // The value first: the file stays with its parent until the state closes.
    QObject parent;
    {
        Script s(m_dir);
        s.setGlobal("p", &parent);
        QCOMPARE(s.run("f = TemporaryFile(dir .. '/tXXXXXX', p); f:open(); name = f.fileName\n"
                       "f = nil; collectgarbage()"),
            QString());
        // Collecting the Lua value doesn't delete a file that has a parent: the object is still a
        // child, and its file is still on disk.
        QCOMPARE(parent.children().size(), 1);
        QVERIFY(QFile::exists(s.shown("name")));
    }
    // Closing the state did delete it. The parent itself lives on without children, and no
    // temporary file is left in the folder.
    QCOMPARE(parent.children().size(), 0);
    QCOMPARE(QDir(m_dir).entryList({ "t*" }, QDir::Files).size(), 0);
}

void TestLuaFile::temporaryFiles()
{
    Script s(m_dir);
    // The name is empty until open() picks one. The flush pushes the byte out of the object's
    // buffer, so that readFile() sees it through its own handle.
    QCOMPARE(s.run("t = TemporaryFile(dir .. '/scratch'); before = t.fileName; ok = t:open()\n"
                   "name = t.fileName; t:write({ 65 }); t:flush()"),
        QString());
    QCOMPARE(s.shown("ok"), QString("true"));
    QCOMPARE(s.shown("before"), QString(""));
    const QString name = s.shown("name");
    QVERIFY(name.startsWith(m_dir + "/scratch."));
    QCOMPARE(readFile(name), QByteArray("A"));
    QCOMPARE(s.shown("t.autoRemove"), QString("true"));
    QCOMPARE(s.shown("t.fileTemplate"), m_dir + "/scratch");
    // Its own open and fileName hide the file's.
    QVERIFY(s.run("t:open(1)").contains("No matching overload"));
    // fileName can be read but not set on a temporary file; the place and the pattern of the name
    // come from fileTemplate.
    QVERIFY(!s.run("t.fileName = 'x'").isEmpty());
    QCOMPARE(s.shown("t.fileName"), name);
    QCOMPARE(s.shown("t.size"), QString("1"));
    // Without a parent the Lua value owns the object, so collecting it destroys the object and,
    // with autoRemove on, the file on disk.
    QCOMPARE(s.run("t = nil; collectgarbage()"), QString());
    QVERIFY(!QFile::exists(name));

    // Kept when asked; a template without Xs gets them added.
    QCOMPARE(s.run("k = TemporaryFile(); k.fileTemplate = dir .. '/keep'; k.autoRemove = false\n"
                   "k:open(); kept = k.fileName; k = nil; collectgarbage()"),
        QString());
    QVERIFY(QFile::exists(s.shown("kept")));
    // An ordinary file needs no local copy.
    writeFile(m_dir + "/plain", "x");
    // The result is nil and not a copy, so a script has to check for it and go on with the
    // original path. The form that takes a File behaves the same.
    QCOMPARE(s.shown("TemporaryFile.createLocalFile(dir .. '/plain') == nil"), QString("true"));
    QCOMPARE(s.shown("TemporaryFile.createLocalFile(File(dir .. '/plain')) == nil"), QString("true"));
    QVERIFY(!s.run("TemporaryFile.createLocalFile(nil)").isEmpty());
}

void TestLuaFile::localCopyOfAResource()
{
    QDirIterator it(":/", QDir::Files, QDirIterator::Subdirectories);
    // Resources are compiled into the program, so which ones exist depends on the build. The test
    // takes the first one it finds.
    if (!it.hasNext())
        QSKIP("this build has no resource files");
    const QString resource = it.next();
    Script s(m_dir);
    s.set("res", resource);
    QCOMPARE(s.run("t = TemporaryFile.createLocalFile(res); n = #t:readAll(); name = t.fileName"),
        QString());
    QCOMPARE(s.shown("n"), QString::number(QFileInfo(resource).size()));
    QVERIFY(QFile::exists(s.shown("name")));
    // Nobody owns it: its value lets it be.
    QPointer<QObject> copy = luabind::object_cast<QObject*>(s.eval("t"));
    QCOMPARE(s.run("t = nil; collectgarbage()"), QString());
    // The QPointer turns null when its object is destroyed, so this shows that collecting the
    // value left the copy alive. The test then deletes it, as nothing else will.
    QVERIFY(copy);
    delete copy.data();
}

// The steps share one Directory and one folder on disk, and the counts depend on what earlier
// steps made or removed.
void TestLuaFile::directoryMembers()
{
    Script s(m_dir);
    QCOMPARE(s.run("d = Directory(dir)"), QString());
    QCOMPARE(s.shown("d.exists and d.isAbsolute and not d.isRelative and d.isReadable"),
        QString("true"));
    // The last mkdir() fails because "sub" exists by then. False could also come from an earlier
    // step, so the count on the next line confirms that both folders were made.
    QCOMPARE(s.shown("d:mkdir('sub') and d:mkpath('a/b/c') and d:mkdir('sub')"), QString("false"));
    QCOMPARE(s.shown("d.count"), QString("4")); // . .. a sub
    QCOMPARE(s.shown("d:cd('sub') and d.dirName"), QString("sub"));
    QCOMPARE(s.shown("d:cdUp() and d.path == dir"), QString("true"));
    QCOMPARE(s.shown("d:filePath('x')"), m_dir + "/x");
    QCOMPARE(s.shown("d:absoluteFilePath('x')"), m_dir + "/x");
    QCOMPARE(s.shown("d:relativeFilePath(dir .. '/a/b')"), QString("a/b"));
    QCOMPARE(s.shown("d:absolutePath() == dir and d:canonicalPath() == dir"), QString("true"));
    // rmpath removes every empty folder up the path, so "top" keeps this one.
    QCOMPARE(s.shown("d:rename('sub', 'top') and d:rmpath('a/b/c') and d:rmdir('top')"),
        QString("true"));
    QCOMPARE(s.run("File(dir .. '/f'):open(2)"), QString());
    // The first call removes the file and the second finds none, which makes the whole expression
    // false.
    QCOMPARE(s.shown("d:remove('f') and d:remove('f')"), QString("false"));
    // The object caches its listing, so the count below needs a refresh to see the changes. What
    // remains is "." and "..".
    QCOMPARE(s.run("d:refresh()"), QString());
    QCOMPARE(s.shown("d.count"), QString("2"));
    // The first half is false for a temporary folder; the answer comes from "/".
    QCOMPARE(s.shown("d.isRoot or Directory('/').isRoot"), QString("true"));
    // A relative directory made absolute.
    QCOMPARE(s.run("r = Directory('rel')"), QString());
    QCOMPARE(s.shown("r.isRelative and r:makeAbsolute() and r.isAbsolute"), QString("true"));
    // A copy changes alone.
    QCOMPARE(s.run("c = Directory(d); c:cd('..')"), QString());
    QCOMPARE(s.shown("d.path == dir and c.path ~= dir"), QString("true"));
    // Name filters, sorting and filter.
    QCOMPARE(s.run("d.nameFilters = { '*.txt', 5, '*.def' }; d.sorting = 2"), QString());
    // Entries that are not strings are left out of the list: the 5 is gone, and the patterns
    // around it keep their order.
    QCOMPARE(s.shown("table.concat(d.nameFilters, ';') .. '|' .. d.sorting"),
        QString("*.txt;*.def|2"));
    // Assigning needs a table even for a single pattern. The constructor, by contrast, takes one
    // string and splits it at spaces or semicolons.
    QVERIFY(!s.run("d.nameFilters = '*.txt'").isEmpty());
    // The constructor takes the sorting before the filter, so 1 is the sorting and 2 is the filter
    // returned here.
    QCOMPARE(s.shown("Directory(dir, '*.a *.b', 1, 2):filter()"), QString("2"));
    QCOMPARE(s.shown("table.concat(Directory(dir, '*.a;*.b', 1).nameFilters, ',')"),
        QString("*.a,*.b"));
    QCOMPARE(s.shown("Directory(dir, '*.a', 1).sorting"), QString("1"));
    QCOMPARE(s.shown("Directory().path"), QString("."));
    QVERIFY(!s.run("Directory{ path = 'x' }").isEmpty());
}

// What a call leaves out comes from the directory's own settings. The files hold 1, 2 and 3 bytes,
// so sorting by size and by name can be told apart. In these calls the filters come before the
// sorting, the reverse of the constructor.
void TestLuaFile::entryListForms_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("names");
    // The directory's own: name filter "*.txt", files (0x2), names reversed (0x8).
    QTest::newRow("own") << "entryList()" << "c.txt,a.txt";
    QTest::newRow("names") << "entryList({ '*.def' })" << "b.def";
    // 0x1 lists folders. "a.txt" matches "a*" but is a file, so "sub" alone remains.
    QTest::newRow("names, filters") << "entryList({ 'a*', 's*' }, 0x1)" << "sub";
    QTest::newRow("names, filters, sort") << "entryList({ '*.*' }, 0x2, 0x0)" << "a.txt,b.def,c.txt";
    // The directory's own pattern "*.txt" still applies, and no folder's name matches it.
    QTest::newRow("filters") << "entryList(0x1)" << "";
    // By size is largest first.
    QTest::newRow("filters, sort") << "entryList(0x2, 0x2 + 0x8)" << "a.txt,c.txt";
    QTest::newRow("info: own") << "entryInfoList()" << "c.txt,a.txt";
    QTest::newRow("info: names") << "entryInfoList({ '*.def' })" << "b.def";
    // The pattern "*" would also match "." and ".."; 0x2000 and 0x4000 keep those two out.
    QTest::newRow("info: names, filters") << "entryInfoList({ '*' }, 0x1 + 0x2000 + 0x4000)"
                                          << "sub";
    QTest::newRow("info: names, filters, sort") << "entryInfoList({ '*.txt' }, 0x2, 0)"
                                                << "a.txt,c.txt";
    QTest::newRow("info: filters") << "entryInfoList(0x2)" << "c.txt,a.txt";
    QTest::newRow("info: filters, sort") << "entryInfoList(0x2, 0x2)" << "c.txt,a.txt";
}

void TestLuaFile::entryListForms()
{
    QFETCH(QString, call);
    QFETCH(QString, names);
    writeFile(m_dir + "/a.txt", "1");
    writeFile(m_dir + "/b.def", "22");
    writeFile(m_dir + "/c.txt", "333");
    QVERIFY(QDir(m_dir).mkdir("sub"));
    Script s(m_dir);
    // names() serves both kinds of list: entryList() gives strings, while entryInfoList() gives
    // values whose fileName is taken.
    QCOMPARE(s.run("d = Directory(dir, '*.txt', 0x8, 0x2)\n"
                   "function names(list)\n"
                   "  local out = {}\n"
                   "  for i, v in ipairs(list) do out[i] = type(v) == 'string' and v or v.fileName end\n"
                   "  return table.concat(out, ',') end"),
        QString());
    QCOMPARE(s.shown("names(d:" + call + ")"), names);
}

// exists on a Directory is a boolean read without parentheses, so calling it with a path raises; a
// script asks about another folder by making a Directory for it.
void TestLuaFile::directoryExistsIsAProperty()
{
    Script s(m_dir);
    QCOMPARE(s.shown("Directory(dir).exists"), QString("true"));
    QCOMPARE(s.shown("Directory(dir .. '/no').exists"), QString("false"));
    QVERIFY(!s.run("Directory(dir):exists('x')").isEmpty());
}

void TestLuaFile::directoryClassFunctions()
{
    Script s(m_dir);
    QCOMPARE(s.shown("Directory.separator()"), QString("/"));
    QCOMPARE(s.shown("Directory.toNativeSeparators('a/b')"), QString("a/b"));
    QCOMPARE(s.shown("Directory.fromNativeSeparators('a/b')"), QString("a/b"));
    QCOMPARE(s.shown("Directory.cleanPath('a//b/../c/')"), QString("a/c"));
    QCOMPARE(s.shown("Directory.isAbsolutePath('/x') and Directory.isRelativePath('x')"),
        QString("true"));
    // Matching ignores case. With a table of patterns, as below, one match is enough.
    QCOMPARE(s.shown("Directory.match('*.def', 'KFM.DEF')"), QString("true"));
    QCOMPARE(s.shown("Directory.match({ '*.air', '*.cns' }, 'kfm.cns')"), QString("true"));
    QCOMPARE(s.shown("Directory.match({ '*.air' }, 'kfm.cns')"), QString("false"));
    QCOMPARE(s.shown("Directory.current().path == Directory.currentPath()"), QString("true"));
    QCOMPARE(s.shown("Directory.home().path"), QDir::homePath());
    QCOMPARE(s.shown("Directory.homePath()"), QDir::homePath());
    // In Lua "and" returns its right side when the left is true, so this checks isRoot and shows
    // the root path at once.
    QCOMPARE(s.shown("Directory.root().isRoot and Directory.rootPath()"), QString("/"));
    QCOMPARE(s.shown("Directory.temp().path == Directory.tempPath()"), QString("true"));
    QCOMPARE(s.shown("Directory.drives()[1].filePath"), QString("/"));
    QCOMPARE(s.shown("Directory.drives()[1].isRoot"), QString("true"));
}

// The working folder and the search paths belong to the whole process, so a script's changes would
// leak into later scripts and tests. The inner block ends the Lua state, and the checks after it
// compare with the values from before.
void TestLuaFile::currentFolderAndSearchPathsComeBack()
{
    const QString before = QDir::currentPath();
    // This prefix exists before the script starts, so closing must bring back its one old entry;
    // "tqother" is new and must end up empty. Clearing everything would fail the first check,
    // leaving everything the second.
    QDir::setSearchPaths("tqtest", { "/usr" });
    QVERIFY(QDir(m_dir).mkdir("work"));
    writeFile(m_dir + "/work/rel.txt", "abc");
    {
        Script s(m_dir);
        QCOMPARE(s.shown("Directory.setCurrent(dir .. '/work')"), QString("true"));
        // A failed change leaves the working folder as it was, which the relative name below
        // depends on.
        QCOMPARE(s.shown("Directory.setCurrent(dir .. '/none')"), QString("false"));
        // Relative names follow it.
        QCOMPARE(s.shown("File('rel.txt').size"), QString("3"));
        QCOMPARE(s.shown("Directory.setCurrent(dir)"), QString("true"));
        QCOMPARE(QDir::currentPath(), m_dir);
        // The 7 is no string and is skipped. addSearchPath() appends, so "/usr" comes last.
        QCOMPARE(s.run("Directory.addSearchPath('tqtest', dir)\n"
                       "Directory.setSearchPaths('tqother', { dir, 7, '/tmp' })\n"
                       "Directory.addSearchPath('tqother', '/usr')"),
            QString());
        QCOMPARE(s.shown("table.concat(Directory.searchPaths('tqtest'), ',')"), "/usr," + m_dir);
        QCOMPARE(s.shown("table.concat(Directory.searchPaths('tqother'), ',')"),
            m_dir + ",/tmp,/usr");
        // The folders are searched in order: "/usr" has no such file, so it is found in the test's
        // folder.
        QCOMPARE(s.shown("File('tqtest:work/rel.txt').size"), QString("3"));
    }
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(QDir::searchPaths("tqtest"), QStringList { "/usr" });
    QCOMPARE(QDir::searchPaths("tqother"), QStringList());
    // An empty list removes the prefix, so that the test leaves no search path behind.
    QDir::setSearchPaths("tqtest", {});
}

void TestLuaFile::fileInfoMembers()
{
    writeFile(m_dir + "/kfm.tar.gz", "12345");
    const QDateTime modified = QFileInfo(m_dir + "/kfm.tar.gz").lastModified();
    Script s(m_dir);
    QCOMPARE(s.run("i = FileInfo(dir .. '/kfm.tar.gz')"), QString());
    QCOMPARE(s.shown("i.fileName .. '|' .. i.baseName .. '|' .. i.completeBaseName .. '|' .. i.suffix"
                    " .. '|' .. i.completeSuffix"),
        QString("kfm.tar.gz|kfm|kfm.tar|gz|tar.gz"));
    QCOMPARE(s.shown("i.path == dir and i.absolutePath == dir and i.canonicalPath == dir"),
        QString("true"));
    QCOMPARE(s.shown("i.filePath == dir .. '/kfm.tar.gz' and i.absoluteFilePath == i.filePath"
                    " and i.canonicalFilePath == i.filePath"),
        QString("true"));
    QCOMPARE(s.shown("i.exists and i.isFile and not i.isDir and i.isAbsolute and not i.isRelative"
                    " and i.isReadable and not i.isSymLink and not i.isHidden and not i.isRoot"
                    " and not i.isBundle and not i.isExecutable"),
        QString("true"));
    QCOMPARE(s.shown("i.size"), QString("5"));
    // Owner and group are compared with those of the folder, which this same process made just
    // before.
    QCOMPARE(s.shown("i.ownerId"), QString::number(QFileInfo(m_dir).ownerId()));
    QCOMPARE(s.shown("i.groupId"), QString::number(QFileInfo(m_dir).groupId()));
    QCOMPARE(s.shown("i.owner"), QFileInfo(m_dir).owner());
    QCOMPARE(s.shown("i.group"), QFileInfo(m_dir).group());
    QCOMPARE(s.shown("i.permissions == File.permissions(dir .. '/kfm.tar.gz')"), QString("true"));
    QCOMPARE(s.shown("i:permission(0x4000)"), QString("true"));
    // Every bit asked for must be set: the owner may read the file, but 0x0100, running it as the
    // current user, is not allowed.
    QCOMPARE(s.shown("i:permission(0x4000 + 0x0100)"), QString("false"));
    QCOMPARE(s.shown("i.absoluteDir.path == dir and i.dir.path == dir"), QString("true"));
    const QString stamp = "yyyy-MM-dd hh:mm:ss.zzz";
    // Both sides are formatted with the same pattern down to the millisecond, so a time cut to
    // whole seconds on its way to Lua would show.
    QCOMPARE(s.shown("i.lastModified:toString('" + stamp + "')"), modified.toString(stamp));
    QCOMPARE(s.shown("i.created.isValid and i.lastRead.isValid"), QString("true"));
    QCOMPARE(s.shown("i.caching"), QString("true"));
    QCOMPARE(s.run("i.caching = false"), QString());
    QCOMPARE(s.shown("i.caching"), QString("false"));
    QCOMPARE(s.shown("i.symLinkTarget .. i.bundleName"), QString(""));

    // Constructors and setFile.
    QCOMPARE(s.shown("FileInfo().exists"), QString("false"));
    QCOMPARE(s.shown("FileInfo(Directory(dir), 'kfm.tar.gz').size"), QString("5"));
    QCOMPARE(s.shown("FileInfo(File(dir .. '/kfm.tar.gz')).size"), QString("5"));
    QCOMPARE(s.shown("FileInfo(i).size"), QString("5"));
    QVERIFY(!s.run("FileInfo(nil)").isEmpty());
    QVERIFY(!s.run("FileInfo{ fileName = 'x' }").isEmpty());
    QCOMPARE(s.run("j = FileInfo(); j:setFile(dir)"), QString());
    QCOMPARE(s.shown("j.isDir"), QString("true"));
    QCOMPARE(s.run("j:setFile(Directory(dir), 'kfm.tar.gz')"), QString());
    QCOMPARE(s.shown("j.size"), QString("5"));
    // The File serves as a carrier of a name here: it is never opened, and the name may be that of
    // a folder.
    QCOMPARE(s.run("j:setFile(File(dir)); j:refresh()"), QString());
    QCOMPARE(s.shown("j.isDir"), QString("true"));
    QVERIFY(!s.run("j:setFile(nil)").isEmpty());
    // Values: changing one leaves the other.
    QCOMPARE(s.run("k = FileInfo(j); k:setFile('x')"), QString());
    // k began as a copy of j and was then pointed elsewhere, so j must still describe the folder.
    QCOMPARE(s.shown("j.isDir"), QString("true"));
}

// makeAbsolute is read like a property, yet reading it changes the object. The first read converts
// the path and gives true; the second finds it absolute and gives false.
void TestLuaFile::makeAbsoluteOnce()
{
    Script s(m_dir);
    QCOMPARE(s.run("i = FileInfo('relative.txt')"), QString());
    QCOMPARE(s.shown("i.isAbsolute"), QString("false"));
    QCOMPARE(s.shown("i.makeAbsolute"), QString("true"));
    QCOMPARE(s.shown("i.isAbsolute"), QString("true"));
    QCOMPARE(s.shown("i.makeAbsolute"), QString("false"));
}

void TestLuaFile::corpusFolderAsTheToolkitSeesIt()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm");
    const QString kfm = corpusPath("mugen11a/chars/kfm");
    Script s(kfm);
    // The script builds both sides of a cross-check: sizes from the file information and lengths
    // from what readAll() returns, in the same order, for files (0x2) sorted by name (0).
    QCOMPARE(s.run("d = Directory(dir)\n"
                   "names = table.concat(d:entryList(), '|')\n"
                   "defs = table.concat(d:entryList({ '*.def' }), '|')\n"
                   "sizes, lengths = {}, {}\n"
                   "for i, info in ipairs(d:entryInfoList(0x2, 0)) do\n"
                   "  sizes[i] = info.fileName .. '=' .. info.size\n"
                   "  local f = File(info.filePath); f:open(1)\n"
                   "  lengths[i] = info.fileName .. '=' .. #f:readAll(); f:close()\n"
                   "end\n"
                   "sizes = table.concat(sizes, '|'); lengths = table.concat(lengths, '|')"),
        QString());
    // The expected lists come from the toolkit's own QDir on the same folder, not from fixed text,
    // so the test checks that the bindings add and drop nothing.
    const QDir dir(kfm);
    QCOMPARE(s.shown("names"), dir.entryList().join('|'));
    QCOMPARE(s.shown("defs"), dir.entryList({ "*.def" }).join('|'));
    QStringList sizes;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name))
        sizes << info.fileName() + "=" + QString::number(info.size());
    // Without this an empty or nearly empty folder would let the comparisons pass with little to
    // compare.
    QVERIFY(sizes.size() > 5);
    QCOMPARE(s.shown("sizes"), sizes.join('|'));
    // Each file read to its end must give as many bytes as its size says, so one expected list
    // serves for both.
    QCOMPARE(s.shown("lengths"), sizes.join('|'));
}

TQ_EDITOR_TEST_MAIN(TestLuaFile)
#include "tst_luafile.moc"
