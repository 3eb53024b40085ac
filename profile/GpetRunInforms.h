#pragma once

class GOVisitorBase;
class GOVTable;

// Every compiled profile ends its main pass with two informs: the pages and the filters,
// formats and compression of the document. They belong to the check-and-fix actions, which
// install their creators here at their start.
using GpetInformCreator = GOVisitorBase* (*)();

void GpetSetRunInformCreators(GpetInformCreator informPages, GpetInformCreator informFilterFormatCompr);
bool GpetHasRunInformCreators();
// Appends the page inform and the filter inform, each with its logging on (nothing when the
// creators are not installed).
void GpetAppendRunInforms(GOVTable& table);
