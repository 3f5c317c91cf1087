/*
 * Checks the scanner's settings records against INI files written into a per-test temporary
 * folder. The five records for calibration, preferences, preprocessing, probe and table each reach
 * their file through an Ini pointer set before use. Read returns one refusal line per rejected
 * value, led by the file's path, and Write reports a failed write as an error box on the
 * ScriptedOperator it is given. FindSettingsFiles decides which files hold the operator and
 * manager keys and which folder is the working folder. Further tests cover the serial port map,
 * unit conversion, the INI number text helpers and the per-table time lag record.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scanner/scripted_operator.h"
#include "scanner/serial_port_settings.h"
#include "scanner/settings_location.h"
#include "scanner/settings_records.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

// Settings files only ever show error boxes.
std::vector<std::string> ErrorTexts(const ScriptedOperator& op) {
  // Any box that is not an error is kept but given a prefix, so a comparison against expected
  // error texts fails visibly instead of silently passing.
  std::vector<std::string> texts;
  for (const ShownBox& box : op.Shown()) {
    texts.push_back(box.kind == BoxKind::Error ? box.text : "not an error box: " + box.text);
  }
  return texts;
}

class SettingsFolderFixture : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so concurrent test processes and
  // different tests never share a folder; anything left by an earlier failed run is removed first.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("scanner-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Errors are ignored so cleanup never throws; owner permissions are restored on the folder
    // first so remove_all is not blocked if a test narrowed them.
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder_;
};

// Groups the five records so a test can bind them to one file and read them in a fixed order.
struct AllRecords {
  TCalibration calibration;
  TPreferences preferences;
  TPreprocessing preprocessing;
  TProbe probe;
  TScanTable_ table;

  // All five records point at the same INI object, so they read and write one shared file; the
  // object must outlive the records' use of it.
  void Bind(TZarventIniFile& ini) {
    calibration.Ini = &ini;
    preferences.Ini = &ini;
    preprocessing.Ini = &ini;
    probe.Ini = &ini;
    table.Ini = &ini;
  }
  // Every refusal of the five records, in their order.
  SettingRefusals Read() {
    // Refusals are appended record by record in the order calibration, preferences, preprocessing,
    // probe, table; the "several at once" case depends on this order, not on the order of lines in
    // the file.
    SettingRefusals all;
    for (const SettingRefusals& refused : {calibration.Read(), preferences.Read(), preprocessing.Read(),
                                            probe.Read(), table.Read()}) {
      all.insert(all.end(), refused.begin(), refused.end());
    }
    return all;
  }
};

TEST_F(SettingsFolderFixture, ReadsEveryRecordWithDefaultsCaseAndHexForms) {
  struct Case {
    const char* name;
    std::string text;
    float radius, zFactor;
    bool useVideo, autoSave;
    std::int32_t units;
    std::uint8_t snr, filter;
    std::int32_t probePort;
    std::uint8_t type;
    std::int16_t kind, port;
  };
  // The first case fixes the read defaults: factors 1.0, video on, autosave off, SNR threshold 20,
  // filter 1, everything else 0. The second shows section and key names match whatever their case,
  // with CRLF endings. The hex case shows the "0x", "$" and "0X" prefixes, while the decimal case
  // reads 768 as written. In the last case "2.5mm" still yields 2.5 because the float reader takes
  // the leading number, but "two", "yes", a bare "0x" and a bare "$" all fall back to the
  // defaults.
  const Case cases[] = {
      {"empty file gives the read defaults", "", 1.0F, 1.0F, true, false, 0, 20, 1, 0, 0, 0, 0},
      {"odd case of sections and keys",
       "[calibration]\r\nradiusfactor=1.5\r\nZFACTOR=0.25\r\n[OPERATORSETTINGS]\r\nuseVIDEO=0\r\n"
       "autosavejob=1\r\nUnits=2\r\nprobeport=1\r\ntype=2\r\nKIND=1\r\nport=3\r\n"
       "[managersettings]\r\nsnrthreshold=35\r\nfilter=0\r\n",
       1.5F, 0.25F, false, true, 2, 35, 0, 1, 2, 1, 3},
      {"hexadecimal forms", "[OperatorSettings]\nPort=0x300\nType=$4\nKind=0X1\n", 1.0F, 1.0F,
       true, false, 0, 20, 1, 0, 4, 1, 0x300},
      {"decimal port", "[OperatorSettings]\nPort=768\n", 1.0F, 1.0F, true, false, 0, 20, 1, 0, 0,
       0, 768},
      {"malformed integers take the defaults",
       "[Calibration]\nZFactor=2.5mm\n[OperatorSettings]\nUnits=two\n"
       "UseVideo=yes\nProbePort=0x\n[ManagerSettings]\nSnrThreshold=$\n",
       1.0F, 2.5F, true, false, 0, 20, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new INI object per case, since each case rewrites scanner.ini with its own text.
    TZarventIniFile ini(Write("scanner.ini", c.text));
    AllRecords records;
    records.Bind(ini);
    records.Read();
    EXPECT_FLOAT_EQ(records.calibration.RadiusFactor, c.radius);
    EXPECT_FLOAT_EQ(records.calibration.ZFactor, c.zFactor);
    EXPECT_EQ(records.preferences.UseVideo, c.useVideo);
    EXPECT_EQ(records.preferences.AutoSaveJob, c.autoSave);
    EXPECT_EQ(records.preferences.Units, c.units);
    EXPECT_EQ(records.preprocessing.SnrThreshold, c.snr);
    EXPECT_EQ(records.preprocessing.Filter, c.filter);
    EXPECT_EQ(records.probe.ProbePort, c.probePort);
    EXPECT_EQ(records.table.Type, c.type);
    EXPECT_EQ(records.table.Kind, c.kind);
    EXPECT_EQ(records.table.Port, c.port);
  }
}

// Values the scanner cannot work with are refused, each with a line that
// names the file, section, key and value, and the field keeps what it held
// (here a fresh record's value), so nothing downstream sees the value.
TEST_F(SettingsFolderFixture, ValuesOutsideWhatTheFieldMeansAreRefusedAndNamed) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> refusals;  // after the file's path
  };
  // Each refusal names section, key and the value exactly as written, including text that could
  // not be parsed. Cases such as SnrThreshold=300 and Kind=99999 show that the range check runs on
  // the full number before any narrowing to the field's type, which would otherwise turn them into
  // 44 and -31073. The Kind range depends on the table type read in the same section: 0 to 6 for
  // type 3, 0 to 4 for type 2, 0 to 3 for type 4, and only 0 for type 1.
  const Case cases[] = {
      {"Z factor not a number", "[Calibration]\r\nZFactor=nan\r\n",
       {" [Calibration] ZFactor=nan: must be a number from 0.001 to 1000"}},
      {"infinite radius factor", "[Calibration]\r\nRadiusFactor=inf\r\n",
       {" [Calibration] RadiusFactor=inf: must be a number from 0.001 to 1000"}},
      {"zero and negative factors", "[Calibration]\r\nRadiusFactor=0\r\nZFactor=-1.5\r\n",
       {" [Calibration] RadiusFactor=0: must be a number from 0.001 to 1000",
        " [Calibration] ZFactor=-1.5: must be a number from 0.001 to 1000"}},
      {"a factor too small for six decimals", "[Calibration]\r\nZFactor=0.0000001\r\n",
       {" [Calibration] ZFactor=0.0000001: must be a number from 0.001 to 1000"}},
      {"a factor beyond a float", "[Calibration]\r\nZFactor=1e39\r\n",
       {" [Calibration] ZFactor=1e39: must be a number from 0.001 to 1000"}},
      {"a factor that is no number", "[Calibration]\r\nZFactor=abc\r\n",
       {" [Calibration] ZFactor=abc: must be a number from 0.001 to 1000"}},
      {"an empty factor", "[Calibration]\r\nZFactor=\r\n",
       {" [Calibration] ZFactor=: must be a number from 0.001 to 1000"}},
      {"unknown units", "[OperatorSettings]\r\nUnits=3\r\n",
       {" [OperatorSettings] Units=3: must be 0 (mm), 1 (mils) or 2 (\xC2\xB5m)"}},
      {"threshold above every percentage", "[ManagerSettings]\r\nSnrThreshold=100\r\n",
       {" [ManagerSettings] SnrThreshold=100: must be a percentage from 0 to 99"}},
      {"threshold that a byte would cut to 44", "[ManagerSettings]\r\nSnrThreshold=300\r\n",
       {" [ManagerSettings] SnrThreshold=300: must be a percentage from 0 to 99"}},
      {"unknown filter", "[ManagerSettings]\r\nFilter=2\r\n",
       {" [ManagerSettings] Filter=2: must be 0 (none) or 1 (Average 3)"}},
      {"negative frequency", "[OperatorSettings]\r\nFrequency=-100\r\n",
       {" [OperatorSettings] Frequency=-100: must be 0 or more (Hz)"}},
      {"unknown table type", "[OperatorSettings]\r\nType=260\r\nKind=99\r\n",
       {" [OperatorSettings] Type=260: must be a table type from 0 to 4"}},
      {"a kind a 16-bit field would show as -31073", "[OperatorSettings]\r\nType=3\r\nKind=99999\r\n",
       {" [OperatorSettings] Kind=99999: must be a stage of table type 3, 0 to 6"}},
      {"a stage the 2000 table does not have", "[OperatorSettings]\r\nType=2\r\nKind=5\r\n",
       {" [OperatorSettings] Kind=5: must be a stage of table type 2, 0 to 4"}},
      {"a stage the microscope does not have", "[OperatorSettings]\r\nType=4\r\nKind=-1\r\n",
       {" [OperatorSettings] Kind=-1: must be a stage of table type 4, 0 to 3"}},
      {"a stage for a table without stages", "[OperatorSettings]\r\nType=1\r\nKind=2\r\n",
       {" [OperatorSettings] Kind=2: must be 0: table type 1 has no stages"}},
      {"unknown axis exchange", "[OperatorSettings]\r\nType=3\r\nSwapAxis=7\r\n",
       {" [OperatorSettings] SwapAxis=7: must be 0 or 1"}},
      {"an address beyond the port space", "[OperatorSettings]\r\nType=4\r\nPort=0x10300\r\n",
       {" [OperatorSettings] Port=0x10300: must be an I/O address from 0 to 0xFFFF"}},
      {"a negative serial port", "[OperatorSettings]\r\nType=3\r\nPort=-1\r\n",
       {" [OperatorSettings] Port=-1: must be a port number from 0 to 32767"}},
      {"several at once, in the records' order",
       "[OperatorSettings]\r\nSwapAxis=2\r\nUnits=9\r\n[Calibration]\r\nZFactor=0\r\n",
       {" [Calibration] ZFactor=0: must be a number from 0.001 to 1000",
        " [OperatorSettings] Units=9: must be 0 (mm), 1 (mils) or 2 (\xC2\xB5m)",
        " [OperatorSettings] SwapAxis=2: must be 0 or 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Write("scanner.ini", c.text);
    TZarventIniFile ini(path);
    AllRecords records;
    records.Bind(ini);
    std::vector<std::string> expected;
    // Read gives full lines, so the expected texts are completed with this case's path.
    for (const std::string& refusal : c.refusals) expected.push_back(path.string() + refusal);
    EXPECT_EQ(records.Read(), expected);
    // A refused value must leave the field as a fresh record holds it; comparing against a fresh
    // AllRecords checks that directly for the factors, units and frequency.
    const AllRecords fresh;
    EXPECT_EQ(records.calibration.RadiusFactor, fresh.calibration.RadiusFactor);
    EXPECT_EQ(records.calibration.ZFactor, fresh.calibration.ZFactor);
    EXPECT_EQ(records.preferences.Units, fresh.preferences.Units);
    EXPECT_EQ(records.probe.Frequency, fresh.probe.Frequency);
    // For the remaining fields only the allowed range is checked, since their fields may hold
    // either the fresh or the read default.
    EXPECT_LE(records.preprocessing.SnrThreshold, 99);
    EXPECT_LE(records.preprocessing.Filter, 1);
    EXPECT_LE(records.table.Type, 4);
    EXPECT_GE(records.table.Kind, 0);
    EXPECT_LE(records.table.Kind, 6);
    EXPECT_GE(records.table.SwapAxis, 0);
    EXPECT_LE(records.table.SwapAxis, 1);
  }
}

// The edges of what is taken: each value is read as written, with no
// refusal.
TEST_F(SettingsFolderFixture, ValuesAtTheEdgesOfTheirRangesAreTaken) {
  // Each value sits exactly on an end of its allowed range; all of them must be taken, so the
  // refusal list is empty.
  TZarventIniFile ini(Write("scanner.ini",
                            "[Calibration]\r\nRadiusFactor=0.001\r\nZFactor=1000\r\n"
                            "[OperatorSettings]\r\nUnits=2\r\nFrequency=0\r\nType=3\r\nKind=6\r\n"
                            "Port=32767\r\nSwapAxis=1\r\n[ManagerSettings]\r\nSnrThreshold=99\r\nFilter=0\r\n"));
  AllRecords records;
  records.Bind(ini);
  EXPECT_EQ(records.Read(), SettingRefusals{});
  EXPECT_FLOAT_EQ(records.calibration.RadiusFactor, 0.001F);
  EXPECT_FLOAT_EQ(records.calibration.ZFactor, 1000.0F);
  EXPECT_EQ(records.preferences.Units, 2);
  EXPECT_EQ(records.table.Kind, 6);
  EXPECT_EQ(records.table.Port, 32767);
  EXPECT_EQ(records.table.SwapAxis, 1);
  EXPECT_EQ(records.preprocessing.SnrThreshold, 99);

  // A microscope's address above 0x7FFF keeps its 16 bits and is written
  // back as it was read.
  TZarventIniFile microscope(Write("microscope.ini", "[OperatorSettings]\r\nType=4\r\nKind=3\r\nPort=0xFFFF\r\n"));
  // A single table record is enough here; writing it back goes through the same file, so the
  // search below finds the address in its original hexadecimal form.
  TScanTable_ table;
  table.Ini = &microscope;
  EXPECT_EQ(table.Read(), SettingRefusals{});
  ScriptedOperator messages;
  table.Write(messages);
  EXPECT_NE(Slurp(folder_ / "microscope.ini").find("Port=0xFFFF\r\n"), std::string::npos);
}

// ProbePort and SnrThreshold start as 1 and 0 in a fresh record, but Read of a file that does not
// exist turns them into 0 and 20. Reading also must not create the missing file.
TEST_F(SettingsFolderFixture, FreshRecordsDifferFromTheReadDefaults) {
  // A missing "ProbePort" selects the second port although a fresh record holds 1.
  TZarventIniFile ini(folder_ / "missing.ini");
  AllRecords records;
  records.Bind(ini);
  EXPECT_EQ(records.probe.ProbePort, 1);
  EXPECT_EQ(records.preprocessing.SnrThreshold, 0);
  records.Read();
  EXPECT_EQ(records.probe.ProbePort, 0);
  EXPECT_EQ(records.preprocessing.SnrThreshold, 20);
  EXPECT_FALSE(fs::exists(folder_ / "missing.ini"));
}

TEST_F(SettingsFolderFixture, WritesThenReadsBackUnchangedWithThePortInItsForm) {
  struct Case {
    const char* name;
    std::uint8_t type;
    std::int16_t kind;
    const char* portLine;
  };
  // The port is the same 768 in every case; types 4 and 3 write it as hexadecimal 0x300, while the
  // type 2 standard stage writes decimal 768.
  const Case cases[] = {
      {"microscope writes an address", 4, 0, "Port=0x300\r\n"},
      {"PI card table writes an address", 3, 1, "Port=0x300\r\n"},
      {"IMS standard stage writes decimal", 2, 0, "Port=768\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder_ / (std::string(c.name) + ".ini");
    // The path does not exist yet; the first Write creates the file.
    TZarventIniFile ini(path);
    AllRecords written;
    written.Bind(ini);
    written.calibration.RadiusFactor = 1.5F;
    written.preferences.AutoRunViewer = true;
    written.preferences.UseVideo = false;
    written.preferences.Units = 1;
    written.preprocessing.Enabled = true;
    written.preprocessing.SnrThreshold = 99;
    written.probe.ProbePort = 2;
    written.probe.Frequency = 4000;
    written.table.Type = c.type;
    written.table.Kind = c.kind;
    written.table.Port = 768;
    written.table.SwapAxis = 1;
    ScriptedOperator messages;
    written.calibration.Write(messages);
    written.preferences.Write(messages);
    written.preprocessing.Write(messages);
    written.probe.Write(messages);
    written.table.Write(messages);
    EXPECT_TRUE(ErrorTexts(messages).empty());

    const std::string text = Slurp(path);
    EXPECT_NE(text.find(c.portLine), std::string::npos) << text;
    // Floats are written with six decimals, so 1.5 appears as 1.500000.
    EXPECT_NE(text.find("RadiusFactor=1.500000\r\n"), std::string::npos) << text;

    // A separate set of records reads the file back, so nothing can come from the writer's memory.
    AllRecords read;
    read.Bind(ini);
    read.Read();
    EXPECT_FLOAT_EQ(read.calibration.RadiusFactor, 1.5F);
    EXPECT_TRUE(read.preferences.AutoRunViewer);
    EXPECT_FALSE(read.preferences.UseVideo);
    EXPECT_EQ(read.preferences.Units, 1);
    EXPECT_TRUE(read.preprocessing.Enabled);
    EXPECT_EQ(read.preprocessing.SnrThreshold, 99);
    EXPECT_EQ(read.probe.ProbePort, 2);
    EXPECT_EQ(read.probe.Frequency, 4000);
    EXPECT_EQ(read.table.Port, 768);
    EXPECT_EQ(read.table.SwapAxis, 1);

    // Writing what was read changes no byte.
    read.calibration.Write(messages);
    read.preferences.Write(messages);
    read.preprocessing.Write(messages);
    read.probe.Write(messages);
    read.table.Write(messages);
    EXPECT_EQ(Slurp(path), text);
  }
}

TEST_F(SettingsFolderFixture, NamedOperatorFileTakesOperatorKeysAndScannerIniTheRest) {
  const fs::path operatorPath = Write("operator.ini", "[OperatorSettings]\r\nUnits=2\r\n");
  // The manager file is named but gone: scanner.ini takes its place.
  Write("scanner.ini", "[General]\r\nOperatorSettings=" + operatorPath.string() +
                           "\r\nManagerSettings=" + (folder_ / "gone.ini").string() +
                           "\r\n[ManagerSettings]\r\nFilter=0\r\n");
  const SettingsFiles files = FindSettingsFiles(folder_);
  EXPECT_EQ(files.operatorPath, operatorPath);
  EXPECT_EQ(files.managerPath, files.scannerPath);
  // The working folder defaults to the settings folder and carries a trailing slash.
  EXPECT_EQ(files.workingDir.string(), folder_.string() + "/");

  TZarventIniFile operatorIni(files.operatorPath);
  TZarventIniFile managerIni(files.managerPath);
  TPreferences preferences;
  preferences.Ini = &operatorIni;
  preferences.Read();
  EXPECT_EQ(preferences.Units, 2);
  TPreprocessing preprocessing;
  preprocessing.Ini = &managerIni;
  preprocessing.Read();
  EXPECT_EQ(preprocessing.Filter, 0);

  ScriptedOperator messages;
  // Preferences write only to the operator file; the check on scanner.ini shows no key leaks into
  // the file that named it.
  preferences.AutoSaveJob = true;
  preferences.Write(messages);
  EXPECT_NE(Slurp(operatorPath).find("AutoSaveJob=1"), std::string::npos);
  EXPECT_EQ(Slurp(files.scannerPath).find("AutoSaveJob"), std::string::npos);
}

TEST_F(SettingsFolderFixture, WorkingFolderIsCreatedWithItsSubFoldersOrFallsBack) {
  // A WorkingDir that can be created is used as written, and Jobs and Macros subfolders are made
  // inside it.
  const std::string working = (folder_ / "work").string() + "/";
  Write("scanner.ini", "[OperatorSettings]\r\nWorkingDir=" + working + "\r\n");
  const SettingsFiles made = FindSettingsFiles(folder_);
  EXPECT_EQ(made.workingDir.string(), working);
  EXPECT_TRUE(fs::is_directory(working + "Jobs"));
  EXPECT_TRUE(fs::is_directory(working + "Macros"));

  // A WorkingDir under /proc cannot be created, so the settings folder is used instead.
  Write("scanner.ini", "[OperatorSettings]\r\nWorkingDir=/proc/no/such/place/\r\n");
  EXPECT_EQ(FindSettingsFiles(folder_).workingDir.string(), folder_.string() + "/");
}

TEST_F(SettingsFolderFixture, WriteProtectedFileGivesOneMessagePerRecordAndKeepsValues) {
  const fs::path path = Write("operator.ini", "[OperatorSettings]\r\nUnits=0\r\n");
  // The file is made read-only for everyone, so every write through it fails.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TZarventIniFile ini(path);
  TPreferences preferences;
  preferences.Ini = &ini;
  preferences.Units = 2;
  TProbe probe;
  probe.Ini = &ini;
  ScriptedOperator messages;
  // Each record that fails to write shows exactly one error box, two in all here. The value in
  // memory stays 2, and the file still holds Units=0.
  preferences.Write(messages);
  probe.Write(messages);
  ASSERT_EQ(ErrorTexts(messages).size(), 2u);
  EXPECT_EQ(ErrorTexts(messages)[0], "Could not write to " + path.string() + " - it may be write-protected");
  EXPECT_EQ(preferences.Units, 2);
  EXPECT_NE(Slurp(path).find("Units=0"), std::string::npos);

  // ResetError clears the earlier failure, so the erase is reported on its own; after the erase
  // fails WriteError holds 2, and ReportError then adds a third box naming the erase.
  ini.ResetError();
  ini.EraseSection("OperatorSettings");
  EXPECT_EQ(ini.WriteError, 2);
  ini.ReportError(messages);
  ASSERT_EQ(ErrorTexts(messages).size(), 3u);
  EXPECT_EQ(ErrorTexts(messages)[2],
            "Could not Erase section in " + path.string() + " - it may be write-protected");
}

TEST_F(SettingsFolderFixture, DamagedFileReadsAsDefaultsWithoutCrashing) {
  std::string garbage = "[Calib\0ration\r\n=\r\n[OperatorSettings\r\nUnits==7\r\n\xff\xfe[";
  garbage.push_back('\0');
  // 300 varying bytes from (i * 37) & 0xFF are appended after an embedded NUL, so the reader meets
  // control and high bytes. It must not fail, and the records must come out at their read
  // defaults.
  for (int i = 0; i < 300; ++i) garbage += static_cast<char>((i * 37) & 0xFF);
  TZarventIniFile ini(Write("scanner.ini", garbage));
  AllRecords records;
  records.Bind(ini);
  records.Read();
  EXPECT_FLOAT_EQ(records.calibration.RadiusFactor, 1.0F);
  EXPECT_EQ(records.preprocessing.SnrThreshold, 20);
  EXPECT_TRUE(records.preferences.UseVideo);
}

TEST_F(SettingsFolderFixture, SerialPortNamesMapToConfiguredDevices) {
  // The section and key names are given in lower case and mixed case. COM2 is mapped to a device;
  // COM3 is present but empty.
  TZarventIniFile ini(Write("scanner.ini", "[serialports]\r\ncom2=/dev/ttyUSB0\r\nCOM3=\r\n"));
  const SerialPortMap map = ReadSerialPortMap(ini);
  struct Case {
    std::uint16_t port;
    const char* device;
  };
  // Ports 1 to 4 fall back to /dev/ttyS0 to /dev/ttyS3 unless configured, and the empty COM3 also
  // falls back. Port 0 and port 5 have no device and map to an empty string.
  const Case cases[] = {{1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyS2"},
                        {4, "/dev/ttyS3"}, {0, ""},           {5, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(map.DeviceFor(c.port), c.device);
  }
}

TEST(DisplayUnits, ConvertsLengthsAndHeightsPerUnitSystem) {
  struct Case {
    std::int32_t units;
    bool lengthFlag;
    float mm, shown;
  };
  // In units 0 lengths and heights stay in mm. Units 1 shows 25.4 mm as 1000 for both lengths and
  // heights. Units 2 leaves lengths in mm and shows heights in micrometres, so 5 becomes 5000.
  // Each case also converts back to check the inverse.
  const Case cases[] = {{0, true, 5.0F, 5.0F},       {0, false, 5.0F, 5.0F},
                        {1, true, 25.4F, 1000.0F},   {1, false, 25.4F, 1000.0F},
                        {2, true, 5.0F, 5.0F},       {2, false, 5.0F, 5000.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units << " length " << c.lengthFlag);
    EXPECT_FLOAT_EQ(ToDisplayUnits(c.units, c.lengthFlag, c.mm), c.shown);
    EXPECT_FLOAT_EQ(FromDisplayUnits(c.units, c.lengthFlag, c.shown), c.mm);
  }
}

TEST(IniNumberText, FormatsAndScansLikePrintf) {
  // Floats are written as printf %f with six decimals.
  EXPECT_EQ(FloatToIniText(1.5F), "1.500000");
  EXPECT_EQ(FloatToIniText(-0.25F), "-0.250000");
  // Leading spaces are skipped and trailing text after the number is ignored. Text that does not
  // start a number, such as "--1" or an empty string, returns the default passed in.
  EXPECT_FLOAT_EQ(IniTextToFloat("  -2.5e1x", 1.0F), -25.0F);
  EXPECT_FLOAT_EQ(IniTextToFloat("--1", 1.0F), 1.0F);
  EXPECT_FLOAT_EQ(IniTextToFloat("", 7.0F), 7.0F);
  // FloatToDigits keeps the given count of significant digits and rounds the last: 123.456789 to 7
  // digits is 123.457.
  EXPECT_EQ(FloatToDigits(3.14159265F, 7), "3.14159");
  EXPECT_EQ(FloatToDigits(-123.456789F, 7), "-123.457");
}

TEST(TimeLagSettingsTest, EachTableHasItsOwnLagAndABadOneIsRefused) {
  // This test has no fixture, so it builds its own folder by process id and removes it at the end.
  const fs::path folder = fs::temp_directory_path() / ("time-lag-settings-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path path = folder / "scanner.ini";
  // Each table type and stage has its own section named "TimeLag type-stage". Section 3-4 holds
  // two values that are not allowed.
  std::ofstream(path, std::ios::binary) << "[TimeLag 3-0]\r\nDelayUs=29600\r\n[TimeLag 3-4]\r\nDelayUs=abc\r\n"
                                           "AccelerationMmPerS2=0\r\n";
  TZarventIniFile ini(path);
  TTimeLag lag;
  lag.Ini = &ini;
  // Type 3 stage 0 reads its delay; the acceleration key is absent there, so it takes 500.
  EXPECT_TRUE(lag.Read(3, 0).empty());
  EXPECT_EQ(lag.DelayUs, 29600);
  EXPECT_EQ(lag.AccelerationMmPerS2, 500) << "the stage's acceleration unless set";

  // Type 2 stage 4 has no section at all. That is not refused; the delay stays empty.
  EXPECT_TRUE(lag.Read(2, 4).empty());
  EXPECT_EQ(lag.DelayUs, std::nullopt) << "a table never calibrated keeps the uniform spacing";

  // Both bad values in 3-4 are refused, in key order, each naming the allowed range.
  const SettingRefusals refusals = lag.Read(3, 4);
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0], path.string() +
                             " [TimeLag 3-4] DelayUs=abc: must be a whole number of microseconds from 0 to 10000000");
  EXPECT_EQ(refusals[1], path.string() +
                             " [TimeLag 3-4] AccelerationMmPerS2=0: must be a whole number of mm/s\xC2\xB2 from 1 to 100000");

  ScriptedOperator messages;
  lag.DelayUs = 81200;
  lag.AccelerationMmPerS2 = 800;
  // The write creates the 2-4 section in the same file, and a fresh record reads both values back.
  lag.Write(2, 4, messages);
  TTimeLag back;
  back.Ini = &ini;
  EXPECT_TRUE(back.Read(2, 4).empty());
  EXPECT_EQ(back.DelayUs, 81200);
  EXPECT_EQ(back.AccelerationMmPerS2, 800);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace scanner
