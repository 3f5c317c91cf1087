#pragma once

// How the stored fields of each version become the fields of a job.

#include <filesystem>

#include "header_fields.h"
#include "jobfile/job.h"
#include "jobfile/job_io.h"
#include "jobfile/result.h"

namespace jobfile::detail {

// Refuses numbers a job cannot hold: a grid that is negative, oversized or
// overflows, and NaN or infinity in any number the version stores and the
// reader uses. `hasExtension` says whether `extension` was read.
Status CheckStoredNumbers(const StoredHeader& header, const StoredExtension& extension,
                          bool hasExtension);

// Fills every setting of `job` from the stored fields, with the defaults and
// conversions older versions need, and then refuses a probe type the options
// do not accept. Arrays are left alone.
Status ApplyStoredFields(const StoredHeader& header, const StoredExtension& extension,
                         const LoadOptions& options, const std::filesystem::path& jobPath,
                         TJob& job);

}  // namespace jobfile::detail
