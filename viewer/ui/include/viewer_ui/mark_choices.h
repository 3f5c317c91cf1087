#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/area_points.h"
#include "viewer/profile_objects.h"

namespace viewer_ui {

// What OK, Apply or a page's button ended in.
struct DialogOutcome {
  enum class Kind {
    Incomplete,  // a choice is missing: nothing happened
    Done,
    Refused,  // Message says why, in the operator's words; nothing changed
  };
  Kind What = Kind::Incomplete;
  std::string Message;
};

// A dialog's list of objects or points as it was at the start of a
// showing: the names it shows and the Ids behind them, so that OK acts on
// the very mark chosen even when an earlier Apply renamed or reordered.
class TMarkChoices {
 public:
  struct Entry {
    std::string Name;
    std::int32_t Id = 0;
  };

  TMarkChoices() = default;
  explicit TMarkChoices(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  std::vector<std::string> Names() const;
  int Count() const { return static_cast<int>(entries_.size()); }
  // `index` when it names an entry, else -1 (no choice).
  int Choice(int index) const;
  // The entry a list starts on in place `place` (0 first, 1 second): that
  // place when the list is longer, else no choice.
  int Initial(int place) const { return place < Count() ? place : -1; }
  // Meaningful only for an index Choice accepts.
  std::int32_t IdAt(int index) const { return entries_[static_cast<std::size_t>(index)].Id; }
  // The place of the entry standing for `id`, or -1.
  int IndexOfId(std::int32_t id) const;

 private:
  std::vector<Entry> entries_;
};

// The objects of `kinds`, in list order.
TMarkChoices ObjectChoices(const viewer::TProfileObjectList& objects, viewer::ObjectKinds kinds);
// The points, in list order.
TMarkChoices PointChoices(const viewer::TPointExList& points);

}  // namespace viewer_ui
