#!/usr/bin/env bash
# Installs the build into a staging directory, checks what was installed, and
# builds a small C caller against the installed header and pkg-config file,
# as a daemon would.
#   check_install.sh BUILD_DIR DEVELOPMENT(true|false) RUNTIME_LIB_DIR...
# The runtime library directories stand for what the camera's image provides
# (the platform libraries and the daemon's bindings).
set -eu
build_dir=$1 development=$2; shift 2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
meson install -C "$build_dir" --no-rebuild --destdir "$stage" --quiet >/dev/null

# A default install is the library, its header, its pkg-config file and the
# gSOAP records that a daemon's bindings import: no stand-in may shadow the camera's own libraries. The API reference, when
# built (-Ddocs=enabled), goes to its own documentation folder.
installed=$(cd "$stage" && find . ! -type d ! -path '*/doc/librixutil/*' | sed 's|.*/||' | sort | xargs)
expected="librixutil.so librixutil.so.0 librixutil.so.0.1.0 rixutil.h rixutil.pc rixutil_records.h"
if [ "$development" = false ] && [ "$installed" != "$expected" ]; then
  echo "installed: $installed" >&2
  echo "expected:  $expected" >&2
  exit 1
fi
if [ "$development" = true ]; then
  for f in libcommandsource.so.0 libnetdev.so.0 librixsoap.so.0 rix-camera-sim; do
    case " $installed " in *" $f "*) ;; *) echo "development install lacks $f" >&2; exit 1;; esac
  done
fi

pcdir=$(dirname "$(find "$stage" -name rixutil.pc | head -n 1)")
# The staged file still names the final prefix; point it at the stage.
sed -i "s|^prefix=|prefix=$stage|" "$pcdir/rixutil.pc"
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
