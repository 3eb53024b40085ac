/*
 * Turns the end of each progress range into a report to the receiver and remembers a wish to abort
 * until ThrowIfAborted raises it. The engine's centre is kept in gEngineCenter beside the base
 * class's instance, and both are set together. The location query is one static shared by all
 * centres.
 */
#include "GPrProgressCenter.h"

#include "GException.h"

namespace {
GPrProgressCenter* gEngineCenter = nullptr;
GPrProgressCenter::LocationQuery& Query() {
    static GPrProgressCenter::LocationQuery query;
    return query;
}
}  // namespace

GPrProgressCenter::~GPrProgressCenter() {
    // Deleting a centre that has been replaced leaves its successor registered.
    if (gEngineCenter == this) gEngineCenter = nullptr;
}

void GPrProgressCenter::Stop() {
    UpdateStackOnStop();
    int32_t phase = fPhase;
    uint32_t page = 0, count = 0;
    // These two phases are refined by the visitors' location; other phases report page 0 of 0. A
    // pageIndex of 4 with a pageCount of 12 is reported as page 5 of 12.
    if (phase == kGPrPhaseProcessingPages || phase == kGPrPhaseProcessingDocument) {
        GPrVisitLocation where = Query() ? Query()() : GPrVisitLocation();
        if (!where.hasDocument) {
            phase = kGPrPhaseInitializing;
        } else if (!where.hasPage) {
            phase = kGPrPhaseProcessingDocument;
        } else {
            page = where.pageIndex + 1;
            count = where.pageCount;
        }
    }
    double fraction = GetTotalProgress();
    bool abort = fReceiver
                     ? fReceiver->Progress(fraction, static_cast<int32_t>(page), static_cast<int32_t>(count), phase)
                     : false;
    // A later report that returns false does not withdraw the request.
    if (abort) fAbort = true;
}

void GPrProgressCenter::Reset() {
    fPhase = kGPrPhaseIdle;
    fAbort = false;
}

void GPrProgressCenter::ThrowIfAborted() {
    if (!fAbort) return;
    // Cleared before the throw, so one request raises one exception.
    fAbort = false;
    throw GAbortException();
}

void GPrProgressCenter::SetProgressor(std::unique_ptr<GPrProgressor> progressor) {
    SetProgressor(static_cast<GProgressor*>(progressor.release()));
}

void GPrProgressCenter::SetProgressor(GProgressor* progressor) {
    // Null for a plain receiver, which Stop then skips.
    fReceiver = dynamic_cast<GPrProgressor*>(progressor);
    GProgressCenter::SetProgressor(progressor);
}

void GPrProgressCenter::SetLocationQuery(LocationQuery query) {
    Query() = std::move(query);
}

GPrProgressCenter* GPrProgressCenter::GetInstance() {
    return gEngineCenter;
}

void InstallProgressCenter() {
    SetProgressCenter(new GPrProgressCenter);
}

void RemoveProgressCenter() {
    gEngineCenter = nullptr;
    GProgressCenter::SetInstance(nullptr);
}

void SetProgressCenter(GPrProgressCenter* center) {
    GProgressCenter::SetInstance(center);
    gEngineCenter = center;
}

void ResetProgressCenter() {
    if (gEngineCenter) gEngineCenter->Reset();
}
