#pragma once
#include <cstddef>

#include "GStringPool.h"

// The English report texts (language "enUS"): chapter titles, labels, status texts,
// item-limit notes and summary words that every report writer reads by id.
const GStringPoolEntry* GetReportStringTable();
size_t GetReportStringTableSize();
// Registers the table with the string pool (adding it again changes nothing).
void AddReportStrings();

// Ids the report code asks for by name.
enum GrReportStringID : int32_t {
    kGrStrAtTime = 43037,
    kGrStrYes = 45040,
    kGrStrNo = 45041,
    kGrStrCertNotCertified = 45300,
    kGrStrCertNotPreflighted = 45301,
    kGrStrCertWithErrors = 45302,
    kGrStrCertSuccessful = 45303,
    kGrStrCertEditedOutside = 45304,
    kGrStrCertCorrupt = 45305,
    kGrStrCertNotPreflightable = 45306,
    kGrStrProfileMatch = 45360,
    kGrStrProfileStricter = 45361,
    kGrStrProfileNoMatch = 45362,
    kGrStrTooManyCritical = 45370,
    kGrStrTooManyFailures = 45371,
    kGrStrTooManyErrors = 45372,
    kGrStrTooManyWarnings = 45373,
    kGrStrTooManyFixes = 45374,
    kGrStrWordError = 46100,
    kGrStrWordErrors = 46101,
    kGrStrWordWarning = 46102,
    kGrStrWordWarnings = 46103,
    kGrStrWordFix = 46104,
    kGrStrWordFixes = 46105,
    kGrStrWordSignOff = 46106,
    kGrStrWordSignOffs = 46107,
    kGrStrWordFailure = 46108,
    kGrStrWordFailures = 46109,
    kGrStrWordNonCritical = 46110,
    kGrStrWordNonCriticals = 46111,
    kGrStrNoErrorsOrWarnings = 46112,
};
