#pragma once
#include "QX_TAny.h"
#include "TName.h"

// Writes the XML of a variable set that holds one Runename variable for each Runename of
// the name resolver into the answer (a QX_TDataBlock). With labels, the set and its
// variables carry names and descriptions in the languages of the task.
void GenerateVariableSetXml(const TName& names, QX_TAny& answer, bool withLabels);
