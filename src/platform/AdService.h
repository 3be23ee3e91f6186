#pragma once

namespace df {

class Log;
class PreferenceStore;
class Trace;

// Stand-in for the advertising mediation service. It reports asynchronously: notifications are
// delivered by `pump`, at the start of a later frame, never inside the call that asked.
class AdService {
 public:
  AdService(Trace& trace, Log& log, PreferenceStore& prefs);
  // Delivers the notifications that are due.
  void pump();

 private:
  Trace& trace_;
  Log& log_;
  PreferenceStore& prefs_;
};

}  // namespace df
