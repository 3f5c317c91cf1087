/*
 * Keeps the picked points and turns them into table text. AddPointAtCell copies a grid cell's
 * coordinates, height, SNR and total into a TPointEx and adds it. The list stamps each added point
 * with a fresh Id, and one-character names are renumbered as letters by position after a delete.
 * PointDelta and DeltaText give the difference between two points in one quantity.
 */
#include "viewer/area_points.h"

#include <cmath>
#include <string>

#include "viewer/z_holder.h"

namespace viewer {

namespace {
constexpr int kValueWidth = 6;
}

// Index 0 gives "a" and 2 gives "c".
std::string PointLetter(std::size_t index) { return std::string(1, static_cast<char>('a' + index)); }

bool TPointExList::Add(TPointEx point) {
  if (Full()) return false;
  // Ids count up from nextId_ and are not reused after Delete; only Clear resets the count.
  point.Id = nextId_++;
  items_.push_back(std::move(point));
  return true;
}

bool TPointExList::Delete(std::size_t index) {
  if (index >= items_.size()) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  // After an erase, the remaining one-character names follow their new positions: deleting "b"
  // from a, b, c turns c into b.
  GiveLetters();
  return true;
}

void TPointExList::Clear() {
  items_.clear();
  nextId_ = 0;
}

void TPointExList::Update(const std::function<void(TPointEx&)>& change) {
  for (TPointEx& point : items_) change(point);
}

// The pointer points into items_; Add, Delete or Clear can leave it dangling.
const TPointEx* TPointExList::FindById(std::int32_t id) const {
  for (const TPointEx& point : items_) {
    if (point.Id == id) return &point;
  }
  return nullptr;
}

// Renames the first point with this Id and returns false if none has it.
bool TPointExList::Rename(std::int32_t id, std::string name) {
  for (TPointEx& point : items_) {
    if (point.Id == id) {
      point.Name = std::move(name);
      return true;
    }
  }
  return false;
}

void TPointExList::GiveLetters() {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Any one-character name is replaced, including one set by Rename; longer names are kept.
    if (items_[i].Name.size() == 1) items_[i].Name = PointLetter(i);
  }
}

bool AddPointAtCell(TPointExList& points, const TZHolder& holder, std::int32_t line, std::int32_t column) {
  // A full list or a cell outside the grid gives false.
  if (points.Full() || line < 0 || column < 0 || line >= holder.PointsY || column >= holder.PointsX) return false;
  const auto c = static_cast<std::size_t>(column);
  const auto l = static_cast<std::size_t>(line);
  const std::size_t i = l * static_cast<std::size_t>(holder.PointsX) + c;
  if (i >= holder.Z().size()) return false;
  TPointEx point;
  // The letter follows the current count, so the new point takes the next letter after the
  // existing ones.
  point.Name = PointLetter(points.Count());
  point.Index = column;
  point.Line = line;
  // A missing coordinate, SNR or total entry reads as 0 instead of failing.
  point.X = c < holder.X().size() ? holder.X()[c] : 0.0f;
  point.Y = l < holder.Y().size() ? holder.Y()[l] : 0.0f;
  point.Z = holder.Z()[i];
  point.Snr = i < holder.Snr().size() ? holder.Snr()[i] : std::uint8_t{0};
  point.Total = i < holder.Total().size() ? holder.Total()[i] : std::uint16_t{0};
  return points.Add(std::move(point));
}

// Every difference is `to` minus `from`.
double PointDelta(const TPointEx& to, const TPointEx& from, DeltaKind kind) {
  const double dx = static_cast<double>(to.X) - static_cast<double>(from.X);
  const double dy = static_cast<double>(to.Y) - static_cast<double>(from.Y);
  switch (kind) {
    case DeltaKind::X:
      return dx;
    case DeltaKind::Y:
      return dy;
    case DeltaKind::Z:
      return static_cast<double>(to.Z) - static_cast<double>(from.Z);
    case DeltaKind::Distance:
      // Distance is planar and ignores Z: from (0, 0) to (3, 4) it is 5.
      return std::hypot(dx, dy);
    case DeltaKind::Snr:
      return static_cast<double>(to.Snr) - static_cast<double>(from.Snr);
  }
  // Reached only by a value outside the listed kinds.
  return 0.0;
}

std::vector<std::string> PointRowTexts(const TPointEx& point, const DisplayUnits& units) {
  return {point.Name,
          FormatValue(kValueWidth, static_cast<double>(point.X), units),
          FormatValue(kValueWidth, static_cast<double>(point.Y), units),
          FormatValue(kValueWidth, static_cast<double>(point.Z), units),
          std::to_string(point.Snr),
          std::to_string(point.Total)};
}

std::string DeltaText(const TPointEx& to, const TPointEx& from, DeltaKind kind, const DisplayUnits& units) {
  // The SNR difference is shown as a plain integer, without the length formatting.
  if (kind == DeltaKind::Snr) return std::to_string(static_cast<int>(to.Snr) - static_cast<int>(from.Snr));
  // A difference with a bad height is no height difference.
  if (kind == DeltaKind::Z && (jobfile::IsBadZ(to.Z) || jobfile::IsBadZ(from.Z))) return kBadValueText;
  return FormatValue(kValueWidth, PointDelta(to, from, kind), units);
}

std::string DeltaUnit(DeltaKind kind, const DisplayUnits& units) {
  // Only SNR has its own unit, "%"; every other kind uses the length unit.
  return kind == DeltaKind::Snr ? "%" : units.LengthUnit;
}

}  // namespace viewer
