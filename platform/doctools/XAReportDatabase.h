#pragma once
#include <cstdint>
#include <map>

#include "GADict.h"
#include "GADoc.h"
#include "GContainers.h"
#include "GNonCopyable.h"
#include "GString.h"
#include "XAReportRecord.h"

// The older (version 1) findings of a document, as older versions of this program kept
// them in a PDF, and as they are still read for reports and queries.
//
// Storage. The data lives in the document catalog's private dictionary "QVZL:Brenmoor",
// under "ReportDatabase", as a plain dictionary (never a stream: the current findings
// database, version 2, is a stream under the same key, so each reader recognises its own
// form):
//
//   /ReportDatabase <<
//       /Type /ReportDatabase
//       /Version 1
//       /Creator (text)                              optional
//       /QVZL:Brenmoor_SingleErrorString 301234      optional: one more error message
//       /ActionDict [ action … ]                     the actions in the database's order
//   >>
//   action:  << /ActionID 1208  /Sections << /1208 [ entry … ]  /3 [ entry … ] >> >>
//   entry:   << /Version 1  /7 /Error  /8 3  /11 << /Page 0 /BBox [x0 y0 x1 y1] >>
//               /17 1208  /20 309000  /21 [first count …]  /SubRecords [ entry … ] >>
//
// Section and value keys are the decimal names of their numbers; names of the vocabulary
// (XAReportName) are PDF names ("Error"); page ranges are arrays of (first, count) pairs
// with 0-based pages; texts are PDF text strings. "Version" of an entry is the version of
// the program that wrote it (1 when absent).
//
// Opening data that is missing, of another version or damaged (an action that is not a
// dictionary or has no integer id, a section that is not an array of dictionaries)
// raises GException kGErrBadFormat with a text that says what is wrong; the document is
// not changed. Values of the wrong type inside an entry read as absent.
class XAReportDatabase : GNonCopyable {
public:
    // Opens the data of the document (create false) or makes new, empty data in it that
    // replaces any there (create true; the private dictionary is made when missing or not
    // a dictionary). The third argument is kept for callers that pass it; it has no effect.
    XAReportDatabase(const GADoc& doc, bool create, bool reserved);

    // Whether the document holds data of version 1 (without checking it further).
    static bool HasReportDatabase(const GADoc& doc);

    const GADoc& GetDocument() const { return fDoc; }
    // The database dictionary (the "ReportDatabase" dictionary itself).
    const GADict& GetDatabaseDict() const { return fDict; }
    // The ids of the actions, in the database's order.
    GTable<int32_t> GetActionIDs() const;
    // The record of an action (an empty record when the database has none).
    XAReportRecord GetRecord(int32_t actionID) const { return XAReportRecord(*this, actionID); }

    // Writing.
    // The record of the action, appended to the database when missing.
    XAReportRecord AddRecord(int32_t actionID);
    // The string id of one more error message (after every action's findings).
    void SetSingleErrorString(int32_t stringID);
    void SetCreator(const GString& creator);
    // Replaces this database's data by a copy of other's.
    void CopyFrom(const XAReportDatabase& other);

private:
    friend class XAReportRecord;
    // The action's dictionary, or an invalid one.
    GADict FindAction(int32_t actionID) const;
    GAArray GetActions() const;
    void Validate() const;

    GADoc fDoc;
    GADict fDict;
    // The actions by id (the first of an id wins), built on first use and dropped by
    // every change of the list.
    mutable std::map<int32_t, GADict> fActionIndex;
    mutable bool fActionIndexBuilt = false;
};
