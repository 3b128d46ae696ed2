#!/bin/sh
# Rebuilds data/chalkley.wmf from its generator (a seeded Chalkley grid of 25
# points in a circle). Run from the source folder after building.
set -e
build=${1:-build}
cmake --build "$build" --target test_core_analysis
ORVALIS_WRITE_DATA=1 "$build/bin/test_core_analysis" --gtest_filter='ChalkleyGrid.ShippedFileIsTheGeneratorsOutput'
