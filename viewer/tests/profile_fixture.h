#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "viewer/profile_constructions.h"
#include "viewer/profile_objects.h"
#include "viewer/profile_panel.h"
#include "viewer/z_holder.h"

namespace viewer::test {

// A built one-line holder along X: abscissae 0, step, 2 step ..., every Y
// kAcrossY (the coordinate a point off the samples must keep), SNR 10 + i,
// total 1000 + i.
inline constexpr float kAcrossY = 3.0f;

inline std::unique_ptr<TZHolder> MakeProfileHolder(const std::vector<float>& z, float step = 0.5f) {
  auto holder = std::make_unique<TZHolder>();
  THolderArrays& own = holder->Own();
  own.Z = z;
  for (std::size_t i = 0; i < z.size(); ++i) {
    own.X.push_back(step * static_cast<float>(i));
    own.Snr.push_back(static_cast<std::uint8_t>(10 + i));
    own.Total.push_back(static_cast<std::uint16_t>(1000 + i));
  }
  own.Y.assign(z.size(), kAcrossY);
  holder->PointsX = static_cast<std::int32_t>(z.size());
  holder->PointsY = 1;
  holder->StepX = step;
  holder->LengthX = step * static_cast<float>(z.size() - 1);
  holder->Build(kAlongX);
  return holder;
}

// A profile of `count` points whose height is f(abscissa).
template <typename F>
std::unique_ptr<TZHolder> SampledProfile(int count, float step, F f) {
  std::vector<float> z;
  for (int i = 0; i < count; ++i) z.push_back(static_cast<float>(f(step * static_cast<float>(i))));
  return MakeProfileHolder(z, step);
}

// A line object of the given slope and offset whose fit points lie on it at
// `abscissae`, added to the panel's list.
inline TProfileLineObject& AddLine(TProfileMarks& marks, double slope, double offset,
                                   const std::vector<double>& abscissae) {
  auto line = std::make_unique<TProfileLineObject>();
  line->Name = ObjectLetter(marks.Objects().Count());
  line->Slope = slope;
  line->Offset = offset;
  line->Angle = std::atan(slope) * 180 / std::numbers::pi;
  if (line->Angle < 0) line->Angle += 180;
  for (const double x : abscissae) {
    TPointEx p;
    p.Abscissa = static_cast<float>(x);
    p.X = static_cast<float>(x);
    p.Y = kAcrossY;
    p.Z = static_cast<float>(slope * x + offset);
    line->FitPoints.push_back(p);
  }
  return static_cast<TProfileLineObject&>(*marks.Objects().AddObject(std::move(line)).Object);
}

}  // namespace viewer::test
