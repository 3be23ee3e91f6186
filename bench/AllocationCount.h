#pragma once

#include <cstdint>

// Counts the program's heap allocations through operator new, for the benchmarks and the test
// that hold steady frames to none. Linking AllocationCount.cpp replaces the global operator new.
namespace alloccount {

// Allocations since the program started.
std::uint64_t count();

}  // namespace alloccount
