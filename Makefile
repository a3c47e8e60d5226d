# Set-up, build, run and test on Debian 12. Both `make run` and `make test`
# install the Debian packages they need first (as root), or print the line to run.

BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES := cmake g++ make pkg-config libgtest-dev libbenchmark-dev libsqlite3-dev \
            qt6-base-dev qt6-svg-dev libqcustomplot-dev fonts-liberation fonts-dejavu-core xvfb xauth \
            clang libclang-rt-14-dev
# What make package needs besides: dpkg-shlibdeps (dpkg-dev) and file find the
# libraries the programs link; desktop-file-validate checks the desktop entry.
PACKAGE_TOOLS := dpkg-dev file desktop-file-utils groff-base
SAMPLES := $(sort $(wildcard samples/*.kss))
CSV_SAMPLES := $(sort $(wildcard samples/*.csv))

FUZZ_SECONDS ?= 60
FUZZ_TARGETS := kiss_reader satnogs_reader conf_ini

.PHONY: all deps package-deps configure build run test bench sanitize fuzz package package-check check-all clean

all: build

deps:
	@$(MAKE) --no-print-directory install-packages NEEDED="$(PACKAGES)"

package-deps:
	@$(MAKE) --no-print-directory install-packages NEEDED="$(PACKAGES) $(PACKAGE_TOOLS)"

.PHONY: install-packages
install-packages:
	@missing=""; \
	for p in $(NEEDED); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  else \
	    echo "Missing Debian packages. Run:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Decodes the samples with the command line, writing their TLM reports and CSV
# exports into $(BUILD), then opens the window with the samples loaded (or says
# why not, when there is no display).
run: build
	@for f in $(SAMPLES) $(CSV_SAMPLES); do \
	  name=$$(basename $$f); name=$${name%.*}; \
	  echo "== $$f"; \
	  $(BUILD)/skarna-decode --tlm=$(BUILD)/$$name.tlm --csv=$(BUILD)/$$name-export.csv $$f || exit $$?; \
	done
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "== opening the window"; \
	  $(BUILD)/skarna-viewer $(SAMPLES) $(CSV_SAMPLES); \
	else \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): the window was not opened;"; \
	  echo "the command line decoded the samples above."; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite, GUI tests included, under AddressSanitizer and
# UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNA_SANITIZE=ON -DSKARNA_BENCH=OFF > /dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, starting from the seed corpora in fuzz/corpus.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNA_FUZZ=ON \
	  -DSKARNA_WINDOW=OFF -DSKARNA_BENCH=OFF > /dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  corpus=build-fuzz/corpus/$$t; mkdir -p $$corpus; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=20000 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/$$t- $$corpus fuzz/corpus/$$(echo $$t | sed 's/_reader//;s/_ini//') \
	    > build-fuzz/$$t.log 2>&1 || { tail -40 build-fuzz/$$t.log; exit 1; }; \
	  grep -E '^stat::number_of_executed_units' build-fuzz/$$t.log; \
	done

# The Debian package of both programs, in $(BUILD): skarna-VERSION-ARCH.deb.
package: package-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNA_WINDOW=ON > /dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target skarna-decode skarna-viewer man_pages
	@rm -f $(BUILD)/skarna-*.deb
	cd $(BUILD) && cpack -G DEB

# The package holds the programs, the desktop entry, the icon, the manual pages
# and the completion, depends on the libraries it links, and its skarna-decode runs.
package-check: package
	tools/check_package.sh $(BUILD)

# What CI runs: the normal build and tests, the sanitizer build, the fuzz
# targets, the Debian package.
check-all: test sanitize fuzz package-check

# The speed figures: the decoding, formatting and archive benchmarks (medians
# of five repetitions), the live pass over loopback, the window offscreen (when
# built), then the command line timed against cat of the same captures
# (bench/time_cli.sh; BASE_DECODE=path/to/an/earlier/skarna-decode adds its
# figures from the same run).
bench: build
	$(BUILD)/bench/skarna_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(BUILD)/bench/skarna_live_bench
	@if [ -x $(BUILD)/bench/skarna_window_bench ]; then QT_QPA_PLATFORM=offscreen $(BUILD)/bench/skarna_window_bench; fi
	bench/time_cli.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
