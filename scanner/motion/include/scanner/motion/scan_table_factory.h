// Which table the settings describe, and making it. The settings' section
// "OperatorSettings" holds Type (1 to 4), Kind, Port and SwapAxis; the
// scanner reads them into its table record and hands the values here.
#pragma once

#include <memory>
#include <string>

#include "scanner/motion/scan_table.h"

namespace scanner {

struct ScanTableChoice {
  int Type = 0;  // 0 none, 1 1000, 2 2000, 3 3000, 4 microscope
  int Kind = 0;
  bool SwapAxis = false;
};

struct MadeScanTable {
  std::unique_ptr<TScanTable> Table;  // null: see Error
  // Empty with a table; with none: why ("" for Type 0, no table fitted).
  std::string Error;
  // A 2000 of the extended kind is a 3000 from now on: the caller stores
  // Type 3 in the settings.
  bool StoreTypeAs3 = false;
};

// Constructs the table; nothing is opened (call Init). A kind outside the
// family's list, or a vendor library that cannot be loaded, gives no table
// and the reason.
MadeScanTable MakeScanTable(const ScanTableChoice& choice, TableEnvironment& environment);

}  // namespace scanner
