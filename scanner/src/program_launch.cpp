#include "scanner/program_launch.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <system_error>

extern char** environ;

namespace scanner {
namespace {

// Programs started and not yet seen to end. Each launch collects the ones
// that ended since, so a long scripted run leaves no trail of zombies.
std::vector<pid_t>& Launched() {
  static std::vector<pid_t> children;
  return children;
}

void CollectEnded() {
  std::vector<pid_t>& children = Launched();
  std::erase_if(children, [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; });
}

}  // namespace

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
  CollectEnded();
  pid_t child = 0;
  if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  Launched().push_back(child);
  return true;
}

}  // namespace scanner
