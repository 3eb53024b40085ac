#pragma once

class GOVisitorBase;

// Whether a visitor of this type changes the document (or may): changes, additions,
// removals and other changes. Checks, inventories, selections, settings (the run's report
// context or colour management) and cosmetic groups only read it.
bool GOVChangesDocument(const GOVisitorBase& visitor);
