// The factory bringing a station into service: the status rows the
// operator sees, the capabilities and lenses it finds, and the job commands
// it switches. The probe is the virtual station's, through the shared
// probe library, as the scanner meets it in service.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scanner/fifo_wrapper.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

// Holds the last value each command was given, empty until called; enabling the job commands sets
// the point-cloud value too, so only a later SetPointCloudCommandEnabled call can make the two
// differ.
class RecordingCommands : public JobCommandsView {
 public:
  std::optional<bool> enabled;
  std::optional<bool> pointCloud;
  void SetJobCommandsEnabled(bool value) override {
    enabled = value;
    pointCloud = value;
  }
  void SetPointCloudCommandEnabled(bool value) override { pointCloud = value; }
};

class FactoryTest : public ::testing::Test {
 protected:
  // The environment selects the virtual FIFO backend with the station library and configuration
  // given at build time; the folder carries the process id and test name and is cleared first.
  void SetUp() override {
    ::setenv("FIFO_BACKEND", "virtual", 1);
    ::setenv("FIFO_STATION_LIBRARY", STATION_LIBRARY_PATH, 1);
    ::setenv("STATION_CONFIG", STATION_CONFIG_PATH, 1);
    folder_ = fs::temp_directory_path() /
              ("scanner-factory-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The probe library is shut down after each test, so the next one starts it afresh.
    fifowrapper::FifoTerminate();
    fs::remove_all(folder_);
  }
  // Writes scanner.ini with a working directory ending in a slash plus the test's own lines, then
  // builds the factory anew, loads the settings and creates the scan table; a refusal is reported
  // but the factory is still returned.
  TScannerFactory& Factory(const std::string& operatorSettings) {
    std::ofstream(folder_ / "scanner.ini")
        << "[OperatorSettings]\r\nWorkingDir=" << (folder_ / "work").string() << "/\r\n"
        << operatorSettings;
    factory_.emplace(folder_, op_, tables_);
    EXPECT_TRUE(factory_->LoadSettings()) << "settings refused: " << operatorSettings;
    factory_->CreateScanTable();
    return *factory_;
  }
  // Each row reads task | information | status, so the whole list is compared at once.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> rows;
    for (const StatusRow& row : factory_->StatusList.Rows()) {
      rows.push_back(row.task + " | " + row.information + " | " + row.status);
    }
    return rows;
  }

  fs::path folder_;
  ScriptedOperator op_;
  SteadyMotionClock clock_;
  TableEnvironment tables_{clock_};
  // Kept optional so Factory can emplace a new factory for each set of settings, including several
  // within one test.
  std::optional<TScannerFactory> factory_;
};

// A value the scanner refuses stops the start-up before any device is
// touched: every refused value is shown, and the fields keep what they held,
// so no job can take the calibration or the table from them.
TEST_F(FactoryTest, RefusedSettingsStopTheStartUpAndSayWhichValues) {
  const fs::path path = folder_ / "scanner.ini";
  // Type 3 with Kind 99999 and a ZFactor of nan are both refused.
  std::ofstream(path) << "[OperatorSettings]\r\nType=3\r\nKind=99999\r\n[Calibration]\r\nZFactor=nan\r\n";
  factory_.emplace(folder_, op_, tables_);
  EXPECT_FALSE(factory_->LoadSettings());
  std::vector<std::string> errors;
  // Boxes of any other kind are kept with a prefix, so they fail the comparison.
  for (const ShownBox& box : op_.Shown()) errors.push_back(box.kind == BoxKind::Error ? box.text : "not an error: " + box.text);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        path.string() + " [Calibration] ZFactor=nan: must be a number from 0.001 to 1000",
                        path.string() + " [OperatorSettings] Kind=99999: must be a stage of table type 3, 0 to 6"}));
  // The refused fields keep their defaults, 1.0 and 0.
  EXPECT_FLOAT_EQ(factory_->Calibration.ZFactor, 1.0F);
  EXPECT_EQ(factory_->ScanTableSettings.Kind, 0);
}

// Without this check every record would read its defaults and the start-up
// would fail at the probe with a message about its port.
TEST_F(FactoryTest, MissingOrUnreadableSettingsFilesStopTheStartUpAndNameTheFile) {
  const fs::path scannerIni = folder_ / "scanner.ini";
  const fs::path operatorIni = folder_ / "operator.ini";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"no scanner.ini", [] {},
       {"There is no settings file " + scannerIni.string() +
        ": the station's table, probe port and calibration are set in it"}},
      {"scanner.ini is a folder", [&] { fs::create_directory(scannerIni); },
       {"Could not read " + scannerIni.string() + ": it is a folder, not a file: the settings in it cannot be used"}},
      {"the operator's file is larger than any settings file",
       [&] {
         // The operator's settings file is named by [General] OperatorSettings in scanner.ini.
         std::ofstream(scannerIni) << "[General]\r\nOperatorSettings=" << operatorIni.string() << "\r\n";
         std::ofstream{operatorIni};
         // 17 << 20 is 17825792 bytes, one MiB over the 16777216-byte limit of 16 << 20.
         fs::resize_file(operatorIni, std::uintmax_t{17} << 20);
       },
       {"Could not read " + operatorIni.string() + ": it is larger than 16777216 bytes, too large for this kind of file: the settings in it cannot be used"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all clears a file or a folder left by the previous case.
    fs::remove_all(scannerIni);
    fs::remove_all(operatorIni);
    c.make();
    // A new operator per case keeps earlier cases' boxes out.
    ScriptedOperator op;
    TScannerFactory factory(folder_, op, tables_);
    EXPECT_FALSE(factory.LoadSettings());
    std::vector<std::string> errors;
    for (const ShownBox& box : op.Shown()) errors.push_back(box.text);
    EXPECT_EQ(errors, c.errors);
  }
}

// With Type 1 the table and video steps succeed without adding status rows; only the probe and the
// lens loading appear.
TEST_F(FactoryTest, AStationWithoutAxesComesIntoServiceStepByStep) {
  TScannerFactory& factory = Factory("Type=1\r\nProbePort=1\r\n");
  ASSERT_TRUE(factory.InitProbe());
  ASSERT_TRUE(factory.InitTable());
  ASSERT_TRUE(factory.InitVideo());
  ASSERT_TRUE(factory.LoadLenses());
  EXPECT_EQ(Statuses(), (std::vector<std::string>{
                            "Initializing probe | SN: 41234 MCU: 264 | Completed",
                            "Loading lens | 4 / 4 | Completed",
                        }));
  EXPECT_TRUE(op_.Shown().empty());
  // Firmware 264 streams; the controller offers the rough distance
  // estimate, the notch filter and XY values, nothing else.
  EXPECT_EQ(factory.Capabilities, kCapabilityStream | kCapabilityRde | kCapabilityNotch |
                                      kCapabilityXyValues | kCapabilityTimeTrigger);
  EXPECT_EQ(factory.MaxFrequency, 8000);
  EXPECT_EQ(factory.Lenses.size(), 4u);
  EXPECT_GE(factory.ActiveLens, 1);
  // ActiveLens counts from 1, so its record is Lenses[ActiveLens − 1].
  EXPECT_EQ(std::memcmp(&factory.ActiveLensRecord, &factory.Lenses[factory.ActiveLens - 1U],
                        sizeof(FifoLens)),
            0);
}

// With ProbePort 2 the probe step fails with a single row whose image and status both read Failed.
TEST_F(FactoryTest, AProbeOnTheOtherPortIsNotFound) {
  TScannerFactory& factory = Factory("Type=1\r\nProbePort=2\r\n");
  EXPECT_FALSE(factory.InitProbe());
  ASSERT_EQ(factory.StatusList.Rows().size(), 1u);
  const StatusRow& row = factory.StatusList.Rows()[0];
  EXPECT_EQ(row.task, "Initializing probe");
  EXPECT_EQ(row.status, "Failed");
  EXPECT_EQ(row.image, TaskStatus::Failed);
  // Nothing answers at 0x278: the FIFO reset never completes.
  EXPECT_EQ(row.information, "Error: Reset");
}

TEST_F(FactoryTest, ALensTheProbeRefusesLeavesThePreviousOneActive) {
  TScannerFactory& factory = Factory("Type=1\r\nProbePort=1\r\n");
  ASSERT_TRUE(factory.InitProbe());
  ASSERT_TRUE(factory.LoadLenses());
  const std::uint8_t before = factory.ActiveLens;
  // The probe refuses lens 200: one warning box, and the active lens keeps its number.
  factory.SelectLens(200);
  EXPECT_EQ(factory.ActiveLens, before);
  ASSERT_EQ(op_.Shown().size(), 1u);
  EXPECT_EQ(op_.Shown()[0],
            (ShownBox{BoxKind::Warning,
                      "SetActiveLensIndex failed, error: 2, Error message :Parameters."}));

  // A lens other than the current one, so the switch is visible.
  const std::uint8_t other = before == 2 ? 3 : 2;
  factory.SelectLens(other);
  EXPECT_EQ(factory.ActiveLens, other);
  EXPECT_EQ(std::memcmp(&factory.ActiveLensRecord, &factory.Lenses[other - 1U], sizeof(FifoLens)),
            0);
}

// LensName takes a 0-based index; entry 0 reads Default whatever it holds, and others show the
// nominal size in mm, the letter in capitals in brackets and the variant byte after a dash.
TEST_F(FactoryTest, LensNamesShowRangeLetterAndVariant) {
  TScannerFactory& factory = Factory("Type=1\r\n");
  FifoLens plain{};
  plain.NominalSize = 10;
  FifoLens lettered{};
  lettered.NominalSize = 25;
  lettered.Letter = 'b';
  lettered.Reserved20[6] = 'S';  // the variant, byte 26 of the record
  factory.Lenses = {lettered, plain, lettered};
  EXPECT_EQ(factory.LensName(0), "Default");
  EXPECT_EQ(factory.LensName(1), "10 mm");
  EXPECT_EQ(factory.LensName(2), "25 mm (B)-S");
}

TEST_F(FactoryTest, ThePointCloudCommandNeedsATwoAxisTable) {
  struct Case {
    const char* settings;
    bool pointCloud;
  };
  // Types 1 and 2 leave the point-cloud command off when the job commands are enabled; types 3 and
  // 4 turn it on.
  for (const Case c : {Case{"Type=1\r\n", false}, Case{"Type=2\r\nKind=0\r\n", false},
                       Case{"Type=3\r\nKind=0\r\n", true}, Case{"Type=4\r\nKind=0\r\n", true}}) {
    SCOPED_TRACE(c.settings);
    TScannerFactory& factory = Factory(c.settings);
    RecordingCommands commands;
    factory.JobCommands = &commands;
    factory.SetJobAvailable(true);
    EXPECT_EQ(commands.enabled, true);
    EXPECT_EQ(commands.pointCloud, c.pointCloud);
    factory.SetJobAvailable(false);
    EXPECT_EQ(commands.enabled, false);
  }
}

// A new job takes the probe's serial number, the frequency from the settings and the active lens's
// range, default power and name.
TEST_F(FactoryTest, ANewJobTakesTheActiveLensOfTheProbe) {
  TScannerFactory& factory = Factory("Type=3\r\nKind=0\r\nProbePort=1\r\nFrequency=1000\r\n");
  ASSERT_TRUE(factory.InitProbe());
  ASSERT_TRUE(factory.LoadLenses());
  factory.Job.NewJob(std::chrono::system_clock::now());
  EXPECT_EQ(factory.Job.ProbeSN, 41234);
  EXPECT_EQ(factory.Job.Frequency, 1000);
  EXPECT_FLOAT_EQ(factory.Job.DistanceMin, factory.ActiveLensRecord.RangeMin);
  EXPECT_FLOAT_EQ(factory.Job.DistanceMax, factory.ActiveLensRecord.RangeMax);
  EXPECT_EQ(factory.Job.Power, factory.ActiveLensRecord.DefaultPower);
  EXPECT_EQ(factory.Job.Lens, factory.LensName(factory.ActiveLens - 1));
}

}  // namespace
}  // namespace scanner
