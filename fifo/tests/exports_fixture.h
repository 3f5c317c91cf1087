// The C exports driven as an outside caller drives them, with the library's
// one connection opened on a virtual station in the same process.
#pragma once

#include <fifo/fifo.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library.h"
#include "station_port.h"

namespace fifo {

class ExportsTest : public ::testing::Test {
 protected:
  void Use(station::StationConfig config) {
    station_ = std::make_unique<station::Station>(std::move(config));
    Library().Load.SetPortOpener(inprocess::OpenerFor(*station_));
  }
  void UseStation(std::vector<int32_t> boards = {0x378}) { Use(inprocess::SteppedStation(std::move(boards))); }

  void TearDown() override {
    // Release the station before it goes, and leave the library as loaded.
    Library().Load.SetPortOpener([](int32_t) { return nullptr; });
    FifoPortInit(0x378);
    Library().Load.SetPortOpener(OpenPortFromEnvironment);
    FifoSetTimeOut(kDefaultTimeOutMs);
    FifoTerminate();
  }

  int64_t StationNowUs() { return station_->Clock().NowUs(); }

  std::unique_ptr<station::Station> station_;
};

}  // namespace fifo
