# Two commands do everything: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
SANITIZED ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The core alone, configured without Qt: the proof that it needs none, and its rotaplan-cli
# package.
CORE_ONLY ?= build-core
FUZZ_TIME ?= 60
# The file layer, the core and their tests cross-built for Windows and run under Wine.
WINDOWS ?= build-windows
SOURCES = $(shell git ls-files '*.cpp' '*.h')
# The builds share their objects through ccache where they compile the same way (the normal and
# the core-only build); paths are taken relative to the tree, so any clone hits the same cache.
LAUNCHER = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR = $(CURDIR)
export CCACHE_NOHASHDIR = 1
# The Debian packages of the build in folder $(1), made anew: rotaplan-cli, and rotaplan where the
# build has the windows.
packages = rm -f $(1)/rotaplan_*.deb $(1)/rotaplan-cli_*.deb && cd $(1) && cpack -G DEB >/dev/null

.PHONY: all deps configure build test sanitized-test core-only-test windows-test package \
	package-check format format-check fuzz run bench clean

all: build

deps:
	@scripts/install-deps.sh

# ROTAPLAN_PACKAGED adds build/packaged/, the programs the packages install: only their main()
# differs from build/rotaplan and build/rotaplan-cli.
configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROTAPLAN_WERROR=ON \
		-DROTAPLAN_PACKAGED=ON $(LAUNCHER) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: format-check build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory core-only-test
	@$(MAKE) --no-print-directory package-check
	@$(MAKE) --no-print-directory sanitized-test
	@$(MAKE) --no-print-directory windows-test

core-only-test: deps
	@cmake -S . -B $(CORE_ONLY) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROTAPLAN_WERROR=ON \
		-DROTAPLAN_GUI=OFF -DROTAPLAN_BENCH=OFF -DROTAPLAN_PACKAGED=ON $(LAUNCHER) >/dev/null
	@cmake --build $(CORE_ONLY) -j $(JOBS)
	@cd $(CORE_ONLY) && ctest --output-on-failure -j $(JOBS)
	@$(call packages,$(CORE_ONLY))
	@scripts/check-package.sh $(CORE_ONLY)

format: deps
	@clang-format -i $(SOURCES)

format-check: deps
	@clang-format --dry-run -Werror $(SOURCES)

# build/rotaplan_<version>_<arch>.deb and build/rotaplan-cli_<version>_<arch>.deb
package: build
	@$(call packages,$(BUILD))

# The packages checked as a distribution would: desktop entry, metainfo, lintian, nothing
# graphical in rotaplan-cli, the unpacked programs run as root and as a throw-away user.
package-check: package
	@scripts/check-package.sh $(BUILD)

sanitized-test: deps
	@cmake -S . -B $(SANITIZED) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROTAPLAN_WERROR=ON \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DROTAPLAN_SANITIZE=ON -DROTAPLAN_BENCH=OFF \
		$(LAUNCHER) >/dev/null
	@cmake --build $(SANITIZED) -j $(JOBS)
	@cd $(SANITIZED) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

windows-test: deps
	@scripts/windows-test.sh $(WINDOWS) $(JOBS)

# Each fuzzer for FUZZ_TIME seconds, built with clang in build-fuzz.
fuzz: deps
	@fuzz/run.sh build-fuzz $(FUZZ_TIME) $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target rotaplan
	@$(BUILD)/rotaplan

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(SANITIZED) $(CORE_ONLY) $(WINDOWS) build-fuzz
