#pragma once
#include "GBuffer.h"
#include "GContainers.h"
#include "GPathName.h"
#include "GStream.h"
#include "GString.h"

// A complete e-mail message in MIME form written to a stream: the address and subject
// headers, a plain-text body and file attachments, all in Base64, lines ended by CR LF.

// The boundary of every multipart message.
extern const char* gGNMimeBoundary;

class GNMimeWriter {
public:
    explicit GNMimeWriter(GOutStream& out) : fOut(out) {}

    // "To:", "From:", "Subject:" and "MIME-Version:". Names outside ASCII are written as
    // encoded words; line breaks in the texts are written as spaces.
    void WriteMessageHeaders(const GString& toAddress, const GString& toName, const GString& fromAddress,
                             const GString& fromName, const GString& subject);
    void WriteSinglePartHeader();
    void WriteMultipartHeader();
    void WriteTextPart(const GString& body);
    // Raises GException when the file cannot be read.
    void WriteAttachmentPart(const GPathName& file);
    void WriteClosingBoundary();

private:
    void Write(const GBuffer& bytes) { fOut.Write(bytes); }
    void Write(const char* text) { fOut.Write(text); }
    GOutStream& fOut;
};

// The whole message. False, with the error text, when an attachment cannot be read (what was
// written up to then stays in the stream).
bool WriteMimeMessage(const GString& toAddress, const GString& toName, const GString& fromAddress,
                      const GString& fromName, const GString& subject, const GString& body,
                      const GTable<GPathName>& attachments, GString& errorText, GOutStream& out);
// The text part, then the attachment parts and the closing boundary when there are
// attachments, to a new file. Raises GException when the file cannot be written or an
// attachment read.
void WriteMimeBody(const GPathName& file, const GString& body, const GTable<GPathName>& attachments);
// The top-level header block of a multipart message.
void BuildMultipartHeader(GBuffer& out);
