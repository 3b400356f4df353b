# Sorvane — the two commands a newcomer needs are `make run` and `make test`.
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
FUZZ_DIR   ?= build-fuzz
SANITIZE_DIR ?= build-sanitize
FUZZ_SECONDS ?= 60
CTEST_ARGS ?=

.PHONY: deps configure build run test unit integration sanitize bench bench-e2e bench-asr eval-nlp fuzz install-user package release clean

deps:
	@scripts/install-deps

# ccache (from install-deps) keeps rebuilds after a branch switch or in a second work tree short. It is
# looked up when a recipe runs, after install-deps, never when make reads this file: a launcher that
# appears between two commands would change every compile command and build everything again.
LAUNCHER = $$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Paths below the work tree are hashed relative to it and the build folder is not hashed, so the
# sanitized build finds the objects it shares with the normal one (whisper.cpp's) in the cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(LAUNCHER) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts Sorvane in the desktop session; without a display, runs it in a headless session with the
# autopilot dictating into a text editor (scripts/run).
run: build
	@scripts/run $(BUILD_DIR)

# Every test, unit and integration; failures print their output.
test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

unit: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -L unit $(CTEST_ARGS)

integration: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -L integration $(CTEST_ARGS)

# Every test, unit and integration, once more in a second build with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer; a report from any process fails the run (scripts/sanitized-ctest).
sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) \
	  -DSORVANE_SANITIZE=ON -DSORVANE_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@scripts/sanitized-ctest $(SANITIZE_DIR) -j $(JOBS) $(CTEST_ARGS)

# Every benchmark executable, one after another (they want the machine to themselves).
bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$(basename $$b)"; "$$b" $(BENCH_ARGS) || exit 1; done

# Speech recognition figures: word error rate, latency after stop, real-time factor and peak memory of the
# worker on synthesised dictations (flite voices rms and slt); then time to ready and the tail after the stop
# of 1 to 30 s dictations beside the raw engine (bench/worker/raw-engine), with BENCH_ARGS=--busy on a busy
# machine as well; then the Whisper engine's tail on random-weight tiny and base models. MODEL=path measures
# a model of your own instead.
bench-asr: build
	@python3 bench/worker/asr_bench.py $(BUILD_DIR) $(if $(MODEL),--model $(MODEL)) $(BENCH_ARGS)

# From the release of the dictation key to the text visible in a real program (zenity), for 2, 5 and 10 s
# of speech, written through the accessibility bus and pasted, with the split into worker, finishing
# pipeline and delivery; in a headless session.
bench-e2e: build
	@$(BUILD_DIR)/bench-e2e/e2e_bench $(BENCH_ARGS)

# Accuracy, calibration, speed and memory of the language recogniser and tagger (tests/nlp/data).
eval-nlp: build
	@$(BUILD_DIR)/bench/nlp/nlp_eval

# Screenshots of every window, page, the pill and the tray in light and dark, taken in the headless
# desktop session (build/screenshots/*.png).
SCREENSHOTS ?= $(BUILD_DIR)/screenshots
screenshots: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target sorvane-gallery sorvane-worker
	@tests/session/run-in-session $(BUILD_DIR)/src/tools/gallery/sorvane-gallery --screenshots $(abspath $(SCREENSHOTS))

# libFuzzer targets, built with clang into their own folder; each runs FUZZ_SECONDS.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSORVANE_FUZZ=ON -DSORVANE_TESTS=OFF -DSORVANE_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@for f in $(FUZZ_DIR)/fuzz/fuzz_*; do [ -f "$$f" ] && [ -x "$$f" ] || continue; name=$$(basename $$f); \
	  mkdir -p $(FUZZ_DIR)/corpus/$$name; echo "== $$name for $(FUZZ_SECONDS) s"; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=1024 -timeout=5 -print_final_stats=1 \
	    $(FUZZ_DIR)/corpus/$$name fuzz/seeds/$$name || exit 1; done

# A per-user installation in ~/.local (lib/sorvane/<version>, links in bin), which updates itself.
install-user: build
	@cmake --install $(BUILD_DIR) --prefix $(HOME)/.local

# The Debian package, dist/sorvane_<version>_<arch>.deb (CPack, from the install rules; README).
package: build
	@cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)/package >/dev/null
	@mkdir -p dist && cp $(BUILD_DIR)/package/sorvane_*.deb dist/ && ls dist/sorvane_*.deb

# A signed release package and its feed item: make release SIGNING_KEY=path RELEASE_URL=https://…/
release:
	@scripts/make-release "$(SIGNING_KEY)" "$(RELEASE_URL)"

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(SANITIZE_DIR) build-release
