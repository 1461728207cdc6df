# Two commands do everything: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
SANITIZED ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
FUZZ_TIME ?= 60

.PHONY: all deps configure build test package package-check sanitized-test fuzz run bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory package-check
	@$(MAKE) --no-print-directory sanitized-test

# build/rotaplan_<version>_<arch>.deb
package: build
	@rm -f $(BUILD)/rotaplan_*.deb
	@cd $(BUILD) && cpack -G DEB >/dev/null

# The package checked as a distribution would: desktop entry, metainfo, lintian, the unpacked
# program run offscreen as a throw-away user.
package-check: package
	@scripts/check-package.sh $(BUILD)

sanitized-test: deps
	@cmake -S . -B $(SANITIZED) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DROTAPLAN_SANITIZE=ON -DROTAPLAN_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZED) -j $(JOBS)
	@cd $(SANITIZED) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Each fuzzer for FUZZ_TIME seconds, built with clang in build-fuzz.
fuzz: deps
	@fuzz/run.sh build-fuzz $(FUZZ_TIME) $(JOBS)

run: build
	@$(BUILD)/rotaplan

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(SANITIZED) build-fuzz
