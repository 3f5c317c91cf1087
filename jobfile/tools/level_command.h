#pragma once

#include <string_view>

#include "jobfile/job_io.h"

// jobtool's "level" command: subtracts the least-squares plane, or the
// plane through three chosen points, from a job's heights and prints the
// plane as JSON. `args` holds the words after "level"; `load` reads IN.
// Returns the exit status: 0 done, 1 a file refused, 2 an argument refused;
// `refuseUsage` prints an argument's refusal with the usage and returns 2.
int RunLevelCommand(int count, char** args, const jobfile::LoadOptions& load,
                    int (*refuseUsage)(std::string_view message));
