// The string table lives in the support layer so that the report library can use it too.
#pragma once

#include "support/string_table.h"
