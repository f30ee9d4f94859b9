#!/bin/sh
# The libraries' layers, as their symbols show them: quillon_core uses
# nothing of GTK, GDK, X11 or lilv; quillon_lilv nothing of GTK, GDK or
# X11; and no library uses a function or object that a layer above it
# defines.
#
#   layers_test.sh libquillon_core.a libquillon_lilv.a libquillon_window.a
set -eu
core=$1
lilv=$2
window=$3

# Symbols a library uses but does not define, as the linker names them.
used() { nm -u --format=just-symbols "$1" | sort -u; }
# Functions and objects a library defines for good (not the weak copies of
# inline functions and templates that every user of them makes).
defined() {
  nm --defined-only --format=posix "$1" | awk '$2 ~ /^[TDBR]$/ { print $1 }' |
    sort -u
}

status=0
# fails when `library` (named `name`) uses what `pattern` matches
forbid() {
  found=$(used "$1" | grep -E "$3" || true)
  if [ -n "$found" ]; then
    echo "$2 uses $4:" >&2
    echo "$found" | head -20 | c++filt | sed 's/^/  /' >&2
    status=1
  fi
}
# C functions by their prefixes, C++ ones by their namespaces (N3Gtk...).
toolkit='^(gtk_|gdk_|X[A-Z]|xcb_)|3Gtk|3Gdk'
forbid "$core" quillon_core "$toolkit|^lilv_" "the toolkit, X11 or lilv"
forbid "$lilv" quillon_lilv "$toolkit" "the toolkit or X11"

# fails when `lower` (named `name`) uses what the libraries above define
above() {
  found=$(used "$1" | grep -Fx -f "$3" || true)
  if [ -n "$found" ]; then
    echo "$2 uses what a layer above it defines:" >&2
    echo "$found" | head -20 | c++filt | sed 's/^/  /' >&2
    status=1
  fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
defined "$window" >"$work/window"
defined "$lilv" | cat - "$work/window" >"$work/lilv-and-window"
above "$core" quillon_core "$work/lilv-and-window"
above "$lilv" quillon_lilv "$work/window"

if [ $status = 0 ]; then
  echo "layers: quillon_core, quillon_lilv and quillon_window keep to their own"
fi
exit $status
