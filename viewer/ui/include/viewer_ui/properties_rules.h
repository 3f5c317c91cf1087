#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/profile_objects.h"
#include "viewer_ui/mark_choices.h"
#include "viewer_ui/profile_work.h"

namespace viewer_ui {

inline constexpr const char* kObjectPropertiesTopic = "Object_Properties_Dialog_Properties";
inline constexpr const char* kPointPropertiesTopic = "Point_Properties_Dialog_Properties";

// "Extension:" of a line moves in steps of this many per cent.
inline constexpr int kExtensionStep = 10;

// Why a typed object or point name cannot be taken, or nothing when it
// can: one to kMaxMarkNameLength characters, not only blanks.
std::optional<std::string> NameRefusal(std::string_view name);

// "Object Properties": every object, the chosen one's name and, for lines
// and roughness objects, its extension; a roughness object also has the
// cut-off its standard parameters are filtered with.
class TObjectPropertiesModel {
 public:
  // `objectIndex` is a place in the object list; one outside it chooses
  // the first object.
  TObjectPropertiesModel(const TProfileWork& work, int objectIndex);

  std::vector<std::string> ObjectNames() const { return objects_.Names(); }
  int Chosen() const { return chosen_; }
  // Also shows the object's own name and extension.
  void SetChosen(int index);
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool ExtensionShown() const { return extensionShown_; }
  int Extension() const { return extension_; }
  // Kept within 100 .. 1000 on the step of 10.
  void SetExtension(int percent);
  // "Cut-off:" lists CutoffChoices(); the current one is a place in it.
  bool CutoffShown() const { return cutoffShown_; }
  int Cutoff() const { return cutoff_; }
  void SetCutoff(int index);

  // "&Apply" and OK; Incomplete when nothing is chosen.
  DialogOutcome Apply();

 private:
  void Refill();

  TProfileWork work_;
  TMarkChoices objects_;
  int chosen_ = -1;
  std::string name_;
  bool extensionShown_ = false;
  int extension_ = viewer::kMinExtension;
  bool cutoffShown_ = false;
  int cutoff_ = 0;
};

// The cut-offs a roughness object offers, "0.08 mm" .. "8 mm" and then
// "none" (unfiltered), and the place of a cut-off in them (the default's
// place for one not offered).
std::vector<std::string> CutoffChoices();
int CutoffChoice(const std::optional<double>& cutoffMm);

// "Point Properties": the profile points and the chosen one's name.
class TPointPropertiesModel {
 public:
  TPointPropertiesModel(const TProfileWork& work, int pointIndex);

  std::vector<std::string> PointNames() const { return points_.Names(); }
  int Chosen() const { return chosen_; }
  void SetChosen(int index);
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  DialogOutcome Apply();

 private:
  void Refill();

  TProfileWork work_;
  TMarkChoices points_;
  int chosen_ = -1;
  std::string name_;
};

}  // namespace viewer_ui
