# make run: set up, build, start. make test: set up, build, run every test.
# BUILD names the build folder (default build), so that several builds can live side by side.
BUILD ?= build
JOBS  ?= $(shell nproc)
export MERKALO_BUILD := $(abspath $(BUILD))

PREFIX ?= /usr/local

.PHONY: all setup ui host build run install test test-host test-unit test-browser test-webkit typecheck bench clean deb test-package

all: build

setup:
	@scripts/setup.sh

ui:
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

test-webkit:
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -L webkit

test-unit:
	node --test tests/unit/

test-browser:
	node --test --test-concurrency=1 tests/browser/

test: build
	$(MAKE) --no-print-directory typecheck
	$(MAKE) --no-print-directory test-host
	$(MAKE) --no-print-directory test-unit
	$(MAKE) --no-print-directory test-browser
	$(MAKE) --no-print-directory test-webkit
	$(MAKE) --no-print-directory test-package

# The Debian package, checked by lintian and tried unpacked on the desktop.
deb: build
	@scripts/make-deb.sh $(BUILD)

# Packs what the last build made (make test has just built it).
test-package:
	@scripts/make-deb.sh $(BUILD) >/dev/null
	lintian --fail-on error $(BUILD)/merkalobilder_1.0.0_$$(dpkg --print-architecture).deb
	xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- host/tests/desktop/package_test.sh \
	  $(BUILD)/merkalobilder_1.0.0_$$(dpkg --print-architecture).deb

bench: build
	node bench/run.mjs

clean:
	rm -rf $(BUILD)
