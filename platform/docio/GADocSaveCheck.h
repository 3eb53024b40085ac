#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

class QPDF;
class GADocFileKey;

// Reads a file just written for a document back before it replaces its target: the file
// must open (with the password the document was read with, or the new user password) with
// its cross-reference data as written (no reader has to rebuild them), every entry of an
// object must point at its header ("n g obj") or, in an object stream, at the place the
// stream's header lists the object, the catalog must be a dictionary, every stream of the
// document must read back as a stream where its /Length says (no reader has to mend it),
// and every stream that decodes in the document must decode in the file as well. A save
// whose output reads worse than its input raises kGAErrSave (%1 the target) instead of
// leaving a damaged file behind.
//
// The document's other objects (dictionaries, arrays, values) are written from what the
// document holds and are not parsed again: their entries must point at them. Objects of
// the file the document does not have (object streams, cross-reference streams, a new
// encryption dictionary) are read back in full.
//
// A file that keeps the bytes of the document's own file and appends an update to them
// (wholeFileWritten false) is only read as its objects' kinds ask: the bytes kept are the
// input's, which a reader may have had to mend when the document was opened, so neither
// their cross-reference data nor a mended stream fail the check there; their streams must
// still decode where the document's do.
//
// written maps the document's objects to their numbers in the file (an object missing
// from the map kept its number). dataAsTheyAre, when given, names the document's streams
// whose data the writer wrote as they were, under the filters the document gives them:
// they decode in the file as they do in the document and are not decoded again. Any other
// stream of the file that holds exactly the encoded data of its document stream, under the
// same filters (GASameEncodedData), is not decoded again either; the rest are.
//
// key, when given, is the document's file key: the file is read with it where it is the
// file's (a save that kept the document's encryption), and with the password otherwise.
void GACheckSavedFile(QPDF& document, const std::string& file, const std::string& password,
                      const std::map<QPDFObjGen, QPDFObjGen>& written, const std::string& targetName,
                      const std::set<QPDFObjGen>* dataAsTheyAre = nullptr, bool wholeFileWritten = true,
                      const GADocFileKey* key = nullptr);

// True when the two streams hold the same encoded data (as read, decrypted, not decoded)
// under the same /Filter and /DecodeParms: then they decode alike, to the same data or
// failing both. Their data are compared as they are read, without a copy of either where
// the document's come in one piece of their stated /Length; false also when either cannot
// be read, and, for files without encryption, when their /Length entries differ.
bool GASameEncodedData(QPDFObjectHandle document, QPDFObjectHandle written);

// The same for a file that keeps the bytes of the document's own file, as read, and
// appends an update with the objects in `appended`: the file must open and its catalog
// read, and the appended objects must read back, their streams decoding where the
// document's do. (The rest of the file is the input's, unchanged.)
void GACheckAppendedFile(QPDF& document, const std::string& file, const std::vector<QPDFObjGen>& appended,
                         const std::string& targetName);

// Reading a file back object by object (to check or compare it) with one reader would hold
// a second copy of the whole document in the end. A new reader is made for each batch of
// objects instead: GAReadBackBatch is the batch size for a file of that many objects (a
// sixteenth of them, at least 1,024), GAOpenReadBack a reader of the file (nullptr when it
// cannot be read; the reason in `error`).
size_t GAReadBackBatch(size_t objects);
// Reads the file into `reader` through a positioned-read input of its own (GAFileInputSource),
// as the library's processFile would; raises what the library raises. The password as the
// library takes it: null for none (or, for a reader told so, the file key in hex).
void GAReadFile(QPDF& reader, const std::string& file, const std::string& password);
void GAReadFile(QPDF& reader, const std::string& file, const char* password);
// With `key` (the document's file key), the reader reads the file with it where it is the
// file's (see GADocFileKey), else with the password.
std::unique_ptr<QPDF> GAOpenReadBack(const std::string& file, const std::string& password,
                                     std::string* error = nullptr, const GADocFileKey* key = nullptr);
