// The world model: the one truth that every emulated device of the station
// works against. It holds the part on the stage, the stage's three axes and
// the probe (its head with lenses and EEPROMs, and its measurement
// physics), all in station time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "station/part_model.h"
#include "station/probe_head.h"
#include "station/probe_model.h"
#include "station/sim_clock.h"
#include "station/stage_axis.h"

namespace station {

struct WorldSettings {
  double pulsesPerMm = 1000.0;  // encoder resolution of every axis
  // Where the probe head's memory is kept; empty: in memory only.
  std::string stateFile;
  bool doublePeak = false;  // the controller offers double-peak analysis
  double layerMm = 0.0;     // a transparent layer over the part, 0 for none
  // Every axis starts a commanded move this long after the command.
  int64_t startDelayUs = 0;
};

class World {
 public:
  // Starts with the demo part, the stage at (0, 0, 0) and the probe head
  // read from the state file (or the demo head when there is none or it is
  // damaged: StateFileProblem() says so). The clock must outlive the world.
  // std::invalid_argument for a resolution not above 0.
  explicit World(SimClock& clock, WorldSettings settings = {});
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  SimClock& Clock() const { return clock_; }

  // The part. Null puts the demo part back.
  const PartModel& Part() const { return *part_; }
  void SetPart(std::shared_ptr<const PartModel> part);
  // The part's height at a stage position; nothing over a hole.
  std::optional<double> TrueHeightAt(double xMm, double yMm) const { return part_->HeightAtMm(xMm, yMm); }

  // The stage. Moves take station time: on a stepped clock, advance it
  // (Clock().AdvanceUs) to let them happen.
  StageAxis& X() { return x_; }
  StageAxis& Y() { return y_; }
  StageAxis& Z() { return z_; }
  const StageAxis& X() const { return x_; }
  const StageAxis& Y() const { return y_; }
  const StageAxis& Z() const { return z_; }

  // The probe head: lenses, active lens, EEPROMs and power, as the
  // controller's commands leave them.
  ProbeHead& Head() { return head_; }
  const ProbeHead& Head() const { return head_; }
  ProbeModel& Probe() { return probe_; }

  // The noiseless distance the probe sees with the stage where it is (or
  // was) at timeUs: upper end of the active lens's range - height + Z.
  // Nothing over a hole. Whether it lies in the working range is the
  // caller's question.
  std::optional<double> ProbeDistanceAt(int64_t timeUs) const;
  // The sigma of the measurement noise over (x, y) with the present lens
  // and power (see probe_model.h).
  double ExpectedSigma(double xMm, double yMm) const;
  // One exposure with the stage where it is (or was) at timeUs; draws noise.
  ProbeSample MeasureAt(int64_t timeUs);

  // Writes the head's memory to the state file after a change. False when
  // it could not be kept: StateFileProblem() says why, and the change holds
  // in memory until the station stops.
  bool SaveHead();
  const std::string& StateFile() const { return settings_.stateFile; }
  bool DoublePeakOffered() const { return settings_.doublePeak; }
  // The transparent layer over the part: its top is this much nearer the
  // probe than the part's surface beneath. 0: no layer.
  double LayerMm() const { return settings_.layerMm; }
  // Empty while the state file has served well.
  const std::string& StateFileProblem() const { return stateProblem_; }

 private:
  static AxisSettings AxisDefaults(double minMm, double maxMm, const WorldSettings& settings);

  SimClock& clock_;
  WorldSettings settings_;
  std::shared_ptr<const PartModel> part_;
  StageAxis x_;
  StageAxis y_;
  StageAxis z_;
  ProbeHead head_;
  ProbeModel probe_;
  std::string stateProblem_;
};

}  // namespace station
