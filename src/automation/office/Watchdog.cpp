/*
 * Runs timed actions on one detached thread that the first Arm starts. Arm stores a deadline and
 * action under a new id and wakes the thread. The thread waits for the earliest deadline, removes
 * that entry and runs its action with the lock released. Disarm erases an entry and then waits
 * while that id's action is running, so once it returns the action is neither pending nor running.
 */
#include "automation/office/Watchdog.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace fv::office {

struct Watchdog::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<uint64_t, std::pair<Clock::time_point, std::function<void()>>> armed;
  // Ids start at 1, so 0 names no deadline and running == 0 means no action runs.
  uint64_t next = 1;
  uint64_t running = 0;  // the deadline whose action runs now
  bool started = false;

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (armed.empty()) {
        changed.wait(lock);
        continue;
      }
      auto first = armed.begin();
      // The map is ordered by id, not by deadline, so the earliest deadline is found by a full
      // scan.
      for (auto it = armed.begin(); it != armed.end(); ++it) {
        if (it->second.first < first->second.first) first = it;
      }
      // A copy: the deadline's entry may be erased while the wait has the lock released.
      const Clock::time_point due = first->second.first;
      if (Clock::now() < due) {
        // An Arm or Disarm wakes this wait early; the loop then scans again for the new earliest
        // deadline.
        changed.wait_until(lock, due);
        continue;
      }
      const uint64_t id = first->first;
      auto action = std::move(first->second.second);
      armed.erase(first);
      running = id;
      lock.unlock();
      action();
      lock.lock();
      running = 0;
      // Wakes any Disarm waiting for this id's action to finish.
      changed.notify_all();
    }
  }
};

Watchdog& Watchdog::Instance() {
  // Never destroyed: the thread may outlive static destruction at exit.
  static Watchdog* instance = new Watchdog;
  return *instance;
}

Watchdog::State& Watchdog::state() {
  // Never destroyed, like the instance: the detached thread keeps using it through its reference.
  static State* s = new State;
  return *s;
}

uint64_t Watchdog::Arm(Clock::time_point deadline, std::function<void()> onExpiry) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.started) {
    std::thread([&s] { s.Run(); }).detach();
    s.started = true;
  }
  const uint64_t id = s.next++;
  s.armed.emplace(id, std::make_pair(deadline, std::move(onExpiry)));
  s.changed.notify_all();
  return id;
}

void Watchdog::Disarm(uint64_t id) {
  State& s = state();
  std::unique_lock lock(s.mutex);
  s.armed.erase(id);
  s.changed.notify_all();
  // Returns at once unless this id's action is running now; otherwise it waits until the thread
  // clears running.
  s.changed.wait(lock, [&] { return s.running != id; });
}

}  // namespace fv::office
