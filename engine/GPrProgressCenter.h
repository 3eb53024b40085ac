#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "GPrProgressor.h"
#include "GProgress.h"

// Where the engine's visitors are: whether a document is being visited and which page.
struct GPrVisitLocation {
    bool hasDocument = false;
    bool hasPage = false;
    uint32_t pageIndex = 0;  // 0-based
    uint32_t pageCount = 0;
};

// The engine's progress centre: the base framework's centre plus the engine's phase, a
// receiver to which every range end is reported, and an abort flag that the receiver sets
// and the engine's libraries turn into GAbortException (ThrowIfAborted).
class GPrProgressCenter : public GDefaultProgressCenter {
public:
    GPrProgressCenter() = default;
    ~GPrProgressCenter() override;

    void Stop() override;
    // Phase idle, abort flag cleared; the range stack is not touched.
    void Reset() override;
    void ThrowIfAborted() override;
    // The receiver; the base centre owns it.
    void SetProgressor(std::unique_ptr<GPrProgressor> progressor);
    // A plain receiver; it reports range ends only when it is a GPrProgressor.
    void SetProgressor(GProgressor* progressor) override;

    int32_t GetPhase() const { return fPhase; }
    void SetPhase(int32_t phase) { fPhase = phase; }
    bool IsAbortRequested() const { return fAbort; }
    GPrProgressor* GetPrProgressor() const { return fReceiver; }

    // How the centre learns which page is being visited (installed by the run; none: no
    // document is being visited).
    using LocationQuery = std::function<GPrVisitLocation()>;
    static void SetLocationQuery(LocationQuery query);

    // The engine's centre, or null outside an engine start.
    static GPrProgressCenter* GetInstance();

private:
    friend void SetProgressCenter(GPrProgressCenter*);
    int32_t fPhase = kGPrPhaseIdle;
    bool fAbort = false;
    GPrProgressor* fReceiver = nullptr;
};

// A new GPrProgressCenter becomes the process's and the engine's centre.
void InstallProgressCenter();
// The process's and the engine's centre are set to none.
void RemoveProgressCenter();
// A given centre (owned by the process from now on) becomes the process's and the engine's.
void SetProgressCenter(GPrProgressCenter* center);
// Resets the engine's centre when there is one.
void ResetProgressCenter();

// Resets the engine's progress centre (ResetProgressCenter) when it goes, whether the work
// it guards ended normally or by an exception: the phase is idle again afterwards.
class GPrProgressResetGuard {
public:
    GPrProgressResetGuard() = default;
    ~GPrProgressResetGuard() { ResetProgressCenter(); }
    GPrProgressResetGuard(const GPrProgressResetGuard&) = delete;
    GPrProgressResetGuard& operator=(const GPrProgressResetGuard&) = delete;
};
