#pragma once

#include <string>
#include <variant>

#include "viewer_output/export.h"

namespace viewer_app {

// What `viewer --batch JOB --export FORMAT OUT` writes, checked before the
// job is read.
struct ExportRequest {
  viewer_output::ExportFormat Format = viewer_output::ExportFormat::Text;
  std::string File;  // masks not yet replaced
  viewer_output::ExportOptions Options;
};

// The option texts as given; an empty text means the option was not given.
struct ExportArguments {
  std::string Format;
  std::string File;
  std::string Columns;        // "header,x,y,z,snr,total,rawa,rawb", "none" or 0..255
  std::string Info;           // "properties,settings", "none" or 0..3
  std::string RawBounds;      // "FIRST:LAST", each 0..2111
  std::string BadText;        // written for a bad height; "" keeps the default
  bool BadTextGiven = false;  // an empty --bad-text is a choice: the marker as a number
  std::string MaterialColor;  // VRML colour as RRGGBB in hexadecimal
};

// The request, or the usage error naming the argument.
std::variant<ExportRequest, std::string> CheckExportRequest(const ExportArguments& arguments);

// The help text of the export options.
extern const char* const kExportFormatsHelp;

}  // namespace viewer_app
