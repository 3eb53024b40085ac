#pragma once
#include <cstdint>
#include <functional>

#include "GPathName.h"

class GADoc;
class GmProfile;
class GrRDBChain;

// Before a save: a certified document's active session receives the comment of the current
// configuration's certification parameters, and the history setting follows their history
// action (0 keep the history: file mapping 1; 1 drop it: file mapping 0; other values leave
// it). Nothing happens to a document that is not certified. Raises GDCException 2215 when a
// certified document is saved without a current configuration.
void PrepareCertificationForSave(GADoc& doc);

// After a run, as the current configuration's certify mode says: a certified document loses
// its certification in mode 2; an uncertified one becomes certified in mode 0. A document
// that is (now) certified then stores the profile that ran in its preflight certificate,
// unless it was certified before and the run reused the certificate's result or the
// parameters do not ask to store the profile. GDCException 2215 without a current
// configuration.
void UpdateCertificationAfterRun(GADoc& doc, bool resultReused, GmProfile* profileRun);
// The same, with the profile that ran asked for only when it is stored (a copy of the
// profile is made for that alone).
void UpdateCertificationAfterRun(GADoc& doc, bool resultReused, const std::function<GmProfile*()>& profileRun);

// A new unique file "SavedDB*.rdb" in the library's temporary folder.
void MakeSavedDatabaseFile(GPathName& out);
// The report database of the document's preflight certificate, written to a new saved
// database file: out gets the file, version 2 or 1 the database's version. GDCException
// 3403 when the certificate holds none (the empty file is removed again).
void ExtractReportDatabaseFile(GADoc& doc, GPathName& out, int32_t& version);
// The sign-off database of the preflight certificate, written to a new saved database file;
// false when the certificate holds none (the file is left for the caller to remove).
bool ExtractSignOffDatabaseFile(GADoc& doc, GPathName& out);

// After a certified run: the run's preflight database is stored in the document's preflight
// certificate as its version-2 report database, and the certificate's sign-off database
// becomes the run's sign-off database (so that the statistics see what was signed off).
// False, with nothing changed, when the document has no preflight certificate. The caller
// then records the result (GsmPreflightData::SetPreflightResult).
bool StoreRunDatabasesInCertificate(GADoc& doc, GrRDBChain& chain);
// The two steps of StoreRunDatabasesInCertificate, each with its share of the progress: the
// preflight database stored in the certificate (half of the share for writing its file, a
// quarter for storing it; false when there is no certificate), then the sign-off database.
bool StoreRunDatabaseInCertificate(GADoc& doc, GrRDBChain& chain);
void TakeCertificateSignOffDatabase(GADoc& doc, GrRDBChain& chain);
