// Every registered visitor's settings: what it stores, which attributes it offers, how it
// reads stored settings back (changed ones and missing ones), and how attributes set by
// variables reach its stored settings. The record in VisitorSettingsRecord.txt was taken
// from the visitors as they stood when it was written; stored profiles and action lists
// depend on every line of it, so a change of the layout shows here as a changed line.
// TARVEX_WRITE_VISITOR_SETTINGS=1 writes the record anew.
#include <gtest/gtest.h>
#include <cxxabi.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "GAArray.h"
#include "GADoc.h"
#include "GException.h"
#include "GOActionRegistry.h"
#include "GOVActionsLayer.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "RecordFile.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRecord = fs::path(TARVEX_SOURCE_DIR) / "tests" / "checkfix" / "VisitorSettingsRecord.txt";

std::string ClassName(const GOVisitorBase& visitor) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(visitor).name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : typeid(visitor).name();
    std::free(name);
    return out;
}

std::string Unparse(const GOPDFDict& dict) {
    const GBuffer text = dict.Unparse();
    return std::string(text.GetData(), text.GetSize());
}

// The visitor's stored settings in PDF syntax, or the failure to store them.
std::string Saved(const GOVisitorBase& visitor, const GADoc& doc) {
    try {
        GOVisitorSettings settings{GOPDFDict(doc)};
        visitor.Save(settings);
        return Unparse(settings.GetDict());
    } catch (const GException& e) {
        return "error " + std::to_string(e.GetID());
    }
}

std::string Loaded(GOVisitorBase& visitor, const GOPDFDict& dict, const GADoc& doc) {
    try {
        visitor.Load(GOVisitorSettings(dict));
    } catch (const GException& e) {
        return "error " + std::to_string(e.GetID());
    }
    return Saved(visitor, doc);
}

std::string Describe(const GValue& value) {
    switch (value.GetType()) {
        case GValue::kBool:
            return value.GetBool() ? "bool:true" : "bool:false";
        case GValue::kLong:
            return "long:" + std::to_string(value.GetLong());
        case GValue::kDouble: {
            std::ostringstream out;
            out << "double:" << value.GetDouble();
            return out.str();
        }
        case GValue::kString:
            return "string:" + value.GetString().GetUTF8();
        default:
            return "type:" + std::to_string(long(value.GetType()));
    }
}

// Another value of the same type (null for types that are not perturbed).
GValue Perturbed(const GValue& value) {
    switch (value.GetType()) {
        case GValue::kBool:
            return GValue(!value.GetBool());
        case GValue::kLong:
            return GValue(long(value.GetLong() + 1));
        case GValue::kDouble:
            return GValue(value.GetDouble() + 0.5);
        case GValue::kString:
            return GValue(GString(value.GetString().GetUTF8() + "x"));
        default:
            return GValue();
    }
}

// The stored settings with each of the visitor's own keys (below the common ones) changed:
// numbers grow, flags flip, texts get longer. Other entries stay.
GOPDFDict PerturbedSettings(const GOVisitorBase& visitor, const GADoc& doc) {
    GOVisitorSettings settings{GOPDFDict(doc)};
    try {
        visitor.Save(settings);
    } catch (const GException&) {
    }
    GOPDFDict& d = settings.GetDict();
    for (const GName& key : d.GetKeys()) {
        const std::string text = key.GetString();
        if (text.empty() || text.size() >= 6 || text.find_first_not_of("0123456789") != std::string::npos) continue;
        const GAObject value = d.Get(key);
        if (value.IsBoolean())
            d.PutBoolean(key, !value.GetBoolean());
        else if (value.IsInteger())
            d.PutInteger(key, value.GetInteger() + 1);
        else if (value.IsReal())
            d.PutReal(key, value.GetReal() + 0.5);
        else if (value.IsString())
            d.PutText(key, GString(d.GetTextValue(key).GetUTF8() + "x"));
    }
    return d;
}

// One visitor's record: lines that name the visitor, what it stores, its attributes, what it
// stores after reading changed settings, after reading empty settings, and after every
// attribute was given another value.
std::string Record(long id, const GADoc& doc) {
    std::unique_ptr<GOVisitorBase> visitor(GOActionRegistry::GetActionWithID(id));
    if (!visitor) return "id " + std::to_string(id) + " (none)\n";
    std::ostringstream out;
    out << "id " << id << " " << ClassName(*visitor) << "\n";
    out << "  saved " << Saved(*visitor, doc) << "\n";
    out << "  attributes";
    for (const auto& entry : visitor->GetAttributes())
        out << " " << entry.first.GetString() << "=" << Describe(entry.second);
    out << "\n";

    std::unique_ptr<GOVisitorBase> changed(GOActionRegistry::GetActionWithID(id));
    out << "  changed " << Loaded(*changed, PerturbedSettings(*visitor, doc), doc) << "\n";
    std::unique_ptr<GOVisitorBase> empty(GOActionRegistry::GetActionWithID(id));
    out << "  empty " << Loaded(*empty, GOPDFDict(doc), doc) << "\n";

    std::unique_ptr<GOVisitorBase> bound(GOActionRegistry::GetActionWithID(id));
    std::vector<std::pair<GName, GValue>> attributes;
    for (const auto& entry : bound->GetAttributes()) attributes.emplace_back(entry.first, entry.second);
    for (const auto& [name, value] : attributes) {
        const GValue other = Perturbed(value);
        if (!other.IsNull()) bound->SetAttribute(name, other);
    }
    bound->UpdateSelf();
    out << "  from attributes " << Saved(*bound, doc) << "\n";
    return out.str();
}

class VisitorSettingsRecord : public ::testing::Test {
protected:
    void SetUp() override {
        GOVActionsLayer::Initialize();
        fDoc.Open();
    }
    void TearDown() override { GOVActionsLayer::Finalize(); }
    GADoc fDoc;
};

TEST_F(VisitorSettingsRecord, EveryRegisteredVisitorStoresAndReadsItsSettingsAsRecorded) {
    const std::vector<long> ids = GOActionRegistry::GetActionIDs(true);
    ASSERT_GT(ids.size(), 50u);
    std::string actual;
    for (long id : ids) actual += Record(id, fDoc);

    ExpectRecordFile(actual, kRecord.string(), "TARVEX_WRITE_VISITOR_SETTINGS", "id ");
}

// No two visitor classes share an action id: the registry keeps one prototype an id, so the
// class registered first would be unreachable by its id.
TEST_F(VisitorSettingsRecord, EveryActionIdBelongsToOneVisitorClass) {
    EXPECT_EQ(GOActionRegistry::GetReplacedIDs(), std::vector<long>{});
}

// A clone stores exactly what its original stores, also after the original read changed
// settings and after its attributes changed.
TEST_F(VisitorSettingsRecord, EveryRegisteredVisitorsCloneStoresWhatTheOriginalStores) {
    for (long id : GOActionRegistry::GetActionIDs(true)) {
        std::unique_ptr<GOVisitorBase> visitor(GOActionRegistry::GetActionWithID(id));
        ASSERT_TRUE(visitor) << id;
        SCOPED_TRACE(ClassName(*visitor));
        std::unique_ptr<GOVisitorBase> clone(visitor->CreateClone());
        EXPECT_EQ(Saved(*clone, fDoc), Saved(*visitor, fDoc));

        try {
            visitor->Load(GOVisitorSettings(PerturbedSettings(*visitor, fDoc)));
        } catch (const GException&) {
            continue;  // settings the visitor refuses leave nothing to compare
        }
        clone.reset(visitor->CreateClone());
        EXPECT_EQ(Saved(*clone, fDoc), Saved(*visitor, fDoc));
        EXPECT_EQ(clone->GetAttributes().GetSize(), visitor->GetAttributes().GetSize());
        for (const auto& entry : visitor->GetAttributes())
            EXPECT_EQ(Describe(clone->GetAttribute(entry.first)), Describe(entry.second)) << entry.first.GetString();

        // Saved settings read into a fresh visitor give the same settings again.
        GOVisitorSettings settings{GOPDFDict(fDoc)};
        visitor->Save(settings);
        std::unique_ptr<GOVisitorBase> fresh(GOActionRegistry::GetActionWithID(id));
        fresh->Load(settings);
        EXPECT_EQ(Saved(*fresh, fDoc), Saved(*visitor, fDoc));
    }
}

}  // namespace
