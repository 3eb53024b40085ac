/*
 * Appends the version-1 visitors for colour types, rendering intent, spot colours, ink and
 * rendering settings, images, OPI, paths and annotations to the table. Each step reads its keys
 * from the profile and decides by value whether to add a check, a fix or nothing; the steps share
 * no state except the table itself. Since visitors land in call order, a selection must be
 * appended before the checks and fixes meant for it. The entry function runs the steps in two
 * runs, and each run starts from a new selection of all objects.
 */
#include <algorithm>
#include <memory>

#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVAnnotationVisitors.h"
#include "GOVCheckColorType.h"
#include "GOVDefaultRemove.h"
#include "GOVImageGeometry.h"
#include "GOVImageVisitors.h"
#include "GOVInkCoverage.h"
#include "GOVLineArtVisitors.h"
#include "GOVOPIVisitors.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVSelectType.h"
#include "GOVSpotColorCount.h"
#include "GOVSpotNameVisitors.h"
#include "GmProfile.h"
#include "GpetLegacyProfiles.h"
#include "GpetVersion1Builder.h"
#include "GpetVersion1BuilderSupport.h"
#include "GpetVersion1Keys.h"

namespace GpetVersion1Colour {

using namespace GpetVersion1Add;
using Operation = GOVSelectOperator::Operation;

void SelectType(GOVTable& table, const GOObjectType& type) {
    // Goes to the end of the table, so the visitors appended next follow this selection.
    Select(table, std::make_unique<GOVSelectType>(type));
}

// Step 29: the ten colour-type checks, kinds 0 to 4 of scope 0 first, then of scope 1.
void AddColourTypeChecks(GOVTable& table, const GmProfile& profile) {
    // The position gives both constructor arguments: i / 5 is the scope and i % 5 the kind.
    // Position 7 is key 14009, so scope 1 and kind 2. Reordering the keys would pair them with the
    // wrong check.
    const long keys[] = {14004, 14006, 14008, 14010, 14012, 14005, 14007, 14009, 14011, 14013};
    for (long i = 0; i < 10; ++i) {
        const long level = GetVersion1Int(profile, keys[i]);
        if (IsVersion1Check(level)) Check(table, level, std::make_unique<GOVCheckColorType>(i / 5, i % 5, true, true));
    }
}

// Step 30: the rendering intent, checked or set.
void AddRenderingIntent(GOVTable& table, const GmProfile& profile) {
    const long intent = GetVersion1Int(profile, 14014);
    // A value that is neither check nor fix appends nothing, and the intent in 14015 is then not
    // read.
    if (IsVersion1Check(intent)) {
        const GBuffer name = GOVChangeRenderingIntent::TranslateToGBuffer(GetVersion1Int(profile, 14015));
        Check(table, intent, std::make_unique<GOVCheckRenderingIntent>(0x4FFC00, name, 6969));
    } else if (IsVersion1Fix(intent)) {
        const GBuffer name = GOVChangeRenderingIntent::TranslateToGBuffer(GetVersion1Int(profile, 14015));
        // This one fix of the format counts its changes like a check and leaves its logging alone.
        auto change = std::make_unique<GOVChangeRenderingIntent>(name);
        // A fix value of 4 gets level 2 and any other fix value level 3. The visitor is appended
        // here directly because Fix would set its logging and give it no level.
        change->SetWarningLevel(int32_t(intent == 4 ? 2 : 3));
        change->SetAllowSignOff(false);
        table.Append(std::move(change));
    }
}

// Steps 31 to 33: spot colours made process colours, their number and their ambiguity.
void AddSpotColourVisitors(GOVTable& table, const GmProfile& profile) {
    const long convert = GetVersion1Int(profile, 14503);
    // This key is a plain switch: any value but 1 adds the fix, and 2 is the logged value, whereas
    // the check-or-fix keys log at 4.
    if (convert != 1) Fix(table, convert == 2, std::make_unique<GOVChangeSpotColor>(false));
    const long countLevel = GetVersion1CheckLevel(profile, 14500);
    const long count = GetVersion1Int(profile, 14501);
    // The count from 14501 matters only while the level of 14500 is above 1.
    if (countLevel > 1) Check(table, countLevel, std::make_unique<GOVCheckNumSpotColors>(count, false));
    const long ambiguity = GetVersion1Int(profile, 14502);
    if (IsVersion1Check(ambiguity)) Check(table, ambiguity, std::make_unique<GOVCheckSpotAmbiguity>(false));
}

// One rendering setting of step 34 by its key, for a purpose (1 text and paths, 2 images).
void AddRenderingSetting(GOVTable& table, int which, long value, long purpose) {
    if (IsVersion1Check(value)) {
        // The cases build different classes, so the pointer has the common base type, and Check
        // then sets level and sign-off through that base.
        std::unique_ptr<GOVisitorBase> check;
        switch (which) {
            case 0:
                check = std::make_unique<GOVCheckTransfer>(purpose);
                break;
            case 1:
                check = std::make_unique<GOVCheckHalftone>(purpose);
                break;
            case 2:
                check = std::make_unique<GOVCheckBlackGeneration>(purpose);
                break;
            default:
                check = std::make_unique<GOVCheckUnderColorRemoval>(purpose);
                break;
        }
        // The value itself is the warning level, since a check value is 2 or 3.
        Check(table, value, std::move(check));
    } else if (IsVersion1Fix(value)) {
        std::unique_ptr<GOVisitorBase> fix;
        switch (which) {
            case 0:
                fix = std::make_unique<GOVChangeRemoveTR>(purpose);
                break;
            case 1:
                fix = std::make_unique<GOVChangeRemoveHT>(purpose);
                break;
            case 2:
                fix = std::make_unique<GOVChangeRemoveBG>(purpose);
                break;
            default:
                fix = std::make_unique<GOVChangeRemoveUCR>(purpose);
                break;
        }
        // Only 4 turns logging on; other fix values remove the setting without it.
        Fix(table, value == 4, std::move(fix));
    }
}

// Step 34: ink coverage of text and paths, and the transfer, halftone, black-generation and
// under-colour-removal settings of text and paths (group A) and of images (group B).
void AddInkAndRenderingSettings(GOVTable& table, const GmProfile& profile) {
    const long coverage = GetVersion1CheckLevel(profile, 17000);
    long textPaths[4], images[4];
    for (int i = 0; i < 4; ++i) {
        // The keys alternate between the two groups: for i = 2, text and paths use 17008 and
        // images 17009.
        textPaths[i] = GetVersion1Int(profile, 17004 + 2 * i);
        images[i] = GetVersion1Int(profile, 17005 + 2 * i);
    }
    // The settings in the order of their keys: transfer, halftone, black generation, UCR.
    const int kWhich[4] = {0, 1, 2, 3};
    // A group's selection is appended only if at least one of its settings is above 1, so a group
    // with nothing to do leaves the table unchanged.
    const bool groupA = coverage > 1 || *std::max_element(textPaths, textPaths + 4) > 1;
    const bool groupB = *std::max_element(images, images + 4) > 1;
    if (groupA) {
        // Operands come first and the operator after them: text, paths, then their union. The ink
        // check and the settings below follow that combined selection.
        SelectType(table, GOTextBase::GetClassType());
        SelectType(table, GOPathBase::GetClassType());
        Op(table, Operation::kUnion);
        if (coverage > 1) {
            auto check = std::make_unique<GOVCheckCMYKInkCoverage>(GetVersion1Int(profile, 17001), 2, false, 0.0);
            check->SetAllowSignOff(false);
            check->SetWarningLevel(int32_t(coverage));
            table.Append(std::move(check));
        }
        // Passes all four settings on; those that are neither check nor fix append nothing.
        for (int i = 0; i < 4; ++i) AddRenderingSetting(table, kWhich[i], textPaths[i], 1);
    }
    if (groupB) {
        // Images need their own selection here, because the one before may still be the union of
        // text and paths.
        SelectType(table, GOImageInterface::GetClassType());
        for (int i = 0; i < 4; ++i) AddRenderingSetting(table, kWhich[i], images[i], 2);
    }
}

// Steps 35 to 37: image resolution and placement.
void AddImageChecks(GOVTable& table, const GmProfile& profile) {
    const long below = GetVersion1CheckLevel(profile, 15000);
    const long above = GetVersion1CheckLevel(profile, 15002);
    if (std::max(below, above) > 1) {
        // Read in order: all images, images of type 1, the complement of the latter, then the
        // intersection. What stays is every image that is not of type 1.
        SelectType(table, GOImageInterface::GetClassType());
        Select(table, std::make_unique<GOVSelectImageType>(1));
        Op(table, Operation::kComplement);
        Op(table, Operation::kIntersection);
        if (below > 1)
            Check(table, below, std::make_unique<GOVCheckImageResolution>(1, 0, GetVersion1Int(profile, 15001)));
        if (above > 1)
            Check(table, above, std::make_unique<GOVCheckImageResolution>(1, 2, GetVersion1Int(profile, 15003)));
    }
    const long oneBitBelow = GetVersion1CheckLevel(profile, 15004);
    const long oneBitAbove = GetVersion1CheckLevel(profile, 15006);
    if (std::max(oneBitBelow, oneBitAbove) > 1) {
        // The counterpart of the selection above: type 1 alone, without complement, and 2 instead
        // of 1 as first argument of the resolution checks.
        Select(table, std::make_unique<GOVSelectImageType>(1));
        if (oneBitBelow > 1)
            Check(table, oneBitBelow, std::make_unique<GOVCheckImageResolution>(2, 0, GetVersion1Int(profile, 15005)));
        if (oneBitAbove > 1)
            Check(table, oneBitAbove, std::make_unique<GOVCheckImageResolution>(2, 2, GetVersion1Int(profile, 15007)));
    }
    const long skewed = GetVersion1CheckLevel(profile, 15008);
    const long flipped = GetVersion1CheckLevel(profile, 15009);
    const long scaling = GetVersion1CheckLevel(profile, 15010);
    if (std::max({skewed, flipped, scaling}) > 1) {
        SelectType(table, GOImageInterface::GetClassType());
        // One key stands for two checks, skew and rotation, both at the same level.
        if (skewed > 1) {
            Check(table, skewed, std::make_unique<GOVCheckSkewed>());
            Check(table, skewed, std::make_unique<GOVCheckRotated>(0, false));
        }
        if (flipped > 1) Check(table, flipped, std::make_unique<GOVCheckFlipped>());
        if (scaling > 1)
            Check(table, scaling, std::make_unique<GOVCheckXYScalingDifference>(GetVersion1Int(profile, 15011)));
    }
}

// Steps 39 to 41: OPI, path length and annotations.
void AddObjectChecks(GOVTable& table, const GmProfile& profile) {
    const long opi = GetVersion1Int(profile, 15012);
    if (IsVersion1Check(opi)) {
        const long kind = GetVersion1Int(profile, 15013);
        // Maps kind 1 to 0, 2 to 1, 3 to 3 and 4 to 2. The range test below keeps the index inside
        // the array; another kind appends nothing.
        const long types[] = {0, 1, 3, 2};
        if (kind >= 1 && kind <= 4) Check(table, opi, std::make_unique<GOVCheckOPIType>(types[kind - 1]));
    }
    const long pathLength = GetVersion1Int(profile, 16000);
    if (IsVersion1Check(pathLength))
        Check(table, pathLength, std::make_unique<GOVCheckPathLength>(GetVersion1Int(profile, 16001)));
    const long annotations = GetVersion1Int(profile, 18000);
    if (IsVersion1Check(annotations)) {
        // Both branches append this selection before their visitor; with the key off, neither is
        // added.
        Select(table, std::make_unique<GOVSelectAnnotation>(-1));
        Check(table, annotations, std::make_unique<GOVCheckAnnotationType>(-1));
    } else if (IsVersion1Fix(annotations)) {
        Select(table, std::make_unique<GOVSelectAnnotation>(-1));
        Fix(table, annotations == 4, std::make_unique<GOVDefaultRemove>(false));
    }
}

}  // namespace GpetVersion1Colour

void AddVersion1ColourAndObjectVisitors(GOVTable& table, const GmProfile& profile) {
    using namespace GpetVersion1Colour;
    // The first three steps append no selection, so they work on all objects and must stay ahead
    // of the ink and image steps, which narrow the selection.
    StepsOnAllObjects(table, profile,
                      {AddColourTypeChecks, AddRenderingIntent, AddSpotColourVisitors, AddInkAndRenderingSettings,
                       AddImageChecks});                   // from step 28
    // A second run starts afresh, so the OPI and path checks do not inherit the image selection
    // left by AddImageChecks.
    StepsOnAllObjects(table, profile, {AddObjectChecks});  // from step 38
}
