// The job the scanner is defining or measuring: the job record of the job
// file (read and written only through jobfile/) plus what the scanner adds,
// and the operations the main window's commands call.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "jobfile/job.h"
#include "scanner/operator_messages.h"

namespace scanner {

// The lens the probe is using now, as a new job takes it over.
struct ActiveLensFacts {
  std::string name;
  std::int32_t defaultPower = 0;
  std::int32_t defaultFinePower = 0;
  float distanceMin = 0;  // mm
  float distanceMax = 0;  // mm
};

// What a job needs to know about the station it is made on; the scanner
// factory answers, tests answer with fixed values.
class JobStation {
 public:
  virtual ~JobStation() = default;
  // The type the scan table runs as; a job of any other type is refused.
  virtual std::uint8_t ScanTableType() const = 0;
  virtual std::int32_t HeadSN() const = 0;
  virtual ActiveLensFacts ActiveLens() const = 0;
  virtual std::int32_t ProbeFrequency() const = 0;  // Hz, the probe settings' frequency
  virtual float RadiusFactor() const = 0;           // the station's calibration
  virtual float ZFactor() const = 0;
  virtual std::int32_t Units() const = 0;  // the preferences' display units
  // Whether a job exists for the main window's job commands.
  virtual void SetJobAvailable(bool available) = 0;
};

// Scan-table types whose new jobs differ.
inline constexpr std::uint8_t kTableTimeSeries = 1;
inline constexpr std::uint8_t kTableMicroscope = 4;

class TJob : public jobfile::TJob {
 public:
  TJob(JobStation& station, OperatorMessages& messages);

  // Weights file of the "File" merge of several scans; not kept in job files.
  std::string MeasurementFile;
  // Progress of the run that fills the job (set by the scan engine).
  std::uint8_t RunState = 0;

  // Every field back to its initial value, no arrays.
  void Reset();
  // The values of a new job made at `now` on this station; the job was
  // closed before.
  void NewJob(std::chrono::system_clock::time_point now);
  // Frees the arrays, resets and tells the station no job exists.
  void Close();
  // Reads a job file. On failure the operator has seen why (an error box)
  // and the job is as it was.
  bool LoadFromFile(const std::filesystem::path& path);
  // Writes the job as the current version, replacing `path` only once the
  // new file is complete. On failure the operator has seen why and the file
  // on disk is as it was. (The main window ignores the result; a batch run
  // does not.)
  bool SaveToFile(const std::filesystem::path& path);
  // Writes the point-cloud program's height file; problems end it with an
  // error box, or silently when writing fails half-way.
  void ExportPointCloud(const std::filesystem::path& path);

 private:
  JobStation& station_;
  OperatorMessages& messages_;
};

}  // namespace scanner
