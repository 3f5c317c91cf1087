/*
 * Checks that ParseStationConfig turns INI text into a StationConfig, that it keeps the defaults
 * for any key the text leaves out, and that it refuses bad text with an error naming the file,
 * section, key and value. LoadStationConfig is checked the same way for files on disk, including
 * every shipped .ini under the source tree's configs folder. Each test is driven by a table, and
 * every case runs under SCOPED_TRACE so that a failure names the case.
 */
#include "station/station_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "station/probe_state_file.h"

namespace station {
namespace {

TEST(StationConfig, ReadsGoodFiles) {
  // A case is a traced name, the INI text, and a check that runs on the parsed config only after
  // parsing has succeeded.
  struct Case {
    const char* name;
    const char* text;
    std::function<void(const StationConfig&)> check;
  };
  const Case cases[] = {
      {"empty file keeps the defaults", "",
       [](const StationConfig& c) {
         // The defaults are one board at base 0x378 and a real clock at speed 1.
         EXPECT_EQ(c.boardBases, std::vector<int32_t>{0x378});
         EXPECT_EQ(c.clockMode, ClockMode::Real);
         EXPECT_EQ(c.clockSpeed, 1.0);
         // -1 is the lowest value the After counts accept and 0 the lowest for Every, as the
         // refusals in the next test show; an empty file leaves these lowest values.
         EXPECT_EQ(c.faults.muteAfterCommands, -1);
         EXPECT_EQ(c.faults.corruptReply.every, 0);
         EXPECT_EQ(c.faults.stallStreamAfter, -1);
         // StateFile=None empties this path, and a config built in code also has it empty, so only
         // a parsed file gets DefaultProbeStatePath().
         EXPECT_EQ(c.stateFile, DefaultProbeStatePath()) << "a file keeps the probe's memory by default";
         EXPECT_TRUE(c.partFile.empty());
         EXPECT_EQ(c.pulsesPerMm, 1000.0);
         // partHole stays empty unless a Hole key is given.
         EXPECT_FALSE(c.partHole);
         EXPECT_EQ(c.motion.stallAfterMoves, -1);
       }},
      {"world, stage and stream faults",
       "[Station]\nStateFile=/var/tmp/probe.bin\n[Part]\nFile=/data/part.job\nX=-12.5\nY=40\n"
       "[Stage]\nPulsesPerMm=2000\n[Faults]\nStallStreamAfter=12\nDropRecordEvery=7\nDropRecordNext=1\n"
       "CorruptRecordEvery=9\nCorruptRecordNext=2\n",
       [](const StationConfig& c) {
         EXPECT_EQ(c.stateFile, "/var/tmp/probe.bin");
         EXPECT_EQ(c.partFile, "/data/part.job");
         // X and Y take signed decimals, and a whole number such as Y=40 reads as 40.0.
         EXPECT_EQ(c.partXMm, -12.5);
         EXPECT_EQ(c.partYMm, 40.0);
         EXPECT_EQ(c.pulsesPerMm, 2000.0);
         EXPECT_EQ(c.faults.stallStreamAfter, 12);
         // Each periodic fault is a pair, every and next, set by the keys ending in Every and
         // Next.
         EXPECT_EQ(c.faults.dropRecord.every, 7);
         EXPECT_EQ(c.faults.dropRecord.next, 1);
         EXPECT_EQ(c.faults.corruptRecord.every, 9);
         EXPECT_EQ(c.faults.corruptRecord.next, 2);
       }},
      {"the steep part, and drives that react late", "[Part]\nShape=Steep\nX=3.3\n[Stage]\nStartDelayMs=120\n",
       [](const StationConfig& c) {
         // Shape=Steep sets steepPart; Shape accepts only Demo or Steep.
         EXPECT_TRUE(c.steepPart);
         EXPECT_EQ(c.partXMm, 3.3);
         EXPECT_EQ(c.startDelayMs, 120);
       }},
      {"the demo part moved along Y only",
       "[Part]\nY=-19\n",
       [](const StationConfig& c) {
         EXPECT_TRUE(c.partFile.empty());
         // partXMm is optional: with X absent it stays empty rather than 0, which lets the station
         // place a job-file part at the job's own start.
         EXPECT_FALSE(c.partXMm);
         EXPECT_EQ(c.partYMm, -19.0);
       }},
      {"a hole cut through the demo part, corners in either order; a drive that stalls",
       "[Part]\nHole=12,8.5,4,-1\n[Motion]\nController=AcsSb\nStallAfterMoves=3\n",
       [](const StationConfig& c) {
         // ASSERT stops the case here, so the dereferences below never run on an empty optional.
         ASSERT_TRUE(c.partHole);
         // Hole=12,8.5,4,-1 names the corners (12, 8.5) and (4, -1); each axis is sorted, giving
         // min (4, -1) and max (12, 8.5).
         EXPECT_EQ(c.partHole->minXMm, 4.0);
         EXPECT_EQ(c.partHole->minYMm, -1.0);
         EXPECT_EQ(c.partHole->maxXMm, 12.0);
         EXPECT_EQ(c.partHole->maxYMm, 8.5);
         EXPECT_TRUE(c.partFile.empty());
         EXPECT_EQ(c.motion.stallAfterMoves, 3);
       }},
      {"a train table's interferometer whose replies come cut short",
       "[Motion]\nController=Piezo\n[Encoder]\nKind=interferometer\nComPort=3\nCountsPerMm=20000\nFault=Short\n",
       [](const StationConfig& c) {
         // The lowercase "interferometer" still maps to EncoderKind::Interferometer.
         EXPECT_EQ(c.motion.controller, MotionController::Piezo);
         EXPECT_EQ(c.encoder.kind, EncoderKind::Interferometer);
         EXPECT_EQ(c.encoder.comPort, 3);
         EXPECT_EQ(c.encoder.countsPerMm, 20000.0);
         EXPECT_EQ(c.encoder.fault, EncoderFault::Short);
       }},
      {"state kept in memory only", "[Station]\nStateFile=None\n",
       [](const StationConfig& c) { EXPECT_TRUE(c.stateFile.empty()); }},
      {"every key, with comments and CR LF",
       "; demo station\r\n[Station]\r\nBoards=0x378, 0x278   ; two ports\r\nClock=Stepped\r\nClockSpeed=2.5\r\n"
       "[Faults]\r\nCorruptReplyEvery=3\r\nCorruptReplyNext=1\r\nDropReplyByteEvery=4\r\nDropReplyByteNext=2\r\n"
       "BadParityEvery=5\r\nBadParityNext=6\r\nCorruptCommandEvery=7\r\nCorruptCommandNext=8\r\n"
       "LinkResetEvery=9\r\nLinkResetNext=10\r\nReplyDelayMs=250\r\nMuteAfterCommands=0\r\n"
       "NeverReady=yes\r\nRegisterTestFails=1\r\n",
       [](const StationConfig& c) {
         // Boards takes a comma-separated list with spaces after the commas; the trailing "; two
         // ports" comment and the CR LF line endings are stripped.
         EXPECT_EQ(c.boardBases, (std::vector<int32_t>{0x378, 0x278}));
         EXPECT_EQ(c.clockMode, ClockMode::Stepped);
         EXPECT_EQ(c.clockSpeed, 2.5);
         const FaultPlan& f = c.faults;
         EXPECT_EQ(f.corruptReply.every, 3);
         EXPECT_EQ(f.corruptReply.next, 1);
         EXPECT_EQ(f.dropReplyByte.every, 4);
         EXPECT_EQ(f.dropReplyByte.next, 2);
         EXPECT_EQ(f.badParity.every, 5);
         EXPECT_EQ(f.badParity.next, 6);
         EXPECT_EQ(f.corruptCommand.every, 7);
         EXPECT_EQ(f.corruptCommand.next, 8);
         EXPECT_EQ(f.linkReset.every, 9);
         EXPECT_EQ(f.linkReset.next, 10);
         EXPECT_EQ(f.replyDelayMs, 250);
         // MuteAfterCommands=0 is accepted and is distinct from the default -1.
         EXPECT_EQ(f.muteAfterCommands, 0);
         // Flag faults take yes and 1 as on.
         EXPECT_TRUE(f.neverReady.on);
         EXPECT_TRUE(f.registerTestFails.on);
       }},
      {"a controller offering double-peak analysis over a layer", "[Probe]\nDoublePeak=1\nLayerMm=0.025\n",
       [](const StationConfig& c) {
         EXPECT_TRUE(c.doublePeak);
         // DOUBLE_EQ tolerates a few units in the last place, because 0.025 has no exact binary
         // value.
         EXPECT_DOUBLE_EQ(c.layerMm, 0.025);
       }},
      {"no boards at all", "[Station]\nBoards=none\n",
       [](const StationConfig& c) { EXPECT_TRUE(c.boardBases.empty()); }},
      {"names in any case, hexadecimal with $", "[station]\nboards=$3BC\nclock=real\n[FAULTS]\nneverready=Off\n",
       [](const StationConfig& c) {
         // Section and key names match in any case, $3BC is hexadecimal like 0x3BC, and Off turns
         // a flag off.
         EXPECT_EQ(c.boardBases, std::vector<int32_t>{0x3BC});
         EXPECT_EQ(c.clockMode, ClockMode::Real);
         EXPECT_FALSE(c.faults.neverReady.on);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name "demo.ini" is given only for the errors, which start with it.
    const ConfigResult result = ParseStationConfig(c.text, "demo.ini");
    // A ConfigResult tests true on success; ASSERT inside the loop ends the whole test, so one
    // failing case skips the cases after it.
    ASSERT_TRUE(result) << result.error;
    c.check(result.config);
  }
}

TEST(StationConfig, RefusesBadFilesNamingSectionKeyAndValue) {
  struct Case {
    const char* text;
    // error is a prefix that the message must start with, so a case may give only the start of a
    // long message.
    const char* error;
  };
  const Case cases[] = {
      {"[Faults]\nReplyDelayMs=abc\n", "demo.ini: [Faults] ReplyDelayMs=abc: expected a whole number from 0 to 600000"},
      {"[Faults]\nReplyDelayMs=600001\n", "demo.ini: [Faults] ReplyDelayMs=600001: expected"},
      {"[Faults]\nCorruptReplyEvry=3\n", "demo.ini: [Faults] CorruptReplyEvry=3: unknown key"},
      {"[Fault]\nCorruptReplyEvery=3\n", "demo.ini: [Fault]: unknown section"},
      {"[Station]\nClock=Fast\n", "demo.ini: [Station] Clock=Fast: expected Real or Stepped"},
      {"[Station]\nClockSpeed=0\n", "demo.ini: [Station] ClockSpeed=0: expected a number above 0"},
      {"[Station]\nClockSpeed=1,5\n", "demo.ini: [Station] ClockSpeed=1,5: expected"},
      {"[Station]\nBoards=0x378,0x379\n", "demo.ini: [Station] Boards=0x378,0x379: expected"},
      {"[Station]\nBoards=0x10000\n", "demo.ini: [Station] Boards=0x10000: expected"},
      {"[Station]\nBoards=\n", "demo.ini: [Station] Boards=: expected \"none\""},
      {"[Faults]\nNeverReady=maybe\n", "demo.ini: [Faults] NeverReady=maybe: expected 1 or 0"},
      {"[Faults]\nMuteAfterCommands=-2\n", "demo.ini: [Faults] MuteAfterCommands=-2: expected a whole number from -1"},
      {"[Faults]\nLinkResetEvery=-1\n", "demo.ini: [Faults] LinkResetEvery=-1: expected a whole number from 0"},
      {"[Faults]\nStallStreamAfter=-2\n", "demo.ini: [Faults] StallStreamAfter=-2: expected a whole number from -1"},
      {"[Faults]\nDropRecordEvery=x\n", "demo.ini: [Faults] DropRecordEvery=x: expected a whole number from 0"},
      {"[Stage]\nPulsesPerMm=0\n", "demo.ini: [Stage] PulsesPerMm=0: expected a number above 0"},
      {"[Stage]\nStartDelayMs=-1\n", "demo.ini: [Stage] StartDelayMs=-1: expected a whole number from 0 to 10000"},
      {"[Part]\nShape=Round\n", "demo.ini: [Part] Shape=Round: expected Demo or Steep"},
      {"[Part]\nFile=\n", "demo.ini: [Part] File=: expected the path of a job file"},
      {"[Part]\nX=ten\n", "demo.ini: [Part] X=ten: expected a position in millimetres"},
      {"[Station]\nStateFile=\n", "demo.ini: [Station] StateFile=: expected a file path or none"},
      {"[Part]\nHole=1,2,3\n", "demo.ini: [Part] Hole=1,2,3: expected four positions in millimetres x0,y0,x1,y1"},
      {"[Part]\nHole=1,2,3,4,5\n", "demo.ini: [Part] Hole=1,2,3,4,5: expected four positions"},
      {"[Part]\nHole=1,2,x,4\n", "demo.ini: [Part] Hole=1,2,x,4: expected four positions"},
      {"[Motion]\nStallAfterMoves=-2\n", "demo.ini: [Motion] StallAfterMoves=-2: expected a whole number from -1"},
      {"[Encoder]\nKind=Laser\n", "demo.ini: [Encoder] Kind=Laser: expected None, TargetDrive, Interferometer or Heidenhain"},
      {"[Encoder]\nComPort=5\n", "demo.ini: [Encoder] ComPort=5: expected a COM number from 1 to 4"},
      {"[Encoder]\nCountsPerMm=0\n", "demo.ini: [Encoder] CountsPerMm=0: expected a number above 0"},
      {"[Probe]\nDoublePeak=2\n", "demo.ini: [Probe] DoublePeak=2: expected 1 or 0"},
      {"[Probe]\nLayerMm=-0.1\n", "demo.ini: [Probe] LayerMm=-0.1: expected a thickness from 0 to 1 mm"},
      {"[Probe]\nLayerMm=1.5\n", "demo.ini: [Probe] LayerMm=1.5: expected a thickness from 0 to 1 mm"},
      {"[Encoder]\nFault=Late\n", "demo.ini: [Encoder] Fault=Late: expected None, Short, Missing or Garbled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ConfigResult result = ParseStationConfig(c.text, "demo.ini");
    ASSERT_FALSE(result);
    // rfind searching from position 0 can match only at position 0, so this is a starts-with test.
    EXPECT_EQ(result.error.rfind(c.error, 0), 0U) << result.error;
  }
}

TEST(StationConfig, LoadNamesTheFileInEveryError) {
  // A path that cannot exist; the failure must still name it.
  const std::string missing = "/nonexistent/station.ini";
  const ConfigResult absent = LoadStationConfig(missing);
  ASSERT_FALSE(absent);
  EXPECT_NE(absent.error.find(missing), std::string::npos) << absent.error;

  // mkstemp replaces the XXXXXX in place, so path then holds the real name that the expected
  // message uses.
  char path[] = "/tmp/station_config_testXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The descriptor is closed, and ofstream reopens the file by name and truncates it.
  close(fd);
  // The first section is good, so the error must come from the key in the second.
  std::ofstream(path) << "[Station]\nClock=Stepped\n[Faults]\nBadParityEvery=x\n";
  const ConfigResult bad = LoadStationConfig(path);
  // The file is removed before the assertions, because a failing ASSERT would return and leave it
  // behind.
  std::remove(path);
  ASSERT_FALSE(bad);
  // An exact match: from disk, the full path takes the place of demo.ini, and BadParityEvery's
  // range is 0 to 1000000.
  EXPECT_EQ(bad.error, std::string(path) + ": [Faults] BadParityEvery=x: expected a whole number from 0 to 1000000");
}

}  // namespace
}  // namespace station

namespace station {
namespace {

// A shipped configuration that does not read would stop the programs that
// name it before they start.
TEST(StationConfig, EveryShippedConfigurationReads) {
  // The count makes the test fail when the folder holds no .ini at all, for example under a wrong
  // STATION_SOURCE_DIR, instead of passing with nothing checked.
  std::size_t files = 0;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(std::filesystem::path(STATION_SOURCE_DIR) / "configs")) {
    if (entry.path().extension() != ".ini") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    const ConfigResult result = LoadStationConfig(entry.path().string());
    // EXPECT rather than ASSERT, so every file is tried and each failure is reported.
    EXPECT_TRUE(result) << result.error;
  }
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace station
