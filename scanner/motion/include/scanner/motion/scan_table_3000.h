// The 3000 table: two driven axes on one ACS SB-series (or ACSPL)
// controller on the serial line, on the PI card, or none at all (CNC).
// The serial kinds add the controller's coordinated moves: vector
// acceleration and velocity, arcs and straight vector moves.
#pragma once

#include <memory>

#include "scanner/motion/qfl_wrapper.h"
#include "scanner/motion/scan_table.h"

namespace scanner {

enum class TScanTable3000Kind : std::uint8_t {
  stkTHK = 0, stkPI500 = 1, stkMini = 2, stkCNC = 3, stkMiniEscap = 4, stkMiniShort = 5, stkAcspl = 6
};

class TScanTable3000 final : public TScanTable {
 public:
  // swapAxes: the X motor drives the controller's Y axis and the other
  // way round (not for the ACSPL kind). The PI kind loads the card library
  // here: QflError when it cannot.
  TScanTable3000(TableEnvironment& environment, TScanTable3000Kind kind, bool swapAxes);
  ~TScanTable3000() override;

  bool Init(std::uint16_t port, bool home) override;
  void DeInit() override;
  void CommonMove(float x, float y, bool wait) override;
  int Type() const override { return 3; }
  int KindNumber() const override { return static_cast<int>(Kind); }

  // Serial kinds only, else nothing. a in 1..500000 mm/s², v in 0.1..50
  // mm/s; values outside are ignored.
  void SetVectorAcceleration(float a);
  void SetVectorVelocity(float v);
  // A full circle around (cx, cy) of radius r from where the carriage is.
  void Arc(float cx, float cy, float r, bool wait);
  // THK only: a straight move to (x, y) at v mm/s along the path; returns
  // the controller's end code (0: reached). -1 for every other kind, or
  // when the line is closed. AcsplEndCodeError when the reply holds no
  // whole number.
  int VectorMove(float x, float y, float v);

  bool SerialKind() const;

  TScanTable3000Kind Kind;
  float VectorAcceleration = 0.0F;
  float VectorVelocity = 0.0F;
  bool SwapAxes = false;

 private:
  bool Write(const std::string& text);

  std::unique_ptr<TQflWrapper> card_;
};

// The end code of a vector move was not a whole number.
class AcsplEndCodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace scanner
