#pragma once
#include <cstdint>

// Action ids and message ids of the visitors of external content: streams with external data,
// reference XObjects, file specifications and PostScript. Message ids are the action id times
// 1000 plus n (the findings) and plus 100 (the title).
enum GOVExternalContentActionIDs : long {
    kGOVActionCheckExternalStreams = 4319,
    kGOVActionCheckReferenceXObjects = 4389,
    kGOVActionCheckFileSpecs = 4403,
    kGOVActionChangeRemoveFormPostScript = 4404,
    kGOVActionCheckFileSpecKeys = 4753,
    kGOVActionRemovePSX = 4995,
    kGOVActionChangeRemoveExternalStreams = 4996,
};

enum GOVExternalContentStringIDs : int32_t {
    kStrExternalStream = 4319001,
    kStrTitleCheckExternalStreams = 4319100,
    kStrReferenceXObject = 4389001,
    kStrTitleCheckReferenceXObjects = 4389100,
    kStrFileSpecEmbeds = 4403001,
    kStrFileSpecExternal = 4403002,
    kStrFileSpecExternalOutsideReference = 4403003,
    kStrTitleCheckFileSpecs = 4403100,
    kStrFormPostScriptRemoved = 4404001,
    kStrTitleChangeRemoveFormPostScript = 4404100,
    kStrFileSpecKeysMissing = 4753001,
    kStrFileSpecRelationshipMissing = 4753002,
    kStrEmbeddedFileNotPDFA = 4753003,
    kStrTitleCheckFileSpecKeys = 4753100,
    kStrPostScriptXObjectRemoved = 4995001,
    kStrInlinePostScriptRemoved = 4995002,
    kStrTitleRemovePSX = 4995100,
    kStrExternalDataDropped = 4996001,
    kStrExternalImageUseRemoved = 4996002,
    kStrExternalStreamNotMended = 4996003,
    kStrTitleChangeRemoveExternalStreams = 4996100,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterExternalContentActions();
void GOVRegisterExternalContentStrings();
