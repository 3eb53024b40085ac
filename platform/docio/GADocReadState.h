#pragma once
#include <string>
#include <vector>

class GADoc;

// What the opening of a document could not read as the file has it. A reader (a check, a fix,
// the save) that goes on past such a gap has not seen the document a viewer shows.

// An indirect object the PDF library could not read: it warned while reading the object
// (a number beyond 64 bits, nesting deeper than it reads, a syntax error) and handed it back
// as null.
struct GAUnreadObject {
    int number = 0;
    int generation = 0;
    std::string reason;  // the library's warning, without the file's name
};

// The unreadable objects the document refers to, from its trailer as it was opened, and
// those an object read of the document (GADoc::GetObject) met later; by object number.
std::vector<GAUnreadObject> GAGetUnreadObjects(const GADoc& doc);

// How the file was opened when the PDF library could not open it at all (empty when it
// could): its catalog was found by scanning its bytes, or the file was rebuilt from the
// objects found in it. Whatever such a file holds besides is not known.
std::string GAGetStructureGuess(const GADoc& doc);

// The pages the input's page tree shows as opened, those whose objects cannot be read
// included (as the library's and viewers' page counts take them), less the pages removed on
// purpose since (GANotePageRemoved). A save that would write fewer is refused: a page that
// cannot be kept is never dropped silently. 0 for new documents.
long GAGetExpectedPageCount(const GADoc& doc);
// Records that a page was removed on purpose (a fix that removes pages).
void GANotePageRemoved(const GADoc& doc);
