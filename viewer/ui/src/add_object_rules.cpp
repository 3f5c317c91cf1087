#include "viewer_ui/add_object_rules.h"

#include <charconv>
#include <cmath>

namespace viewer_ui {

const char* AddObjectPageTopic(AddObjectPage page) {
  switch (page) {
    case AddObjectPage::Join:
      return "Add_Object_Dialog_Join";
    case AddObjectPage::EffectiveRadius:
      return "Add_Object_Dialog_Effective_Radius";
    case AddObjectPage::LineThroughPoints:
      return "Add_Object_Line_Through_Points";
  }
  return "Add_Object_Dialog_Join";
}

std::optional<double> ParseArea(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

}  // namespace viewer_ui
