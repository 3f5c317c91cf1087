/*
 * Parses motion settings from ini values into a MotionConfig. Each reader stores its field and
 * returns no value on success, or returns an error text and leaves the config as it was.
 */
#include "station/motion_config.h"

#include <array>
#include <cmath>
#include <utility>

#include "ini/value_text.h"

namespace station {
namespace {

// Searched in order, and the first name that ini::SameName matches wins.
constexpr std::array<std::pair<std::string_view, MotionController>, 9> kControllers = {{
    {"None", MotionController::None},
    {"Ims", MotionController::Ims},
    {"AcsSb", MotionController::AcsSb},
    {"Faulhaber", MotionController::Faulhaber},
    {"Piezo", MotionController::Piezo},
    {"Omega", MotionController::Omega},
    {"MM2000", MotionController::MM2000},
    {"CardLibrary", MotionController::CardLibrary},
    {"AcsLibrary", MotionController::AcsLibrary},
}};

}  // namespace

std::optional<std::string> ReadMotionController(std::string_view value, MotionConfig& config) {
  for (const auto& [name, controller] : kControllers) {
    if (ini::SameName(value, name)) {
      config.controller = controller;
      return std::nullopt;
    }
  }
  return "expected None, Ims, AcsSb, Faulhaber, Piezo, Omega, MM2000, CardLibrary or AcsLibrary";
}

std::optional<std::string> ReadMotionUnitsPerMm(std::string_view value, MotionConfig& config) {
  const auto units = ini::ParseDouble(value);
  // The negated comparison also rejects NaN, because every comparison with NaN is false;
  // infinities fail the bound. Zero passes, and the rig reads it as keeping the controller's own
  // scale.
  if (!units || !(std::fabs(*units) <= 1e6)) return "expected a number from -1000000 to 1000000";
  config.unitsPerMm = *units;
  return std::nullopt;
}

std::optional<std::string> ReadMotionComPort(std::string_view value, MotionConfig& config) {
  const auto port = ini::ParseInteger(value);
  // Only ports 1 to 4 are accepted.
  if (!port || *port < 1 || *port > 4) return "expected a COM number from 1 to 4";
  config.comPort = *port;
  return std::nullopt;
}

std::optional<std::string> ReadMotionPortBase(std::string_view value, MotionConfig& config) {
  const auto base = ini::ParseInteger(value);
  // The top bound leaves room above the base for a controller's registers within 16 bits: an Omega
  // base of 0xFFF0 still claims up to 0xFFF5.
  if (!base || *base < 0 || *base > 0xFFF0) return "expected an I/O address from 0 to 0xFFF0";
  config.portBase = *base;
  return std::nullopt;
}

}  // namespace station
