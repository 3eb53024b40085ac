#pragma once
#include "GOVFamilies.h"
#include "GOVSettingsTable.h"
#include "GOVisitorBase.h"

class GODocument;

// A visitor of the family Base that tests the document by a rule of two whole-number
// settings: the check and the selection of one rule derive from it and share the settings,
// the settings table and the test. Rule names the settings' attributes (kFirstName for key 1
// of the stored settings, kSecondName for key 2) and gives the test:
//
//   struct GOVFooRule {
//       static constexpr const char* kFirstName = "Value";
//       static constexpr const char* kSecondName = "Location";
//       static bool Holds(const GODocument& document, long value, long location);
//   };
//   class GOVCheckFoo : public GOVDocumentTest<GOVDefaultCheck, GOVFooRule> { ... };
template <class Base, class Rule>
class GOVDocumentTest : public Base {
protected:
    GOVDocumentTest(long id, long titleID, long first, long second)
        : Base(id, 1, titleID), fFirst(first), fSecond(second) {}
    const GOVSettingsTable* GetSettingsTable() const override {
        static const GOVSettingsTable table{
            GOVField<&GOVDocumentTest::fFirst>(1, Rule::kFirstName),
            GOVField<&GOVDocumentTest::fSecond>(2, Rule::kSecondName),
        };
        return &table;
    }
    // Whether the document passes the rule's test with the two settings.
    bool Matches(const GODocument& document) const { return Rule::Holds(document, fFirst, fSecond); }

    long fFirst;
    long fSecond;
};

// The selection of a rule: it selects the document when the document passes the rule's test.
//
//   class GOVSelectByFoo : public GOVDocumentTestSelect<GOVFooRule> { ... };
template <class Rule>
class GOVDocumentTestSelect : public GOVDocumentTest<GOVDefaultSelect, Rule> {
public:
    bool Select(GODocument& document) override { return this->Matches(document); }

protected:
    using GOVDocumentTest<GOVDefaultSelect, Rule>::GOVDocumentTest;
};
