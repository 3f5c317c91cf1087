#include "viewer_ui/viewer_factory.h"

#include <utility>

#include "jobfile/job_io.h"

namespace viewer_ui {

TViewerFactory::TViewerFactory(QObject* parent) : QObject(parent) { job_.Clear(); }

jobfile::Status TViewerFactory::Open(const std::filesystem::path& path,
                                     const std::function<void()>& onStep) {
  jobfile::LoadOptions options = jobfile::ViewerLoadOptions();
  if (onStep) options.onProgress = [&onStep](int) { onStep(); };
  return Adopt(jobfile::LoadJobFile(path, options), onStep);
}

jobfile::Status TViewerFactory::Adopt(jobfile::Result<jobfile::TJob> loaded, const std::function<void()>& onStep) {
  if (!loaded) return loaded.error();

  Clear();
  job_ = std::move(loaded).value();
  mode_ = AnalysisModeOf(job_);
  units_ = UnitsFor(job_.Units);
  holder_.OnProgressStep = onStep;
  AttachHolder();
  holder_.OnProgressStep = nullptr;
  emit JobLoaded();
  return {};
}

jobfile::Status TViewerFactory::Adopt(TPreparedJob prepared, const std::function<void()>& onStep) {
  if (!prepared.Loaded || !prepared.Holder) return Adopt(std::move(prepared.Loaded), onStep);

  Clear();
  job_ = std::move(prepared.Loaded).value();
  mode_ = AnalysisModeOf(job_);
  units_ = UnitsFor(job_.Units);
  holder_.TakeBuilt(*prepared.Holder, job_);
  emit JobLoaded();
  return {};
}

TPreparedJob PrepareJob(const std::filesystem::path& path) {
  TPreparedJob prepared{jobfile::LoadJobFile(path), nullptr};
  if (!prepared.Loaded) return prepared;
  jobfile::TJob& job = prepared.Loaded.value();
  auto holder = std::make_unique<viewer::TZHolder>();
  // As AttachHolder does: a job with no analysis is attached as an area.
  holder->AttachJob(job, AnalysisModeOf(job) == AnalysisMode::Profile);
  prepared.Holder = std::move(holder);
  return prepared;
}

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
