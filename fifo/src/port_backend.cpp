/*
 * Picks the port backend from FIFO_BACKEND; unset or empty means ppdev, and any other name returns
 * null, so the port does not open.
 */
#include <cstdlib>
#include <string_view>

#include "port_access.h"

namespace fifo {

std::unique_ptr<PortAccess> OpenPortFromEnvironment(int32_t base) {
  const char* chosen = std::getenv("FIFO_BACKEND");
  const std::string_view name = chosen != nullptr && *chosen != '\0' ? chosen : "ppdev";
  if (name == "ppdev") return OpenPpdevPort(base);
  if (name == "raw") return OpenRawPort(base);
  if (name == "virtual") return OpenVirtualPort(base);
  return nullptr;
}

}  // namespace fifo
