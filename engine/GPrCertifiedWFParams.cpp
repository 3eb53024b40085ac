#include "GPrCertifiedWFParams.h"
