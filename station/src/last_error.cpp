/*
 * Keeps one process-wide error text behind a mutex; setting and reading both lock it, and a reader
 * gets a pointer into that shared string.
 */
#include "last_error.h"

#include <mutex>

namespace station {
namespace {

std::mutex& ErrorMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& LastError() {
  static std::string text;
  return text;
}

}  // namespace

void SetLastError(std::string text) {
  const std::lock_guard lock(ErrorMutex());
  LastError() = std::move(text);
}

const char* LastErrorText() {
  const std::lock_guard lock(ErrorMutex());
  return LastError().c_str();
}

}  // namespace station
