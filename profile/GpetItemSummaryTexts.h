#pragma once
#include "GContainers.h"
#include "GStringPool.h"

class GmProfile;
class GOVColorRemapData;
class GpetVisitorList;
struct GpetItemSummary;

// String ids of the summary texts the shared summary builders use. A "First" id starts a run
// of texts, one for each value of the setting, in order.
enum GpetSummaryTextIDs : int32_t {
    kSumComparisonFirst = 200501,           // comparison operators 0..5
    kSumRegionRelationFirst = 200513,       // region relations, in the order 1, 2, 4, 5, 3
    kSumPageBoxFirst = 200661,              // page boxes 0..4
    kSumObjectScopeFirst = 201601,          // object scopes 0..2
    kSumRenderingIntentFirst = 201670,      // rendering intents 0..3
    kSumSpotSuffixFirst = 201576,           // spot-colour name suffixes 0..8
    kSumPDFVersionFirst = 11020250,         // PDF versions 0..5
    kSumPDFVersionFlaggedFirst = 11020300,  // PDF versions 0..5, flagged form
    kSumRenderingIntentRule0 = 201619,      // rendering-intent rule of kind 0
    kSumRenderingIntentRule1 = 201620,      // rendering-intent rule of kind 1
    kSumRenderingIntentFix = 201660,        // the fix line, followed by the target intent
    kSumFontTypeFirstFlag = 200821,         // font-type items: the first flag is on
    kSumFontTypeSecondFlag = 200822,        // font-type items: the second flag is on
    kSumPermissionMode0 = 200426,           // permission items: mode 0
    kSumPermissionMode1 = 200427,           // permission items: mode 1
    kSumDocInfoContainsAny = 200311,  // document-information rule 0: reported when the text contains one of the entries
    kSumDocInfoContainsNone = 200312,  // document-information rule 1: reported when it contains none of them
};

// Texts of item settings (a value outside the listed ones gives an empty text, id 0).
GLngString GetObjectScopeText(long scope);              // 0..2 -> 201601..201603
GLngString GetRenderingIntentText(long intent);         // 0..3 -> 201670..201673
GLngString GetComparisonOperatorText(long comparison);  // 0..5 -> 200501..200506
GLngString GetRegionRelationText(long relation);        // 1..5 -> 200513, 200514, 200517, 200515, 200516
GLngString GetSpotSuffixText(long suffix);              // 0..8 -> 201576..201584
GLngString GetPageBoxText(long box);                    // 0..4 -> 200661..200665
// Version 0..5 -> 11020250 + version (11020300 + version with the flag); others as 0.
GLngString GetPDFVersionText(long version, bool flag);

// Summary builders: lines appended to an item summary's check and fix lines.
void DescribeObjectScopeItem(long titleId, long scope, bool hasFix, long fixTextId, GpetItemSummary& summary);
void DescribeRenderingIntentRule(long titleId, long ruleKind, long intent, bool hasFix, long fallbackTargetIntent,
                                 long kind0TargetIntent, GpetItemSummary& summary);
void DescribeFontTypeItem(long titleId, bool first, bool second, GpetItemSummary& summary);
void DescribePermissionItem(long titleId, long mode, GpetItemSummary& summary);
void DescribeDocumentInfoItem(long titleId, long rule, const GString& valueText, bool hasFix, long fixTextId,
                              const GString& newValueText, GpetItemSummary& summary);

// The ICC parameter key an item should read, following the settings of the profile's one
// colour-management item (unchanged without exactly one).
long ResolveColorManagementICCKey(GmProfile* profile, long key);

// Colour items collect remap entries in a table and hand it here: a table with entries gets
// one more entry, the end entry (from 1004, default target), and one colour-remap fix
// (GOVChangeColorRemap with convert state 2, logging as given) over all of them is appended
// to the list as a change; then the entries are deleted, last first, and the table is left
// empty. An empty table appends nothing.
void AddColorRemapFix(GTable<GOVColorRemapData*>& entries, GpetVisitorList& list, bool logging);
