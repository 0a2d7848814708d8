// Bullet's heap: every block Bullet asks for comes from here. Freed blocks of up to 1 KiB (the
// broadphase's tree nodes and proxies, shapes, bodies, small arrays) are kept on a free list per
// size and handed out again, so a world whose objects come and go (the broadphase moving settled
// proxies between its trees, bodies and levels rebuilt) stops asking the system for memory once
// it has run a while. Kept blocks are never given back. New blocks come from operator new, so the
// program's allocation counters see Bullet's allocations like any other.
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "engine/physics/physics_internal.h"

namespace eng::physics_detail {

namespace {

constexpr size_t kAlign = 16;    // what Bullet asks for; every block and payload is aligned so
constexpr size_t kClasses = 64;  // pooled blocks (header included) of 16, 32 .. 1024 bytes
constexpr uint32_t kUnpooled = ~0u;
// Room to align a block when operator new aligns less.
constexpr size_t kSlack = __STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kAlign ? 0 : kAlign;

// Before every payload: its size class, or kUnpooled and the block to delete.
struct alignas(kAlign) Header {
  uint32_t sizeClass;
  void* raw;
};
static_assert(sizeof(Header) == kAlign);

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* freeLists[kClasses];
std::mutex freeListsLock;

char* AlignUp(char* p, size_t a) {
  return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~uintptr_t(a - 1));
}

void* Allocate(size_t size, int alignment) {
  const size_t align = std::max(kAlign, size_t(alignment > 0 ? alignment : 1));
  const size_t total = size + sizeof(Header);
  if (align == kAlign && total <= kAlign * kClasses) {
    const size_t c = (total + kAlign - 1) / kAlign - 1;
    char* block = nullptr;
    {
      std::lock_guard<std::mutex> hold(freeListsLock);
      if (FreeBlock* b = freeLists[c]) {
        freeLists[c] = b->next;
        block = reinterpret_cast<char*>(b);
      }
    }
    if (!block) block = AlignUp(static_cast<char*>(::operator new((c + 1) * kAlign + kSlack)), kAlign);
    Header* h = new (block) Header;
    h->sizeClass = uint32_t(c);
    h->raw = nullptr;
    return block + sizeof(Header);
  }
  // Large or more aligned: a block of its own.
  char* raw = static_cast<char*>(::operator new(total + align));
  char* payload = AlignUp(raw + sizeof(Header), align);
  Header* h = new (payload - sizeof(Header)) Header;
  h->sizeClass = kUnpooled;
  h->raw = raw;
  return payload;
}

void Free(void* payload) {
  if (!payload) return;
  Header* h = reinterpret_cast<Header*>(static_cast<char*>(payload) - sizeof(Header));
  const uint32_t c = h->sizeClass;
  if (c == kUnpooled) {
    ::operator delete(h->raw);
    return;
  }
  auto* b = new (h) FreeBlock;
  std::lock_guard<std::mutex> hold(freeListsLock);
  b->next = freeLists[c];
  freeLists[c] = b;
}

}  // namespace

// Blocks made when the heap is installed: a few of every small size, so that the first time a
// level needs one more of a size (a longer contact list, a bigger island) finds it ready.
constexpr size_t kReadyBlocks = 64;
constexpr size_t kReadyClasses = 16;  // up to 256 bytes

void InstallBulletHeap() {
  btAlignedAllocSetCustomAligned(&Allocate, &Free);
  static std::once_flag ready;
  std::call_once(ready, [] {
    for (size_t c = 0; c < kReadyClasses; ++c)
      for (size_t i = 0; i < kReadyBlocks; ++i) {
        char* block = AlignUp(static_cast<char*>(::operator new((c + 1) * kAlign + kSlack)), kAlign);
        auto* b = new (block) FreeBlock;
        std::lock_guard<std::mutex> hold(freeListsLock);
        b->next = freeLists[c];
        freeLists[c] = b;
      }
  });
}

}  // namespace eng::physics_detail
