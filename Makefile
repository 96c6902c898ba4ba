# make run   installs what is missing, builds and starts the program.
# make test  installs what is missing, builds, runs every test suite, cross-builds for Windows and
#            runs the end-to-end tests against the Windows program under Wine.
# make package  builds the Windows installer and the Debian package into dist/.
.PHONY: run test build windows package setup-run setup-test setup-package test-cpp test-web test-browser \
	test-e2e test-editor test-windows test-package bench clean sanitize test-sanitize test-fuzz fuzz

JOBS ?= 2
# Seconds each fuzz target runs: briefly in every test run, as long as asked in `make fuzz`.
FUZZ_SECONDS ?= 15
FUZZ_LONG ?= 600

run: setup-run build
	./build/zorvandel

test: setup-test build
	$(MAKE) test-cpp test-sanitize test-fuzz test-web test-browser test-e2e test-editor windows test-windows \
		test-package
	@echo "All test suites passed."

setup-run:
	scripts/setup.sh run

setup-test:
	scripts/setup.sh test

setup-package:
	scripts/setup.sh package

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS)

# The Windows program, built from the same sources with the Windows layer.
windows:
	cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build build-windows -j$(JOBS)
	@test -f build-windows/zorvandel.exe && echo "Built build-windows/zorvandel.exe"

# The end-to-end tests again, against the Windows program under Wine, with a stand-in for the
# programs it starts (the browser, the shell opener).
test-windows: windows
	x86_64-w64-mingw32-g++ -std=c++20 -O2 -municode -mwindows -static -o build-windows/recording-stub.exe tests/e2e/recording_stub.cpp -lws2_32 -lshell32
	tests/e2e/wine.sh build-windows/zorvandel.exe build-windows/recording-stub.exe

# What a user installs: the Windows installer and the Debian package, with their SHA256SUMS.
package: setup-package build windows
	packaging/package.sh

# The Debian package checked and installed into a scratch root, its binary run end to end; the
# Windows installer run silently under Wine, upgraded to a next version and uninstalled.
test-package: package
	tests/packaging/deb.sh
	tests/packaging/windows.sh

test-cpp:
	cd build && ctest --output-on-failure -j$(JOBS)

# The core and the C++ tests once more, built by clang with AddressSanitizer and UBSan, with the
# fuzz targets of fuzz/ (one per reader of bytes from outside).
sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-14 -DZORVANDEL_SANITIZE=ON
	cmake --build build-sanitize -j$(JOBS)

test-sanitize: sanitize
	cd build-sanitize && ctest --output-on-failure -j$(JOBS)

test-fuzz: sanitize
	fuzz/run.sh build-sanitize $(FUZZ_SECONDS)

# make fuzz FUZZ_LONG=3600 fuzzes every target for an hour.
fuzz: setup-test sanitize
	fuzz/run.sh build-sanitize $(FUZZ_LONG)

test-web:
	node --test tests/web/

test-browser:
	flock /tmp/zorvandel-port.lock node --test tests/browser/

# Every test of the real binary uses the one fixed port, so they run one file at a time.
test-e2e:
	@set -e; for f in tests/e2e/*.test.js; do echo "== $$f"; flock /tmp/zorvandel-port.lock node --test $$f; done

# The editor page in the real browser against the real host, one file at a time for the port.
test-editor:
	@set -e; for f in tests/editor/*.test.js; do echo "== $$f"; flock /tmp/zorvandel-port.lock node --test $$f; done

# Each benchmark prints its figures against its goal; one that misses a goal does not stop the rest.
bench: setup-test build
	@for f in bench/*.bench.js; do echo "== $$f"; flock /tmp/zorvandel-port.lock node $$f || echo "($$f missed a goal)"; done

clean:
	rm -rf build build-windows build-sanitize dist
