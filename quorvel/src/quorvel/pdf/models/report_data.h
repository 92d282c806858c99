// The report pages' values: the report data and result rows as the door to the belt library
// hands them out.
#pragma once

#include "quorvel/provider/report_data.h"
