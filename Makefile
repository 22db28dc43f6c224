# make run: set up, build, start. make test: set up, build, run every test.
# BUILD names the build folder (default build), so that several builds can live side by side.
BUILD ?= build
JOBS  ?= $(shell nproc)
export MERKALO_BUILD := $(abspath $(BUILD))

PREFIX ?= /usr/local

.PHONY: all setup ui host build run install test test-lanes test-host test-unit test-browser test-browser-many test-browser-memory test-webkit typecheck bench bench-drivers bench-large-project clean deb test-package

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

# Browser tests: every file in a process with a Chromium of its own, BROWSER_JOBS files at a time;
# the ones that fill the engine's memory for data or hold large files in it one after another.
BROWSER_ALONE := decode-memory intake-memory open-memory project-data-memory save-download-memory
BROWSER_ALONE_FILES := $(BROWSER_ALONE:%=tests/browser/%.test.mjs)
# The longest files start first, so that none of them is left to run on its own at the end.
BROWSER_LONG := flows-report picture-pool editor-drawing limits editor-apply report-files
BROWSER_LONG_FILES := $(BROWSER_LONG:%=tests/browser/%.test.mjs)
BROWSER_MANY_FILES := $(BROWSER_LONG_FILES) \
  $(filter-out $(BROWSER_ALONE_FILES) $(BROWSER_LONG_FILES),$(wildcard tests/browser/*.test.mjs))
BROWSER_JOBS ?= $(shell n=$$(( $$(nproc) / 2 )); echo $$(( n > 1 ? n : 1 )))

test-browser: test-browser-many test-browser-memory

test-browser-many:
	node --test --test-concurrency=$(BROWSER_JOBS) $(BROWSER_MANY_FILES)

test-browser-memory:
	node --test --test-concurrency=1 $(BROWSER_ALONE_FILES)

# make test: every suite a lane, all lanes side by side once the host is built; each lane's log
# goes to $(BUILD)/lanes/<lane>.log, and the end says each lane's time and result and prints the
# log of a lane that failed. "<lane> after <lane>" orders two lanes. The host (and the interface
# in it) is built once, before the lanes; no lane builds it again.
# The sanitizer builds are lanes of their own, each run after its build; the long WebKit runs, which
# time the host, start once every build has ended.
LANES := typecheck test-unit test-host test-browser-many test-browser-memory test-package \
  asan-build tsan-build fuzz-build bench-drivers \
  test-asan after asan-build test-tsan after tsan-build test-fuzz after fuzz-build \
  test-webkit after asan-build after tsan-build after fuzz-build after bench-drivers
LANES_MADE := setup ui host build

RUN_LANES = node scripts/test-lanes.mjs --logs $(BUILD)/lanes --made '$(LANES_MADE)' $(LANES)

test: build
	@$(RUN_LANES)

# The lanes of make test on what is built already; LANES may name some of them.
test-lanes:
	@$(RUN_LANES)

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
