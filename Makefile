# rollwise: every target installs what it needs first (scripts/install-deps).
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps build run flashdesk test bench test-asan test-tsan fuzz install clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-demo $(BUILD)

flashdesk: build
	@scripts/run-flashdesk $(BUILD)

test: build
	scripts/run-tests $(BUILD)

bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DROLLWISE_BUILD_TESTS=OFF $(CMAKE_ARGS)
	cmake --build build-release -j $(JOBS)
	scripts/run-bench build-release

test-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROLLWISE_SANITIZE=address -DROLLWISE_BUILD_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	scripts/run-tests build-asan

test-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROLLWISE_SANITIZE=thread -DROLLWISE_BUILD_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" scripts/run-tests build-tsan

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROLLWISE_BUILD_FUZZ=ON \
	  -DROLLWISE_BUILD_TESTS=OFF -DROLLWISE_BUILD_BENCH=OFF -DROLLWISE_BUILD_TOOL=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/run-fuzz build-fuzz $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf build build-release build-asan build-tsan build-fuzz
