#include "GcwRecords.h"
