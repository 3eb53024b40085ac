#pragma once

class GADoc;

// Set by a run that edited nothing in the document (only checks and inventories ran): a
// default save then keeps the bytes of the document's file and appends what changed since
// (report data, certification) as an update (see GADocSaveParams).
void GASetKeepsFileOnSave(const GADoc& doc, bool keep);
bool GAKeepsFileOnSave(const GADoc& doc);
