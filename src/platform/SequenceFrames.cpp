#include "platform/SequenceFrames.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define DF_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define DF_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define DF_POISON(p, n) ((void)(p), (void)(n))
#define DF_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace df {

namespace {
constexpr std::size_t kStep = 64;   // frames are kept by size, in steps of this many bytes
constexpr std::size_t kKinds = 32;  // larger frames come and go through the heap

struct Free {
  Free* next;
};

// Each thread keeps its own waiting frames: the replay checker plays several runs at once, one
// per thread, and a list shared between them came apart. A frame freed on another thread than it
// was made on simply joins that thread's list. A freed frame stays poisoned for the address
// sanitizer past its link, so that a sequence used after its end is still caught and the leak
// checker, which does not read poisoned memory, still sees the waiting frames.
struct FreeLists {
  std::array<Free*, kKinds> heads{};
  ~FreeLists();
};
thread_local FreeLists freeFrames;
// Set once the thread's lists are gone; frames freed after that go straight back to the heap.
thread_local bool listsGone = false;
thread_local std::size_t madeFrames = 0;  // on this thread

std::size_t kindOf(std::size_t size) { return (size + kStep - 1) / kStep; }

FreeLists::~FreeLists() {
  listsGone = true;
  for (std::size_t kind = 0; kind < kKinds; ++kind)
    while (Free* f = heads[kind]) {
      DF_UNPOISON(f + 1, kind * kStep - sizeof(Free));
      heads[kind] = f->next;
      ::operator delete(f);
    }
}
}  // namespace

void* SequenceFrames::take(std::size_t size) {
  std::size_t kind = kindOf(size);
  if (kind < kKinds && !listsGone)
    if (Free* f = freeFrames.heads[kind]) {
      DF_UNPOISON(f + 1, kind * kStep - sizeof(Free));
      freeFrames.heads[kind] = f->next;
      return f;
    }
  ++madeFrames;
  return ::operator new(kind < kKinds ? kind * kStep : size);
}

std::size_t SequenceFrames::made() { return madeFrames; }

void SequenceFrames::give(void* frame, std::size_t size) noexcept {
  std::size_t kind = kindOf(size);
  if (kind >= kKinds || listsGone) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<Free*>(frame);
  f->next = freeFrames.heads[kind];
  freeFrames.heads[kind] = f;
  DF_POISON(f + 1, kind * kStep - sizeof(Free));
}

}  // namespace df
