// The scanner's video step: which camera it takes, what the start-up shows
// for each, and the virtual station's camera showing the simulated part.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner/video/absent_capture.h"
#include "scanner/video/qt_camera_capture.h"
#include "scanner/video/station_camera_capture.h"
#include "scanner/video/video_choice.h"
#include "station/camera_view.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

using PlaceFunction = void (*)(std::int32_t axis, double positionMm);
using PositionFunction = double (*)(std::int32_t axis);
using LastErrorFunction = const char* (*)();

// The station library as the probe library loads it: one world for the
// stage and the camera.
void* StationLibrary() {
  static void* const library = ::dlopen(STATION_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  return library;
}

template <typename F>
F StationFunction(const char* name) {
  return reinterpret_cast<F>(::dlsym(StationLibrary(), name));
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("STATION_CONFIG", STATION_CONFIG_PATH, 1);
    ASSERT_NE(StationLibrary(), nullptr) << ::dlerror();
  }

  std::unique_ptr<StationCameraCapture> StationCamera(StationCameraSettings settings = {}) {
    std::string error;
    std::unique_ptr<StationCameraCapture> camera =
        StationCameraCapture::Open(STATION_LIBRARY_PATH, error, settings);
    EXPECT_NE(camera, nullptr) << error;
    return camera;
  }

  static void PlaceStage(double xMm, double yMm) {
    const auto place = StationFunction<PlaceFunction>("StationStagePlaceMm");
    const auto position = StationFunction<PositionFunction>("StationStagePositionMm");
    ASSERT_NE(place, nullptr);
    ASSERT_NE(position, nullptr);
    place(0, xMm);
    place(1, yMm);
    ASSERT_DOUBLE_EQ(position(0), xMm);
    ASSERT_DOUBLE_EQ(position(1), yMm);
  }
};

class InitVideoTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    folder_ = fs::temp_directory_path() /
              ("scanner-video-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ofstream(folder_ / "scanner.ini")
        << "[OperatorSettings]\r\nWorkingDir=" << (folder_ / "work").string() << "/\r\nType=1\r\n";
    FreshFactory();
  }
  void TearDown() override {
    factory_.reset();
    fs::remove_all(folder_);
  }
  void FreshFactory() {
    factory_.reset();
    factory_.emplace(folder_, op_, tables_);
    ASSERT_TRUE(factory_->LoadSettings());
  }
  std::vector<std::string> Statuses() const {
    std::vector<std::string> rows;
    for (const StatusRow& row : factory_->StatusList.Rows()) {
      rows.push_back(row.task + " | " + row.information + " | " + row.status);
    }
    return rows;
  }

  fs::path folder_;
  ScriptedOperator op_;
  SteadyMotionClock clock_;
  TableEnvironment tables_{clock_};
  std::optional<TScannerFactory> factory_;
};

TEST_F(InitVideoTest, EachCaptureShowsItsStepInTheStatusList) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<FrameCapture>()> make;
    bool useVideo;
    bool ready;
    std::vector<std::string> rows;
    bool picture;  // the overlay is on and a picture arrived
  };
  const std::vector<Case> cases = {
      {"station camera", []() -> std::unique_ptr<FrameCapture> {
         std::string error;
         return StationCameraCapture::Open(STATION_LIBRARY_PATH, error);
       },
       true, true, {"Initializing video | Virtual station camera | Completed"}, true},
      // The machine's cameras as Qt lists them on a machine without one.
      {"Qt camera without devices",
       []() -> std::unique_ptr<FrameCapture> {
         return std::make_unique<QtCameraCapture>(QList<QCameraDevice>{});
       },
       true, false, {"Initializing video |  | Failed"}, false},
      {"no camera at all",
       []() -> std::unique_ptr<FrameCapture> { return std::make_unique<AbsentCapture>(); },
       true, false, {"Initializing video | No video capture device | Failed"}, false},
      // Video switched off: no row, and the step counts as done.
      {"station camera, video off", []() -> std::unique_ptr<FrameCapture> {
         std::string error;
         return StationCameraCapture::Open(STATION_LIBRARY_PATH, error);
       },
       false, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFactory();
    std::unique_ptr<FrameCapture> capture = c.make();
    ASSERT_NE(capture, nullptr);
    int pictures = 0;
    capture->SetFrameHandler([&pictures](const QImage&) { ++pictures; });
    factory_->Preferences.UseVideo = c.useVideo;
    AttachVideoCapture(*factory_, *capture);

    EXPECT_EQ(factory_->InitVideo(), c.ready);
    EXPECT_EQ(factory_->VideoReady, c.ready);
    EXPECT_EQ(Statuses(), c.rows);
    EXPECT_EQ(pictures > 0, c.picture);
    EXPECT_EQ(!capture->LastFrame().isNull(), c.picture);
    capture->SetOverlay(false);
    factory_->VideoWindow = nullptr;
  }
}

TEST(VideoChoice, TheStationFirstThenTheMachinesCameraThenNone) {
  struct Case {
    bool onVirtualStation;
    qsizetype cameras;
    VideoSource expected;
  };
  const Case cases[] = {
      {true, 0, VideoSource::Station},
      {true, 2, VideoSource::Station},
      {false, 1, VideoSource::Camera},
      {false, 3, VideoSource::Camera},
      {false, 0, VideoSource::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "virtual " << c.onVirtualStation << ", cameras " << c.cameras);
    EXPECT_EQ(ChooseVideoSource(c.onVirtualStation, c.cameras), c.expected);
  }
}

TEST_F(VideoTest, MakeVideoCaptureFallsBackToTheFailingCapture) {
  struct Case {
    const char* name;
    VideoSetup setup;
    bool station;         // a station camera comes out
    bool errorExpected;   // with a reason why not
  };
  const Case cases[] = {
      {"virtual station", {true, STATION_LIBRARY_PATH, {}}, true, false},
      {"station library missing", {true, "/nonexistent/libstation.so", {}}, false, true},
      // A library that loads but has no camera: the C library itself.
      {"library without a camera", {true, "libc.so.6", {}}, false, true},
      {"no station, no camera", {false, STATION_LIBRARY_PATH, {}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    std::unique_ptr<FrameCapture> capture = MakeVideoCapture(c.setup, error);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(dynamic_cast<StationCameraCapture*>(capture.get()) != nullptr, c.station);
    EXPECT_EQ(!error.empty(), c.errorExpected) << error;
    EXPECT_EQ(capture->ConnectDriver(0), c.station);
    // The station has one camera only.
    EXPECT_FALSE(capture->ConnectDriver(1));
  }
}

// Heights of the demo part: a block 0.2 mm above the plate over X 5..15,
// Y 5..25. 64 x 64 pixels at 0.1 mm: pixel centres lie at the stage
// position + (index + 0.5 - 32) * 0.1 mm, +X to the right, +Y up.
TEST_F(VideoTest, TheStationCameraShowsTheBlockEdgeWhereTheStageStands) {
  struct Case {
    const char* name;
    double stageXMm;
    double stageYMm;
    bool alongRow;  // scan a row (X edge) or a column (Y edge)
    int lineIndex;  // the row or column scanned, away from the cross
    int firstBright;
  };
  const Case cases[] = {
      // The left edge X = 5 ten pixels left of the spot.
      {"left edge, left of the spot", 6.0, 15.0, true, 5, 22},
      // The same edge to the right of the spot.
      {"left edge, right of the spot", 4.5, 15.0, true, 5, 37},
      // The far edge Y = 25 above the spot: the plate above it, the block
      // below.
      {"far edge above the spot", 10.0, 24.0, false, 5, 22},
  };
  std::unique_ptr<StationCameraCapture> camera = StationCamera({64, 64, 0.1, 100});
  ASSERT_NE(camera, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceStage(c.stageXMm, c.stageYMm);
    const QImage picture = camera->Grab();
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.size(), QSize(64, 64));
    std::vector<int> greys;
    for (int k = 0; k < 64; ++k) {
      const QColor colour =
          c.alongRow ? picture.pixelColor(k, c.lineIndex) : picture.pixelColor(c.lineIndex, k);
      ASSERT_EQ(colour.red(), colour.green());
      ASSERT_EQ(colour.red(), colour.blue());
      greys.push_back(colour.red());
    }
    // Plate and block differ by far more than the roughness: the plate
    // dark below the middle grey up to the edge, the block bright after it.
    for (int k = 0; k < 64; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(greys[static_cast<std::size_t>(k)] < 128, k < c.firstBright);
    }
    // The probe spot's cross in the middle.
    EXPECT_EQ(picture.pixelColor(32, 32), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(32 + 8, 32), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(32, 32 - 8), QColor(255, 0, 0));
  }
}

// Runs the event loop for `ms` milliseconds, or until `done` holds.
void RunEvents(int ms, const std::function<bool()>& done = [] { return false; }) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms && !done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

TEST_F(VideoTest, TheStationCameraDeliversPicturesOnlyWhileTheOverlayIsOn) {
  std::unique_ptr<StationCameraCapture> camera = StationCamera({32, 32, 0.1, 10});
  ASSERT_NE(camera, nullptr);
  int pictures = 0;
  camera->SetFrameHandler([&pictures](const QImage&) { ++pictures; });

  // Not connected: the overlay starts nothing.
  camera->SetOverlay(true);
  RunEvents(50);
  EXPECT_EQ(pictures, 0);

  ASSERT_TRUE(camera->ConnectDriver(0));
  camera->SetOverlay(true);
  RunEvents(5000, [&pictures] { return pictures >= 5; });
  EXPECT_GE(pictures, 5);

  camera->SetOverlay(false);
  const int stopped = pictures;
  RunEvents(50);
  EXPECT_EQ(pictures, stopped);
}

TEST_F(VideoTest, TheStationCameraRefusesPicturesItCannotTake) {
  using FrameFunction = StationCameraCapture::FrameFunction;
  const auto frame = StationFunction<FrameFunction>("StationCameraFrame");
  const auto lastError = StationFunction<LastErrorFunction>("StationLastError");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(lastError, nullptr);
  struct Case {
    std::int32_t width;
    std::int32_t height;
    double mmPerPixel;
    bool buffer;
  };
  const Case cases[] = {
      {0, 10, 0.1, true},
      {10, -1, 0.1, true},
      {station::kCameraMaxSidePx + 1, 10, 0.1, true},
      {10, 10, 0.0, true},
      {10, 10, std::numeric_limits<double>::quiet_NaN(), true},
      {10, 10, std::numeric_limits<double>::infinity(), true},
      {10, 10, 0.1, false},
  };
  std::vector<std::uint8_t> rgb(3 * 10 * 10, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.mmPerPixel);
    EXPECT_EQ(frame(c.width, c.height, c.mmPerPixel, c.buffer ? rgb.data() : nullptr), -1);
    EXPECT_NE(std::string(lastError()), "");
  }
  EXPECT_EQ(rgb, std::vector<std::uint8_t>(3 * 10 * 10, 7));
  // The smallest picture is the probe spot alone.
  EXPECT_EQ(frame(1, 1, 0.1, rgb.data()), 0);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 0);
}

}  // namespace
}  // namespace scanner

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
