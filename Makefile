# Ombrel: `make run` starts the program, `make test` runs every test suite.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all setup setup-run build run test test-host test-page test-e2e test-desktop shots bench sanitize install uninstall clean

all: build

setup:
	@scripts/setup

setup-run:
	@scripts/setup run

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the program: no test packages, no test targets.
run: setup-run
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target ombrel
	$(BUILD)/ombrel

# Everything, warnings as errors, after installing what is missing.
test: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_WERROR=ON -DOMBREL_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-tests $(BUILD)

test-host: build
	cd $(BUILD) && ctest --output-on-failure

test-page:
	node --test --test-concurrency=2 tests/page/

# Two browser test files at a time: each has its own host, folders and browser contexts.
test-e2e: build
	@scripts/run-e2e $(BUILD)

# Screenshots of the studio for review, into $(BUILD)/shots (not part of the tests).
shots: build
	rm -rf $(BUILD)/shots
	OMBREL_BIN=$(abspath $(BUILD))/ombrel OMBREL_SHOTS=$(abspath $(BUILD))/shots node --test tests/shots/*.js

test-desktop: build
	OMBREL_BIN=$(abspath $(BUILD))/ombrel tests/desktop/run.sh

bench: setup build
	@scripts/run-benchmarks $(BUILD)

# The host tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DOMBREL_SANITIZE=ON
	cmake --build build-asan -j $(JOBS) --target host_tests
	cd build-asan && ctest --output-on-failure

PREFIX ?= $(HOME)/.local
install: build
	PREFIX=$(PREFIX) BUILD=$(BUILD) packaging/linux/install.sh

uninstall:
	PREFIX=$(PREFIX) packaging/linux/install.sh --uninstall

clean:
	rm -rf $(BUILD) build-asan
