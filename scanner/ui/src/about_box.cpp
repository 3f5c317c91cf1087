/*
 * Builds the About dialog: a large information icon beside the product name in a bigger bold font,
 * the version line and a wrapped one-line description, all above a single OK button that accepts
 * the dialog.
 */
#include "scanner_ui/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace scanner_ui {

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About"));
  auto* picture = new QLabel;
  // The picture is twice the style's large-icon size, so it scales with the platform's metrics
  // instead of a fixed pixel count.
  const int side = 2 * style()->pixelMetric(QStyle::PM_LargeIconSize);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side));
  auto* name = new QLabel(QStringLiteral("Scanner"));
  name->setObjectName(QStringLiteral("ProductLabel"));
  QFont large = name->font();
  // 1.6 times the label's own point size.
  large.setPointSizeF(large.pointSizeF() * 1.6);
  large.setBold(true);
  name->setFont(large);
  auto* version = new QLabel(QStringLiteral("Version %1").arg(QLatin1String(kScannerVersion)));
  version->setObjectName(QStringLiteral("VersionLabel"));
  auto* purpose = new QLabel(QStringLiteral("Acquisition program of the optical surface-measuring station"));
  purpose->setWordWrap(true);

  auto* texts = new QVBoxLayout;
  texts->addWidget(name);
  texts->addWidget(version);
  texts->addWidget(purpose);
  texts->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addLayout(texts, 1);

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  // Twenty-eight average characters of the dialog's font keep the wrapped description from being
  // squeezed into a narrow column.
  setMinimumWidth(28 * fontMetrics().averageCharWidth());
}

}  // namespace scanner_ui
