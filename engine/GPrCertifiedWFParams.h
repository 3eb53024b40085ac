#pragma once
#include <cstdint>
#include <memory>

#include "GString.h"

// What a run does to a document's certification data and what the save writes into its
// active session.
class GPrCertifiedWFParams {
public:
    enum CertifyMode : int32_t { kMakeCertified = 0, kLeaveUnchanged = 1, kMakeUncertified = 2 };
    enum HistoryAction : int32_t { kKeepHistory = 0, kDropHistory = 1 };

    virtual ~GPrCertifiedWFParams() = default;
    virtual std::unique_ptr<GPrCertifiedWFParams> Clone() const {
        return std::make_unique<GPrCertifiedWFParams>(*this);
    }

    void SetCertifyMode(int32_t mode) { fCertifyMode = mode; }
    int32_t GetCertifyMode() const { return fCertifyMode; }
    void SetStoreProfile(bool store) { fStoreProfile = store; }
    bool GetStoreProfile() const { return fStoreProfile; }
    void SetComment(const GString& comment) { fComment = comment; }
    GString GetComment() const { return fComment; }
    void SetFileMappingAction(int32_t action) { fHistoryAction = action; }
    int32_t GetFileMappingAction() const { return fHistoryAction; }

    // Leave the certification unchanged.
    void Reset() { *this = GPrCertifiedWFParams(); }
    // Make the document uncertified.
    void ResetToUncertify() {
        Reset();
        fCertifyMode = kMakeUncertified;
    }

private:
    int32_t fCertifyMode = kLeaveUnchanged;
    bool fStoreProfile = false;
    GString fComment;
    int32_t fHistoryAction = kKeepHistory;
};
