/*
 * Turns the stored resolution settings into check and fix visitors, and also compares, writes,
 * describes and imports those settings. Most of the code branches on the mode: 0 above, 1 below, 3
 * at least and 4 at most the limit, while mode 2 sets the limit aside and uses the range. The
 * check and the fix build their selections in postfix order, an operator following the selections
 * it combines, so the order of the appends matters. The import converts at most one legacy check
 * per call and returns 0 when it finds none to convert.
 */
#include "GpetImagesResolution.h"

#include <string>

#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVImageResolution.h"
#include "GOVImageVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

namespace {
// Text id 0 with the number as its parameter gives a line that carries only a value;
// DescribeSettings puts it after the line that introduces it.
GLngString Number(long value) {
    GLngString line(0);
    line.AddParam(GString(std::to_string(value)));
    return line;
}

void ResolutionLine(GTable<GLngString>& lines, long id) {
    lines.Add(GLngString(int32_t(id)));
}

// Modes 0 and 3 report images over the limit, so for them a lower limit is stricter and reducing
// an image can help. Mode 2 is left out although its range has a high end; callers handle it on
// its own.
bool IsUpperMode(long mode) {
    return mode == 0 || mode == 3;
}
}  // namespace

long GpetImagesResolution::ResampleMethod(long setting) {
    // The range test comes before the lookup, so a stored setting of 7 or -1 gives 0 instead of
    // reading outside the table.
    static const long kMethods[] = {1, 0, 2, 3, 4};
    return setting >= 0 && setting <= 4 ? kMethods[setting] : 0;
}

const GpetParameterTable& GpetImagesResolution::Parameters() const {
    // Built once, on the first call, and shared by the items of this class. The three rows marked
    // as version 2 are the same keys that WriteParameters removes for the first format, so a key
    // added to one place belongs in the other too.
    static const GpetParameterTable table(
        {GpetBoolRow(kStored26027, true), GpetBoolRow(kStored26036, false), GpetLongRow(kImageKind, 0),
         GpetLongRow(kMode, 0), GpetLongRow(kLimit, 450), GpetLongRow(kRangeLow, 150), GpetLongRow(kRangeHigh, 450),
         GpetBoolRow(kFixOn, false), GpetLongRow(kTarget, 300), GpetLongRow(kMethod, 2),
         GpetSinceVersion(2, GpetBoolRow(kSizeExclusion, false)), GpetSinceVersion(2, GpetLongRow(kSize, 64)),
         GpetSinceVersion(2, GpetLongRow(kSinglePageImage, 0))});
    return table;
}

void GpetImagesResolution::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long kind = GetLongParameter(kImageKind);
    // An unknown image kind ends here, and an unknown mode below, before a visitor is created or
    // appended, so such an item adds nothing to the list.
    if (kind != 0 && kind != 1) return;
    const long imageType = kind == 0 ? GOVCheckImageResolution::kColorAndGray : GOVCheckImageResolution::kOneBitImages;
    const double limit = double(GetLongParameter(kLimit));
    // The check's comparison of each mode 0..4; mode 2 compares with the range instead of the limit.
    using Check = GOVCheckImageResolution;
    // Indexed by the mode, so the order of the entries is part of the stored format; the range
    // test on the mode has to stay ahead of the lookup.
    static const long kModeComparisons[] = {Check::kAbove, Check::kBelow, Check::kOutside, Check::kAtLeast,
                                            Check::kAtMost};
    const long mode = GetLongParameter(kMode);
    if (mode < 0 || mode > 4) return;
    // With the table's defaults (kind 0, mode 0, limit 450) this makes a check of colour and grey
    // images above 450. With mode 2 and the default range it reports outside 150 to 450, and the
    // limit is not used.
    auto* check = mode == 2 ? new Check(imageType, Check::kOutside, double(GetLongParameter(kRangeLow)),
                                        double(GetLongParameter(kRangeHigh)))
                            : new Check(imageType, kModeComparisons[mode], limit);
    // The severity is set on the check before it is cloned into the list at the end, so that the
    // clones carry it.
    GpetApplySeverity(*this, *check);
    GpetVisitorList local;
    VisitorListAppendCheck(local, check);
    // Starts from everything, which gives the intersections below a first operand; with no
    // exclusion set, the check works on this selection as it is.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    if (GetBoolParameter(kSizeExclusion)) {
        // Selects by the size setting, inverts that and intersects it with the selection so far,
        // which leaves the images of that size out. Without the complement only those images would
        // be checked.
        VisitorListAppendSelect(list, new GOVSelectByImageSize(GetLongParameter(kSize), 1));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kComplement));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    }
    const long single = GetLongParameter(kSinglePageImage);
    // 1 keeps images that are alone on their page, 2 keeps the others by inverting the selection
    // first. 0 or an unknown value adds no restriction.
    if (single == 1 || single == 2) {
        VisitorListAppendSelect(list, new GOVSelectSingleImagePageImage);
        if (single == 2) VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kComplement));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    }
    VisitorListAppendCheckClones(list, local);
}

void GpetImagesResolution::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const long mode = GetLongParameter(kMode);
    // The fix only reduces images, and only those its check reports: above the upper limit,
    // or above the high end of the range (the low end would reduce images inside the range,
    // which the check accepts). Images below a lower limit cannot be brought up to it by
    // reducing anything, so a lower-limit item makes no fix.
    if (mode == 1 || mode == 4) return;
    // The threshold is the upper bound the check uses: with mode 0 and limit 450 it is 450, and
    // with mode 2 and range 150 to 450 it is also 450, so the low end plays no part. An unknown
    // mode gives 0.
    const long threshold = IsUpperMode(mode) ? GetLongParameter(kLimit) : mode == 2 ? GetLongParameter(kRangeHigh) : 0;
    // The change refuses a target of 0 or below itself, logging it, before any resampling,
    // and never enlarges a direction of an image.
    auto* change = new GOVChangeImageResolution(ResampleMethod(GetLongParameter(kMethod)),
                                                double(GetLongParameter(kTarget)), true, double(threshold));
    change->SetLogging(logging);
    GpetVisitorList local;
    VisitorListAppendChange(local, change);
    // Paths, subpaths and text are joined to the selection by a union after the images have been
    // narrowed. If they were added before the intersection, it would drop them again.
    GOObjectType shapesAndText = GOPath::GetClassType();
    shapesAndText |= GOSubPath::GetClassType();
    shapesAndText |= GOText::GetClassType();
    const long kind = GetLongParameter(kImageKind);
    if (kind == 0) {
        // The complement of the 1-bit images also takes in objects that are not images, so it is
        // intersected with the images to leave only colour and grey ones.
        VisitorListAppendSelect(list, new GOVSelectType(GOImageInterface::GetClassType()));
        VisitorListAppendSelect(list, new GOVSelectImageType(GOVSelectImageType::kOneBit));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kComplement));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
        VisitorListAppendSelect(list, new GOVSelectType(shapesAndText));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
    } else if (kind == 1) {
        // The 1-bit selection holds images only, so it needs no narrowing by type first. A kind
        // other than 0 or 1 appends no selection at all.
        VisitorListAppendSelect(list, new GOVSelectImageType(GOVSelectImageType::kOneBit));
        VisitorListAppendSelect(list, new GOVSelectType(shapesAndText));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
    }
    VisitorListAppendFixClones(list, local);
}

bool GpetImagesResolution::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Items of another image kind or mode cannot be ranked, so the answer is false both ways
    // round. Two items that match in everything also give false, as the flag below stays unset.
    const long mode = GetLongParameter(kMode);
    if (GetLongParameter(kImageKind) != other.GetLongParameter(kImageKind) || mode != other.GetLongParameter(kMode))
        return false;
    // Remembers that an exclusion already makes this item stricter. It decides only when the
    // limits or ranges are equal; otherwise they give the answer.
    bool stricter = false;
    const bool mine = GetBoolParameter(kSizeExclusion), theirs = other.GetBoolParameter(kSizeExclusion);
    // Leaving out small images reports less, so an item with the exclusion cannot be stricter than
    // one without. If both have it, the smaller size is stricter: 32 against 64 sets the flag, 64
    // against 32 returns false.
    if (mine && !theirs) return false;
    if (mine && theirs) {
        if (GetLongParameter(kSize) > other.GetLongParameter(kSize)) return false;
        if (GetLongParameter(kSize) < other.GetLongParameter(kSize)) stricter = true;
    }
    if (!mine && theirs) stricter = true;
    // Only 0, which checks images whether or not they are alone on their page, is stricter than
    // another choice. Choices 1 and 2 cover different images, so neither ranks above the other.
    if (GetLongParameter(kSinglePageImage) != other.GetLongParameter(kSinglePageImage)) {
        if (GetLongParameter(kSinglePageImage) != 0) return false;
        stricter = true;
    }
    if (mode == 2) {
        const long low = GetLongParameter(kRangeLow), high = GetLongParameter(kRangeHigh);
        const long otherLow = other.GetLongParameter(kRangeLow), otherHigh = other.GetLongParameter(kRangeHigh);
        if (low == otherLow && high == otherHigh) return stricter;
        return !(high < otherHigh || low > otherLow);
    }
    const long limit = GetLongParameter(kLimit), otherLimit = other.GetLongParameter(kLimit);
    if (limit == otherLimit) return stricter;
    // In modes 0 and 3 a limit of 300 is stricter than 450, as more images exceed it; in modes 1
    // and 4 it is the other way round.
    return IsUpperMode(mode) ? limit < otherLimit : (mode == 1 || mode == 4) && limit > otherLimit;
}

bool GpetImagesResolution::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Compares only what changes the check's result. The fix settings are left out, and so are
    // values not in force: the limit in mode 2, the range in the other modes and the size while
    // its exclusion is off.
    for (long key : {long(kImageKind), long(kSinglePageImage), long(kMode)})
        if (GetLongParameter(key) != other.GetLongParameter(key)) return false;
    if (GetLongParameter(kMode) == 2) {
        if (GetLongParameter(kRangeLow) != other.GetLongParameter(kRangeLow) ||
            GetLongParameter(kRangeHigh) != other.GetLongParameter(kRangeHigh))
            return false;
    } else if (GetLongParameter(kLimit) != other.GetLongParameter(kLimit)) {
        return false;
    }
    const bool mine = GetBoolParameter(kSizeExclusion), theirs = other.GetBoolParameter(kSizeExclusion);
    if (mine != theirs) return false;
    return !mine || GetLongParameter(kSize) == other.GetLongParameter(kSize);
}

void GpetImagesResolution::WriteParameters(GOPDFDict& dict) {
    GpetProfileItem::WriteParameters(dict);
    // The second format adds the size exclusion and the single-page image, and modes 3 and 4;
    // settings without them are written in the first format.
    const long mode = GetLongParameter(kMode);
    const bool second =
        GetBoolParameter(kSizeExclusion) || mode == 3 || mode == 4 || GetLongParameter(kSinglePageImage) != 0;
    // The base call has just written the parameters, so keys unknown to the first format are taken
    // out again. Mode 2 with no exclusion and single-page choice 0 is written as 1; changing only
    // the mode to 3 makes it 2 and keeps the keys.
    if (!second)
        for (long key : {long(kSizeExclusion), long(kSize), long(kSinglePageImage)}) dict.Remove(GAKey(key));
    dict.PutInteger(GAKey(100005L), second ? 2 : 1);
}

void GpetImagesResolution::DescribeSettings(GpetItemSummary& summary) {
    auto& check = summary.checkLines;
    ResolutionLine(check, 202059);
    const long single = GetLongParameter(kSinglePageImage);
    // An unknown choice still adds an empty line, so this part of the summary takes one line
    // whatever the setting. The image kind and the resampling method do the same.
    if (single >= 0 && single <= 2)
        ResolutionLine(check, 202080 + single);
    else
        check.Add(GLngString());
    const long kind = GetLongParameter(kImageKind);
    if (kind == 0 || kind == 1)
        ResolutionLine(check, 202060 + kind);
    else
        check.Add(GLngString());
    // Modes 0, 1, 3 and 4: a limit; mode 2: a range.
    const long mode = GetLongParameter(kMode);
    // The texts stand in mode order, but their ids are not consecutive, so they cannot be computed
    // from the mode as the two above are.
    static const long kModeTexts[] = {202062, 202063, 202064, 202076, 202077};
    if (mode >= 0 && mode <= 4) {
        ResolutionLine(check, kModeTexts[mode]);
        // Mode 2 spreads over four lines: for 150 to 450 they are 202064, 150, 202065 and 450. The
        // other modes need only the text and the limit.
        check.Add(Number(GetLongParameter(mode == 2 ? kRangeLow : kLimit)));
    }
    if (mode == 2) {
        ResolutionLine(check, 202065);
        check.Add(Number(GetLongParameter(kRangeHigh)));
    }
    ResolutionLine(check, 202008);
    if (GetBoolParameter(kSizeExclusion)) {
        ResolutionLine(check, 202075);
        check.Add(Number(GetLongParameter(kSize)));
        ResolutionLine(check, 202078);
    }
    if (!GetBoolParameter(kFixOn)) return;
    auto& fix = summary.fixLines;
    ResolutionLine(fix, 202040);
    fix.Add(Number(GetLongParameter(kTarget)));
    ResolutionLine(fix, 202008);
    ResolutionLine(fix, 202066);
    static const long kMethodTexts[] = {202043, 202067, 202068, 202069, 202070};
    const long method = GetLongParameter(kMethod);
    if (method >= 0 && method <= 4)
        ResolutionLine(fix, kMethodTexts[method]);
    else
        fix.Add(GLngString());
}

long GpetImagesResolution::ImportFromLegacyProfile(GmProfile& profile) {
    if (profile.GetString(1022).GetInt32() == 0) return 0;
    struct Row {
        long check, kind;
        bool upper;
        long value, flag, rangeValue;
        long fixOn, target, method, rangeChoice;
    };
    // One row per legacy check, tried in this order. The rows for lower limits have 0 in place of
    // the four fix keys, so these may be read or removed only when upper is set.
    static const Row kRows[] = {{25000, 0, false, 25001, 38070, 38071, 0, 0, 0, 0},
                                {25002, 0, true, 25003, 38072, 38073, 25200, 25201, 25202, 38074},
                                {25004, 1, false, 25005, 38075, 38076, 0, 0, 0, 0},
                                {25006, 1, true, 25007, 38077, 38078, 25203, 25204, 25205, 38079}};
    auto number = [&](long key) { return long(profile.GetString(key).GetInt32()); };
    for (const Row& row : kRows) {
        const long checkValue = number(row.check);
        // A zero check is switched off or already converted, since removing its keys makes it read
        // as 0.
        if (checkValue == 0) continue;
        SetParameter(kImageKind, GValue(row.kind));
        // A lower-limit row has no legacy fix, so its fix is switched off and its target and
        // method get fixed values, with 2400 in place of 300 for the 1-bit row.
        if (!row.upper) {
            SetParameter(kFixOn, GValue(false));
            SetParameter(kTarget, GValue(300L));
            SetParameter(kMethod, GValue(2L));
            if (row.check == 25004) SetParameter(kTarget, GValue(2400L));
        } else {
            SetParameter(kTarget, GValue(number(row.target)));
            SetParameter(kMethod, GValue(number(row.method)));
        }
        const bool fixOn = row.upper && number(row.fixOn) != 0;
        const bool rangeChoice = row.upper && number(row.rangeChoice) != 0;
        auto removeRow = [&]() {
            for (long key : {row.check, row.value, row.flag, row.rangeValue}) profile.Remove(key);
            if (row.upper)
                for (long key : {row.fixOn, row.target, row.method, row.rangeChoice}) profile.Remove(key);
        };
        // A positive value gives an item with a single limit, a negative one the range item left
        // pending by an earlier call.
        if (checkValue > 0) {
            SetParameter(kMode, GValue(row.upper ? 0L : 1L));
            // The severity comes from the check key, so it has to be read before -1 is put there.
            SetParameter(100004, GValue(ImportLegacySeverity(profile, row.check, true)));
            SetParameter(kLimit, GValue(number(row.value)));
            if (number(row.flag) != 0) {
                // One legacy fix is shared by two items, and the choice says which gets it: with
                // the fix on, a nonzero choice gives it to the limit item and 0 to the range item.
                // The row's keys stay, as the next call still reads them.
                if (row.upper) SetParameter(kFixOn, GValue(fixOn && rangeChoice));
                // The second range is converted by the next call.
                profile.Put(row.check, GString("-1"));
            } else {
                if (row.upper) SetParameter(kFixOn, GValue(fixOn));
                removeRow();
            }
        } else {
            SetParameter(kMode, GValue(2L));
            SetParameter(100004, GValue(0L));
            if (!row.upper) {
                // The row's own value is one end of the range and the extra value the other: the
                // low end for a lower-limit row, the high end for an upper-limit row.
                SetParameter(kRangeLow, GValue(number(row.value)));
                SetParameter(kRangeHigh, GValue(number(row.rangeValue)));
            } else {
                SetParameter(kRangeLow, GValue(number(row.rangeValue)));
                SetParameter(kRangeHigh, GValue(number(row.value)));
                SetParameter(kFixOn, GValue(fixOn && !rangeChoice));
            }
            removeRow();
        }
        // Stops after one row, because this item can hold only one check; the remaining rows keep
        // their keys for later calls.
        return 2;
    }
    return 0;
}
