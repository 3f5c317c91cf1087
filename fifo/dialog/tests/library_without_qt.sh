#!/bin/sh
# usage: library_without_qt.sh LIBFIFO PLUGIN
# libfifo must load without any Qt library; the plugin, which does need Qt,
# shows that the check would see it.
set -u
if ldd "$1" | grep -i 'libQt'; then
  echo "$1 depends on Qt" >&2
  exit 1
fi
if ! ldd "$2" | grep -q 'libQt6Widgets'; then
  echo "cannot see Qt in $2 either: the check proves nothing" >&2
  exit 1
fi
echo "$1 loads without Qt"
