/*
 * Keeps control properties in two maps keyed by control and property number, one for numbers and
 * one for texts, all behind one mutex so a routine on a worker thread and the test thread can use
 * them together. Each caption-colour number write is also appended to a list in call order.
 * ColourWrites filters that list by control, and Clear empties it along with both maps.
 */
#include "tests/tasks/property_store.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

using Key = std::pair<kit::ControlId, int>;

std::mutex gLock;
std::map<Key, std::uint32_t> gNumbers;
std::map<Key, std::string> gTexts;
std::vector<std::pair<kit::ControlId, std::uint32_t>> gColourWrites;

}  // namespace

namespace kit {

void SetProperty(ControlId control, int number, std::string_view text) {
  std::lock_guard lock(gLock);
  gTexts[{control, number}] = std::string(text);
}

void SetProperty(ControlId control, int number, std::uint32_t value) {
  std::lock_guard lock(gLock);
  gNumbers[{control, number}] = value;
  if (number == kCaptionColour) gColourWrites.emplace_back(control, value);
}

std::string GetTextProperty(ControlId control, int number) {
  std::lock_guard lock(gLock);
  const auto found = gTexts.find({control, number});
  return found == gTexts.end() ? std::string() : found->second;
}

std::uint32_t GetProperty(ControlId control, int number) {
  std::lock_guard lock(gLock);
  const auto found = gNumbers.find({control, number});
  // A property never set reads as 0; an unset text reads as empty.
  return found == gNumbers.end() ? 0 : found->second;
}

}  // namespace kit

namespace property_store {

void Clear() {
  std::lock_guard lock(gLock);
  gNumbers.clear();
  gTexts.clear();
  gColourWrites.clear();
}

std::vector<std::uint32_t> ColourWrites(kit::ControlId control) {
  std::lock_guard lock(gLock);
  std::vector<std::uint32_t> colours;
  for (const auto& [written, colour] : gColourWrites) {
    if (written == control) colours.push_back(colour);
  }
  return colours;
}

}  // namespace property_store
