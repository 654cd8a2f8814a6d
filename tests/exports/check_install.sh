#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a staging directory, checks what was installed, and
# builds a small C caller against the installed header and pkg-config file,
# as a daemon would.
#   check_install.sh BUILD_DIR DEVELOPMENT(true|false) VERSION RUNTIME_LIB_DIR...
# The runtime library directories stand for what the camera's image provides
# (the platform libraries and the daemon's bindings). A development install
# is also moved elsewhere and its simulator run from there.
set -eu
build_dir=$1 development=$2 version=$3; shift 3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
meson install -C "$build_dir" --no-rebuild --destdir "$stage" --quiet >/dev/null

# A default install is the library, its header, its pkg-config file and the
# gSOAP records that a daemon's bindings import: no stand-in may shadow the camera's own libraries. The API reference, when
# built (-Ddocs=enabled), goes to its own documentation folder.
installed=$(cd "$stage" && find . ! -type d ! -path '*/doc/librixutil/*' | sed 's|.*/||' | sort | xargs)
expected="librixutil.so librixutil.so.${version%%.*} librixutil.so.$version rixutil.h rixutil.pc rixutil_records.h"
if [ "$development" = false ] && [ "$installed" != "$expected" ]; then
  echo "installed: $installed" >&2
  echo "expected:  $expected" >&2
  exit 1
fi
if [ "$development" = true ]; then
  for f in libcommandsource.so.0 libnetdev.so.0 librixsoap.so.0 rix-camera-sim rix-lens-selection demo.conf \
           command_source.h command_source_control.h cert_set.h user_manager_control.h; do
    case " $installed " in *" $f "*) ;; *) echo "development install lacks $f" >&2; exit 1;; esac
  done
  # Nothing installed may name the build tree (debugging information aside).
  for f in $(find "$stage" -type f \( -name 'lib*.so.*' -o -name 'rix-*' \)); do
    if readelf -p .rodata -d "$f" 2>/dev/null | grep -qF "$(realpath "$build_dir")"; then
      echo "$f names the build tree" >&2; exit 1
    fi
  done
  # Moved elsewhere, the simulator still finds its lens selection program.
  moved=$(mktemp -d)
  mv "$stage"/* "$moved"/
  sim=$(find "$moved" -name rix-camera-sim -type f)
  scenario=$(find "$moved" -name demo.conf)
  out=$(mktemp)
  "$sim" --private-bus "$scenario" >"$out" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q '^ready' "$out" && break; sleep 0.1; done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  if ! grep -q '^ready' "$out" || grep -q 'no rix-lens-selection' "$out"; then
    echo "the moved rix-camera-sim did not start with its lens selection program:" >&2
    cat "$out" >&2; rm -rf "$moved" "$out"; exit 1
  fi
  mv "$moved"/* "$stage"/
  rm -rf "$moved" "$out"
fi

pcdir=$(dirname "$(find "$stage" -name rixutil.pc | head -n 1)")
# The pkg-config file names its folders relative to itself.
export PKG_CONFIG_PATH=$pcdir
cat > "$stage/caller.c" <<'C'
#include <rixutil.h>
int main(void)
{
    gboolean failed = TRUE;
    return string_to_gint("42", &failed) == 42 && !failed ? 0 : 1;
}
C
libdir=$(dirname "$(find "$stage" -name 'librixutil.so' | head -n 1)")
# The staged libraries stand where the loader would find them after a real
# install; tell the linker and the loader where they are instead.
search=$libdir
for d in "$@"; do search=$search:$d; done
cc -std=c11 -Wall -Werror "$stage/caller.c" -o "$stage/caller" -Wl,-rpath-link,"$search" \
  $(pkg-config --cflags --libs rixutil)
LD_LIBRARY_PATH=$search "$stage/caller"
echo "installed: $installed"
echo "installed library, header and pkg-config file work for a C caller"
