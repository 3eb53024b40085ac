#pragma once
#include <memory>

#include "GNonCopyable.h"
#include "GPathName.h"
#include "GRange.h"

class GODocument;
class GmAcquiredProfile;
class GrRDBChain;
struct GrSealmarkWorkflowInfo;

// The parameters and results of one preflight run (GPrInterface::Process): the opened
// document and the pages to preflight (empty: all) go in; the findings database, the copy
// of the profile that ran and the certification workflow record come out. The caller owns
// the description; the description owns the three results until they are taken.
class GPrProcessInfo : GNonCopyable {
public:
    GPrProcessInfo();
    virtual ~GPrProcessInfo();

    void SetDocument(GODocument* document) { fDocument = document; }
    GODocument* GetDocument() const { return fDocument; }
    void SetPageRange(const GRange& pages) { fPageRange = pages; }
    const GRange& GetPageRange() const { return fPageRange; }

    // Takes the chain over; a different chain held before is deleted.
    void SetRDBChain(std::unique_ptr<GrRDBChain> chain);
    // The chain, handed over (the description keeps nothing).
    std::unique_ptr<GrRDBChain> TakeRDBChain();
    GrRDBChain* GetRDBChain() const { return fChain.get(); }

    // Whether the run hands out the copy of its profile (on unless turned off): a caller
    // that never takes the copy turns it off, and the run copies nothing for it.
    void SetWantsProfileCopy(bool wants) { fWantsProfileCopy = wants; }
    bool WantsProfileCopy() const { return fWantsProfileCopy; }
    void SetProfileCopy(std::unique_ptr<GmAcquiredProfile> profile);
    std::unique_ptr<GmAcquiredProfile> TakeProfileCopy();
    GmAcquiredProfile* GetProfileCopy() const { return fProfileCopy.get(); }

    // Takes the record over (null deletes the one held).
    void SetSealmarkWorkflowInfo(GrSealmarkWorkflowInfo* info);
    GrSealmarkWorkflowInfo* TakeSealmarkWorkflowInfo();
    GrSealmarkWorkflowInfo* GetSealmarkWorkflowInfo() const { return fWorkflowInfo; }

    void SetExternalXMLFile(const GPathName& file) { fExternalXML = file; }
    const GPathName& GetExternalXMLFile() const { return fExternalXML; }

private:
    GODocument* fDocument = nullptr;
    GRange fPageRange;
    std::unique_ptr<GrRDBChain> fChain;
    std::unique_ptr<GmAcquiredProfile> fProfileCopy;
    bool fWantsProfileCopy = true;
    GrSealmarkWorkflowInfo* fWorkflowInfo = nullptr;
    GPathName fExternalXML;
};
