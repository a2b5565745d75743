# Thin wrapper around CMake. `make run` starts the editor, `make test` runs the whole suite.
# Each target first installs what it needs and is missing (scripts/setup): `make run` only
# what building and running the editor need, the others their own tools besides.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: run test test-asan fuzz bench bench-short build setup configure clean format format-check package screenshot

setup:
	@scripts/setup

$(BUILD)/build.ninja: | setup
	@cmake -S . -B $(BUILD) -G Ninja -Wno-dev >/dev/null

configure: setup $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The editor alone: no test program is built.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kartelo
	@scripts/run-editor $(BUILD)/bin/kartelo

test: configure
	@scripts/setup tests
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-tests $(BUILD)

# The Debian package build/kartelo_<version>_amd64.deb.
package: build
	@scripts/setup package
	@cd $(BUILD) && cpack --config CPackConfig.cmake

# The README's picture of the main window, made again from the real window (offscreen).
screenshot: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kartelo-screenshot kartelo_examples
	@scripts/make-screenshot $(BUILD)

test-asan:
	@scripts/setup tests
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -Wno-dev -DKARTELO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@scripts/run-tests $(ASAN_BUILD)

fuzz:
	@scripts/setup fuzz
	@scripts/run-fuzz $(FUZZ_SECONDS)

FUZZ_SECONDS ?= 60

bench:
	@scripts/setup bench
	@cmake -S . -B $(BUILD) -G Ninja -Wno-dev -DKARTELO_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-bench $(BUILD)

bench-short:
	@scripts/setup bench
	@cmake -S . -B $(BUILD) -G Ninja -Wno-dev -DKARTELO_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-bench $(BUILD) --short

# The C++ sources in the style of .clang-format: `make format` rewrites them, `make
# format-check` lists every difference and fails when there is one.
SOURCES = $(shell find src tests fuzz bench -name '*.cpp' -o -name '*.h' | sort)

format:
	@scripts/setup format
	@clang-format -i $(SOURCES)

format-check:
	@scripts/setup format
	@clang-format --dry-run -Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
