#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "jobfile/job.h"
#include "viewer/color_map.h"
#include "viewer/levels.h"
#include "viewer/pixel_buffer.h"
#include "viewer/plane_moments.h"

namespace viewer {

inline constexpr int kHistogramBins = 8070;
inline constexpr int kSnrBins = 256;

// Pixel colours of the map.
inline constexpr std::uint32_t kBadPointColor = 0xFF80FFu;  // red 255, green 128, blue 255
inline constexpr std::uint32_t kContourColor = 0x00FFFFu;   // green 255, blue 255

// Build directions.
inline constexpr int kAlongX = 0;
inline constexpr int kAlongY = 1;
inline constexpr int kFree = 2;

// Transformations.
enum class FlipKind { Horizontal = 0, Vertical = 1 };
enum class RotateKind { Quarter = 0, Half = 1, ThreeQuarters = 2 };

// The per-point arrays a holder works on. The main holder points at the
// job's own arrays, so that transformed data is what the job saves; profile
// and area holders point at arrays of their own.
struct THolderArrays {
  std::vector<float> X;  // by column
  std::vector<float> Y;  // by line
  std::vector<float> Z;  // mm, jobfile::kBadZ for a bad point
  std::vector<std::uint8_t> Snr;
  std::vector<std::uint16_t> Total;
  std::vector<jobfile::RawRecord> RawA;
  std::vector<jobfile::RawRecord> RawB;
  std::vector<jobfile::LineResult> LineData;
};

// One height map as the viewer analyses and draws it: geometry, statistics,
// histograms, colours and a one-pixel-per-point image, height levels, flips,
// rotations and a one-step undo of the heights and geometry.
//
// Not thread-safe; the passes over the points may use worker threads
// internally (see parallel_for.h) and give the same results with any number.
class TZHolder {
 public:
  TZHolder();  // owns empty arrays
  TZHolder(const TZHolder&) = delete;
  TZHolder& operator=(const TZHolder&) = delete;

  // Shares the job's arrays and takes its settings, the way the viewer fills
  // its main holder after a load, then builds along X. The heights are
  // multiplied by ZFactor here, once (bad points stay bad). X and Y values the
  // job does not store are derived into arrays the holder owns.
  // `asProfile`: the job is analysed as one line (origin 0, 0).
  void AttachJob(jobfile::TJob& job, bool asProfile);
  // Takes over a holder that was attached to a job and built elsewhere (on a
  // worker thread, while the program starts), after that job was moved into
  // `job`: this holder then points at `job`'s arrays and holds what `built`
  // derived, exactly as if AttachJob had run here on `job`. The colouring
  // options and levels of this holder stay; when they differ from `built`'s
  // the colours are recomputed. Drops the undo copy; `built` is left empty.
  void TakeBuilt(TZHolder& built, jobfile::TJob& job);
  // Writes the geometry back into the attached job (steps, counts, lengths,
  // origin); the arrays are the job's already. Fired as OnChange by default.
  void HandBack();

  // --- arrays ---------------------------------------------------------------
  // Write access to the arrays drops the plane's sums gathered by the last
  // statistics pass (see PlaneMoments): read through a const holder, or
  // std::as_const, where nothing is written.
  bool OwnsData() const { return job_ == nullptr; }
  // Only for a holder that owns its data.
  THolderArrays& Own() {
    moments_.reset();
    return own_;
  }
  std::vector<float>& X() {
    moments_.reset();
    return *x_;
  }
  std::vector<float>& Y() {
    moments_.reset();
    return *y_;
  }
  std::vector<float>& Z() {
    moments_.reset();
    return *z_;
  }
  std::vector<std::uint8_t>& Snr() { return *snr_; }
  std::vector<std::uint16_t>& Total() { return *total_; }
  const std::vector<float>& X() const { return *x_; }
  const std::vector<float>& Y() const { return *y_; }
  const std::vector<float>& Z() const { return *z_; }
  const std::vector<std::uint8_t>& Snr() const { return *snr_; }
  const std::vector<std::uint16_t>& Total() const { return *total_; }
  const std::vector<jobfile::RawRecord>& RawA() const { return *rawA_; }
  const std::vector<jobfile::RawRecord>& RawB() const { return *rawB_; }
  const std::vector<jobfile::LineResult>& LineData() const { return *lineData_; }

  // --- derived data ---------------------------------------------------------
  // Recomputes everything derived from the heights (see the field comments).
  void Build(int direction);
  // The last two steps of Build, also run alone after a change of the
  // colouring. UpdateColors colours every point straight into the image (and
  // collects the level points); UpdateBitmap then only brings the image in
  // line with the grid: nothing to do after UpdateColors, an opaque black
  // image when the map has no colours.
  void UpdateColors();
  void UpdateBitmap();
  // The one-pixel-per-point image, line PointsY - 1 at the top: what every
  // view of the map draws. A horizontal flip only marks the image as
  // mirrored; the first read after it reverses the rows (so two flips in a
  // row, or a flip followed by recolouring, never move the image at all).
  const TPixelBuffer& Bitmap() const;
  void SetInvertColor(bool value);
  void SetViewMode(std::uint8_t value);
  void SetColorMap(viewer::ColorMap value);
  void BeginUpdate() { ++UpdateLock; }
  void EndUpdate() {
    if (UpdateLock > 0) --UpdateLock;
  }
  // Sets the cut levels from the histogram control's marks (negative = unset).
  void SetCutMarks(float lowerMark, float upperMark);
  // Largest and smallest good height of a one-line holder between two
  // abscissae; 0 and 0 without a good point there.
  struct MinMax {
    float Max = 0;
    float Min = 0;
  };
  MinMax RangeMinMax(float fromX, float toX) const;

  // --- transformations and undo ----------------------------------------------
  // Flips and rotations move every per-point array and the image.
  // They take no undo copy of their own but carry a saved one along (flipped
  // or rotated the same way, geometry included), so that Undo after a
  // transformation gives the transformed map as it was when saved.
  void Flip(FlipKind kind);
  void Rotate(RotateKind kind);
  // Copies the geometry and the X, Y and Z values, replacing an earlier copy.
  void SaveUndo();
  void DropUndo();
  bool HasUndo() const { return undo_.Valid; }
  // False, changing nothing, without a complete undo copy. Otherwise restores
  // the geometry and the X, Y, Z values, drops the copy and fires OnChange;
  // the caller then rebuilds.
  bool Undo();

  // --- fields (units: mm) ----------------------------------------------------
  float AspectX = 1;
  float AspectY = 1;
  std::uint8_t AverageSnr = 0;
  // Accumulated in double: a float sum loses whole units of the mean on
  // large maps. Stored as float.
  float AverageZ = 0;
  std::int32_t BadPoints = 0;
  std::uint8_t DataFlags = 0;
  float StepX = 0;
  float ProfileStep = 0;
  float StepY = 0;
  float DistanceMax = 0;
  float DistanceMin = 0;
  std::int32_t GoodPoints = 0;
  float WidthY = 0;
  std::array<std::int32_t, kHistogramBins> ZHistogram{};
  float BinWidth = 0;
  float UpperCut = -1;
  float LowerCut = -1;
  // Share of good points in the bins below each bin.
  std::array<float, kHistogramBins> Cumulative{};
  TLevelList Levels;
  float MinZ = 0;
  float MaxZ = 0;
  float RangeZ = 1;
  std::int32_t MaxIndex = 0;
  std::int32_t MinIndex = 0;
  std::int32_t Points = 0;
  std::int32_t PointsX = 0;
  std::int32_t PointsY = 0;
  float RadiusFactor = 1;
  std::uint8_t ScanTableKind = 0;
  std::uint8_t RawFlags = 0;
  std::array<std::int32_t, kSnrBins> SnrHistogram{};
  std::uint8_t Units = 0;
  std::int32_t UpdateLock = 0;
  bool CutLevels = false;
  bool InvertColor = false;
  std::uint8_t ViewMode = 0;  // 0 standard, 1 topographic
  // Qualified: the field shares its type's name.
  viewer::ColorMap ColorMap = viewer::ColorMap::Shading;
  float LengthX = 0;
  float StartX = 0;
  float StartY = 0;
  float ZFactor = 1;
  // The colour of every point, a view of the image: colouring writes the
  // image directly, so the map's colours take one array and one pass, not
  // two. Reading it leaves a pending mirror pending.
  TPointColors Colors{image_, imageMirrored_};

  std::function<void(TZHolder&)> OnChange;
  // Stepped while building (statistics, histograms, colours, bitmap).
  std::function<void()> OnProgressStep;

  // Bin of a good height: nearest((z - MinZ) / BinWidth), within the table.
  int BinOf(float z) const;

  // Steps of Build, public so that they can be timed alone: the statistics
  // pass, then the histograms (BinWidth must be set) and the cumulative table.
  void ComputeStatistics();
  void ComputeHistograms();
  void ComputeCumulative();

  // The least-squares plane's sums, gathered by the last statistics pass,
  // while they still describe the map: null once the heights, X or Y may
  // have changed since (write access to an array, a flip, a rotation, an
  // undo), once the arrays or the grid's size are others, and when the map
  // had no good height or no complete grid.
  const TPlaneMoments* PlaneMoments() const;

 private:
  // Heights, SNR, totals, raw signals and line data are always the job's.
  void PointAtJobArrays(jobfile::TJob& job);
  void Step() {
    if (OnProgressStep) OnProgressStep();
  }
  void FireChange() {
    if (OnChange) OnChange(*this);
  }

  struct UndoCopy {
    bool Valid = false;
    float AspectX = 1, AspectY = 1, StepX = 0, StepY = 0;
    std::int32_t PointsX = 0, PointsY = 0;
    float LengthX = 0, WidthY = 0, StartX = 0, StartY = 0;
    std::vector<float> X, Y, Z;
  };

  // Read through Bitmap(), which carries out a pending mirror.
  mutable TPixelBuffer image_;
  mutable bool imageMirrored_ = false;  // the image's rows are stored reversed
  THolderArrays own_;
  jobfile::TJob* job_ = nullptr;
  std::vector<float>* x_;
  std::vector<float>* y_;
  std::vector<float>* z_;
  std::vector<std::uint8_t>* snr_;
  std::vector<std::uint16_t>* total_;
  std::vector<jobfile::RawRecord>* rawA_;
  std::vector<jobfile::RawRecord>* rawB_;
  std::vector<jobfile::LineResult>* lineData_;
  UndoCopy undo_;

  // The arrays and grid the plane's sums were gathered on.
  struct MomentsSource {
    const float* X = nullptr;
    const float* Y = nullptr;
    const float* Z = nullptr;
    std::size_t XSize = 0, YSize = 0, ZSize = 0;
    std::int32_t PointsX = 0, PointsY = 0;
    bool operator==(const MomentsSource&) const = default;
  };
  MomentsSource MomentsSourceNow() const {
    return {x_->data(), y_->data(), z_->data(), x_->size(), y_->size(), z_->size(), PointsX, PointsY};
  }
  std::optional<TPlaneMoments> moments_;
  MomentsSource momentsSource_;
};

}  // namespace viewer
