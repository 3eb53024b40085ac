/*
 * Checks whether a document is in the wanted data format, binary or ASCII, and converts it when
 * the fix is on. Check and fix both read kDataFormat and do nothing for values other than 0 and 1.
 * The check is left out when the fix is going to run.
 */
#include "GpetDocumentEncoding.h"

#include "GOVStreamEncoding.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

const GpetParameterTable& GpetDocumentEncoding::Parameters() const {
    // Built on the first call and shared by all items of this class. By default binary is wanted
    // and the fix is off.
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false), GpetLongRow(kDataFormat, 0)},
                                          GpetMissingKey::kKeep);
    return table;
}

void GpetDocumentEncoding::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    if (GetBoolParameter(kFixOn) && IsFixingEnabled(profile)) return;
    // A format other than binary and ASCII asks for nothing the check could test.
    const long format = GetLongParameter(kDataFormat);
    if (format != 0 && format != 1) return;
    // The check is given the wanted format, whereas the selection in CreateFixVisitors is given
    // the unwanted one.
    auto* check =
        new GOVCheckDocDataFormat(format == 0 ? GOVDocDataFormatValues::kBinary : GOVDocDataFormatValues::kASCII);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

void GpetDocumentEncoding::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const long format = GetLongParameter(kDataFormat);
    if (format != 0 && format != 1) return;
    // Documents of the other format are selected and re-encoded.
    VisitorListAppendSelect(list, new GOVSelectByDocDataFormat(format == 1 ? GOVDocDataFormatValues::kBinary
                                                                           : GOVDocDataFormatValues::kASCII));
    // With format 1, binary documents are selected above and converted to ASCII here; with format
    // 0 it is the reverse. The two conditions must stay in step.
    auto* change = new GOVChangeDocumentEncoding(format == 1 ? GOVChangeDocumentEncoding::kToASCII
                                                             : GOVChangeDocumentEncoding::kToBinary);
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

bool GpetDocumentEncoding::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // The fix switch does not count: two items that want the same format are equal even if one of
    // them also converts.
    return GetLongParameter(kDataFormat) == other.GetLongParameter(kDataFormat);
}

long GpetDocumentEncoding::ImportFromLegacyProfile(GmProfile& profile) {
    // In section 1000, key 3008 switches the check, 3009 holds the format and 3201 the fix switch.
    return GpetImportLegacyValueWithFix(*this, profile, 1000, 3008, kDataFormat, 3009, kFixOn, 3201);
}

void GpetDocumentEncoding::DescribeSettings(GpetItemSummary& summary) {
    const long format = GetLongParameter(kDataFormat);
    summary.checkLines.Add(GLngString(200246));
    if (format == 0) summary.checkLines.Add(GLngString(200247));
    if (format == 1) summary.checkLines.Add(GLngString(200248));
    if (!GetBoolParameter(kFixOn)) return;
    if (format == 0) summary.fixLines.Add(GLngString(200282));
    if (format == 1) summary.fixLines.Add(GLngString(200281));
}
