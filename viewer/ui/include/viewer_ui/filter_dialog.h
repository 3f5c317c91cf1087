#pragma once

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace viewer {
class TZHolder;
}

namespace viewer_ui {

class THelpBrowser;

// "Filter2D" (on the holder of the shown profile) and "Filter3D" (on the
// main holder): one page per filter, "&Apply" runs the page's filter with a
// progress bar and leaves the dialog open. The first apply after the dialog
// was shown takes the holder's undo copy, so one Undo returns to the heights
// from before the dialog opened, however many filters ran.
class TFilterDialog : public QDialog {
  Q_OBJECT

 public:
  enum class Target { Profile, Area };
  enum Page { kAverage = 0, kMedian = 1, kSnr = 2, kTotal = 3 };

  TFilterDialog(Target target, THelpBrowser* help, QWidget* parent = nullptr);

  void SetHolder(viewer::TZHolder* holder) { holder_ = holder; }
  // Called once per showing, right after the undo copy was taken.
  std::function<void()> OnUndoSaved;
  // Called after every pass of a filter: rebuild and redraw.
  std::function<void()> OnFilterDone;

  // The controls, for the operator and for scripted use.
  void SetPage(Page page);
  Page CurrentPage() const;
  void SetWindowSize(Page page, int sizeIndex);  // 0..3: 3, 5, 7, 9
  void SetPasses(Page page, int passes);
  void SetBadPointsOnly(Page page, bool value);
  void SetSnrRange(int minSnr, int maxSnr);
  void SetTotalRange(int minTotal, int maxTotal);
  int ProgressValue() const;
  QString HelpTopic() const;

 public slots:
  void Apply();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct WindowPage {
    QButtonGroup* size = nullptr;
    QSpinBox* passes = nullptr;
    QCheckBox* badPointsOnly = nullptr;
  };
  QWidget* MakeWindowPage(WindowPage& page, const QString& note);

  Target target_;
  THelpBrowser* help_;
  viewer::TZHolder* holder_ = nullptr;
  bool undoTaken_ = false;
  bool running_ = false;
  QTabWidget* pages_;
  WindowPage average_;
  WindowPage median_;
  QSpinBox* minSnr_;
  QSpinBox* maxSnr_;
  QSpinBox* minTotal_;
  QSpinBox* maxTotal_;
  QProgressBar* progress_;
  QPushButton* apply_;
};

}  // namespace viewer_ui
