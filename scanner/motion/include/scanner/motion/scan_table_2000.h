// The 2000 table: one driven axis (X) on a serial controller or the PI
// card; Y has no drive of its own (the extended kind simulates one).
#pragma once

#include <memory>

#include "scanner/motion/qfl_wrapper.h"
#include "scanner/motion/scan_table.h"

namespace scanner {

enum class TScanTable2000Kind : std::uint8_t {
  stkStandard = 0, stkExtended = 1, stkAcspl_1Axis = 2, stkPI500_1Axis = 3, stkFaulhaber = 4
};

class TScanTable2000 final : public TScanTable {
 public:
  // The PI kind loads the card library here: QflError when it cannot.
  TScanTable2000(TableEnvironment& environment, TScanTable2000Kind kind);
  ~TScanTable2000() override;

  // Serial kinds: the line on COM port, then the X motor's start-up (Y is
  // not started). PI kind: port is the card's base address; without home
  // nothing is touched.
  bool Init(std::uint16_t port, bool home) override;
  void DeInit() override;
  int Type() const override { return 2; }
  int KindNumber() const override { return static_cast<int>(Kind); }

  TScanTable2000Kind Kind;

 private:
  std::unique_ptr<TQflWrapper> card_;
};

}  // namespace scanner
