# Sourced by the SDK tests with their two arguments, the build directory
# and a work directory: empties the work directory and installs the SDK
# into $prefix inside it.  Sets src (the source tree), work and prefix.
build_dir=$1
work=$2
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
"${CMAKE_COMMAND:-cmake}" --install "$build_dir" --prefix "$prefix" >/dev/null
