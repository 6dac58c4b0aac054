/*
 * Keeps one process-wide table of 32 layer names and a 32-by-32 collision matrix held as one bit
 * mask per layer. Loading parses a JSON file into a separate table and replaces the shared one
 * only at the end, so every lookup sees either the old settings or the complete new ones. The
 * matrix stays symmetric because each change writes both rows of a pair, which lets a query read
 * just one row. Lookups outside the layer range answer with a neutral value instead of failing.
 */
#include "engine/core/Layers.h"

#include <array>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"

namespace engine {
namespace {
struct LayerTable {
  std::array<std::string, Layers::kCount> names;
  std::array<uint32_t, Layers::kCount> collides;  // bit b of row a: a and b collide
  LayerTable() { Reset(); }
  void Reset() {
    names.fill("");
    names[0] = "Default";
    collides.fill(0xFFFFFFFFu);
  }
};
LayerTable& Table() {
  // Built on first use, so the defaults are in place even when no file was loaded.
  static LayerTable t;
  return t;
}
bool InRange(int l) { return l >= 0 && l < Layers::kCount; }
}  // namespace

void Layers::Reset() { Table().Reset(); }

bool Layers::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = path + ": " + msg;
    return false;
  };
  nlohmann::json j;
  std::string problem;
  if (!ReadJsonFileFor("the layer file", path, j, problem)) return fail(problem);
  if (!j.is_object()) return fail(std::string("the layer file must hold an object, not ") + j.type_name());
  // Starts from the defaults, not the current table: names and ignored pairs from an earlier load
  // do not carry over.
  LayerTable t;
  if (j.contains("names")) {
    if (!j["names"].is_object()) return fail("\"names\" must be an object of layer number to name");
    for (auto& [key, value] : j["names"].items()) {
      char* end = nullptr;
      long l = std::strtol(key.c_str(), &end, 10);
      // Range-check the long itself: cut down to int first, 4294967296 would read as layer 0.
      if (key.empty() || *end != '\0' || l < 0 || l >= kCount)
        return fail("layer number \"" + key + "\" is not in 0..31");
      if (!value.is_string()) return fail("name of layer " + key + " must be a string");
      t.names[static_cast<size_t>(l)] = value.get<std::string>();
    }
  }
  if (j.contains("ignore")) {
    if (!j["ignore"].is_array()) return fail("\"ignore\" must be a list of [a, b] pairs");
    for (auto& pair : j["ignore"]) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() || !pair[1].is_number_integer())
        return fail("every entry of \"ignore\" must be a pair of layer numbers, got " + pair.dump());
      // Read wide so that a huge number cannot wrap into 0..31.
      auto layerOf = [](const nlohmann::json& v) {
        if (v.is_number_unsigned()) return v.get<uint64_t>() < kCount ? static_cast<int>(v.get<uint64_t>()) : -1;
        int64_t n = v.get<int64_t>();
        return n >= 0 && n < kCount ? static_cast<int>(n) : -1;
      };
      int a = layerOf(pair[0]), b = layerOf(pair[1]);
      if (!InRange(a) || !InRange(b)) return fail("layer pair " + pair.dump() + " is outside 0..31");
      // For [11, 12] this clears bit 12 of row 11 and the next line bit 11 of row 12; [13, 13]
      // clears the same bit twice.
      t.collides[static_cast<size_t>(a)] &= ~(1u << b);
      t.collides[static_cast<size_t>(b)] &= ~(1u << a);
    }
  }
  Table() = t;
  return true;
}

int Layers::NameToLayer(const std::string& name) {
  // Unnamed layers hold an empty string, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  auto& t = Table();
  // When two layers share a name, the lower number wins.
  for (int i = 0; i < kCount; ++i)
    if (t.names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) { return InRange(layer) ? Table().names[static_cast<size_t>(layer)] : ""; }

uint32_t Layers::GetMask(std::initializer_list<std::string> names) {
  uint32_t m = 0;
  // With "UI" on 5 and "Input" on 13 the mask is 32 + 8192 = 8224.
  for (auto& n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
  return m;
}

bool Layers::Collides(int a, int b) {
  if (!InRange(a) || !InRange(b)) return false;
  return (Table().collides[static_cast<size_t>(a)] >> b) & 1u;
}

void Layers::IgnoreCollision(int a, int b, bool ignore) {
  if (!InRange(a) || !InRange(b)) return;
  auto& c = Table().collides;
  if (ignore) {
    c[static_cast<size_t>(a)] &= ~(1u << b);
    c[static_cast<size_t>(b)] &= ~(1u << a);
  } else {
    c[static_cast<size_t>(a)] |= 1u << b;
    c[static_cast<size_t>(b)] |= 1u << a;
  }
}

uint32_t Layers::CollisionMask(int a) { return InRange(a) ? Table().collides[static_cast<size_t>(a)] : 0; }

}  // namespace engine
