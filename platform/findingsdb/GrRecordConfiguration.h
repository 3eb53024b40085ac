#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GContainers.h"
#include "GrValue.h"
#include "GrWarningLevel.h"

class GrReportDatabase;

// The text side of a configuration: the string-pool id of its message and, when a
// report customiser overrides it, the override text. Messages may hold "%1".."%9"
// (filled with the configuration's constants other than category and action id, in
// order) and "%Name%" (filled with the constant or the first object's value of that name).
class GrRecordContext {
public:
    int32_t GetStringID() const { return fStringID; }
    void SetStringID(int32_t id) { fStringID = id; }
    bool HasOverrideString() const { return fHasOverride; }
    const GString& GetOverrideString() const { return fOverride; }
    void SetOverrideString(const GString& text) {
        fOverride = text;
        fHasOverride = true;
    }
    void ClearOverrideString() {
        fOverride.Clear();
        fHasOverride = false;
    }

private:
    int32_t fStringID = 0;
    GString fOverride;
    bool fHasOverride = false;
};

// Names of the constants every configuration may carry.
class GrRecordConstants {
public:
    static const GName cCategory;  // the report category's name (GrReportCategory::CategoryTypeToName)
    static const GName cActionID;  // the id of the action that logged (-1 for the system's own)
};

// What one check (or fix, or information) reports: its warning level, whether its
// findings may be signed off, its message, its constants (values common to all its
// findings) and the names of the variables it logs per object, in first-logged order.
// The configuration number is unique within its database and orders configurations
// in creation order.
//
// Findings of one configuration are grouped into report items; by default every
// finding of the configuration (within one report context) joins one item. Grouping
// names split them: findings join an item only when their values of those names are
// equal. Names used in the message as "%Name%" count as grouping names too, so that
// an item's message is the same for all its objects.
class GrRecordConfiguration {
public:
    GrRecordConfiguration(uint32_t number, GrWarningLevel::Type level, bool allowSignOff)
        : fNumber(number), fLevel(level), fAllowSignOff(allowSignOff) {}

    uint32_t GetNumber() const { return fNumber; }
    const GrWarningLevel& GetWarningLevel() const { return fLevel; }
    void SetWarningLevel(GrWarningLevel::Type level) { fLevel.SetType(level); }
    bool GetAllowSignOff() const { return fAllowSignOff; }
    void SetAllowSignOff(bool allow) { fAllowSignOff = allow; }

    GrRecordContext& GetContext() { return fContext; }
    const GrRecordContext& GetContext() const { return fContext; }

    void LogConstant(const GName& name, const GrValue& value) { GrSetNamedValue(fConstants, name, value); }
    const GrValue* GetConstant(const GName& name) const { return GrFindNamedValue(fConstants, name); }
    const GrNamedValues& GetConstants() const { return fConstants; }
    GTable<GName> GetConstantNames() const;

    GTable<GName> GetVariableNames() const;
    void AddVariableName(const GName& name);

    void AddGroupingName(const GName& name);
    const std::vector<GName>& GetGroupingNames() const { return fGroupingNames; }
    // Findings on different pages never share an item (per-page informations).
    void SetGroupByPage(bool on) { fGroupByPage = on; }
    bool GetGroupByPage() const { return fGroupByPage; }

    // The category from the category constant (a name or a number); eCheck when absent.
    int32_t GetReportCategory() const;
    // The action id constant, -1 when absent.
    int64_t GetActionID() const;

private:
    uint32_t fNumber;
    GrWarningLevel fLevel;
    bool fAllowSignOff;
    GrRecordContext fContext;
    GrNamedValues fConstants;
    std::vector<GName> fVariableNames;
    std::vector<GName> fGroupingNames;
    bool fGroupByPage = false;
};

// Makes configurations in one database (the database owns them).
class GrRecordConfigMgr {
public:
    explicit GrRecordConfigMgr(GrReportDatabase& database) : fDatabase(&database) {}
    GrRecordConfiguration* GetNewConfiguration(GrWarningLevel::Type level, bool allowSignOff);
    // The same with the level as a number (values outside 0..4 give eNone).
    GrRecordConfiguration* GetNewConfiguration(int32_t level, bool allowSignOff) {
        return GetNewConfiguration(GrWarningLevel::FromInt(level), allowSignOff);
    }
    GrReportDatabase& GetDatabase() const { return *fDatabase; }

private:
    GrReportDatabase* fDatabase;
};
