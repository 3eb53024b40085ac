#pragma once
#include <cstdint>

#include "GADict.h"
#include "GRange.h"
#include "GString.h"
#include "XAReportValues.h"

class XAReportDatabase;

// The values of one entry of the older (version 1) findings: integer keys (the numbers of
// the XAReportName vocabulary: 7 the entry's kind, 8 its count, 11 its page reference,
// 17 a number, 20 a message text id, 21 a page range, 25 a page index) with numbers,
// names, references, page ranges or texts. Getters return false, and leave the output as
// it was, when there is no entry selected, no value under the key or a value of another
// type. Setters need a selected entry (GException kGErrBadArgument otherwise).
class GOReportRecordBase {
public:
    virtual ~GOReportRecordBase() = default;

    bool HasEntry() const { return fEntry.IsValid() && !fEntry.IsNull(); }
    bool Has(int32_t key) const;
    bool Get(int32_t key, int32_t& out) const;
    bool Get(int32_t key, XAReportName& out) const;
    bool Get(int32_t key, XAReportReference& out) const;
    bool Get(int32_t key, GRange& out) const;
    bool Get(int32_t key, GString& out) const;

    void Put(int32_t key, int32_t value);
    void Put(int32_t key, const XAReportName& value);
    void Put(int32_t key, const XAReportReference& value);
    void Put(int32_t key, const GRange& value);
    void Put(int32_t key, const GString& value);

    // The version of the program that wrote the selected entry (1 when the entry does not
    // say).
    long GetEntryVersion() const;
    // The newest version of the entry a reader of readerVersion understands: the entry's
    // version when it is not newer than the reader's, else 0 (not readable).
    long GetLatestReadableVersion(long readerVersion) const;

    // The occurrences of the selected entry (each one more entry of values).
    int32_t GetNumSubRecords() const;
    // Occurrence n as a record of its own; false when there is none.
    bool GetSubRecord(int32_t n, GOReportRecordBase& out) const;
    // Appends an occurrence to the selected entry and returns it for its values.
    GOReportRecordBase AddSubRecord();

protected:
    void RequireEntry() const;
    GADict fEntry;
};

// The record of one action in the older findings: the action's entries in sections (the
// action's own findings lie in the section of its id; some actions keep further
// sections). Set selects an entry whose values GOReportRecordBase reads and writes.
class XAReportRecord : public GOReportRecordBase {
public:
    XAReportRecord() = default;
    // The record of the action; the first entry of the action's own section is selected
    // when there is one. A database without the action gives an empty record.
    XAReportRecord(const XAReportDatabase& database, int32_t actionID);
    // The same with entry entryIndex of the action's own section selected (none when it
    // does not exist).
    XAReportRecord(const XAReportDatabase& database, int32_t actionID, int32_t entryIndex);

    int32_t GetActionID() const { return fActionID; }
    // Whether the database holds the action.
    bool Exists() const { return fAction.IsValid() && !fAction.IsNull(); }
    int32_t GetNumEntries(int32_t section) const;
    // Selects entry index of the section; false (nothing selected) when there is none.
    bool Set(int32_t section, int32_t index);

    // Appends an entry to a section (written by a program of the given version) and
    // selects it; returns its index. The record must exist (XAReportDatabase::AddRecord).
    int32_t AddEntry(int32_t section, long version = 1);

private:
    friend class XAReportDatabase;
    GAArray GetSection(int32_t section, bool create) const;

    int32_t fActionID = -1;
    GADict fAction;
};
