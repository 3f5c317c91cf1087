#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "jobfile/job.h"

namespace viewer_output {

// The result of reading a text height grid: a job, or the operator's
// message when there is none.
struct ImportOutcome {
  bool Ok = false;
  jobfile::TJob Job;    // valid only when Ok
  std::string Message;  // why not, when !Ok
};

// Reads the import layout: "Name" and a name (a word or a quoted string),
// "LengthX", "WidthY" (millimetres), "PointsX", "PointsY" (whole numbers
// from 1), then PointsX * PointsY heights in millimetres line by line;
// -1E10 or lower marks a bad point. Tokens are separated by white space;
// anything after the last height is ignored.
//
// The counts are checked against the bytes that follow them before any
// array is made, so a file can never ask for more memory than it could
// fill. Any keyword, value or height that is not what it should be gives
// the token-mismatch message naming the keyword ("Z" for the heights).
//
// The job is an area job (kind 3), or a line job (kind 2) for one line,
// made at `now`, with every field the layout does not hold at its default.
ImportOutcome ParseImportText(std::string_view text, const std::string& fileName,
                              std::chrono::system_clock::time_point now);

// Reads the file and parses it; a file that cannot be read gives a message
// naming it and the system's reason.
ImportOutcome ImportTextFile(const std::filesystem::path& file, std::chrono::system_clock::time_point now);

// "Error occurred while converting import file. ... "KEYWORD" token mismatch
// or convertion error."
std::string ImportTokenMessage(std::string_view keyword);

}  // namespace viewer_output
