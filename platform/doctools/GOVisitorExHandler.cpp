#include "GOVisitorExHandler.h"

#include "GException.h"
#include "GOVLoggers.h"

bool GOVisitorExHandler::Run(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const GAbortException&) {
        throw;
    } catch (const GException& error) {
        HandleException(error);
        return false;
    }
}

void GOVisitorExHandler::HandleException(const GException& error) {
    ++fNumErrors;
    GOErrorReporter::GetInstance()->ReportError(error);
}
