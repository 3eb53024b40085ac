#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GDateTime.h"
#include "GPathName.h"

// File-system operations and the numbered table of well-known folders and files
// ("special paths"). Numbers used by the system:
//   -5 temporary folder of the current operation, -4 preferences root, -2 library temporary folder,
//    7 fonts, 11 resources folder, 17..26 resource sub-folders entered by the engine,
//   50..52 preset folders.
class GFileSystemBase {
public:
    enum SpecialPath : int32_t {
        kCurrentTempFolder = -5,
        kPreferencesRoot = -4,
        kSystemTempFolder = -3,
        kLibraryTempFolder = -2,
        kFontsFolder = 7,
        kResourcesFolder = 11,
    };

    // Special paths: an unset number gives an empty path (GetSpecialPath) or raises
    // kGErrNoSpecialPath (RequireSpecialPath).
    static GPathName GetSpecialPath(int32_t which);
    static GPathName RequireSpecialPath(int32_t which);
    static bool HasSpecialPath(int32_t which);
    static void SetSpecialPath(int32_t which, const GPathName& path);
    static void RemoveSpecialPath(int32_t which);
    static void RemoveAllSpecialPaths();
    // A number that changes whenever a special path is set or removed: what was derived
    // from special paths stays valid while it stays the same.
    static uint64_t GetSpecialPathsVersion();

    // Creating: raise GException on failure.
    static void CreateFolder(const GPathName& path);  // with missing parents
    static void CreateFile(const GPathName& path);    // empty; fails when it exists
    // A new file from a pattern whose leaf holds a run of 'X' before the extension
    // ("SessionDoc_XXXXXX.pdf"); the run is replaced by random letters and digits until
    // the name is free. A relative pattern is made in the library temporary folder (-2).
    static GPathName CreateUniqueFile(const GPathName& pattern);
    static GPathName CreateUniqueFolder(const GPathName& pattern);
    // Writing a file in place: a new, empty file in the folder of `target` with a short
    // name of its own (".~XXXXXX", so a long target name never makes it too long) and the
    // permissions of an ordinary new file (0666 less the process umask), to be filled and
    // then put in place with ReplaceFile. With `fd`, the file stays open for writing and
    // its descriptor is handed over (writing through it cannot be redirected by a name
    // changed in the meantime). Raises kGErrUniqueFile.
    static GPathName CreateFileBeside(const GPathName& target, int* fd = nullptr);
    // The same in the folder open as `folderFd`: answers the new file's descriptor (open
    // for writing) and sets `leaf` to its name there. Raises kGErrUniqueFile.
    static int CreateFileIn(int folderFd, std::string& leaf);
    // A second name beside `target` (named as CreateFileBeside names its files) for the
    // file open as `fd`: exactly that file, whatever its name reaches by now. Empty when no
    // such name can be made (another file system, one without hard links); the caller then
    // writes a copy. Put in place with ReplaceFile.
    static GPathName LinkFileBeside(int fd, const GPathName& target);
    // Copies what the open file `from` holds, from its start, to the open file `to` at its
    // current position: shared by the file system where it can (a clone of an empty `to`),
    // else copied by the kernel, else through a buffer. Raises std::system_error.
    static void CopyFileData(int from, int to);
    // Opens a folder to work relative to it (O_DIRECTORY): a link at the folder's own name
    // is not followed (links above it are). -1 with errno set when it cannot be opened.
    static int OpenFolderNoFollow(const GPathName& folder);
    // Puts the open file `fd` at `leaf` in the folder open as `folderFd`: made beside the
    // name (a short name of its own) and renamed onto it, so a link planted at the name is
    // replaced, never followed, and what the rename put there is compared with the file
    // meant (device and inode; taken over names are tried again). With `link`, the file
    // gets a second name where the file system allows it; otherwise, or where it does not,
    // a copy is made whose permission bits are those of an ordinary new file and never more
    // than `mode` gives. Answers a new descriptor of the placed file. Raises
    // std::system_error.
    static int PlaceFileAt(int fd, int folderFd, const std::string& leaf, bool link, unsigned mode);
    // Kept files of this user: opens `path` for reading when it is a regular file of this
    // user's that nobody else may write, without following a link at its name; -1 otherwise
    // (also when it is missing). `size` gets its size.
    static int OpenOwnFile(const std::string& path, uint64_t& size);
    // Reads exactly `size` bytes at `offset` of the open file `fd`: false at an error or where
    // the file ends first (a file another process cuts short only gives less).
    static bool ReadFileAt(int fd, char* to, size_t size, int64_t offset);
    // Whether the open file `fd` holds exactly `bytes` at `offset` (read a piece of up to 1 MB at a time).
    static bool FileHoldsAt(int fd, std::string_view bytes, int64_t offset);
    // Writes a kept file of this user whole: a new file of this process beside `path` (never
    // one, or a link, already there), writable by this user alone whatever the umask, renamed
    // onto `path`, so a reader sees the old file or the new one, never a part. False (and no
    // file left beside it) when that could not be done.
    static bool WriteOwnFile(const std::string& path, std::string_view bytes);
    // Renames `written` onto `target`. A symbolic link at the target is replaced by the
    // file, never followed. Raises kGErrFileWrite (and removes `written`) on failure.
    static void ReplaceFile(const GPathName& written, const GPathName& target);
    // True when both names reach the same file (device and inode). `name` itself is not
    // followed when it is a symbolic link (the link is a file of its own, which ReplaceFile
    // would replace); `file` is followed. False when either does not exist.
    static bool NameIsFile(const GPathName& name, const GPathName& file);

    // Tests and removals that never raise.
    static bool TryFileExists(const GPathName& path);
    static bool TryFolderExists(const GPathName& path);
    static bool TryToRemoveFile(const GPathName& path);
    static bool TryToRemoveFolder(const GPathName& path, int depth = -1, int retries = 10);
    // Removes what a folder holds, down to depth levels (-1: all), keeping the folder.
    static bool TryToRemoveFolderContent(const GPathName& path, int depth = -1, int retries = 10);
    // The same, raising on failure.
    static void RemoveFile(const GPathName& path);
    static void RemoveFolderContent(const GPathName& path, int depth = -1, int retries = 10);

    static void CopyFile(const GPathName& from, const GPathName& to, bool overwrite = true);
    // Copies and gives the copy a new name; flags bit 1: overwrite.
    static void CopyAndRenameFile(const GPathName& from, const GPathName& to, int flags = 1);
    static void MoveFile(const GPathName& from, const GPathName& to);
    static GDateTime GetModificationDateTime(const GPathName& path);
    static int64_t GetFileSize(const GPathName& path);
    static bool IsWritable(const GPathName& path);
    static std::vector<GPathName> GetFolderContent(const GPathName& folder);
};
