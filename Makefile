# Front door: `make run` builds and starts the program, `make test` builds and
# runs every test (a normal build and an ASan+UBSan build). Both install the
# Debian packages they need through scripts/setup.sh.

BUILD      ?= build
PREFIX     ?= /usr/local
DESTDIR    ?=
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all setup build run test test-release test-asan bench hdl-cost fuzz soak clean \
        python install install-built uninstall

all: build

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The Python module alone: PYTHONPATH=$(BUILD)/python /usr/bin/python3
python: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target iirdesign_python

# `make install PREFIX=/usr DESTDIR=/tmp/stage`: the program, iirdesign(1),
# the bash and zsh completions and the Python module. What went where is
# kept per PREFIX and DESTDIR (CMake's list names the files without
# DESTDIR), and `make uninstall` with the same two removes exactly that.
MANIFEST = $(BUILD)/installed$(subst /,_,$(abspath $(DESTDIR))$(PREFIX)).txt

install: build
	@$(MAKE) --no-print-directory install-built

# Installs what $(BUILD) holds, without building it.
install-built:
	@DESTDIR="$(abspath $(DESTDIR))" cmake --install $(BUILD) --prefix $(PREFIX)
	@cp $(BUILD)/install_manifest.txt "$(MANIFEST)"

uninstall:
	@if [ ! -f "$(MANIFEST)" ]; then \
	  echo "uninstall: nothing was installed from $(BUILD) with PREFIX=$(PREFIX) DESTDIR=$(DESTDIR)" >&2; \
	  exit 1; fi
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  file="$(abspath $(DESTDIR))$$file"; \
	  if [ -e "$$file" ] || [ -L "$$file" ]; then rm -f -- "$$file" && echo "-- Removed: $$file"; fi; \
	done < "$(MANIFEST)"
	@rm -f "$(MANIFEST)"

run: build
	@./$(BUILD)/iirdesign $(ARGS)

test: test-release test-asan

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DIIR_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) --target iir_bench -j $(JOBS)
	./$(BUILD)/bench/iir_bench
	@if [ -d $(BUILD)/python ]; then \
	  PYTHONPATH=$(BUILD)/python /usr/bin/python3 bench/python_simulate.py; fi

# Logic cells, Fmax and samples per second of the generated hardware on an
# iCE40 HX8K (Yosys and nextpnr) for the default design, B = W = 16, at
# K = 1, 2, 4, 8 and 16 bits per clock.
hdl-cost: build
	@bash scripts/hdl_cost.sh ./$(BUILD)/iirdesign 1 2 4 8 16

fuzz:
	@bash scripts/setup.sh --fuzz
	@bash scripts/fuzz.sh

soak: setup
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DIIR_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && IIR_SOAK_KEYS=10000 ctest --output-on-failure -R soak

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
