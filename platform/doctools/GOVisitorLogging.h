#pragma once
#include "GrDefaultLogging.h"

class XAReportRecord;

// The logging part of a visitor: the findings database's default logging (warning level,
// sign-off, logging on or off, record configurations of the run). Visitors log through
// GOVisitorBase::LogCurrentObject, which names the object being visited.
//
// Older findings (version 1, XAReportDatabase) are read back through the visitor that
// wrote them: WriteReport writes the rows of the visitor's record through the current
// findings interpreter (GODBInterpreter::GetInstance), and GetReportVersion tells which
// entries of such a record the visitor understands.
class GOVisitorDefaultLogging : public GrDefaultLogging {
public:
    using GrDefaultLogging::GrDefaultLogging;

    // The version of the older findings this visitor reads and writes.
    virtual long GetReportVersion() const { return 1; }
    // Writes one row per entry of the record's own section (the visitor's id): its message
    // (text id under key 20, else the visitor's title), severity by its kind (Error,
    // Warning, Change as a fix; Inform writes nothing), count (key 8) and page reference
    // (key 11) or page range (key 21). True when no error row was written. Without a
    // current interpreter nothing is written.
    virtual bool WriteReport(XAReportRecord& record);
};
