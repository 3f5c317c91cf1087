/*
 * Describes a job as one JSON object: its file label, version, every header field, its grid and a
 * summary of each data block its flags mark as present. Summarise makes one pass over an array,
 * skipping values that a predicate marks bad, and the public SummariseHeights and SummariseValues
 * overloads each choose that predicate. The Write helpers are called in a fixed order, which is
 * the order of the keys in the text.
 */
#include "jobfile/job_summary.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "json_writer.h"

namespace jobfile {
namespace {

// min, max and mean stay unset when no value is good; count always holds every element and bad the
// ones skipped.
template <class T, class IsBad>
ArraySummary Summarise(std::span<const T> values, IsBad isBad) {
  ArraySummary summary;
  summary.count = static_cast<std::int64_t>(values.size());
  double sum = 0;
  double low = 0;
  double high = 0;
  std::int64_t good = 0;
  for (const T value : values) {
    if (isBad(value)) continue;
    const auto v = static_cast<double>(value);
    // The first good value seeds both extremes, so the zero start values of low and high never
    // reach the result. For floats {1, NaN, 3} this gives count 3, bad 1, min 1, max 3 and mean 2.
    if (good == 0 || v < low) low = v;
    if (good == 0 || v > high) high = v;
    sum += v;
    ++good;
  }
  summary.bad = summary.count - good;
  if (good > 0) {
    summary.min = low;
    summary.max = high;
    summary.mean = sum / static_cast<double>(good);
  }
  return summary;
}

// "YYYY-MM-DD HH:MM:SS" of the job's Date and Time, or empty when they are
// not a plausible calendar moment.
std::string DateTimeText(double date, double time) {
  using namespace std::chrono;
  // Beyond three million days either way the job's date is not taken as a calendar moment, which
  // also keeps the day count well inside int for the cast below.
  if (!std::isfinite(date) || !std::isfinite(time) || std::fabs(date) > 3e6) return {};
  // The day is floored, so a date of -0.5 falls on 29 December 1899.
  const sys_days day = sys_days(year{1899} / December / 30) + days{static_cast<int>(std::floor(date))};
  const year_month_day ymd(day);
  // Only the fraction of time is used: 0.75 becomes 64800 seconds, or 18:00:00. Rounding can reach
  // a full day, which is held at 23:59:59 instead of rolling into the next day.
  long seconds = std::lround((time - std::floor(time)) * 86400.0);
  if (seconds >= 86400) seconds = 86399;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

// The extremes of a float array are floats and are written as such ("0.001",
// not the digits of its double); the mean is a double.
void WriteSummary(detail::JsonWriter& json, std::string_view name, const ArraySummary& summary,
                  bool floatValues = false) {
  const auto extreme = [&](std::string_view key, std::optional<double> value) {
    // An extreme of a float array goes back to float before writing; an unset extreme is passed on
    // as it stands.
    if (value && floatValues) json.Number(key, static_cast<float>(*value));
    else json.Number(key, value);
  };
  json.BeginObject(name);
  json.Integer("count", summary.count);
  json.Integer("bad", summary.bad);
  extreme("min", summary.min);
  extreme("max", summary.max);
  json.Number("mean", summary.mean);
  json.EndObject();
}

void WriteHeader(detail::JsonWriter& json, const TJob& job) {
  json.BeginObject("header");
  json.Integer("ScanTableKind", job.ScanTableKind);
  json.String("Name", job.Name);
  json.Number("Time", job.Time);
  json.Number("Date", job.Date);
  json.String("DateTime", DateTimeText(job.Date, job.Time));
  json.String("CreatedBy", job.CreatedBy);
  json.String("LastModifiedBy", job.LastModifiedBy);
  json.String("Application", job.Application);
  json.String("Description", job.Description);
  json.Integer("Power", job.Power);
  json.Integer("FinePower", job.FinePower);
  json.Integer("Frequency", job.Frequency);
  json.Integer("NScans", job.NScans);
  json.Integer("PowerGradient", job.PowerGradient);
  json.Integer("ChangePower", job.ChangePower);
  json.Integer("BestMeasurement", job.BestMeasurement);
  json.Number("DistanceMax", job.DistanceMax);
  json.Number("DistanceMin", job.DistanceMin);
  json.Integer("DataFlags", job.DataFlags);
  json.Integer("VelocityRate", job.VelocityRate);
  json.Integer("ScanMode", job.ScanMode);
  json.String("Lens", job.Lens);
  json.Integer("Units", job.Units);
  json.Integer("Protection", job.Protection);
  json.Integer("RawFlags", job.RawFlags);
  json.Integer("Calibration", job.Calibration);
  json.Integer("SaveSignal", job.SaveSignal);
  json.Integer("ProbeType", job.ProbeType);
  json.Integer("ProbeSN", job.ProbeSN);
  json.String("ProbeSNText", job.ProbeSNText);
  json.Number("RadiusFactor", job.RadiusFactor);
  json.Number("ZFactor", job.ZFactor);
  json.Integer("MacroEnabled", job.MacroEnabled);
  json.String("MacroFileName", job.MacroFileName);
  json.Integer("ScanPath", job.ScanPath);
  json.Integer("DeliveryMode", job.DeliveryMode);
  json.Integer("AutoPower", job.AutoPower);
  json.Number("PowerDivisor", job.PowerDivisor);
  json.Integer("TotalDown", job.TotalDown);
  json.Integer("TotalUp", job.TotalUp);
  json.EndObject();
}

void WriteGrid(detail::JsonWriter& json, const TJob& job) {
  json.BeginObject("grid");
  json.Integer("PointsX", job.PointsX);
  json.Integer("PointsY", job.PointsY);
  json.Integer("Points", job.Points);
  json.Number("StartX", job.StartX);
  json.Number("LengthX", job.LengthX);
  json.Number("StepX", job.StepX);
  json.Number("StartY", job.StartY);
  json.Number("WidthY", job.WidthY);
  json.Number("StepY", job.StepY);
  json.EndObject();
}

void WriteArrays(detail::JsonWriter& json, const TJob& job) {
  // Each block appears under "arrays" only when its flag is set, so an empty object means the job
  // holds no data blocks.
  const auto data = [&job](std::uint8_t flag) { return (job.DataFlags & flag) != 0; };
  json.BeginObject("arrays");
  if (data(kDataZ)) WriteSummary(json, "Z", SummariseHeights(job.Z), true);
  if (data(kDataSnr)) WriteSummary(json, "Snr", SummariseValues(job.Snr));
  if (data(kDataTotal)) WriteSummary(json, "Total", SummariseValues(job.Total));
  // Raw records are not summarised; only their number and the fixed record size are written.
  const auto raw = [&](const char* name, const std::vector<RawRecord>& records) {
    json.BeginObject(name);
    json.Integer("count", static_cast<std::int64_t>(records.size()));
    json.Integer("recordBytes", static_cast<std::int64_t>(kRawRecordBytes));
    json.EndObject();
  };
  if ((job.RawFlags & kRawA) != 0) raw("RawA", job.RawA);
  if ((job.RawFlags & kRawB) != 0) raw("RawB", job.RawB);
  // X and Y are summarised with the plain float rule, so only non-finite values count as bad,
  // unlike Z.
  if (data(kDataX)) WriteSummary(json, "X", SummariseValues(job.X), true);
  if (data(kDataY)) WriteSummary(json, "Y", SummariseValues(job.Y), true);
  if (data(kDataLine)) {
    // The distances and tolerances of the lines are copied into two float arrays so that each can
    // be summarised on its own.
    std::vector<float> distance;
    std::vector<float> tolerance;
    for (const LineResult& line : job.LineData) {
      distance.push_back(line.Distance);
      tolerance.push_back(line.Tolerance);
    }
    WriteSummary(json, "LineDistance", SummariseValues(distance), true);
    WriteSummary(json, "LineTolerance", SummariseValues(tolerance), true);
  }
  json.EndObject();
}

}  // namespace

ArraySummary SummariseHeights(std::span<const float> z) {
  // Heights are bad when not finite or when IsBadZ marks them.
  return Summarise(z, [](float v) { return !std::isfinite(v) || IsBadZ(v); });
}

ArraySummary SummariseValues(std::span<const float> values) {
  return Summarise(values, [](float v) { return !std::isfinite(v); });
}

ArraySummary SummariseValues(std::span<const std::uint8_t> values) {
  // Byte and 16-bit values are never counted as bad, so bad is always 0 for them.
  return Summarise(values, [](std::uint8_t) { return false; });
}

ArraySummary SummariseValues(std::span<const std::uint16_t> values) {
  return Summarise(values, [](std::uint16_t) { return false; });
}

std::string JobInfoJson(const TJob& job, std::string_view fileLabel) {
  detail::JsonWriter json;
  json.BeginObject();
  // The label is written exactly as given; this function does not read the job's FileName.
  json.String("file", fileLabel);
  json.BeginObject("version");
  json.Integer("index", job.VersionIndex);
  json.String("text", job.Version);
  json.EndObject();
  WriteHeader(json, job);
  WriteGrid(json, job);
  WriteArrays(json, job);
  json.EndObject();
  return json.Text();
}

}  // namespace jobfile
