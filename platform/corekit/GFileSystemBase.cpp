/*
 * Wraps file and folder work on Linux, plus a process-wide table of special folders. New names
 * come from random characters and count as free only once an exclusive create, link or mkdir
 * succeeds. Replacing a file takes two steps: the content gets a temporary name in the target's
 * folder, then a rename puts it in place. The Try functions answer false where their counterparts
 * raise GException, while the copying and placing functions on descriptors raise
 * std::system_error.
 */
#include "GFileSystemBase.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "GException.h"

namespace fs = std::filesystem;

namespace {
// The map is touched only under the lock; the version can be read without it.
struct SpecialPaths {
    std::mutex lock;
    std::map<int32_t, GPathName> paths;
    std::atomic<uint64_t> version{0};  // counts the changes
};
SpecialPaths& Table() {
    // Made on first use, so other static initialisers may already set paths.
    static SpecialPaths table;
    return table;
}

GString PathText(const GPathName& p) {
    return p.GetNativeString();
}

// The seed of the names' generator, from the kernel's generator (std::random_device first asks
// the processor which sources it has, some tens of microseconds in each process that names a
// file).
uint64_t NameSeed() {
    uint64_t seed = 0;
    // With GRND_NONBLOCK the call fails instead of waiting when the kernel's generator is not
    // ready yet; the fallback then supplies the seed.
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) return seed;
    return std::random_device{}();
}

std::string RandomRun(size_t n) {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 rng(NameSeed());
    static std::mutex lock;
    // The generator is shared by all threads and is not synchronised itself. A forked child
    // continues the same sequence as its parent, so the names can repeat and only the exclusive
    // creation by the callers keeps them apart.
    std::lock_guard<std::mutex> guard(lock);
    std::string out;
    // sizeof also counts the terminating zero, hence the minus one: the index runs over 62
    // characters.
    for (size_t i = 0; i < n; ++i) out.push_back(chars[rng() % (sizeof chars - 1)]);
    return out;
}

// Splits a leaf at its last run of 'X' (before the extension): prefix, run length, suffix.
bool SplitPattern(const std::string& leaf, std::string& prefix, size_t& run, std::string& suffix) {
    // The run must touch the extension or the end: "reportXXXX.pdf" splits into "report", 4 and
    // ".pdf", while the X's in "aXXb.pdf" are not a run and six random characters go before
    // ".pdf".
    size_t dot = leaf.rfind('.');
    size_t end = dot == std::string::npos ? leaf.size() : dot;
    size_t start = end;
    while (start > 0 && leaf[start - 1] == 'X') --start;
    run = end - start;
    if (run == 0) {
        // No run: put one before the extension.
        prefix = leaf.substr(0, end);
        suffix = leaf.substr(end);
        run = 6;
        return true;
    }
    prefix = leaf.substr(0, start);
    suffix = leaf.substr(end);
    return true;
}

GPathName ResolvePattern(const GPathName& pattern) {
    if (pattern.Path().is_absolute()) return pattern;
    // A relative pattern is placed in the library's temporary folder, or in the system's when that
    // one is not set.
    GPathName base = GFileSystemBase::GetSpecialPath(GFileSystemBase::kLibraryTempFolder);
    if (base.IsEmpty()) base = GPathName(fs::temp_directory_path());
    return GPathName(base.Path() / pattern.Path());
}
// Tries names made from the pattern (its run of 'X' replaced by random characters) until
// `make` creates one, which it answers; stops at the first failure other than an existing
// name and raises kGErrUniqueFile.
template <typename Make>
GPathName CreateUniqueName(const GPathName& pattern, Make make) {
    GPathName full = ResolvePattern(pattern);
    std::string prefix, suffix;
    size_t run = 0;
    SplitPattern(full.Path().filename().string(), prefix, run, suffix);
    fs::path folder = full.Path().parent_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path candidate = folder / (prefix + RandomRun(run) + suffix);
        if (make(candidate)) return GPathName(candidate);
        // make must leave errno as its failing call set it. Only a taken name is worth another
        // try; a missing folder, for example, would fail for each name.
        if (errno != EEXIST) break;
    }
    throw GException(kGErrUniqueFile, std::vector<GString>{PathText(full)});
}

}  // namespace

GPathName GFileSystemBase::GetSpecialPath(int32_t which) {
    SpecialPaths& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.paths.find(which);
    // A stored entry comes before the system default. A path stored as empty also hides that
    // default and then counts as not set in HasSpecialPath.
    if (it != t.paths.end()) return it->second;
    if (which == kSystemTempFolder) return GPathName(fs::temp_directory_path());
    return GPathName();
}

GPathName GFileSystemBase::RequireSpecialPath(int32_t which) {
    GPathName p = GetSpecialPath(which);
    if (p.IsEmpty()) throw GException(kGErrNoSpecialPath, std::vector<GString>{GString(static_cast<long>(which))});
    return p;
}

bool GFileSystemBase::HasSpecialPath(int32_t which) {
    return !GetSpecialPath(which).IsEmpty();
}

uint64_t GFileSystemBase::GetSpecialPathsVersion() {
    // Lets a caller that keeps a path notice changes without taking the lock. Reading the version
    // before the path makes a change in between show up as outdated rather than go unnoticed.
    return Table().version.load(std::memory_order_acquire);
}

void GFileSystemBase::SetSpecialPath(int32_t which, const GPathName& path) {
    SpecialPaths& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.paths[which] = path;
    // Raised while the lock is held and after the change, so a reader who sees the new number also
    // finds the new path. It rises even when the same path is set again.
    t.version.fetch_add(1, std::memory_order_release);
}

void GFileSystemBase::RemoveSpecialPath(int32_t which) {
    SpecialPaths& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.paths.erase(which);
    t.version.fetch_add(1, std::memory_order_release);
}

void GFileSystemBase::RemoveAllSpecialPaths() {
    SpecialPaths& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.paths.clear();
    t.version.fetch_add(1, std::memory_order_release);
}

void GFileSystemBase::CreateFolder(const GPathName& path) {
    std::error_code ec;
    fs::create_directories(path.Path(), ec);
    // This check decides, not the result of the creation: a folder that is already there is a
    // success, and a file of that name is an error.
    if (!fs::is_directory(path.Path())) throw GException(kGErrFolderCreate, std::vector<GString>{PathText(path)});
}

void GFileSystemBase::CreateFile(const GPathName& path) {
    // O_EXCL makes an existing file an error instead of opening it.
    int fd = ::open(path.GetNativePath().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) throw GException(kGErrFileWrite, std::vector<GString>{PathText(path)});
    ::close(fd);
}

GPathName GFileSystemBase::CreateUniqueFile(const GPathName& pattern) {
    return CreateUniqueName(pattern, [](const fs::path& candidate) {
        // Only the owner gets access. The empty file is closed at once and stays in place to
        // reserve the name, so the caller opens it again by path.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    });
}

GPathName GFileSystemBase::CreateUniqueFolder(const GPathName& pattern) {
    // mkdir fails with EEXIST on a taken name, which gives the same exclusivity as O_EXCL does for
    // files.
    return CreateUniqueName(pattern, [](const fs::path& candidate) { return ::mkdir(candidate.c_str(), 0700) == 0; });
}

GPathName GFileSystemBase::CreateFileBeside(const GPathName& target, int* fdOut) {
    fs::path folder = target.Path().parent_path();
    if (folder.empty()) folder = ".";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path candidate = folder / (".~" + RandomRun(6));
        // The name lies in the target's folder so that a later rename normally stays within one
        // file system. The mode is 0666 less the umask, the usual rights of a new file, because
        // this file is meant to become the target.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // With fdOut the caller owns the open descriptor and must close it; without it only
            // the name is handed over.
            if (fdOut)
                *fdOut = fd;
            else
                ::close(fd);
            return GPathName(candidate);
        }
        if (errno != EEXIST) break;
    }
    throw GException(kGErrUniqueFile, std::vector<GString>{PathText(target)});
}

// Works relative to an open folder, so the file lands there even if the folder's path is renamed
// meanwhile. On entry leaf serves only as the text of the error; on success it becomes the new
// name. The caller closes the returned descriptor.
int GFileSystemBase::CreateFileIn(int folderFd, std::string& leaf) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate = ".~" + RandomRun(6);
        const int fd = ::openat(folderFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            leaf = candidate;
            return fd;
        }
        if (errno != EEXIST) break;
    }
    throw GException(kGErrUniqueFile, std::vector<GString>{GString(leaf)});
}

GPathName GFileSystemBase::LinkFileBeside(int fd, const GPathName& target) {
    fs::path folder = target.Path().parent_path();
    if (folder.empty()) folder = ".";
    // The descriptor's entry in /proc names the open file itself, not a path to it.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path candidate = folder / (".~" + RandomRun(6));
        // AT_SYMLINK_FOLLOW is needed because the /proc entry is a symbolic link; without it the
        // link itself would be the source, not the open file.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return GPathName(candidate);
        if (errno != EEXIST) break;
    }
    // Failure is an empty path, not an exception, so a caller can choose another way, for instance
    // when the folder is on a different file system.
    return GPathName();
}

namespace {
void CopyThroughBuffer(int from, off_t at, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        // pread takes its own offset and leaves the position of `from` alone, while the writes go
        // on from the current position of `to`.
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n == 0) return;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        at += n;
        // write may accept fewer bytes than offered, so the rest of the piece is offered again.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::generic_category());
            }
            done += w;
        }
    }
}
}  // namespace

// Copies all of `from`, starting at its byte 0 whatever its position, and leaves `to` positioned
// after the data. A clone is tried first, then a copy inside the kernel, then one through a
// buffer.
void GFileSystemBase::CopyFileData(int from, int to) {
    struct stat in {
    }, out{};
    if (::fstat(from, &in) != 0 || ::fstat(to, &out) != 0) throw std::system_error(errno, std::generic_category());
#ifdef FICLONE
    // A clone shares the data until either file changes; it makes `to` what `from` is.
    if (out.st_size == 0 && ::lseek(to, 0, SEEK_CUR) == 0 && ::ioctl(to, FICLONE, from) == 0) {
        // Cloning does not move the file position, so it is set to where writing the data would
        // have left it.
        if (::lseek(to, 0, SEEK_END) < 0) throw std::system_error(errno, std::generic_category());
        return;
    }
#endif
    // The kernel advances this offset and the position of `to` with each part copied, so the
    // buffer copy below can continue exactly where the kernel stopped.
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(from, &at, to, nullptr, size_t(1) << 30, 0);
        if (n == 0) return;
        // A call may copy less than asked; only zero means the end of the source.
        if (n > 0) continue;
        if (errno == EINTR) continue;
        // Where the kernel cannot copy between these files, the rest goes through a buffer.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
            errno == ETXTBSY || errno == EPERM)
            break;
        // Other errors, such as a full disk, would stop a buffered copy as well.
        throw std::system_error(errno, std::generic_category());
    }
    CopyThroughBuffer(from, at, to);
}

// Refuses a folder whose last path component is a symbolic link; links earlier in the path are
// still followed. A failure gives -1 with errno set, and the caller closes the descriptor.
int GFileSystemBase::OpenFolderNoFollow(const GPathName& folder) {
    return ::open(folder.GetNativePath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

namespace {
bool SameFile(const struct stat& a, const struct stat& b) {
    // Both numbers are needed, since inode numbers repeat between file systems.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
// Reads errno, so any cleanup between the failing call and this one must save and restore it.
[[noreturn]] void RaiseErrno() {
    throw std::system_error(errno, std::generic_category());
}
}  // namespace

// Puts the content of fd under the name leaf: a temporary name is made by link or copy, renamed
// over leaf, and leaf is then checked to be that very file. Up to three rounds are made. The
// result is a descriptor of the placed file for the caller to close; fd itself stays open.
int GFileSystemBase::PlaceFileAt(int fd, int folderFd, const std::string& leaf, bool link, unsigned mode) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string temp;
        int placed = -1;
        for (int tries = 0; tries < 1000 && temp.empty(); ++tries) {
            const std::string candidate = ".~" + RandomRun(6);
            if (link) {
                if (::linkat(AT_FDCWD, self.c_str(), folderFd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    // A duplicate gives the caller a descriptor of its own in the link case too.
                    // It shares its file position with fd, unlike the descriptor of a copy.
                    placed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
                    if (placed < 0) {
                        // unlinkat may overwrite errno before it is reported.
                        const int error = errno;
                        ::unlinkat(folderFd, candidate.c_str(), 0);
                        errno = error;
                        RaiseErrno();
                    }
                    temp = candidate;
                    break;
                }
                if (errno == EEXIST) continue;
                // The copy uses the same candidate name, and later tries and rounds no longer
                // attempt a link.
                link = false;  // another file system, or one without second names: a copy
            }
            // mode can only take rights away: 0755 gives 0666 & 0755 = 0644, and the umask narrows
            // that further. It applies to copies only, as a link keeps the file's own rights.
            placed = ::openat(folderFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(0666 & mode));
            if (placed >= 0) {
                temp = candidate;
                try {
                    CopyFileData(fd, placed);
                } catch (...) {
                    ::close(placed);
                    ::unlinkat(folderFd, temp.c_str(), 0);
                    throw;
                }
                break;
            }
            if (errno != EEXIST) RaiseErrno();
        }
        // Reached after 1000 taken names, with errno still EEXIST from the last one.
        if (temp.empty()) RaiseErrno();
        // The rename replaces an existing leaf in one step, so the name never stands for a
        // half-written file.
        if (::renameat(folderFd, temp.c_str(), folderFd, leaf.c_str()) != 0) {
            const int error = errno;
            ::close(placed);
            ::unlinkat(folderFd, temp.c_str(), 0);
            errno = error;
            RaiseErrno();
        }
        struct stat mine {}, there{};
        // The final name is examined without following links, so a symbolic link at leaf does not
        // count as the placed file even if it points to it.
        if (::fstat(placed, &mine) == 0 && ::fstatat(folderFd, leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(mine, there))
            return placed;
        // The new name was taken over before the rename: what it put there is not the file.
        ::close(placed);
    }
    // No system call failed here, so the error is set by hand.
    errno = EAGAIN;
    RaiseErrno();
}

// Uses up the written file either way: it becomes the target, or it is deleted when the rename
// fails. A caller who still needs the content after a failure must have it elsewhere.
void GFileSystemBase::ReplaceFile(const GPathName& written, const GPathName& target) {
    if (::rename(written.GetNativePath().c_str(), target.GetNativePath().c_str()) != 0) {
        ::unlink(written.GetNativePath().c_str());
        throw GException(kGErrFileWrite, std::vector<GString>{PathText(target)});
    }
}

bool GFileSystemBase::NameIsFile(const GPathName& name, const GPathName& file) {
    struct stat a {
    }, b{};
    // lstat looks at the name itself and stat follows links, so a symbolic link in the first
    // argument is not the file, while the second may be reached through one.
    if (::lstat(name.GetNativePath().c_str(), &a) != 0 || ::stat(file.GetNativePath().c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool GFileSystemBase::TryFileExists(const GPathName& path) {
    std::error_code ec;
    // Links are followed, and a missing path or one that cannot be examined answers false.
    return fs::is_regular_file(path.Path(), ec);
}

bool GFileSystemBase::TryFolderExists(const GPathName& path) {
    std::error_code ec;
    return fs::is_directory(path.Path(), ec);
}

bool GFileSystemBase::TryToRemoveFile(const GPathName& path) {
    std::error_code ec;
    // A missing file also gives false, because remove reports that nothing was deleted. An empty
    // folder is removed like a file.
    return fs::remove(path.Path(), ec) && !ec;
}

namespace {
// A negative depth removes everything below, 0 only the entries that are not folders, and n goes n
// levels down. Folders kept because of the limit do not make the result false.
bool RemoveContent(const fs::path& folder, int depth, int retries) {
    std::error_code ec;
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code e2;
        bool done = false;
        // There is at least one attempt, even for negative retries, and no pause between attempts.
        for (int attempt = 0; attempt <= std::max(0, retries) && !done; ++attempt) {
            // A symbolic link to a folder takes the other branch: the link is removed and the
            // folder it points to keeps its content.
            if (entry.is_directory(e2) && !entry.is_symlink(e2)) {
                if (depth == 0) {
                    done = true;
                    break;
                }
                // The result can be ignored, because anything left inside makes the removal of the
                // folder fail. The nested call gets no retries of its own, as this loop repeats
                // the whole subtree.
                RemoveContent(entry.path(), depth < 0 ? -1 : depth - 1, 0);
                done = fs::remove(entry.path(), e2);
                // Example: with depth 1, a folder holding f.txt and a subfolder loses f.txt, keeps
                // the subfolder and so cannot be removed, which counts as done.
                if (depth > 0 && !done) {
                    done = true;
                }  // a folder kept because of the depth limit
            } else {
                done = fs::remove(entry.path(), e2);
            }
        }
        ok = ok && done;
    }
    return ok && !ec;
}
}  // namespace

bool GFileSystemBase::TryToRemoveFolderContent(const GPathName& path, int depth, int retries) {
    if (!TryFolderExists(path)) return false;
    return RemoveContent(path.Path(), depth, retries);
}

bool GFileSystemBase::TryToRemoveFolder(const GPathName& path, int depth, int retries) {
    if (!TryToRemoveFolderContent(path, depth, retries)) return false;
    std::error_code ec;
    // Succeeds only on an empty folder, so a depth limit that kept subfolders makes the whole call
    // answer false.
    return fs::remove(path.Path(), ec);
}

void GFileSystemBase::RemoveFile(const GPathName& path) {
    if (!TryToRemoveFile(path)) throw GException(kGErrFileRemove, std::vector<GString>{PathText(path)});
}

void GFileSystemBase::RemoveFolderContent(const GPathName& path, int depth, int retries) {
    if (!TryToRemoveFolderContent(path, depth, retries))
        throw GException(kGErrFileRemove, std::vector<GString>{PathText(path)});
}

void GFileSystemBase::CopyFile(const GPathName& from, const GPathName& to, bool overwrite) {
    // Checked first so that a missing source is reported under its own name; later errors are
    // reported for the target.
    if (!TryFileExists(from)) throw GException(kGErrFileNotFound, std::vector<GString>{PathText(from)});
    std::error_code ec;
    // Without overwriting, an existing target is an error, not a silent skip.
    fs::copy_file(from.Path(), to.Path(), overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none,
                  ec);
    if (ec) throw GException(kGErrFileWrite, std::vector<GString>{PathText(to)});
}

void GFileSystemBase::CopyAndRenameFile(const GPathName& from, const GPathName& to, int flags) {
    // Only the lowest bit is read, and it allows overwriting.
    CopyFile(from, to, (flags & 1) != 0);
}

void GFileSystemBase::MoveFile(const GPathName& from, const GPathName& to) {
    std::error_code ec;
    fs::rename(from.Path(), to.Path(), ec);
    if (ec) {
        // Any failed rename leads here, typically a move between file systems. Overwriting matches
        // what rename does to an existing target. If the source then cannot be removed, both files
        // remain and RemoveFile raises.
        CopyFile(from, to, true);
        RemoveFile(from);
    }
}

GDateTime GFileSystemBase::GetModificationDateTime(const GPathName& path) {
    struct stat st;
    if (::stat(path.GetNativePath().c_str(), &st) != 0)
        throw GException(kGErrFileNotFound, std::vector<GString>{PathText(path)});
    // Fractions of a second are dropped and the offset is zero, so the time reads as UTC.
    return GDateTime::FromUTCSeconds(static_cast<int64_t>(st.st_mtime));
}

int64_t GFileSystemBase::GetFileSize(const GPathName& path) {
    std::error_code ec;
    auto size = fs::file_size(path.Path(), ec);
    // Every failure is reported as a missing file, whatever its cause.
    if (ec) throw GException(kGErrFileNotFound, std::vector<GString>{PathText(path)});
    return static_cast<int64_t>(size);
}

bool GFileSystemBase::IsWritable(const GPathName& path) {
    // access judges by the real user id, not the effective one, and the answer holds only for the
    // moment of the call.
    return ::access(path.GetNativePath().c_str(), W_OK) == 0;
}

std::vector<GPathName> GFileSystemBase::GetFolderContent(const GPathName& folder) {
    std::vector<GPathName> out;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, not an error.
    for (const auto& entry : fs::directory_iterator(folder.Path(), ec)) out.emplace_back(entry.path());
    // The file system returns entries in no fixed order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

int GFileSystemBase::OpenOwnFile(const std::string& path, uint64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // The checks run on the open descriptor, so they hold for the very file that is read later. It
    // must be a regular file of the effective user that group and others cannot write: 0644
    // passes, 0664 does not. size is set only on success, and the caller closes the descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return -1;
    }
    size = uint64_t(st.st_size);
    return fd;
}

bool GFileSystemBase::ReadFileAt(int fd, char* to, size_t size, int64_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, to, size, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        // The end of the file before size bytes is a failure, and `to` may then be partly filled.
        // The file position stays as it was, since pread uses its own offset.
        if (got <= 0) return false;
        to += got;
        size -= size_t(got);
        offset += got;
    }
    return true;
}

bool GFileSystemBase::FileHoldsAt(int fd, std::string_view bytes, int64_t offset) {
    // In pieces of up to 64 KB: a colour profile of a few hundred kilobytes takes a few calls
    // (each costs about as much as copying 16 KB), and the piece, fresh memory each time it
    // is made, stays small next to what it is compared with.
    constexpr size_t kPiece = size_t(64) << 10;
    // At least one byte is allocated, also for empty input, which then compares as equal without a
    // read.
    std::unique_ptr<char[]> piece(new char[std::min(kPiece, std::max<size_t>(bytes.size(), 1))]);
    for (size_t done = 0; done < bytes.size();) {
        // Example: 150000 bytes are compared as 65536, 65536 and 18928. Content of the file beyond
        // them is not looked at.
        const size_t n = std::min(kPiece, bytes.size() - done);
        if (!ReadFileAt(fd, piece.get(), n, offset + int64_t(done)) ||
            std::memcmp(piece.get(), bytes.data() + done, n) != 0)
            return false;
        done += n;
    }
    return true;
}

bool GFileSystemBase::WriteOwnFile(const std::string& path, std::string_view bytes) {
    // The process id keeps processes apart. Two threads writing the same path at once share this
    // name, and O_EXCL makes the second one answer false.
    const std::string temp = path + ".part" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The umask may only narrow who reads it: a kept file others could change is not served.
    struct stat st {};
    // The mask 0755 clears the write bits of group and others, the ones OpenOwnFile refuses.
    const bool ok = ::fstat(fd, &st) == 0 && ::fchmod(fd, st.st_mode & 0755) == 0;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    // The order matters: close always runs and can report a delayed write error, and the rename
    // happens only when all bytes were taken, so an incomplete file never gets the final name.
    if (::close(fd) != 0 || written != bytes.size() || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
