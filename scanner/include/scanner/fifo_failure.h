// The one way the scanner tells the operator that a probe library call
// failed: "<operation> failed, error: <code>, Error message :<text><ending>",
// shown in the box that goes with the ending. The code and text must be
// read right after the failed call, before any other library call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scanner/operator_messages.h"

namespace scanner {

enum class FailureEnding {
  Period,              // "."; warning, OK (start-up queries, lens selection)
  AskContinue,         // "\r\nDo you want to continue?"; warning, Yes and No
  AskRetry,            // "\r\nDo you want to retry?"; warning, Yes and No
  StatusAskContinue,   // ", Status is <status>.\r\nDo you want to continue?"; Yes and No
  DoublePeakDisabled,  // "\r\nDouble Peak Analysis will be disabled."; warning, OK
  Nothing,             // no ending; warning, OK (probe window power and frequency edits)
};

// The text from its parts; `lead` is everything before the code.
std::string ComposeFailureText(std::string_view lead, int32_t code, std::string_view libraryText,
                               FailureEnding ending, int32_t status = 0);

// The text for a failed call of `operation`, with the library's code and
// text as they stand now.
std::string FifoFailureText(std::string_view operation, FailureEnding ending, int32_t status = 0);

// The double-peak count query words its failure differently:
// "GetDoublePeakMeasurementsNum failed, Error: <code>, Error message :...".
std::string DoublePeakCountFailureText(FailureEnding ending);

// Shows `text` in the box of `ending`. Questions answer Yes or No (Yes is
// the default button); boxes with only OK count as Yes.
Answer ShowFifoFailure(OperatorMessages& messages, std::string_view text, FailureEnding ending);

// The usual report of a failed call: FifoFailureText shown in its box.
Answer ReportFifoFailure(OperatorMessages& messages, std::string_view operation,
                         FailureEnding ending, int32_t status = 0);

}  // namespace scanner
