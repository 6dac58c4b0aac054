#include "game/frame/ColourSymbols.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace Dravent {
namespace {

struct SymbolInfo {
  ColourSymbol symbol;
  std::string_view name;
  std::shared_ptr<const engine::Mesh> (*mesh)();
  float scale;  // evens out how big the shapes look: a square's corners reach past the circle
};

const std::array<SymbolInfo, 7> kSymbols = {{
    {ColourSymbol::Circle, "circle", &engine::Mesh::Disc, 0.9f},
    {ColourSymbol::Triangle, "triangle", &engine::Mesh::Triangle, 1.1f},
    {ColourSymbol::Square, "square", &engine::Mesh::Quad, 0.72f},
    {ColourSymbol::Diamond, "diamond", &engine::Mesh::Diamond, 1.0f},
    {ColourSymbol::Star, "star", &engine::Mesh::Star, 1.1f},
    {ColourSymbol::Cross, "cross", &engine::Mesh::Cross, 1.0f},
    {ColourSymbol::Ring, "ring", &engine::Mesh::Ring, 0.95f},
}};

const SymbolInfo* Find(ColourSymbol symbol) {
  for (const SymbolInfo& s : kSymbols)
    if (s.symbol == symbol) return &s;
  return nullptr;
}

bool g_on = false;
// Every symbol made so far that may still exist. Handles turn false when their object goes
// (with its bullet, turret or scene); those are dropped as the list grows.
std::vector<engine::Handle<engine::GameObject>> g_symbols;
size_t g_pruneAt = 64;

void Keep(engine::GameObject& go) {
  if (g_symbols.size() >= g_pruneAt) {
    std::erase_if(g_symbols, [](const engine::Handle<engine::GameObject>& h) { return !h; });
    g_pruneAt = std::max<size_t>(64, 2 * g_symbols.size());
  }
  g_symbols.emplace_back(&go);
}

// Shared by every symbol: the near-white reads on every colour of the game and on the road,
// the near-black sets it off from light colours (yellow, cyan) and from the sky. The light is
// set above white because the surface shader multiplies by ambient plus sun: a sign on a face
// turned from the sun would otherwise come out mid-grey; facing the sun it saturates to white.
std::shared_ptr<engine::Material> SharedMaterial(engine::Color c) {
  auto m = std::make_shared<engine::Material>();
  m->color = c;
  return m;
}
const std::shared_ptr<engine::Material>& Light() {
  static auto m = SharedMaterial({1.7f, 1.7f, 1.65f, 1});
  return m;
}
const std::shared_ptr<engine::Material>& Dark() {
  static auto m = SharedMaterial({0.07f, 0.07f, 0.09f, 1});
  return m;
}

engine::GameObject& Part(engine::GameObject& root, const char* name, std::shared_ptr<const engine::Mesh> mesh,
                         const std::shared_ptr<engine::Material>& material, float scale, float z) {
  engine::GameObject& go = *root.scene().CreateGameObject(name, &root.transform());
  go.SetLayer(root.layer());
  go.transform().SetLocalPosition({0, 0, z});
  go.transform().SetLocalScale({scale, scale, 1});
  auto* r = go.AddComponent<engine::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->sharedMaterial = material;
  // A shadow across the sign would dim it, and the sign's own shadow is only noise.
  r->castShadows = false;
  r->receiveShadows = false;
  return go;
}

}  // namespace

std::string_view ColourSymbolName(ColourSymbol symbol) {
  const SymbolInfo* s = Find(symbol);
  return s ? s->name : std::string_view();
}

std::optional<ColourSymbol> ColourSymbolByName(std::string_view name) {
  for (const SymbolInfo& s : kSymbols)
    if (s.name == name) return s.symbol;
  return std::nullopt;
}

std::string ColourSymbolNames() {
  std::string out;
  for (const SymbolInfo& s : kSymbols) {
    if (!out.empty()) out += ", ";
    out += s.name;
  }
  return out;
}

void SetColourSymbols(bool on) {
  g_on = on;
  std::erase_if(g_symbols, [](const engine::Handle<engine::GameObject>& h) { return !h; });
  for (auto& h : g_symbols) h->SetActive(on);
}

bool ColourSymbolsOn() { return g_on; }

engine::GameObject* AddColourSymbol(engine::Transform& parent, ColourSymbol symbol, engine::Vec3 localPosition,
                                    engine::Quat localRotation, float size, SymbolBacking backing) {
  const SymbolInfo* info = Find(symbol);
  const engine::Vec3 s = parent.lossyScale();
  // A parent shrunk to nothing would show nothing.
  if (!info || s.x == 0 || s.y == 0 || s.z == 0) return nullptr;
  engine::GameObject& root = *parent.scene().CreateGameObject("Symbol", &parent);
  root.SetLayer(parent.gameObject().layer());
  // Undo the parent's scale, so that a sign on a flattened box keeps its shape and its size.
  root.transform().SetLocalPosition(localPosition);
  root.transform().SetLocalRotation(localRotation);
  root.transform().SetLocalScale({size / s.x, size / s.y, size / s.z});

  // The light shape sits a little in front of its backing (towards -z, the side it faces).
  const float shape = info->scale * (backing == SymbolBacking::Disc ? 0.7f : 0.8f);
  if (backing == SymbolBacking::Disc) Part(root, "Back", engine::Mesh::Disc(), Dark(), 1, 0);
  else Part(root, "Back", info->mesh(), Dark(), shape * 1.3f, 0);
  Part(root, "Shape", info->mesh(), Light(), shape, -0.02f);

  root.SetActive(g_on);
  Keep(root);
  return &root;
}

}  // namespace Dravent
