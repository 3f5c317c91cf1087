# One warning set for every target of ours; third-party headers come in as
# system includes and stay quiet.
add_library(station_warnings INTERFACE)
target_compile_options(station_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual>
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(STATION_WERROR)
  target_compile_options(station_warnings INTERFACE -Werror)
endif()

add_library(station_c_warnings INTERFACE)
target_compile_options(station_c_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wformat=2)
