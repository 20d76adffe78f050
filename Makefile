# The two entry points: `make run` plays the game on the sample data, `make test` runs every test.
PRESET ?= debug
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)

# Object files survive fresh clones: ccache keys on paths below the checkout, not on where it lies.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps configure build test run lint format clean

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset $(PRESET)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# The default build also builds the sample data set (target SampleData) into $(BUILD)/bin/Data. The player
# draws in a window where a display is, off-screen otherwise.
run: build
	$(BUILD)/bin/vesprin -frames 60

lint:
	@bash scripts/lint

format:
	@git ls-files -co --exclude-standard '*.h' '*.cpp' '*.c' | xargs -r clang-format -i

clean:
	rm -rf build
