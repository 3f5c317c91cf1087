/*
 * Builds the operator-facing text for a failed FIFO library call and shows it. The text joins the
 * failed operation, the library's error code and its error string with an ending chosen by
 * FailureEnding. ShowFifoFailure asks a yes/no question for the question endings and only warns
 * for the rest.
 */
#include "scanner/fifo_failure.h"

#include "scanner/fifo_wrapper.h"

namespace scanner {
namespace {

bool IsQuestion(FailureEnding ending) {
  return ending == FailureEnding::AskContinue || ending == FailureEnding::AskRetry ||
         ending == FailureEnding::StatusAskContinue;
}

std::string LibraryText() {
  const char* text = fifowrapper::FifoGetErrorString();
  // A null error string from the library becomes empty text.
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

std::string ComposeFailureText(std::string_view lead, int32_t code, std::string_view libraryText,
                               FailureEnding ending, int32_t status) {
  std::string text(lead);
  // The code goes in as plain decimal. With lead "X failed, error: ", code 5, library text "t" and
  // the Period ending, the result is "X failed, error: 5, Error message :t.".
  text += std::to_string(code);
  text += ", Error message :";
  text += libraryText;
  switch (ending) {
    case FailureEnding::Period:
      text += ".";
      break;
    case FailureEnding::AskContinue:
      text += "\r\nDo you want to continue?";
      break;
    case FailureEnding::AskRetry:
      text += "\r\nDo you want to retry?";
      break;
    case FailureEnding::StatusAskContinue:
      // status is used only by this ending.
      text += ", Status is " + std::to_string(status) + ".\r\nDo you want to continue?";
      break;
    case FailureEnding::DoublePeakDisabled:
      text += "\r\nDouble Peak Analysis will be disabled.";
      break;
    case FailureEnding::Nothing:
      break;
  }
  return text;
}

std::string FifoFailureText(std::string_view operation, FailureEnding ending, int32_t status) {
  // The error code is read before the error string is fetched.
  const int32_t code = fifowrapper::FifoGetError();
  return ComposeFailureText(std::string(operation) + " failed, error: ", code, LibraryText(),
                            ending, status);
}

std::string DoublePeakCountFailureText(FailureEnding ending) {
  const int32_t code = fifowrapper::FifoGetError();
  return ComposeFailureText("GetDoublePeakMeasurementsNum failed, Error: ", code, LibraryText(),
                            ending);
}

Answer ShowFifoFailure(OperatorMessages& messages, std::string_view text, FailureEnding ending) {
  // Questions default to Yes.
  if (IsQuestion(ending)) return messages.AskYesNo(text, Answer::Yes);
  messages.ShowWarning(text);
  // A warning always returns Yes, so a caller goes on as if the operator had agreed.
  return Answer::Yes;
}

Answer ReportFifoFailure(OperatorMessages& messages, std::string_view operation,
                         FailureEnding ending, int32_t status) {
  return ShowFifoFailure(messages, FifoFailureText(operation, ending, status), ending);
}

}  // namespace scanner
