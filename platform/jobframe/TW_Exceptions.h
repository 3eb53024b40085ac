#pragma once
#include "QX_EException.h"

// Base of the task framework's exceptions.
class TW_ETaskException : public QX_EException {
    QX_DECLARE_PLAIN_EXCEPTION(TW_ETaskException, QX_EException)
};

// The host cancelled the job: raised by the next stage or progress call.
class TW_ETaskCanceled : public TW_ETaskException {
    QX_DECLARE_PLAIN_EXCEPTION(TW_ETaskCanceled, TW_ETaskException)
};
