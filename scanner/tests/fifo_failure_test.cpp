// The operator's view of a failed probe call: the text, and the box it is
// shown in, for every ending; one case runs through the real library on the
// virtual station so that the code and the library's text are its own.
#include "scanner/fifo_failure.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "scanner/fifo_wrapper.h"
#include "scanner/scripted_operator.h"

namespace scanner {
namespace {

// One expected failure: the call name, the ending that decides the closing question or note, the
// library's code and text, the status for endings that report it, the full expected text and its
// box.
struct TextCase {
  const char* name;
  FailureEnding ending;
  int32_t code;
  const char* libraryText;
  int32_t status;
  const char* expected;
  BoxKind box;
};

// Each ending appears once. Only StatusAskContinue puts the status into the text (", Status is
// 0."), and the question and note endings join with \r\n.
const TextCase kTextCases[] = {
    {"SetActiveLensIndex", FailureEnding::Period, 2, "Parameters", 0,
     "SetActiveLensIndex failed, error: 2, Error message :Parameters.", BoxKind::Warning},
    {"SetPower", FailureEnding::AskContinue, 3, "TimeOut", 0,
     "SetPower failed, error: 3, Error message :TimeOut\r\nDo you want to continue?",
     BoxKind::Question},
    {"GetMeasurements", FailureEnding::AskRetry, 1, "Communication", 0,
     "GetMeasurements failed, error: 1, Error message :Communication\r\nDo you want to retry?",
     BoxKind::Question},
    {"GetMaxDoublePeakFrequency", FailureEnding::StatusAskContinue, 25,
     "Double Peak Response Timeout Error", 0,
     "GetMaxDoublePeakFrequency failed, error: 25, Error message :Double Peak Response Timeout "
     "Error, Status is 0.\r\nDo you want to continue?",
     BoxKind::Question},
    {"InitDoublePeak", FailureEnding::DoublePeakDisabled, 23, "Double Peak Init Error", 0,
     "InitDoublePeak failed, error: 23, Error message :Double Peak Init Error\r\nDouble Peak "
     "Analysis will be disabled.",
     BoxKind::Warning},
    {"Set Coarse Power", FailureEnding::Nothing, 11, "Bad status received - E7", 0,
     "Set Coarse Power failed, error: 11, Error message :Bad status received - E7",
     BoxKind::Warning},
};

TEST(FifoFailureText, EveryEndingReadsAsTheOperatorSeesItInItsBox) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    // The call name is joined with " failed, error: " here, so ComposeFailureText appends the
    // code, the library text and the ending after that prefix.
    const std::string text = ComposeFailureText(std::string(c.name) + " failed, error: ", c.code,
                                                c.libraryText, c.ending, c.status);
    EXPECT_EQ(text, c.expected);
    ScriptedOperator op;
    // No is queued in every case: a question box must return it, and a warning box must give Yes
    // whatever is queued.
    op.QueueAnswer(Answer::No);
    const Answer answer = ShowFifoFailure(op, text, c.ending);
    ASSERT_EQ(op.Shown().size(), 1u);
    // Exactly one box is shown, with the expected kind and the same text that was composed.
    EXPECT_EQ(op.Shown()[0], (ShownBox{c.box, c.expected}));
    EXPECT_EQ(answer, c.box == BoxKind::Question ? Answer::No : Answer::Yes);
  }
}

TEST(FifoFailureText, AQuestionWithoutAnOperatorTakesTheDefaultYes) {
  ScriptedOperator op;
  // With no answer queued, a question returns Yes.
  EXPECT_EQ(ShowFifoFailure(op, "x", FailureEnding::AskRetry), Answer::Yes);
}

// The library of the scanner is the shared one, reaching the probe through
// the virtual station as any outside program would.
class LibraryOnStation : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("FIFO_BACKEND", "virtual", 1);
    ::setenv("FIFO_STATION_LIBRARY", STATION_LIBRARY_PATH, 1);
    ::setenv("STATION_CONFIG", STATION_CONFIG_PATH, 1);
    // A failed init stops the test and prints the library's own error string.
    ASSERT_TRUE(fifowrapper::FifoInit(0x378)) << fifowrapper::FifoGetErrorString();
  }
  // Terminating after each test means every test starts from a fresh init.
  void TearDown() override { fifowrapper::FifoTerminate(); }
};

TEST_F(LibraryOnStation, ALensNumberThatCannotExistIsReportedWithTheLibrarysCodeAndText) {
  // Lens index 200 is refused, leaving the library's last error as code 2 with the text
  // "Parameters", which FifoFailureText reads back.
  ASSERT_FALSE(fifowrapper::FifoSetActiveLensIndex(200));
  EXPECT_EQ(FifoFailureText("SetActiveLensIndex", FailureEnding::Period),
            "SetActiveLensIndex failed, error: 2, Error message :Parameters.");
}

TEST_F(LibraryOnStation, TheDoublePeakCountQueryHasItsOwnWording) {
  ASSERT_FALSE(fifowrapper::FifoSetActiveLensIndex(200));
  // This wording writes "Error" with a capital and takes no call name, unlike the other failure
  // texts.
  EXPECT_EQ(DoublePeakCountFailureText(FailureEnding::AskContinue),
            "GetDoublePeakMeasurementsNum failed, Error: 2, Error message :Parameters\r\nDo you "
            "want to continue?");
}

TEST_F(LibraryOnStation, AnAnalysisNotStartedAnswersWithItsStatusInTheQuestion) {
  int32_t maximum = 0;
  // Asked before any double peak init, the query returns 0 and leaves code 24. The status-ending
  // text embeds that code's message along with the returned status.
  const FifoBool status = fifowrapper::FifoGetMaxDoublePeakFrequency(10, &maximum);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(FifoFailureText("GetMaxDoublePeakFrequency", FailureEnding::StatusAskContinue, status),
            "GetMaxDoublePeakFrequency failed, error: 24, Error message :Double Peak Uninitialised "
            "Error, Status is 0.\r\nDo you want to continue?");
}

}  // namespace
}  // namespace scanner
