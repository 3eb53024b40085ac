#pragma once
#include <cstdint>
#include <memory>

#include "GBuffer.h"
#include "GContainers.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GProgress.h"
#include "GString.h"

// E-mail sending over SMTP: one call of Send configures the mail component, connects, sends
// and disconnects. A failure answers false and leaves a text for the user (GetErrorText) and
// the mailer's own description or the last lines of the server dialogue (GetDetails).

class GNSendEmailImp : GNonCopyable {
public:
    virtual ~GNSendEmailImp() = default;
    virtual void SetCredentials(const GString& user, const GString& password) = 0;
    virtual void SetMessageFlag(int32_t flag) = 0;
    virtual bool Send(const GBuffer& server, uint16_t port, const GString& toAddress, const GString& toName,
                      const GString& fromAddress, const GString& fromName, const GString& subject, const GString& body,
                      const GTable<GPathName>& attachments, GProgressor* progressor) = 0;
    virtual GString GetErrorText() const = 0;
    virtual GString GetDetails() const = 0;
    virtual int32_t GetTimeout() const = 0;
    virtual void SetTimeout(int32_t seconds) = 0;
};

class GNSendEmail : GNonCopyable {
public:
    // Type 0 takes its implementation from the network factory (raises GNException when the
    // component library cannot be loaded); any other type, or a layer that is not started,
    // leaves the facade without one, and Send then answers false.
    explicit GNSendEmail(int32_t type = 0);
    virtual ~GNSendEmail();
    virtual void SetCredentials(const GString& user, const GString& password);
    virtual void SetMessageFlag(int32_t flag);

    // True when the message was sent. The attachments are sent under their own leaf names; a
    // temporary copy of an attachment that cannot be made raises its GException.
    bool Send(const GBuffer& server, uint16_t port, const GString& toAddress, const GString& toName,
              const GString& fromAddress, const GString& fromName, const GString& subject, const GString& body,
              const GTable<GPathName>& attachments, GProgressor* progressor = nullptr);
    GString GetErrorText() const;
    GString GetDetails() const;
    int32_t GetTimeout() const;
    void SetTimeout(int32_t seconds);

private:
    std::unique_ptr<GNSendEmailImp> fImp;
};

// The text as UTF-8 in Base64 (no line breaks); with `encodedWord`, wrapped as a header
// encoded word "=?UTF-8?B?...?=". An empty text gives an empty result.
GBuffer EncodeHeaderText(const GString& text, bool encodedWord);

// A file handed to the mail component by a path of ASCII bytes: a path that is not ASCII is
// replaced by a file "TempFile" in a unique folder of its own in the library's temporary
// folder, a copy of the source (or an empty file), removed with the object.
class GNAttachmentFile : GNonCopyable {
public:
    // Raises the GException of a copy that cannot be made (its folder is removed first).
    GNAttachmentFile(const GPathName& source, bool copy);
    ~GNAttachmentFile();
    const GPathName& GetSourcePath() const { return fSource; }
    const GPathName& GetPath() const { return fPath; }
    const GBuffer& GetAsciiPath() const { return fAsciiPath; }
    bool IsCopy() const { return fPath != fSource; }
    // Copies the handed-over file back to the source when they differ.
    void CopyBack(bool overwrite);

private:
    GPathName fSource;
    GPathName fPath;
    GBuffer fAsciiPath;
};
