#pragma once
#include <cstdint>

// The error ids the engine raises as GDCException. The numbers are the contract with callers
// (a caller tests GetErrorID); the text of each is library message 10000000 + id.
enum GDCErrorID : int32_t {
    kDCErrorNoFontManager = 2002,            // the engine's font managers are not in place
    kDCErrorFacadeNotCreated = 2006,         // engine start cannot make the facade
    kDCErrorTemporaryFolderUnusable = 2008,  // neither the asked-for nor the default temporary folder
    kDCErrorNoXYZProfile = 2013,             // the XYZ ICC profile is missing
    kDCErrorNotAnICCProfile = 2014,          // a file given as ICC profile is none
    kDCErrorWrongICCColorSpace = 2015,       // an ICC profile of the wrong colour space
    kDCErrorFileMissing = 2018,              // a required file does not exist
    kDCErrorBadInput = 2201,                 // no document; not a profile or action list; an index
                                             // out of range; an unreadable or empty report
    kDCErrorIdArrayFull = 2204,              // the caller's id array is full
    kDCErrorBadRemoveKind = 2211,            // a kind of item to remove other than 1 and 2
    kDCErrorLanguageNotAvailable = 2213,
    kDCErrorNoCurrentConfiguration = 2215,
    kDCErrorConfigurationLocked = 2216,  // a setter while a run uses the configuration
    kDCErrorDocumentNotSaved = 2220,     // an annotated report of a document with unsaved changes
    kDCErrorReportNoPrivateDict = 3401,  // the report has no private dictionary
    kDCErrorReportNotCreated = 3402,
    kDCErrorNoReportDatabase = 3403,  // the findings cannot be taken from the file
    kDCErrorQueryNoError = 3404,      // report queries: the asked item does not exist ...
    kDCErrorQueryNoWarning = 3405,
    kDCErrorQueryNoFix = 3406,
    kDCErrorQueryNoFailure = 3407,
    kDCErrorQueryNotInitialised = 3409,  // ... no interpreter
    kDCErrorQueryNoCurrentFinding = 3410,
    kDCErrorQueryNeedsVersion2 = 3411,  // the option needs a report of version 2
    kDCErrorQueryNoSignOff = 3412,
    kDCErrorQueryNoNonCriticalFailure = 3413,
    kDCErrorNotAVariableSet = 3501,
    kDCErrorConfigurationInUse = 3601,  // another run is using the configuration
    kDCErrorPageRangeOutsideDocument = 3602,
    kDCErrorBadSessionIndex = 5003,
    kDCErrorBadEditLogIndex = 5004,
    kDCErrorNotCertified = 5005,
    kDCErrorBadCertificationData = 8012,  // no certified-document tool or an unknown session kind
    kDCErrorNotImplemented = 9999,
};
