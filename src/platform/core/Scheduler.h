#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Sequence.h"

namespace df {

class Component;
class Time;

// Runs a scene's timed sequences, delayed calls by name and repeating calls.
class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Registers the sequence and runs its first step at once.
  SequenceHandle start(Component& owner, Sequence sequence);
  void stop(SequenceHandle handle);
  void stopAll(const Component& owner);
  bool running(SequenceHandle handle) const;
  std::size_t runningCount() const;
  // Lets go of every sequence and delayed call at once (the scene is unloading).
  void clear();

  // Resumes, in the order they were started, the sequences whose wait is over.
  void resumeSequences();

  // Calls `fn` after `delay` game seconds, and then every `repeat` seconds when `repeat` > 0.
  void invoke(Component& owner, std::string name, double delay, double repeat, std::function<void()> fn);
  void cancelInvoke(const Component& owner, const std::string& name);
  void cancelInvokes(const Component& owner);
  bool isInvoking(const Component& owner, const std::string& name) const;

  // Runs the delayed calls that are due, earliest first, equal times in the order they were made.
  void runInvokes();

 private:
  struct Entry {
    std::uint64_t id;
    Sequence::Handle handle;
    Component* owner;
    double deadline;  // game or real time at which a timed wait is over
    long readyFrame;  // first frame at which the sequence may resume
    bool stopped;
    bool running;  // inside resume(); destroyed when it next suspends
  };
  struct Call {
    std::uint64_t order;
    Component* owner;
    std::string name;
    double due;
    double repeat;
    std::function<void()> fn;
    bool cancelled;
  };

  // Resumes one entry and books its next wait; false when it has finished or was stopped.
  bool resume(Entry& e);
  void book(Entry& e);
  void sweep();

  const Time& time_;
  std::vector<Entry> entries_;
  std::vector<Call> calls_;
  std::uint64_t nextId_ = 1;
  std::uint64_t nextOrder_ = 1;
  bool resuming_ = false;
  bool dirty_ = false;
};

}  // namespace df
