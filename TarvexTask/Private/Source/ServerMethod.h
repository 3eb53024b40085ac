#pragma once
#include "QX_TAny.h"
#include "QX_TContainers.h"

// The handler of the server methods the task offers to the host. The request's text
// under "M" names the method; the one method is "GenerateVariableSet", which answers
// with the XML of a variable set holding one Runename variable per Runename of the task
// template "TARVEXTASK". Another name raises QXM_ENoSuchServerMethod with that name; an
// "M" that is not a text (or is missing) raises QX_EIllegalCast.
void HandleServerRequest(const QX_TDict& request, QX_TAny& answer);
