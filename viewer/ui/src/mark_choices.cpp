/*
 * Builds lists of named choices from profile objects or extended points, and maps between list
 * positions and entry ids. An index counts as a choice only while it lies inside the entry list,
 * and every lookup that fails gives -1.
 */
#include "viewer_ui/mark_choices.h"

namespace viewer_ui {

std::vector<std::string> TMarkChoices::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& entry : entries_) names.push_back(entry.Name);
  return names;
}

// With 3 entries, Choice(2) gives 2, but Choice(3) and Choice(-1) give -1.
int TMarkChoices::Choice(int index) const { return index >= 0 && index < Count() ? index : -1; }

// This is a linear scan, so when ids repeat the first matching position wins.
int TMarkChoices::IndexOfId(std::int32_t id) const {
  for (int i = 0; i < Count(); ++i) {
    if (entries_[static_cast<std::size_t>(i)].Id == id) return i;
  }
  return -1;
}

TMarkChoices ObjectChoices(const viewer::TProfileObjectList& objects, viewer::ObjectKinds kinds) {
  std::vector<TMarkChoices::Entry> entries;
  for (const viewer::TProfileObject* object : objects.ObjectsOfKinds(kinds)) entries.push_back({object->Name, object->Id});
  return TMarkChoices(std::move(entries));
}

TMarkChoices PointChoices(const viewer::TPointExList& points) {
  std::vector<TMarkChoices::Entry> entries;
  for (const viewer::TPointEx& point : points.Items()) entries.push_back({point.Name, point.Id});
  return TMarkChoices(std::move(entries));
}

}  // namespace viewer_ui
