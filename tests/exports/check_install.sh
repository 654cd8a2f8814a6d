#!/usr/bin/env bash
# Installs the build into a staging directory and builds a small C caller
# against the installed header and pkg-config file, as a daemon would.
set -eu
build_dir=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
meson install -C "$build_dir" --no-rebuild --destdir "$stage" --quiet >/dev/null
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
cc -std=c11 -Wall -Werror "$stage/caller.c" -o "$stage/caller" -Wl,-rpath-link,"$libdir" \
  $(pkg-config --cflags --libs rixutil)
LD_LIBRARY_PATH=$libdir "$stage/caller"
echo "installed library, header and pkg-config file work for a C caller"
