// What the shared measurement model is given for the library's dialog: the
// caller's settings record, the active lens and the probe's maximum
// frequency, with the texts of the caller's language.
#pragma once

#include <cstdint>

#include <fifo/fifo.h>

#include "probeview/probe_model.h"

namespace fifo::dialog {

// The view's texts in `language` (0..2; English otherwise).  Statistics
// row 0 stays "Z" and the graph types keep their names in every language.
probeview::ProbeTexts DialogTexts(int language);

probeview::ProbeSetup DialogSetup(const FifoProbeDialogSettings& settings, const FifoLens& lens,
                                  int32_t maximumFrequencyHz);

}  // namespace fifo::dialog
