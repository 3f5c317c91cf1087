// Starting another program of the suite beside the scanner.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace scanner {

// The program `name` in the folder of the running executable.
std::filesystem::path ProgramBeside(std::string_view name);

// Starts program with arguments (argv[0] is the program's path) in the
// scanner's environment and returns at once; false when it could not be
// started. The child is not waited for; programs started earlier that have
// ended by then are collected.
bool LaunchProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace scanner
