#include "platform/core/SequenceFrames.h"

#include <algorithm>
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
  std::array<std::size_t, kKinds> waiting{};  // frames in each list
  std::array<std::size_t, kKinds> running{};  // frames of each size in use
  std::array<std::size_t, kKinds> peak{};     // the most of each size in use at once
  ~FreeLists();
};
thread_local FreeLists freeFrames;
// Set once the thread's lists are gone; frames freed after that go straight back to the heap.
thread_local bool listsGone = false;
thread_local std::size_t madeFrames = 0;  // on this thread

std::size_t kindOf(std::size_t size) { return (size + kStep - 1) / kStep; }

// Spare frames kept for a size of which at most `peak` have run at once; none for a size unseen.
std::size_t reserveFor(std::size_t peak) { return peak == 0 ? 0 : std::max<std::size_t>(4, peak / 4); }

void keep(std::size_t kind, Free* f) {
  f->next = freeFrames.heads[kind];
  freeFrames.heads[kind] = f;
  ++freeFrames.waiting[kind];
  DF_POISON(f + 1, kind * kStep - sizeof(Free));
}

void makeSpares(std::size_t kind) {
  for (std::size_t n = reserveFor(freeFrames.peak[kind]); freeFrames.waiting[kind] < n;) {
    ++madeFrames;
    keep(kind, static_cast<Free*>(::operator new(kind* kStep)));
  }
}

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
  if (kind >= kKinds || listsGone) {
    ++madeFrames;
    return ::operator new(kind < kKinds ? kind * kStep : size);
  }
  FreeLists& lists = freeFrames;
  lists.peak[kind] = std::max(lists.peak[kind], ++lists.running[kind]);
  if (!lists.heads[kind]) {
    // Growing: the spares for the new peak come now too, rather than one at a time later.
    ++madeFrames;
    makeSpares(kind);
    return ::operator new(kind* kStep);
  }
  Free* f = lists.heads[kind];
  DF_UNPOISON(f + 1, kind * kStep - sizeof(Free));
  lists.heads[kind] = f->next;
  --lists.waiting[kind];
  return f;
}

std::size_t SequenceFrames::made() { return madeFrames; }

void SequenceFrames::topUp() {
  if (listsGone) return;
  for (std::size_t kind = 0; kind < kKinds; ++kind) makeSpares(kind);
}

void SequenceFrames::give(void* frame, std::size_t size) noexcept {
  std::size_t kind = kindOf(size);
  if (kind >= kKinds || listsGone) {
    ::operator delete(frame);
    return;
  }
  // A frame made on another thread lowers nothing here.
  if (freeFrames.running[kind] > 0) --freeFrames.running[kind];
  keep(kind, static_cast<Free*>(frame));
}

}  // namespace df
