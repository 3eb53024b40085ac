/*
 * Keeps the results of one preflight run: the setters take ownership and the Take methods give it
 * up, leaving null behind. The workflow record is a raw pointer, so replacing it or destroying the
 * description must go through DestroySealmarkWorkflowInfo.
 */
#include "GPrProcessInfo.h"

#include "GmProfileFile.h"
#include "GrRDBChain.h"
#include "GrSealmarkWorkflowInfo.h"

GPrProcessInfo::GPrProcessInfo() = default;

GPrProcessInfo::~GPrProcessInfo() {
    SetSealmarkWorkflowInfo(nullptr);
}

void GPrProcessInfo::SetRDBChain(std::unique_ptr<GrRDBChain> chain) {
    if (chain.get() != fChain.get())
        fChain = std::move(chain);
    else
        chain.release();  // the same chain: it stays held once
}

std::unique_ptr<GrRDBChain> GPrProcessInfo::TakeRDBChain() {
    return std::move(fChain);
}

void GPrProcessInfo::SetProfileCopy(std::unique_ptr<GmAcquiredProfile> profile) {
    // If profile already owns the held copy, release() keeps the parameter from deleting on return
    // what fProfileCopy still points to.
    if (profile.get() != fProfileCopy.get())
        fProfileCopy = std::move(profile);
    else
        profile.release();
}

std::unique_ptr<GmAcquiredProfile> GPrProcessInfo::TakeProfileCopy() {
    return std::move(fProfileCopy);
}

void GPrProcessInfo::SetSealmarkWorkflowInfo(GrSealmarkWorkflowInfo* info) {
    // Setting the held record again must not destroy it.
    if (info == fWorkflowInfo) return;
    if (fWorkflowInfo) DestroySealmarkWorkflowInfo(fWorkflowInfo);
    fWorkflowInfo = info;
}

GrSealmarkWorkflowInfo* GPrProcessInfo::TakeSealmarkWorkflowInfo() {
    GrSealmarkWorkflowInfo* info = fWorkflowInfo;
    fWorkflowInfo = nullptr;
    return info;
}
