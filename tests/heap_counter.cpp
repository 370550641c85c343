// The replacements forward to the C library's own allocator through its
// __libc_* entry points, which glibc exports for exactly this. This file
// includes no C library header, so that its definitions need not repeat the
// library's declarations.
#include "tests/heap_counter.h"

#include <cstddef>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace heap_counter {
namespace {
// Both are depths, not flags, so the guard objects can nest: with two Watch objects alive, the end
// of the inner one leaves watching at 1 and counting goes on.
int watching = 0;
int hostWork = 0;
int64_t counted = 0;

// Runs before the request is passed on, so an allocation that then fails is counted too. One live
// HostWork is enough to stop counting, however many Watch objects are alive.
void note() {
    if (watching > 0 && hostWork == 0) {
        ++counted;
    }
}
}  // namespace

int64_t allocations() {
    return counted;
}
Watch::Watch() {
    ++watching;
}
Watch::~Watch() {
    --watching;
}
HostWork::HostWork() {
    ++hostWork;
}
HostWork::~HostWork() {
    --hostWork;
}

}  // namespace heap_counter

using heap_counter::note;

extern "C" {
void* malloc(size_t size) {
    note();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    note();
    return __libc_calloc(count, size);
}
// Counts once a call, whether the block is resized where it stands or moved.
void* realloc(void* block, size_t size) {
    note();
    return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) {
    note();
    *block = __libc_memalign(alignment, size);
    return *block == nullptr ? 12 /* ENOMEM */ : 0;
}
// Releases are not counted. Blocks from the functions here come from the __libc_* allocator, so
// __libc_free takes them back whichever entry point produced them.
void free(void* block) {
    __libc_free(block);
}
}

namespace {
// Calls __libc_malloc rather than malloc, which would count the same request a second time.
void* allocateOrThrow(size_t size) {
    note();
    // operator new must return a usable pointer even for size 0, while malloc(0) may answer null,
    // which the next check would take for exhaustion.
    void* block = __libc_malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
void* allocateAligned(size_t size, std::align_val_t alignment) {
    note();
    void* block = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
}  // namespace

void* operator new(size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](size_t size) {
    return allocateOrThrow(size);
}
// Does not go through allocateOrThrow: an exception leaving a noexcept function would end the
// program, and callers of this form expect null on failure.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    note();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    note();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new(size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void operator delete(void* block) noexcept {
    __libc_free(block);
}
void operator delete[](void* block) noexcept {
    __libc_free(block);
}
// The size, like the alignment in the forms below, is ignored: the C allocator finds what it needs
// from the block's address.
void operator delete(void* block, size_t) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, size_t) noexcept {
    __libc_free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    __libc_free(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept {
    __libc_free(block);
}
