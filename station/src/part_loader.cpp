#include "station/part_loader.h"

#include <exception>
#include <mutex>
#include <utility>

namespace station {
namespace {

std::mutex& LoaderMutex() {
  static std::mutex mutex;
  return mutex;
}

JobPartLoader& LoaderSlot() {
  static JobPartLoader loader;
  return loader;
}

}  // namespace

void RegisterJobPartLoader(JobPartLoader loader) {
  const std::lock_guard lock(LoaderMutex());
  LoaderSlot() = std::move(loader);
}

PartLoadResult LoadJobPart(const std::string& path) {
  JobPartLoader loader;
  {
    const std::lock_guard lock(LoaderMutex());
    loader = LoaderSlot();
  }
  if (!loader) return {nullptr, std::string(kNoJobPartLoaderMessage) + " (" + path + ")."};
  PartLoadResult result;
  try {
    result = loader(path);
  } catch (const std::exception& error) {
    return {nullptr, "The job file " + path + " cannot serve as a part: " + error.what()};
  }
  if (result.error.empty() && !result.part) result.error = "The job file " + path + " holds no height map.";
  if (!result.error.empty()) result.part.reset();
  return result;
}

}  // namespace station
