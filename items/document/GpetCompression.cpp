/*
 * Provides the visitors, settings and summary of a stream compression item, and the visitors of an
 * item for compressed object streams. The compression fix depends on another item in the same
 * profile: GetFixEncoding looks up the document encoding item and derives three flags from it,
 * which CreateFixVisitors passes on together with kCheckOption.
 */
#include "GpetCompression.h"

#include <memory>

#include "GOVCompression.h"
#include "GmProfile.h"
#include "GpetDocumentEncoding.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetProfileUtilities.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

// GpetCompressionOptimal --------------------------------------------------------------------

const GpetParameterTable& GpetCompressionOptimal::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kCheckOption, false), GpetBoolRow(kFixOn, false)},
                                          GpetMissingKey::kKeep);
    return table;
}

void GpetCompressionOptimal::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckModernCompression>(GetBoolParameter(kCheckOption)));
}

void GpetCompressionOptimal::GetFixEncoding(GmProfile* profile, bool& first, bool& second, bool& third) {
    // These values remain when the profile has no encoding item, when that item's fix is off, or
    // when its format is neither 0 nor 1.
    first = true, second = false, third = true;
    GTable<GpetProfileItem*> items = FindProfileItems(101, GpetDocumentEncoding::kTypeID, profile);
    // Only the first item found counts; further ones are ignored but still deleted below.
    if (items.GetSize() > 0 && items[0] && items[0]->GetBoolParameter(GpetDocumentEncoding::kFixOn)) {
        const long format = items[0]->GetLongParameter(GpetDocumentEncoding::kDataFormat);
        // Format 0 turns all three flags off and format 1 turns all three on. The starting mix of
        // true, false, true appears only without such a choice.
        if (format == 0) first = second = third = false;
        if (format == 1) first = second = third = true;
    }
    // The found items belong to this method, so every path must reach this loop, and nothing may
    // be read from them afterwards.
    for (GpetProfileItem* item : items) delete item;
}

void GpetCompressionOptimal::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    bool first = true, second = false, third = true;
    GetFixEncoding(profile, first, second, third);
    GpetAppendLoggedChange(list, logging,
                           std::make_unique<GOVCompressStreams>(first, second, third, GetBoolParameter(kCheckOption)));
}

bool GpetCompressionOptimal::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Stricter means on against off; equal flags give false and are left to IsEqualTo.
    if (other.GetBoolParameter(kCheckOption)) return false;
    return GetBoolParameter(kCheckOption);
}

bool GpetCompressionOptimal::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetBoolParameter(kCheckOption) == other.GetBoolParameter(kCheckOption);
}

long GpetCompressionOptimal::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1000, 3007, {3007, 35000, 3200}, [&] {
        SetParameter(kCheckOption, GValue(GpetLegacyNumber(profile, 35000) != 0));
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 3200) != 0));
    });
}

void GpetCompressionOptimal::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(200245));
    if (GetBoolParameter(kCheckOption)) summary.checkLines.Add(GLngString(200293));
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(200280));
}

// GpetCompressedObjects ---------------------------------------------------------------------

void GpetCompressedObjects::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckComprObjStreams>(false));
}

void GpetCompressedObjects::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    auto remove = std::make_unique<GOVRemoveComprObjStreams>();
    // Logging must be set before the move on the next line, which leaves the pointer null.
    remove->SetLogging(logging);
    VisitorListAppendRemove(list, std::move(remove));
}
