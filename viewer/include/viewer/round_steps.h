#pragma once

#include <vector>

namespace viewer {

// The smallest step of the form 1, 2 or 5 times a power of ten that cuts
// `span` into at most `parts` pieces (span > 0 and parts >= 1; otherwise 0).
double RoundStep(double span, int parts);

// The whole multiples of `step` from `low` to `high`, ascending; a multiple
// within a millionth of a step of either end counts as inside. Empty for a
// step that is not positive or an empty range.
std::vector<double> RoundValues(double low, double high, double step);

}  // namespace viewer
