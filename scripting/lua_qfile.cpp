/*
 * Gives Lua the toolkit's files, temporary files, directories and file information through free
 * functions and the luabind registrations at the end. Sized reads go through readInSteps, which
 * asks for bounded pieces, so that memory follows what the device delivers and not what the script
 * asked for. Calls that change the program's working folder or search paths first record the old
 * value in a SavedPaths kept per Lua state, and a hook run at the state's closing puts it back.
 * Names mostly arrive as lq_path and flags as plain integers. Where the toolkit has overloads or
 * default arguments, each form has its own function, registered under a shared Lua name.
 */
#include "lua_qfile.h"

#include <QDateTime>

#include <map>
#include <stdexcept>

namespace {

// ---------------------------------------------------------------------------
// Reading: a script's size is a wish, not an allocation. The toolkit makes
// room for `maxSize` bytes before it reads, so read(1e12) of a small file
// would ask for a terabyte. The bounded reads go in steps instead, and stop
// where the toolkit's own read stops: at `maxSize` bytes, or at a step that
// comes back short (the end, or all a pipe has). A file that tells no size,
// or too small a one (a pipe, the system's files under /proc, which say 0),
// is thus read to its end as the toolkit reads it.

constexpr qint64 smallestStep = 64 * 1024;
// Doubling from 64 KiB reaches this after eight doublings (64 KiB * 256 = 16 MiB) and stays there,
// which bounds what a step after the first can ask for beyond the data that is left.
constexpr qint64 largestStep = 16 * 1024 * 1024;

// Up to `maxSize` bytes from `device`, `read(n)` giving up to n bytes a step;
// with `toLineEnd`, no step after the one that ends a line.
template<class Read>
QByteArray readInSteps(QIODevice* device, qint64 maxSize, bool toLineEnd, Read read)
{
    // The first step of a read takes all the file says it holds, so that an
    // ordinary file comes in one; a line is seldom long, and every other step
    // grows from the smallest.
    const qint64 told = toLineEnd || device->isSequential() ? 0 : device->size() - device->pos();
    // `told` may be 0, or negative when the position lies past the end; qMax lifts it to 64 KiB,
    // and qMin then keeps to the caller's limit. A 1 MiB file at position 0 with a limit of 1e12
    // gives a first step of 1 MiB; a limit of 100 gives 100.
    qint64 step = qMin(maxSize, qMax(smallestStep, told));
    // The second step's size does not depend on the first: after the 1 MiB step of a 1 MiB file
    // comes a 64 KiB one, which returns nothing and ends the loop.
    qint64 next = smallestStep;
    QByteArray bytes;
    // A step of 0 means that the limit is reached. With a limit of 200 KiB and no size told, the
    // steps are 64, 64 and 72 KiB, and the fourth would be 0.
    while (step > 0) {
        // `read` must not return more than `step` bytes, or the sum could pass `maxSize`. A failed
        // read gives an empty piece, which counts as short: the loop ends and the bytes gathered
        // before are still returned.
        const QByteArray piece = read(step);
        bytes.append(piece);
        // A line may fill the step exactly, so a full piece has to be tested for the line end too;
        // otherwise the next step would run on into the following line.
        if (piece.size() < step || (toLineEnd && piece.endsWith('\n')))
            break;
        // What is left of the limit caps the step, so the total cannot exceed `maxSize`.
        step = qMin(maxSize - bytes.size(), next);
        // Doubled after use, so that a long input takes few steps while a short one costs little.
        next = qMin(2 * next, largestStep);
    }
    return bytes;
}

QByteArray readSteps(QFile* f, qint64 maxSize)
{
    // The plain byte reader that read and peek share; it moves the file's position by what it
    // returns.
    return readInSteps(f, maxSize, false, [f](qint64 n) { return f->read(n); });
}

QByteArray lqfile_read(QFile* f, qint64 maxSize)
{
    // No size, or a negative one: the toolkit's answer, and its warning.
    if (maxSize <= 0)
        return f->read(maxSize);
    return readSteps(f, maxSize);
}

// For a size of 0 or less qMin leaves the number alone, so the toolkit sees what the script gave.
// A positive size on a file not open for reading goes to the toolkit too, cut to at most 64 KiB.
QByteArray lqfile_peek(QFile* f, qint64 maxSize)
{
    // A transaction gives back what its steps read, from a pipe as well;
    // a device in one already (never a script's) peeks once, a step's worth.
    if (maxSize <= 0 || !f->isReadable() || f->isTransactionStarted())
        return f->peek(qMin(maxSize, smallestStep));
    // Has to come before the first step: the rollback returns to the position held here. Without
    // the pair, peek would consume its bytes just as read does.
    f->startTransaction();
    QByteArray bytes = readSteps(f, maxSize);
    f->rollbackTransaction();
    return bytes;
}

QByteArray lqfile_readAll(QFile* f)
{
    return f->readAll();
}

// The whole line, its end included.
QByteArray lqfile_readLine(QFile* f)
{
    return f->readLine(0);
}

// 0 is the toolkit's "no limit", which reads the line in steps itself; a
// limit counts the toolkit's terminating zero, so a step of n bytes asks for
// n + 1.
QByteArray lqfile_readLine_max(QFile* f, qint64 maxSize)
{
    // A limit of 1 leaves no room for a byte beside the terminating zero, and maxSize - 1 would
    // give the stepped read nothing to do.
    if (maxSize <= 1)
        return f->readLine(maxSize);
    // A limit of 11 becomes 10 bytes in one step, asked for as readLine(11). If the line is
    // longer, its rest stays in the file for the next call. With a large limit, a long line is
    // gathered from 64 KiB steps that later double.
    return readInSteps(f, maxSize - 1, true, [f](qint64 n) { return f->readLine(n + 1); });
}

// Reading and writing, mode 3.
bool lqfile_open(QFile* f)
{
    return f->open(QIODevice::ReadWrite);
}

bool lqfile_open_mode(QFile* f, int mode)
{
    // The mode is a sum of the toolkit's bits: write (2) with truncate (8) is 10, read with write
    // is 3.
    return f->open(QIODevice::OpenMode(mode));
}

void lqfile_close(QFile* f)
{
    f->close();
}

bool lqfile_flush(QFile* f)
{
    return f->flush();
}

qint64 lqfile_write(QFile* f, const QByteArray& bytes)
{
    // Returns the number of bytes taken, or -1 on an error. Bytes may wait in the file's buffer
    // until a flush or close, so a full count does not yet mean they are on disk.
    return f->write(bytes);
}

qint64 lqfile_pos(QFile* f)
{
    return f->pos();
}

bool lqfile_seek(QFile* f, qint64 pos)
{
    // A position past the end is accepted, and the file grows when something is written there. A
    // read from such a place makes `told` in readInSteps negative.
    return f->seek(pos);
}

bool lqfile_reset(QFile* f)
{
    return f->reset();
}

bool lqfile_copy(QFile* f, const lq_path& newName)
{
    // An existing file of the new name is not overwritten: the result is false. The same holds for
    // rename and for the class-level forms.
    return f->copy(newName);
}

bool lqfile_rename(QFile* f, const lq_path& newName)
{
    return f->rename(newName);
}

bool lqfile_remove(QFile* f)
{
    // Closes the file before deleting it, so the object cannot be read from afterwards without a
    // new open.
    return f->remove();
}

bool lqfile_link(QFile* f, const lq_path& linkName)
{
    return f->link(linkName);
}

bool lqfile_resize(QFile* f, qint64 size)
{
    return f->resize(size);
}

QString lqfile_symLinkTarget(QFile* f)
{
    return f->symLinkTarget();
}

QString lqfile_fileName(QFile* f)
{
    return f->fileName();
}

void lqfile_setFileName(QFile* f, const lq_path& name)
{
    // The toolkit expects a new name to be set while the file is closed.
    f->setFileName(name);
}

bool lqfile_exists(QFile* f)
{
    return f->exists();
}

qint64 lqfile_size(QFile* f)
{
    return f->size();
}

int lqfile_permissions(QFile* f)
{
    // The toolkit's own bits, one hex digit each for owner, user, group and other, and not a Unix
    // octal mode. Owner read and write with group and other read is 0x4000 + 0x2000 + 0x0040 +
    // 0x0004 = 0x6044.
    return int(f->permissions());
}

void lqfile_setPermissions(QFile* f, int permissions)
{
    // A property setter gives nothing back; a script that has to know whether the change worked
    // calls the class-level setPermissions, which returns it.
    f->setPermissions(QFile::Permissions(permissions));
}

int lqfile_error(QFile* f)
{
    return int(f->error());
}

QString lqfile_errorString(QFile* f)
{
    return f->errorString();
}

bool lqfile_isOpen(QFile* f)
{
    return f->isOpen();
}

bool lqfile_isReadable(QFile* f)
{
    return f->isReadable();
}

bool lqfile_isWritable(QFile* f)
{
    return f->isWritable();
}

bool lqfile_isSequential(QFile* f)
{
    // True for pipes and the like, which have no size or position to go by; readInSteps then
    // starts from the smallest step.
    return f->isSequential();
}

bool lqfile_canReadLine(QFile* f)
{
    return f->canReadLine();
}

bool lqfile_atEnd(QFile* f)
{
    return f->atEnd();
}

int lqfile_openMode(QFile* f)
{
    return int(f->openMode());
}

// Class-level forms, by name.
bool lqfile_s_exists(const lq_path& name)
{
    return QFile::exists(name);
}

bool lqfile_s_copy(const lq_path& name, const lq_path& newName)
{
    return QFile::copy(name, newName);
}

bool lqfile_s_rename(const lq_path& oldName, const lq_path& newName)
{
    return QFile::rename(oldName, newName);
}

bool lqfile_s_remove(const lq_path& name)
{
    return QFile::remove(name);
}

bool lqfile_s_link(const lq_path& name, const lq_path& linkName)
{
    return QFile::link(name, linkName);
}

bool lqfile_s_resize(const lq_path& name, qint64 size)
{
    return QFile::resize(name, size);
}

int lqfile_s_permissions(const lq_path& name)
{
    return int(QFile::permissions(name));
}

bool lqfile_s_setPermissions(const lq_path& name, int permissions)
{
    return QFile::setPermissions(name, QFile::Permissions(permissions));
}

QString lqfile_s_symLinkTarget(const lq_path& name)
{
    // Empty when the name is not a symbolic link.
    return QFile::symLinkTarget(name);
}

// ---------------------------------------------------------------------------
// Temporary files

bool lqtemporaryfile_open(QTemporaryFile* f)
{
    // The file is created here, open for reading and writing, under a unique name made from the
    // template.
    return f->open();
}

// Empty before the first open, since the unique part of the name is not chosen until then.
QString lqtemporaryfile_fileName(QTemporaryFile* f)
{
    return f->fileName();
}

bool lqtemporaryfile_autoRemove(QTemporaryFile* f)
{
    return f->autoRemove();
}

void lqtemporaryfile_setAutoRemove(QTemporaryFile* f, bool on)
{
    // While this is on, the file is deleted from disk when its object is destroyed.
    f->setAutoRemove(on);
}

QString lqtemporaryfile_fileTemplate(QTemporaryFile* f)
{
    return f->fileTemplate();
}

void lqtemporaryfile_setFileTemplate(QTemporaryFile* f, const lq_path& name)
{
    // A run of XXXXXX in the name is where the unique part goes, as in "report_XXXXXX.txt";
    // without one it is appended. The template matters at open, so it has to be set before.
    f->setFileTemplate(name);
}

// A local copy of a file that is no native one (a resource); nil otherwise.
// The copy belongs to nobody, so its file stays.
QTemporaryFile* lqtemporaryfile_createLocalFile(const lq_path& name)
{
    return QTemporaryFile::createNativeFile(name);
}

QTemporaryFile* lqtemporaryfile_createLocalFile_file(QFile* file)
{
    // The call below needs a reference, and a nil from Lua arrives as a null pointer. luabind
    // turns the exception into a Lua error.
    if (!file)
        throw std::runtime_error("createLocalFile takes a File");
    return QTemporaryFile::createNativeFile(*file);
}

// ---------------------------------------------------------------------------
// Directories

void lqdir_init(const luabind::argument& self)
{
    construct<QDir>(self);
}

void lqdir_init_path(const luabind::argument& self, const lq_path& path)
{
    construct<QDir>(self, path);
}

void lqdir_init_filter(const luabind::argument& self, const lq_path& path, const QString& nameFilter)
{
    // The one string may hold several patterns separated by semicolons, such as "*.cpp;*.h".
    construct<QDir>(self, path, nameFilter);
}

void lqdir_init_sort(
    const luabind::argument& self, const lq_path& path, const QString& nameFilter, int sort)
{
    construct<QDir>(self, path, nameFilter, QDir::SortFlags(sort));
}

void lqdir_init_filters(const luabind::argument& self, const lq_path& path,
    const QString& nameFilter, int sort, int filters)
{
    // The constructor takes the sorting before the filters, while the entryList and entryInfoList
    // forms take the filters first. Both are integers, so swapping them raises no error.
    construct<QDir>(self, path, nameFilter, QDir::SortFlags(sort), QDir::Filters(filters));
}

void lqdir_init_copy(const luabind::argument& self, const QDir& other)
{
    // The new Directory is independent: changing the path or filters of one leaves the other as it
    // was.
    construct<QDir>(self, other);
}

// An omitted filter or sorting is -1: the directory's own.
constexpr QDir::Filters ownFilters(QDir::NoFilter);
// NoSort (-1) is not the same as Unsorted (3): the first falls back to the directory's sorting,
// the second asks for no order at all.
constexpr QDir::SortFlags ownSorting(QDir::NoSort);

// luabind knows no default arguments, so each shorter call is a function of its own. Forms 2 to 4
// start with a list of names, 5 and 6 with the filter number: entryList(2) reaches form 5, and a
// name list followed by 2 reaches form 3.
QStringList lqdir_entryList1(QDir* d)
{
    return d->entryList(ownFilters, ownSorting);
}

QStringList lqdir_entryList2(QDir* d, const QStringList& nameFilters)
{
    return d->entryList(nameFilters, ownFilters, ownSorting);
}

QStringList lqdir_entryList3(QDir* d, const QStringList& nameFilters, int filters)
{
    return d->entryList(nameFilters, QDir::Filters(filters), ownSorting);
}

QStringList lqdir_entryList4(QDir* d, const QStringList& nameFilters, int filters, int sort)
{
    // The values given hold for this call and do not change the directory's own filters or
    // sorting.
    return d->entryList(nameFilters, QDir::Filters(filters), QDir::SortFlags(sort));
}

QStringList lqdir_entryList5(QDir* d, int filters)
{
    return d->entryList(QDir::Filters(filters), ownSorting);
}

QStringList lqdir_entryList6(QDir* d, int filters, int sort)
{
    return d->entryList(QDir::Filters(filters), QDir::SortFlags(sort));
}

// The same six forms as entryList, with a FileInfo for each entry instead of its name; a change to
// one family belongs in the other too.
QFileInfoList lqdir_entryInfoList1(QDir* d)
{
    return d->entryInfoList(ownFilters, ownSorting);
}

QFileInfoList lqdir_entryInfoList2(QDir* d, const QStringList& nameFilters)
{
    return d->entryInfoList(nameFilters, ownFilters, ownSorting);
}

QFileInfoList lqdir_entryInfoList3(QDir* d, const QStringList& nameFilters, int filters)
{
    return d->entryInfoList(nameFilters, QDir::Filters(filters), ownSorting);
}

QFileInfoList lqdir_entryInfoList4(QDir* d, const QStringList& nameFilters, int filters, int sort)
{
    return d->entryInfoList(nameFilters, QDir::Filters(filters), QDir::SortFlags(sort));
}

QFileInfoList lqdir_entryInfoList5(QDir* d, int filters)
{
    return d->entryInfoList(QDir::Filters(filters), ownSorting);
}

QFileInfoList lqdir_entryInfoList6(QDir* d, int filters, int sort)
{
    return d->entryInfoList(QDir::Filters(filters), QDir::SortFlags(sort));
}

bool lqdir_mkdir(QDir* d, const lq_path& name)
{
    // Makes one level and returns false if the folder exists already; mkpath also makes the
    // missing parents and returns true for a folder that is there.
    return d->mkdir(name);
}

int lqdir_filter(QDir* d)
{
    return int(d->filter());
}

QString lqdir_path(QDir* d)
{
    return d->path();
}

void lqdir_setPath(QDir* d, const lq_path& path)
{
    d->setPath(path);
}

QStringList lqdir_nameFilters(QDir* d)
{
    return d->nameFilters();
}

void lqdir_setNameFilters(QDir* d, const QStringList& filters)
{
    d->setNameFilters(filters);
}

int lqdir_sorting(QDir* d)
{
    return int(d->sorting());
}

void lqdir_setSorting(QDir* d, int sort)
{
    d->setSorting(QDir::SortFlags(sort));
}

// Counts the entries that pass the directory's own name and type filters, not everything in the
// folder.
int lqdir_count(QDir* d)
{
    return int(d->count());
}

bool lqdir_exists(QDir* d)
{
    return d->exists();
}

QString lqdir_separator()
{
    return QString(QDir::separator());
}

bool lqdir_match(const QString& filter, const QString& fileName)
{
    return QDir::match(filter, fileName);
}

bool lqdir_match_list(const QStringList& filters, const QString& fileName)
{
    // True as soon as one of the patterns fits the name.
    return QDir::match(filters, fileName);
}

// The working folder and the search paths belong to the whole program: the
// first change a script makes to each is undone when its state closes.
struct SavedPaths {
    // Marks that `current` holds the folder from before the first change, so that a second
    // setCurrent does not overwrite it.
    bool currentSaved = false;
    QString current;
    // Each prefix with its list from before the first change. The presence of the key is the mark
    // for "saved", so an empty list is a valid entry: it restores a prefix that had no paths.
    std::map<QString, QStringList> searchPaths;
};

std::map<lua_State*, std::shared_ptr<SavedPaths>>& savedByState()
{
    // One map for the whole process, made at the first use; each entry lives from a state's first
    // change until its closing hook removes it.
    static std::map<lua_State*, std::shared_ptr<SavedPaths>> map;
    return map;
}

SavedPaths& savedPaths(lua_State* L)
{
    // Keyed by the token's state and not by L, since a call from a coroutine arrives with that
    // coroutine's own pointer.
    lua_State* main = lq_state_token(L).state();
    // operator[] adds an empty pointer for an unknown state, and this null is what marks the first
    // use below. The reference stays good while other states add entries, as std::map does not
    // move its nodes.
    std::shared_ptr<SavedPaths>& saved = savedByState()[main];
    if (!saved) {
        saved = std::make_shared<SavedPaths>();
        // Registered inside the first-use branch, so a state gets one hook for its entry however
        // many paths it changes. The hook captures the key and looks the entry up again when it
        // runs.
        lq_at_close(L, [main] {
            auto& map = savedByState();
            const auto it = map.find(main);
            if (it == map.end())
                return;
            // Holds its own share of the data, because the erase on the next line drops the map's
            // share and the loop below still reads from it.
            const std::shared_ptr<SavedPaths> paths = it->second;
            map.erase(it);
            // Puts back each touched prefix as a whole list, which also drops paths that were
            // added to it later.
            for (const auto& [prefix, list] : paths->searchPaths)
                QDir::setSearchPaths(prefix, list);
            if (paths->currentSaved)
                QDir::setCurrent(paths->current);
        });
    }
    return *saved;
}

void saveSearchPaths(lua_State* L, const QString& prefix)
{
    SavedPaths& saved = savedPaths(L);
    // A prefix is saved once. If "icons" held {A} and a script adds B and then sets {C}, the entry
    // stays {A}, and {A} is what returns at closing.
    if (saved.searchPaths.find(prefix) == saved.searchPaths.end())
        saved.searchPaths.emplace(prefix, QDir::searchPaths(prefix));
}

// luabind supplies the lua_State itself, so a script passes the path alone.
bool lqdir_setCurrent(lua_State* L, const lq_path& path)
{
    SavedPaths& saved = savedPaths(L);
    if (!saved.currentSaved) {
        // Has to be read before the change below. A script that starts in /a and moves to /b and
        // then /c brings the program back to /a at closing; a change that fails leaves the record
        // in place as well.
        saved.current = QDir::currentPath();
        saved.currentSaved = true;
    }
    return QDir::setCurrent(path);
}

void lqdir_addSearchPath(lua_State* L, const QString& prefix, const lq_path& path)
{
    // Saving comes first: after the addition the old list could no longer be read back.
    saveSearchPaths(L, prefix);
    QDir::addSearchPath(prefix, path);
}

void lqdir_setSearchPaths(lua_State* L, const QString& prefix, const QStringList& paths)
{
    saveSearchPaths(L, prefix);
    QDir::setSearchPaths(prefix, paths);
}

QStringList lqdir_searchPaths(const QString& prefix)
{
    return QDir::searchPaths(prefix);
}

QString lqdir_toNativeSeparators(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString lqdir_fromNativeSeparators(const QString& path)
{
    return QDir::fromNativeSeparators(path);
}

QString lqdir_cleanPath(const QString& path)
{
    // Works on the text alone without looking at the disk: "a//b/../c" becomes "a/c".
    return QDir::cleanPath(path);
}

bool lqdir_isAbsolutePath(const QString& path)
{
    return QDir::isAbsolutePath(path);
}

bool lqdir_isRelativePath(const QString& path)
{
    return QDir::isRelativePath(path);
}

QDir lqdir_current()
{
    // A Directory holding the path as it is now; a later setCurrent does not move it.
    return QDir::current();
}

QString lqdir_currentPath()
{
    return QDir::currentPath();
}

// The members of a folder that take a name, which the file calls use.
QString lqdir_absoluteFilePath(QDir* d, const lq_path& name)
{
    // Joins the names without asking whether the file exists; a name that is already absolute
    // comes back without the folder in front.
    return d->absoluteFilePath(name);
}

QString lqdir_filePath(QDir* d, const lq_path& name)
{
    return d->filePath(name);
}

QString lqdir_relativeFilePath(QDir* d, const lq_path& path)
{
    // From the folder /a/b, the path /a/c/x comes out as ../c/x.
    return d->relativeFilePath(path);
}

bool lqdir_cd(QDir* d, const lq_path& name)
{
    // Moves this Directory object, not the program's working folder. If the target does not exist
    // the result is false and the path stays as it was.
    return d->cd(name);
}

bool lqdir_mkpath(QDir* d, const lq_path& path)
{
    return d->mkpath(path);
}

bool lqdir_rmdir(QDir* d, const lq_path& name)
{
    // The folder has to be empty; rmpath goes on to its parents for as long as they are empty too.
    return d->rmdir(name);
}

bool lqdir_rmpath(QDir* d, const lq_path& path)
{
    return d->rmpath(path);
}

bool lqdir_remove(QDir* d, const lq_path& name)
{
    return d->remove(name);
}

bool lqdir_rename(QDir* d, const lq_path& oldName, const lq_path& newName)
{
    return d->rename(oldName, newName);
}

QDir lqdir_home()
{
    return QDir::home();
}

QString lqdir_homePath()
{
    return QDir::homePath();
}

QDir lqdir_root()
{
    return QDir::root();
}

QString lqdir_rootPath()
{
    return QDir::rootPath();
}

QDir lqdir_temp()
{
    return QDir::temp();
}

QString lqdir_tempPath()
{
    return QDir::tempPath();
}

QFileInfoList lqdir_drives()
{
    return QDir::drives();
}

// ---------------------------------------------------------------------------
// File information

const QFile& fileOf(const QFile* file)
{
    // Both callers need a reference for QFileInfo, so a nil from Lua is stopped here, before a
    // FileInfo is built or changed.
    if (!file)
        throw std::runtime_error("a File is needed");
    return *file;
}

void lqfileinfo_init(const luabind::argument& self)
{
    construct<QFileInfo>(self);
}

void lqfileinfo_init_name(const luabind::argument& self, const lq_path& name)
{
    construct<QFileInfo>(self, name);
}

void lqfileinfo_init_dir(const luabind::argument& self, const QDir& dir, const lq_path& name)
{
    // A relative name is taken from `dir`; an absolute one stands by itself.
    construct<QFileInfo>(self, dir, name);
}

void lqfileinfo_init_file(const luabind::argument& self, QFile* file)
{
    construct<QFileInfo>(self, fileOf(file));
}

void lqfileinfo_init_copy(const luabind::argument& self, const QFileInfo& other)
{
    construct<QFileInfo>(self, other);
}

void lqfileinfo_setFile(QFileInfo* fi, const lq_path& name)
{
    fi->setFile(name);
}

void lqfileinfo_setFile_file(QFileInfo* fi, QFile* file)
{
    fi->setFile(fileOf(file));
}

void lqfileinfo_setFile_dir(QFileInfo* fi, const QDir& dir, const lq_path& name)
{
    fi->setFile(dir, name);
}

bool lqfileinfo_permission(QFileInfo* fi, int permissions)
{
    // True when all the bits given are set: 0x6000 asks whether the owner may both read and write.
    return fi->permission(QFile::Permissions(permissions));
}

int lqfileinfo_permissions(QFileInfo* fi)
{
    return int(fi->permissions());
}

bool lqfileinfo_exists(QFileInfo* fi)
{
    return fi->exists();
}

qint64 lqfileinfo_size(QFileInfo* fi)
{
    return fi->size();
}

// Reading it turns the path absolute: true when it was not.
bool lqfileinfo_makeAbsolute(QFileInfo* fi)
{
    return fi->makeAbsolute();
}

// Qt 6 knows the birth time where the file system records it, else the time
// of the last change of the file's metadata.
QDateTime lqfileinfo_created(QFileInfo* fi)
{
    const QDateTime birth = fi->birthTime();
    // Where no birth time is recorded the toolkit returns an invalid date, which is the sign to
    // fall back.
    return birth.isValid() ? birth : fi->metadataChangeTime();
}

QDateTime lqfileinfo_lastModified(QFileInfo* fi)
{
    return fi->lastModified();
}

QDateTime lqfileinfo_lastRead(QFileInfo* fi)
{
    return fi->lastRead();
}

} // namespace

luabind::scope lqfile()
{
    using namespace luabind;
    using F = QFile;
    // Some names stand for two things: on a File object `exists`, `size` and `permissions` are
    // properties, while functions in the scope such as File.exists(name) work without an object.
    // The constructors that take a QObject give the file a parent.
    return myclass_<F, bases<QObject>, lq_ptr<F>>("File", nullptr)
        .def(constructor<const lq_path&>())
        .def(constructor<QObject*>())
        .def(constructor<const lq_path&, QObject*>())
        .def("open", &lqfile_open)
        .def("open", &lqfile_open_mode)
        .def("close", &lqfile_close)
        .def("flush", &lqfile_flush)
        .def("read", &lqfile_read)
        .def("readAll", &lqfile_readAll)
        .def("readLine", &lqfile_readLine)
        .def("readLine", &lqfile_readLine_max)
        .def("peek", &lqfile_peek)
        .def("write", &lqfile_write)
        .def("pos", &lqfile_pos)
        .def("seek", &lqfile_seek)
        .def("reset", &lqfile_reset)
        .def("copy", &lqfile_copy)
        .def("rename", &lqfile_rename)
        .def("remove", &lqfile_remove)
        .def("link", &lqfile_link)
        .def("resize", &lqfile_resize)
        .def("symLinkTarget", &lqfile_symLinkTarget)
        .property("fileName", &lqfile_fileName, &lqfile_setFileName)
        .property("exists", &lqfile_exists)
        .property("size", &lqfile_size)
        .property("permissions", &lqfile_permissions, &lqfile_setPermissions)
        .property("error", &lqfile_error)
        .property("errorString", &lqfile_errorString)
        .property("isOpen", &lqfile_isOpen)
        .property("isReadable", &lqfile_isReadable)
        .property("isWritable", &lqfile_isWritable)
        .property("isSequential", &lqfile_isSequential)
        .property("canReadLine", &lqfile_canReadLine)
        .property("atEnd", &lqfile_atEnd)
        .property("openMode", &lqfile_openMode)
        .scope[def("exists", &lqfile_s_exists), def("copy", &lqfile_s_copy),
            def("rename", &lqfile_s_rename), def("remove", &lqfile_s_remove),
            def("link", &lqfile_s_link), def("resize", &lqfile_s_resize),
            def("permissions", &lqfile_s_permissions),
            def("setPermissions", &lqfile_s_setPermissions),
            def("symLinkTarget", &lqfile_s_symLinkTarget)];
}

luabind::scope lqtemporaryfile()
{
    using namespace luabind;
    using T = QTemporaryFile;
    // Inherits reading and writing from File, which has to be registered earlier. `fileName` is
    // registered again without a setter, hiding File's writable one, because the name here is made
    // from `fileTemplate`.
    return myclass_<T, bases<QFile>, lq_ptr<T>>("TemporaryFile", nullptr)
        .def(constructor<>())
        .def(constructor<const lq_path&>())
        .def(constructor<QObject*>())
        .def(constructor<const lq_path&, QObject*>())
        .def("open", &lqtemporaryfile_open)
        .property("autoRemove", &lqtemporaryfile_autoRemove, &lqtemporaryfile_setAutoRemove)
        .property("fileTemplate", &lqtemporaryfile_fileTemplate, &lqtemporaryfile_setFileTemplate)
        .property("fileName", &lqtemporaryfile_fileName)
        .scope[def("createLocalFile", &lqtemporaryfile_createLocalFile),
            def("createLocalFile", &lqtemporaryfile_createLocalFile_file)];
}

luabind::scope lqdir()
{
    using namespace luabind;
    using D = QDir;
    // exists(name) is left out: the property of that name would hide it.
    return myclass_<D>("Directory", nullptr)
        .def("__init", &lqdir_init)
        .def("__init", &lqdir_init_path)
        .def("__init", &lqdir_init_filter)
        .def("__init", &lqdir_init_sort)
        .def("__init", &lqdir_init_filters)
        .def("__init", &lqdir_init_copy)
        .def("absoluteFilePath", &lqdir_absoluteFilePath)
        .def("absolutePath", &D::absolutePath)
        .def("canonicalPath", &D::canonicalPath)
        .def("filePath", &lqdir_filePath)
        .def("relativeFilePath", &lqdir_relativeFilePath)
        .def("cd", &lqdir_cd)
        .def("cdUp", &D::cdUp)
        .def("makeAbsolute", &D::makeAbsolute)
        .def("mkdir", &lqdir_mkdir)
        .def("mkpath", &lqdir_mkpath)
        .def("rmdir", &lqdir_rmdir)
        .def("rmpath", &lqdir_rmpath)
        .def("remove", &lqdir_remove)
        .def("rename", &lqdir_rename)
        .def("refresh", &D::refresh)
        .def("filter", &lqdir_filter)
        .def("entryList", &lqdir_entryList1)
        .def("entryList", &lqdir_entryList2)
        .def("entryList", &lqdir_entryList3)
        .def("entryList", &lqdir_entryList4)
        .def("entryList", &lqdir_entryList5)
        .def("entryList", &lqdir_entryList6)
        .def("entryInfoList", &lqdir_entryInfoList1)
        .def("entryInfoList", &lqdir_entryInfoList2)
        .def("entryInfoList", &lqdir_entryInfoList3)
        .def("entryInfoList", &lqdir_entryInfoList4)
        .def("entryInfoList", &lqdir_entryInfoList5)
        .def("entryInfoList", &lqdir_entryInfoList6)
        .property("path", &lqdir_path, &lqdir_setPath)
        .property("nameFilters", &lqdir_nameFilters, &lqdir_setNameFilters)
        .property("sorting", &lqdir_sorting, &lqdir_setSorting)
        .property("count", &lqdir_count)
        .property("dirName", &D::dirName)
        .property("exists", &lqdir_exists)
        .property("isAbsolute", &D::isAbsolute)
        .property("isReadable", &D::isReadable)
        .property("isRelative", &D::isRelative)
        .property("isRoot", &D::isRoot)
        .scope[def("separator", &lqdir_separator),
            def("toNativeSeparators", &lqdir_toNativeSeparators),
            def("fromNativeSeparators", &lqdir_fromNativeSeparators),
            def("cleanPath", &lqdir_cleanPath), def("isAbsolutePath", &lqdir_isAbsolutePath),
            def("isRelativePath", &lqdir_isRelativePath), def("match", &lqdir_match),
            def("match", &lqdir_match_list), def("current", &lqdir_current),
            def("currentPath", &lqdir_currentPath), def("setCurrent", &lqdir_setCurrent),
            def("home", &lqdir_home), def("homePath", &lqdir_homePath), def("root", &lqdir_root),
            def("rootPath", &lqdir_rootPath), def("temp", &lqdir_temp),
            def("tempPath", &lqdir_tempPath), def("drives", &lqdir_drives),
            def("addSearchPath", &lqdir_addSearchPath),
            def("setSearchPaths", &lqdir_setSearchPaths),
            def("searchPaths", &lqdir_searchPaths)];
}

luabind::scope lqfileinfo()
{
    using namespace luabind;
    using I = QFileInfo;
    // A FileInfo may answer from values it read earlier, so a script that watches a changing file
    // calls refresh() or sets `caching` to false. `makeAbsolute` is registered as a property
    // although reading it changes the object.
    return myclass_<I>("FileInfo", nullptr)
        .def("__init", &lqfileinfo_init)
        .def("__init", &lqfileinfo_init_name)
        .def("__init", &lqfileinfo_init_dir)
        .def("__init", &lqfileinfo_init_file)
        .def("__init", &lqfileinfo_init_copy)
        .def("permission", &lqfileinfo_permission)
        .def("refresh", &I::refresh)
        .def("setFile", &lqfileinfo_setFile)
        .def("setFile", &lqfileinfo_setFile_file)
        .def("setFile", &lqfileinfo_setFile_dir)
        .property("absoluteFilePath", &I::absoluteFilePath)
        .property("absolutePath", &I::absolutePath)
        .property("baseName", &I::baseName)
        .property("bundleName", &I::bundleName)
        .property("canonicalFilePath", &I::canonicalFilePath)
        .property("canonicalPath", &I::canonicalPath)
        .property("completeBaseName", &I::completeBaseName)
        .property("completeSuffix", &I::completeSuffix)
        .property("fileName", &I::fileName)
        .property("filePath", &I::filePath)
        .property("group", &I::group)
        .property("owner", &I::owner)
        .property("path", &I::path)
        .property("suffix", &I::suffix)
        .property("symLinkTarget", &I::symLinkTarget)
        .property("exists", &lqfileinfo_exists)
        .property("isAbsolute", &I::isAbsolute)
        .property("isBundle", &I::isBundle)
        .property("isDir", &I::isDir)
        .property("isExecutable", &I::isExecutable)
        .property("isFile", &I::isFile)
        .property("isHidden", &I::isHidden)
        .property("isReadable", &I::isReadable)
        .property("isRelative", &I::isRelative)
        .property("isRoot", &I::isRoot)
        .property("isSymLink", &I::isSymLink)
        .property("isWritable", &I::isWritable)
        .property("caching", &I::caching, &I::setCaching)
        .property("size", &lqfileinfo_size)
        .property("groupId", &I::groupId)
        .property("ownerId", &I::ownerId)
        .property("permissions", &lqfileinfo_permissions)
        .property("absoluteDir", &I::absoluteDir)
        .property("dir", &I::dir)
        .property("created", &lqfileinfo_created)
        .property("lastModified", &lqfileinfo_lastModified)
        .property("lastRead", &lqfileinfo_lastRead)
        .property("makeAbsolute", &lqfileinfo_makeAbsolute);
}
