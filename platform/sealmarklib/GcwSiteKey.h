#pragma once
#include <cstddef>
#include <string>

// The site key of certification records. The binding a record holds (GcwDocumentData) carries
// an HMAC-SHA-256 of the file's length and digest under this key, so that a record counts
// only when a worker holding the key made it: a sender who edits a certified file and
// computes its length and digest anew cannot make the code.
//
// The key is the content of a key file: the file the preference "SiteKeyFile" of section
// "Sealmark" names (so that the workers of one site share one key), else the file
// "Sealmark Site Key" in the preferences root, which the first use makes with 32 random
// bytes. A key file is used only when it is a regular file (not a link), belongs to this
// account (or root), no other account may read or write it (mode 0600 or 0400) and it holds
// 32 to 4096 bytes; otherwise the key is refused with a message that says why. The key is
// never written to a message or a log.
namespace GcwSiteKey {
constexpr const char* kPreferenceSection = "Sealmark";
constexpr const char* kPreferenceKeyFile = "SiteKeyFile";
constexpr const char* kDefaultFileName = "Sealmark Site Key";
constexpr size_t kNewKeySize = 32;
constexpr size_t kMinimumKeySize = 32;
constexpr size_t kMaximumKeySize = 4096;

// The key the workers of the site make and check records with. Raises GSimpleException
// (kGErrFileRead) when the key file cannot be used or made.
std::string Get();
// The path of the key file Get uses: the preference's file, else the preferences root's.
std::string KeyFilePath();
// The key a key file holds, after the checks above.
std::string Read(const std::string& path);
// The key at `path`, made first when there is no file there: 32 random bytes written to a
// new file of mode 0600 (created exclusively) that is then linked to `path` without
// replacing anything, so that workers starting together all use the one that got there
// first and none reads a file half written.
std::string ReadOrMake(const std::string& path);
}  // namespace GcwSiteKey
