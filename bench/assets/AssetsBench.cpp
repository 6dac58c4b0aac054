// Scene loading speed: a generated scene of 2,000 objects with 6,000
// components (values, references by path, shared colour assets, template
// instances), loaded from disk and built strictly. Prints milliseconds per load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/assets/SceneLoader.h"
#include "engine/assets/TypeRegistry.h"

namespace {

using namespace engine;

// A data asset: its values live in JSON files of their own, and movers hold it through a pointer
// to const, so many objects can refer to one colour file.
struct BenchColor {
  Color color;
  int id = 0;
};

// Its four fields cover different loading work: a plain number, a vector, a reference given as a
// path, and a shared asset given as a file name.
class BenchMover : public BehaviourT<BenchMover> {
 public:
  float speed = 0;
  Vec3 offset;
  Handle<Transform> target;
  std::shared_ptr<const BenchColor> color;
};

class BenchBody : public ComponentT<BenchBody> {
 public:
  float mass = 1;
  bool kinematic = false;
  std::vector<Handle<GameObject>> links;
};

class BenchTag : public ComponentT<BenchTag> {
 public:
  std::string label;
  int value = 0;
};

// The strings here are the type and field keys that Generate writes into the JSON, so a rename has
// to be made in both places. It must run before the scene is loaded.
void Register() {
  TypeRegistry::RegisterDataAsset<BenchColor>("BenchColor").Field("color", &BenchColor::color).Field("id", &BenchColor::id);
  TypeRegistry::Register<BenchMover>("BenchMover")
      .Field("speed", &BenchMover::speed)
      .Field("offset", &BenchMover::offset)
      .Field("target", &BenchMover::target)
      .Field("color", &BenchMover::color);
  TypeRegistry::Register<BenchBody>("BenchBody")
      .Field("mass", &BenchBody::mass)
      .Field("kinematic", &BenchBody::kinematic)
      .Field("links", &BenchBody::links);
  TypeRegistry::Register<BenchTag>("BenchTag").Field("label", &BenchTag::label).Field("value", &BenchTag::value);
}

// 40 groups of 49 objects plus the group roots = 2,000 objects, three components each.
std::filesystem::path Generate() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "deflect_bench_assets";
  fs::create_directories(dir / "colors");
  fs::create_directories(dir / "templates");
  // Each stream is a temporary that closes at the end of its statement, so the file is complete
  // before anything reads it. The first colour component runs 0, 0.25, 0.5, 0.75.
  for (int c = 0; c < 4; ++c)
    std::ofstream(dir / "colors" / ("C" + std::to_string(c) + ".json"))
        << Json{{"type", "BenchColor"}, {"fields", {{"color", {c * 0.25, 0.5, 1.0, 1.0}}, {"id", c}}}}.dump();
  Json piece = {{"name", "Piece"},
                {"components",
                 {{{"type", "BenchMover"}, {"fields", {{"speed", 2.0}, {"target", "."}, {"color", "colors/C1.json"}}}},
                  {{"type", "BenchBody"}, {"fields", {{"mass", 3.0}}}},
                  {{"type", "BenchTag"}, {"fields", {{"label", "piece"}}}}}}};
  std::ofstream(dir / "templates" / "Piece.json") << Json{{"object", piece}}.dump();
  Json objects = Json::array();
  for (int g = 0; g < 40; ++g) {
    Json group = {{"name", "Group" + std::to_string(g)}, {"position", {0, 0, g * 10.0}}};
    // These paths name children of the group itself, which are attached further down, before the
    // scene is written out.
    group["components"] = {{{"type", "BenchMover"}, {"fields", {{"speed", 1.0}, {"target", "Item0"}}}},
                           {{"type", "BenchBody"}, {"fields", {{"links", {"Item1", "Item2"}}}}},
                           {{"type", "BenchTag"}, {"fields", {{"label", "group"}, {"value", g}}}}};
    Json kids = Json::array();
    for (int i = 0; i < 49; ++i) {
      std::string name = "Item" + std::to_string(i);
      // Holds for i = 6, 13, 20, 27, 34, 41 and 48: 7 template instances a group, 280 in the
      // scene. Each overrides the template's mass of 3, so Item6 gets 6, and takes the name that
      // the next item's path looks for.
      if (i % 7 == 6) {
        kids.push_back({{"template", "templates/Piece.json"}, {"name", name}, {"position", {i * 1.0, 0, 0}},
                        {"fields", {{"BenchBody", {{"mass", i * 1.0}}}}}});
        continue;
      }
      // Each item targets the sibling before it, as Item7 does with "../Item6". Item0 has none
      // before it and takes the root path "/Group0" instead.
      kids.push_back(
          {{"name", name},
           {"position", {i * 1.0, 1, 0}},
           {"rotation", {0, i * 5.0, 0}},
           {"components",
            {{{"type", "BenchMover"},
              {"fields",
               {{"speed", i * 0.5},
                {"offset", {1, 2, 3}},
                {"target", i > 0 ? "../Item" + std::to_string(i - 1) : "/Group0"},
                {"color", "colors/C" + std::to_string(i % 4) + ".json"}}}},
             {{"type", "BenchBody"}, {"fields", {{"mass", 1.5}, {"kinematic", i % 2 == 0}, {"links", {".."}}}}},
             {{"type", "BenchTag"}, {"fields", {{"label", name}, {"value", i}}}}}}});
    }
    group["children"] = kids;
    objects.push_back(group);
  }
  std::ofstream(dir / "Big.json") << Json{{"name", "Big"}, {"objects", objects}}.dump();
  return dir;
}

// Registration and file writing stay outside the timed loop. The result is destroyed at the end of
// each pass, so tearing the scene down is timed along with loading it.
void BM_LoadScene2000Objects(benchmark::State& state) {
  Register();
  auto dir = Generate();
  SceneLoader loader(dir.string());
  size_t objects = 0;
  for (auto _ : state) {
    SceneLoadResult r = loader.Load("Big.json");
    // After SkipWithError a range-based loop has to be left by hand, hence the break; the folder
    // is still removed below.
    if (!r.scene) {
      state.SkipWithError(r.errors.empty() ? "load failed" : r.errors[0].c_str());
      break;
    }
    objects = r.scene->objectCount();
    benchmark::DoNotOptimize(r.scene.get());
  }
  state.counters["objects"] = static_cast<double>(objects);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
