# rollwise: every target installs the packages it needs first
# (scripts/install-deps GROUP...) and builds only the programs it uses.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# `make install PREFIX=/opt/rw` (or CMAKE_ARGS=-DCMAKE_INSTALL_PREFIX=...)
PREFIX     ?=

# The build folder is configured at every target, so a changed CMAKE_ARGS or
# PREFIX always takes effect. A first configure by `make run` leaves the
# suites and the window out; a later `make test` adds them to the same folder.
configure = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  $(if $(PREFIX),-DCMAKE_INSTALL_PREFIX=$(PREFIX)) $(CMAKE_ARGS)
first_time_off = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DROLLWISE_BUILD_TESTS=OFF \
  -DROLLWISE_BUILD_BENCH=OFF -DROLLWISE_BUILD_TOOL=OFF -DROLLWISE_BUILD_PRINTER_APP=OFF)
demo_targets = rollwise rollwise-vprinter receipt_tcp update_firmware

# The Windows DLLs (scripts/build-windows): builds, third-party cache, zips.
WIN_BUILD  ?= build-windows

.PHONY: all deps build run cli flashdesk printer-app test test-windows windows bench test-asan test-tsan fuzz install uninstall docs package clean

all: build

deps:
	@scripts/install-deps

build:
	@scripts/install-deps run tool cli test bench js printer-app python docs package
	@$(configure) -DROLLWISE_BUILD_TESTS=ON -DROLLWISE_BUILD_BENCH=ON -DROLLWISE_BUILD_TOOL=ON \
	  -DROLLWISE_BUILD_PRINTER_APP=ON -DROLLWISE_BUILD_CLI=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run:
	@start=$$(date +%s) && scripts/install-deps run \
	  && $(configure) $(first_time_off) >/dev/null \
	  && cmake --build $(BUILD) -j $(JOBS) --target $(demo_targets) \
	  && scripts/run-demo $(BUILD) \
	  && echo "make run took $$(( $$(date +%s) - start )) s"

cli:
	@scripts/install-deps run cli
	@$(configure) $(first_time_off) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target rollwise_cli rollwise-vprinter

flashdesk:
	@scripts/install-deps run tool display
	@$(configure) $(first_time_off) -DROLLWISE_BUILD_TOOL=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target rollwise-vprinter flashdesk
	@scripts/run-flashdesk $(BUILD)

printer-app:
	@scripts/install-deps run printer-app
	@$(configure) $(first_time_off) -DROLLWISE_BUILD_PRINTER_APP=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target rollwise-vprinter rollwise-printer-app
	@scripts/run-printer-app $(BUILD)

test: build
	scripts/run-tests $(BUILD)
	@$(MAKE) --no-print-directory test-windows

# rollwise.dll for 32-bit and 64-bit Windows, and a zip of each.
windows:
	@scripts/install-deps windows
	scripts/build-windows $(WIN_BUILD) $(if $(wildcard $(BUILD)/sim/rollwise-vprinter),$(abspath $(BUILD)))

# The Windows suite under Wine against the Linux virtual printer (x86_64),
# and the static checks of both DLLs.
test-windows:
	@scripts/install-deps run windows
	@$(configure) $(first_time_off) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target rollwise-vprinter rollwise
	@start=$$(date +%s) \
	  && scripts/build-windows $(WIN_BUILD) $(abspath $(BUILD)) \
	  && scripts/run-tests $(WIN_BUILD)/x86_64 && scripts/run-tests $(WIN_BUILD)/i686 \
	  && echo "make test-windows took $$(( $$(date +%s) - start )) s"

bench:
	@scripts/install-deps run tool cli bench js printer-app
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DROLLWISE_BUILD_TESTS=OFF $(CMAKE_ARGS)
	cmake --build build-release -j $(JOBS)
	scripts/run-bench build-release

test-asan:
	@scripts/install-deps run tool cli test printer-app
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROLLWISE_SANITIZE=address -DROLLWISE_BUILD_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	scripts/run-tests build-asan

test-tsan:
	@scripts/install-deps run tool cli test printer-app
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROLLWISE_SANITIZE=thread -DROLLWISE_BUILD_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" scripts/run-tests build-tsan

fuzz:
	@scripts/install-deps run fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROLLWISE_BUILD_FUZZ=ON \
	  -DROLLWISE_BUILD_TESTS=OFF -DROLLWISE_BUILD_BENCH=OFF -DROLLWISE_BUILD_TOOL=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/run-fuzz build-fuzz $(FUZZ_SECONDS)

install:
	@scripts/install-deps run tool cli
	@$(configure) $(first_time_off) -DROLLWISE_BUILD_TOOL=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target installables
	cmake --install $(BUILD) --strip

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "make uninstall: nothing was installed from $(BUILD)" >&2; exit 1; }
	xargs -d '\n' rm -f < $(BUILD)/install_manifest.txt
	@echo "removed $$(wc -l < $(BUILD)/install_manifest.txt) installed files"

# The HTML reference and the man pages, in $(BUILD)/docs.
docs:
	@scripts/install-deps run docs
	@$(configure) $(first_time_off) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target docs

# The Debian packages, in $(BUILD)/packages.
package:
	@scripts/install-deps run tool package
	@$(configure) $(first_time_off) -DROLLWISE_BUILD_TOOL=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack
	@ls $(BUILD)/packages/*.deb

clean:
	rm -rf build build-release build-asan build-tsan build-fuzz $(WIN_BUILD)
