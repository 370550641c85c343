// Counts the heap allocations a test program makes while it watches. The
// program's own malloc, calloc, realloc, aligned allocations and operator
// new replace the C library's (a Linux program's definitions take
// precedence over every shared library's, the loaded plugin's included), so
// whatever allocates inside a watched stretch is counted, however deep in a
// library the request starts. Work the stand-in host does on the plugin's
// behalf is left out by marking it as host work.
#ifndef VARNATHE_TESTS_HEAP_COUNTER_H
#define VARNATHE_TESTS_HEAP_COUNTER_H

#include <cstdint>

namespace heap_counter {

// Allocations counted so far: made while watching and not in host work.
int64_t allocations();

// Counts while alive.
class Watch {
public:
    Watch();
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

// While alive, allocations are the host's and are not counted.
class HostWork {
public:
    HostWork();
    ~HostWork();
    HostWork(const HostWork&) = delete;
    HostWork& operator=(const HostWork&) = delete;
};

}  // namespace heap_counter

#endif
