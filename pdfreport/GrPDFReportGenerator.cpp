#include "GrPDFReportGenerator.h"
