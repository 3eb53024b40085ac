#include "GrAnnotatedReportGenerator.h"

#include "GADocSaveParams.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVConvertColorVisitors.h"
#include "GOVImageResolution.h"
#include "GOVPagePositionVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GProgress.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GrAnnotatedPageSizeVisitors.h"
#include "GrAnnotatedReportItems.h"
#include "GrAnnotatedReportRecord.h"
#include "GrAnnotatedReportRemoval.h"
#include "GrAnnotatedReportSettings.h"
#include "GrAnnotatedReportSummary.h"
#include "GrHighlightAnnotationBuilder.h"
#include "GrHighlightLayerWriter.h"
#include "GrReportActionBuilder.h"
#include "GrReportBookmarkWriter.h"
#include "GrReportActiveContent.h"
#include "GrReportPDFData.h"

namespace ARS = GrAnnotatedReportSupport;

namespace {
GString PasswordText(const GBuffer& password) {
    return GString(password.Str());
}

// The restrictions of a protected report by its Security setting: only low-resolution
// printing, or no changes.
GADocEncryptionParams EncryptionFor(int32_t security) {
    if (security == GrAnnotatedReportSettings::kEditingNotAllowed)
        return GADocEncryptionParams(GADocEncryptionParams::kAES256, GADocEncryptionParams::kChangesNone,
                                     GADocEncryptionParams::kPrintFull, true, true);
    return GADocEncryptionParams(GADocEncryptionParams::kAES256, GADocEncryptionParams::kChangesAll,
                                 GADocEncryptionParams::kPrintLowRes, true, true);
}
}  // namespace

GrAnnotatedReportGenerator::GrAnnotatedReportGenerator(GrRDBChain* chain, const GADoc& document,
                                                       const GPathName& outputPath,
                                                       std::unique_ptr<GrAnnotatedReportSettings> settings,
                                                       bool skipSave)
    : GrReportGenerator(chain),
      fDocument(document),
      fOutputPath(outputPath),
      fSkipSave(skipSave),
      fSettings(std::move(settings)) {
    fSettings->GetAnnotatedReportPassword(fReportPassword);
    fSettings->ApplyAnnotatedItemLimits(GetLimitedReportDatabase());
}

GrAnnotatedReportGenerator::~GrAnnotatedReportGenerator() {
    // The settings file is only read: the defaults that loading filled in stay in memory.
    // A job must not rewrite a settings file it was handed (it may be the program's own,
    // shared by every job); a tool that means to store the settings flushes them itself.
    try {
        Discard();
    } catch (...) {
        // Nothing may leave a destructor; a copy that cannot be closed stays behind.
    }
}

bool GrAnnotatedReportGenerator::NeedsSecurityChange() const {
    return !fReportPassword.IsEmpty() && fSettings->GetAnnotatedChangeSecurity();
}

bool GrAnnotatedReportGenerator::OpenCopy() {
    if (fCopy) return true;
    if (fOpenStatus == kResultCopyFailed) return false;
    try {
        const GPathName source = fDocument.GetPathName();
        // The report never replaces the document it is made from.
        if (source.IsEmpty() || fOutputPath.IsEmpty() || GFileSystemBase::NameIsFile(fOutputPath, source))
            throw GException(kGErrBadArgument);
        GFileSystemBase::CopyAndRenameFile(source, fOutputPath, 1);
        std::filesystem::permissions(fOutputPath.Path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        fCopy = std::make_unique<GODocument>(fOutputPath);
        return true;
    } catch (const GException&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
    fCopy.reset();
    fOpenStatus = kResultCopyFailed;
    return false;
}

bool GrAnnotatedReportGenerator::LacksAccess() const {
    const uint32_t permissions = fCopy->GetGADoc().GetPermissions();
    if (permissions & kGAPermFullAccess) return false;
    return NeedsSecurityChange() || !(permissions & kGAPermPrint) || !(permissions & kGAPermModify);
}

bool GrAnnotatedReportGenerator::NeedsDocumentPassword() {
    if (!OpenCopy()) return false;
    return LacksAccess();
}

void GrAnnotatedReportGenerator::GetReportDocument(GADoc& doc) const {
    doc = fCopy ? fCopy->GetGADoc() : GADoc();
}

std::unique_ptr<GODocument> GrAnnotatedReportGenerator::TakeReportDocument() {
    return std::move(fCopy);
}

int32_t GrAnnotatedReportGenerator::OpenAndProtect() {
    if (!OpenCopy()) return kResultCopyFailed;
    if (LacksAccess()) {
        fCopy->Authorize(PasswordText(fDocumentPassword));
        if (LacksAccess()) return kResultPasswordInsufficient;
    }
    if (fSettings->GetAnnotatedViewingOnly()) return kResultOK;
    if (NeedsSecurityChange()) return SaveCopy(true);
    const GADoc doc = fCopy->GetGADoc();
    if (ARS::IsSealmarkCertified(doc)) {
        if (doc.GetFileUpdateSizes().size() != 1 &&
            fSettings->GetAnnotatedCertifiedReportSave() == GrAnnotatedReportSettings::kCertifiedFullSave)
            return SaveCopy(true);
        return kResultOK;
    }
    return fSkipSave ? kResultOK : SaveCopy(true);
}

void GrAnnotatedReportGenerator::MarkCopy() {
    const GADoc doc = fCopy->GetGADoc();
    ARS::SetAnnotatedReportVersion(doc);
    if (NeedsSecurityChange()) ARS::SetReportSecurity(doc, fSettings->GetAnnotatedSecurity());
    if (!fSettings->GetAnnotatedViewingOnly()) {
        ARS::StoreRestoreKeys(doc);
        fEditDocumentLength = GFileSystemBase::GetFileSize(fCopy->GetPathName());
    }
    fCopy->SetPageMode(GODocument::kUseOutlines);
    try {
        SaveReportDatabasesToPDF(doc, GetChain());
    } catch (const GException&) {
        // The report stands without the findings stored in it.
    }
}

int32_t GrAnnotatedReportGenerator::Prepare() {
    int32_t result = kResultOK;
    {
        GProgress open(0.5);
        result = OpenAndProtect();
    }
    if (result != kResultOK) return result;
    GProgress mark(0.5);
    // The report is for viewing: nothing of the document runs, loads or sends anything when
    // it is opened. (A copy that keeps the document's bytes for a later restore keeps them
    // below its own update, where a viewer does not reach them.) A copy whose active content
    // cannot be taken out is no report.
    try {
        ARS::RemoveActiveContent(fCopy->GetGADoc());
    } catch (const std::exception&) {
        return kResultNotGenerated;
    }
    MarkCopy();
    return kResultOK;
}

void GrAnnotatedReportGenerator::Generate() {
    {
        GProgress prepare(0.15);
        fResult = Prepare();
    }
    if (fResult == kResultOK) {
        GProgress write(0.8);
        try {
            GrReportGenerator::Generate();
        } catch (...) {
            // A half-made report (writing failed or was aborted) is no report: it goes,
            // and the caller learns why from the exception.
            fResult = kResultNotGenerated;
            Discard();
            throw;
        }
    }
    GProgress discard(0.05);
    Discard();
}

void GrAnnotatedReportGenerator::Discard() {
    if (fResult == kResultOK || !fCopy) return;
    fCopy.reset();
    GFileSystemBase::TryToRemoveFile(fOutputPath);
}

int32_t GrAnnotatedReportGenerator::SaveCopy(bool reauthorize) {
    try {
        GADocSaveParams params(GADocSaveParams::kSaveFull, fCopy->GetPathName());
        params.SetAllowOverwriteInput(true);
        const bool protect = NeedsSecurityChange();
        if (protect) {
            params.SetNewEncryptionParams(EncryptionFor(fSettings->GetAnnotatedSecurity()));
            params.SetNewOwnerPassword(PasswordText(fReportPassword));
        }
        {
            // The save finishes on its own: the certification workflow asks nobody.
            GcwNoUserInteraction unattended;
            fCopy->Save(params);
        }
        if (protect) fDocumentPassword = fReportPassword;
        // The copy is read again from the saved file, so that what follows works on the
        // document as saved (with its new encryption) and with the access the password gives.
        if (reauthorize) {
            const GPathName path = fCopy->GetPathName();
            fCopy.reset();
            fCopy = std::make_unique<GODocument>(path, PasswordText(fDocumentPassword));
        }
        return kResultOK;
    } catch (const GException&) {
        return kResultSaveFailed;
    }
}

void GrAnnotatedReportGenerator::WriteReport() {
    const bool viewingOnly = fSettings->GetAnnotatedViewingOnly();
    {
        GProgress sort(0.05);
        SortItems();
    }
    {
        GProgress history(0.05);
        GADoc doc = fCopy->GetGADoc();
        if (ARS::IsSealmarkCertified(doc)) {
            if (!viewingOnly && !fSettings->GetAnnotatedPreventArchiveCertifiedWFHistory())
                ARS::ArchiveSealmarkHistory(fCopy.get());
            GcwCertifyWorkflowInterface::GetInstance().PrepareCertifiedEdit(doc);
        }
    }
    {
        GProgress content(0.85);
        GODocument processed(fDocument, false);
        WriteRelativeFileInfoToPDF(fCopy->GetGADoc(), processed, GPathName());
        GrAnnotatedReportItems items(&processed, GetDatabase(), GetSortedItems());
        GrHighlightAnnotationBuilder highlights(fCopy.get(), &items, fSettings->GetAnnotatedTransparencyColor());
        GrHighlightLayerWriter layers(fCopy.get(), &highlights);
        GrReportActionBuilder actions(fCopy.get(), &layers);
        GrReportBookmarkWriter bookmarks(fCopy.get(), items.GetItems(), &actions);
        {
            GProgress start(0.05);
            bookmarks.KeepDocumentBookmarks();
            bookmarks.AddStopHighlightingBookmark();
            if (fSettings->GetAnnotatedMustAddURI()) {
                GString title;
                GBuffer link;
                fSettings->GetAnnotatedURI(link);
                fSettings->GetAnnotatedURIDescription(title);
                // A bookmark that leads nowhere is left out.
                if (!link.IsEmpty()) bookmarks.AddWebSiteBookmark(title, link);
            }
        }
        {
            GProgress layerProgress(0.7);
            layers.WriteItemLayers();
        }
        {
            GProgress view(0.25);
            bookmarks.WriteBookmarkView(fSettings->GetAnnotatedBookmarksView() ==
                                        GrAnnotatedReportSettings::kPagesView);
        }
        if (viewingOnly) {
            GProgress pages(0);
            ApplyViewingOnlyPageChanges();
        }
        if (fSettings->GetAnnotatedAddSummaryAnnotation())
            ARS::AddSummaryAnnotation(*fCopy, *fSettings, items, GetProfile(), fDocument);
        WriteReportingApplicationToPDF(fCopy->GetGADoc(), items.GetExtendedEngineFlavor());
    }
    GProgress save(0.05);
    if (viewingOnly) {
        fResult = SaveCopy(false);
    } else if (fCopy->GetGADoc().IsEncrypted()) {
        // An encrypted copy (a protected report, or a protected document) cannot get an
        // update section of its own: it is saved whole with its encryption, and its record
        // does not claim that its first bytes are the document it was made from.
        ARS::GetAnnotatedReportDict(fCopy->GetGADoc()).Remove("EditDocumentLength");
        fEditDocumentLength = -1;
        fResult = SaveCopy(false);
    } else {
        ARS::SaveWithStamp(fCopy->GetGADoc(), fEditDocumentLength);
    }
}

void GrAnnotatedReportGenerator::ApplyViewingOnlyPageChanges() {
    const bool resample = fSettings->GetAnnotatedMustResample();
    const bool toRGB = fSettings->GetAnnotatedMustConvertToRGB();
    const bool scale = fSettings->GetAnnotatedMustScaleLargePages();
    if (!resample && !toRGB && !scale) return;
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    if (scale) ARS::AppendPageSizeVisitors(table, GOPage::kCropBox, fSettings->GetAnnotatedMaximumPageSize());
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    if (resample) {
        const double threshold = fSettings->GetAnnotatedThresholdEnabled() ? fSettings->GetAnnotatedThreshold() : 0;
        table.Append(new GOVChangeImageResolution(fSettings->GetAnnotatedResampleMethod(),
                                                  fSettings->GetAnnotatedNewDPI(), true, threshold));
    }
    if (toRGB) table.Append(new GOVChangeConvertColor(GOColorSpaceResource::eDeviceRGB));
    if (fSettings->GetAnnotatedMustApplyPageScalingFactor()) table.Append(new GOVRemoveScalingFactor(true));
    GOVActor::GetInstance()->Act(table, *fCopy, GOVScope());
}
