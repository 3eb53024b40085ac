#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QX_EException.h"
#include "QX_TContainers.h"
#include "TName.h"

// A file of a job opened for reading once, when the ticket is read: every later use of
// it (processing, the copy routed as received) goes through this descriptor, never
// through the file's name again, so that whatever another party puts at the name
// afterwards is never read. The descriptor closes with the last holder.
class WO_TOpenFile {
public:
    explicit WO_TOpenFile(int fd) : fFd(fd) {}
    ~WO_TOpenFile();
    WO_TOpenFile(const WO_TOpenFile&) = delete;
    WO_TOpenFile& operator=(const WO_TOpenFile&) = delete;
    int Descriptor() const { return fFd; }

private:
    int fFd;
};

// One job as the host orders it: what the job ticket file says.
struct WO_TJobOrder {
    std::string ticketPath;  // absolute path of the ticket file
    QX_TString taskType;
    uint32_t debugValue = 0;
    QX_TString routingText;
    QX_TString alternateRoutingText;
    std::vector<QX_TURL> inputs;  // existing, readable files
    // One per input: the input's regular file, opened when the ticket was read.
    std::vector<std::shared_ptr<const WO_TOpenFile>> inputFiles;
    QX_TURL outputFolder;
    QX_TString outputName;                // may be empty
    QX_TDict parameters;                  // typed job parameters
    std::vector<TN_TNameInfo> runenames;  // the job's Runename values
    QX_TString templateTask;              // task of the template names
    std::vector<TN_TNameInfo> templateNames;
    QX_TString localizationFile;  // default localisation database of the Runenames
};

// A ticket that cannot be used. Text: what is wrong (with the line where it is known);
// argument: the ticket path.
class WO_ETicketException : public QX_EException {
    QX_DECLARE_PLAIN_EXCEPTION(WO_ETicketException, QX_EException)
};

// Reads a job ticket file (format: see the README). Relative paths in the ticket are
// taken from the ticket's folder. Raises WO_ETicketException for a file that is missing,
// unreadable, not XML, not a ticket, holds values of the wrong form, or names inputs
// that do not exist or cannot be read.
//
// Each input is opened here, once: never through a link at its name, and with
// TARVEX_INPUT_ROOTS set only below one of the folders it names: the path up to a folder
// that is one of the roots (the same folder, by device and inode) is resolved as the
// system resolves it, every component below that folder without following a link, and
// the file must have no other name (a second hard link could be a name outside the
// roots). What was opened must be a regular file (the type taken from the descriptor).
WO_TJobOrder WO_ReadTicket(const std::string& path);
// The same for ticket text in memory (baseFolder: where relative paths start).
WO_TJobOrder WO_ParseTicket(const std::string& xml, const std::string& baseFolder, const std::string& name);

// The workorder module's initialisation (starts the XML parser).
extern "C" bool __QX_INITIALIZATION_FUNCTION_workorder__();
bool WO_IsInitialized();
