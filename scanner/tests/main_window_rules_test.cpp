// The main window's rules: which commands a state enables, what the command
// line asks for, when a job may be thrown away, and what follows a run.
#include "scanner/main_window_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace scanner {
namespace {

namespace fs = std::filesystem;
using C = WindowCommand;

// Every command is checked in each state, so a command missing from a case's list must be
// disabled.
constexpr C kAllCommands[] = {C::New,        C::Open,    C::Save,        C::SaveAs,        C::Close,
                              C::Print,      C::Exit,    C::Run,         C::Stop,          C::Reset,
                              C::Properties, C::Toolbar, C::StatusBar,   C::Probe,         C::Viewer,
                              C::PointMaster, C::Configuration, C::Preferences, C::Help,   C::About,
                              C::ShowGraph,  C::LensBox};

struct State {
  const char* name;
  bool startedUp;
  bool job;
  int tableType;
  bool doublePeak;
  bool running;
  bool busy;
};

// The commands each state enables; every other one is disabled.
struct EnableCase {
  State state;
  std::vector<C> enabled;
};

// The order matters: flags first, then a restore that takes over the double-peak offer, then a
// busy command's extra disable, and running last.
TMainWindowRules RulesIn(const State& s) {
  TMainWindowRules rules;
  rules.SetStartedUp(s.startedUp);
  rules.SetJobAvailable(s.job);
  rules.SetTableType(s.tableType);
  rules.SetDoublePeak(s.doublePeak);
  // The double-peak offer is taken over when the start-up's commands are
  // restored.
  rules.DisableCommands();
  rules.RestoreCommands();
  // This disable is nested inside the restored start-up, so the commands stay off until it is
  // restored.
  if (s.busy) rules.DisableCommands();
  rules.SetRunning(s.running);
  return rules;
}

TEST(MainWindowRules, EachStateEnablesItsCommandsAndNoOthers) {
  // These five stay enabled in every state without a run or a long command.
  const std::vector<C> always = {C::Exit, C::Toolbar, C::StatusBar, C::Help, C::About};
  const auto with = [&always](std::vector<C> more) {
    more.insert(more.end(), always.begin(), always.end());
    return more;
  };
  const std::vector<C> jobCommands = {C::New,  C::Open,       C::LensBox, C::Save,  C::SaveAs,
                                      C::Close, C::Run,       C::Reset,   C::Properties, C::Viewer, C::Probe};
  auto plus = [](std::vector<C> base, std::vector<C> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  // PointMaster needs a job on table type 3 or 4, not on one-axis type 2. ShowGraph needs both a
  // job and double-peak analysis. A run enables only Stop, even without the always group, and a
  // long command enables nothing.
  const EnableCase cases[] = {
      {{"before or after a failed start-up", false, false, 3, false, false, false}, always},
      {{"after a successful start-up", true, false, 3, false, false, false}, with({C::New, C::Open, C::LensBox})},
      {{"with a job on a one-axis table", true, true, 2, false, false, false}, with(jobCommands)},
      {{"with a job on a two-axis table", true, true, 3, false, false, false},
       with(plus(jobCommands, {C::PointMaster}))},
      {{"with a job on a microscope", true, true, 4, false, false, false}, with(plus(jobCommands, {C::PointMaster}))},
      {{"with a job and double-peak analysis", true, true, 3, true, false, false},
       with(plus(jobCommands, {C::PointMaster, C::ShowGraph}))},
      {{"double-peak analysis without a job", true, false, 3, true, false, false}, with({C::New, C::Open, C::LensBox})},
      {{"during a run", true, true, 3, true, true, true}, {C::Stop}},
      {{"during a long command that is no run", true, true, 3, false, false, true}, {}},
  };
  for (const EnableCase& c : cases) {
    SCOPED_TRACE(c.state.name);
    const TMainWindowRules rules = RulesIn(c.state);
    for (C command : kAllCommands) {
      // A command is expected to be enabled exactly when the case lists it.
      const bool expected = std::find(c.enabled.begin(), c.enabled.end(), command) != c.enabled.end();
      EXPECT_EQ(rules.Enabled(command), expected) << "command " << static_cast<int>(command);
    }
  }
}

TEST(MainWindowRules, NestedLongCommandsRestoreOnlyWhenTheOutermostEnds) {
  // Two nested disables need two restores. A third restore beyond them must leave the commands on.
  TMainWindowRules rules = RulesIn({"job", true, true, 3, false, false, false});
  rules.DisableCommands();
  rules.DisableCommands();
  rules.RestoreCommands();
  EXPECT_FALSE(rules.Enabled(C::Save)) << "the inner command's end re-enabled the outer one's commands";
  rules.RestoreCommands();
  EXPECT_TRUE(rules.Enabled(C::Save));
  rules.RestoreCommands();
  EXPECT_TRUE(rules.Enabled(C::Save)) << "an extra restore must not disable";
}

TEST(MainWindowRules, ShowGraphAppearsOnlyAtTheRestoreAfterTheProbeOffersIt) {
  TMainWindowRules rules;
  rules.SetStartedUp(true);
  rules.SetJobAvailable(true);
  rules.SetDoublePeak(true);
  // SetDoublePeak alone shows nothing. The graph appears at the next restore of commands.
  EXPECT_FALSE(rules.Visible(C::ShowGraph));
  rules.DisableCommands();
  rules.RestoreCommands();
  EXPECT_TRUE(rules.Visible(C::ShowGraph));
  EXPECT_TRUE(rules.Visible(C::Run));
}

TEST(MainWindowRules, CommandsOfLaterVersionsStayDisabledEvenWithAJob) {
  const TMainWindowRules rules = RulesIn({"job", true, true, 3, true, false, false});
  // These two stay disabled even in the state that enables the most commands.
  for (C command : {C::Configuration, C::Preferences}) {
    EXPECT_TRUE(ComesLater(command));
    EXPECT_FALSE(rules.Enabled(command));
  }
  EXPECT_FALSE(ComesLater(C::Probe));
  EXPECT_TRUE(rules.Enabled(C::Probe));
}

class DecideStartTest : public ::testing::Test {
 protected:
  // Sets up local.job in the start folder, an empty Jobs folder, client with the owner's execute
  // bit set and plain without it.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("decide-start-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "here");
    fs::create_directories(root_ / "Jobs");
    std::ofstream(root_ / "here" / "local.job") << "x";
    std::ofstream(root_ / "here" / "client") << "#!/bin/sh\n";
    fs::permissions(root_ / "here" / "client", fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(root_ / "here" / "plain") << "x";
  }
  // Removes the whole tree after each test, whatever the test left.
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(DecideStartTest, TheFirstArgumentDecides) {
  using K = StartRequest::Kind;
  struct Case {
    std::vector<std::string> arguments;
    K kind;
    fs::path job;  // relative to root_
    bool run;
  };
  // Only the first argument chooses. A .job name is taken from the start folder when it is there,
  // and otherwise from Jobs even if missing. A name with a folder is taken relative to the start
  // folder. "-r" counts only as the second argument, and any other second argument is ignored.
  // "part.JOB.bak" ends in .bak. Only a file that exists and is executable starts a client.
  const Case cases[] = {
      {{}, K::StartWith, {}, false},
      {{"notes.txt"}, K::StartWith, {}, false},
      {{"client.exe"}, K::StartWith, {}, false},
      {{"part.JOB.bak"}, K::StartWith, {}, false},
      {{"-r"}, K::StartWith, {}, false},
      {{"local.job"}, K::OpenJob, "here/local.job", false},
      {{"other.job"}, K::OpenJob, "Jobs/other.job", false},
      {{"other.job", "-r"}, K::OpenJob, "Jobs/other.job", true},
      {{"sub/part.job", "-r"}, K::OpenJob, "here/sub/part.job", true},
      {{"part.job", "-x"}, K::OpenJob, "Jobs/part.job", false},
      {{"client"}, K::StartClient, {}, false},
      {{"plain"}, K::StartWith, {}, false},
      {{"missing-program"}, K::StartWith, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string("no argument") : c.arguments.front());
    const StartRequest request = DecideStart(c.arguments, root_ / "here", root_ / "Jobs");
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.run, c.run);
    if (c.kind == K::OpenJob) {
      EXPECT_EQ(request.job, root_ / c.job);
    }
    if (c.kind == K::StartClient) {
      EXPECT_EQ(request.client, root_ / "here" / c.arguments.front());
    }
  }
  // An absolute job path is kept as given, ignoring both folders.
  const StartRequest absolute = DecideStart({(root_ / "x.job").string(), "-r"}, root_ / "here", root_ / "Jobs");
  EXPECT_EQ(absolute.job, root_ / "x.job");
}

TEST(DecideCloseJob, TheJobGoesOnlyWhenItIsSavedOrTheOperatorLetsItGo) {
  using A = SaveChangesAnswer;
  struct Case {
    const char* name;
    bool saved;
    A answer;
    bool saveSucceeds;
    bool mayClose;
    bool asked;
    bool saveTried;
  };
  const Case cases[] = {
      {"saved job: no question", true, A::Yes, true, true, false, false},
      {"No: thrown away unsaved", false, A::No, true, true, true, false},
      {"Cancel: kept", false, A::Cancel, true, false, true, false},
      {"Yes and the save worked", false, A::Yes, true, true, true, true},
      {"Yes and the save failed: kept", false, A::Yes, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    bool saveTried = false;
    // The callbacks record whether they ran. The question is asked only for an unsaved job and
    // saving is tried only on Yes. A failed save keeps the job, and an answer is returned only
    // when one was asked.
    const CloseJobDecision decision = DecideCloseJob(
        c.saved,
        [&] {
          asked = true;
          return c.answer;
        },
        [&] {
          saveTried = true;
          return c.saveSucceeds;
        });
    EXPECT_EQ(decision.mayClose, c.mayClose);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(decision.answer.has_value(), c.asked);
    EXPECT_EQ(saveTried, c.saveTried);
  }
}

TEST(AfterRun, OnlyACompletedRunSavesOrStartsTheViewerOnItsOwn) {
  struct Case {
    TaskStatus outcome;
    bool autoSave;
    AfterRun action;
    bool viewer;  // with the viewer's preference set
  };
  const Case cases[] = {
      {TaskStatus::Completed, true, AfterRun::Save, true},
      {TaskStatus::Completed, false, AfterRun::Nothing, true},
      {TaskStatus::Stopped, true, AfterRun::AskToSave, false},
      {TaskStatus::Failed, true, AfterRun::AskToSave, false},
      {TaskStatus::Stopped, false, AfterRun::Nothing, false},
      {TaskStatus::Failed, false, AfterRun::Nothing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(StatusText(c.outcome)) + (c.autoSave ? " with" : " without") + " auto-save");
    EXPECT_EQ(AfterRunAction(c.outcome, c.autoSave), c.action);
    // The viewer starts on its own only after a completed run, and only with its preference set.
    EXPECT_EQ(ViewerAfterRun(c.outcome, true), c.viewer);
    EXPECT_FALSE(ViewerAfterRun(c.outcome, false));
  }
  // The question for an unfinished run names how the run ended.
  EXPECT_NE(SaveUnfinishedRunQuestion(TaskStatus::Stopped).find("stopped"), std::string::npos);
  EXPECT_NE(SaveUnfinishedRunQuestion(TaskStatus::Failed).find("failed"), std::string::npos);
}

TEST(WindowCaption, NamesTheJobFileWithoutItsFolder) {
  // Without a job file, the caption is the bare program name. Otherwise only the file name is
  // shown, without its folder.
  EXPECT_EQ(WindowCaption(""), "Scanner");
  EXPECT_EQ(WindowCaption("/home/op/Jobs/part 1.job"), "Scanner - part 1.job");
}

}  // namespace
}  // namespace scanner
