#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// What a rewrite makes of a file's bytes: the first `kept` bytes stay as they are, the
// rest become `tail`.
struct GARewrite {
    size_t kept = 0;
    std::string tail;
};

// Rewrites a PDF file the PDF library has just written, for outputs that must stay text
// where their input was: the comment line of binary bytes that the library puts after the
// header goes, and bytes above 127 in literal strings are written as octal escapes (the
// strings keep their values). Stream data are copied as they are. The cross-reference
// table and the startxref offset are made anew for the moved objects.
//
// Only files with a cross-reference table (no cross-reference stream) are rewritten; for
// any other shape the bytes stay as they are and the result is false.
bool GARewriteAsTextOutput(std::string& bytes);
// The same as the bytes the rewrite leaves as they are and the ones that follow them.
bool GARewriteAsTextOutput(std::string_view bytes, GARewrite& rewrite);

// True when the file's header is followed by a comment line holding bytes above 127
// (the mark of a binary file); head is the start of the file.
bool GAHasBinaryHeaderComment(const std::string& head);

// Mends a file the PDF library has just written where a stream's data end in a CR: the
// library writes a LF before "endstream", and readers that take CR LF as the end-of-line
// marker would read the data one byte short. Such streams get a CR LF of their own before
// "endstream"; the cross-reference table and the startxref offset are made anew. False when
// nothing needed mending or the file has no cross-reference table (bytes unchanged).
bool GAMendStreamEnds(std::string& bytes);
// The same as the bytes the mend leaves as they are (all before the first stream it mends)
// and the ones that follow them.
bool GAMendStreamEnds(std::string_view bytes, GARewrite& rewrite);

// Reads the file at `path` whole and lets `rewrite` tell, when it changes them, which of its
// bytes stay as they are and what follows them; only those that follow are written, over
// the old ones (a mend near the end of a large file writes little), and a file that got
// shorter is cut to its new length. The file is never emptied first: a file system that sees
// a written file cut to nothing writes it out when it is closed. The file is opened once, by
// `path` (which may name a descriptor's entry, /proc/self/fd/N). The bytes read are the
// file's only while the rewrite runs.
// Raises std::runtime_error when the file cannot be read or written.
void GARewriteFile(const std::string& path, const std::function<bool(std::string_view, GARewrite&)>& rewrite);
