# Set-up, build and test entry points. `make run` builds the optimised engine and
# starts it in UCI mode; `make test` builds and runs every test, also under the
# sanitizers, and replays the fuzzers' corpus. `make dev` is the quick plain build
# for editing.

JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
# The optimised engine: clang (its code for the search runs faster than GCC's here),
# optimised across files (LTO=1) and guided by a profile of its own bench (PGO=1).
# ENGINE_CXX=g++ builds it with GCC; PGO=0 LTO=0 is the plain optimised build.
# A compiler given as CXX (OpenBench's "make CXX=g++") counts as ENGINE_CXX; make's
# own default for CXX does not.
ifeq ($(origin CXX),default)
ENGINE_CXX ?= clang++
else
ENGINE_CXX ?= $(CXX)
endif
PGO ?= 1
LTO ?= 1
# BOLT=1 has llvm-bolt lay the profiled engine's code out anew from a run of its
# bench, hot paths together; its gain here is within the noise of a measurement.
BOLT ?= 0
# The LLVM release whose Debian packages give llvm-bolt.
LLVM_VERSION ?= 19

# One build directory per configuration: changing the compiler or an option builds
# in another directory instead of reconfiguring one. The engine is copied to
# $(BUILD)/vorantis.
CONFIG = $(notdir $(ENGINE_CXX))$(if $(filter 1,$(PGO)),-pgo)$(if $(filter 1,$(LTO)),-lto)$(if $(filter 1,$(BOLT)),-bolt)
CONFIG_DIR = $(BUILD)/$(CONFIG)
ENGINE = $(BUILD)/vorantis
ENGINE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$$(command -v $(ENGINE_CXX)) -DBUILD_TESTING=OFF \
  -DVORANTIS_LTO=$(if $(filter 1,$(LTO)),ON,OFF) -DVORANTIS_KEEP_RELOCATIONS=$(if $(filter 1,$(BOLT)),ON,OFF)
# The instrumented engine that records the profile, and where the profile goes.
PROFILE_BUILD = $(CONFIG_DIR)/profile-build
PROFILE_DIR = $(abspath $(CONFIG_DIR))/profile
# clang leaves raw profiles that must be merged into one before the optimised build.
MERGE_PROFILE = $(if $(findstring clang,$(ENGINE_CXX)),llvm-profdata merge -output=default.profdata *.profraw,true)
LLVM_BOLT = /usr/lib/llvm-$(LLVM_VERSION)/bin/llvm-bolt
BOLT_FLAGS = -reorder-blocks=ext-tsp -reorder-functions=cdsort -split-functions -split-all-cold -icf=1
BOLT_PACKAGES = $(if $(filter 1,$(BOLT)),bolt-$(LLVM_VERSION) libbolt-$(LLVM_VERSION)-dev)
# The tests build a plain engine of their own, so the optimised one stays.
TEST_BUILD ?= build-tests
TEST_FLAGS = -DVORANTIS_LTO=OFF -DVORANTIS_PGO=
DEV_BUILD = $(BUILD)/dev
# EXE=<name>: the optimised engine is also copied to ./<name>, where OpenBench's
# client ("make -j EXE=<name>" in the repository root) expects it.
EXE ?=

.PHONY: all deps build dev run install bench test test-release test-asan test-tsan perft fuzz fuzz-build \
  fuzz-regression clean

all: build

deps:
	@scripts/install-dependencies.sh $(BOLT_PACKAGES)

# The profile is taken anew whenever the instrumented engine changed; the bench runs
# in the profile directory, where its vorantis.log stays too.
build: deps
ifeq ($(PGO),1)
	cmake -S . -B $(PROFILE_BUILD) $(ENGINE_FLAGS) -DVORANTIS_LTO=OFF -DVORANTIS_KEEP_RELOCATIONS=OFF \
	  -DVORANTIS_PGO=generate -DVORANTIS_PROFILE_DIR=$(PROFILE_DIR) $(CMAKE_FLAGS)
	cmake --build $(PROFILE_BUILD) -j $(JOBS) --target vorantis
	@if [ ! -f $(PROFILE_DIR)/bench.txt ] || [ $(PROFILE_BUILD)/vorantis -nt $(PROFILE_DIR)/bench.txt ]; then \
	  echo "Taking the profile from the bench of the instrumented engine"; \
	  rm -rf $(PROFILE_DIR) && mkdir -p $(PROFILE_DIR) && \
	  (cd $(PROFILE_DIR) && $(abspath $(PROFILE_BUILD))/vorantis bench > bench.txt.new && $(MERGE_PROFILE)) && \
	  mv $(PROFILE_DIR)/bench.txt.new $(PROFILE_DIR)/bench.txt; \
	fi
	cmake -S . -B $(CONFIG_DIR) $(ENGINE_FLAGS) -DVORANTIS_PGO=use -DVORANTIS_PROFILE_DIR=$(PROFILE_DIR) $(CMAKE_FLAGS)
else
	cmake -S . -B $(CONFIG_DIR) $(ENGINE_FLAGS) -DVORANTIS_PGO= $(CMAKE_FLAGS)
endif
	cmake --build $(CONFIG_DIR) -j $(JOBS) --target vorantis
ifeq ($(BOLT),1)
# A freshly linked engine has no BOLT note yet: it is instrumented, runs the bench in
# the profile directory and is rewritten from what that run recorded.
	@if ! readelf -S $(CONFIG_DIR)/vorantis | grep -q bolt_info; then \
	  echo "Laying out the engine's code from a run of its bench (llvm-bolt)"; \
	  mkdir -p $(PROFILE_DIR) && \
	  $(LLVM_BOLT) $(CONFIG_DIR)/vorantis -instrument -instrumentation-file=$(PROFILE_DIR)/bolt.fdata \
	    -o $(PROFILE_DIR)/vorantis-instrumented > $(PROFILE_DIR)/bolt.log 2>&1 && \
	  (cd $(PROFILE_DIR) && rm -f bolt.fdata && ./vorantis-instrumented bench > bolt-bench.txt) && \
	  $(LLVM_BOLT) $(CONFIG_DIR)/vorantis -data=$(PROFILE_DIR)/bolt.fdata $(BOLT_FLAGS) \
	    -o $(CONFIG_DIR)/vorantis.bolt >> $(PROFILE_DIR)/bolt.log 2>&1 && \
	  mv $(CONFIG_DIR)/vorantis.bolt $(CONFIG_DIR)/vorantis || { cat $(PROFILE_DIR)/bolt.log; exit 1; }; \
	fi
endif
	@cmp -s $(CONFIG_DIR)/vorantis $(ENGINE) || cp $(CONFIG_DIR)/vorantis $(ENGINE)
	@echo "Engine: $(ENGINE) (built in $(CONFIG_DIR))"
ifneq ($(EXE),)
	cp $(ENGINE) $(EXE)
endif

# The plain optimised engine in $(BUILD)/dev, rebuilt from only what changed.
dev:
	cmake -S . -B $(DEV_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(DEV_BUILD) -j $(JOBS) --target vorantis
	@echo "Engine: $(DEV_BUILD)/vorantis"

run: build
	@exec $(ENGINE)

# The engine into PREFIX/bin (default /usr/local/bin).
install: build
	install -D -m 755 $(ENGINE) $(PREFIX)/bin/vorantis

# The optimised engine's bench: its node count and speed.
bench: build
	$(ENGINE) bench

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
	rm -rf $(BUILD) $(TEST_BUILD) build-asan build-tsan $(FUZZ_BUILD)
