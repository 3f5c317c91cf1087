// The job dialog's rules on a 3000 THK table (150 mm stages, 2000 encoder
// pulses per millimetre, scans running towards the low end), as the
// scanner makes it from its settings: the values derived while typing, the
// checks on OK with their messages, and what the job holds afterwards.
#include "scanner/job_properties.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scanner/motion/motion_clock.h"
#include "scanner/motion/scan_table_factory.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

// A JobStation with fixed answers: head 41027, lens "L3-1mm", probe frequency 100 Hz and units 0.
// Only the table type varies, and Show sets it to match the station it shows.
class FixedStation : public JobStation {
 public:
  // Show sets this before each NewJob, so the job and the dialog are made for the same table type.
  std::uint8_t type = 3;
  std::uint8_t ScanTableType() const override { return type; }
  std::int32_t HeadSN() const override { return 41027; }
  ActiveLensFacts ActiveLens() const override { return {"L3-1mm", 40, 12, 0.25F, 1.25F}; }
  std::int32_t ProbeFrequency() const override { return 100; }
  float RadiusFactor() const override { return 1; }
  float ZFactor() const override { return 1; }
  std::int32_t Units() const override { return 0; }
  void SetJobAvailable(bool) override {}
};

// The dialog's view of a table made from the settings (nothing opened).
PropertiesStation StationOfTable(int type, int kind) {
  SteadyMotionClock clock;
  TableEnvironment environment(clock);
  // The table is only made from the settings, with a steady clock, and never opened. Its motors
  // give each axis its stage size, direction, pulses per millimetre and top velocity.
  const MadeScanTable made = MakeScanTable({type, kind, false}, environment);
  PropertiesStation station;
  station.TableType = type;
  station.TableKind = kind;
  // Both Stream and Time-Trigger are offered here. The 20 to 4000 Hz range is what the frequency
  // check on OK quotes in its message.
  station.Capabilities = kCapabilityStream | kCapabilityTimeTrigger;
  station.MinFrequency = 20;
  station.MaxFrequency = 4000;
  if (made.Table) {
    // X and Y are filled by the same rule. A table or motor that is not made leaves that axis as
    // PropertiesStation has it, and a motor running in TDirection::ePositive gives Positive true.
    for (auto [motor, axis] : {std::pair{made.Table->XMotor.get(), &station.X},
                               std::pair{made.Table->YMotor.get(), &station.Y}}) {
      if (motor == nullptr) continue;
      *axis = {motor->StageSize, motor->Direction == TDirection::ePositive, motor->PulsesPerMM, motor->MaxVelocity};
    }
  }
  return station;
}

const PropertiesStation& Thk() {
  // Made once and shared by every test. A test that needs a variant copies it and changes the
  // copy.
  static const PropertiesStation station = StationOfTable(3, 0);
  return station;
}

class JobPropertiesTest : public ::testing::Test {
 protected:
  // A new job on the station, as the New command makes it, shown.
  TJobProperties& Show(const PropertiesStation& station, const std::function<void(TJob&)>& change = {}) {
    // The station's type must be set before NewJob, or the new job would be made for another table
    // than the one the dialog shows.
    jobStation_.type = static_cast<std::uint8_t>(station.TableType);
    job_.Reset();
    job_.NewJob(std::chrono::system_clock::now());
    job_.Name = "Gauge block";
    // The change is applied before the dialog is made, so Show derives its fields from the changed
    // job.
    if (change) change(job_);
    // emplace destroys any dialog left from an earlier Show, so a returned reference is only valid
    // until the next call.
    properties_.emplace(station, op_);
    properties_->Show(job_);
    return *properties_;
  }
  // Gives the text of every box the scripted operator has shown, in order, so whole message lists
  // can be compared.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : op_.Shown()) texts.push_back(box.text);
    return texts;
  }

  FixedStation jobStation_;
  ScriptedOperator op_;
  // Declared after jobStation_ and op_, so both exist when the job is constructed with them.
  TJob job_{jobStation_, op_};
  std::optional<TJobProperties> properties_;
};

// A 150 mm stage, 2000 pulses per mm and both axes running towards the low end: every number below
// rests on these facts.
TEST_F(JobPropertiesTest, TheSettingsComeFromTheTable) {
  EXPECT_EQ(Thk().X.StageSize, 150);
  EXPECT_EQ(Thk().X.PulsesPerMM, 2000);
  EXPECT_FALSE(Thk().X.Positive);
  EXPECT_FALSE(Thk().Y.Positive);
}

// Values derived while the operator types, each from a shown job and one
// edit.
TEST_F(JobPropertiesTest, DerivedValuesFollowTheRules) {
  // With zero pulses per mm, Pulse mode no longer rounds a step to whole pulses. The mils station
  // shows lengths in mils.
  PropertiesStation noEncoder = Thk();
  noEncoder.X.PulsesPerMM = 0;
  PropertiesStation mils = Thk();
  mils.Units = jobfile::kUnitsMils;
  struct Case {
    const char* name;
    const PropertiesStation* station;
    std::uint8_t mode;
    std::function<void(TJobProperties&)> edit;
    JobPropertiesFields expected;  // only the fields named below are compared
  };
  // Steps are shown in micrometres. The Y defaults are the new job's single line, 1 mm wide, shown
  // as a step of 1000.
  const auto fields = [](const char* lengthX, const char* pointsX, const char* stepX, const char* scanTime,
                         const char* pointsY = "1", const char* stepY = "1000") {
    JobPropertiesFields f;
    f.LengthX = lengthX;
    f.PointsX = pointsX;
    f.StepX = stepX;
    f.ScanTime = scanTime;
    f.PointsY = pointsY;
    f.StepY = stepY;
    return f;
  };
  // Types a step and then leaves the field, which is when the dialog derives the other values.
  const auto typeStep = [](const char* step) {
    return [step](TJobProperties& p) {
      p.Fields.StepX = step;
      p.LeaveStepX();
    };
  };
  // One pulse is 1/2000 mm, or 0.5 µm. In Pulse mode, a step of 2.3 µm (4.6 pulses) becomes 5
  // pulses, or 2.5 µm, and 5 mm then needs 2000 points, which take 20 s at 100 Hz. A step of 0.1
  // µm is raised to one pulse, giving 10000 points. Without an encoder, 5000 / 2.3 rounds to 2174
  // points, and the length becomes 2174 × 2.3 µm = 5.0002 mm.
  const Case cases[] = {
      {"time: points to step", &Thk(), jobfile::kScanModeTime,
       [](TJobProperties& p) {
         // In Time mode the step is 5 mm / (201 - 1) = 25 µm, and the scan time is 201 / 1000 Hz =
         // 0.201 s.
         p.Fields.PointsX = "201";
         p.Fields.Frequency = "1000";
         p.LeavePointsX();
       },
       fields("5", "201", "25", "0.201")},
      {"pulse: step rounded to whole encoder pulses", &Thk(), jobfile::kScanModePulse, typeStep("2.3"),
       fields("5", "2000", "2.5", "20")},
      {"pulse: a step below one pulse becomes one pulse", &Thk(), jobfile::kScanModePulse, typeStep("0.1"),
       fields("5", "10000", "0.5", "100")},
      {"pulse without an encoder keeps the typed step", &noEncoder, jobfile::kScanModePulse, typeStep("2.3"),
       fields("5.0002", "2174", "2.3", "21.74")},
      {"mils: lengths in mils, steps in micro-inches", &mils, jobfile::kScanModeTime,
       [](TJobProperties& p) {
         // These are the same numbers in mils. 5 mm is 196.85 mils, the 25 µm step is 984.25
         // micro-inches and the 1 mm Y step is 39370.
         p.Fields.PointsX = "201";
         p.Fields.Frequency = "1000";
         p.LeavePointsX();
       },
       fields("196.85", "201", "984.25", "0.201", "1", "39370")},
      {"time: step to points", &Thk(), jobfile::kScanModeTime,
       [](TJobProperties& p) {
         // In Time mode, step to points adds one: 1 mm / 100 µm + 1 = 11 points, which take 0.11 s
         // at 100 Hz.
         p.Fields.LengthX = "1";
         // A new Time-mode job starts with points chosen, so the step has to be chosen here before
         // it can be typed.
         p.ChoosePointsX(false);
         p.Fields.StepX = "100";
         p.LeaveStepX();
       },
       fields("1", "11", "100", "0.11")},
      {"zero step gives no points", &Thk(), jobfile::kScanModePulse, typeStep("0"), fields("5", "0", "0", "0")},
      {"Y: step to points has no + 1", &Thk(), jobfile::kScanModePulse,
       [](TJobProperties& p) {
         // Y gets no + 1: 1 mm / 100 µm = 10 points. The step is then shown again from those
         // points as 1000 / (10 - 1) = 111.11.
         p.Fields.WidthY = "1";
         p.Fields.StepY = "100";
         p.LeaveStepY();
       },
       fields("5", "500", "10", "5", "10", "111.11")},
      {"Y: points to step", &Thk(), jobfile::kScanModePulse,
       [](TJobProperties& p) {
         // For Y, points to step is 2000 µm / (5 - 1) = 500 µm.
         p.Fields.WidthY = "2";
         p.Fields.PointsY = "5";
         p.LeavePointsY();
       },
       fields("5", "500", "10", "5", "5", "500")},
  };
  // Each case starts from a freshly shown job, and no edit in it may show any box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is set on the job before Show, so Show derives the fields in that mode.
    TJobProperties& p = Show(*c.station, [&c](TJob& job) { job.ScanMode = c.mode; });
    c.edit(p);
    EXPECT_EQ(p.Fields.LengthX, c.expected.LengthX);
    EXPECT_EQ(p.Fields.PointsX, c.expected.PointsX);
    EXPECT_EQ(p.Fields.StepX, c.expected.StepX);
    EXPECT_EQ(p.Fields.ScanTime, c.expected.ScanTime);
    EXPECT_EQ(p.Fields.PointsY, c.expected.PointsY);
    EXPECT_EQ(p.Fields.StepY, c.expected.StepY);
    EXPECT_TRUE(op_.Shown().empty());
  }
}

// From 201 points over 5 mm, Time mode shows 5000 / 200 = 25 µm. Pulse and Time-Trigger show 5000
// / 201 = 24.8756 µm. Only Time mode has points chosen.
TEST_F(JobPropertiesTest, TheShowingDerivesTheStepInTheJobsMode) {
  struct Case {
    std::uint8_t mode;
    const char* stepX;
  };
  for (const Case c : {Case{jobfile::kScanModeTime, "25"}, Case{jobfile::kScanModePulse, "24.8756"},
                       Case{jobfile::kScanModeTimeTrigger, "24.8756"}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    TJobProperties& p = Show(Thk(), [&c](TJob& job) {
      job.ScanMode = c.mode;
      job.Frequency = 1000;
      job.SetPointsX(201);
    });
    EXPECT_EQ(p.Fields.StepX, c.stepX);
    EXPECT_EQ(p.Fields.ScanTime, "0.201");
    EXPECT_EQ(p.Fields.PointsXChosen, c.mode == jobfile::kScanModeTime);
  }
}

TEST_F(JobPropertiesTest, TheTimePanelTradesPointsForSeconds) {
  // Table type 1 has no axes, so the dialog shows the time panel, where points and seconds are
  // tied by the frequency.
  PropertiesStation timeSeries = Thk();
  timeSeries.TableType = 1;
  TJobProperties& p = Show(timeSeries);
  // 500 points at 100 Hz take 5 s.
  EXPECT_EQ(p.Fields.TimePoints, "500");
  EXPECT_EQ(p.Fields.ScanTime, "5");
  EXPECT_TRUE(p.Layout().TimePanel);
  p.ChooseTimePoints(false);
  EXPECT_TRUE(p.Layout().ScanTimeEditable);
  EXPECT_FALSE(p.Layout().TimePointsEditable);
  // 2.505 s × 100 Hz = 250.5 points, which rounds to 251. The time is then shown again from those
  // points as 2.51 s.
  p.Fields.ScanTime = "2.505";
  p.LeaveScanTime();
  EXPECT_EQ(p.Fields.TimePoints, "251");
  EXPECT_EQ(p.Fields.ScanTime, "2.51");
}

TEST_F(JobPropertiesTest, TextThatIsNoNumberIsNamedAndChangesNothing) {
  TJobProperties& p = Show(Thk());
  const JobPropertiesFields before = p.Fields;
  // A comma decimal is refused. The message names both the text and the field, and no derived
  // field moves.
  p.Fields.StepX = "2,5";
  p.LeaveStepX();
  EXPECT_EQ(Texts(), std::vector<std::string>{"'2,5' is not a valid number for Step X."});
  EXPECT_EQ(p.Fields.PointsX, before.PointsX);
  EXPECT_EQ(p.Fields.LengthX, before.LengthX);
}

TEST_F(JobPropertiesTest, TheScanModeDecidesWhichXFieldIsTyped) {
  // The path is set to Snake so that the switch to Time mode can be seen forcing Saw.
  TJobProperties& p = Show(Thk(), [](TJob& job) { job.ScanPath = jobfile::kScanPathSnake; });
  JobPropertiesLayout layout = p.Layout();
  // In Pulse mode the step is typed and the points choice is disabled, and the length note has no
  // - 1.
  EXPECT_FALSE(p.Fields.PointsXChosen);
  EXPECT_FALSE(layout.PointsXRadioEnabled);
  EXPECT_TRUE(layout.StepXEditable);
  EXPECT_TRUE(layout.ScanPathEnabled);
  EXPECT_EQ(layout.LengthNote, "Length X = Points X * Step X");
  // Time mode allows only the Saw path. Choosing points makes the step the derived field.
  p.ChangeScanMode(jobfile::kScanModeTime);
  p.ChoosePointsX(true);
  layout = p.Layout();
  EXPECT_EQ(p.Fields.ScanPath, jobfile::kScanPathSaw);
  EXPECT_FALSE(layout.ScanPathEnabled);
  EXPECT_TRUE(layout.PointsXEditable);
  EXPECT_FALSE(layout.StepXEditable);
  EXPECT_EQ(layout.LengthNote, "Length X = (Points X - 1) * Step X");
  // Back to "Pulse": the step is chosen and rounded to pulses at once.
  p.Fields.StepX = "2.3";
  // Changing the mode alone rounds the step in the field, 2.3 µm to 5 pulses (2.5 µm), and derives
  // 2000 points, without the step field being left.
  p.ChangeScanMode(jobfile::kScanModePulse);
  EXPECT_EQ(p.Fields.StepX, "2.5");
  EXPECT_EQ(p.Fields.PointsX, "2000");
}

TEST_F(JobPropertiesTest, RepeatedScansRaiseThePowerUpTo63) {
  TJobProperties& p = Show(Thk());
  // Power 60 with a gradient of 2 over 3 scans would pass 63, so PowerTo stops at 63. Going back
  // to one scan clears ChangePower and makes PowerTo equal to the power again.
  p.ChangePower(60);
  p.ChangePowerGradient(2);
  p.ChangeNScans(3);
  p.Fields.ChangePower = true;
  EXPECT_EQ(p.Fields.PowerFrom, 60);
  EXPECT_EQ(p.Fields.PowerTo, 63);
  EXPECT_TRUE(p.Layout().MultiScanChoices);
  EXPECT_TRUE(p.Layout().PowerRangeEnabled);
  p.ChangeNScans(1);
  EXPECT_FALSE(p.Fields.ChangePower);
  EXPECT_FALSE(p.Layout().MultiScanChoices);
  EXPECT_EQ(p.Fields.PowerTo, 60);
}

TEST_F(JobPropertiesTest, TheJobsMacroStaysAndANewestOneIsOnlyProposed) {
  // The process id keeps the folder apart from other runs of the same tests.
  const fs::path work = fs::temp_directory_path() / ("job-properties-" + std::to_string(::getpid()));
  fs::create_directories(work / "Macros" / "folder.mcr");
  const auto now = fs::file_time_type::clock::now();
  // notes.txt is the newest file but is no macro. folder.mcr, made newest of all below, is a
  // directory. newest.MCR has an upper-case extension. The proposal must skip the first two and
  // match the third regardless of case.
  for (auto [name, age] : {std::pair{"old.mcr", 30}, std::pair{"newest.MCR", 10}, std::pair{"notes.txt", 0}}) {
    std::ofstream(work / "Macros" / name) << "x";
    fs::last_write_time(work / "Macros" / name, now - std::chrono::minutes(age));
  }
  fs::last_write_time(work / "Macros" / "folder.mcr", now);
  PropertiesStation station = Thk();
  station.WorkingDir = work;

  // A job that already names a macro keeps it and shows it, even though a newer macro exists.
  TJobProperties& kept = Show(station, [&](TJob& job) {
    job.MacroEnabled = 1;
    job.MacroFileName = (work / "Macros" / "old.mcr").string();
  });
  EXPECT_EQ(kept.Fields.MacroFileName, (work / "Macros" / "old.mcr").string());
  EXPECT_TRUE(kept.Layout().MacroFileShown);

  // A new job has no macro, so the field stays hidden until the macro is enabled. Enabling it
  // proposes the newest .mcr file.
  TJobProperties& proposed = Show(station);
  EXPECT_FALSE(proposed.Layout().MacroFileShown);
  proposed.ChangeMacroEnabled(true);
  EXPECT_EQ(proposed.Fields.MacroFileName, (work / "Macros" / "newest.MCR").string());
  fs::remove_all(work);
}

// The checks on OK: each case edits the shown new job; a refused OK shows
// exactly one message and leaves the job as it was.
TEST_F(JobPropertiesTest, OkChecksInOrderWithTheirMessages) {
  // With both axes running towards the high end, the region check guards the other end of each
  // stage.
  PropertiesStation positive = Thk();
  positive.X.Positive = true;
  positive.Y.Positive = true;
  PropertiesStation noStream = Thk();
  noStream.Capabilities = 0;
  PropertiesStation mils = Thk();
  mils.Units = jobfile::kUnitsMils;
  // Wraps a reason in the region-of-interest message that every region check shows.
  const auto region = [](const std::string& reason) {
    return "The 'Region of interest' specified is invalid.\r\n\n" + reason +
           "\n\nPlease check 'Region of Interest' values.";
  };
  struct Case {
    const char* name;
    const PropertiesStation* station;
    std::function<void(JobPropertiesFields&)> edit;
    std::string message;
  };
  // With the table running low, start 3 minus length 5 ends at -2. Running high, 146 + 5 = 151 and
  // 149.5 + 1 = 150.5 both pass 150. Start Y 0.5 minus width 1 ends at -0.5.
  const Case cases[] = {
      {"empty name", &Thk(), [](auto& f) { f.Name.clear(); }, "Job name is invalid.\r\nPlease specify job name."},
      {"start X past the stage", &Thk(), [](auto& f) { f.StartX = "150.5"; },
       region("Start X is out of range - please enter a value between 0 and 150")},
      {"negative length", &Thk(), [](auto& f) { f.LengthX = "-1"; },
       region("Length X is out of range - please enter a value between 0 and 150")},
      {"scan below the low end", &Thk(), [](auto& f) { f.StartX = "3"; },
       region("End of scan is out of range - cannot scan below X = 0.\nThe scan is from Start X to (Start X - Length X)")},
      {"scan past the high end", &positive, [](auto& f) { f.StartX = "146"; },
       region("End of scan is out of range - cannot scan past X = 150.\nThe scan is from Start X to (Start X + Length X)")},
      {"width past the high end", &positive, [](auto& f) { f.StartY = "149.5"; },
       region("End of scan is out of range - cannot scan past Y = 150.\nThe scan is from Start Y to (Start Y + Width Y)")},
      {"width below the low end", &Thk(), [](auto& f) { f.StartY = "0.5"; },
       region("End of scan is out of range - cannot scan below Y = 0.\nThe scan is from Start Y to (Start Y - Width Y)")},
      // Start X 0 becomes 10 when taken over, and 10 + 145 passes the end.
      {"a default start is checked where it lands", &positive,
       [](auto& f) {
         // 145 mm over 580 points is 0.25 mm, or 500 pulses a point, so only the region can fail.
         // The start defaults to 10, and 10 + 145 = 155 passes 150.
         f.StartX = "0";
         f.LengthX = "145";
         f.PointsX = "580";
       },
       region("End of scan is out of range - cannot scan past X = 150.\nThe scan is from Start X to (Start X + Length X)")},
      {"a default width is checked where it lands", &Thk(),
       [](auto& f) {
         // Start Y 0 becomes 10, and 10 - 12 = -2 lies below the low end.
         f.StartY = "0";
         f.WidthY = "12";
       },
       region("End of scan is out of range - cannot scan below Y = 0.\nThe scan is from Start Y to (Start Y - Width Y)")},
      {"negative points", &Thk(), [](auto& f) { f.PointsX = "-4"; },
       "Points X is out of range - please enter a value between 0 and 16777216"},
      {"points beyond an axis", &Thk(), [](auto& f) { f.PointsY = "16777217"; },
       "Points Y is out of range - please enter a value between 0 and 16777216"},
      {"a grid beyond 32 bits", &Thk(),
       [](auto& f) {
         // Each axis is below 2^24, but 5000 × 500000 = 2.5e9 exceeds 2147483647.
         f.PointsX = "5000";
         f.PointsY = "500000";
         f.DeliveryMode = jobfile::kDeliveryStream;
       },
       "Points Y is out of range - Points X x Points Y may be at most 2147483647"},
      {"raw signals of too many points", &Thk(),
       [](auto& f) {
         // 1000 × 1000 = 1000000 points, which is more than the 508400 allowed when a raw signal
         // is saved.
         f.PointsX = "1000";
         f.PointsY = "1000";
         f.RawB = true;
       },
       "Points Y is out of range - with a raw signal saved, Points X x Points Y may be at most 508400"},
      {"more than 7000 points buffered", &Thk(), [](auto& f) { f.PointsX = "8000"; },
       "You can't exed 7000 points by X in Buffer delivery mode."},
      {"too fast for the X motor", &Thk(),
       [](auto& f) {
         // A step of 10 / 100 = 0.1 mm at 1000 Hz asks the X motor for 100 mm/s.
         f.LengthX = "10";
         f.PointsX = "100";
         f.Frequency = "1000";
       },
       "Velocity of motor is too high.\r\nPlease decrease Length X, Frequency or increase Points X."},
      {"encoder pulses that do not split into the points", &Thk(), [](auto& f) { f.PointsX = "300"; },
       "Length X and Points X values are invalid when Pulse mode is selected.\r\nTo avoid this error you can set one "
       "of these values:\r\n1) Length X: 4.95 mm\r\n2) Length X: 4.95 mm\r\n3) Points X: 250\r\n4) Points X: 400"},
      {"the same in mils", &mils, [](auto& f) { f.PointsX = "300"; },
       "Length X and Points X values are invalid when Pulse mode is selected.\r\nTo avoid this error you can set one "
       "of these values:\r\n1) Length X: 194.88 mils\r\n2) Length X: 194.88 mils\r\n3) Points X: 250\r\n"
       "4) Points X: 400"},
      {"the same in Time-Trigger, no larger divisor up to 7000", &Thk(),
       [](auto& f) {
         // In Pulse mode, 5 mm is 10000 pulses, and 300 points would give 33.3 pulses each. 250
         // and 400 are the nearest counts that divide 10000, and 4.95 mm is 194.88 mils. Here
         // 3.4995 mm is 6999 pulses: 3.5 mm would give one pulse for each of the 7000 points, and
         // 6999 points divide the length. No count above 7000 is allowed, so the fourth choice
         // shows dashes.
         f.ScanMode = jobfile::kScanModeTimeTrigger;
         f.LengthX = "3.4995";
         f.PointsX = "7000";
       },
       "Length X and Points X values are invalid when Time-Trigger mode is selected.\r\nTo avoid this error you can "
       "set one of these values:\r\n1) Length X: 0 mm\r\n2) Length X: 3.5 mm\r\n3) Points X: 6999\r\n"
       "4) Points X: -------"},
      {"frequency above the probe's", &Thk(), [](auto& f) { f.Frequency = "4001"; },
       "Frequency value is invalid.\r\nPlease enter value between 20 and 4000 Hz."},
      {"missing weights file", &Thk(),
       [](auto& f) {
         // Best-file measurement needs its weights file to exist, and this path is never there.
         f.BestMeasurement = jobfile::kBestFile;
         f.MeasurementFile = "/nonexistent/weights.txt";
       },
       "Measurement file does not exist.\r\nPlease check measurement filename."},
      {"stream without the capability", &noStream, [](auto& f) { f.DeliveryMode = jobfile::kDeliveryStream; },
       "Current MCU Version does not support Stream delivery mode.\r\nPlease select Buffer delivery mode."},
      {"a password that is no number", &Thk(),
       [](auto& f) {
         // A password must be a number. Its text is checked with the same message as any numeric
         // field.
         f.Protection = jobfile::kProtectionPassword;
         f.Password = "secret";
       },
       "'secret' is not a valid number for Password."},
  };
  // The description is edited so that a job taken over only in part would differ from the copy.
  // Boxes from Show are cleared, so only those shown by Accept are counted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJobProperties& p = Show(*c.station);
    p.Fields.Description = "edited";
    c.edit(p.Fields);
    // The copy is taken after the edits and before Accept, and only the jobfile::TJob part is
    // compared.
    const jobfile::TJob before = job_;
    op_.ClearShown();
    EXPECT_FALSE(p.Accept(job_));
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(static_cast<const jobfile::TJob&>(job_) == before) << "the job changed";
  }
}

// What passes the checks and what the job then holds.
TEST_F(JobPropertiesTest, OkTakesOverTheFinalValues) {
  // Table type 2 has one axis. noTrigger offers Stream but not Time-Trigger.
  PropertiesStation type2 = Thk();
  type2.TableType = 2;
  PropertiesStation noTrigger = Thk();
  noTrigger.Capabilities = kCapabilityStream;
  struct Expected {
    float startX, lengthX, startY, widthY;
    std::int32_t pointsX, pointsY;
    std::uint8_t scanMode;
  };
  struct Case {
    const char* name;
    const PropertiesStation* station;
    std::function<void(JobPropertiesFields&)> edit;
    Expected expected;
    std::vector<std::string> messages;
  };
  // An unchanged new job holds start 10, length 5, start Y 10, width 1, 500 × 1 points, in Pulse
  // mode.
  const Case cases[] = {
      {"nothing changed", &Thk(), [](auto&) {}, {10, 5, 10, 1, 500, 1, jobfile::kScanModePulse}, {}},
      {"zeros become the defaults (Pulse)", &Thk(),
       [](auto& f) {
         // Zeros fall back to start 10, length 5, width 1 and one Y line. In Pulse mode X gets 200
         // points, which is 25 µm.
         f.StartX = "0";
         f.LengthX = "0";
         f.StartY = "0";
         f.WidthY = "0";
         f.PointsX = "0";
         f.PointsY = "0";
       },
       {10, 5, 10, 1, 200, 1, jobfile::kScanModePulse},
       {}},
      {"zero points in Time", &Thk(),
       [](auto& f) {
         // In Time mode the zero points become 201, the Pulse default plus the end point.
         f.ScanMode = jobfile::kScanModeTime;
         f.PointsX = "0";
       },
       {10, 5, 10, 1, 201, 1, jobfile::kScanModeTime},
       {}},
      {"one axis: start X 0 stays, Y is fixed", &type2,
       [](auto& f) {
         // On one axis the typed start Y and points Y are not taken. Y stays at start 0, width 1,
         // one line.
         f.StartX = "5";
         f.StartY = "20";
         f.PointsY = "7";
       },
       {5, 5, 0, 1, 500, 1, jobfile::kScanModePulse},
       {}},
      {"7001 points streamed", &Thk(),
       [](auto& f) {
         // The 7000-point limit holds only for buffered delivery.
         f.ScanMode = jobfile::kScanModeTime;
         f.PointsX = "7001";
         f.DeliveryMode = jobfile::kDeliveryStream;
       },
       {10, 5, 10, 1, 7001, 1, jobfile::kScanModeTime},
       {}},
      {"raw signals pass the velocity check", &Thk(),
       [](auto& f) {
         // These are the numbers refused as too fast for the X motor. With raw signal A saved,
         // they pass.
         f.LengthX = "10";
         f.PointsX = "100";
         f.Frequency = "1000";
         f.RawA = true;
       },
       {10, 10, 10, 1, 100, 1, jobfile::kScanModePulse},
       {}},
      {"Time-Trigger without the capability becomes Time", &noTrigger,
       [](auto& f) { f.ScanMode = jobfile::kScanModeTimeTrigger; },
       {10, 5, 10, 1, 500, 1, jobfile::kScanModeTime},
       {"Current MCU Version does not support Time Trigger mode.\r\nSetting Scan Mode to Time mode."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJobProperties& p = Show(*c.station);
    c.edit(p.Fields);
    op_.ClearShown();
    // On a refusal, the first shown box is printed to tell which check refused.
    ASSERT_TRUE(p.Accept(job_)) << (op_.Shown().empty() ? "" : op_.Shown().front().text);
    EXPECT_EQ(Texts(), c.messages);
    EXPECT_FLOAT_EQ(job_.StartX, c.expected.startX);
    EXPECT_FLOAT_EQ(job_.LengthX, c.expected.lengthX);
    EXPECT_FLOAT_EQ(job_.StartY, c.expected.startY);
    EXPECT_FLOAT_EQ(job_.WidthY, c.expected.widthY);
    EXPECT_EQ(job_.PointsX, c.expected.pointsX);
    EXPECT_EQ(job_.PointsY, c.expected.pointsY);
    // The job's total points must be X times Y.
    EXPECT_EQ(job_.Points, c.expected.pointsX * c.expected.pointsY);
    EXPECT_EQ(job_.ScanMode, c.expected.scanMode);
  }
}

TEST_F(JobPropertiesTest, OkTakesOverEveryTab) {
  // The dialog is given no fields for these four values, and Accept must leave them as the job had
  // them.
  TJobProperties& p = Show(Thk(), [](TJob& job) {
    job.AutoPower = 1;
    job.PowerDivisor = 2;
    job.TotalDown = 15000;
    job.TotalUp = 1200;
  });
  JobPropertiesFields& f = p.Fields;
  f.Name = "Seal face";
  f.CreatedBy = "Ana";
  f.LastModifiedBy = "Ben";
  f.Application = "Flatness";
  f.Description = "two\r\nlines";
  f.StartX = "20";
  f.LengthX = "8";
  f.StartY = "30";
  f.WidthY = "4";
  f.PointsX = "400";
  f.PointsY = "41";
  f.Power = 33;
  f.FinePower = 7;
  f.Frequency = "250";
  f.NScans = 3;
  f.PowerGradient = 4;
  f.ChangePower = true;
  f.BestMeasurement = jobfile::kBestAverage;
  f.MeasurementFile = "weights.txt";
  f.RawA = true;
  f.DeliveryMode = jobfile::kDeliveryStream;
  f.ScanPath = jobfile::kScanPathSnake;
  f.Protection = jobfile::kProtectionPassword;
  // The typed password text is stored as the number 1234.
  f.Password = "1234";
  f.MacroEnabled = true;
  f.MacroFileName = "/work/Macros/level.mcr";
  ASSERT_TRUE(p.Accept(job_));
  EXPECT_EQ(job_.Name, "Seal face");
  EXPECT_EQ(job_.CreatedBy, "Ana");
  EXPECT_EQ(job_.LastModifiedBy, "Ben");
  EXPECT_EQ(job_.Application, "Flatness");
  EXPECT_EQ(job_.Description, "two\r\nlines");
  // The job stores steps in millimetres: X is 8 mm / 400 = 0.02 mm, and Y is 4 mm / (41 - 1) = 0.1
  // mm.
  EXPECT_FLOAT_EQ(job_.StepX, 8.0F / 400);
  EXPECT_FLOAT_EQ(job_.StepY, 0.1F);
  EXPECT_EQ(job_.Power, 33);
  EXPECT_EQ(job_.FinePower, 7);
  EXPECT_EQ(job_.Frequency, 250);
  EXPECT_EQ(job_.NScans, 3);
  EXPECT_EQ(job_.PowerGradient, 4);
  EXPECT_EQ(job_.ChangePower, 1);
  EXPECT_EQ(job_.BestMeasurement, jobfile::kBestAverage);
  EXPECT_EQ(job_.MeasurementFile, "weights.txt");
  EXPECT_EQ(job_.RawFlags, jobfile::kRawA);
  EXPECT_EQ(job_.DeliveryMode, jobfile::kDeliveryStream);
  EXPECT_EQ(job_.ScanPath, jobfile::kScanPathSnake);
  EXPECT_EQ(job_.Protection, jobfile::kProtectionPassword);
  EXPECT_EQ(job_.Password, 1234);
  EXPECT_EQ(job_.MacroEnabled, 1);
  EXPECT_EQ(job_.MacroFileName, "/work/Macros/level.mcr");
  EXPECT_EQ(job_.AutoPower, 1);
  EXPECT_EQ(job_.PowerDivisor, 2.0F);
  EXPECT_EQ(job_.TotalDown, 15000);
  EXPECT_EQ(job_.TotalUp, 1200);
}

// A job that holds heights: a change of the grid, the region, the mode or
// the raw signals asks before the heights go; nothing else asks.
TEST_F(JobPropertiesTest, HeightsAreDroppedOnlyWhenTheOperatorAgrees) {
  PropertiesStation timeSeries = Thk();
  timeSeries.TableType = 1;
  // Three lines of 500 points hold 1500 heights and 1500 SNR values.
  const auto measured = [](TJob& job) {
    job.SetPointsY(3);
    job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr;
    job.Z.assign(1500, 0.5F);
    job.Snr.assign(1500, 80);
  };
  // A series of 500 points holds only heights.
  const auto measuredSeries = [](TJob& job) {
    job.DataFlags = jobfile::kDataZ;
    job.Z.assign(500, 0.5F);
  };
  struct Case {
    const char* name;
    const PropertiesStation* station;
    std::function<void(TJob&)> job;
    std::function<void(JobPropertiesFields&)> edit;
    bool asks;
  };
  // Each edit that asks touches the grid, the region, the mode, a raw signal or the time points. A
  // new description or frequency alone must not ask.
  const Case cases[] = {
      {"nothing changed", &Thk(), measured, [](auto& f) { f.Description = "new words"; }, false},
      {"nothing changed, no axes", &timeSeries, measuredSeries, [](auto& f) { f.Frequency = "200"; }, false},
      {"points Y", &Thk(), measured, [](auto& f) { f.PointsY = "4"; }, true},
      {"only the start", &Thk(), measured, [](auto& f) { f.StartX = "12"; }, true},
      {"only the width", &Thk(), measured, [](auto& f) { f.WidthY = "2"; }, true},
      {"the scan mode", &Thk(), measured, [](auto& f) { f.ScanMode = jobfile::kScanModeTime; }, true},
      {"a raw signal", &Thk(), measured, [](auto& f) { f.RawA = true; }, true},
      {"points, no axes", &timeSeries, measuredSeries, [](auto& f) { f.TimePoints = "600"; }, true},
  };
  for (const Case& c : cases) {
    // Each asking case is tried with No and then with Yes, each on a freshly shown job.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
      SCOPED_TRACE(std::string(c.name) + (answer == Answer::Yes ? ", yes" : ", no"));
      TJobProperties& p = Show(*c.station, c.job);
      c.edit(p.Fields);
      const jobfile::TJob before = job_;
      op_.ClearShown();
      // An answer is queued only when a question is expected. A case that does not ask stops after
      // its first pass, since a second pass would repeat it.
      if (c.asks) op_.QueueAnswer(answer);
      const bool accepted = p.Accept(job_);
      if (!c.asks) {
        EXPECT_TRUE(op_.Shown().empty());
        EXPECT_TRUE(accepted);
        EXPECT_EQ(job_.Z, before.Z);
        EXPECT_EQ(job_.DataFlags, before.DataFlags);
        break;
      }
      ASSERT_EQ(op_.Shown().size(), 1U);
      EXPECT_EQ(op_.Shown()[0].kind, BoxKind::Question);
      EXPECT_EQ(op_.Shown()[0].text,
                "By applying these changes to job the Z data will be lost.\r\nAre you sure that you want to continue?");
      EXPECT_EQ(accepted, answer == Answer::Yes);
      if (answer == Answer::No) {
        // No refuses the OK and leaves the job exactly as it was.
        EXPECT_TRUE(static_cast<const jobfile::TJob&>(job_) == before) << "the job changed";
      } else {
        // Yes clears every data flag and drops both the heights and the SNR values.
        EXPECT_EQ(job_.DataFlags, 0);
        EXPECT_TRUE(job_.Z.empty());
        EXPECT_TRUE(job_.Snr.empty());
      }
    }
  }
}

TEST_F(JobPropertiesTest, TheShowingFillsEveryTab) {
  TJobProperties& p = Show(Thk(), [](TJob& job) {
    // Time is a fraction of a day: 0.5 is 12:00, and 61 s more gives 12:01:01.
    job.Time = 0.5 + 61.0 / 86400;
    job.Date = 45000;  // 15 March 2023
    // A probe serial of 0 is shown as "Unknown".
    job.ProbeSN = 0;
    job.RawFlags = jobfile::kRawB;
    job.Protection = jobfile::kProtectionPassword;
    job.Password = 77;
    job.BestMeasurement = 4;
  });
  EXPECT_EQ(p.Fields.HeaderName, "Gauge block");
  EXPECT_EQ(p.Fields.TimeText, "12:01:01");
  EXPECT_EQ(p.Fields.DateText, "15/03/23");
  EXPECT_EQ(p.Fields.ProbeSN, "Unknown");
  EXPECT_TRUE(p.Fields.RawB);
  EXPECT_FALSE(p.Fields.RawA);
  EXPECT_EQ(p.Fields.Password, "77");
  const JobPropertiesLayout layout = p.Layout();
  EXPECT_TRUE(layout.PasswordShown);
  EXPECT_TRUE(layout.MeasurementFileShown);
  EXPECT_TRUE(layout.YFields);
  EXPECT_TRUE(layout.ScanPathShown);
  EXPECT_TRUE(layout.PulseNote);
  EXPECT_FALSE(layout.VelocityRate);
  EXPECT_EQ(layout.LengthUnit, "mm");
  // A value outside the three choices leaves the last one.
  job_.BestMeasurement = 2;
  p.Show(job_);
  // kBestFile is the choice the first Show left, from BestMeasurement 4.
  EXPECT_EQ(p.Fields.BestMeasurement, jobfile::kBestFile);
  job_.Name.clear();
  // A job without a name makes Show put the focus on the name.
  EXPECT_EQ(p.Show(job_), PropertiesFocus::Name);
}

}  // namespace
}  // namespace scanner
