#pragma once
#include <string>

// Rewrites a PDF file the PDF library has just written, for outputs that must stay text
// where their input was: the comment line of binary bytes that the library puts after the
// header goes, and bytes above 127 in literal strings are written as octal escapes (the
// strings keep their values). Stream data are copied as they are. The cross-reference
// table and the startxref offset are made anew for the moved objects.
//
// Only files with a cross-reference table (no cross-reference stream) are rewritten; for
// any other shape the bytes stay as they are and the result is false.
bool GARewriteAsTextOutput(std::string& bytes);

// True when the file's header is followed by a comment line holding bytes above 127
// (the mark of a binary file); head is the start of the file.
bool GAHasBinaryHeaderComment(const std::string& head);
