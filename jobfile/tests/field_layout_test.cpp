// Every stored field on its own at its place in the layout: one distinctive
// value per field, so a field read from or written to a neighbour's bytes
// cannot pass unnoticed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture_writer.h"
#include "jobfile/job_io.h"

namespace {

using jobfile::TJob;
using namespace jobfile_test;

// One test row per field: the name as in the fixture's table, the value the fixture writes, a
// setter and a checker on TJob for the expected member value, and the field's byte count in the
// file.
struct LayoutRow {
  const char* field;
  FieldValue stored;  // what the fixture writer puts in the file
  std::function<void(TJob&)> set;
  std::function<bool(const TJob&)> holds;
  std::size_t width;  // bytes of the field in the file
};

// Captures the member pointer and value by copy in both closures, so set writes exactly the value
// that holds compares with ==. This is why float values are chosen to be exact in binary.
template <class M>
LayoutRow Row(const char* field, M TJob::*member, M value, FieldValue stored, std::size_t width) {
  return {field, std::move(stored), [member, value](TJob& job) { job.*member = value; },
          [member, value](const TJob& job) { return job.*member == value; }, width};
}

// Each value is distinct from the others and from zero. The multi-byte integers use a different
// byte in every position, so a shifted or byte-swapped read shows up.
std::vector<LayoutRow> Rows() {
  using I = std::int64_t;
  using S = std::string;
  return {
      Row<std::uint8_t>("ScanTableKind", &TJob::ScanTableKind, 0xA1, I{0xA1}, 1),
      Row<S>("Name", &TJob::Name, "N", S("N"), 32),
      Row<double>("Time", &TJob::Time, 0.125, 0.125, 8),
      Row<double>("Date", &TJob::Date, 40000.0, 40000.0, 8),
      Row<S>("CreatedBy", &TJob::CreatedBy, "C", S("C"), 32),
      Row<S>("LastModifiedBy", &TJob::LastModifiedBy, "L", S("L"), 32),
      Row<S>("Application", &TJob::Application, "A", S("A"), 32),
      Row<S>("Description", &TJob::Description, "D", S("D"), 128),
      Row<float>("StartX", &TJob::StartX, 1.5f, 1.5, 4),
      Row<float>("LengthX", &TJob::LengthX, 2.5f, 2.5, 4),
      Row<float>("StartY", &TJob::StartY, 3.5f, 3.5, 4),
      Row<float>("WidthY", &TJob::WidthY, 4.5f, 4.5, 4),
      Row<std::int32_t>("PointsX", &TJob::PointsX, 3, I{3}, 4),
      Row<std::int32_t>("PointsY", &TJob::PointsY, 5, I{5}, 4),
      Row<std::int32_t>("Power", &TJob::Power, 0x01020304, I{0x01020304}, 4),
      Row<std::int32_t>("FinePower", &TJob::FinePower, 0x05060708, I{0x05060708}, 4),
      Row<std::int32_t>("Frequency", &TJob::Frequency, 0x090A0B0C, I{0x090A0B0C}, 4),
      Row<std::int32_t>("NScans", &TJob::NScans, 0x0D0E0F10, I{0x0D0E0F10}, 4),
      Row<std::uint8_t>("ChangePower", &TJob::ChangePower, 0xA2, I{0xA2}, 1),
      Row<std::uint8_t>("BestMeasurement", &TJob::BestMeasurement, 0xA3, I{0xA3}, 1),
      Row<float>("DistanceMax", &TJob::DistanceMax, 5.5f, 5.5, 4),
      Row<float>("DistanceMin", &TJob::DistanceMin, 6.5f, 6.5, 4),
      Row<std::uint8_t>("DataFlags", &TJob::DataFlags, 0x3F, I{0x3F}, 1),  // with no points: empty blocks
      Row<std::uint8_t>("PowerGradient", &TJob::PowerGradient, 0xA4, I{0xA4}, 1),
      Row<std::uint8_t>("VelocityRate", &TJob::VelocityRate, 0xA5, I{0xA5}, 1),
      Row<std::uint8_t>("ScanMode", &TJob::ScanMode, 0xA6, I{0xA6}, 1),
      Row<S>("Lens", &TJob::Lens, "Lens", S("Lens"), 10),
      Row<std::uint8_t>("Units", &TJob::Units, 0xA7, I{0xA7}, 1),
      Row<std::uint8_t>("Protection", &TJob::Protection, 0xA8, I{0xA8}, 1),  // not 1: no question
      Row<std::int32_t>("Password", &TJob::Password, 0x11121314, I{0x11121314}, 4),
      Row<std::uint8_t>("RawFlags", &TJob::RawFlags, 0x03, I{0x03}, 1),
      Row<std::uint8_t>("SaveSignal", &TJob::SaveSignal, 0xA9, I{0xA9}, 1),
      Row<std::uint8_t>("Calibration", &TJob::Calibration, 0xAA, I{0xAA}, 1),
      Row<std::uint8_t>("ProbeType", &TJob::ProbeType, 5, I{5}, 1),
      Row<std::int32_t>("ProbeSN", &TJob::ProbeSN, 0x15161718, I{0x15161718}, 4),
      Row<float>("RadiusFactor", &TJob::RadiusFactor, 7.5f, 7.5, 4),
      Row<float>("ZFactor", &TJob::ZFactor, 8.5f, 8.5, 4),
      Row<std::uint8_t>("MacroEnabled", &TJob::MacroEnabled, 0xAB, I{0xAB}, 1),
      Row<S>("MacroFileName", &TJob::MacroFileName, "/data/m.mac", S("m.mac"), 128),
      Row<std::uint8_t>("ScanPath", &TJob::ScanPath, 0xAC, I{0xAC}, 1),
      Row<std::uint8_t>("DeliveryMode", &TJob::DeliveryMode, 0xAD, I{0xAD}, 1),
      Row<std::uint8_t>("AutoPower", &TJob::AutoPower, 0xAE, I{0xAE}, 1),
      Row<float>("PowerDivisor", &TJob::PowerDivisor, 9.5f, 9.5, 4),
      Row<std::int16_t>("TotalDown", &TJob::TotalDown, 0x1920, I{0x1920}, 2),
      Row<std::int16_t>("TotalUp", &TJob::TotalUp, 0x2122, I{0x2122}, 2),
  };
}

// Viewer load options with acceptedProbeTypes set to 0xFF, used for every row, including the one
// that stores ProbeType 5.
jobfile::LoadOptions AnyProbe() {
  jobfile::LoadOptions options = jobfile::ViewerLoadOptions();
  options.acceptedProbeTypes = std::uint8_t{0xFF};
  return options;
}

// Viewer save options with writeAutoPower switched on, so the encoder is asked to write the byte
// that the AutoPower row checks.
jobfile::SaveOptions KeepAll() {
  jobfile::SaveOptions options = jobfile::ViewerSaveOptions();
  options.writeAutoPower = true;
  return options;
}

// For each row, builds a file where only that field is non-zero, then parses it and checks the one
// member. Every row must therefore load on its own with all other fields zero.
TEST(FieldLayout, EachFieldIsReadFromItsOwnBytes) {
  for (const LayoutRow& row : Rows()) {
    SCOPED_TRACE(row.field);
    JobFixture fixture;
    fixture.fields = {{row.field, row.stored}};
    const Bytes file = WriteFixture(fixture);
    // The path matters for the MacroFileName row: the file stores "m.mac", and the row expects
    // "/data/m.mac", joined with this job's directory.
    const jobfile::Result<TJob> job = jobfile::ParseJob(AsBytes(file), AnyProbe(), "/data/j.job");
    ASSERT_TRUE(job.ok()) << job.error().Describe();
    EXPECT_TRUE(row.holds(*job));
  }
}

// For each row, sets one member on a default job and encodes it. The bytes inside the field's span
// must equal the fixture's bytes, and every other byte must equal the baseline.
TEST(FieldLayout, EachFieldIsWrittenToItsOwnBytes) {
  // Baseline encoding of a default job; every byte outside the field under test must match it.
  const std::vector<std::byte> plain = *jobfile::EncodeJob(TJob{}, KeepAll(), "/data/j.job");
  for (const LayoutRow& row : Rows()) {
    SCOPED_TRACE(row.field);
    TJob job;
    row.set(job);
    const jobfile::Result<std::vector<std::byte>> written = jobfile::EncodeJob(job, KeepAll(), "/data/j.job");
    ASSERT_TRUE(written.ok()) << written.error().Describe();
    // Setting one field must not change the file's length; the loop below also indexes both
    // buffers with the same bound.
    ASSERT_EQ(written->size(), plain.size());

    JobFixture fixture;
    fixture.fields = {{row.field, row.stored}};
    const Bytes expected = WriteFixture(fixture);
    // Absolute offset in a file with an extension; for example, MacroFileName starts at 364 + 9 =
    // 373 and spans 128 bytes.
    const std::size_t first = FieldOffset(row.field);
    for (std::size_t i = 0; i < plain.size(); ++i) {
      // The span covers the whole declared width, so for text rows the encoder must also zero-fill
      // the bytes after the string, e.g. 31 bytes after "N" in Name.
      const bool inField = i >= first && i < first + row.width;
      const auto byte = std::to_integer<std::uint8_t>((*written)[i]);
      if (inField) {
        EXPECT_EQ(byte, expected[i]) << "byte " << i;
      } else if ((*written)[i] != plain[i]) {
        ADD_FAILURE() << "byte " << i << " outside the field changed";
      }
    }
  }
}

}  // namespace
