#pragma once
#include <cstdint>

#include "GException.h"
#include "GPathName.h"
#include "GString.h"

struct GsmSealmarkServiceSettings;

// Messages of the online certification service.
enum GsmSealmarkServiceMessage : int32_t {
    kGsmServiceCannotConnect = 10115000,
    kGsmServiceLoginRefused = 10115001,
    kGsmServiceServerDown = 10115002,
    kGsmServiceUnknownProblem = 10115003,
    kGsmServiceLocalFileAccess = 10115004,
    kGsmServiceCommunication = 10115010,
    kGsmServiceAccountRefused = 10115011,
    kGsmServiceCanceled = 10115012,
    kGsmServiceUserDisabled = 10120000,
};

// A failure of the online certification service, carrying one of the service's messages.
class GDException : public GException {
public:
    explicit GDException(int32_t messageID) : GException(messageID) {}
    GException* Clone() const override { return new GDException(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }
};

// The user cancelled a service operation.
class GDCancelException : public GDException {
public:
    GDCancelException() : GDException(kGsmServiceCanceled) {}
    GException* Clone() const override { return new GDCancelException(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }
};

// Registers the service's message texts (the layer start does this too).
void RegisterSealmarkServiceMessages();

void SetSealmarkServiceUserName(GsmSealmarkServiceSettings& settings, const GString& name);

// The name of an operator's status file on the service without its extension: the user
// name and e-mail (each without surrounding white space), joined by "-:-", mixed with the
// settings' status-file key into as many lower-case letters and digits as the joined text
// has UTF-8 bytes.
GString MakeStatusFileKey(const GString& userName, const GString& userEmail, const GString& statusFileKey = GString());
// The key followed by ".txt".
GString GetStatusFileName(const GString& userName, const GString& userEmail, const GString& statusFileKey = GString());
// The key that the service mixes into status file names, unless the settings name another.
const char* GetDefaultStatusFileKey();

// The account status (0 to 3) that a downloaded status file gives: the integer after the
// keyword "status" when it lies in 0..3, else 0; a missing file gives 0. A file that exists
// but cannot be read raises the file's GException.
int32_t ParseAccountStatusFile(const GPathName& path);

// The service message for a failure reported with a network message id, or the id itself
// when the failure is passed on unchanged.
int32_t MapSealmarkServiceError(int32_t networkMessageID);

class GProgressor;
// The account status (0 to 3) of the settings' operator: logs on to the service's FTP
// server, downloads the operator's status file into a temporary file of its own (removed
// again in any case) and reads it; a file without a status gives 0. Network failures are
// raised as GDException with the service message MapSealmarkServiceError gives (ids it
// passes on unchanged are raised as they came). The download's byte counts go to the
// progressor (may be null), which is set to its maximum when the download ends.
int32_t GetSealmarkAccountStatus(const GsmSealmarkServiceSettings& settings, GProgressor* progressor);
