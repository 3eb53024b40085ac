#pragma once
#include <cstdint>

class GODocument;
class GPrSessionInfo;
class GPrEditLogInfo;
class GPrEditLogDetails;

// Questions about the sessions of a certified document: how many there are, what one says
// about its preflight (status, certified profile and how it compares with profiles the
// caller names) and what one edit-log record changed. Sessions older than the newest ones
// are evaluated on a snapshot of the document as it was then, made in the library's
// temporary folder and removed afterwards.
//
// Errors (GDCException): 5005 the document is not certified, 8012 its certification data
// cannot be read, 5003 no session at the index, 5004 no edit-log record at the index; 2201
// when the record names no document.
class GPrSessionQueries {
public:
    static int32_t GetNumSessions(GODocument* document);
    // Fills kind, operator, system, times, status, comment, the preflight status, the
    // certified profile's texts and the statuses of the profile-status items.
    static void GetSessionInfo(GPrSessionInfo& info);
    static void GetEditLogInfo(GPrEditLogInfo& info);
    // Appends the rectangles that the record changed on the details' page.
    static void GetEditLogRectangles(GPrEditLogDetails& details);
};
