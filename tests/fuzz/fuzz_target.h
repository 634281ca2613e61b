#pragma once

// The entry points of a fuzz target. libFuzzer calls them when the target
// is built for fuzzing (scripts/fuzz.sh); replay_main.cpp calls them on
// every file of the target's corpus in the normal build, so that each input
// the fuzzer ever found stays a test.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// What a target checks beyond "no crash": a broken promise ends the run
// the way a crash does, with the input that broke it.
void fuzzExpect(bool condition, const char* what);
