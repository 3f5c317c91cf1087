// Plays the test actions (test_actions.h) on a shown dialog.
#pragma once

#include "test_actions.h"

namespace fifo::dialog {

class ProbeDialog;

// After the given number of polling periods: the edits, the report, the
// button.  The actions belong to the dialog and end with it.
void PlayTestActions(ProbeDialog& dialog, const TestActions& actions);

}  // namespace fifo::dialog
