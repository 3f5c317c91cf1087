/*
 * Gives the window's export a callback that asks the desktop, through Qt, to open a file with its
 * associated program.
 */
#include "viewer_output/desktop_spreadsheet.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace viewer_output {

SpreadsheetOpener DesktopSpreadsheetOpener() {
  return [](const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(file.c_str())));
  };
}

}  // namespace viewer_output
