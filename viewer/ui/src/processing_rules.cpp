#include "viewer_ui/processing_rules.h"

namespace viewer_ui {

namespace {

// An area is shown in the display unit squared: the factor applies twice.
std::string AreaValue(double areaMm2, const DisplayUnits& units) {
  return FormatValue(6, areaMm2 * units.Factor, units);
}

}  // namespace

const char* CalculatePageTopic(CalculatePage page) {
  switch (page) {
    case CalculatePage::Area:
      return "Processing_Calculate_Dialog_Area";
    case CalculatePage::Linearity:
      return "Processing_Calculate_Linearity";
    case CalculatePage::Circularity:
      return "Processing_Calculate_Circularity";
  }
  return "Processing_Calculate_Dialog_Area";
}

std::string AreaOutputText(double areaMm2, const DisplayUnits& units) {
  return "The area bounded by Line A, Line B and a Profile is: " + AreaValue(areaMm2, units) + " " +
         units.LengthUnit + "²";
}

std::string LinearityOutputText(double totalMm, double upMm, double downMm, const DisplayUnits& units) {
  return "Linearity of a Curve based on Line is: " + FormatValueUnit(6, totalMm, units) +
         " (Up: " + FormatValueUnit(6, upMm, units) + ", Down: " + FormatValueUnit(6, downMm, units) + ")";
}

std::string CircularityOutputText(double totalMm, double inMm, double outMm, const DisplayUnits& units) {
  return "Circularity of a Curve based on Circle is: " + FormatValueUnit(6, totalMm, units) +
         " (In: " + FormatValueUnit(6, inMm, units) + ", Out: " + FormatValueUnit(6, outMm, units) + ")";
}

}  // namespace viewer_ui
