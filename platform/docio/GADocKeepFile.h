#pragma once
#include <memory>
#include <string>

#include "GString.h"

class GADoc;
class GADocOpenState;

// Set by a run that edited nothing in the document (only checks and inventories ran): a
// default save then keeps the bytes of the document's file and appends what changed since
// (report data, certification) as an update (see GADocSaveParams).
void GASetKeepsFileOnSave(const GADoc& doc, bool keep);
bool GAKeepsFileOnSave(const GADoc& doc);

// Set by a run whose visitors edit the document: the job's save then writes the document
// anew (a full save by the PDF library) instead of keeping the input's bytes. Checks of the
// file's own bytes (header, keywords, offsets, stream lengths) judge what that save writes,
// not the input's bytes, whose faults the save does not carry over. What the objects read as
// at open (GAGetOpenState) is dropped then: it serves only a save that keeps the bytes.
void GASetSavedAnew(const GADoc& doc, bool anew);
bool GAIsSavedAnew(const GADoc& doc);

// What the document's objects read as when it was opened from its file (null when that was
// not recorded: see GADocOpenState).
std::shared_ptr<const GADocOpenState> GAGetOpenState(const GADoc& doc);

// A full save writes the comment of binary bytes after the header also where the input had
// none (PDF/A asks for it). A 7-bit save (SetASCIIOnSave) still leaves it out.
void GASetBinaryCommentOnSave(const GADoc& doc, bool binary);
// Whether a full save of the document writes that comment.
bool GAWritesBinaryComment(const GADoc& doc);

// The cross-reference data of the file could not be used as they are and were rebuilt from
// the objects found in the bytes.
bool GAIsCrossReferenceRebuilt(const GADoc& doc);

// What the open repaired of the page tree, each kind of repair named ("the page tree was
// repaired: ..."); empty when the tree was read as it is.
GString GAPageTreeRepair(const GADoc& doc);

// What the PDF library read past when it opened the document (a duplicated key, a broken
// length, a cross-reference entry that pointed elsewhere ...), as the library said it with
// the object it named and without the file's name, the first `most` of them joined by "; ";
// objects it could not read at all are left out. Empty when it read the file as it is.
GString GAOpenRepairs(const GADoc& doc, size_t most);

// Whether a warning of the PDF library on open tells of damage (a repair), rather than
// remarking on something the file may lawfully hold.
bool GAIsDamageWarning(const std::string& warning);
