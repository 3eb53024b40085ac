#pragma once
#include <cstdint>
#include <memory>

#include "GOVFamilies.h"

class GmProfile;
class GODocument;
class XAReportRecord;

// The certified-document check (action 2105): run over a document, it reports when the
// document is not certified, when the profile it was certified with differs from the profile
// saved in the check, when its last preflight does not meet the check's demand, and when
// its history holds an entry of status 3.
//
// Findings, by flag and record configuration: 2 not certified (second), 4 the certified
// profile differs from the saved one (third), 8 the last preflight found errors, with
// "preflight selected" (fourth), 16 the last preflight found errors or nothing preflighted
// (fifth), 32 some history entry has status 3 (sixth), 64 the entry before the last has
// status 3 (seventh). The first configuration (category 14) is never logged by a run; older
// findings name it by flag 1.
class GsmCheckDocCertified : public GOVDefaultCheck {
public:
    static constexpr long kActionID = 2105;
    // The value kind of the saved profile in the attributes.
    static constexpr int32_t kProfileValueKind = 1026;

    GsmCheckDocCertified();
    GsmCheckDocCertified(const GsmCheckDocCertified& other);
    ~GsmCheckDocCertified() override;
    GOVisitorBase* CreateClone() const override { return new GsmCheckDocCertified(*this); }
    RunKind GetRunKind() const override { return kWholeDocument; }

    bool GetProfileCheckOn() const { return fProfileCheckOn; }
    void SetProfileCheckOn(bool on) { fProfileCheckOn = on; }
    bool GetPreflightCheckOn() const { return fPreflightCheckOn; }
    void SetPreflightCheckOn(bool on) { fPreflightCheckOn = on; }
    bool GetPreflightSelected() const { return fPreflightSelected; }
    void SetPreflightSelected(bool on) { fPreflightSelected = on; }
    bool GetHistoryStatusCheckOn() const { return fHistoryStatusCheckOn; }
    void SetHistoryStatusCheckOn(bool on) { fHistoryStatusCheckOn = on; }
    int32_t GetHistoryStatusIndex() const { return fHistoryStatusIndex; }
    void SetHistoryStatusIndex(int32_t index) { fHistoryStatusIndex = index; }
    // The saved profile (shared with clones of the check); null for none.
    const std::shared_ptr<GmProfile>& GetSavedProfile() const { return fSavedProfile; }
    void SetSavedProfile(std::shared_ptr<GmProfile> profile);

    // The flags a run over the document sets (0: nothing to report).
    int32_t Evaluate(GODocument& document) const;

    void LogConfiguration() override;
    void Visit(GODocument& document) override;
    void ReinitializeAttributes() override;
    void UpdateSelf() override;
    bool WriteReport(XAReportRecord& record) override;

protected:
    void InitializeAttributes() override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    // Hands every attribute with its field's value to `store` (AddAttribute or PutAttribute).
    void StoreAttributes(void (GOVisitorBase::*store)(const GName&, const GValue&));
    void PutAttributes();

    bool fProfileCheckOn = true;
    bool fPreflightCheckOn = true;
    bool fPreflightSelected = false;
    bool fHasOldProfile = false;
    bool fHistoryStatusCheckOn = false;
    std::shared_ptr<GmProfile> fSavedProfile;
    int32_t fHistoryStatusIndex = 0;
};

// The certification module's texts of the check (title, description, report rows and
// contexts); registered by the module's start.
void RegisterCheckDocCertifiedStrings();
// Registers the check with the action registry for as long as the returned registrar
// lives; the registration sets the counter of saved profiles back to 0.
class GOActionRegistrar;
std::unique_ptr<GOActionRegistrar> CreateCheckDocCertifiedRegistrar();
