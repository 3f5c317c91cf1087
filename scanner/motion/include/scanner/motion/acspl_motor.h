// An axis on an ACS controller driven in ACSPL over the shared serial line:
// the SB-series driver plus a configuration of its own per axis and a
// homing sequence that finds the negative end and sets the zero there.
//
// The configuration lives in the program's ini file, section
// "ACSPL Motor Settings-" + axis letter, keys Delay, PulsesPerMM,
// StepsPerMM, StageSize, MinVelocity, WorkVelocity, MaxVelocity, Edges
// ("$" + four hex digits), LoLimit, HiLimit. Floats are written with '.'.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "scanner/motion/sb212_motor.h"

namespace scanner {

// The settings dialog of one axis as its fields: the edits' texts and the
// index of the edge list (0 Both, 1 Falling, 2 Rising).
struct TAcsplForm {
  std::string Caption;
  std::string Edit_Delay;
  std::string Edit_PulsesPerMM;
  std::string Edit_StepsPerMM;
  std::string Edit_StageSize;
  std::string Edit_MinVelocity;
  std::string Edit_WorkVelocity;
  std::string Edit_MaxVelocity;
  std::string Edit_LoLimit;
  std::string Edit_HiLimit;
  int ComboBox_Edges = 0;
};

// Where an axis's configuration is kept and who completes it. ShowForm
// shows the dialog modally and returns when it is closed, however; empty
// when there is no operator to ask (an incomplete configuration then fails
// the axis's homing).
struct AcsplSettingsPlace {
  std::filesystem::path IniFile;
  std::function<void(TAcsplForm&)> ShowForm;
};

// A delay or limit typed into the dialog that is not a whole number.
// Leaves the table's Init; nothing has been written to the ini file.
class AcsplConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TAcsplMotor final : public TSB212Motor {
 public:
  // All values 0 until a homing Init reads them. place must outlive the motor.
  TAcsplMotor(MotionContext& context, TAxis axis, const AcsplSettingsPlace& place);

  // Wakes the line. With home: reads the axis's configuration (asking the
  // operator once while it is incomplete; AcsplConversionError for a delay
  // or limit that is not a whole number), drives into the negative end,
  // backs off LoLimit mm and takes that as 0, narrows the software limits
  // to the travel and StageSize to what is left between LoLimit and
  // HiLimit. Then the SB-series start-up, whose presence test is the result.
  bool Init(bool home) override;

  static std::string SectionFor(char axisLetter);

 private:
  // False when the configuration is incomplete and nobody can complete it.
  bool ReadConfiguration();
  void Home();

  const AcsplSettingsPlace& place_;
};

}  // namespace scanner
