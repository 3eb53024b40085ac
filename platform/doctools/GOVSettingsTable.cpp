/*
 * Moves a visitor's settings between its fields, its attributes and its stored dictionary, driven
 * by a list of rows. Each row reaches its field through a getter and a setter that exchange a
 * GValue, so the code here needs no knowledge of the concrete visitor class. Attributes are
 * offered from the fields first and read back later, while Save and Load work on the fields
 * directly.
 */
#include "GOVSettingsTable.h"

#include "GName.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"

// One row ------------------------------------------------------------------------------

void GOVSetting::Save(const GOVisitorBase& visitor, GOVisitorSettings& settings) const {
    if (!fKey) return;
    const GValue value = Get(visitor);
    GOPDFDict& dict = settings.GetDict();
    switch (fKind) {
        case kBool:
            dict.PutBoolean(fKey, value.GetBool());
            break;
        case kLong:
            dict.PutInteger(fKey, long(value.GetLong()));
            break;
        case kReal:
            dict.PutReal(fKey, value.GetDouble());
            break;
        case kText:
            dict.PutText(fKey, value.GetString());
            break;
        case kBytes:
            dict.PutStringBytes(fKey, value.GetBuffer());
            break;
    }
}

void GOVSetting::Load(GOVisitorBase& visitor, const GOVisitorSettings& settings) const {
    if (!fKey) return;
    const GOPDFDict& dict = settings.GetDict();
    // The dictionary is asked first in each case below, so the flag matters only when that read
    // fails; the zero-initialised local then becomes the value.
    const bool zero = (fFlags & kZeroWhenMissing) != 0;
    GValue value;
    switch (fKind) {
        case kBool: {
            bool b = false;
            if (dict.GetBoolean(fKey, b) || zero) value = GValue(b);
            break;
        }
        case kLong: {
            long n = 0;
            if (dict.GetInteger(fKey, n) || zero) value = GValue(n);
            break;
        }
        case kReal: {
            double d = 0;
            if (dict.GetReal(fKey, d) || zero) value = GValue(d);
            break;
        }
        case kText: {
            GString s;
            if (dict.GetText(fKey, s) || zero) value = GValue(s);
            break;
        }
        case kBytes: {
            GBuffer b;
            if (dict.GetStringBytes(fKey, b) || zero) value = GValue(b);
            break;
        }
    }
    // Without the key (or with a value of another type) the field keeps its value.
    if (!value.IsNull()) Set(visitor, value);
}

// The table ----------------------------------------------------------------------------

GOVSettingsTable::GOVSettingsTable(std::initializer_list<GOVSetting> rows, const GOVSettingsTable* parent) {
    // The parent's rows are copied, so the parent table is not needed after construction.
    if (parent) fRows = parent->fRows;
    fRows.insert(fRows.end(), rows.begin(), rows.end());
}

// Rows flagged kNotReadBack are offered here too; only UpdateFields passes over them.
void GOVSettingsTable::InitializeAttributes(GOVisitorBase& visitor) const {
    for (const GOVSetting& row : fRows)
        if (row.GetAttribute()) visitor.AddAttribute(GName(row.GetAttribute()), row.Get(visitor));
}

void GOVSettingsTable::UpdateFields(GOVisitorBase& visitor) const {
    for (const GOVSetting& row : fRows) {
        if (!row.GetAttribute() || (row.GetFlags() & GOVSetting::kNotReadBack)) continue;
        const GValue value = visitor.GetAttribute(GName(row.GetAttribute()));
        // A null attribute leaves the field as it was.
        if (!value.IsNull()) row.Set(visitor, value);
    }
}

void GOVSettingsTable::Save(const GOVisitorBase& visitor, GOVisitorSettings& settings) const {
    for (const GOVSetting& row : fRows) row.Save(visitor, settings);
}

// Only fields are written; attributes that were already offered do not change here.
void GOVSettingsTable::Load(GOVisitorBase& visitor, const GOVisitorSettings& settings) const {
    for (const GOVSetting& row : fRows) row.Load(visitor, settings);
}
