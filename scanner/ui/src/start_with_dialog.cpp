/*
 * Lets the operator start with a new job or open an existing one, shown as two icons in a single
 * row. OK or a double-click goes through Confirm, which records choice_ and accepts. Cancel
 * rejects. Help emits HelpRequested with the "Start_With" topic instead of showing help itself.
 */
#include "scanner_ui/start_with_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace scanner_ui {

TStartWithForm::TStartWithForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("StartWithForm"));
  setWindowTitle(QStringLiteral("Start with"));
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("StartList"));
  list_->setViewMode(QListView::IconMode);
  list_->setMovement(QListView::Static);
  list_->setFlow(QListView::LeftToRight);
  list_->setWrapping(false);
  // Icons are twice the style's large icon size.
  const int iconSide = 2 * style()->pixelMetric(QStyle::PM_LargeIconSize);
  list_->setIconSize(QSize(iconSide, iconSide));
  list_->setSpacing(12);
  list_->setWordWrap(true);
  // Each cell is the icon plus about eight average characters and 24 px wide, and the icon plus
  // three text lines tall, so the captions can wrap.
  list_->setGridSize(QSize(iconSide + 8 * fontMetrics().averageCharWidth() + 24, iconSide + 3 * fontMetrics().height()));
  list_->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("New job")));
  list_->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                     QStringLiteral("Open existing job")));
  // Row 0 is preselected, so OK without a click gives New job.
  list_->setCurrentRow(0);
  list_->setMinimumHeight(list_->gridSize().height() + 16);
  // Wide enough for both cells side by side, since the flow never wraps.
  list_->setMinimumWidth(2 * list_->gridSize().width() + 48);
  connect(list_, &QListWidget::itemDoubleClicked, this, &TStartWithForm::Confirm);

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
  QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  help->setObjectName(QStringLiteral("HelpButton"));
  // OK goes through Confirm rather than straight to accept, so choice_ is always set before the
  // dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &TStartWithForm::Confirm);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { emit HelpRequested(QStringLiteral("Start_With")); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
}

void TStartWithForm::Confirm() {
  // With no current row nothing happens and the dialog stays open.
  if (list_->currentRow() < 0) return;
  // Row 1 means Open existing job, and any other row means New job.
  choice_ = list_->currentRow() == 1 ? StartChoice::OpenJob : StartChoice::NewJob;
  accept();
}

}  // namespace scanner_ui
