// The probe's lens records as the scanner keeps them: index 0 is lens
// number 1 of the probe.
#pragma once

#include <string>
#include <vector>

#include "fifo/fifo.h"

namespace scanner {

using TLensList = std::vector<FifoLens>;

// How a lens is named for the operator: the nominal range and " mm", then
// " (" + the type letter in upper case + ")" when there is a letter, then
// "-" + the variant character when there is one: "25 mm (B)-S".
std::string LensDisplayName(const FifoLens& lens);

// The variant character of a lens record (byte 26), 0 for none.
char LensVariant(const FifoLens& lens);

}  // namespace scanner
