#pragma once
#include "QX_EException.h"

// Base of the middleware's exceptions (connection and protocol failures).
class QXM_EException : public QX_EException {
    QX_DECLARE_PLAIN_EXCEPTION(QXM_EException, QX_EException)
};

// A server was asked for a method it does not offer; the text is the method's name.
class QXM_ENoSuchServerMethod : public QXM_EException {
    QX_DECLARE_PLAIN_EXCEPTION(QXM_ENoSuchServerMethod, QXM_EException)
};
