#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/value_format.h"

namespace viewer {

class TZHolder;

// The click tools take at most this many area points and levels.
inline constexpr int kMaxAreaPoints = 16;

// A named place of the map, made from a grid cell. Values are copies taken
// when the point is made: a later filter does not move them (a filter or a
// transformation of the map clears the area points instead).
struct TPointEx {
  std::uint8_t PointKind = 0;  // profile direction: 0 along X, 1 along Y
  std::string Name;
  std::int32_t Id = 0;
  // The Id of the profile object the point was made on; -1 for none.
  std::int32_t OnObjectId = -1;
  std::int32_t Index = 0;  // area points: the column
  std::int32_t Line = 0;   // area points: the grid line
  float X = 0;             // mm
  float Abscissa = 0;      // mm, along the profile; 0 for area points
  float Y = 0;             // mm
  float Z = 0;             // mm
  std::uint8_t Snr = 0;
  std::uint16_t Total = 0;
  bool operator==(const TPointEx&) const = default;
};

// The letter a made point gets in place `index` of its list: "a", "b", ...
std::string PointLetter(std::size_t index);

// An owning list of points in the order they were made. Additions beyond
// kMaxAreaPoints are refused. Points keep single-letter names that follow
// their place, so deleting "b" of "a", "b", "c" leaves "a" and "b"; a name
// of two or more characters (given by the operator) is kept.
class TPointExList {
 public:
  const std::vector<TPointEx>& Items() const { return items_; }
  std::size_t Count() const { return items_.size(); }
  bool Full() const { return items_.size() >= static_cast<std::size_t>(kMaxAreaPoints); }
  // Appends `point` with the next Id; false, changing nothing, when full.
  bool Add(TPointEx point);
  // False for an index outside the list.
  bool Delete(std::size_t index);
  // Also starts the Ids again from 0.
  void Clear();
  // The point with `id`, or null.
  const TPointEx* FindById(std::int32_t id) const;
  // The operator's name for the point with `id` (a name of one character
  // follows the point's place again at the next renaming); false when no
  // point has that id.
  bool Rename(std::int32_t id, std::string name);
  // Changes each point's values in place; names and ids stay.
  void Update(const std::function<void(TPointEx&)>& change);

 private:
  void GiveLetters();

  std::vector<TPointEx> items_;
  std::int32_t nextId_ = 0;
};

// The point of the top view at a cell of the holder's grid: named by its
// place, with the cell's X, Y, height, SNR and total. False, changing
// nothing, for a cell outside the grid or a full list.
bool AddPointAtCell(TPointExList& points, const TZHolder& holder, std::int32_t line, std::int32_t column);

// What the "Point(s) Delta" grid shows.
enum class DeltaKind { X = 0, Y = 1, Z = 2, Distance = 3, Snr = 4 };

// Point `to` minus point `from`; the distance of area points is the one in
// the XY plane.
double PointDelta(const TPointEx& to, const TPointEx& from, DeltaKind kind);

// Texts of the point and delta grids in the shared number format: X, Y, Z
// in the length unit (6 characters), SNR and total as whole numbers.
std::vector<std::string> PointRowTexts(const TPointEx& point, const DisplayUnits& units);
std::string DeltaText(const TPointEx& to, const TPointEx& from, DeltaKind kind, const DisplayUnits& units);
// The delta grid's corner: the unit of the values below it.
std::string DeltaUnit(DeltaKind kind, const DisplayUnits& units);

}  // namespace viewer
