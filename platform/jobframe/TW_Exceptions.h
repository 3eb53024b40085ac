#pragma once
#include "QX_EException.h"

// Base of the task framework's exceptions.
class TW_ETaskException : public QX_EException {
    QX_DECLARE_EXCEPTION(TW_ETaskException)
public:
    using QX_EException::QX_EException;
    TW_ETaskException() = default;
};

// The host cancelled the job: raised by the next stage or progress call.
class TW_ETaskCanceled : public TW_ETaskException {
    QX_DECLARE_EXCEPTION(TW_ETaskCanceled)
public:
    using TW_ETaskException::TW_ETaskException;
    TW_ETaskCanceled() = default;
};
