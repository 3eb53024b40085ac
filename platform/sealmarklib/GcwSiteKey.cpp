/*
 * Finds, checks and, where permitted, creates the secret key file. Get chooses the path: a file
 * named in the preferences is only read, while the default file goes through ReadOrMake, which
 * creates it when absent. Both ways end in Read, so a newly made key passes the same checks as an
 * old one. Failures are raised as GSimpleException, and no function here returns a partial key.
 */
#include "GcwSiteKey.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "GException.h"
#include "GFileSystemBase.h"
#include "GPreferences.h"

namespace {
// Does not return, so callers need no else branch after a failed check. The message holds the path
// and the reason, not key bytes.
[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw GSimpleException(GString(("The certification key file " + path + " " + why).c_str()), kGErrFileRead);
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Closes the file on every way out, including the exceptions Refuse throws. Copying is disabled
// because two owners would close the same descriptor number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fFd(fd) {}
    ~Descriptor() {
        if (fFd >= 0) ::close(fFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fFd; }

private:
    int fFd;
};

// Makes the folder and its missing parents (mode 0700 for the new ones).
void MakeFolders(const std::string& folder) {
    // Parents are made first by recursion: for /a/b/c with only /a present, /a/b is made before
    // /a/b/c. An empty name, an existing path or a slash at position 0 ends the recursion.
    if (folder.empty()) return;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return;
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0) MakeFolders(folder.substr(0, slash));
    // EEXIST counts as success, since another process may have made the folder after the stat
    // above.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw GSimpleException(GString(("The folder of the certification key " + folder +
                                        " cannot be made: " + ErrnoText(errno))
                                           .c_str()),
                               kGErrFileRead);
}

void WriteAll(int fd, const unsigned char* data, size_t size, const std::string& path) {
    // One write may take only part of the data, so the loop continues from where it stopped. An
    // interrupted call is repeated, and a result of 0, which sets no errno, is reported as EIO.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Refuse(path, "cannot be written: " + ErrnoText(n < 0 ? errno : EIO));
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void RandomBytes(unsigned char* out, size_t size) {
    while (size > 0) {
        const ssize_t n = ::getrandom(out, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw GSimpleException(GString("No random bytes for a new certification key"), kGErrUnknown);
        out += n;
        size -= static_cast<size_t>(n);
    }
}
}  // namespace

namespace GcwSiteKey {
std::string KeyFilePath() {
    const GString named =
        GPreferences::GetString(GPreferences::kAnyModule, GBuffer(kPreferenceSection), GBuffer(kPreferenceKeyFile));
    if (!named.IsEmpty()) return named.GetUTF8();
    const GPathName root = GFileSystemBase::GetSpecialPath(GFileSystemBase::kPreferencesRoot);
    if (root.IsEmpty())
        throw GSimpleException(GString("There is no preferences folder for the certification key"), kGErrFileRead);
    return root.Child(GString(kDefaultFileName)).GetNativePath();
}

std::string Get() {
    const GString named =
        GPreferences::GetString(GPreferences::kAnyModule, GBuffer(kPreferenceSection), GBuffer(kPreferenceKeyFile));
    // A key file the site names is made by whoever sets the site up, never by a worker: a
    // worker that made its own would certify under a key no other worker has.
    return named.IsEmpty() ? ReadOrMake(KeyFilePath()) : Read(named.GetUTF8());
}

std::string Read(const std::string& path) {
    // O_NOFOLLOW makes a link as the last path component fail with ELOOP, and O_NONBLOCK keeps the
    // open from waiting on a pipe before the file type is checked.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ELOOP) Refuse(path, "is a link; name the file itself");
        Refuse(path, "cannot be opened: " + ErrnoText(errno));
    }
    struct stat st {};
    // The checks use the open descriptor, not the path, so they apply to the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd.Get(), &st) != 0) Refuse(path, "cannot be read: " + ErrnoText(errno));
    if (!S_ISREG(st.st_mode)) Refuse(path, "is not a regular file");
    if (st.st_uid != ::geteuid() && st.st_uid != 0) Refuse(path, "belongs to another account");
    // Any group or other permission bit refuses the file: 0640 leaves 0040 after the mask, 0600
    // leaves 0.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        Refuse(path, "may be used by other accounts; only its owner may read it (mode 0600 or 0400)");
    // Both limits are inclusive, and the check comes before the size is used to allocate the key.
    if (st.st_size < static_cast<off_t>(kMinimumKeySize) || st.st_size > static_cast<off_t>(kMaximumKeySize))
        Refuse(path, "holds " + std::to_string(st.st_size) + " bytes; a key has " + std::to_string(kMinimumKeySize) +
                         " to " + std::to_string(kMaximumKeySize));
    std::string key(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd.Get(), &key[got], key.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Refuse(path, "cannot be read: " + ErrnoText(errno));
        if (n == 0) Refuse(path, "became shorter while it was read");
        got += static_cast<size_t>(n);
    }
    return key;
}

std::string ReadOrMake(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as present and is refused by Read
    // instead of being treated as a missing file. Only ENOENT leads to making a key.
    if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return Read(path);
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    MakeFolders(folder);
    // The temporary file lies in the target's folder because link and rename work only within one
    // file system.
    std::string temp = folder + "/.Sealmark Key XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    // mkostemp creates the file exclusively (O_CREAT | O_EXCL) with mode 0600.
    Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.Get() < 0) Refuse(path, "cannot be made: " + ErrnoText(errno));
    temp.assign(name.data());
    // Removes the temporary name on return and on exceptions. After a successful link the key
    // stays reachable under its final name; after a rename the unlink finds nothing.
    struct RemoveTemp {
        const std::string& temp;
        ~RemoveTemp() { ::unlink(temp.c_str()); }
    } removeTemp{temp};
    if (::fchmod(fd.Get(), S_IRUSR | S_IWUSR) != 0) Refuse(path, "cannot be made private: " + ErrnoText(errno));
    unsigned char key[kNewKeySize];
    RandomBytes(key, sizeof key);
    WriteAll(fd.Get(), key, sizeof key, path);
    std::memset(key, 0, sizeof key);
    // The content is flushed before the final name exists, so that name never leads to an
    // incomplete key.
    if (::fsync(fd.Get()) != 0) Refuse(path, "cannot be written: " + ErrnoText(errno));
    // The complete file gets its name in one step, and only where there is none yet.
    if (::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        // Covers file systems where link fails, for example for lack of hard links;
        // RENAME_NOREPLACE keeps the rule that an existing key is not overwritten.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0 && errno != EEXIST)
            Refuse(path, "cannot be made: " + ErrnoText(errno));
    }
    // Reads by path instead of returning the bytes made above: when another worker was first
    // (EEXIST), its key is the one to use.
    return Read(path);
}
}  // namespace GcwSiteKey
