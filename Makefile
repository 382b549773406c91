# Two commands do all the set-up: `make run` and `make test`.
.PHONY: all bootstrap configure build run test asan clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default

run: build
	@build/default/tools/diagreport --all

test: build
	@ctest --preset default

asan: bootstrap
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

clean:
	@rm -rf build
