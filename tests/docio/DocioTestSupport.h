#pragma once
#include "GADocio.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

// The fixture of the low-level PDF tests.
class DocioTest : public PdfBuilderTestDir {};
