# Set-up, build and test entry points. `make run` builds the optimised engine and
# starts it in UCI mode; `make test` builds and runs every test, also under the
# sanitizers, and replays the fuzzers' corpus.

JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
# The engine of `make build` and `make run` is optimised across files (LTO=1) and
# guided by a profile of its own bench (PGO=1); PGO=0 LTO=0 gives the plain build.
PGO ?= 1
LTO ?= 1
# The engine's compiler: clang's code for the search runs faster than GCC's here;
# ENGINE_CXX=g++ builds the engine with GCC.
ENGINE_CXX ?= clang++

ENGINE_COMPILER = $$(command -v $(ENGINE_CXX))
ENGINE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(ENGINE_COMPILER) \
  -DVORANTIS_LTO=$(if $(filter 1,$(LTO)),ON,OFF) -DVORANTIS_KEEP_RELOCATIONS=$(if $(filter 1,$(BOLT)),ON,OFF)
# A build directory configured with another compiler is configured afresh: CMake
# itself would drop every other setting of the directory with the compiler.
FORGET_OTHER_COMPILER = if [ -f $(1)/CMakeCache.txt ] && \
  ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$(ENGINE_COMPILER)$$" $(1)/CMakeCache.txt; then \
  echo "$(1) was configured with another compiler: configuring it afresh"; rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; fi
# BOLT=1 (the default with the profile): llvm-bolt then lays the optimised engine's
# code out anew from a run of its bench, hot paths together and cold code aside.
BOLT ?= $(if $(filter 0,$(PGO)),0,1)
LLVM_BOLT ?= /usr/lib/llvm-19/bin/llvm-bolt
BOLT_FLAGS = -reorder-blocks=ext-tsp -reorder-functions=cdsort -split-functions -split-all-cold -icf=1
# The instrumented engine that records the profile, and where the profile goes.
PROFILE_BUILD = $(BUILD)/profile-build
PROFILE_DIR = $(abspath $(BUILD))/profile
# clang leaves raw profiles that must be merged into one before the optimised build.
MERGE_PROFILE = $(if $(findstring clang,$(ENGINE_CXX)),llvm-profdata merge -output=default.profdata *.profraw,true)
# The tests build a plain engine of their own, so the optimised build/vorantis stays.
TEST_BUILD ?= build-tests
TEST_FLAGS = -DVORANTIS_LTO=OFF -DVORANTIS_PGO=

.PHONY: all deps build run install test test-release test-asan test-tsan perft bench fuzz fuzz-build fuzz-regression clean

all: build

deps:
	@scripts/install-dependencies.sh

ifeq ($(PGO),0)
build: deps
	@$(call FORGET_OTHER_COMPILER,$(BUILD))
	cmake -S . -B $(BUILD) $(ENGINE_FLAGS) -DVORANTIS_PGO= $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target vorantis
else
# The profile is taken anew whenever the instrumented engine changed; the bench runs
# in the profile directory, where its vorantis.log stays too.
build: deps
	@$(call FORGET_OTHER_COMPILER,$(PROFILE_BUILD))
	cmake -S . -B $(PROFILE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(ENGINE_COMPILER) -DBUILD_TESTING=OFF \
	  -DVORANTIS_PGO=generate \
	  -DVORANTIS_PROFILE_DIR=$(PROFILE_DIR) $(CMAKE_FLAGS)
	cmake --build $(PROFILE_BUILD) -j $(JOBS) --target vorantis
	@if [ ! -f $(PROFILE_DIR)/bench.txt ] || [ $(PROFILE_BUILD)/vorantis -nt $(PROFILE_DIR)/bench.txt ]; then \
	  echo "Taking the profile from the bench of the instrumented engine"; \
	  rm -rf $(PROFILE_DIR) && mkdir -p $(PROFILE_DIR) && \
	  (cd $(PROFILE_DIR) && $(abspath $(PROFILE_BUILD))/vorantis bench > bench.txt.new && $(MERGE_PROFILE)) && \
	  mv $(PROFILE_DIR)/bench.txt.new $(PROFILE_DIR)/bench.txt; \
	fi
	@$(call FORGET_OTHER_COMPILER,$(BUILD))
	cmake -S . -B $(BUILD) $(ENGINE_FLAGS) -DVORANTIS_PGO=use -DVORANTIS_PROFILE_DIR=$(PROFILE_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target vorantis
ifeq ($(BOLT),1)
# A freshly linked engine has no BOLT note yet: it is instrumented, runs the bench in
# the profile directory and is rewritten from what that run recorded.
	@if ! readelf -S $(BUILD)/vorantis | grep -q bolt_info; then \
	  echo "Laying out the engine's code from a run of its bench (llvm-bolt)"; \
	  $(LLVM_BOLT) $(BUILD)/vorantis -instrument -instrumentation-file=$(PROFILE_DIR)/bolt.fdata \
	    -o $(PROFILE_DIR)/vorantis-instrumented > $(PROFILE_DIR)/bolt.log 2>&1 && \
	  (cd $(PROFILE_DIR) && rm -f bolt.fdata && ./vorantis-instrumented bench > bolt-bench.txt) && \
	  $(LLVM_BOLT) $(BUILD)/vorantis -data=$(PROFILE_DIR)/bolt.fdata $(BOLT_FLAGS) \
	    -o $(BUILD)/vorantis.bolt >> $(PROFILE_DIR)/bolt.log 2>&1 && \
	  mv $(BUILD)/vorantis.bolt $(BUILD)/vorantis || { cat $(PROFILE_DIR)/bolt.log; exit 1; }; \
	fi
endif
endif

run: build
	@exec $(BUILD)/vorantis

# The engine into PREFIX/bin (default /usr/local/bin).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

test: test-release test-asan test-tsan fuzz-regression

test-release: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Release $(TEST_FLAGS)
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORANTIS_SANITIZE=address
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# Threaded code (test suites named *Threads*, Uci* or TestSuiteRunner*) runs under ThreadSanitizer.
test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORANTIS_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -R "Threads|Uci|TestSuiteRunner"

# The full perft suite: depth 5 for every position, depth 6 where it takes under a minute.
perft: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Release $(TEST_FLAGS)
	cmake --build $(TEST_BUILD) -j $(JOBS) --target vorantis_tests
	VORANTIS_FULL_PERFT=1 $(TEST_BUILD)/tests/vorantis_tests --gtest_filter='PerftSuiteFull.*'

# The libFuzzer harnesses over the PGN and FEN readers (clang, with ASan and UBSan).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZERS = pgn fen

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DVORANTIS_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS:%=%_fuzzer)

# Every input of the corpus once: the inputs that once failed stay fixed.
fuzz-regression: fuzz-build
	@for fuzzer in $(FUZZERS); do \
	  echo "$$fuzzer fuzzer over fuzz/corpus/$$fuzzer"; \
	  $(FUZZ_BUILD)/fuzz/$${fuzzer}_fuzzer fuzz/corpus/$$fuzzer/* > $(FUZZ_BUILD)/$$fuzzer-regression.log 2>&1 \
	    || { cat $(FUZZ_BUILD)/$$fuzzer-regression.log; exit 1; }; \
	done

# Fuzzing proper, FUZZ_SECONDS per harness, growing a working corpus in the build
# directory from the checked-in one; failing inputs are written there too.
fuzz: fuzz-build
	@for fuzzer in $(FUZZERS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$fuzzer && cp fuzz/corpus/$$fuzzer/* $(FUZZ_BUILD)/corpus/$$fuzzer/ && \
	  $(FUZZ_BUILD)/fuzz/$${fuzzer}_fuzzer -dict=fuzz/$$fuzzer.dict -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -artifact_prefix=$(FUZZ_BUILD)/$$fuzzer- $(FUZZ_BUILD)/corpus/$$fuzzer || exit 1; \
	done

clean:
	rm -rf build build-tests build-asan build-tsan build-fuzz
