# The two commands a player and a developer need: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Cache settings added to the sanitizer presets (CI turns warnings into errors there too).
PRESET_FLAGS ?=

# Debian packages: what the game needs, what the window adds, what the tests add, and what
# the benchmarks and the fuzzers add.
GAME_PACKAGES := g++ cmake make pkg-config libsdl2-dev
# On Wayland the window draws through GL (Mesa, in software where there is no GPU) and takes
# its decorations from libdecor where the compositor asks the client for them.
WINDOW_PACKAGES := zlib1g-dev console-data libwayland-dev libgl1-mesa-dri libegl1 \
  libdecor-0-plugin-1-cairo
# The window's tests run it under Xvfb: xdotool's keys, a Swedish layout, screenshots by Xlib,
# the pointer by XFixes, a desktop's window manager (Openbox);
# the end-to-end test in a real kitty runs it there too (software GL, a monospace font).
XVFB_PACKAGES := xvfb xdotool x11-xkb-utils x11-xserver-utils libx11-dev libxfixes-dev openbox
KITTY_PACKAGES := kitty libgl1 fonts-dejavu-core
# The window on Wayland: sway's and weston's headless back ends, grim's pictures, keys from a
# virtual keyboard with an XKB layout; the bus launcher an X display without a session bus
# would start.
WAYLAND_PACKAGES := sway weston grim libxkbcommon-dev util-linux dbus-x11
# The real terminals the game is played in end to end, under Xvfb as kitty is.
TERMINAL_PACKAGES := xterm stterm rxvt-unicode mlterm screen eterm xfonts-base
# A locale made by the tests with localedef from Debian's locale sources.
LOCALE_PACKAGES := locales
# Emacs's shell, a client that sends its lines whole, plays the plain lines.
EDITOR_PACKAGES := emacs-nox
# The page's tests run on Node.js, which the build that names the page looks for.
NODE_PACKAGES := nodejs
TEST_PACKAGES := libgtest-dev libgmock-dev libvterm-dev tmux $(WINDOW_PACKAGES) $(XVFB_PACKAGES) \
  $(KITTY_PACKAGES) $(WAYLAND_PACKAGES) $(TERMINAL_PACKAGES) $(LOCALE_PACKAGES) $(EDITOR_PACKAGES) $(NODE_PACKAGES)
BENCH_PACKAGES := libbenchmark-dev python3 libncurses-dev libxdamage1 $(WINDOW_PACKAGES) $(XVFB_PACKAGES)
FUZZ_PACKAGES := clang libclang-rt-14-dev
# The page: Debian's emscripten (which works offline) and the console font it copies; its
# tests run it in Debian's chromium, driven by puppeteer-core from npm (tests/e2e/web, with
# the Node.js and npm of the machine), and in Firefox ESR and WebKitGTK's MiniBrowser (with
# its WebDriver) under Xvfb, their sound on a PulseAudio of the test's own.
WEB_PACKAGES := emscripten console-data
WEB_TEST_PACKAGES := chromium firefox-esr libwebkit2gtk-4.1-0 webkit2gtk-driver pulseaudio \
  $(XVFB_PACKAGES)
WEB_BUILD_DIR ?= build-web
WEB_PORT ?= 8000
# Debian's emscripten needs Node.js to find Debian's own modules (acorn) where it keeps them.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: all run run-window game window window-deps test build deps test-deps bench clean format \
  web run-web web-test-deps

all: build

deps:
	@scripts/install-deps $(GAME_PACKAGES)

test-deps: deps
	@scripts/install-deps $(TEST_PACKAGES)

# The game alone: a new build folder is made without the tests, and only kax is built.
game: deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DKAX_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kax

run: game
	$(BUILD_DIR)/kax

# The window: kax-window alone, with what it needs beyond the game (zlib, the console font).
window-deps: deps
	@scripts/install-deps $(WINDOW_PACKAGES)

window: window-deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DKAX_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kax-window

run-window: window
	$(BUILD_DIR)/kax-window

# Everything, the tests included.
build: test-deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DKAX_TESTS=ON \
	  -DKAX_WEB_SITE=$(abspath $(WEB_BUILD_DIR))/site >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build web web-test-deps
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The page: a folder of static files in $(WEB_BUILD_DIR)/site, built by emscripten in a build
# folder of its own; the native build is not touched. Warnings are errors where CMAKE_FLAGS
# says so.
web:
	@scripts/install-deps $(WEB_PACKAGES)
	@test -f $(WEB_BUILD_DIR)/CMakeCache.txt || $(EMSCRIPTEN_ENV) emcmake cmake -S web \
	  -B $(WEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(filter -DKAX_WERROR%,$(CMAKE_FLAGS)) >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

run-web: web
	scripts/serve-web $(WEB_BUILD_DIR)/site $(WEB_PORT)

# The browsers, and puppeteer-core as the lock file in tests/e2e/web pins it.
web-test-deps:
	@scripts/install-deps $(WEB_TEST_PACKAGES)
	@test tests/e2e/web/node_modules/.package-lock.json -nt tests/e2e/web/package-lock.json || \
	  (cd tests/e2e/web && npm ci --no-audit --no-fund --loglevel=error)

bench: deps web web-test-deps
	@scripts/install-deps $(BENCH_PACKAGES)
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKAX_BENCH=ON -DKAX_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@# The page's peer: a minimal WebAssembly canvas page from the same emscripten.
	mkdir -p build-bench/web-peer
	$(EMSCRIPTEN_ENV) emcc -O3 -Wall -Wextra -sENVIRONMENT=web bench/web/peer.c \
	  -o build-bench/web-peer/peer.js
	cp bench/web/index.html build-bench/web-peer/
	bench/run build-bench $(WEB_BUILD_DIR)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD_DIR) build-bench $(WEB_BUILD_DIR)

# The unit and behaviour suite under the sanitizers.
.PHONY: test-asan test-tsan
test-asan: test-deps
	cmake --preset asan $(PRESET_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS) --target kax_tests
	build-asan/kax_tests --gtest_brief=1

test-tsan: test-deps
	cmake --preset tsan $(PRESET_FLAGS) >/dev/null
	cmake --build build-tsan -j $(JOBS) --target kax_tests
	TSAN_OPTIONS=halt_on_error=1 build-tsan/kax_tests --gtest_brief=1

# Each fuzz target for FUZZ_SECONDS, instrumented with ASan and UBSan (needs clang), in
# FUZZ_JOBS processes; the run's corpus in build-fuzz/corpus, seeded from fuzz/corpus.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
.PHONY: fuzz
fuzz: deps
	@scripts/install-deps $(FUZZ_PACKAGES)
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKAX_FUZZ=ON -DKAX_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	for target in build-fuzz/*_fuzz; do \
	  name=$$(basename $$target _fuzz); \
	  mkdir -p build-fuzz/corpus/$$name fuzz/corpus/$$name; \
	  $$target -fork=$(FUZZ_JOBS) -max_total_time=$(FUZZ_SECONDS) -max_len=600 \
	    build-fuzz/corpus/$$name fuzz/corpus/$$name || exit 1; \
	done

# Installed like a Debian game under PREFIX, DESTDIR honoured (the rules are CMake's).
# `make icons` draws the icon again from the title's letters; `make check-data` checks the
# desktop entry and the manual page; `make deb` builds the Debian package from a clean
# clone of HEAD into build-deb/.
PREFIX ?= /usr/local
ICON_PACKAGES := python3 librsvg2-bin
CHECK_PACKAGES := desktop-file-utils man-db groff-base
DEB_PACKAGES := $(GAME_PACKAGES) $(TEST_PACKAGES) build-essential git dpkg-dev debhelper lintian zlib1g-dev
ICON_SIZES := 48 128 192 256 512

# install-built and uninstall-built take what BUILD_DIR holds as it is, building and
# configuring nothing: the install test runs them on the tree its own tests run from.
.PHONY: install uninstall install-built uninstall-built icons check-data deb
install: build
	@$(MAKE) --no-print-directory install-built

uninstall: build
	@$(MAKE) --no-print-directory uninstall-built

install-built:
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX)

uninstall-built:
	DESTDIR="$(DESTDIR)" scripts/uninstall $(BUILD_DIR) $(PREFIX)

icons:
	@scripts/install-deps $(ICON_PACKAGES)
	scripts/make-icon src/story/rows.hpp > data/icons/kax.svg
	for size in $(ICON_SIZES); do \
	  rsvg-convert -w $$size -h $$size data/icons/kax.svg -o data/icons/kax-$$size.png || exit 1; \
	done

check-data:
	@scripts/install-deps $(CHECK_PACKAGES)
	desktop-file-validate data/kax-window.desktop
	scripts/check-manual data/kax.6

deb:
	@scripts/install-deps $(DEB_PACKAGES)
	scripts/build-deb build-deb $(JOBS)

# The README's pictures in docs/: the story's screens drawn by the window's rasteriser, and
# kax in a pty read back through libvterm (tools/screenshots.cpp). The test suite fails while
# one of them is not what the game draws now; `make screenshots` draws them all again. The
# tests read PNG files back through libpng.
TEST_PACKAGES += libpng-dev
DEB_PACKAGES += libpng-dev
.PHONY: screenshots check-screenshots
screenshots: build
	$(BUILD_DIR)/kax_screenshots docs

check-screenshots: build
	$(BUILD_DIR)/kax_screenshots --check docs
