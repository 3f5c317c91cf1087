/*
 * Loads a job file into the viewer and keeps the current job, its analysis mode, its display units
 * and the z holder in step with each other. Open loads with the viewer's load options and hands
 * the result to Adopt. PrepareJob loads a job and attaches a holder without touching any factory,
 * and the TPreparedJob overload of Adopt takes that holder over instead of attaching again. Each
 * successful adoption runs Clear first, so listeners see JobCleared and then JobLoaded. Running
 * out of memory while loading becomes an OutOfMemory error instead of an exception.
 */
#include "viewer_ui/viewer_factory.h"

#include <new>
#include <utility>

#include "jobfile/job_io.h"

namespace viewer_ui {
namespace {

// A legal job can hold more points than this machine lets the viewer keep;
// that is a refusal like any other, and the viewer goes on without it.
jobfile::Error NotEnoughMemory(const std::filesystem::path& path) {
  return jobfile::Error{jobfile::ErrorCode::OutOfMemory,
                        "There is not enough memory to open " + path.string() + " and analyse it.", {}, {}};
}

}  // namespace

// The job is cleared directly rather than through Clear, so no JobCleared is emitted during
// construction.
TViewerFactory::TViewerFactory(QObject* parent) : QObject(parent) { job_.Clear(); }

jobfile::Status TViewerFactory::Open(const std::filesystem::path& path,
                                     const std::function<void()>& onStep) {
  jobfile::LoadOptions options = jobfile::ViewerLoadOptions();
  // Each progress report becomes one onStep call, whatever its number; without an onStep no
  // progress callback is set at all.
  if (onStep) options.onProgress = [&onStep](int) { onStep(); };
  try {
    return Adopt(jobfile::LoadJobFile(path, options), onStep);
  } catch (const std::bad_alloc&) {
    // The previous job, or a partly adopted one, is dropped, so the viewer is left empty rather
    // than half loaded.
    Clear();
    return NotEnoughMemory(path);
  }
}

jobfile::Status TViewerFactory::Adopt(jobfile::Result<jobfile::TJob> loaded, const std::function<void()>& onStep) {
  // A failed load leaves the current job, mode and holder untouched and emits nothing.
  if (!loaded) return loaded.error();

  Clear();
  job_ = std::move(loaded).value();
  mode_ = AnalysisModeOf(job_);
  units_ = UnitsFor(job_.Units);
  // The callback is set only while the holder attaches, so later holder work does not report
  // through this call's onStep.
  holder_.OnProgressStep = onStep;
  AttachHolder();
  holder_.OnProgressStep = nullptr;
  emit JobLoaded();
  return {};
}

jobfile::Status TViewerFactory::Adopt(TPreparedJob prepared, const std::function<void()>& onStep) {
  if (!prepared.Loaded || !prepared.Holder) {
    // The path is read before the move; after a failed load it is empty.
    const std::filesystem::path path = prepared.Loaded ? prepared.Loaded->FileName : std::string();
    try {
      return Adopt(std::move(prepared.Loaded), onStep);
    } catch (const std::bad_alloc&) {
      Clear();
      return NotEnoughMemory(path);
    }
  }

  Clear();
  job_ = std::move(prepared.Loaded).value();
  mode_ = AnalysisModeOf(job_);
  units_ = UnitsFor(job_.Units);
  // PrepareJob attached this holder using the same Profile test that gives mode_, so it is taken
  // over without attaching again.
  holder_.TakeBuilt(*prepared.Holder, job_);
  emit JobLoaded();
  return {};
}

TPreparedJob PrepareJob(const std::filesystem::path& path) {
  try {
    TPreparedJob prepared{jobfile::LoadJobFile(path), nullptr};
    if (!prepared.Loaded) return prepared;
    jobfile::TJob& job = prepared.Loaded.value();
    auto holder = std::make_unique<viewer::TZHolder>();
    // As AttachHolder does: a job with no analysis is attached as an area.
    holder->AttachJob(job, AnalysisModeOf(job) == AnalysisMode::Profile);
    prepared.Holder = std::move(holder);
    return prepared;
  } catch (const std::bad_alloc&) {
    return TPreparedJob{NotEnoughMemory(path), nullptr};
  }
}

// Undo and levels are dropped before the job they belong to is cleared.
void TViewerFactory::Clear() {
  holder_.DropUndo();
  holder_.Levels.Items.clear();
  job_.Clear();
  // The holder must not keep pointing at arrays of a job that is gone.
  holder_.AttachJob(job_, false);
  mode_ = AnalysisMode::None;
  units_ = UnitsFor(job_.Units);
  emit JobCleared();
}

void TViewerFactory::SwitchAnalysis(AnalysisMode mode) {
  // Only a job that is itself an area analysis may switch, and never to None; only mode_ changes,
  // and the holder is not re-attached here.
  if (AnalysisModeOf(job_) != AnalysisMode::Area || mode == AnalysisMode::None) return;
  mode_ = mode;
}

void TViewerFactory::RebuildHolder() {
  if (mode_ == AnalysisMode::None) return;
  holder_.Build(viewer::kAlongX);
  emit HolderRebuilt();
}

void TViewerFactory::AttachHolder() {
  if (mode_ == AnalysisMode::None) {
    holder_.AttachJob(job_, false);
    return;
  }
  holder_.AttachJob(job_, mode_ == AnalysisMode::Profile);
}

}  // namespace viewer_ui
