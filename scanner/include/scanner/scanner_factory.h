// The scanner's one central object: it owns the settings, the job, the
// probe's lenses and capabilities, the scan table and the status list, and
// brings the station into service step by step. One exists per process;
// every other part of the scanner reaches these objects through it.
//
// Headless by design: the main window registers its views (job commands,
// the capture window, the status list's repaint) and asks through the
// operator interface; a batch run or a test leaves the views unset.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fifo/fifo.h"
#include "scanner/lens_list.h"
#include "scanner/operator_messages.h"
#include "scanner/scan_station.h"
#include "scanner/scanner_job.h"
#include "scanner/settings_ini.h"
#include "scanner/settings_records.h"
#include "scanner/status_list.h"
#include "scanner/motion/scan_table.h"

namespace scanner {

// Probe capabilities found by InitProbe.
inline constexpr std::uint8_t kCapabilityStream = 0x01;        // controller above version 218
inline constexpr std::uint8_t kCapabilityRde = 0x02;
inline constexpr std::uint8_t kCapabilityNotch = 0x04;
inline constexpr std::uint8_t kCapabilityXyValues = 0x08;
inline constexpr std::uint8_t kCapabilityTimeTrigger = 0x10;
inline constexpr std::uint8_t kCapabilityDoublePeak = 0x20;
inline constexpr std::uint8_t kCapabilityJitterFilter = 0x40;  // and the extended exports

// The main window's job commands: tool buttons and menu items that need a
// job, and among them the point-cloud export.
class JobCommandsView {
 public:
  virtual ~JobCommandsView() = default;
  virtual void SetJobCommandsEnabled(bool enabled) = 0;
  virtual void SetPointCloudCommandEnabled(bool enabled) = 0;
};

// The probe window's video capture window.
class VideoCapture {
 public:
  virtual ~VideoCapture() = default;
  // Connects capture driver `index`; true when it connected.
  virtual bool ConnectDriver(int index) = 0;
  virtual void SetOverlay(bool on) = 0;
};

class TScannerFactory {
 public:
  // Finds and opens the settings files in `settingsFolder` (this may create
  // the working folder); reads no setting yet. `tables` is where scan tables
  // find their ports and clock; it must outlive the factory.
  TScannerFactory(const std::filesystem::path& settingsFolder, OperatorMessages& messages,
                  TableEnvironment& tables);
  ~TScannerFactory();
  TScannerFactory(const TScannerFactory&) = delete;
  TScannerFactory& operator=(const TScannerFactory&) = delete;

 private:
  // What the job asks of its station, answered from the fields below.
  class JobStationView final : public JobStation {
   public:
    explicit JobStationView(TScannerFactory& factory) : factory_(factory) {}
    std::uint8_t ScanTableType() const override;
    std::int32_t HeadSN() const override;
    ActiveLensFacts ActiveLens() const override;
    std::int32_t ProbeFrequency() const override;
    float RadiusFactor() const override;
    float ZFactor() const override;
    std::int32_t Units() const override;
    void SetJobAvailable(bool available) override;
    ScanStation* Scanning() override;

   private:
    TScannerFactory& factory_;
  };

  // What a run asks of the station, answered from the fields below.
  class ScanStationView final : public ScanStation {
   public:
    explicit ScanStationView(TScannerFactory& factory) : factory_(factory) {}
    TScanTable* Table() override;
    TStatusList& StatusList() override { return factory_.StatusList; }
    TProbe& ProbeOptions() override { return factory_.Probe; }
    std::uint8_t Capabilities() const override { return factory_.Capabilities; }
    const TPreferences& Preferences() const override { return factory_.Preferences; }
    const TPreprocessing& Preprocessing() const override { return factory_.Preprocessing; }
    std::int16_t SwapAxis() const override { return factory_.ScanTableSettings.SwapAxis; }
    std::filesystem::path WorkingDir() const override { return factory_.WorkingDir; }
    TTimeLag& TimeLag() override { return factory_.TimeLag; }
    std::uint8_t TableType() const override { return factory_.ScanTableSettings.Type; }
    std::int16_t TableKind() const override { return factory_.ScanTableSettings.Kind; }
    void Beep() override;
    void Pause(std::int32_t ms) override;
    bool StartViewer(const std::vector<std::string>& arguments) override;

   private:
    TScannerFactory& factory_;
  };

  // The probe steps of InitProbe; true when the probe is ready.
  bool ConnectProbe();

  OperatorMessages& messages_;
  TableEnvironment& tables_;
  JobStationView jobStation_{*this};
  ScanStationView scanStation_{*this};

 public:
  std::filesystem::path WorkingDir;
  std::uint8_t ActiveLens = 0;  // 1-based; 0 before the lenses were loaded
  bool ProbeReady = false;
  bool TableReady = false;
  bool VideoReady = false;
  TCalibration Calibration;
  TTimeLag TimeLag;
  JobCommandsView* JobCommands = nullptr;
  bool JobCommandsEnabled = false;
  TJob Job{jobStation_, messages_};
  std::int32_t MaxFrequency = 200;  // Hz
  std::int32_t MinFrequency = 20;   // Hz
  FifoLens ActiveLensRecord{};
  TLensList Lenses;
  TPreferences Preferences;
  TPreprocessing Preprocessing;
  TProbe Probe;
  std::uint8_t Capabilities = 0;
  std::int32_t HeadSN = 0;
  std::unique_ptr<TScanTable> ScanTable;
  TScanTable_ ScanTableSettings;
  TStatusList StatusList;
  // The beep at the start and end of a scan: the window sounds it; unset,
  // a run is silent.
  std::function<void()> Beep;
  // Starts the viewer for a run script's repetition; unset, the program
  // "viewer" beside the scanner is started.
  std::function<bool(const std::vector<std::string>& arguments)> StartViewer;
  VideoCapture* VideoWindow = nullptr;
  std::unique_ptr<TZarventIniFile> ScannerIni;
  std::unique_ptr<TZarventIniFile> OperatorIni;
  std::unique_ptr<TZarventIniFile> ManagerIni;
  std::filesystem::path OperatorSettingsPath;
  std::filesystem::path ManagerSettingsPath;
  std::string VideoDriverName;
  std::string VideoDriverVersion;
  // Why the last CreateScanTable made no table; shown when the table is
  // brought into service.
  std::string ScanTableError;

  // The start-up sequence, in this order, stopping at the first false.
  bool InitProbe();
  bool InitTable();
  bool InitVideo();
  bool LoadLenses();

  void CreateScanTable();
  void ShutdownTable();
  void SelectLens(std::uint8_t number);
  // "Default" for index 0, else the name of the lens at that list index.
  std::string LensName(int index) const;
  // Enables or disables every job command; the point-cloud export needs a
  // two-axis table.
  void SetJobAvailable(bool value);
  // Reads the five records; each refused value is shown as an error and
  // keeps its field as it was. False when any value was refused, or when a
  // settings file is missing or cannot be read (shown, naming the file): the
  // station must not be brought into service with settings nobody meant.
  [[nodiscard]] bool LoadSettings();
  void SaveSettings();
};

}  // namespace scanner
