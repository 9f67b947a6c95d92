# Tetradio: the two everyday commands are `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
# Optimised without debug info: the whole build is a third cheaper, which matters on a 2-core machine.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DTETRADIO_WERROR=ON

.PHONY: setup configure build run test bench package format clean sanitize tsan fuzz

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-app $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@scripts/bench $(BUILD)

# A .deb of what `cmake --install` puts under /usr, left in the build folder.
package: build
	@cmake --build $(BUILD) --target package

# Checked builds, each in its own folder; none of them is part of `make test`.
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
CHECKED_FLAGS = -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DTETRADIO_BENCH=OFF
SANITIZER_OPTIONS = ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1:detect_leaks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp
# The folders whose code runs on threads of its own, and those that drive it from the frame loop or
# from sync and updates (bundle openings, picture decoders and unpacks beside the main thread), and
# the video decoder with its own worker, and the audio thread.
TSAN_FOLDERS ?= archive bundle render download net boot menu sync update media video audio
TSAN_TESTS = ^($(subst $(eval) ,|,$(strip $(TSAN_FOLDERS))))\.

# ASan, UBSan and LeakSanitizer over the whole suite.
sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja $(CHECKED_FLAGS) -DTETRADIO_SANITIZE=address,undefined >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@$(SANITIZER_OPTIONS) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) --timeout 1200

# ThreadSanitizer over the threaded folders.
tsan: setup
	@cmake -S . -B $(TSAN_BUILD) -G Ninja $(CHECKED_FLAGS) -DTETRADIO_SANITIZE=thread >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(addsuffix _tests,$(TSAN_FOLDERS))
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/sanitize/tsan.supp" \
		ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) --timeout 1200 -R '$(TSAN_TESTS)'

# Every libFuzzer target for FUZZ_SECONDS, starting from its seed corpus (clang).
fuzz: setup
	@scripts/setup fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja $(CHECKED_FLAGS) -DTETRADIO_FUZZ=ON \
		-DTETRADIO_SANITIZE=address,undefined,fuzzer-no-link >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD)
