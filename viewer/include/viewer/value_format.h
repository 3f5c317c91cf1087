#pragma once

#include <cstdint>
#include <string>

namespace viewer {

// How lengths and heights are shown for a job's unit system. Stored values
// are always millimetres; only the display changes.
struct DisplayUnits {
  double Factor = 1.0;            // displayed value = stored mm * Factor
  std::string LengthUnit = "mm";  // coordinates, lengths, heights
  std::string FineUnit = "µm";    // steps, deviations, roughness (mm * 1000 * Factor)
};

// 0 mm, 1 mils, 2 µm; any other value is shown as millimetres.
DisplayUnits UnitsFor(std::uint8_t units);

inline constexpr const char* kBadValueText = "(Bad)";

// The viewer's one number format for read-outs, rulers and tables: a bad
// height gives "(Bad)"; otherwise value * Factor, 0 below 0.0001 in
// magnitude, general format with width - 1 significant digits, fraction
// digits beyond width characters (width + 1 for a negative value) dropped.
// A large value whose whole number fits the field shows as that number
// (300000, not "3e+05"). A text is never cut inside its exponent or down
// to no significant digit: such a value shows with fewer significant
// digits, else wider than the field.
std::string FormatValue(int width, double valueMm, const DisplayUnits& units);
// The same without the display factor (slopes, angles, counts).
std::string FormatPlain(int width, double value);
// FormatValue, a blank and the length unit.
std::string FormatValueUnit(int width, double valueMm, const DisplayUnits& units);

}  // namespace viewer
