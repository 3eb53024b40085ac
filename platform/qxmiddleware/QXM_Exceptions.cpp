/*
 * Class definitions of the middleware's two exception types, base class first.
 */
#include "QXM_Exceptions.h"

QX_DEFINE_CLASS(QXM_EException, QX_EException)
QX_DEFINE_CLASS(QXM_ENoSuchServerMethod, QXM_EException)
