/*
 * Turns numbered keys of a version-2 profile into selections, checks and fixes for whole-document
 * properties, appended to lists that the caller passes in. A builder returns at once when its main
 * key is off, and adds a fix only when fixes are on for the profile and the fix's own key is on
 * too. The lists are ordered programs: selections and operators come first, then the check or
 * change that works on their result, so the order of appends matters. With a fix appended, the
 * data-format and binding builders leave out their check, while the version, compression and
 * Trapped builders still add theirs.
 */
#include "GpetDocumentBuilders.h"

#include <memory>

#include "GComparatorBase.h"
#include "GOVBindingVisitors.h"
#include "GOVCompression.h"
#include "GOVDeviceNeedsVisitors.h"
#include "GOVDocumentProperties.h"
#include "GOVPDFVersionVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVStreamEncoding.h"
#include "GOVTrappedFlag.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacyKeys.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"

namespace GpetDocumentBuild {

// A version code of the profile as a PDF version of the checks; family 1 takes the second
// column of each pair.
long MapVersionCode(long code, bool secondFamily) {
    // Rows 0 to 4 belong to the codes 0 to 4 and the last row takes every other code. Code 3, for
    // example, picks {10, 9}: 10 for the first family and 9 for the second.
    static const long kVersions[6][2] = {{2, 6}, {3, 7}, {4, 8}, {10, 9}, {12, 11}, {14, 13}};
    // Negative and too large codes both end in row 5, so the index stays inside the table whatever
    // the profile holds. Such a code does not mark the profile invalid.
    const long row = code >= 0 && code <= 4 ? code : 5;
    return kVersions[row][secondFamily ? 1 : 0];
}

// A comparison code of the profile as a comparison operator.
long MapComparisonCode(long code) {
    // The result is used twice by the version builder: as it is for the check, and through
    // InvertOperator for the selection of the fix. Changing a number here therefore moves both.
    // Unlisted codes become 1 without marking the profile invalid.
    switch (code) {
        case 0:
            return 5;
        case 1:
            return 6;
        case 2:
            return 4;
        case 3:
            return 3;
        case 4:
            return 2;
        default:
            return 1;
    }
}

// The one-check pattern: a new selection of everything and the check.
void AppendSimpleCheck(GpetVisitorList& checks, GmProfile& profile, long key, std::unique_ptr<GOVisitorBase> check) {
    // The selection has to precede the check, which works on what is selected at its place in the
    // list. Opening with everything also keeps selections left by earlier builders from narrowing
    // this check.
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    AppendLegacyCheck(checks, std::move(check), profile, key);
}

}  // namespace GpetDocumentBuild

void AddPDFVersionVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 3000)) return;
    // One family flag serves both conditions, so the two versions come from the same table column.
    // A value other than 1 means the first column.
    const bool secondFamily = GetLegacyInt(profile, 3001) == 1;
    const long firstVersion = GpetDocumentBuild::MapVersionCode(GetLegacyInt(profile, 3003), secondFamily);
    const long firstOperator = GpetDocumentBuild::MapComparisonCode(GetLegacyInt(profile, 3002));
    const bool twoConditions = GetLegacyFlag(profile, 3004);
    // These zeros are placeholders; they are read only where twoConditions is tested again.
    long secondVersion = 0;
    long secondOperator = 0;
    if (twoConditions) {
        secondVersion = GpetDocumentBuild::MapVersionCode(GetLegacyInt(profile, 3006), secondFamily);
        secondOperator = GpetDocumentBuild::MapComparisonCode(GetLegacyInt(profile, 3005));
    }

    // The fix selects the documents that fail a condition: its selections take the inverse
    // operators, and its first selection opens the fix.
    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, 31208)) {
        VisitorListAppend(fixes, std::make_unique<GOVSelectByPDFVersion>(
                                     firstVersion, GComparatorBase::InvertOperator(firstOperator)));
        if (twoConditions) {
            VisitorListAppend(fixes, std::make_unique<GOVSelectByPDFVersion>(
                                         secondVersion, GComparatorBase::InvertOperator(secondOperator)));
            // A document meets the profile only if it meets both conditions, so failing one is
            // enough to need the fix. That makes the inverted selections a union; an intersection
            // would miss documents that fail just one.
            AppendLegacyOperator(fixes, GOVSelectOperator::kUnion);
        }
        // The stored value counts from 1.2, so a 31209 of 4 gives 6 and the documents are changed
        // to version 1.6.
        AppendLegacyFix(fixes, std::make_unique<GOVChangePDFVersion>(1, GetLegacyInt(profile, 31209) + 2L),
                        IsLegacyFixLoggingOn(profile));
    }

    // One selection serves both checks. They take the operators uninverted, and each reports
    // separately with the level of key 3000.
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    AppendLegacyCheck(checks, std::make_unique<GOVCheckPDFVersion>(firstVersion, firstOperator), profile, 3000);
    if (twoConditions)
        AppendLegacyCheck(checks, std::make_unique<GOVCheckPDFVersion>(secondVersion, secondOperator), profile, 3000);
}

void AddCompressionVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 3007)) return;
    // The fix and the check get the same option, so both judge streams by one setting.
    const bool option = GetLegacyFlag(profile, 35000);
    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, 3200)) {
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        // Keep the data format that the data-format fix writes.
        bool keepASCII = true, encodeASCII = false, keepFlate = true;
        // These are the same two keys that let AddDataFormatVisitors append its conversion.
        // Without both of them no conversion is coming, and the defaults above stay as they are.
        if (GetLegacyFlag(profile, 3008) && GetLegacyFlag(profile, 3201)) {
            switch (GetLegacyInt(profile, 3009)) {
                case 0:
                    // Binary output is asked for, so ASCII encoding is neither kept nor added
                    // here; otherwise recompression would work against the conversion to binary.
                    keepASCII = encodeASCII = keepFlate = false;
                    break;
                case 1:
                    // ASCII output is asked for, so recompressed streams are encoded as ASCII too
                    // and do not bring binary data back.
                    keepASCII = encodeASCII = keepFlate = true;
                    break;
                default:
                    break;
            }
        }
        AppendLegacyFix(fixes, std::make_unique<GOVCompressStreams>(keepASCII, encodeASCII, keepFlate, option),
                        IsLegacyFixLoggingOn(profile));
    }
    // The check is added whether or not the recompression was.
    GpetDocumentBuild::AppendSimpleCheck(checks, profile, 3007, std::make_unique<GOVCheckModernCompression>(option));
}

void AddDataFormatVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 3008)) return;
    using Format = GOVDocDataFormatValues::DocDataFormat;
    const long choice = GetLegacyInt(profile, 3009);
    // Binary stands for choice 0 and also for an unknown choice, which additionally marks the
    // profile invalid. Building goes on in that case, so a fix or check is still appended.
    Format format = GOVDocDataFormatValues::kBinary;
    if (choice == 1)
        format = GOVDocDataFormatValues::kASCII;
    else if (choice != 0)
        MarkLegacyProfileInvalid();

    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, 3201)) {
        // The fix selects the documents in the other format and writes the one asked for.
        if (format == GOVDocDataFormatValues::kBinary) {
            VisitorListAppend(fixes, std::make_unique<GOVSelectByDocDataFormat>(GOVDocDataFormatValues::kASCII));
            AppendLegacyFix(fixes, std::make_unique<GOVChangeDocumentEncoding>(GOVChangeDocumentEncoding::kToBinary),
                            IsLegacyFixLoggingOn(profile));
        } else {
            VisitorListAppend(fixes, std::make_unique<GOVSelectByDocDataFormat>(GOVDocDataFormatValues::kBinary));
            AppendLegacyFix(fixes, std::make_unique<GOVChangeDocumentEncoding>(GOVChangeDocumentEncoding::kToASCII),
                            IsLegacyFixLoggingOn(profile));
        }
        // With the fix in place nothing is reported: the function leaves before the check is
        // built.
        return;
    }
    GpetDocumentBuild::AppendSimpleCheck(checks, profile, 3008, std::make_unique<GOVCheckDocDataFormat>(format));
}

void AddFastWebViewCheck(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 3010)) return;
    GpetDocumentBuild::AppendSimpleCheck(
        checks, profile, 3010, std::make_unique<GOVCheckDocumentFlags>(GOVCheckDocumentFlags::kFastWebView, true));
}

void AddDamagedDocumentCheck(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 3011)) return;
    GpetDocumentBuild::AppendSimpleCheck(
        checks, profile, 3011, std::make_unique<GOVCheckDocumentFlags>(GOVCheckDocumentFlags::kDamaged, true));
}

void AddBindingVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 3012)) return;
    // Only 3013 = 1 gives binding 2; every other value counts as 1 and does not mark the profile
    // invalid.
    const long binding = GetLegacyInt(profile, 3013) == 1 ? 2 : 1;
    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, 3202)) {
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        // The value is flipped for the change: 3013 = 1 gives binding 2 above, so the fix writes
        // 1.
        AppendLegacyFix(fixes, std::make_unique<GOVChangeBinding>(binding == 1 ? 2 : 1), IsLegacyFixLoggingOn(profile));
        return;
    }
    GpetDocumentBuild::AppendSimpleCheck(checks, profile, 3012, std::make_unique<GOVCheckBinding>(binding));
}

void AddTrappedFlagVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 3014)) return;
    // The Trapped values that the keys name: True, Unknown, False.
    static const struct {
        // Each row pairs a profile key with the flag number that the selection and the check take.
        // The numbers do not follow the order of the keys: 3016 is 3 and 3017 is 2.
        long key;
        long flag;
    } kValues[] = {{3015, 1}, {3016, 3}, {3017, 2}};

    // Selections and change are first gathered in scratch lists, so that nothing reaches the fix
    // list when the target value turns out to be unusable.
    GpetVisitorList selections;
    GpetVisitorList fixScratch;
    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, 3203)) {
        bool first = true;
        for (const auto& value : kValues) {
            if (!GetLegacyFlag(profile, value.key)) continue;
            VisitorListAppend(selections, std::make_unique<GOVSelectByTrappedFlag>(value.flag, 0));
            // The union joins two operands, so it follows the second and later selections only.
            // With all three keys on, the list becomes select 1, select 3, union, select 2, union.
            if (!first) AppendLegacyOperator(selections, GOVSelectOperator::kUnion);
            first = false;
        }
        // Zero means no usable target. It stays so for an unknown value of 3204, which drops the
        // fix but leaves the checks below untouched.
        long target = 0;
        switch (GetLegacyInt(profile, 3204)) {
            case 0:
                target = 1;
                break;
            case 1:
                target = 3;
                break;
            case 2:
                target = 2;
                break;
            default:
                MarkLegacyProfileInvalid();
                break;
        }
        if (target != 0) {
            auto change = std::make_unique<GOVChangeTrappedFlag>(target, false);
            change->SetLogging(IsLegacyFixLoggingOn(profile));
            // The selections go in ahead of the change, because the change acts on what they pick
            // out.
            VisitorListAppendClones(fixScratch, selections);
            VisitorListAppend(fixScratch, std::move(change));
        }
    }

    // The checks are built from the same keys whether or not a fix was, one for each value that is
    // switched on.
    GpetVisitorList checkScratch;
    for (const auto& value : kValues) {
        if (!GetLegacyFlag(profile, value.key)) continue;
        AppendLegacyCheck(checkScratch, std::make_unique<GOVCheckTrappedFlag>(value.flag, 0), profile, 3014);
    }

    // The opening selection is added only when something follows it, so an unused builder leaves
    // no stray selection in either list.
    if (VisitorListGetCount(fixScratch) > 0) {
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        VisitorListAppendClones(fixes, fixScratch);
    }
    if (VisitorListGetCount(checkScratch) > 0) {
        AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
        VisitorListAppendClones(checks, checkScratch);
    }
}

void AddPostScript3Check(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 3018)) return;
    GpetDocumentBuild::AppendSimpleCheck(checks, profile, 3018, std::make_unique<GOVCheckDocNeedsPostScript3>());
}
