/*
 * Turns a table type and kind number into a table object. Type 0 gives neither a table nor an
 * error, an unknown type or a kind out of range gives only error text, and a QflError or
 * AcsLibraryError thrown while a table is built becomes error text instead of escaping.
 */
#include "scanner/motion/scan_table_factory.h"

#include "scanner/motion/scan_table_2000.h"
#include "scanner/motion/scan_table_3000.h"
#include "scanner/motion/scan_table_microscope.h"

namespace scanner {
namespace {

// Inclusive range, e.g. type 3 accepts kinds 0 to 6.
bool KindIn(int kind, int last) { return kind >= 0 && kind <= last; }

}  // namespace

MadeScanTable MakeScanTable(const ScanTableChoice& choice, TableEnvironment& environment) {
  MadeScanTable made;
  // Built once, before the switch, for every kind check below.
  const std::string badKind =
      "the table kind " + std::to_string(choice.Kind) + " does not exist for table type " + std::to_string(choice.Type);
  try {
    switch (choice.Type) {
      case 0: return made;
      case 1: made.Table = std::make_unique<TScanTable1000>(environment); break;
      case 2:
        if (!KindIn(choice.Kind, 4)) {
          made.Error = badKind;
          return made;
        }
        made.Table = std::make_unique<TScanTable2000>(environment, static_cast<TScanTable2000Kind>(choice.Kind));
        // Flags a type 2 extended table so that it is stored as type 3.
        made.StoreTypeAs3 = choice.Kind == static_cast<int>(TScanTable2000Kind::stkExtended);
        break;
      case 3:
        if (!KindIn(choice.Kind, 6)) {
          made.Error = badKind;
          return made;
        }
        made.Table = std::make_unique<TScanTable3000>(environment, static_cast<TScanTable3000Kind>(choice.Kind),
                                                      choice.SwapAxis);
        break;
      case 4:
        if (!KindIn(choice.Kind, 3)) {
          made.Error = badKind;
          return made;
        }
        made.Table = std::make_unique<TScanTableMicroscope>(environment,
                                                            static_cast<TScanTableMicroscopeKind>(choice.Kind));
        break;
      default: made.Error = "the table type " + std::to_string(choice.Type) + " does not exist"; break;
    }
  } catch (const QflError& error) {
    made.Error = error.what();
  } catch (const AcsLibraryError& error) {
    made.Error = error.what();
  }
  return made;
}

}  // namespace scanner
