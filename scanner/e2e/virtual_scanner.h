// The scanner brought into service in this process on the virtual station,
// as the program does it with --station=virtual:FILE: the probe through the
// probe library, a 3000 THK table on the station's serial controller, and
// the part the world holds. The station library reads its configuration
// once per process, so one rig serves every test of a test program.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "jobfile/job.h"
#include "scan_truth.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner/station_binding.h"
#include "station/holed_part.h"

namespace e2e {

// The station every end-to-end check runs on: the demo part with a hole
// cut through the cap's flank, an encoder of the table motors' resolution,
// a clock 10 times real time. (A stream line ends when no record came for
// the library's 500 ms of station time; on a faster clock a host that is
// kept off the processor for a few tens of milliseconds would end lines.)
inline constexpr station::HoleRect kHole{29.0, 4.0, 33.0, 8.0};
inline constexpr double kClockSpeed = 10.0;
inline constexpr double kEncoderPulsesPerMm = 2000.0;
// The text of that station's configuration.
std::string StationConfigText(std::string_view extraSections = {});

// The scanner settings of a 3000 THK table working in workingDir.
std::string ScannerSettingsText(const std::filesystem::path& workingDir);

// A folder of its own under the temporary folder, removed with the object.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A station and table other than the one above, for the checks that
// must see tables whose X motors run opposite ways.
struct RigTable {
  const char* name = "3000 THK";
  std::string scannerSettings;  // the table's keys of [OperatorSettings], CR LF ended
  std::string stationSections;  // the station's [Stage], [Motion] and [Part] sections
  double encoderPulsesPerMm = kEncoderPulsesPerMm;
  // The part the station's [Part] section makes, for the truth.
  std::shared_ptr<const station::PartModel> part;
};

class VirtualScanner {
 public:
  // Made on first use, on the 3000 THK table over the demo part with the
  // hole, or on table when given (the station library reads its
  // configuration once per process, so the first call decides); a station
  // that cannot be made fails the calling test with the reason (Error()).
  static VirtualScanner& Instance();
  static VirtualScanner& Instance(const RigTable& table);

  bool Ready() const { return ready_; }
  const std::string& Error() const { return error_; }
  scanner::TScannerFactory& Factory() { return *factory_; }
  scanner::ScriptedOperator& Operator() { return operator_; }
  const std::filesystem::path& WorkingDir() const { return workingDir_; }

  // The part the world holds, for the truth.
  const station::PartModel& Part() const { return *part_; }
  // The noise of the job's lens and power.
  NoiseModel NoiseOf(const jobfile::TJob& job) const;
  // The geometry a run of job on this table gives (after the run: the mode
  // it really used).
  ScanGeometry GeometryOf(const jobfile::TJob& job) const;

  // A job over the region X lowX..lowX+lengthX, Y lowY..lowY+widthY of the
  // part, ready to run on this table: the lens's default power, one scan,
  // the line velocity kept at velocityMmPerS.
  void DefineJob(double lowXMm, double lengthXMm, double lowYMm, double widthYMm, std::int32_t pointsX,
                 std::int32_t pointsY, double velocityMmPerS);

 private:
  explicit VirtualScanner(const RigTable* table);
  static VirtualScanner& Made(const RigTable* table);

  ScratchFolder folder_{"e2e-scanner"};
  std::filesystem::path workingDir_;
  scanner::ScriptedOperator operator_;
  std::unique_ptr<scanner::StationBinding> binding_;
  std::optional<scanner::TScannerFactory> factory_;
  std::shared_ptr<const station::PartModel> part_;
  double encoderPulsesPerMm_ = kEncoderPulsesPerMm;
  std::string tableName_;
  bool ready_ = false;
  std::string error_;
};

}  // namespace e2e
