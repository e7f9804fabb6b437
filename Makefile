# The two everyday commands: `make run` (the door on the example shop, locally)
# and `make test` (build and run every test). Both install what they need first:
# `make run` only what building the door needs, `make test` the test libraries too.
# `make install` (PREFIX, DESTDIR) and `make deb` build the door alone as well.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps deps-run configure configure-door door build run install deb test test-asan fuzz bench clean

all: build

deps:
	@sh scripts/install-deps.sh test
	@sh scripts/install-test-terminals.sh

deps-run:
	@sh scripts/install-deps.sh run

configure: deps
	@cmake -S . -B $(BUILD) -DBUILD_TESTING=ON >/dev/null

configure-door: deps-run
	@cmake -S . -B $(BUILD) -DBUILD_TESTING=OFF >/dev/null

# The door alone: no test library is needed or built.
door: configure-door
	@cmake --build $(BUILD) -j $(JOBS) --target vendaric

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: door
	cd examples/shop && ../../$(BUILD)/vendaric -L vendaric.cfg

install: door
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb: door
	@sh scripts/install-deps.sh package
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/vendaric_*.deb

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD ?= build-asan
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DVENDARIC_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Each fuzz target of tests/fuzz/ for FUZZ_SECONDS seconds; any finding fails.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@sh scripts/install-deps.sh fuzz
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DVENDARIC_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@sh scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vendaric_bench
	./$(BUILD)/vendaric_bench

clean:
	rm -rf $(BUILD)
