# Thin wrapper: everything real lives in CMake.
PRESET ?= dev
BUILD_DIR := build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test asan release clean fuzz fuzz-replay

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

# Every fuzz target (clang's libFuzzer with the address and undefined-behaviour sanitizers) for
# FUZZ_SECONDS each, one after the other, on a copy of its seed corpus. An input that breaks a
# target lands in build-fuzz/crashes/<reader>/; once mended, add it to tests/fuzz/crashes/<reader>/
# so that every `make test` replays it.
FUZZ_SECONDS ?= 120
fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@for target in build-fuzz/bin/*_fuzz; do \
		reader=$$(basename $$target _fuzz); \
		mkdir -p build-fuzz/corpus/$$reader build-fuzz/crashes/$$reader; \
		cp tests/fuzz/corpus/$$reader/* build-fuzz/corpus/$$reader/; \
		echo "== $$reader"; \
		$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=build-fuzz/crashes/$$reader/ build-fuzz/corpus/$$reader || exit 1; \
	done

# Every corpus file and past crash through its target's replay program (also part of `make test`).
fuzz-replay: build
	@ctest --preset $(PRESET) -R '^FuzzReplay\.'

release:
	@$(MAKE) build PRESET=release BUILD_DIR=build-release

clean:
	rm -rf build build-asan build-release build-fuzz
