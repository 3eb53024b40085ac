// The document chapter (the run, the document's properties, security and compression) and
// the Sealmark workflow chapter (certification of the incoming and outgoing document) of
// the PDF report. Both are label/value tables without a table header.
#include <initializer_list>

#include "GStringPool.h"
#include "GmProfile.h"
#include "GrPDFReportChapterSupport.h"
#include "GrPDFReportGenerator.h"
#include "GrPDFReportLayoutSettings.h"
#include "GrReportItem.h"
#include "GrReportNumbers.h"
#include "GrReportPDFData.h"
#include "GrSealmarkWorkflowInfo.h"
#include "GrStringSupport.h"
#include "GrValueFileInfo.h"
#include "GrValueSupport.h"
#include "GsmPreflightData.h"

namespace {

// A date text the date reader accepts as "UTC: <utc> [ <as written> ]"; any other text as
// it stands, "-" when empty.
GString ReportDate(const GString& date) {
    // The same text is read twice: the UTC form doubles as the test of whether the reader accepts
    // it, the second form is the date as written. A rejected text and an empty one both give an
    // empty utc.
    const GString utc = GrStringSupport::GetHumanReadableDateTime(date, true);
    if (utc.IsEmpty()) return GrChapterOrDash(date);
    return GrChapterText(45239).SubstituteParams(utc, GrStringSupport::GetHumanReadableDateTime(date, false));
}

// The text of a code from 0 on: the string id of the code's place in ids, otherId for any
// other code.
GString CodeText(int32_t code, std::initializer_list<int32_t> ids, int32_t otherId) {
    // The sign test comes first because a negative code cast to size_t would wrap to a huge value.
    // With six ids, code 5 picks the last one, while 6 and -1 both give otherId.
    const bool known = code >= 0 && static_cast<size_t>(code) < ids.size();
    return GrChapterText(known ? ids.begin()[code] : otherId);
}

// The text of a certification status of the processed document.
GString SealmarkStatusText(int32_t status) {
    // The place in the list is the status, so entries must not be reordered or dropped: 0 gives
    // 45300, 1 gives 45306, 4 and 5 share 45303, 7 gives 45305, and 8 or -1 falls back to 45049.
    return CodeText(status, {45300, 45306, 45301, 45302, 45303, 45303, 45304, 45305}, 45049);
}

// The encryption of the file information (0 none, 1 another handler, 2 40-bit RC4, 3 128-bit
// RC4, 4 128-bit RC4 with crypt filters, 5 AES) as the report names it.
GString EncryptionText(int32_t type) {
    // The ids skip 45250 because it is the fallback: type 1 gives 45249, type 2 gives 45251, and
    // type 6 gives 45250.
    return CodeText(type, {45248, 45249, 45251, 45252, 45253, 45254}, 45250);
}

// What the document's permission entry allows, in the report's permission rows. The entry
// holds the bits of the standard security handler (-1, every bit, when not encrypted); the
// 40-bit handler has no separate bits for form filling, accessibility, assembly and
// high-resolution printing: its annotation, copy, change and print bits stand for them.
struct Permissions {
    bool copy, accessibility, annotations, fillIn, assembly, modify, print, printHigh;

    Permissions(int32_t p, bool revision2) {
        // Bits count from 1, so bit(3) tests the value 4. The unsigned cast keeps the mask well
        // defined for negative entries. For p = -44 the low byte is 0xD4: bits 3 and 5 are set, 4
        // and 6 are clear, so printing and copying are allowed, changes and annotations are not.
        const auto bit = [p](int n) { return (static_cast<uint32_t>(p) & (1u << (n - 1))) != 0; };
        copy = bit(5);
        annotations = bit(6);
        modify = bit(4);
        print = bit(3);
        // From here on the values read copy, annotations, modify and print, so those four must be
        // assigned first. For the 40-bit handler, bits 9 to 12 are never consulted.
        accessibility = revision2 ? copy : bit(10);
        fillIn = revision2 ? annotations : bit(9);
        assembly = revision2 ? modify : bit(11);
        // High-resolution printing implies printing: with bit 12 set but bit 3 clear it stays
        // false. The printing row relies on this.
        printHigh = print && (revision2 || bit(12));
    }
};

GString Allowed(bool allowed) {
    return GrChapterText(allowed ? 45280 : 45281);
}

}  // namespace

// Rows are drawn in statement order as the cursor moves down the page. The run section always
// appears; properties and security need the file information, compression needs its own item, and
// each is left out with its heading when that is absent. Unlike the workflow chapter, this method
// neither sets fCurrentChapter nor calls BeginChapter.
void GrPDFReportGenerator::WriteDocumentChapter() {
    // Numbers, also those of the findings' own text forms, with a decimal point.
    GrCNumericLocaleScope cLocale;
    const Columns& columns = GetChapterColumns(kChapterDocument);
    const auto row = [&](int32_t label, const GString& value) {
        WriteLabelValueRow(GrChapterText(label), value, columns, 0);
    };
    const auto subHeading = [&](int32_t id) { WriteLine(GrChapterText(id), *fTableHeaderBuilder); };

    subHeading(45260);
    if (fProcessedDocument.IsValid()) {
        GsmPreflightData* data = GsmPreflightDataMgr::GetInstance().GetPreflightData(fProcessedDocument);
        // Without a certificate profile the row is left out altogether rather than shown with a
        // dash.
        if (data && data->GetCertificateProfile()) row(45267, SealmarkStatusText(data->GetCertificationStatus()));
    }
    if (GmProfile* profile = GetProfile()) {
        row(45261, GrChapterOrDash(profile->GetName()));
        const GString author = profile->GetAuthor();
        if (!author.IsEmpty()) row(45262, author);
        // Author and company share the label 45262, which goes to whichever row comes first. With
        // no author the company row carries it, showing "-" if the company is empty too; after an
        // author row the company gets 45049.
        WriteLabelValueRow(author.IsEmpty() ? GrChapterText(45262) : GrChapterText(45049),
                           GrChapterOrDash(profile->GetCompany()), columns, 0);
    }
    if (fPageRangeItem) {
        int32_t validity = 0;
        const GrValue* range = fPageRangeItem->GetValue(GName("PageRange"), 0, validity);
        if (range && validity == 1) row(45263, GrValueSupport::ToString(*range, -1, -1));
    }
    // Both names fill the pattern text, a single one stands alone, and with neither the string
    // stays empty and the row shows a dash.
    GString preflightedBy;
    if (!fHostAppName.IsEmpty() && !fEngineFlavor.IsEmpty())
        preflightedBy = GrChapterText(45265).SubstituteParams(fHostAppName, fEngineFlavor);
    else
        preflightedBy = fHostAppName.IsEmpty() ? fEngineFlavor : fHostAppName;
    row(45264, GrChapterOrDash(preflightedBy));
    GString application;
    GetApplicationNameAndVersion(application);
    row(45266, application);
    row(45268, ReportDate(GString(fPreflightDate.Str())));
    SkipBodyGap();

    // Stays null when the item is absent, its value is missing or the validity is not 1;
    // everything up to the compression section is then skipped.
    const GrValueFileInfo* info = nullptr;
    if (fFileInfoItem) {
        int32_t validity = 0;
        const GrValue* value = fFileInfoItem->GetValue(GName("FileInfo"), 0, validity);
        if (value && validity == 1) info = value->GetFileInfo();
    }
    if (info) {
        subHeading(45221);
        row(45222, fDocumentPath.GetLeaf());
        row(45255, GrReportNumbers::Integer(info->fNumPages));
        row(45223, GrReportNumbers::Integer(info->fMajor) + GString(".") + GrReportNumbers::Integer(info->fMinor));
        row(45224, ReportDate(info->fCreationDate));
        row(45225, ReportDate(info->fModDate));
        row(45226, GrChapterOrDash(info->fProducer));
        row(45227, GrChapterOrDash(info->fCreator));
        row(45228, GrChapterOrDash(info->fAuthor));
        row(45229, GrChapterOrDash(info->fTitle));
        row(45230, GrChapterOrDash(info->fSubject));
        row(45231, GrChapterOrDash(info->fKeywords));
        SkipBodyGap();

        // Trapped: 2 true, 3 false, else unknown. Page shares: 0 none, 1 all, 2 some pages.
        const int32_t trapped = info->fTrapped == 2 ? 2 : info->fTrapped == 3 ? 0 : 1;
        row(45232, GrStringSupport::TriStateToString(trapped, GrChapterText(45040), GrChapterText(45041),
                                                     GrChapterText(45240)));
        // Swaps 1 and 2 to match the order used for trapped above: all becomes 2, none stays 0,
        // and some becomes 1, as does any unexpected state such as 5.
        const auto share = [](int32_t state) { return state == 1 ? 2 : state == 0 ? 0 : 1; };
        row(45233, GrStringSupport::TriStateToString(share(info->fTrappingInfoState), GrChapterText(45241),
                                                     GrChapterText(45041), GrChapterText(45242)));
        row(45234, GrStringSupport::BoolToYesNo(info->fWasRepairedOnOpen));
        row(45235, GrStringSupport::BoolToYesNo(info->fIsLinearized));
        row(45236, GrStringSupport::TriStateToString(share(info->fContainsThumbnails), GrChapterText(45040),
                                                     GrChapterText(45041), GrChapterText(45245)));
        row(45237, GrChapterText(info->fBinding == 2 ? 45244 : 45243));
        row(45238, GrStringSupport::BoolToYesNo(info->fContainsJobTicket));
        SkipBodyGap();

        subHeading(45246);
        row(45247, EncryptionText(info->fEncryptionType));
        // Only type 2, 40-bit RC4, uses the shared bits. An unencrypted document's -1 sets every
        // bit, so all rows read as allowed.
        const Permissions allowed(info->fPermissions, info->fEncryptionType == 2);
        row(45285, Allowed(allowed.copy));
        row(45284, Allowed(allowed.accessibility));
        row(45286, Allowed(allowed.annotations));
        row(45287, Allowed(allowed.annotations));
        row(45288, Allowed(allowed.fillIn));
        row(45289, Allowed(allowed.assembly));
        row(45290, Allowed(allowed.modify));
        // The stronger right is tested first. Bit 3 without bit 12 on a 128-bit document gives
        // 45282; no printing gives 45281, the same text as Allowed(false).
        row(45291, GrChapterText(allowed.printHigh ? 45283 : allowed.print ? 45282 : 45281));
        SkipBodyGap();
    }

    if (fCompressionItem) {
        subHeading(45275);
        // One validity serves all three reads below, so each result must be tested before the next
        // GetValue.
        int32_t validity = 0;
        const GrValue* format = fCompressionItem->GetValue(GName("DataFormat"), 0, validity);
        if (format && validity == 1) row(45276, GrChapterOrDash(format->GetString()));
        const GrValue* compressed = fCompressionItem->GetValue(GName("IsCompressed"), 0, validity);
        if (compressed && validity == 1) row(45277, GrStringSupport::BoolToYesNo(compressed->GetBool()));
        const GrValue* filters = fCompressionItem->GetValue(GName("FilterTypes"), 0, validity);
        if (filters && validity == 1) row(45278, GrValueSupport::ToString(*filters, 2, -1));
    }
}

void GrPDFReportGenerator::WriteSealmarkWorkflowChapter() {
    // Set before the early return, so the chapter counts as written even when there is nothing to
    // show.
    fChapterWritten[kChapterSealmarkWorkflow] = true;
    const GrSealmarkWorkflowInfo* info = GetSealmarkWorkflowInfo();
    // Leaving before BeginChapter avoids starting a chapter without content. One certified side is
    // enough to go on; recorded actions alone are not.
    if (!info || (!info->incomingCertified && !info->outgoingCertified)) return;
    fCurrentChapter = kChapterSealmarkWorkflow;
    BeginChapter(false);
    const Columns& columns = GetChapterColumns(kChapterSealmarkWorkflow);
    const double lineLeft = columns.empty() ? GetSettings().bodyArea.left : columns.front();
    // Free text runs from the first column to the right margin, and the cursor then moves below
    // the block, ready for the next line or row.
    const auto line = [&](const GString& text, Builder& builder) {
        const double bottom =
            WriteTextBlock(text, builder, lineLeft, GetSettings().bodyArea.right, GetSettings().bodyArea.bottom);
        fCursor = bottom - GetLineGap(builder);
    };
    // Shared by the incoming and outgoing side so both tables look alike: profile details, a gap,
    // then the two statuses, with a dash for each empty field.
    const auto half = [&](const GString& name, const GString& author, const GString& company,
                          const GString& documentStatus, const GString& profileStatus) {
        WriteLabelValueRow(GrChapterText(45353), GrChapterOrDash(name), columns, 0);
        WriteLabelValueRow(GrChapterText(45354), GrChapterOrDash(author), columns, 0);
        WriteLabelValueRow(GrChapterText(45355), GrChapterOrDash(company), columns, 0);
        SkipBodyGap();
        WriteLabelValueRow(GrChapterText(45356), GrChapterOrDash(documentStatus), columns, 0);
        WriteLabelValueRow(GrChapterText(45357), GrChapterOrDash(profileStatus), columns, 0);
    };

    line(GrChapterText(45351), *fTableHeaderBuilder);
    // Since one certified side suffices to get here, either side may still be uncertified; it then
    // shows 45300, the text of certification status 0.
    if (info->incomingCertified)
        half(info->incomingProfileName, info->incomingAuthor, info->incomingCompany, info->incomingDocumentStatus,
             info->incomingProfileStatus);
    else
        line(GrChapterText(45300), *fBodyBuilder);
    SkipBodyGap();

    if (info->actions.GetSize() > 0) {
        line(GrChapterText(45358), *fTableHeaderBuilder);
        for (size_t i = 0; i < info->actions.GetSize(); ++i) line(info->actions[i], *fBodyBuilder);
        SkipBodyGap();
    }

    line(GrChapterText(45352), *fTableHeaderBuilder);
    // Tested before outgoingCertified, so the outgoing details are not shown when no document was
    // generated, whatever that flag says.
    if (!IsOutgoingDocumentGenerated(*info))
        line(GrChapterText(45359), *fBodyBuilder);
    else if (info->outgoingCertified)
        half(info->outgoingProfileName, info->outgoingAuthor, info->outgoingCompany, info->outgoingDocumentStatus,
             info->outgoingProfileStatus);
    else
        line(GrChapterText(45300), *fBodyBuilder);
}
