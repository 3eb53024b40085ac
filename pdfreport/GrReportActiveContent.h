#pragma once
#include "GADoc.h"

// The annotated report is a copy of a document for viewing the findings: what the document
// would run, load or send by itself when the copy is opened stays out of it.
namespace GrAnnotatedReportSupport {
// Takes out of the document's objects that a viewer reaches (from the trailer):
// - every additional-actions dictionary (/AA of the catalog, pages, annotations and form
//   fields): actions a viewer runs on opening, closing, entering or changing things;
// - an open action that is more than going to a place in the document (a destination or a
//   GoTo action, whose /Next actions are held to the same);
// - the document's scripts (/JavaScript of the catalog's names) and the XFA form of
//   /AcroForm (its scripts);
// - of every other action (/A of links, widgets and bookmarks, and the actions they chain
//   with /Next) those that run a script or a program, read a file or send data: JavaScript,
//   Launch, ImportData, SubmitForm and RichMediaExecute, and the script (/JS) of a
//   rendition action.
// Links that go somewhere on a click (GoTo, GoToR, GoToE, URI, Named), form resets, layer
// and state changes stay, as do the annotations and their appearances. Marks the document
// changed when anything was taken out, and returns how many entries were.
long RemoveActiveContent(const GADoc& doc);
}  // namespace GrAnnotatedReportSupport
