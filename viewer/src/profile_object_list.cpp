/*
 * Keeps the profile's fitted objects as owned pointers, gives each an id from a running counter
 * and a one-letter name by position, and reports every change through OnChange with the kinds it
 * touched. A circle places a centre point in the caller's point list tagged with the circle's id.
 * Deleting, clearing or dropping an object removes every point carrying that id.
 * CreateObjectOverRange turns a clicked index range into fit and skipped points, computes the
 * object and hands it to AddObject. FollowSamples re-reads those points from new samples and drops
 * objects that no longer compute.
 */
#include <algorithm>
#include <string>

#include "jobfile/job.h"
#include "viewer/profile_objects.h"
#include "viewer/profile_panel.h"

namespace viewer {

namespace {

std::string FullListText() {
  return "A profile takes at most " + std::to_string(kMaxProfileObjects) + " objects: delete one first.";
}

// ObjectKinds is a bit set: an object matches when its kind's bit is among the given ones.
bool InKinds(const TProfileObject& object, ObjectKinds kinds) { return (KindBit(object.Kind()) & kinds) != 0; }

bool HoldsIndex(const std::vector<TPointEx>& points, std::int32_t index) {
  return std::any_of(points.begin(), points.end(), [index](const TPointEx& p) { return p.Index == index; });
}

}  // namespace

bool TProfileObjectList::Full() const { return objects_.size() >= static_cast<std::size_t>(kMaxProfileObjects); }

TObjectResult TProfileObjectList::AddObject(std::unique_ptr<TProfileObject> object, TPointExList* points,
                                            const TObjectContext& context) {
  // A null object or a full list adds nothing and returns the refusal text; the object passed in
  // is destroyed with the argument.
  if (!object) return {nullptr, "There is no object to add."};
  if (Full()) return {nullptr, FullListText()};
  // The id is set before the centre point is made, since CentrePoint copies it into OnObjectId and
  // RemovePointsOf later finds the point by it.
  object->Id = nextId_++;
  // The centre point is optional: with no list, a full list, or a zero or negative radius, the
  // circle is still added without it.
  if (object->Kind() == ObjectKind::Circle && points != nullptr && !points->Full()) {
    const auto& circle = static_cast<const TProfileCircleObject&>(*object);
    if (circle.Radius > 0) {
      TPointEx centre = circle.CentrePoint(context);
      centre.Name = PointLetter(points->Count());
      points->Add(std::move(centre));
    }
  }
  objects_.push_back(std::move(object));
  TProfileObject* added = objects_.back().get();
  // Listeners get only the added object's kind bit.
  Fire(KindBit(added->Kind()));
  return {added, {}};
}

TObjectResult TProfileObjectList::CreateObjectOverRange(ObjectKind kind, std::int32_t first, std::int32_t last,
                                                        const TZHolder& holder, int direction, ProfileSeries series,
                                                        bool extendedCircles, TPointExList& points) {
  // Base and any kind numbered past Curve are refused before the list is checked.
  if (kind == ObjectKind::Base || static_cast<int>(kind) > static_cast<int>(ObjectKind::Curve)) {
    return {nullptr, "Objects are lines, circles, roughness lines or curves."};
  }
  if (Full()) return {nullptr, FullListText()};
  std::unique_ptr<TProfileObject> object = MakeObject(kind);
  // Named by the position it will take: with three objects listed it becomes D, the same letter
  // GiveLetters would give it.
  object->Name = ObjectLetter(objects_.size());
  object->ProfileDirection = static_cast<std::uint8_t>(direction);
  object->Series = series;
  // Only circles take the extended search flag and the holder's radius factor.
  if (auto* circle = dynamic_cast<TProfileCircleObject*>(object.get())) {
    circle->ExtendedMode = extendedCircles;
    circle->RadiusFactor = holder.RadiusFactor;
  }
  // Indices stop at the shortest of the holder's point count, its abscissae and its heights.
  const std::int32_t count = std::min<std::int32_t>(
      holder.Points, static_cast<std::int32_t>(std::min(AbscissaeOf(holder, direction).size(), holder.Z().size())));
  // The two indices may come in either order: first 7 and last 3 give indices 3 to 7, five points.
  // A negative start is raised to 0.
  for (std::int32_t i = std::max(0, std::min(first, last)); i <= std::max(first, last) && i < count; ++i) {
    // Each point carries the object's name. A bad height files it as skipped rather than fitted,
    // so ObjectsAtIndex still finds the object there but Compute never uses it.
    TPointEx point = ProfilePointAt(holder, direction, i);
    point.Name = object->Name;
    (jobfile::IsBadZ(point.Z) ? object->SkippedPoints : object->FitPoints).push_back(std::move(point));
  }
  const TObjectContext context = ContextOf(holder);
  // The object is computed without resampling; a refusal discards it, and nothing is added or
  // fired.
  if (std::string refusal = object->Compute(context, false); !refusal.empty()) return {nullptr, refusal};
  return AddObject(std::move(object), &points, context);
}

bool TProfileObjectList::DeleteObject(std::size_t index, TPointExList& points) {
  if (index >= objects_.size()) return false;
  // The kind is read before the erase destroys the object.
  const ObjectKinds kinds = KindBit(objects_[index]->Kind());
  // Points tied to the object, such as a circle's centre, go first; the remaining objects are then
  // re-lettered by position.
  RemovePointsOf(objects_[index]->Id, points);
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
  GiveLetters();
  Fire(kinds);
  return true;
}

void TProfileObjectList::ClearKinds(ObjectKinds kinds, TPointExList& points) {
  // Walks backwards so an erase never shifts an object still to be visited.
  for (std::size_t i = objects_.size(); i-- > 0;) {
    if (!InKinds(*objects_[i], kinds)) continue;
    RemovePointsOf(objects_[i]->Id, points);
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Ids restart only on an empty list: objects of other kinds keep theirs,
  // and a new object must not take one of them.
  nextId_ = 0;
  for (const auto& object : objects_) nextId_ = std::max(nextId_, object->Id + 1);
  // Fires for all kinds even when nothing matched.
  Fire(kAllKinds);
}

TProfileObject* TProfileObjectList::FindById(std::int32_t id) {
  for (const auto& object : objects_) {
    if (object->Id == id) return object.get();
  }
  return nullptr;
}

const TProfileObject* TProfileObjectList::FindById(std::int32_t id) const {
  // The non-const search changes nothing, so the const version reuses it.
  return const_cast<TProfileObjectList*>(this)->FindById(id);
}

std::vector<TProfileObject*> TProfileObjectList::ObjectsOfKinds(ObjectKinds kinds) {
  std::vector<TProfileObject*> found;
  for (const auto& object : objects_) {
    if (InKinds(*object, kinds)) found.push_back(object.get());
  }
  return found;
}

std::vector<const TProfileObject*> TProfileObjectList::ObjectsOfKinds(ObjectKinds kinds) const {
  std::vector<const TProfileObject*> found;
  for (const auto& object : objects_) {
    if (InKinds(*object, kinds)) found.push_back(object.get());
  }
  return found;
}

std::vector<std::string> TProfileObjectList::NamesOfKinds(ObjectKinds kinds) const {
  std::vector<std::string> names;
  for (const TProfileObject* object : ObjectsOfKinds(kinds)) names.push_back(object->Name);
  return names;
}

std::vector<TProfileObject*> TProfileObjectList::ObjectsAtIndex(ProfileSeries series, std::int32_t index) {
  std::vector<TProfileObject*> found;
  for (const auto& object : objects_) {
    // An object also counts at an index through its skipped points, so a click on a bad sample
    // still finds it.
    if (object->Series == series && (HoldsIndex(object->FitPoints, index) || HoldsIndex(object->SkippedPoints, index))) {
      found.push_back(object.get());
    }
  }
  return found;
}

void TProfileObjectList::GiveLetters() {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    TProfileObject& object = *objects_[i];
    // Only one-letter names are rewritten; longer names stay. Letters wrap after Z, so the 27th
    // object is A again.
    if (object.Name.size() != 1) continue;
    object.Name = ObjectLetter(i);
    // The object's points take its new name with it.
    for (TPointEx& p : object.FitPoints) p.Name = object.Name;
    for (TPointEx& p : object.SkippedPoints) p.Name = object.Name;
  }
}

void TProfileObjectList::Changed() { Fire(kAllKinds); }

void TProfileObjectList::FollowSamples(const TZHolder& holder, int direction, ProfileSeries series,
                                       TPointExList& points) {
  const TObjectContext context = ContextOf(holder);
  const std::vector<float>& abscissae = AbscissaeOf(holder, direction);
  const std::vector<float>& z = holder.Z();
  bool changed = false;
  // Backwards for the same reason as in ClearKinds: objects of the series may be erased on the
  // way.
  for (std::size_t i = objects_.size(); i-- > 0;) {
    TProfileObject& object = *objects_[i];
    if (object.Series != series) continue;
    changed = true;
    RemovePointsOf(object.Id, points);
    // An object whose points no longer sit on samples, as after Resample clears OnSamples, is
    // dropped rather than refitted.
    bool keep = object.OnSamples;
    for (std::vector<TPointEx>* list : {&object.FitPoints, &object.SkippedPoints}) {
      for (TPointEx& p : *list) {
        const auto at = static_cast<std::size_t>(p.Index);
        // A point whose index is outside the new arrays cannot be placed, so the whole object is
        // dropped.
        if (p.Index < 0 || at >= abscissae.size() || at >= z.size()) {
          keep = false;
          continue;
        }
        p.Abscissa = abscissae[at];
        p.Z = z[at];
      }
    }
    // Refitted without resampling. A circle that still fits gets a fresh centre point, since its
    // old one was removed above.
    if (keep && object.Compute(context, false).empty()) {
      if (object.Kind() == ObjectKind::Circle && !points.Full()) {
        TPointEx centre = static_cast<const TProfileCircleObject&>(object).CentrePoint(context);
        centre.Name = PointLetter(points.Count());
        points.Add(std::move(centre));
      }
      continue;
    }
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Nothing of the series was listed: no re-lettering and no event.
  if (!changed) return;
  GiveLetters();
  Fire(kAllKinds);
}

// Without a listener, changes go unreported.
void TProfileObjectList::Fire(ObjectKinds kinds) {
  if (OnChange) OnChange(kinds);
}

void TProfileObjectList::RemovePointsOf(std::int32_t id, TPointExList& points) {
  // Walks from the end so a deletion cannot skip the entry after it.
  for (std::size_t i = points.Count(); i-- > 0;) {
    if (points.Items()[i].OnObjectId == id) points.Delete(i);
  }
}

}  // namespace viewer
