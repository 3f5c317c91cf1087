/*
 * The probe dialog called from a plain C program with no window toolkit of
 * its own, on the virtual probe, offscreen.  The dialog's test actions
 * (FIFO_DIALOG_TEST_ACTIONS) stand in for the operator; with report=1 the
 * dialog prints its texts, which this program reads back from its own
 * standard output.
 *
 * Run with FIFO_BACKEND=virtual, STATION_CONFIG and QT_QPA_PLATFORM=offscreen;
 * with --without-display (and no display variables) it checks that the
 * dialog refuses to start instead of aborting the program.
 */
#include <fifo/fifo.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Counts failed checks across every test; main returns 1 when any failed. */
static int failures = 0;

/* A failing check prints the line and a printf-style message to standard error and counts it, but
   does not stop. One run thus reports every failure. */
#define CHECK(condition, ...)                                  \
  do {                                                         \
    if (!(condition)) {                                        \
      fprintf(stderr, "probe_dialog_c_test:%d: ", __LINE__);   \
      fprintf(stderr, __VA_ARGS__);                            \
      fputc('\n', stderr);                                     \
      ++failures;                                              \
    }                                                          \
  } while (0)

/* Report buffer size, including the terminating NUL, so at most 4095 bytes are captured. */
enum { kReportSize = 4096 };

/* Sentinel values that no real result should hold; Untouched compares a record against them to
   prove a call left it unwritten. */
static const FifoProbeDialogResult kUntouched = {-7, -8, -9};

/* The record is zeroed first, so the handler and every unset field start null or zero. The
   starting frequency of 1000 is what the Cancel cases expect to see put back. */
static FifoProbeDialogSettings Settings(int8_t language) {
  FifoProbeDialogSettings settings;
  memset(&settings, 0, sizeof settings);
  settings.Language = language;
  settings.UnitSystem = FIFO_UNITS_MM;
  settings.GraphType = 3;
  settings.ExtendedStatistics = 1;
  settings.Power = 10;
  settings.FinePower = 5;
  settings.Frequency = 1000;
  return settings;
}

/* Shows the dialog with `actions`; what it printed lands in `report`. */
static FifoBool Show(const char* actions, const FifoProbeDialogSettings* settings,
                     FifoProbeDialogResult* result, char* report) {
  int pipeEnds[2];
  int savedOut;
  FifoBool accepted;
  size_t used = 0;
  ssize_t got;

  /* Overwrites any script left from an earlier call; the dialog reads it when it shows. */
  setenv("FIFO_DIALOG_TEST_ACTIONS", actions, 1);
  /* Pending output is flushed before the redirect so that none of it ends up in the captured
     report. */
  fflush(stdout);
  if (pipe(pipeEnds) != 0) {
    perror("probe_dialog_c_test: pipe");
    exit(1);
  }
  /* Keeps a copy of the real standard output, then points descriptor 1 at the pipe's write end. */
  savedOut = dup(STDOUT_FILENO);
  dup2(pipeEnds[1], STDOUT_FILENO);
  /* Closing this copy leaves descriptor 1 as the only writer. Once it is restored, the read loop
     sees end of file instead of blocking. */
  close(pipeEnds[1]);
  accepted = ShowProbeDialog(0, settings, result);
  /* Pushes any stdio-buffered text from the dialog into the pipe before standard output is
     switched back. */
  fflush(stdout);
  dup2(savedOut, STDOUT_FILENO);
  close(savedOut);
  /* Stops at end of file, on a read error, or when only the byte for the NUL is left. */
  while (used + 1 < kReportSize &&
         (got = read(pipeEnds[0], report + used, kReportSize - 1 - used)) > 0) {
    used += (size_t)got;
  }
  report[used] = '\0';
  close(pipeEnds[0]);
  unsetenv("FIFO_DIALOG_TEST_ACTIONS");
  /* Echoes the captured text to the real standard output so the run's log still shows what the
     dialog printed. */
  printf("%s", report);
  return accepted;
}

static int Untouched(const FifoProbeDialogResult* result) {
  return memcmp(result, &kUntouched, sizeof *result) == 0;
}

/* Null settings, null result and language 3 must each return 0 with FIFO_ERROR_PARAMETERS. The
   language-3 call must also leave its result record as it was. */
static void BadRecordsAreRefused(void) {
  FifoProbeDialogSettings settings = Settings(FIFO_LANGUAGE_ENGLISH);
  FifoProbeDialogResult result = kUntouched;

  CHECK(ShowProbeDialog(0, NULL, &result) == 0 && FifoGetError() == FIFO_ERROR_PARAMETERS,
        "a null settings record is not refused with error 2 (error %d)", FifoGetError());
  CHECK(ShowProbeDialog(0, &settings, NULL) == 0 && FifoGetError() == FIFO_ERROR_PARAMETERS,
        "a null result record is not refused with error 2 (error %d)", FifoGetError());
  settings.Language = 3;
  CHECK(ShowProbeDialog(0, &settings, &result) == 0 && FifoGetError() == FIFO_ERROR_PARAMETERS,
        "language 3 is not refused with error 2 (error %d)", FifoGetError());
  CHECK(Untouched(&result), "a refused call wrote the result record");
}

/* Each expected piece includes its trailing ';' (or ends a field), so a text that merely starts
   with the expected one does not pass. */
static void EachLanguageShowsItsTexts(void) {
  static const struct {
    int8_t language;
    const char* caption;
    const char* row1;
    const char* cancel;
  } cases[] = {
      {FIFO_LANGUAGE_ENGLISH, "caption=Probe;", "statistics row 1=Signal quality (Snr);",
       "cancel=Cancel;"},
      {FIFO_LANGUAGE_FRENCH, "caption=Sonde;", "statistics row 1=Qualite de signal;",
       "cancel=Annule;"},
      {FIFO_LANGUAGE_GERMAN, "caption=Sonde;", "statistics row 1=Signal Qualitaet;",
       "cancel=Abbrechen;"},
  };
  char report[kReportSize];
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    FifoProbeDialogSettings settings = Settings(cases[i].language);
    FifoProbeDialogResult result = kUntouched;
    /* Cancel must make the export return 0. */
    CHECK(Show("report=1;press=cancel", &settings, &result, report) == 0,
          "language %d: Cancel returned true", cases[i].language);
    CHECK(strstr(report, cases[i].caption) != NULL, "language %d: no %s in \"%s\"",
          cases[i].language, cases[i].caption, report);
    CHECK(strstr(report, cases[i].row1) != NULL, "language %d: no %s in \"%s\"",
          cases[i].language, cases[i].row1, report);
    CHECK(strstr(report, cases[i].cancel) != NULL, "language %d: no %s in \"%s\"",
          cases[i].language, cases[i].cancel, report);
  }
}

/* After three ticks the script sets power 20, fine power 7 and frequency 500, then presses OK. The
   record must hold those values, and the probe must report them back: argument 2 for the power and
   argument 1 for the fine power. */
static void OkWritesTheResultAndTheProbeRunsWithIt(void) {
  FifoProbeDialogSettings settings = Settings(FIFO_LANGUAGE_ENGLISH);
  FifoProbeDialogResult result = kUntouched;
  char report[kReportSize];
  FifoBool accepted =
      Show("ticks=3;power=20;finepower=7;frequency=500;report=1;press=ok", &settings, &result, report);

  CHECK(accepted == 1, "OK returned false (error %d: %s)", FifoGetError(), FifoGetErrorString());
  /* A successful call must leave no error behind. */
  CHECK(FifoGetError() == FIFO_ERROR_NONE, "OK left error %d", FifoGetError());
  CHECK(result.Power == 20 && result.FinePower == 7 && result.Frequency == 500,
        "OK wrote power %d, fine power %d, frequency %d; expected 20, 7, 500", result.Power,
        result.FinePower, (int)result.Frequency);
  CHECK(FifoGetPower(2) == 20, "the probe's power is %d, not 20", (int)FifoGetPower(2));
  CHECK(FifoGetPower(1) == 7, "the probe's fine power is %d, not 7", (int)FifoGetPower(1));
}

/* Cancel must leave the result record alone, yet the probe keeps the power the up-down sent. Typed
   frequencies that are not accepted are put back to the starting 1000 in the report. */
static void CancelLeavesTheResultButNotTheProbe(void) {
  static const struct {
    const char* typed;
    const char* shown;
  } frequencies[] = {
      {"19", "frequency=1000"},  /* just below the lowest: put back */
      {"abc", "frequency=1000"}, /* not a number: put back, nothing escapes */
      {"", "frequency=1000"},
      {"20", "frequency=20"},    /* the lowest accepted */
  };
  char actions[128];
  char report[kReportSize];
  size_t i;
  for (i = 0; i < sizeof frequencies / sizeof frequencies[0]; ++i) {
    FifoProbeDialogSettings settings = Settings(FIFO_LANGUAGE_FRENCH);
    FifoProbeDialogResult result = kUntouched;
    /* Power is 30, 31, 32 and 33 in turn, so a value left from the previous round cannot pass the
       probe check. */
    snprintf(actions, sizeof actions, "power=%d;frequency=%s;report=1;press=cancel", 30 + (int)i,
             frequencies[i].typed);
    CHECK(Show(actions, &settings, &result, report) == 0, "Cancel returned true");
    CHECK(FifoGetError() == FIFO_ERROR_NONE, "Cancel left error %d", FifoGetError());
    CHECK(Untouched(&result), "Cancel wrote the result record");
    CHECK(strstr(report, frequencies[i].shown) != NULL, "\"%s\" typed: no %s in \"%s\"",
          frequencies[i].typed, frequencies[i].shown, report);
    CHECK(FifoGetPower(2) == 30 + (int)i, "after Cancel the probe's power is %d, not %d",
          (int)FifoGetPower(2), 30 + (int)i);
  }
}

/* Shared between CountEvents and its test: the window handle seen, the call count, and the result
   of the nested call. The value -1 means the nested call never ran. */
static void* handlerWindow = NULL;
static int handlerCalls = 0;
static int handlerSawShow = 0;
static int handlerChangedWindow = 0;
static int nestedShown = -1;
static int nestedError = -1;

/* Flags a change of window handle between calls. Only on the first show event (17) does it try a
   second dialog, so the nested attempt runs exactly once. */
static void CountEvents(void* window, uint32_t message, intptr_t first, intptr_t second) {
  (void)first;
  (void)second;
  if (handlerWindow != NULL && window != handlerWindow) handlerChangedWindow = 1;
  handlerWindow = window;
  ++handlerCalls;
  if (message == 17 && !handlerSawShow) {
    /* A second dialog from inside the first is refused, not nested. */
    FifoProbeDialogSettings nested = Settings(FIFO_LANGUAGE_ENGLISH);
    FifoProbeDialogResult ignored;
    /* The nested call is expected to return 0 with FIFO_ERROR_REENTRANCE while the outer dialog
       goes on. */
    nestedShown = ShowProbeDialog(0, &nested, &ignored);
    nestedError = FifoGetError();
    handlerSawShow = 1;
  }
}

/* German with a handler: OK must still return 1 after the handler has tried a nested dialog. */
static void TheHandlerReceivesTheDialogsEvents(void) {
  FifoProbeDialogSettings settings = Settings(FIFO_LANGUAGE_GERMAN);
  FifoProbeDialogResult result = kUntouched;
  char report[kReportSize];
  settings.Handler = CountEvents;
  CHECK(Show("press=ok", &settings, &result, report) == 1, "OK with a handler returned false");
  CHECK(handlerCalls > 0 && handlerWindow != NULL, "the handler was never called");
  CHECK(handlerSawShow, "the handler did not receive the show event (17)");
  CHECK(!handlerChangedWindow, "the handler was given more than one window handle");
  CHECK(nestedShown == 0 && nestedError == FIFO_ERROR_REENTRANCE,
        "a dialog shown from the handler gave %d with error %d, not 0 with error 6", nestedShown,
        nestedError);
}

/* Run only with --without-display. The call must fail with FIFO_ERROR_PROGRAM_IMAGE and a text
   containing "no display", without writing the record. */
static void WithoutADisplayTheDialogRefusesToStart(void) {
  FifoProbeDialogSettings settings = Settings(FIFO_LANGUAGE_ENGLISH);
  FifoProbeDialogResult result = kUntouched;
  CHECK(ShowProbeDialog(0, &settings, &result) == 0, "the dialog ran without a display");
  CHECK(FifoGetError() == FIFO_ERROR_PROGRAM_IMAGE, "error %d, not 15", FifoGetError());
  CHECK(strstr(FifoGetErrorString(), "no display") != NULL, "the text does not say why: %s",
        FifoGetErrorString());
  CHECK(Untouched(&result), "a dialog that did not start wrote the result record");
}

int main(int argc, char** argv) {
  /* Every test needs a detected probe, so a failed detection ends the run with 1 before any dialog
     is tried. */
  if (FifoDetect() == 0) {
    fprintf(stderr, "probe_dialog_c_test: no probe: %s\n", FifoGetErrorString());
    return 1;
  }
  /* The display-less check runs alone, because the other tests need a display. */
  if (argc == 2 && strcmp(argv[1], "--without-display") == 0) {
    WithoutADisplayTheDialogRefusesToStart();
    return failures == 0 ? 0 : 1;
  }
  BadRecordsAreRefused();
  EachLanguageShowsItsTexts();
  OkWritesTheResultAndTheProbeRunsWithIt();
  CancelLeavesTheResultButNotTheProbe();
  TheHandlerReceivesTheDialogsEvents();
  if (failures != 0) fprintf(stderr, "probe_dialog_c_test: %d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
