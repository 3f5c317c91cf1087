#pragma once

#include "viewer_output/export.h"

namespace viewer_output {

// Opens a written file with the program the desktop associates with its
// type (for the export text: the spreadsheet program). The window passes
// this to Export; batch mode has no desktop and passes nothing.
SpreadsheetOpener DesktopSpreadsheetOpener();

}  // namespace viewer_output
