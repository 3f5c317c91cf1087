/*
 * Builds the out-of-space message, naming the drive it concerns.
 */
#include "jobfile/messages.h"

namespace jobfile {

std::string DiskSpaceMessage(std::string_view drive) {
  return "There is not enough disk space available on drive " + std::string(drive) + ".";
}

}  // namespace jobfile
