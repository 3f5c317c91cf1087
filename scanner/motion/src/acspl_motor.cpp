/*
 * Sets up an ACSPL axis on top of the TSB212Motor machinery. Its settings come from one ini
 * section per axis. When any of the six float settings is zero, an operator is asked through a
 * form and the answers are written back to the file. Init sends two blank lines; only when homing
 * is asked for does it read the configuration and run Home before the base Init. A failed
 * configuration ends Init before Home, with Initialized false.
 */
#include "scanner/motion/acspl_motor.h"

#include <cmath>
#include <cstdio>

#include "ini/ini_file.h"
#include "ini/value_text.h"
#include "scanner/motion/number_text.h"
#include "scanner/motion/reply_parsers.h"

namespace scanner {
namespace {

constexpr std::uint16_t kEdgesFalling = 0x4000;
constexpr std::uint16_t kEdgesRising = 0x8000;

// Writes the ini reader's "$" hex form with four upper-case digits, so kEdgesFalling becomes
// "$4000". The eight-byte buffer holds any 16-bit value plus the terminator.
std::string EdgesText(std::uint16_t edges) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", static_cast<unsigned>(edges));
  return text;
}

// A dialog's integer edit: decimal only (the ini reader's "$" and "0x"
// forms are not what an operator types), blanks around it allowed.
std::int32_t IntegerFromEdit(const std::string& text) {
  const std::string_view trimmed = TrimReply(text);
  // Any "$", "x" or "X" rejects the text, so " 12 " gives 12 but "0x10" throws.
  const bool decimal = trimmed.find_first_of("$xX") == std::string_view::npos;
  const auto value = decimal ? ini::ParseInteger(trimmed) : std::nullopt;
  if (!value) throw AcsplConversionError("'" + text + "' is not a valid integer value");
  return *value;
}

}  // namespace

// The base gets zero for every setting; ReadConfiguration fills them in before homing.
TAcsplMotor::TAcsplMotor(MotionContext& context, TAxis axis, const AcsplSettingsPlace& place)
    : TSB212Motor(context, axis, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), place_(place) {
  MotorType = TMotorType::mtAcspl;
}

// For axis letter X this gives "ACSPL Motor Settings-X".
std::string TAcsplMotor::SectionFor(char axisLetter) {
  return std::string("ACSPL Motor Settings-") + axisLetter;
}

bool TAcsplMotor::Init(bool home) {
  Send("\r\n\r\n");
  Delay();
  if (home) {
    if (!ReadConfiguration()) {
      Initialized = false;
      return false;
    }
    Home();
  }
  return TSB212Motor::Init(home);
}

bool TAcsplMotor::ReadConfiguration() {
  ini::IniFile file;
  file.Load(place_.IniFile);  // a missing file reads as all defaults
  const std::string section = SectionFor(AxisLetter());
  DelayMs = file.ReadInteger(section, "Delay", 0);
  PulsesPerMM = file.ReadFloat(section, "PulsesPerMM", 0.0F);
  StepsPerMM = file.ReadFloat(section, "StepsPerMM", 0.0F);
  StageSize = file.ReadFloat(section, "StageSize", 0.0F);
  MinVelocity = file.ReadFloat(section, "MinVelocity", 0.0F);
  WorkVelocity = file.ReadFloat(section, "WorkVelocity", 0.0F);
  MaxVelocity = file.ReadFloat(section, "MaxVelocity", 0.0F);
  Edges = static_cast<std::uint16_t>(file.ReadInteger(section, "Edges", 0));
  LoLimit = file.ReadInteger(section, "LoLimit", 0);
  HiLimit = file.ReadInteger(section, "HiLimit", 0);
  // Delay, Edges and the two limits may stay zero; only the six floats decide whether the operator
  // is asked.
  const bool complete = PulsesPerMM != 0.0F && StepsPerMM != 0.0F && StageSize != 0.0F &&
                        MinVelocity != 0.0F && WorkVelocity != 0.0F && MaxVelocity != 0.0F;
  if (!complete) {
    // Without a form callback the gap cannot be filled, so the motor records the fault and Init
    // reports failure.
    if (!place_.ShowForm) {
      SetFault(MotionFault::Unconfigured, "the settings of ACSPL axis " + std::string(1, AxisLetter()) +
                                             " are incomplete and there is nobody to ask");
      return false;
    }
    TAcsplForm form;
    form.Caption = std::string("Acspl Motor Settings - ") + AxisLetter() + " Axis";
    form.Edit_Delay = std::to_string(DelayMs);
    form.Edit_PulsesPerMM = FloatToStrIndep(static_cast<double>(PulsesPerMM));
    form.Edit_StepsPerMM = FloatToStrIndep(static_cast<double>(StepsPerMM));
    form.Edit_StageSize = FloatToStrIndep(static_cast<double>(StageSize));
    form.Edit_MinVelocity = FloatToStrIndep(static_cast<double>(MinVelocity));
    form.Edit_WorkVelocity = FloatToStrIndep(static_cast<double>(WorkVelocity));
    form.Edit_MaxVelocity = FloatToStrIndep(static_cast<double>(MaxVelocity));
    form.Edit_LoLimit = std::to_string(LoLimit);
    form.Edit_HiLimit = std::to_string(HiLimit);
    // Combo index 0 means no edges, 1 falling and 2 rising. Any other stored value shows as 2 and
    // is saved back as rising.
    form.ComboBox_Edges = Edges == 0 ? 0 : Edges == kEdgesFalling ? 1 : 2;
    // The callback edits the form in place, and its texts are read back below.
    place_.ShowForm(form);
    // All three integers are converted before anything is kept, so a bad
    // entry leaves both the motor and the file as they were.
    const std::int32_t delay = IntegerFromEdit(form.Edit_Delay);
    const std::int32_t loLimit = IntegerFromEdit(form.Edit_LoLimit);
    const std::int32_t hiLimit = IntegerFromEdit(form.Edit_HiLimit);
    DelayMs = delay;
    LoLimit = loLimit;
    HiLimit = hiLimit;
    PulsesPerMM = StrToFloatIndep(form.Edit_PulsesPerMM);
    StepsPerMM = StrToFloatIndep(form.Edit_StepsPerMM);
    StageSize = StrToFloatIndep(form.Edit_StageSize);
    MinVelocity = StrToFloatIndep(form.Edit_MinVelocity);
    WorkVelocity = StrToFloatIndep(form.Edit_WorkVelocity);
    MaxVelocity = StrToFloatIndep(form.Edit_MaxVelocity);
    Edges = form.ComboBox_Edges == 0 ? 0 : form.ComboBox_Edges == 1 ? kEdgesFalling : kEdgesRising;
    // The file is written only on the form path, so values read from a complete file are never
    // rewritten.
    file.WriteInteger(section, "Delay", DelayMs);
    file.WriteString(section, "PulsesPerMM", FloatToStrIndep(static_cast<double>(PulsesPerMM)));
    file.WriteString(section, "StepsPerMM", FloatToStrIndep(static_cast<double>(StepsPerMM)));
    file.WriteString(section, "StageSize", FloatToStrIndep(static_cast<double>(StageSize)));
    file.WriteString(section, "MinVelocity", FloatToStrIndep(static_cast<double>(MinVelocity)));
    file.WriteString(section, "WorkVelocity", FloatToStrIndep(static_cast<double>(WorkVelocity)));
    file.WriteString(section, "MaxVelocity", FloatToStrIndep(static_cast<double>(MaxVelocity)));
    file.WriteString(section, "Edges", EdgesText(Edges));
    file.WriteInteger(section, "LoLimit", LoLimit);
    file.WriteInteger(section, "HiLimit", HiLimit);
    file.Save(place_.IniFile);
  }
  // The controller runs at the working velocity the homing sets; the
  // bookkeeping of travel times must agree with it.
  Velocity = WorkVelocity;
  return true;
}

// Homing runs in three stages, each ended by Wait with a limit from ExpectTravel. First comes a
// move of twice the stage length toward negative positions, then a relative move of LoLimit mm,
// then a new zero with limits inside the stage. All positions go to the controller in steps.
void TAcsplMotor::Home() {
  const std::string a(1, AxisLetter());
  const double steps = static_cast<double>(StepsPerMM);
  // n is the stage length in whole steps. For example, 1000 steps/mm on a 50 mm stage gives n =
  // 50000, so the limits sent are -100000 and 100000 and the target is -100000.
  const double n = std::floor(steps * static_cast<double>(StageSize));
  const auto number = [](double x) { return FloatToStrIndep(x); };
  Send("SHT2\r\n");
  Send("S" + a + "MO1\r\n");
  Send("S" + a + "MM0\r\n");
  Send("S" + a + "LV" + number(steps * static_cast<double>(WorkVelocity)) + "\r\n");
  Send("S" + a + "PL-" + number(2 * n) + "\r\n");
  Send("S" + a + "PH" + number(2 * n) + "\r\n");
  Send("S" + a + "AP-" + number(2 * n) + "\r\n");
  Send("B" + a + "\r\n");
  Delay();
  ExpectTravel(2.0F * StageSize);
  Wait();
  Send("S" + a + "MO1\r\n");
  // LoLimit counts in millimetres here, so 2 mm at 1000 steps/mm sends 2000.
  Send("S" + a + "RP" + number(LoLimit * steps) + "\r\n");
  Send("B" + a + "\r\n");
  Delay();
  ExpectTravel(static_cast<float>(LoLimit));
  Wait();
  Send("S" + a + "ZP0\r\n");
  Send("S" + a + "PL0\r\n");
  // The new upper limit is two millimetres' worth of steps short of n, for example 50000 - 2000 =
  // 48000.
  Send("S" + a + "PH" + number(n - 2 * steps) + "\r\n");
  // The usable stage shrinks by both limits, for example 50 - (2 + 3) = 45 mm; each run of Home
  // subtracts them again.
  StageSize = StageSize - static_cast<float>(LoLimit + HiLimit);
}

}  // namespace scanner
