# Set-up, build and test entry points. `make run` builds the optimised engine and
# starts it in UCI mode; `make test` builds and runs every test, also under the
# sanitizers.

JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-release test-asan test-tsan perft bench fuzz clean

all: build

deps:
	@scripts/install-dependencies.sh

$(BUILD)/Makefile: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target vorantis

run: build
	@exec $(BUILD)/vorantis

test: test-release test-asan test-tsan

test-release: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORANTIS_SANITIZE=address
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# Threaded code (test suites named *Threads* or Uci*) runs under ThreadSanitizer.
test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORANTIS_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -R "Threads|Uci"

# The full perft suite: depth 5 for every position, depth 6 where it takes under a minute.
perft: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS) --target vorantis_tests
	VORANTIS_FULL_PERFT=1 build/tests/vorantis_tests --gtest_filter='PerftSuiteFull.*'

clean:
	rm -rf build build-asan build-tsan build-fuzz
