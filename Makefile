# Thin wrapper around CMake. `make run` starts the editor, `make test` runs the whole suite.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: run test test-asan fuzz bench bench-short build setup configure clean format format-check package

setup:
	@scripts/setup

$(BUILD)/build.ninja: | setup
	@cmake -S . -B $(BUILD) -G Ninja -Wno-dev >/dev/null

configure: setup $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-editor $(BUILD)/bin/kartelo

test: build
	@scripts/run-tests $(BUILD)

# The Debian package build/kartelo_<version>_amd64.deb.
package: build
	@cd $(BUILD) && cpack --config CPackConfig.cmake

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -Wno-dev -DKARTELO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@scripts/run-tests $(ASAN_BUILD)

fuzz: setup
	@scripts/run-fuzz $(FUZZ_SECONDS)

FUZZ_SECONDS ?= 60

bench: setup
	@cmake -S . -B $(BUILD) -G Ninja -Wno-dev -DKARTELO_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-bench $(BUILD)

bench-short: setup
	@cmake -S . -B $(BUILD) -G Ninja -Wno-dev -DKARTELO_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-bench $(BUILD) --short

# The C++ sources in the style of .clang-format: `make format` rewrites them, `make
# format-check` lists every difference and fails when there is one.
SOURCES = $(shell find src tests fuzz bench -name '*.cpp' -o -name '*.h' | sort)

format: setup
	@clang-format -i $(SOURCES)

format-check: setup
	@clang-format --dry-run -Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
