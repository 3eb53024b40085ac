/*
 * Keeps the logging position in three thread-local values, so that threads do not see each other's
 * position and no lock is needed.
 */
#include "GrLocation.h"

namespace {
thread_local GrReportDatabase* tDatabase = nullptr;
thread_local int32_t tContext = 0;
thread_local int32_t tSlice = -1;
}  // namespace

GrReportDatabase* GrLocation::GetCurrentRDB() {
    return tDatabase;
}
void GrLocation::SetCurrentRDB(GrReportDatabase* database) {
    tDatabase = database;
}
int32_t GrLocation::GetReportContext() {
    return tContext;
}
void GrLocation::SetReportContext(int32_t contextID) {
    tContext = contextID;
}
int32_t GrLocation::GetCurrentSliceID() {
    return tSlice;
}
void GrLocation::SetCurrentSliceID(int32_t sliceID) {
    tSlice = sliceID;
}

// The initialisers save the old position before the body overwrites it. The context restarts at 0,
// so one set outside does not carry over to findings logged within the scope.
GrLocation::Scope::Scope(GrReportDatabase* database, int32_t sliceID)
    : fPrevious(tDatabase), fPreviousContext(tContext), fPreviousSlice(tSlice) {
    tDatabase = database;
    tContext = 0;
    tSlice = sliceID;
}

GrLocation::Scope::~Scope() {
    tDatabase = fPrevious;
    tContext = fPreviousContext;
    tSlice = fPreviousSlice;
}
