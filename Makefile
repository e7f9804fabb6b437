# The two everyday commands: `make run` (the door on the example shop, locally)
# and `make test` (build and run every test). Both install what they need first:
# `make run` only what building the door needs, `make test` the test libraries too.
# `make install` (PREFIX, DESTDIR) builds the door alone as well.
# Each build is one of the configure presets of CMakePresets.json: default (the
# door and every test), door, sanitize, fuzz, package and package-arm64 (the
# door of the .deb, make deb and make deb-arm64); BUILD and the other *_BUILD
# names move a build to another folder.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=
PACKAGE_BUILD ?= build-package
PACKAGE_ARM64_BUILD ?= build-package-arm64

.PHONY: all deps deps-run configure configure-door door build run install deb deb-arm64 test test-asan fuzz bench clean

all: build

deps:
	@sh scripts/install-deps.sh test
	@sh scripts/install-test-terminals.sh

deps-run:
	@sh scripts/install-deps.sh run

configure: deps
	@cmake --preset default -B $(BUILD) >/dev/null

# A folder not configured yet gets the door preset; one configured already (for
# the tests, say) builds the door as it is, without being configured again.
configure-door: deps-run
	@test -f $(BUILD)/CMakeCache.txt || cmake --preset door -B $(BUILD) >/dev/null

# The door alone: no test library is needed or built.
door: configure-door
	@cmake --build $(BUILD) -j $(JOBS) --target vendaric

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: door
	cd examples/shop && ../../$(BUILD)/vendaric -L vendaric.cfg

install: door
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The .deb is made from a build of its own, with Debian's hardening flags
# (the package preset, in build-package); make deb-arm64 makes the arm64 one
# from the cross build (package-arm64, in build-package-arm64).
deb:
	@sh scripts/build-deb.sh package $(PACKAGE_BUILD) $(JOBS)

deb-arm64:
	@sh scripts/build-deb.sh package-arm64 $(PACKAGE_ARM64_BUILD) $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# with char unsigned as on ARM.
ASAN_BUILD ?= build-asan
test-asan: deps
	@cmake --preset sanitize -B $(ASAN_BUILD) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Each fuzz target of tests/fuzz/ for FUZZ_SECONDS seconds; any finding fails.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@sh scripts/install-deps.sh fuzz
	@cmake --preset fuzz -B $(FUZZ_BUILD) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@sh scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The benchmark of the test build, then the figures of its door and of the
# package build's door side by side (scripts/bench-builds.sh).
bench: configure
	@sh scripts/install-deps.sh package
	@cmake --preset package -B $(PACKAGE_BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vendaric_bench
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target vendaric_bench
	./$(BUILD)/vendaric_bench
	@sh scripts/bench-builds.sh $(BUILD) $(PACKAGE_BUILD)

clean:
	rm -rf $(BUILD)
