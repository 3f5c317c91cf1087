// The serial controller families the common driver tests run over, each
// with the parameters of a table that uses it.
#pragma once

#include <vector>

#include "serial_rig.h"

namespace scanner::testing_support {

const std::vector<DriverFamily>& SerialDriverFamilies();

}  // namespace scanner::testing_support
