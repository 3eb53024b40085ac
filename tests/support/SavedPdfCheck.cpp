/*
 * Saves a document, then opens the written file as a new one.
 */
#include "SavedPdfCheck.h"

#include "GADocSaveParams.h"
#include "ProcessSupport.h"

GADoc SaveAndOpenAgain(const GADoc& doc, const std::filesystem::path& path, long saveMode) {
    doc.Save(GADocSaveParams(saveMode, GPathName(path)));
    return GADoc(GPathName(path));
}
