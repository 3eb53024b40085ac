#pragma once

class GADoc;

// Before a save: a certified document's active session receives the comment of the current
// configuration's certification parameters, and the history setting follows their history
// action (0 keep the history: file mapping 1; 1 drop it: file mapping 0; other values leave
// it). Nothing happens to a document that is not certified. Raises GDCException 2215 when a
// certified document is saved without a current configuration.
void PrepareCertificationForSave(GADoc& doc);
