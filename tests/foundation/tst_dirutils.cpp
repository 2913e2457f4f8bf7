/*
 * Exercises removeDir, connectUnique, forcePath and pathInside against real temporary folders and
 * real signal connections. The removal tests build a tree, call removeDir, then check both what
 * must be gone and what must survive. A failed QVERIFY or QCOMPARE returns from the test function
 * at once, so a changed working directory, permission or file flag is put back before the results
 * are checked. The pathInside checks work on path text alone and create nothing on disk.
 */
#include "foundation/dirutils.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The parent folder must already exist, since opening a file does not create it. An existing file
// is truncated.
bool writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sets or clears the immutable flag, which even the superuser cannot remove a
// file past. False where the file system does not support it.
bool setImmutable(const QString& path, bool on)
{
    // Read-only access is enough for the flag ioctls, and it is needed for clearing: an immutable
    // file cannot be opened for writing. O_NONBLOCK keeps the open from waiting on special files
    // such as a FIFO.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Setting writes the whole flag word, so start from the flags just read; otherwise the
        // file's other attributes would be lost.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void fired(int);
};

class Receiver : public QObject
{
    Q_OBJECT
public slots:
    void take(int v) { got << v; }

public:
    // One entry per delivery, so a duplicate connection shows up as a repeated value: fired(1)
    // over two connections would give { 1, 1 }.
    QList<int> got;
};

class TestDirUtils : public QObject
{
    Q_OBJECT
private slots:
    void removesTreeWithHiddenEntries();
    void missingFolderIsRemoved();
    void neverFollowsSymlinks();
    void linkAsTheFolderItselfRemovesOnlyTheLink_data();
    void linkAsTheFolderItselfRemovesOnlyTheLink();
    void stopsAtFirstFailure();

    void connectUniqueLeavesOneConnection();
    void connectUniqueRejectsUnknownSlot();
    void forcePathCreatesMissingFolders();
    void pathInside_data();
    void pathInside();
};

void TestDirUtils::removesTreeWithHiddenEntries()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.filePath("run");
    // Qt's directory listings leave out dot entries unless asked for them. A removal that missed
    // one would then fail on a folder that is not empty.
    QVERIFY(QDir().mkpath(root + "/a/b/.hidden_dir"));
    QVERIFY(QDir().mkpath(root + "/empty"));
    QVERIFY(writeFile(root + "/kfm.def"));
    QVERIFY(writeFile(root + "/.hidden"));
    QVERIFY(writeFile(root + "/a/kfm.sff"));
    QVERIFY(writeFile(root + "/a/b/.hidden_dir/x.cns"));

    QVERIFY(removeDir(root));
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFileInfo::exists(tmp.path()));
}

void TestDirUtils::missingFolderIsRemoved()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The parent "nothing" is missing as well. A folder that is already absent counts as success.
    QVERIFY(removeDir(tmp.filePath("nothing/here")));
}

// A test-run copy that links to the user's own folders must lose the links
// only, never what they point at.
void TestDirUtils::neverFollowsSymlinks()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString outside = tmp.filePath("user");
    QVERIFY(QDir().mkpath(outside + "/sub"));
    QVERIFY(writeFile(outside + "/keep.sff"));
    QVERIFY(writeFile(outside + "/sub/keep.cns"));

    const QString root = tmp.filePath("copy");
    QVERIFY(QDir().mkpath(root + "/inner"));
    QVERIFY(writeFile(root + "/own.def"));
    QVERIFY(QFile::link(outside, root + "/linkdir"));
    QVERIFY(QFile::link(outside + "/keep.sff", root + "/inner/linkfile"));
    // QFileInfo::exists() is false for a link whose target is missing, so a removal relying on it
    // would leave this entry behind and could not delete the folder.
    QVERIFY(QFile::link(tmp.filePath("gone"), root + "/dangling"));

    QVERIFY(removeDir(root));
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFileInfo::exists(outside + "/keep.sff"));
    QVERIFY(QFileInfo::exists(outside + "/sub/keep.cns"));
}

void TestDirUtils::linkAsTheFolderItselfRemovesOnlyTheLink_data()
{
    QTest::addColumn<QString>("spelling"); // "link" stands for the link's path
    QTest::addColumn<bool>("relative"); // spelled from the temporary folder

    QTest::newRow("plain") << "link" << false;
    // A trailing slash or "/." makes the path name the target folder, not the
    // link: emptying it would delete the user's own files.
    QTest::newRow("trailing slash") << "link/" << false;
    QTest::newRow("slash dot") << "link/." << false;
    QTest::newRow("doubled slashes") << "link//" << false;
    QTest::newRow("relative") << "link" << true;
    QTest::newRow("relative, dotted, trailing slash") << "./link/" << true;
}

void TestDirUtils::linkAsTheFolderItselfRemovesOnlyTheLink()
{
    QFETCH(QString, spelling);
    QFETCH(bool, relative);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString outside = tmp.filePath("user");
    QVERIFY(QDir().mkpath(outside + "/sub"));
    QVERIFY(writeFile(outside + "/keep.sff"));
    QVERIFY(writeFile(outside + "/sub/keep.cns"));
    const QString link = tmp.filePath("link");
    QVERIFY(QFile::link(outside, link));

    // Joined as plain text so that the spelling reaches removeDir unchanged: "link/." becomes the
    // temporary path followed by "/link/.".
    const QString path = relative ? spelling : tmp.path() + "/" + spelling;
    const QString before = QDir::currentPath();
    if (relative)
        QVERIFY(QDir::setCurrent(tmp.path()));
    const bool removed = removeDir(path);
    // The working directory belongs to the whole process. Restore it before any check can return,
    // or later tests would run from a deleted folder.
    QDir::setCurrent(before);

    QVERIFY(removed);
    // isSymLink() looks at the link itself, whereas exists() would follow it and report on the
    // target.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(outside + "/keep.sff"));
    QVERIFY(QFileInfo::exists(outside + "/sub/keep.cns"));
}

void TestDirUtils::stopsAtFirstFailure()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.filePath("run");
    const QString locked = root + "/locked";
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(writeFile(locked + "/stuck.air"));
    QVERIFY(writeFile(root + "/zz.def"));

    // Folders go first, so the file beside the locked folder is never reached.
    bool immutable = false;
    if (::geteuid() == 0) {
        immutable = setImmutable(locked + "/stuck.air", true);
        if (!immutable)
            QSKIP("cannot make a file unremovable for the superuser here");
    } else {
        // Deleting an entry needs write permission on its folder, not on the file. The superuser
        // bypasses these bits, hence the immutable flag in the other branch.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    }

    // Keep the result and unlock first, so that QTemporaryDir can delete the tree even when a
    // check below fails.
    const bool result = removeDir(root);
    if (immutable)
        setImmutable(locked + "/stuck.air", false);
    else
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!result);
    QVERIFY(QFileInfo::exists(locked + "/stuck.air"));
    QVERIFY(QFileInfo::exists(root + "/zz.def"));
}

void TestDirUtils::connectUniqueLeavesOneConnection()
{
    Emitter e;
    Receiver r;
    QVERIFY(connectUnique(&e, SIGNAL(fired(int)), &r, SLOT(take(int))));
    QVERIFY(connectUnique(&e, SIGNAL(fired(int)), &r, SLOT(take(int))));
    emit e.fired(1);
    QCOMPARE(r.got, QList<int>({ 1 }));

    // A plain connection made before is replaced too.
    Receiver r2;
    // Two plain connections would deliver each value twice; the single 2 in r2.got shows that both
    // were replaced.
    QObject::connect(&e, SIGNAL(fired(int)), &r2, SLOT(take(int)));
    QObject::connect(&e, SIGNAL(fired(int)), &r2, SLOT(take(int)));
    QVERIFY(connectUnique(&e, SIGNAL(fired(int)), &r2, SLOT(take(int))));
    emit e.fired(2);
    // The 2 arriving here shows that replacing r2's connections left r's connection alone.
    QCOMPARE(r.got, QList<int>({ 1, 2 }));
    QCOMPARE(r2.got, QList<int>({ 2 }));
}

void TestDirUtils::connectUniqueRejectsUnknownSlot()
{
    Emitter e;
    Receiver r;
    // Once for the disconnect, once for the connect.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such slot"));
    // Each call swallows one message, and the test fails if an expected message never arrives, so
    // both warnings are required.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such slot"));
    QVERIFY(!connectUnique(&e, SIGNAL(fired(int)), &r, SLOT(missing(int))));
}

void TestDirUtils::forcePathCreatesMissingFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The last component is taken as a file name. Its folder already exists here, so nothing is
    // created.
    forcePath(dir.filePath("x.txt"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    forcePath(dir.filePath("a/b/x.txt"));
    QVERIFY(QFileInfo(dir.filePath("a/b")).isDir());
    QVERIFY(!QFileInfo::exists(dir.filePath("a/b/x.txt")));
}

void TestDirUtils::pathInside_data()
{
    QTest::addColumn<QString>("name");
    // An empty string could not mark "none": the expected value would become the folder path
    // itself instead of an empty result.
    QTest::addColumn<QString>("inside"); // relative to the folder; "-" for none
    QTest::newRow("plain") << "a.cns" << "a.cns";
    QTest::newRow("sub-folder") << "sub/a.cns" << "sub/a.cns";
    QTest::newRow("down and up") << "sub/../a.cns" << "a.cns";
    QTest::newRow("leading slash stays inside") << "/a.cns" << "a.cns";
    QTest::newRow("parent") << "../a.cns" << "-";
    QTest::newRow("two up") << "../../escape.cns" << "-";
    QTest::newRow("up after down") << "sub/../../a.cns" << "-";
    // Resolves to /tmp/x/b2/a.cns, which begins with "/tmp/x/b" yet lies outside it; a bare prefix
    // comparison would accept it.
    QTest::newRow("sibling with the same prefix") << "../b2/a.cns" << "-";
    QTest::newRow("empty") << "" << "-";
    QTest::newRow("the folder itself") << "sub/.." << "-";
}

void TestDirUtils::pathInside()
{
    QFETCH(QString, name);
    QFETCH(QString, inside);
    const QString folder = QStringLiteral("/tmp/x/b/");
    // The :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::pathInside(folder, name), inside == "-" ? QString() : "/tmp/x/b/" + inside);
    // Without the trailing slash the same.
    QCOMPARE(::pathInside("/tmp/x/b", name), inside == "-" ? QString() : "/tmp/x/b/" + inside);
}

QTEST_GUILESS_MAIN(TestDirUtils)
#include "tst_dirutils.moc"
