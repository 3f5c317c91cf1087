#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>

#include "jobfile/job.h"
#include "jobfile/result.h"
#include "viewer/z_holder.h"
#include "viewer_ui/analysis_mode.h"
#include "viewer_ui/value_format.h"

namespace viewer_ui {

// A job read and its holder built away from the main thread (at start-up,
// while Qt and the window come up). `Holder` is null when the read failed.
struct TPreparedJob {
  jobfile::Result<jobfile::TJob> Loaded;
  std::unique_ptr<viewer::TZHolder> Holder;
};

// Reads the file and builds a holder on it the way the factory would; safe
// on any thread (touches nothing shared).
TPreparedJob PrepareJob(const std::filesystem::path& path);

// The one owner of the viewer's document: the job, the main height-map
// holder attached to it, the analysis mode and the display units. Windows
// listen to its signals and never change the job behind its back.
class TViewerFactory : public QObject {
  Q_OBJECT

 public:
  explicit TViewerFactory(QObject* parent = nullptr);

  jobfile::TJob& Job() { return job_; }
  const jobfile::TJob& Job() const { return job_; }
  viewer::TZHolder& Holder() { return holder_; }
  AnalysisMode Mode() const { return mode_; }
  const DisplayUnits& Units() const { return units_; }

  // Reads the file first and only then replaces the current job, so a file
  // that fails to load leaves the job that was open (and its undo copy)
  // untouched. Emits JobCleared and JobLoaded on success. `onStep` is called
  // while the file is read and the holder built.
  jobfile::Status Open(const std::filesystem::path& path, const std::function<void()>& onStep = {});
  // The same for a file that was read already (at start-up, on a worker
  // thread, while the window was being made).
  jobfile::Status Adopt(jobfile::Result<jobfile::TJob> loaded, const std::function<void()>& onStep = {});
  // The same for a job whose holder was built already: the window gets the
  // very holder Adopt would have built, without building it again.
  jobfile::Status Adopt(TPreparedJob prepared, const std::function<void()>& onStep = {});
  // Drops the job and its undo copy; mode None. Emits JobCleared.
  void Clear();
  // A profile cut from the area is analysed (Profile) and left again
  // (Area) without a new job. Only an area job switches.
  void SwitchAnalysis(AnalysisMode mode);
  // Recomputes everything derived from the heights after a filter or undo
  // and tells the views.
  void RebuildHolder();

 signals:
  void JobLoaded();
  void JobCleared();
  void HolderRebuilt();

 private:
  void AttachHolder();

  jobfile::TJob job_;
  viewer::TZHolder holder_;
  AnalysisMode mode_ = AnalysisMode::None;
  DisplayUnits units_;
};

}  // namespace viewer_ui
