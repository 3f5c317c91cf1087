// How a job file becomes the station's part. The job-file format belongs to
// another library, which the station does not link: a program that has it
// registers a loader at run time, before it makes a station whose config
// names a job file ([Part] File=).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "station/grid_part.h"

namespace station {

// Either a grid or, when the file cannot serve as a part, the reason in one
// sentence that names the file.
struct PartLoadResult {
  std::shared_ptr<const GridPart> part;
  std::string error;
};

using JobPartLoader = std::function<PartLoadResult(const std::string& path)>;

// Replaces the loader for this process; an empty function removes it.
// Thread-safe.
void RegisterJobPartLoader(JobPartLoader loader);

// Loads the job file through the registered loader. Without one, or when
// the loader fails or gives no part, the result carries an error; it never
// throws for a bad file.
PartLoadResult LoadJobPart(const std::string& path);

inline constexpr const char* kNoJobPartLoaderMessage = "Job-file parts are not available in this build";

}  // namespace station
