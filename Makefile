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

run: setup build
	@$(BUILD_DIR)/bin/fennok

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
