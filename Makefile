# Two commands do all the set-up: `make run` and `make test`.
.PHONY: all bootstrap configure build run test asan tsan clean

# The test runs keep what matters from ctest's report: failing tests with
# their output, and the closing summary ("100% tests passed, 0 tests failed
# out of N", the failures by name); a line per passing test is dropped.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
PASSING_LINES := '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +\#[0-9]+: .* +Passed +[0-9.]+ sec$$'

# WERROR=ON turns compiler warnings into errors, as CI builds.
WERROR ?= OFF

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake --preset default -DDIAG_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build --preset default

run: build
	@build/default/tools/diagreport --all

test: build
	@ctest --preset default | grep --line-buffered -v -E $(PASSING_LINES)

asan: bootstrap
	@cmake --preset asan -DDIAG_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan | grep --line-buffered -v -E $(PASSING_LINES)

# ThreadSanitizer over the tests that use threads: the *_threads_test.cpp
# files, labelled "threads" (the preset runs `ctest -L threads`).
tsan: bootstrap
	@cmake --preset tsan -DDIAG_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset tsan
	@ctest --preset tsan | grep --line-buffered -v -E $(PASSING_LINES)

clean:
	@rm -rf build
