// Writes the job files the jobtool tests run on into the folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "fixture_writer.h"

namespace {

using namespace jobfile_test;

// Returns the stream's state after writing, so a file that could not be opened or fully written
// yields false.
bool Save(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Version 0.9b: power in percent, no extension block, -1 meant a bad height.
Bytes OldJob() {
  JobFixture fixture;
  // versionIndex 92 selects the old layout, and withExtension false leaves the extension block out
  // of the file.
  fixture.versionIndex = 92;
  fixture.withExtension = false;
  fixture.fields = {{"ScanTableKind", std::int64_t{3}}, {"Name", std::string("Old gear")},
                 {"Time", 0.25}, {"Date", 36526.0}, {"CreatedBy", std::string("op")},
                 {"Description", std::string("two\r\nlines")},
                 {"StartX", 1.0}, {"LengthX", 2.0}, {"StartY", 3.0}, {"WidthY", 1.0},
                 {"PointsX", std::int64_t{3}}, {"PointsY", std::int64_t{2}},
                 {"Power", std::int64_t{50}}, {"FinePower", std::int64_t{10}},
                 {"Frequency", std::int64_t{500}}, {"NScans", std::int64_t{1}},
                 {"DistanceMax", 4.0}, {"DistanceMin", 1.0}, {"DataFlags", std::int64_t{7}},
                 {"Lens", std::string("ignored")}};
  // Six heights for the 3 x 2 grid, among them -1 and -1e10f, so a reader meets both markers; then
  // SNR bytes and 16-bit totals, the three arrays DataFlags 7 asks for.
  fixture.blocks = {FloatBlock({1.0f, -1.0f, 0.5f, 2.0f, -1e10f, 1.5f}),
                 ByteBlock({10, 20, 30, 40, 50, 60}), U16Block({1000, 2000, 3000, 4000, 5000, 6000})};
  return WriteFixture(fixture);
}

// The current version with every block: a time series of two samples.
Bytes CurrentJob() {
  JobFixture fixture;
  // The Name holds bytes above 0x7F, so loading must convert the text rather than copy it.
  fixture.fields = {{"ScanTableKind", std::int64_t{1}}, {"Name", std::string("Caf\xE9 \x80")},
                 {"Time", 0.5}, {"Date", 45000.0}, {"Application", std::string("scanner")},
                 {"PointsX", std::int64_t{2}}, {"PointsY", std::int64_t{1}},
                 {"Power", std::int64_t{40}}, {"FinePower", std::int64_t{20}},
                 {"Frequency", std::int64_t{1000}}, {"NScans", std::int64_t{2}},
                 {"PowerGradient", std::int64_t{1}}, {"VelocityRate", std::int64_t{50}},
                 {"DistanceMax", 2.5}, {"DistanceMin", 0.5}, {"DataFlags", std::int64_t{63}},
                 {"Lens", std::string("L2")}, {"RawFlags", std::int64_t{1}},
                 {"ProbeType", std::int64_t{1}}, {"ProbeSN", std::int64_t{4242}},
                 {"RadiusFactor", 1.0}, {"ZFactor", 1.0}, {"ScanPath", std::int64_t{1}},
                 {"AutoPower", std::int64_t{1}}, {"PowerDivisor", 2.0},
                 {"TotalDown", std::int64_t{15000}}, {"TotalUp", std::int64_t{1200}}};
  // One entry per point in each per-point block (PointsX 2 by PointsY 1), and a single line entry
  // for the one row.
  fixture.blocks = {FloatBlock({0.75f, 1.25f}), ByteBlock({90, 91}), U16Block({100, 200}),
                 RawBlock(2, 3), FloatBlock({0.0f, 0.001f}), FloatBlock({0.0f, 0.0f}),
                 LineBlock({{1.5f, 0.125f}})};
  return WriteFixture(fixture);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder; anything else prints usage and returns 2, kept apart
  // from the 1 for a failed write.
  if (argc != 2) {
    std::fputs("usage: jobfile_make_fixtures FOLDER\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const Bytes current = CurrentJob();
  // Dropping the last byte gives a file that ends in the middle of its data.
  const Bytes truncated(current.begin(), current.end() - 1);
  const Bytes notAJob = {'h', 'e', 'l', 'l', 'o'};
  // && stops at the first failed save, so later files are not written and the program returns 1.
  const bool ok = Save(folder / "old.job", OldJob()) && Save(folder / "current.job", current) &&
                  Save(folder / "truncated.job", truncated) && Save(folder / "not_a_job.job", notAJob);
  return ok ? 0 : 1;
}
