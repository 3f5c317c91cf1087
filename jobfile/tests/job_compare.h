#pragma once

#include "jobfile/job.h"

namespace jobfile_test {

// Compares every field and every array of two jobs, one expectation per
// field, so a failure names the field that differs.
void ExpectSameJob(const jobfile::TJob& expected, const jobfile::TJob& actual);

}  // namespace jobfile_test
