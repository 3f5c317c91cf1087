/*
 * A tabbed filter dialog with pages for Average, Median, Snr and Total. Average and Median share a
 * window page with size, passes and a bad-points-only box; Snr and Total take min and max limits.
 * Apply builds the filter for the current tab over holder_ and runs it at once, updating the
 * progress bar. It saves undo before the first Apply of each showing and reports through
 * OnUndoSaved and OnFilterDone. The tab order, the Page values and kPageTopics must stay aligned,
 * since tab indices are cast to pages and used to index topics.
 */
#include "viewer_ui/filter_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "viewer/filters.h"
#include "viewer/z_holder.h"
#include "viewer_ui/help_browser.h"

namespace viewer_ui {

namespace {

// Indexed by tab index, in the same order the constructor adds the tabs.
const char* const kPageTopics[] = {"Filter_Dialog_Average", "Filter_Dialog_Median", "Filter_Dialog_Snr",
                                   "Filter_Dialog_Total"};

QSpinBox* MakeSpin(QWidget* parent, int min, int max, int value, const QString& suffix = {}) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(min, max);
  spin->setValue(value);
  spin->setSuffix(suffix);
  return spin;
}

QLabel* MakeNote(QWidget* parent, const QString& text) {
  auto* note = new QLabel(text, parent);
  note->setWordWrap(true);
  note->setFrameShape(QFrame::StyledPanel);
  note->setMargin(6);
  return note;
}

}  // namespace

TFilterDialog::TFilterDialog(Target target, THelpBrowser* help, QWidget* parent)
    : QDialog(parent), target_(target), help_(help) {
  setObjectName(target == Target::Area ? QStringLiteral("Filter3D") : QStringLiteral("Filter2D"));
  setWindowTitle(QStringLiteral("Filter"));
  pages_ = new QTabWidget(this);
  pages_->addTab(MakeWindowPage(average_, QStringLiteral("Remove impulse noise.\nReplaces center pixel with "
                                                         "average value in its neighborhood.")),
                 QStringLiteral("Average"));
  pages_->addTab(MakeWindowPage(median_, QStringLiteral("Remove impulse noise.\nReplaces center pixel with "
                                                        "median value in its neighborhood.")),
                 QStringLiteral("Median"));

  auto* snrPage = new QWidget(this);
  // The percent range 0 to 100 fits the uint8_t fields that Apply casts into.
  minSnr_ = MakeSpin(snrPage, 0, 100, 0, QStringLiteral(" %"));
  maxSnr_ = MakeSpin(snrPage, 0, 100, 100, QStringLiteral(" %"));
  auto* snrForm = new QFormLayout;
  snrForm->addRow(QStringLiteral("MinSnr:"), minSnr_);
  snrForm->addRow(QStringLiteral("MaxSnr:"), maxSnr_);
  auto* snrLayout = new QVBoxLayout(snrPage);
  snrLayout->addLayout(snrForm);
  snrLayout->addWidget(MakeNote(snrPage, QStringLiteral("Remove impulse noise using a snr value.")));
  snrLayout->addStretch(1);
  pages_->addTab(snrPage, QStringLiteral("Snr"));

  auto* totalPage = new QWidget(this);
  // The 0 to 20000 range fits the uint16_t fields that Apply casts into.
  minTotal_ = MakeSpin(totalPage, 0, 20000, 0);
  maxTotal_ = MakeSpin(totalPage, 0, 20000, 20000);
  auto* totalForm = new QFormLayout;
  totalForm->addRow(QStringLiteral("MinTotal:"), minTotal_);
  totalForm->addRow(QStringLiteral("MaxTotal:"), maxTotal_);
  auto* totalLayout = new QVBoxLayout(totalPage);
  totalLayout->addLayout(totalForm);
  totalLayout->addWidget(MakeNote(totalPage, QStringLiteral("Set limits for the total value.")));
  totalLayout->addStretch(1);
  pages_->addTab(totalPage, QStringLiteral("Total"));

  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setValue(0);

  auto* buttons = new QDialogButtonBox(this);
  // Apply keeps the dialog open, so several filters can be run in a row; only Cancel closes it.
  apply_ = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
  auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  auto* helpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  connect(apply_, &QPushButton::clicked, this, &TFilterDialog::Apply);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] {
    if (help_ != nullptr) help_->ShowTopic(HelpTopic());
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(progress_);
  layout->addWidget(buttons);
}

// The page's members are filled in place, so average_ and median_ must outlive the widgets; Apply
// reads them back.
QWidget* TFilterDialog::MakeWindowPage(WindowPage& page, const QString& note) {
  auto* widget = new QWidget(this);
  auto* sizeBox = new QGroupBox(QStringLiteral("Size"), widget);
  auto* sizeLayout = new QHBoxLayout(sizeBox);
  // Button id i is the i-th size; Apply turns it into a radius as id + 1. For example, size 3 (id
  // 0) gives radius 1 and size 9 (id 3) gives radius 4, that is, size = 2 × radius + 1.
  page.size = new QButtonGroup(widget);
  const char* const sizes[] = {"3", "5", "7", "9"};
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(QString::fromLatin1(sizes[i]), sizeBox);
    page.size->addButton(radio, i);
    sizeLayout->addWidget(radio);
  }
  // A size is always checked, so checkedId never returns -1 in Apply.
  page.size->button(0)->setChecked(true);
  page.passes = MakeSpin(widget, 1, 10, 1);
  page.badPointsOnly = new QCheckBox(QStringLiteral("Bad points only"), widget);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Passes:"), page.passes);
  form->addRow(QStringLiteral("Apply on:"), page.badPointsOnly);
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(sizeBox);
  layout->addLayout(form);
  layout->addWidget(MakeNote(widget, note));
  layout->addStretch(1);
  return widget;
}

// Each showing starts without a saved undo, so the next Apply saves one again, and the progress
// bar starts empty.
void TFilterDialog::showEvent(QShowEvent* event) {
  undoTaken_ = false;
  progress_->setValue(0);
  QDialog::showEvent(event);
}

void TFilterDialog::SetPage(Page page) { pages_->setCurrentIndex(page); }
// The cast relies on the tab order matching the Page values.
TFilterDialog::Page TFilterDialog::CurrentPage() const { return static_cast<Page>(pages_->currentIndex()); }

void TFilterDialog::SetWindowSize(Page page, int sizeIndex) {
  // Any page other than kMedian sets the Average page.
  WindowPage& target = page == kMedian ? median_ : average_;
  // An index with no button gives null and is ignored.
  if (QAbstractButton* button = target.size->button(sizeIndex)) button->setChecked(true);
}

void TFilterDialog::SetPasses(Page page, int passes) { (page == kMedian ? median_ : average_).passes->setValue(passes); }

void TFilterDialog::SetBadPointsOnly(Page page, bool value) {
  (page == kMedian ? median_ : average_).badPointsOnly->setChecked(value);
}

void TFilterDialog::SetSnrRange(int minSnr, int maxSnr) {
  minSnr_->setValue(minSnr);
  maxSnr_->setValue(maxSnr);
}

void TFilterDialog::SetTotalRange(int minTotal, int maxTotal) {
  minTotal_->setValue(minTotal);
  maxTotal_->setValue(maxTotal);
}

int TFilterDialog::ProgressValue() const { return progress_->value(); }

QString TFilterDialog::HelpTopic() const { return QString::fromLatin1(kPageTopics[pages_->currentIndex()]); }

void TFilterDialog::Apply() {
  // Apply does nothing without data, or while a filter is already running, since progress
  // callbacks process events during a run.
  if (holder_ == nullptr || running_ || holder_->Points <= 0) return;
  // SaveUndo is called only before the first Apply of each showing; later applies in the same
  // showing add no undo.
  if (!undoTaken_) {
    holder_->SaveUndo();
    undoTaken_ = true;
    if (OnUndoSaved) OnUndoSaved();
  }
  std::unique_ptr<viewer::TCustomFilter> filter;
  // The generic lambda sets the shared window fields on the new filter and returns the same
  // pointer, so reset takes ownership of it.
  const auto makeWindowFilter = [](WindowPage& page, auto made) {
    made->BadPointsOnly = page.badPointsOnly->isChecked();
    made->Radius = page.size->checkedId() + 1;
    made->Passes = static_cast<std::uint8_t>(page.passes->value());
    return made;
  };
  switch (CurrentPage()) {
    case kAverage:
      filter.reset(makeWindowFilter(average_, new viewer::TAverageFilter(*holder_)));
      break;
    case kMedian:
      filter.reset(makeWindowFilter(median_, new viewer::TMedianFilter(*holder_)));
      break;
    case kSnr: {
      auto* snr = new viewer::TSnrFilter(*holder_);
      snr->MinSnr = static_cast<std::uint8_t>(minSnr_->value());
      snr->MaxSnr = static_cast<std::uint8_t>(maxSnr_->value());
      filter.reset(snr);
      break;
    }
    case kTotal: {
      auto* total = new viewer::TTotalFilter(*holder_);
      total->MinTotal = static_cast<std::uint16_t>(minTotal_->value());
      total->MaxTotal = static_cast<std::uint16_t>(maxTotal_->value());
      filter.reset(total);
      break;
    }
  }
  // Called during Execute; the bar's 0 to 100 range assumes percent values.
  filter->OnProgress = [this](viewer::TCustomFilter&, int percent) {
    progress_->setValue(percent);
    // Keeps the window painting during a long pass; Apply is disabled, so
    // the operator cannot start a second filter meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  filter->OnDone = [this](viewer::TCustomFilter&) {
    if (OnFilterDone) OnFilterDone();
  };
  // running_ and the disabled button bracket the synchronous Execute, and both are restored after
  // it returns. The filter is destroyed when Apply returns.
  running_ = true;
  apply_->setEnabled(false);
  filter->Execute();
  apply_->setEnabled(true);
  running_ = false;
}

}  // namespace viewer_ui
