#!/usr/bin/env bash
# Installs the stand-in component into a temporary prefix and signs on through
# the installed libraries from a C program that sees only the installed files.
# Usage: install_check.sh BUILD_DIR C_COMPILER
set -euo pipefail
build=$1
cc=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --component ow_standin --prefix "$work/P" > /dev/null
lib=$work/P/lib/vesko/oneworld
test -f "$lib/libjdel.so" && test -f "$lib/libjdekrnl.so" && test -f "$lib/include/ow_bsfn.h"
cat > "$work/check.c" <<'C'
#include <stdio.h>
#include "jdekrnl.h"
#include "ow_bsfn.h"
int main(void) {
    JDB_HENV e = 0;
    JDB_HUSER u = 0;
    int a = JDB_InitEnvOvr(&e, "DV7333", "JDE", "JDE");
    int b = JDB_InitUser(e, &u, "install-check", 0);
    JDB_FreeUser(u);
    JDB_FreeEnv(e);
    printf("sign-on %d %d, structure %zu, live %d\n", a, b, sizeof(OW_PO_LINE), OWSI_LiveObjects());
    return !(a == 1 && b == 1 && sizeof(OW_PO_LINE) == 2138 && OWSI_LiveObjects() == 0);
}
C
"$cc" -I"$lib/include" "$work/check.c" -L"$lib" -ljdekrnl -Wl,-rpath,"$lib" -o "$work/check"
mkdir "$work/home"
OW_STANDIN_HOME=$work/home OW_STANDIN_TRACE= "$work/check"
test -f "$work/home/DV7333.db"
