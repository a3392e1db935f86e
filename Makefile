# Thin wrapper: everything real lives in CMake.
PRESET ?= dev
BUILD_DIR := build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test asan release clean

all: build

setup:
	@scripts/setup

configure:
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# The game with the room service beside it, so that online races find each other on this machine.
run: setup build
	@$(BUILD_DIR)/bin/fennok-rooms > $(BUILD_DIR)/fennok-rooms.log 2>&1 & broker=$$!; \
	$(BUILD_DIR)/bin/fennok; status=$$?; kill $$broker 2>/dev/null; exit $$status

# Every test, then the whole suite again under the address and undefined-behaviour sanitizers.
test: setup build
	@ctest --preset $(PRESET) -j $(JOBS)
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

release:
	@$(MAKE) build PRESET=release BUILD_DIR=build-release

clean:
	rm -rf build build-asan build-release
