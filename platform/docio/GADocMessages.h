#pragma once
#include <cstdint>

#include "GADoc.h"
#include "GSignals.h"

// Messages about low-level documents, sent through the process-wide signals of their
// numbers (GSignalBase::GetSignal(id)); the data pointer points to the message object.
// Observers must not close the document from inside a message.
struct GADocMessage {
    enum : int32_t {
        kWillSave = 704,   // GADocWillSaveMessage, before the file is written
        kDidSave = 706,    // GADocDidSaveMessage, after the file is written or the save failed
        kGoingAway = 707,  // GADocGoingAwayMessage, before a document is closed
    };
};

struct GADocWillSaveMessage {
    GADoc doc;
    GPathName path;
};

struct GADocDidSaveMessage {
    GADoc doc;
    GPathName path;
    int32_t status;  // 0 when saved, otherwise the error id
};

struct GADocGoingAwayMessage {
    GADoc doc;
};
