// ShowProbeDialog's checks at the C boundary: records it cannot use are
// refused before any plugin is loaded, and a plugin that cannot be loaded
// is a failure with a reason, never a crash.
#include <fifo/fifo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr FifoProbeDialogResult kUntouched{-7, -8, -9};

FifoProbeDialogSettings GoodSettings() {
  FifoProbeDialogSettings settings{};
  settings.Language = FIFO_LANGUAGE_GERMAN;
  settings.UnitSystem = FIFO_UNITS_UM;
  settings.GraphType = 7;
  settings.Frequency = 1000;
  return settings;
}

bool Untouched(const FifoProbeDialogResult& result) {
  return std::memcmp(&result, &kUntouched, sizeof result) == 0;
}

// Points the export at a plugin file that does not exist, for the test's length.
class MissingPlugin {
 public:
  explicit MissingPlugin(const char* path) { setenv("FIFO_DIALOG_PLUGIN", path, 1); }
  ~MissingPlugin() { unsetenv("FIFO_DIALOG_PLUGIN"); }
  MissingPlugin(const MissingPlugin&) = delete;
  MissingPlugin& operator=(const MissingPlugin&) = delete;
};

TEST(ProbeDialogExport, RecordsItCannotUseAreRefusedWithTheParametersError) {
  struct Case {
    const char* what;
    void (*spoil)(FifoProbeDialogSettings&);
  };
  const Case cases[] = {
      {"language 3", [](FifoProbeDialogSettings& s) { s.Language = 3; }},
      {"language -1", [](FifoProbeDialogSettings& s) { s.Language = -1; }},
      {"unit system 3", [](FifoProbeDialogSettings& s) { s.UnitSystem = 3; }},
      {"graph type 8", [](FifoProbeDialogSettings& s) { s.GraphType = 8; }},
      {"graph type -1", [](FifoProbeDialogSettings& s) { s.GraphType = -1; }},
  };
  // The plugin is never reached: were it looked for, the error would be 15.
  const MissingPlugin missing("/nonexistent/libfifo_dialog.so");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FifoProbeDialogSettings settings = GoodSettings();
    c.spoil(settings);
    FifoProbeDialogResult result = kUntouched;
    EXPECT_EQ(ShowProbeDialog(0, &settings, &result), 0);
    EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
    EXPECT_TRUE(Untouched(result));
  }
}

TEST(ProbeDialogExport, NullRecordsAreRefusedWithTheParametersError) {
  const MissingPlugin missing("/nonexistent/libfifo_dialog.so");
  const FifoProbeDialogSettings settings = GoodSettings();
  FifoProbeDialogResult result = kUntouched;
  EXPECT_EQ(ShowProbeDialog(0, nullptr, &result), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
  EXPECT_TRUE(Untouched(result));
  EXPECT_EQ(ShowProbeDialog(0, &settings, nullptr), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
}

TEST(ProbeDialogExport, AMissingPluginIsAFailureThatNamesTheFile) {
  const MissingPlugin missing("/nonexistent/libfifo_dialog.so");
  const FifoProbeDialogSettings settings = GoodSettings();
  FifoProbeDialogResult result = kUntouched;
  EXPECT_EQ(ShowProbeDialog(0, &settings, &result), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PROGRAM_IMAGE);
  const std::string text = FifoGetErrorString();
  EXPECT_NE(text.find("Failed to open program image file: the probe dialog plugin "
                      "/nonexistent/libfifo_dialog.so could not be loaded"),
            std::string::npos)
      << text;
  EXPECT_TRUE(Untouched(result));
}

TEST(ProbeDialogExport, APluginWithoutTheEntryPointIsAFailureThatSaysSo) {
  // Any shared object without the entry will do; the C library has none.
  const MissingPlugin missing("libz.so.1");
  const FifoProbeDialogSettings settings = GoodSettings();
  FifoProbeDialogResult result = kUntouched;
  EXPECT_EQ(ShowProbeDialog(0, &settings, &result), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PROGRAM_IMAGE);
  EXPECT_NE(std::string(FifoGetErrorString()).find("has no entry point FifoProbeDialogRun"),
            std::string::npos);
}

}  // namespace
