#pragma once
#include <cstdint>

// The error ids the engine raises as GDCException. The numbers are the contract with callers
// (a caller tests GetErrorID); the text of each is library message 10000000 + id
// (GDCException::kMessageBase + id). Id 1 stands for an error without a text of its own.
enum GDCErrorID : int32_t {
    kDCErrorGeneric = 1,                     // the message of an error without a text of its own
    kDCErrorNoFontManager = 2002,            // the engine's font managers are not in place
    kDCErrorFacadeNotCreated = 2006,         // engine start cannot make the facade
    kDCErrorTemporaryFolderUnusable = 2008,  // neither the asked-for nor the default temporary folder
    kDCErrorNoCMapFolder = 2010,             // the resources have no "CMap" folder
    kDCErrorNoFontMetricsFolder = 2011,      // the resources have no "FontMetrics" folder
    kDCErrorNoXYZProfile = 2013,             // the XYZ ICC profile is missing
    kDCErrorNotAnICCProfile = 2014,          // a file given as ICC profile is none
    kDCErrorWrongICCColorSpace = 2015,       // an ICC profile of the wrong colour space
    kDCErrorFileMissing = 2018,              // a required file does not exist
    kDCErrorFolderMissing = 2020,            // a folder is relative or does not exist
    kDCErrorNoXMLFolder = 2022,              // the resources have no "xml" folder
    kDCErrorBadInput = 2201,                 // no document; not a profile or action list; an index
                                             // out of range; an unreadable or empty report
    kDCErrorIdArrayFull = 2204,              // the caller's id array is full
    kDCErrorBadRemoveKind = 2211,            // a kind of item to remove other than 1 and 2
    kDCErrorLanguageNotAvailable = 2213,
    kDCErrorNoCurrentConfiguration = 2215,
    kDCErrorConfigurationLocked = 2216,      // a setter while a run uses the configuration
    kDCErrorDocumentNotSaved = 2220,         // an annotated report of a document with unsaved changes
    kDCErrorActionListInvalid = 3201,        // not a valid action list
    kDCErrorProfileInvalid = 3204,           // not a correct profile
    kDCErrorActionListNotUnderstood = 3208,  // an action list of the profile is not fully understood
    kDCErrorReportNoPrivateDict = 3401,      // the report has no private dictionary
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
    kDCErrorNoVariableSet = 3502,       // variables are needed, but no variable set is given
    kDCErrorVariablesMissing = 3503,    // the variable set lacks variables that are needed
    kDCErrorVariableFailed = 3504,      // a needed variable cannot be evaluated
    kDCErrorVariableErrorsLast = 3600,  // 3501..3600: the variable errors (the missing ones travel along)
    kDCErrorConfigurationInUse = 3601,  // another run is using the configuration
    kDCErrorPageRangeOutsideDocument = 3602,
    kDCErrorNoActions = 3603,             // the visitor table is empty
    kDCErrorSyntax = 3604,                // the action lists and the profile together have syntax errors
    kDCErrorNothingToRun = 3605,          // neither a valid profile nor an action list
    kDCErrorProfileNotSupported = 3606,   // a profile version that cannot be run
    kDCErrorUserInterruption = 3607,      // the run was aborted (logged, never raised)
    kDCErrorFontFolderMissing = 3608,     // a font folder of the configuration does not exist
    kDCErrorColorSettingsInvalid = 3609,  // the colour configuration is invalid
    kDCErrorBadSessionIndex = 5003,
    kDCErrorBadEditLogIndex = 5004,
    kDCErrorNotCertified = 5005,
    kDCErrorBadCertificationData = 8012,  // no certified-document tool or an unknown session kind
    kDCErrorNotImplemented = 9999,
};
