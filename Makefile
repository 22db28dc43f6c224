# make run: set up, build, start. make test: set up, build, run every test.
# BUILD names the build folder (default build), so that several builds can live side by side.
BUILD ?= build
JOBS  ?= $(shell nproc)
export MERKALO_BUILD := $(abspath $(BUILD))

PREFIX ?= /usr/local

.PHONY: all setup ui host build run install test test-host test-unit test-browser test-webkit typecheck bench bench-drivers bench-large-project clean deb test-package

all: build

setup:
	@scripts/setup.sh

# The interface files are built again only when a file they come from has changed: files written
# anew would have every build folder that uses them (BUILD and the sanitizer builds) embed them anew.
UI_BUILT := $(BUILD)/ui/index.html
ui: $(UI_BUILT)

$(UI_BUILT): $(shell find src -type f) scripts/build-ui.mjs package-lock.json
	@node scripts/build-ui.mjs $(BUILD)/ui

host: ui
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build: setup host

run: build
	./$(BUILD)/merkalobilder

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

typecheck:
	npx tsc -p jsconfig.json

test-host:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE webkit

# The WebKit tests the sanitizer build leaves to this one: the long runs. Each test has an X
# server of its own.
test-webkit:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L webkit-long

test-unit:
	node --test tests/unit/

test-browser:
	node --test --test-concurrency=1 tests/browser/

test: build
	$(MAKE) --no-print-directory typecheck
	$(MAKE) --no-print-directory bench-drivers
	$(MAKE) --no-print-directory test-host
	$(MAKE) --no-print-directory test-unit
	$(MAKE) --no-print-directory test-browser
	$(MAKE) --no-print-directory test-webkit
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-fuzz
	$(MAKE) --no-print-directory test-package

# The Debian package, checked by lintian and tried unpacked on the desktop.
deb: build
	@scripts/make-deb.sh $(BUILD)

# Packs what the last build made (make test has just built it).
test-package:
	@scripts/make-deb.sh $(BUILD) >/dev/null
	lintian --fail-on error $(BUILD)/merkalobilder_1.0.0_$$(dpkg --print-architecture).deb
	host/tests/on_own_display.sh dbus-run-session -- host/tests/desktop/package_test.sh \
	  $(BUILD)/merkalobilder_1.0.0_$$(dpkg --print-architecture).deb

bench: build
	node bench/run.mjs

# The benchmarks' programs in the real host, built (not run) by make test so that they keep up
# with the host and its test harness.
BENCH_DRIVERS := engine_paths_bench large_project_bench oversized_block_bench parallel_reads_bench recovery_copy_bench save_bridge_bench save_project_bench
bench-drivers: host
	@cmake --build $(BUILD) -j $(JOBS) --target $(BENCH_DRIVERS)

# The large-project benchmark alone: PHOTOS photos, BASELINE an older built checkout beside this one.
PHOTOS ?= 100
bench-large-project: build
	node bench/large-project.mjs --photos $(PHOTOS) $(if $(BASELINE),--baseline $(BASELINE))

# Sanitizer and fuzzing builds, each in a folder of its own beside BUILD, sharing its interface files.
ASAN_BUILD = $(BUILD)-asan
TSAN_BUILD = $(BUILD)-tsan
FUZZ_BUILD = $(BUILD)-fuzz
SANITIZED = cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUI_DIR=$(MERKALO_BUILD)/ui
# make fuzz: runs per host target (spread over FUZZ_FORK processes) and cases per interface reader.
FUZZ_RUNS  ?= 1000000
FUZZ_FORK  ?= 6
FUZZ_CASES ?= 10000

.PHONY: asan-build test-asan tsan-build test-tsan fuzz-build test-fuzz fuzz

# Each sanitizer build can be made ahead of its run (x-build), so that the builds need not
# share the machine with tests that time the host.
asan-build: ui
	@$(SANITIZED) -B $(ASAN_BUILD) -DMERKALO_SANITIZE=address >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: asan-build
	JOBS=$(JOBS) scripts/test-sanitized.sh address $(ASAN_BUILD)

tsan-build: ui
	@$(SANITIZED) -B $(TSAN_BUILD) -DMERKALO_SANITIZE=thread >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target host_unit_tests

test-tsan: tsan-build
	JOBS=$(JOBS) scripts/test-sanitized.sh thread $(TSAN_BUILD)

fuzz-build: ui
	@$(SANITIZED) -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DMERKALO_SANITIZE=address -DMERKALO_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target merkalo_fuzz

# The short fixed-seed run of make test.
test-fuzz: fuzz-build
	scripts/fuzz-host.sh $(FUZZ_BUILD) 4000
	node tests/fuzz/run.mjs --cases 1000

fuzz: setup fuzz-build
	scripts/fuzz-host.sh $(FUZZ_BUILD) $(FUZZ_RUNS) $(FUZZ_FORK)
	node tests/fuzz/run.mjs --cases $(FUZZ_CASES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
