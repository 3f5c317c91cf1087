// The controller's double-peak output: a run counts from the X axis's move,
// its records are the world's measurements along the line with the layer's
// top, and the socket answers the analysis program's requests.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "station/double_peak_link.h"
#include "station/probe_records.h"
#include "station/station.h"

namespace station {
namespace {

// Layer thickness in millimetres given to the world; each record's second float must be the
// measured distance minus it.
constexpr double kLayerMm = 0.02;

TEST(DoublePeakRun, MeasuresTheWorldAlongTheMoveWithTheLayersTop) {
  SimClock clock(ClockMode::Stepped);
  World world(clock, WorldSettings{1000.0, "", true, kLayerMm});
  world.X().PlaceAtMm(5.0);
  world.Y().PlaceAtMm(5.0);
  DoublePeakRun run(world);
  // Asks for 10 records; the loop below expects record k at moveUs + k * 1000, one per 1000 us
  // after the move, and Available never passes 10.
  run.Start(10, 1000);
  // 50 ms pass before any move, showing that the run counts from the X axis's move and not from
  // Start.
  clock.AdvanceUs(50000);
  EXPECT_EQ(run.Available(), 0) << "nothing before the stage moves";
  world.X().MoveTo(15.0, 10.0);
  const int64_t moveUs = clock.NowUs();
  // 5.5 ms after the move covers the records due at 1 to 5 ms, so 5 are available and a request
  // for 6 gets no value rather than a partial batch.
  clock.AdvanceUs(5500);
  EXPECT_EQ(run.Available(), 5);
  EXPECT_FALSE(run.Take(6).has_value());
  const auto records = run.Take(5);
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 5 * kLinkedRecordBytes);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE("record " + std::to_string(k));
    const std::span<const uint8_t> record(records->data() + static_cast<std::size_t>(k - 1) * kLinkedRecordBytes, kLinkedRecordBytes);
    const int64_t timeUs = moveUs + k * 1000;
    ASSERT_EQ(record[kRecordBitSet], 0);
    const double truthMm = *world.ProbeDistanceAt(timeUs);
    const double sigmaMm = world.ExpectedSigma(world.X().PositionAtUs(timeUs), 5.0);
    const float distanceMm = GetF32(record, kRecordDistanceMm);
    // Allows three of the world's expected standard deviations at that X position, plus a margin
    // for float rounding.
    EXPECT_NEAR(distanceMm, truthMm, 3 * sigmaMm + 1e-6);
    EXPECT_FLOAT_EQ(GetF32(record, kMeasurementRecordBytes), static_cast<float>(static_cast<double>(distanceMm) - kLayerMm));
    // The pulse field holds only the low 16 bits of the X encoder count.
    EXPECT_EQ(GetU16(record, kRecordPulseX), static_cast<uint16_t>(world.X().EncoderCountsAtUs(timeUs) & 0xFFFF));
  }
  clock.AdvanceUs(20000);
  EXPECT_EQ(run.Available(), 10) << "never more than the run's count";
}

// Sends one newline-terminated request and gathers the reply up to its newline, which is dropped;
// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and a failed or closed recv ends the
// reply early.
std::string Ask(int fd, const std::string& request) {
  const std::string line = request + "\n";
  EXPECT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
  std::string reply;
  for (char c = 0; ::recv(fd, &c, 1, 0) == 1 && c != '\n';) reply += c;
  return reply;
}

TEST(DoublePeakLink, AnswersTheAnalysisProgramOnItsSocket) {
  StationConfig config;
  config.clockMode = ClockMode::Stepped;
  config.doublePeak = true;
  Station station(config);
  const std::string name = DoublePeakLinkName(::getpid());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Abstract-namespace address: sun_path[0] stays zero from the value-initialisation and the name
  // follows it.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  // The length counts the leading zero and the name, with no terminator.
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
            0);
  struct Case {
    const char* request;
    const char* reply;
  };
  // Order matters: both bad counts are refused before RUN 20 starts a run, and the record requests
  // come while nothing has been measured.
  const Case cases[] = {
      {"RUN 0", "ERROR a run takes 1 to 12499 records"},
      {"RUN 12500", "ERROR a run takes 1 to 12499 records"},
      {"RUN 20", "OK"},
      {"COUNT", "0"},
      {"RECORDS 1", "ERROR 1 records asked, 0 measured"},
      {"RECORDS 0", "0"},
      {"RUN x", "ERROR unknown request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(Ask(fd, c.request), c.reply);
  }
  ::close(fd);
}

}  // namespace
}  // namespace station
