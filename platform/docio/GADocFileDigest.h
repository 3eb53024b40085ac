#pragma once
#include <string>

class GADoc;

// A digest of a file kept inside the file itself, bound to a key: a stream dictionary of the
// document holds three names that the save fills in once the whole file is written, the
// file's length ("L" and 20 decimal digits), the SHA-256 of every byte of the file but the
// 64 hex digits of the digest and of the code ("D" and 64 hex digits), and an HMAC-SHA-256
// under the key of the length and the digest ("M" and 64 hex digits). Names, because neither
// encryption nor compression of the file ever changes them, and stream dictionaries, because
// they are never kept in object streams. A file changed afterwards, by an update appended or
// a rewrite, no longer matches its digest; a digest recomputed after a change no longer
// matches its code, which only a holder of the key can make.
namespace GAFileDigest {
// The names a new digest dictionary gets, to be filled in by the save.
std::string LengthPlaceholder();
std::string DigestPlaceholder();
std::string CodePlaceholder();
// Makes the next save of the document fill the placeholders in (see Fill), with the code
// made under `key`.
void FillOnSave(const GADoc& doc, const std::string& key);
bool FillsOnSave(const GADoc& doc);
// Fills the placeholders of the written file at `path` (opened for reading and writing;
// "/proc/self/fd/N" does). False, leaving the file as it is, when it holds not exactly one
// of each or the key is empty.
bool Fill(const std::string& path, const std::string& key);
// True when the file at `path` is the one the three names were filled in for under `key`:
// its length is the recorded one, the digest and the code each occur once in it, the digest
// is the digest of the rest and the code is the key's code of the length and the digest.
bool Matches(const std::string& path, const std::string& lengthName, const std::string& digestName,
             const std::string& codeName, const std::string& key);
}  // namespace GAFileDigest
