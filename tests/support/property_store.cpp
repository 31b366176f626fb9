/*
 * Stands in for the window kit's property calls with one in-memory store that lives for the whole
 * program and is guarded by its own mutex. The kit setters record each value, log the write in
 * order, and note whether QqFolderLock was held at that moment. The property_store functions read
 * these logs back for tests, and Reset returns the store to its preset state between tests.
 */
#include "tests/support/property_store.h"

#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "app/globals.h"
#include "app/ui/main_window.h"
#include "kit/properties.h"

namespace {

using Key = std::pair<kit::ControlId, int>;

struct Store {
  std::mutex lock;
  // Texts and numbers live in separate maps, so a text and a number under the same (control,
  // number) key never overwrite each other.
  std::map<Key, std::string> texts;
  std::map<Key, std::uint32_t> values;
  std::vector<std::string> writes;
  std::vector<std::pair<kit::ControlId, std::uint32_t>> colourWrites;
  bool lockHeld = false;

  Store() { Preset(); }
  void Preset() {
    texts.clear();
    values.clear();
    writes.clear();
    colourWrites.clear();
    lockHeld = false;
    // This is the only preset entry; any other text reads as empty and any number as 0 until it is
    // written.
    texts[{选择框EX3, kit::kCaption}] = property_store::kOption3Caption;
  }
  void Log(kit::ControlId control, int number) {
    writes.push_back(std::to_string(control) + ":" + std::to_string(number));
    // This runs inside the setter's hold of the store mutex, so the probe sees the lock as it was
    // at this write. The flag only ever turns true until the next Reset.
    if (property_store::QqFolderLockIsHeld()) lockHeld = true;
  }
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

namespace kit {

void SetProperty(ControlId control, int number, std::string_view text) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  s.texts[{control, number}] = std::string(text);
  s.Log(control, number);
}

void SetProperty(ControlId control, int number, std::uint32_t value) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  s.values[{control, number}] = value;
  // Only caption-colour writes are kept here, in order, and ColourWrites filters them per control.
  if (number == kCaptionColour) s.colourWrites.emplace_back(control, value);
  s.Log(control, number);
}

std::string GetTextProperty(ControlId control, int number) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  const auto found = s.texts.find({control, number});
  return found == s.texts.end() ? std::string() : found->second;
}

std::uint32_t GetProperty(ControlId control, int number) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  const auto found = s.values.find({control, number});
  return found == s.values.end() ? 0 : found->second;
}

}  // namespace kit

namespace property_store {

void Reset() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  s.Preset();
}

std::vector<std::string> Writes() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  // The log is returned as a copy, so the caller can read it after the mutex is released.
  return s.writes;
}

std::vector<std::uint32_t> ColourWrites(kit::ControlId control) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  std::vector<std::uint32_t> colours;
  for (const auto& [written, colour] : s.colourWrites) {
    if (written == control) colours.push_back(colour);
  }
  return colours;
}

// Asked from another thread, so that the caller's own hold counts too.
bool QqFolderLockIsHeld() {
  bool held = false;
  std::thread([&held] {
    held = !QqFolderLock.try_lock();
    // A successful probe unlocks at once, so it leaves QqFolderLock as it found it.
    if (!held) QqFolderLock.unlock();
  }).join();
  return held;
}

bool LockHeldDuringAWrite() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.lockHeld;
}

}  // namespace property_store
