/*
 * Holds the rules behind the properties dialogs: name checks, the cut-off choices of roughness
 * objects, and the models that hold the chosen mark and its edited fields. Each model lists the
 * marks as choices and loads the chosen mark's fields in SetChosen. It takes edits through its
 * setters and writes them back in Apply, refusing before it writes anything. After a write it
 * rebuilds its choices and finds the same mark again by id, so the dialog shows the saved state.
 */
#include "viewer_ui/properties_rules.h"

#include <algorithm>

#include "viewer/iso_roughness.h"
#include "viewer/profile_panel.h"

namespace viewer_ui {

namespace {

// Characters, not bytes: "µ" is one character of a name.
std::size_t CharacterCount(std::string_view text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "µm" is three bytes and
  // two characters.
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

std::optional<std::string> NameRefusal(std::string_view name) {
  // Empty text and text of only spaces and tabs are both refused.
  if (name.find_first_not_of(" \t") == std::string_view::npos)
    return std::string("A name needs at least one character.");
  if (CharacterCount(name) > static_cast<std::size_t>(kMaxMarkNameLength)) {
    return "A name has at most " + std::to_string(kMaxMarkNameLength) + " characters.";
  }
  return std::nullopt;
}

namespace {

bool HasExtension(viewer::ObjectKind kind) {
  return kind == viewer::ObjectKind::Line || kind == viewer::ObjectKind::Roughness;
}

// The index of a listed cut-off gives its value; any other index, including the extra last entry
// of CutoffChoices, means no cut-off.
std::optional<double> CutoffAt(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < viewer::kRoughnessCutoffsMm.size())
    return viewer::kRoughnessCutoffsMm[static_cast<std::size_t>(index)];
  return std::nullopt;
}

// The choice standing for `id` in fresh lists, or the first entry when the
// mark is gone.
int Rechoose(const TMarkChoices& choices, std::int32_t id) {
  const int index = choices.IndexOfId(id);
  return index >= 0 ? index : choices.Initial(0);
}

}  // namespace

TObjectPropertiesModel::TObjectPropertiesModel(const TProfileWork& work, int objectIndex)
    : work_(work), objects_(ObjectChoices(work.Marks->Objects(), viewer::kAllKinds)) {
  // An index the choices do not accept falls back to their initial entry.
  SetChosen(objects_.Choice(objectIndex) >= 0 ? objectIndex : objects_.Initial(0));
}

void TObjectPropertiesModel::SetChosen(int index) {
  // A refused index leaves chosen_ negative and every field at its default.
  chosen_ = objects_.Choice(index);
  const viewer::TProfileObject* object =
      chosen_ >= 0 ? work_.Marks->Objects().FindById(objects_.IdAt(chosen_)) : nullptr;
  name_ = object != nullptr ? object->Name : std::string();
  extensionShown_ = object != nullptr && HasExtension(object->Kind());
  // Objects without an extension still get a value, the smallest allowed, so the hidden spin box
  // holds a valid number.
  extension_ =
      extensionShown_ ? static_cast<const viewer::TProfileLineObject*>(object)->Extension : viewer::kMinExtension;
  cutoffShown_ = object != nullptr && object->Kind() == viewer::ObjectKind::Roughness;
  cutoff_ = CutoffChoice(cutoffShown_ ? static_cast<const viewer::TProfileRoughnessObject*>(object)->IsoCutoffMm
                                      : std::optional<double>(viewer::kDefaultRoughnessCutoffMm));
}

void TObjectPropertiesModel::SetCutoff(int index) {
  // Accepts 0 through the list's size, the last being the "none" entry of CutoffChoices; other
  // indices are ignored.
  if (index >= 0 && static_cast<std::size_t>(index) <= viewer::kRoughnessCutoffsMm.size()) cutoff_ = index;
}

std::vector<std::string> CutoffChoices() {
  std::vector<std::string> choices;
  for (const double cutoffMm : viewer::kRoughnessCutoffsMm) choices.push_back(viewer::RoughnessCutoffText(cutoffMm));
  // The last entry stands for no cut-off; CutoffChoice and CutoffAt give it the list's size as its
  // index.
  choices.push_back(viewer::RoughnessCutoffText(std::nullopt));
  return choices;
}

// No cut-off picks the last entry; a value not in the list shows as the default cut-off.
int CutoffChoice(const std::optional<double>& cutoffMm) {
  if (!cutoffMm) return static_cast<int>(viewer::kRoughnessCutoffsMm.size());
  const auto begin = viewer::kRoughnessCutoffsMm.begin();
  const auto end = viewer::kRoughnessCutoffsMm.end();
  auto found = std::find(begin, end, *cutoffMm);
  if (found == end) found = std::find(begin, end, viewer::kDefaultRoughnessCutoffMm);
  return static_cast<int>(found - begin);
}

void TObjectPropertiesModel::SetExtension(int percent) {
  // Rounds to the nearest step before clamping: with a step of 5, 12 becomes (12 + 2) / 5 * 5 = 10
  // and 13 becomes 15.
  const int stepped = (percent + kExtensionStep / 2) / kExtensionStep * kExtensionStep;
  extension_ = std::clamp(stepped, viewer::kMinExtension, viewer::kMaxExtension);
}

DialogOutcome TObjectPropertiesModel::Apply() {
  viewer::TProfileObjectList& list = work_.Marks->Objects();
  viewer::TProfileObject* object = chosen_ >= 0 ? list.FindById(objects_.IdAt(chosen_)) : nullptr;
  // When nothing is chosen, or the mark no longer exists, Apply returns an empty outcome and
  // changes nothing.
  if (object == nullptr) return {};
  if (std::optional<std::string> refusal = NameRefusal(name_)) return {DialogOutcome::Kind::Refused, *refusal};
  auto* roughness = object->Kind() == viewer::ObjectKind::Roughness
                        ? static_cast<viewer::TProfileRoughnessObject*>(object)
                        : nullptr;
  const std::optional<double> cutoffMm = CutoffAt(cutoff_);
  // Refilters only when the cut-off changed, including a change to or from none.
  const bool refilter = roughness != nullptr && cutoffMm != roughness->IsoCutoffMm;
  // The filter works on the spacing of the profile the object was made on,
  // which only the shown series gives.
  if (refilter && (work_.Holder == nullptr || work_.Series != object->Series)) {
    return {DialogOutcome::Kind::Refused,
            "The cut-off of " + object->Name + " can change only while its own profile is shown."};
  }
  // Every refusal comes before this line, so a refused Apply leaves the object untouched.
  object->Name = name_;
  // A line's drawing is made from its fields on every repaint: setting the
  // extension is all a redraw needs.
  if (HasExtension(object->Kind())) static_cast<viewer::TProfileLineObject*>(object)->Extension = extension_;
  // Refiltering a long range is not free: only when the choice changed.
  if (refilter) {
    roughness->IsoCutoffMm = cutoffMm;
    roughness->ComputeIso(viewer::ContextOf(*work_.Holder));
  }
  // Notifies the list, then rebuilds the choices so a renamed object reads under its new name.
  list.Changed();
  Refill();
  return {DialogOutcome::Kind::Done, {}};
}

void TObjectPropertiesModel::Refill() {
  // The id is read before the choices are replaced, since the rebuilt list may put the mark at
  // another index.
  const std::int32_t id = objects_.IdAt(chosen_);
  objects_ = ObjectChoices(work_.Marks->Objects(), viewer::kAllKinds);
  SetChosen(Rechoose(objects_, id));
}

TPointPropertiesModel::TPointPropertiesModel(const TProfileWork& work, int pointIndex)
    : work_(work), points_(PointChoices(work.Marks->Points())) {
  SetChosen(points_.Choice(pointIndex) >= 0 ? pointIndex : points_.Initial(0));
}

void TPointPropertiesModel::SetChosen(int index) {
  chosen_ = points_.Choice(index);
  const viewer::TPointEx* point = chosen_ >= 0 ? work_.Marks->Points().FindById(points_.IdAt(chosen_)) : nullptr;
  name_ = point != nullptr ? point->Name : std::string();
}

DialogOutcome TPointPropertiesModel::Apply() {
  // As in the object model, no chosen point, or a point since removed, gives an empty outcome.
  if (chosen_ < 0 || work_.Marks->Points().FindById(points_.IdAt(chosen_)) == nullptr) return {};
  if (std::optional<std::string> refusal = NameRefusal(name_)) return {DialogOutcome::Kind::Refused, *refusal};
  work_.Marks->Points().Rename(points_.IdAt(chosen_), name_);
  Refill();
  return {DialogOutcome::Kind::Done, {}};
}

void TPointPropertiesModel::Refill() {
  const std::int32_t id = points_.IdAt(chosen_);
  points_ = PointChoices(work_.Marks->Points());
  SetChosen(Rechoose(points_, id));
}

}  // namespace viewer_ui
