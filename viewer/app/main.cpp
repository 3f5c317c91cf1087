// The viewer: analysis of job files. With --batch it opens a job without a
// window on screen, renders the analysis to a picture or exports it to a
// file and exits, for scripts and the README's main command.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <future>
#include <cstring>

#include "cli/program_guard.h"
#include "jobfile/result.h"
#include "viewer/color_map.h"
#include "viewer_output/export.h"
#include "viewer_output/file_name_masks.h"
#include "viewer_render/file_names.h"
#include "viewer_render/picture_file.h"
#include "viewer_render/picture_size.h"

#include "export_request.h"
#include "fit_request.h"
#include "profile_request.h"
#include "start_platform.h"
#include "viewer_ui/main_window.h"
#include "viewer_ui/operator_dialogs.h"
#include "viewer_ui/viewer_factory.h"
#include "viewer_ui/working_folder.h"

namespace {

// In batch mode every message goes to stderr and nothing is asked.
class BatchDialogs final : public viewer_ui::OperatorDialogs {
 public:
  // Information is only printed.
  void Information(const QString& text) override { Print(text); }
  // An error is printed and also recorded in failed.
  void Error(const QString& text) override {
    Print(text);
    failed = true;
  }
  // Nobody is there to agree to going on.
  bool WarningYesNo(const QString& text) override {
    // Returning false declines every step that asks whether to go on, so a batch run never waits
    // for an answer.
    Print(text);
    return false;
  }
  // No file can be chosen, so both choosers answer as if cancelled.
  std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
  std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
  bool failed = false;

 private:
  // Each message is one line with the "viewer: " prefix, in the local 8-bit encoding.
  static void Print(const QString& text) {
    std::fprintf(stderr, "viewer: %s\n", text.toLocal8Bit().constData());
  }
};

// The job file the command line names (the --batch value, else the first
// plain argument), found before Qt parses the line so that reading it can
// start at once. The parser's own answer decides whether it is used.
QString JobArgument(int argc, char** argv) {
  // The scan runs before QApplication exists, so it reads argv bytes directly.
  QString first;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // A --batch given as the last argument has no value, so the result is empty and nothing is
    // preloaded.
    if (std::strcmp(argument, "--batch") == 0) return i + 1 < argc ? viewer_render::FileNameFromBytes(argv[i + 1]) : QString();
    // The "--batch=JOB" form: the eight characters of "--batch=" are skipped to reach the name.
    if (std::strncmp(argument, "--batch=", 8) == 0) return viewer_render::FileNameFromBytes(argument + 8);
    // These options take a value, which is skipped so that it is not taken for the job. For
    // example, "--render out.png a.job" names a.job.
    if (std::strcmp(argument, "--render") == 0 || std::strcmp(argument, "--size") == 0 ||
        std::strcmp(argument, "--colormap") == 0 || std::strcmp(argument, "--profile") == 0 ||
        std::strcmp(argument, "--out") == 0 || std::strcmp(argument, "--interpolation") == 0 ||
        std::strcmp(argument, "--bad-sample") == 0 || std::strcmp(argument, "--export") == 0 ||
        std::strcmp(argument, "--fit") == 0 || std::strcmp(argument, "--cutoff") == 0) {
      ++i;
      continue;
    }
    // Any other option is skipped alone.
    if (argument[0] == '-') continue;
    // Only the first plain argument is kept. A --batch found later still wins, because that branch
    // returns at once.
    if (first.isEmpty()) first = viewer_render::FileNameFromBytes(argument);
  }
  return first;
}

using Preloaded = std::future<viewer_ui::TPreparedJob>;

// Hands over the background load only when it was started for the file now wanted. Otherwise the
// future is empty, valid() is false, and the caller loads the job itself. Moving out leaves
// preloaded empty, so the load can be taken only once.
Preloaded Take(Preloaded& preloaded, const QString& preloadedName, const QString& wanted) {
  return preloadedName == wanted ? std::move(preloaded) : Preloaded{};
}

// What a batch run draws, checked before the job is read.
struct PictureRequest {
  QString file;
  QSize size;
  viewer::ColorMap map = viewer::ColorMap::Shading;
};

// Exit code 2 and the reason for a request that cannot be drawn.
std::optional<PictureRequest> CheckRequest(const QString& file, const QString& sizeText, const QString& mapText) {
  // An empty render file means --batch was given with none of its runs. The caller then exits with
  // 2.
  if (file.isEmpty()) {
    std::fprintf(stderr, "viewer: --batch needs --render OUT.png, --profile LINE with --out FILE, --fit KIND FIRST-LAST, or --export FORMAT OUT\n");
    return std::nullopt;
  }
  PictureRequest request;
  request.file = file;
  // The size text defaults to "1200x900" through the --size option.
  const std::optional<QSize> size = viewer_render::PictureSizeFromText(sizeText);
  if (!size) {
    std::fprintf(stderr, "viewer: --size must be WIDTHxHEIGHT in pixels, width %d to %d and height %d to %d, not \"%s\"\n",
                 viewer_render::kMinPictureWidth, viewer_render::kMaxPictureSide, viewer_render::kMinPictureHeight,
                 viewer_render::kMaxPictureSide, sizeText.toLocal8Bit().constData());
    return std::nullopt;
  }
  request.size = *size;
  const std::optional<viewer::ColorMap> map = viewer::ColorMapFromName(mapText.toStdString());
  if (!map) {
    std::fprintf(stderr, "viewer: --colormap must be shading, grey or viridis, not \"%s\"\n",
                 mapText.toLocal8Bit().constData());
    return std::nullopt;
  }
  request.map = *map;
  return request;
}

// The picture replaces an existing file only once it is whole.
bool WritePicture(const QImage& picture, const QString& file) {
  // A failed write prints the reason and returns false, which RunBatch turns into exit code 3.
  const jobfile::Status written = viewer_render::WritePng(picture, viewer_render::PathFromFileName(file));
  if (!written) {
    std::fprintf(stderr, "viewer: %s\n", written.error().message.c_str());
    return false;
  }
  return true;
}

// The command line as the system gave it: every file name survives (see
// file_names.h), where QApplication::arguments() would lose some.
QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  // argv[0] is kept as well, because the parser takes the first entry as the program name.
  for (int i = 0; i < argc; ++i) arguments << viewer_render::FileNameFromBytes(argv[i]);
  return arguments;
}

// The main window without a screen: a batch run opens and analyses the job
// exactly as the window would.
struct BatchWindow {
  // The members are constructed in the order declared, so dialogs and factory exist before window
  // takes references to them. They are destroyed after window.
  BatchDialogs dialogs;
  viewer_ui::TViewerFactory factory;
  viewer_ui::TMainWindow window{factory, dialogs, viewer_ui::WorkingFolders::FromSettings()};

  // False, with the message given, when the job cannot be opened.
  bool Open(const QString& jobFile, Preloaded preloaded) {
    // A job that cannot be opened gives exit code 1 in both callers.
    if (window.OpenJob(jobFile, std::move(preloaded))) return true;
    std::fprintf(stderr, "viewer: %s was not opened\n", viewer_render::PathFromFileName(jobFile).c_str());
    return false;
  }
};

// Exit codes: 1 if the job cannot be opened or holds no heights, 3 if the PNG cannot be written,
// and 0 otherwise.
int RunBatch(const QString& jobFile, const PictureRequest& request, Preloaded preloaded) {
  BatchWindow batch;
  if (!batch.Open(jobFile, std::move(preloaded))) return 1;
  // The colour map must be set on the holder before RenderAnalysis draws.
  batch.factory.Holder().SetColorMap(request.map);
  const QImage picture = batch.window.RenderAnalysis(request.size);
  if (picture.isNull()) {
    std::fprintf(stderr, "viewer: %s holds no heights to render\n", viewer_render::PathFromFileName(jobFile).c_str());
    return 1;
  }
  return WritePicture(picture, request.file) ? 0 : 3;
}

// The profile the command line asks for, cut from the job and written.
int RunProfileBatch(const QString& jobFile, const viewer_app::ProfileRequest& request, Preloaded preloaded) {
  // get() waits for the background load started in Run. Without one, the job is prepared here on
  // this thread. No window is made for a profile run.
  viewer_ui::TPreparedJob prepared =
      preloaded.valid() ? preloaded.get() : viewer_ui::PrepareJob(viewer_render::PathFromFileName(jobFile));
  if (!prepared.Loaded) {
    std::fprintf(stderr, "viewer: %s was not opened: %s\n", viewer_render::PathFromFileName(jobFile).c_str(),
                 prepared.Loaded.error().Describe().c_str());
    return 1;
  }
  // The job moved out of the preparation: the holder is pointed at it again.
  viewer::TZHolder map;
  // TakeBuilt must come before anything reads map, because the holder still points at the job as
  // it was in the preparation.
  map.TakeBuilt(*prepared.Holder, prepared.Loaded.value());
  const viewer_app::ProfileRun run = viewer_app::WriteRequestedProfile(request, map, prepared.Loaded.value());
  // Any message is printed, whatever the exit status.
  if (!run.Message.empty()) std::fprintf(stderr, "viewer: %s\n", run.Message.c_str());
  return run.ExitStatus;
}

// The fit over points of a one-line job, or of the profile --profile cuts.
int RunFitBatch(const QString& jobFile, const viewer_app::FitRequest& fit,
                const std::optional<viewer_app::ProfileRequest>& cut, Preloaded preloaded) {
  // The job is loaded as in RunProfileBatch.
  viewer_ui::TPreparedJob prepared =
      preloaded.valid() ? preloaded.get() : viewer_ui::PrepareJob(viewer_render::PathFromFileName(jobFile));
  if (!prepared.Loaded) {
    std::fprintf(stderr, "viewer: %s was not opened: %s\n", viewer_render::PathFromFileName(jobFile).c_str(),
                 prepared.Loaded.error().Describe().c_str());
    return 1;
  }
  viewer::TZHolder map;
  map.TakeBuilt(*prepared.Holder, prepared.Loaded.value());
  viewer_app::FitRun run;
  // With --profile, the fit runs over the cut profile's own holder and direction. A refused cut
  // exits with the cut's own status.
  if (cut) {
    std::variant<viewer::TProfile, viewer_app::ProfileRun> profile = viewer_app::CutRequestedProfile(*cut, map);
    if (const auto* refused = std::get_if<viewer_app::ProfileRun>(&profile)) {
      std::fprintf(stderr, "viewer: %s\n", refused->Message.c_str());
      return refused->ExitStatus;
    }
    const viewer::TProfile& line = std::get<viewer::TProfile>(profile);
    run = viewer_app::RunFit(fit, line.Holder(), line.Direction());
  } else if (map.PointsY != 1) {
    std::fprintf(stderr, "viewer: %s holds %d lines: --profile LINE chooses the profile to fit on\n",
                 viewer_render::PathFromFileName(jobFile).c_str(), static_cast<int>(map.PointsY));
    return 1;
  } else {
    run = viewer_app::RunFit(fit, map, viewer::kAlongX);
  }
  // On a refused fit, the message goes to stderr and Json is empty, so nothing reaches stdout.
  if (!run.Message.empty()) std::fprintf(stderr, "viewer: %s\n", run.Message.c_str());
  std::fputs(run.Json.c_str(), stdout);
  return run.ExitStatus;
}

// Exit codes: 1 if the job cannot be opened, 3 if the export fails, and 0 otherwise.
int RunExport(const QString& jobFile, const viewer_app::ExportRequest& request, Preloaded preloaded) {
  BatchWindow batch;
  if (!batch.Open(jobFile, std::move(preloaded))) return 1;
  const jobfile::TJob& job = batch.factory.Job();
  const viewer::TZHolder& holder = batch.factory.Holder();
  // "%s" was refused before: nobody is there to type the text.
  const std::string file = viewer_output::ApplyFileNameMasks(
      request.File, viewer_output::MaskValuesOf(job, std::chrono::system_clock::now()), nullptr);
  const std::optional<std::string> failure =
      viewer_output::Export({job, &holder.Bitmap(), holder.LengthX}, file, request.Format, request.Options);
  if (failure) {
    std::fprintf(stderr, "viewer: %s\nError occurred while exporting job.\n", failure->c_str());
    return 3;
  }
  return 0;
}

// Gives nullopt for an option not given, so the checks can tell an absent option from an empty
// value.
std::optional<std::string> OptionText(const QCommandLineParser& parser, const QCommandLineOption& option) {
  if (!parser.isSet(option)) return std::nullopt;
  return parser.value(option).toStdString();
}

// The program; main runs it guarded.
int Run(int argc, char** argv) {
  // The platform is chosen when QApplication is made: a batch run and the
  // usage text must not need a display.
  const viewer_app::PlatformChoice platform =
      viewer_app::ChoosePlatform(viewer_app::StartKindOf(argc, argv), viewer_app::CurrentPlatformEnvironment());
  // qputenv must run before QApplication is constructed, because Qt reads QT_QPA_PLATFORM when it
  // starts.
  if (platform.platform) qputenv("QT_QPA_PLATFORM", platform.platform->c_str());
  const QString jobArgument = JobArgument(argc, argv);
  Preloaded preloaded;
  // The job starts loading before QApplication and the parser, so reading it overlaps Qt's
  // start-up.
  if (!jobArgument.isEmpty()) preloaded = viewer_ui::TMainWindow::PreloadJob(jobArgument);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Viewer"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Analysis of measured job files."));
  parser.addHelpOption();
  const QCommandLineOption batch(QStringLiteral("batch"), QStringLiteral("Open JOB without a window and exit."),
                                 QStringLiteral("JOB"));
  const QCommandLineOption render(QStringLiteral("render"),
                                  QStringLiteral("With --batch: write the top view (or the profile) to PNG."),
                                  QStringLiteral("PNG"));
  const QCommandLineOption size(QStringLiteral("size"),
                                QStringLiteral("With --render: the picture's size in pixels (default 1200x900)."),
                                QStringLiteral("WxH"), QStringLiteral("1200x900"));
  const QCommandLineOption colorMap(QStringLiteral("colormap"),
                                    QStringLiteral("With --render: the map's colours, shading (default), grey or viridis."),
                                    QStringLiteral("NAME"), QStringLiteral("shading"));
  const QCommandLineOption profile(
      QStringLiteral("profile"),
      QStringLiteral("With --batch: cut a profile and write it to --out. LINE is x:Y (along X, on the line nearest "
                     "to Y), y:X (along Y, on the column nearest to X), X1,Y1:X2,Y2 (between the grid points "
                     "nearest to two points) or X,Y@ANGLE (from edge to edge through the grid point nearest to "
                     "X,Y at ANGLE degrees, a whole number from 0 to 360, counter-clockwise from X); lengths in mm."),
      QStringLiteral("LINE"));
  const QCommandLineOption out(
      QStringLiteral("out"),
      QStringLiteral("With --profile: the file to write, a profile file (.prf), text for spreadsheets (.csv: a "
                     "header with units, one line per point, an empty Z for a bad height) or a job of one line "
                     "(.job)."),
      QStringLiteral("FILE"));
  const QCommandLineOption interpolation(
      QStringLiteral("interpolation"),
      QStringLiteral("With --profile X1,Y1:X2,Y2: auto (default), x (a sample on every line, between columns) or "
                     "y (a sample on every column, between lines)."),
      QStringLiteral("NAME"));
  const QCommandLineOption badSample(
      QStringLiteral("bad-sample"),
      QStringLiteral("With --profile X1,Y1:X2,Y2: a sample between two grid points is bad when any (default) or "
                     "both of them are bad; with both, one bad point is left out."),
      QStringLiteral("any|both"));
  const QCommandLineOption exportTo(
      QStringLiteral("export"),
      QStringLiteral("With --batch: export the job as FORMAT to the file OUT that follows (masks %d %t %f %p %x %y "
                     "in OUT are replaced). ") +
          QString::fromLatin1(viewer_app::kExportFormatsHelp) + QStringLiteral("."),
      QStringLiteral("FORMAT"));
  const QCommandLineOption columns(
      QStringLiteral("columns"),
      QStringLiteral("With --export text or xls: the columns, a list of header,x,y,z,snr,total,rawa,rawb or none "
                     "(default header,x,y,z,snr)."),
      QStringLiteral("LIST"));
  const QCommandLineOption info(QStringLiteral("info"),
                                QStringLiteral("With --export text or xls: the job's blocks, properties,settings "
                                               "(the default), one of them, or none."),
                                QStringLiteral("LIST"));
  const QCommandLineOption rawBounds(QStringLiteral("raw-bounds"),
                                     QStringLiteral("With --columns rawa or rawb: the words written, 0..2111 "
                                                    "(default 0:2111)."),
                                     QStringLiteral("FIRST:LAST"));
  const QCommandLineOption badText(QStringLiteral("bad-text"),
                                   QStringLiteral("With --export text, xls, import or ubm: the text of a bad "
                                                  "height (default -1E10; empty writes the marker as a number)."),
                                   QStringLiteral("TEXT"));
  const QCommandLineOption materialColor(QStringLiteral("material-color"),
                                         QStringLiteral("With --export vrml: the surface colour (default FFFFFF)."),
                                         QStringLiteral("RRGGBB"));
  const QCommandLineOption fit(
      QStringLiteral("fit"),
      QStringLiteral("With --batch: fit a line, circle or roughness line over the profile points FIRST-LAST (the "
                     "argument after it, indexes from 0) of a one-line job, or of the profile --profile LINE cuts, "
                     "and print the result as JSON with lengths in mm."),
      QStringLiteral("line|circle|roughness"));
  const QCommandLineOption cutoff(
      QStringLiteral("cutoff"),
      QStringLiteral("With --fit roughness: the cut-off of the Gaussian filter before the ISO roughness "
                     "parameters, 0.08, 0.25, 0.8, 2.5 or 8 mm, or none for the parameters about the "
                     "least-squares line (default 0.8; a range too short for it gets them unfiltered, with a note)."),
      QStringLiteral("MM|none"));
  // The order of addOption decides the order of the options in the help text.
  parser.addOption(batch);
  parser.addOption(fit);
  parser.addOption(cutoff);
  parser.addOption(render);
  parser.addOption(size);
  parser.addOption(colorMap);
  parser.addOption(profile);
  parser.addOption(out);
  parser.addOption(interpolation);
  parser.addOption(badSample);
  parser.addOption(exportTo);
  parser.addOption(columns);
  parser.addOption(info);
  parser.addOption(rawBounds);
  parser.addOption(badText);
  parser.addOption(materialColor);
  // The two syntax strings join in the help to "[job [macro]]".
  parser.addPositionalArgument(QStringLiteral("job"), QStringLiteral("A job file to open."), QStringLiteral("[job"));
  parser.addPositionalArgument(QStringLiteral("macro"), QStringLiteral("A macro file to run on it."),
                               QStringLiteral("[macro]]"));
  // Qt's own refusal exits 1; a bad argument is a usage error here.
  const QStringList arguments = ArgumentsOf(argc, argv);
  // parse fails on an unknown option or a missing value. This reports it as a usage error with
  // exit code 2 and the help text, before process could exit with 1.
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "viewer: %s\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
    return 2;
  }
  // process handles --help itself.
  parser.process(application);
  // process() read Qt's copy of the line, which may have lost bytes of a name.
  parser.parse(arguments);
  // --cutoff alone is refused before any branch, with exit code 2.
  if (parser.isSet(cutoff) && !parser.isSet(fit)) {
    std::fprintf(stderr, "viewer: --cutoff goes with --fit roughness\n");
    return 2;
  }
  if (parser.isSet(fit)) {
    if (!parser.isSet(batch)) {
      std::fprintf(stderr, "viewer: --fit needs --batch JOB\n");
      return 2;
    }
    if (parser.isSet(render) || parser.isSet(exportTo)) {
      std::fprintf(stderr, "viewer: --render, --fit and --export are separate runs: give one of them\n");
      return 2;
    }
    // With no positional argument, CheckFitRequest gets nullopt and asks for the range.
    const QStringList rest = parser.positionalArguments();
    if (rest.size() > 1) {
      std::fprintf(stderr, "viewer: --fit takes one range FIRST-LAST, not also \"%s\"\n", qPrintable(rest.at(1)));
      return 2;
    }
    const std::variant<viewer_app::FitRequest, std::string> request = viewer_app::CheckFitRequest(
        parser.value(fit).toStdString(),
        rest.isEmpty() ? std::nullopt : std::optional<std::string>(rest.at(0).toStdString()));
    if (const auto* refusal = std::get_if<std::string>(&request)) {
      std::fprintf(stderr, "viewer: %s\n", refusal->c_str());
      return 2;
    }
    viewer_app::FitRequest fitRequest = std::get<viewer_app::FitRequest>(request);
    // The cut-off is checked together with the request it belongs to.
    if (parser.isSet(cutoff)) {
      if (const std::optional<std::string> refusal =
              viewer_app::CheckFitCutoff(fitRequest, parser.value(cutoff).toStdString())) {
        std::fprintf(stderr, "viewer: %s\n", refusal->c_str());
        return 2;
      }
    }
    std::optional<viewer_app::ProfileRequest> cut;
    // Any profile option asks for a cut. OutFile::Refused makes --out an error, because the fit
    // prints instead of writing a file.
    if (parser.isSet(profile) || parser.isSet(out) || parser.isSet(interpolation) || parser.isSet(badSample)) {
      std::variant<viewer_app::ProfileRequest, std::string> checked = viewer_app::CheckProfileRequest(
          {OptionText(parser, profile), OptionText(parser, out), OptionText(parser, interpolation),
           OptionText(parser, badSample)},
          viewer_app::OutFile::Refused);
      if (const auto* refusal = std::get_if<std::string>(&checked)) {
        std::fprintf(stderr, "viewer: %s\n", refusal->c_str());
        return 2;
      }
      cut = std::get<viewer_app::ProfileRequest>(std::move(checked));
    }
    // Every check above is done before the job is read, so a usage error never waits for the load.
    return RunFitBatch(parser.value(batch), fitRequest, cut,
                       Take(preloaded, jobArgument, parser.value(batch)));
  }
  // The profile branch is reached only without --fit.
  const bool profileAsked = parser.isSet(profile) || parser.isSet(out) || parser.isSet(interpolation) ||
                            parser.isSet(badSample);
  if (profileAsked && !parser.isSet(batch)) {
    std::fprintf(stderr, "viewer: --profile and --out need --batch JOB\n");
    return 2;
  }
  if (profileAsked) {
    if (parser.isSet(render) || parser.isSet(exportTo)) {
      std::fprintf(stderr, "viewer: --render, --profile and --export are separate runs: give one of them\n");
      return 2;
    }
    const std::variant<viewer_app::ProfileRequest, std::string> request = viewer_app::CheckProfileRequest(
        {OptionText(parser, profile), OptionText(parser, out), OptionText(parser, interpolation),
         OptionText(parser, badSample)});
    if (const auto* refusal = std::get_if<std::string>(&request)) {
      std::fprintf(stderr, "viewer: %s\n", refusal->c_str());
      return 2;
    }
    return RunProfileBatch(parser.value(batch), std::get<viewer_app::ProfileRequest>(request),
                           Take(preloaded, jobArgument, parser.value(batch)));
  }
  // The export file OUT is the first positional argument. value(0) gives an empty name when there
  // is none, and CheckExportRequest judges that case.
  if (parser.isSet(batch) && parser.isSet(exportTo)) {
    if (parser.isSet(render)) {
      std::fprintf(stderr, "viewer: --render and --export cannot be given together\n");
      return 2;
    }
    const QStringList rest = parser.positionalArguments();
    if (rest.size() > 1) {
      std::fprintf(stderr, "viewer: --export takes one OUT file, not also \"%s\"\n", qPrintable(rest.at(1)));
      return 2;
    }
    viewer_app::ExportArguments exportArguments;
    exportArguments.Format = parser.value(exportTo).toStdString();
    exportArguments.File = viewer_render::PathFromFileName(rest.value(0)).string();
    exportArguments.Columns = parser.value(columns).toStdString();
    exportArguments.Info = parser.value(info).toStdString();
    exportArguments.RawBounds = parser.value(rawBounds).toStdString();
    // BadTextGiven separates an empty --bad-text, which writes the marker as a number, from no
    // --bad-text at all.
    exportArguments.BadTextGiven = parser.isSet(badText);
    exportArguments.BadText = parser.value(badText).toStdString();
    exportArguments.MaterialColor = parser.value(materialColor).toStdString();
    const auto request = viewer_app::CheckExportRequest(exportArguments);
    if (const auto* error = std::get_if<std::string>(&request)) {
      std::fprintf(stderr, "viewer: %s\n", error->c_str());
      return 2;
    }
    return RunExport(parser.value(batch), std::get<viewer_app::ExportRequest>(request),
                     Take(preloaded, jobArgument, parser.value(batch)));
  }
  // A plain --batch renders a picture, and CheckRequest refuses it when --render is missing.
  if (parser.isSet(batch)) {
    const std::optional<PictureRequest> request =
        CheckRequest(parser.value(render), parser.value(size), parser.value(colorMap));
    if (!request) return 2;
    return RunBatch(parser.value(batch), *request, Take(preloaded, jobArgument, parser.value(batch)));
  }

  // Only now: a usage error above is reported as one, display or not.
  if (platform.refusal) {
    std::fprintf(stderr, "viewer: %s\n", platform.refusal->c_str());
    return 1;
  }
  viewer_ui::QtOperatorDialogs dialogs;
  viewer_ui::TViewerFactory factory;
  viewer_ui::TMainWindow window(factory, dialogs, viewer_ui::WorkingFolders::FromSettings());
  // The dialogs get the window as parent, so their boxes open over it.
  dialogs.SetParent(&window);
  window.show();
  const QStringList positional = parser.positionalArguments();
  // Once the window is up, so that a failing job's message has a parent.
  Preloaded first = Take(preloaded, jobArgument, positional.value(0));
  // The zero-delay timer fires once the event loop runs, with the window shown. Capturing first by
  // reference holds because first lives until exec returns.
  QTimer::singleShot(0, &window, [&window, positional, &first] { window.HandleCommandLine(positional, std::move(first)); });
  return QApplication::exec();
}

}  // namespace

// Run's result, through cli::GuardedMain, is the exit status.
int main(int argc, char** argv) { return cli::GuardedMain("viewer", [&] { return Run(argc, argv); }); }
