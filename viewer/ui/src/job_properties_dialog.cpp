/*
 * Builds a dialog that lists a job's header fields as rows of selectable labels. Lengths are shown
 * in display units and steps in the fine unit. The Help button opens the shared help window on
 * this dialog's topic.
 */
#include "viewer_ui/job_properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewer_ui/help_browser.h"
#include "viewer_ui/value_format.h"

namespace viewer_ui {

namespace {

// Known scan modes get a name; any other value is shown as its decimal number rather than left
// blank.
QString ScanModeName(std::uint8_t mode) {
  switch (mode) {
    case jobfile::kScanModeTime:
      return QStringLiteral("Time");
    case jobfile::kScanModePulse:
      return QStringLiteral("Pulse");
    case jobfile::kScanModeTimeTrigger:
      return QStringLiteral("Time-Trigger");
    default:
      return QString::number(mode);
  }
}

}  // namespace

TJobPropertiesDialog::TJobPropertiesDialog(const jobfile::TJob& job, const DisplayUnits& units,
                                           THelpBrowser* help, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Job Properties"));
  auto* form = new QFormLayout;
  // Each value label is parented to the dialog and is only mouse-selectable, so values can be
  // copied but not edited.
  const auto add = [this, form](const QString& label, const QString& value) {
    auto* text = new QLabel(value, this);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(label, text);
  };
  const auto length = [&units](double mm) { return QString::fromStdString(FormatValueUnit(6, mm, units)); };
  const auto fine = [&units](double mm) {
    // Steps are taken as millimetres and shown in the fine unit, as mm times 1000 times Factor.
    // With Factor 1, a step of 0.005 reads 5 followed by FineUnit.
    return QString::fromStdString(FormatPlain(6, mm * 1000 * units.Factor) + " " + units.FineUnit);
  };
  add(QStringLiteral("Name:"), QString::fromStdString(job.Name));
  add(QStringLiteral("File:"), QString::fromStdString(job.FileName));
  add(QStringLiteral("Description:"), QString::fromStdString(job.Description));
  add(QStringLiteral("Application:"), QString::fromStdString(job.Application));
  add(QStringLiteral("Created by:"), QString::fromStdString(job.CreatedBy));
  add(QStringLiteral("X:"), length(static_cast<double>(job.StartX)));
  add(QStringLiteral("Length X:"), length(static_cast<double>(job.LengthX)));
  add(QStringLiteral("Y:"), length(static_cast<double>(job.StartY)));
  add(QStringLiteral("Width Y:"), length(static_cast<double>(job.WidthY)));
  add(QStringLiteral("Points X:"), QString::number(job.PointsX));
  add(QStringLiteral("Points Y:"), QString::number(job.PointsY));
  add(QStringLiteral("Step X:"), fine(static_cast<double>(job.StepX)));
  add(QStringLiteral("Step Y:"), fine(static_cast<double>(job.StepY)));
  add(QStringLiteral("Scan mode:"), ScanModeName(job.ScanMode));
  add(QStringLiteral("Power:"), QString::number(job.Power));
  // The frequency always carries a Hz suffix, whatever the display units.
  add(QStringLiteral("Frequency:"), QStringLiteral("%1 Hz").arg(job.Frequency));
  add(QStringLiteral("Lens:"), QString::fromStdString(job.Lens));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* helpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // help is captured by value and may be null; in that case the button does nothing.
  connect(helpButton, &QPushButton::clicked, this, [help] {
    if (help != nullptr) help->ShowTopic(QStringLiteral("Job_Properties_Dialog"));
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

}  // namespace viewer_ui
