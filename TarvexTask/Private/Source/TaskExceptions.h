#pragma once
#include "QX_EException.h"

// The task's own failures. The job routine turns each kind into its host message.

// Base of the family.
class TX_EException : public QX_EException {
    QX_DECLARE_EXCEPTION(TX_EException)
public:
    TX_EException() = default;
    explicit TX_EException(const QX_TString& text) : QX_EException(text) {}
    TX_EException(const QX_TString& text, const QX_TAny& argument) : QX_EException(text, argument) {}
};

// Declares a failure of the family: a subclass of TX_EException, registered with the class
// registry, with the base's constructors (no text; a text; a text and an argument).
#define TX_DECLARE_TASK_EXCEPTION(Cls)      \
    class Cls : public TX_EException {      \
        QX_DECLARE_EXCEPTION(Cls)           \
    public:                                 \
        using TX_EException::TX_EException; \
    }

// A profile or action list cannot be opened or resolved. Text: the parameter name
// ("TarvexTask.Profile" or "TarvexTask.ActionList"); argument: the location or path.
TX_DECLARE_TASK_EXCEPTION(TX_EBadProfileOrActionListException);

// The job would change a normalized PDF. Text: the message key that says how.
TX_DECLARE_TASK_EXCEPTION(TX_ECannotEditNormalizedPDFException);

// The colour server does not know an ICC profile. Text: the profile name.
TX_DECLARE_TASK_EXCEPTION(TX_EIllegalICCProfileException);

// The report location is unusable. Text: the location; argument: the Runename exception
// that made it unusable, when there is one.
TX_DECLARE_TASK_EXCEPTION(TX_EIllegalReportLocationException);

// The job has neither a profile nor an action list.
TX_DECLARE_TASK_EXCEPTION(TX_ENoProfileNoActionListException);

// A Runename in a parameter cannot be resolved. Text: the parameter name; argument: the
// value.
TX_DECLARE_TASK_EXCEPTION(TX_ERNResolveException);

// The verification profile is empty, unresolvable or missing. Text:
// "TarvexTask.Certified.VerifyProfile"; argument: its text or resolved location.
TX_DECLARE_TASK_EXCEPTION(TX_EVerificationProfileDoesNotExistException);

// Marks every class of the family as registered with the class registry.
void RegisterTaskExceptionClasses();
