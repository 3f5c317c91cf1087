/*
 * Turns the viewer's batch export options, given as text, into an ExportRequest, or into the text
 * of the first usage error found. CheckExportRequest checks the format first, then the output
 * file, then each optional argument that is not empty. Flags parses the column and info lists
 * against the name tables, and the material colour is reordered into the job's byte order.
 */
#include "export_request.h"

#include <array>
#include <string_view>

#include "cli/arguments.h"

namespace viewer_app {

namespace {

using viewer_output::ExportFormat;

struct Flag {
  std::string_view Name;
  std::uint8_t Bit;
};

// Each name sets one bit, and the numeric form may be any value from 0 to 255.
constexpr std::array<Flag, 8> kColumnNames{{{"header", viewer_output::kColumnHeader},
                                           {"x", viewer_output::kColumnX},
                                           {"y", viewer_output::kColumnY},
                                           {"z", viewer_output::kColumnZ},
                                           {"snr", viewer_output::kColumnSnr},
                                           {"total", viewer_output::kColumnTotal},
                                           {"rawa", viewer_output::kColumnRawA},
                                           {"rawb", viewer_output::kColumnRawB}}};
constexpr std::array<Flag, 2> kInfoNames{
    {{"properties", viewer_output::kInfoProperties}, {"settings", viewer_output::kInfoSettings}}};

// A comma-separated list of names, "none", or the bits as a number.
template <std::size_t N>
std::optional<std::uint8_t> Flags(std::string_view text, const std::array<Flag, N>& names, std::int64_t highest) {
  // A number from 0 to highest is taken as the bits as they are, before any name is looked up, so
  // "3" for --info means properties and settings.
  if (const auto number = cli::WholeOrHexNumber(text, 0, highest)) return static_cast<std::uint8_t>(*number);
  if (text == "none") return std::uint8_t{0};
  std::uint8_t bits = 0;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    // With no comma, substr(0, npos) takes the rest of the text as the last name.
    const std::string_view name = text.substr(0, comma);
    bool known = false;
    for (const Flag& flag : names) {
      if (flag.Name == name) {
        bits |= flag.Bit;
        known = true;
      }
    }
    // An unknown or empty name, such as the empty first name of ",x", rejects the whole list.
    if (!known) return std::nullopt;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    // A trailing comma, as in "x,y,", is rejected, not ignored; a repeated name such as "x,x" is
    // accepted, since setting a bit twice changes nothing.
    if (text.empty()) return std::nullopt;
  }
  return bits;
}

}  // namespace

const char* const kExportFormatsHelp =
    "FORMAT: bmp, xls (worksheet), job, jpeg, sct (PointMaster grid), text, import (the text the import "
    "reads), ubm, vrml, x3p (ISO 5436-2), gsf (Gwyddion simple field), or the code 0, 2..9";

std::variant<ExportRequest, std::string> CheckExportRequest(const ExportArguments& arguments) {
  ExportRequest request;
  const std::optional<ExportFormat> format = viewer_output::ExportFormatFromText(arguments.Format);
  if (!format) {
    return "--export FORMAT \"" + arguments.Format + "\" is not a format; " + kExportFormatsHelp;
  }
  if (*format == ExportFormat::ExcelDesktop) {
    return std::string(
        "--export excel opens the desktop's spreadsheet program, which batch mode does not; "
        "use --export xls for a worksheet file");
  }
  request.Format = *format;
  if (arguments.File.empty()) return std::string("--export needs FORMAT and OUT, the file to write");
  // Any "%s" in OUT is refused; the file name is otherwise kept as given, with its masks still to
  // be replaced.
  if (arguments.File.find("%s") != std::string::npos)
    return std::string("OUT holds the mask %s, which asks for a text that nobody can type in batch mode");
  request.File = arguments.File;
  if (!arguments.Columns.empty()) {
    const auto columns = Flags(arguments.Columns, kColumnNames, 255);
    if (!columns) {
      return "--columns \"" + arguments.Columns +
             "\" must be a comma-separated list of header, x, y, z, snr, total, rawa, rawb, or none, or 0 to 255";
    }
    request.Options.Columns = *columns;
  }
  if (!arguments.Info.empty()) {
    const auto info = Flags(arguments.Info, kInfoNames, 3);
    if (!info) {
      return "--info \"" + arguments.Info + "\" must be properties, settings, both separated by a comma, none, or 0 to 3";
    }
    request.Options.InfoFlags = *info;
  }
  if (!arguments.RawBounds.empty()) {
    const std::size_t colon = arguments.RawBounds.find(':');
    const std::string_view text = arguments.RawBounds;
    // Without a colon both bounds stay empty, so the single message below covers both a missing
    // colon and a bound outside 0..2111.
    const auto first = colon == std::string::npos ? std::nullopt : cli::WholeNumber(text.substr(0, colon), 0, 2111);
    const auto last = colon == std::string::npos ? std::nullopt : cli::WholeNumber(text.substr(colon + 1), 0, 2111);
    if (!first || !last)
      return "--raw-bounds \"" + arguments.RawBounds + "\" must be FIRST:LAST, each a whole number from 0 to 2111";
    request.Options.Raw = {static_cast<int>(*first), static_cast<int>(*last)};
  }
  if (arguments.BadTextGiven) {
    // size() counts bytes, so the 255 limit is in bytes. BadTextGiven lets an empty text be
    // applied, unlike the other options, where empty means not given.
    if (arguments.BadText.size() > 255) return std::string("--bad-text must be at most 255 characters");
    request.Options.BadValueText = arguments.BadText;
  }
  if (!arguments.MaterialColor.empty()) {
    // The length test comes first, so "#FF8000" or a three-digit colour is refused without being
    // parsed.
    const auto rgb = arguments.MaterialColor.size() == 6
                         ? cli::WholeOrHexNumber("0x" + arguments.MaterialColor, 0, 0xFFFFFF)
                         : std::nullopt;
    if (!rgb) return "--material-color \"" + arguments.MaterialColor + "\" must be RRGGBB in hexadecimal";
    // The option reads red first; the job's colour keeps red in the low byte.
    const auto value = static_cast<std::uint32_t>(*rgb);
    // Swaps the outer bytes: RRGGBB 0x102030 becomes 0x302010, with red 0x10 in the low byte, blue
    // 0x30 in the third byte, and green in place.
    request.Options.MaterialColor = ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
  }
  return request;
}

}  // namespace viewer_app
