/*
 * Supplies the visitors, list builders and temporary folder that the action list tests share.
 * AppendAction and AppendCosmetic save a visitor into a fresh dictionary of the list and then add
 * that dictionary to it. A BoundCheck moves its two settings between fields, attributes and
 * dictionary, so a variable bound to an attribute can end up in a field through UpdateSelf.
 */
#include "ActionListTestSupport.h"

#include <cstdlib>

#include "GOVariableAttributes.h"
#include "GvVariableTypes.h"

namespace {
constexpr long kKeyWidth = 920101;
constexpr long kKeyLabel = 920102;
}  // namespace

// The names must match those in UpdateSelf and MakeBoundCheck, because a binding finds its
// attribute by name.
void BoundCheck::InitializeAttributes() {
    AddAttribute(GName("Width"), GValue(width));
    AddAttribute(GName("Label"), GValue(label));
}

void BoundCheck::UpdateSelf() {
    width = static_cast<long>(GetAttribute(GName("Width")).GetLong());
    label = GetAttribute(GName("Label")).GetString();
}

void BoundCheck::SaveSelf(GOVisitorSettings& settings) const {
    settings.GetDict().PutInteger(kKeyWidth, width);
    settings.GetDict().PutText(kKeyLabel, label);
}

void BoundCheck::LoadSelf(const GOVisitorSettings& settings) {
    settings.GetDict().GetInteger(kKeyWidth, width);
    settings.GetDict().GetText(kKeyLabel, label);
}

void BoundSelect::SaveSelf(GOVisitorSettings& settings) const {
    // The count uses the same key as BoundCheck's width; AppendAction gives each visitor its own
    // dictionary, so the two do not meet.
    settings.GetDict().PutInteger(kKeyWidth, count);
}

void BoundSelect::LoadSelf(const GOVisitorSettings& settings) {
    settings.GetDict().GetInteger(kKeyWidth, count);
}

void AppendAction(const GOVisitorBase& visitor, GmActionList& list) {
    GADict dict = list.NewDict();
    GOVisitorSettings settings{GOPDFDict(dict)};
    visitor.Save(settings);
    list.AddActionDict(dict);
}

void AppendCosmetic(const GOVisitorBase& visitor, GmActionList& list) {
    GADict dict = list.NewDict();
    GOVisitorSettings settings{GOPDFDict(dict)};
    visitor.Save(settings);
    list.AddCosmeticsDict(dict);
}

BoundCheck MakeBoundCheck(const char* widthVariable, const char* labelVariable) {
    BoundCheck check;
    if (*widthVariable) check.GetOrCreateVariableAttributes()->SetAttribute(GName("Width"), GString(widthVariable));
    if (*labelVariable) check.GetOrCreateVariableAttributes()->SetAttribute(GName("Label"), GString(labelVariable));
    return check;
}

void AddConstantVariable(GvVariableSet& set, const char* name, const QVariant& value, int resultType) {
    GString n(name);
    set.AddVariable(n, kGvSourceTypeInline, resultType);
    set.SetVariableConstantValue(n, value);
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "actionlists-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string. If it fails,
    // fPath stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data())) fPath = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
}
