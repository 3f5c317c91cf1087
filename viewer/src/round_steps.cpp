#include "viewer/round_steps.h"

#include <cmath>

namespace viewer {

double RoundStep(double span, int parts) {
  if (!(span > 0) || !std::isfinite(span) || parts < 1) return 0;
  const double raw = span / parts;
  double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (;;) {
    for (const double mantissa : {1.0, 2.0, 5.0}) {
      // Compared with a little slack: 0.3 / 3 must give 0.1, not 0.2.
      if (mantissa * decade >= raw * (1 - 1e-9)) return mantissa * decade;
    }
    decade *= 10;
  }
}

std::vector<double> RoundValues(double low, double high, double step) {
  std::vector<double> values;
  if (!(step > 0) || !(high >= low) || !std::isfinite(low) || !std::isfinite(high)) return values;
  constexpr double kSlack = 1e-6;
  const double first = std::ceil(low / step - kSlack);
  const double last = std::floor(high / step + kSlack);
  // A step far below the range would make a table nobody can draw.
  if (last - first > 100000) return values;
  for (double k = first; k <= last; ++k) {
    const double value = k * step;
    values.push_back(value == 0 ? 0.0 : value);  // no "-0"
  }
  return values;
}

}  // namespace viewer
