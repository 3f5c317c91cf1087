/*
 * Builds the simulated world: one part model, three clock-driven axes and a probe head whose state
 * is loaded from, and saved to, an optional file. Distances and measurements read each axis
 * position at the given time and ask the part for the height there.
 */
#include "station/world.h"

#include <utility>

#include "station/demo_part.h"
#include "station/probe_state_file.h"

namespace station {

World::World(SimClock& clock, WorldSettings settings)
    : clock_(clock),
      settings_(std::move(settings)),
      part_(std::make_shared<DemoPart>()),
      x_(clock, AxisDefaults(-10.0, 210.0, settings_)),
      y_(clock, AxisDefaults(-10.0, 160.0, settings_)),
      z_(clock, AxisDefaults(-10.0, 50.0, settings_)) {
  // A load problem is kept in stateProblem_ rather than thrown; an empty file name skips loading.
  if (!settings_.stateFile.empty()) stateProblem_ = LoadProbeState(settings_.stateFile, head_);
}

void World::SetPart(std::shared_ptr<const PartModel> part) {
  // A null part falls back to a fresh DemoPart, so part_ is never null after construction or
  // SetPart.
  part_ = part ? std::move(part) : std::make_shared<DemoPart>();
}

std::optional<double> World::ProbeDistanceAt(int64_t timeUs) const {
  const auto height = part_->HeightAtMm(x_.PositionAtUs(timeUs), y_.PositionAtUs(timeUs));
  if (!height) return std::nullopt;
  // The distance grows with z and shrinks as the surface rises; for example, highMm 5, height 2
  // and z 1 give 4.
  return head_.ActiveRange().highMm - *height + z_.PositionAtUs(timeUs);
}

double World::ExpectedSigma(double xMm, double yMm) const { return ProbeModel::ExpectedSigma(*part_, head_, xMm, yMm); }

ProbeSample World::MeasureAt(int64_t timeUs) {
  return probe_.Measure(*part_, head_, x_.PositionAtUs(timeUs), y_.PositionAtUs(timeUs), z_.PositionAtUs(timeUs));
}

bool World::SaveHead() {
  if (settings_.stateFile.empty()) return true;
  stateProblem_ = SaveProbeState(settings_.stateFile, head_);
  return stateProblem_.empty();
}

AxisSettings World::AxisDefaults(double minMm, double maxMm, const WorldSettings& settings) {
  AxisSettings axis;
  axis.minMm = minMm;
  axis.maxMm = maxMm;
  axis.pulsesPerMm = settings.pulsesPerMm;
  axis.startDelayUs = settings.startDelayUs;
  return axis;
}

}  // namespace station
