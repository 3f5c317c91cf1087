#include "scanner/program_launch.h"

#include <spawn.h>
#include <sys/types.h>

#include <system_error>

extern char** environ;

namespace scanner {

std::filesystem::path ProgramBeside(std::string_view name) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
  return folder / std::string(name);
}

bool LaunchProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::string path = program.string();
  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  texts.push_back(path);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  return ::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace scanner
