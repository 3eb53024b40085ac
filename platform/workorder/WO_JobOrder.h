#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "QX_EException.h"
#include "QX_TContainers.h"
#include "TName.h"

// One job as the host orders it: what the job ticket file says.
struct WO_TJobOrder {
    std::string ticketPath;  // absolute path of the ticket file
    QX_TString taskType;
    uint32_t debugValue = 0;
    QX_TString routingText;
    QX_TString alternateRoutingText;
    std::vector<QX_TURL> inputs;  // existing, readable files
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
WO_TJobOrder WO_ReadTicket(const std::string& path);
// The same for ticket text in memory (baseFolder: where relative paths start).
WO_TJobOrder WO_ParseTicket(const std::string& xml, const std::string& baseFolder, const std::string& name);

// The workorder module's initialisation (starts the XML parser).
extern "C" bool __QX_INITIALIZATION_FUNCTION_workorder__();
bool WO_IsInitialized();
