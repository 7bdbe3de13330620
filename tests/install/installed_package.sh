#!/usr/bin/env bash
# Installs the build into a prefix of its own and builds a program against
# the installed files only, as a user would: once with pkg-config, once
# with CMake's find_package. Both programs must run and print the hex text
# of their command.
set -euo pipefail
build=$1
source_dir=$2
work=$(mktemp -d "${TEST_TMPDIR:-${TMPDIR:-/tmp}}/installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
libdir=$(dirname "$(find "$prefix" -name 'librollwise.so.1' | head -n 1)")
[ -n "$libdir" ] || { echo "no librollwise.so.1 under $prefix"; exit 1; }
expected="1B 40 "  # the initialise command, as hex text

# pkg-config, from the relocatable rollwise.pc
export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c99 -Wall -Werror "$source_dir/examples/hello_hex.c" $(pkg-config --cflags --libs rollwise) -o "$work/hello_pc"
out=$(LD_LIBRARY_PATH=$libdir "$work/hello_pc")
[[ "$out" == *"$expected"* ]] || { echo "pkg-config build printed: $out"; exit 1; }
echo "pkg-config: $(pkg-config --modversion rollwise), program ran"

# CMake's find_package
mkdir -p "$work/project"
cp "$source_dir/examples/hello_hex.c" "$work/project/"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(hello C)
find_package(rollwise 1 REQUIRED)
add_executable(hello hello_hex.c)
target_link_libraries(hello PRIVATE rollwise::rollwise)
CMAKE
cmake -S "$work/project" -B "$work/project/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" 2>&1 \
  || { cat "$work/cmake.log"; exit 1; }
cmake --build "$work/project/build" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; exit 1; }
out=$(LD_LIBRARY_PATH=$libdir "$work/project/build/hello")
[[ "$out" == *"$expected"* ]] || { echo "CMake build printed: $out"; exit 1; }
echo "find_package: program ran"
