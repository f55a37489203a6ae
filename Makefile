# Thin wrappers; CMake does the work. See README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
# CI=true (.ci/run) makes any compiler warning an error.
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)
CONFIGURE = cmake -S . -B $(BUILD) -DTESSARON_AUTOMATION=ON -DTESSARON_WERROR=$(WERROR)

.PHONY: deps build run test bench package clean

deps:
	@scripts/install-deps

build: deps
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-demo $(BUILD)

# The heavy tests say how many cores they take (PROCESSORS), so -j from the
# machine's cores does not overcommit a small one.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: CONFIGURE += -DTESSARON_BUILD_BENCHMARKS=ON
bench: build
	@scripts/bench $(BUILD)

# The Debian packages tessaron and tessaron-devserver, in $(BUILD)/packages/.
package: build
	@cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) dist
