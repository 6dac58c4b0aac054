/*
 * Writes a course plan as the text of a JSON scene and reads such a scene back into a plan.
 * CourseSceneText builds the whole tree in memory, with AddPieces and AddExtras filling the Course
 * object and Scenery the roadside, then Lay turns the tree into text. ReadCoursePlan recovers only
 * the ring, the finish and the pieces, recognising them by template name and position, so the two
 * directions must change together. Plans hold positions in tenths of a unit while the scene holds
 * units, and the small value helpers convert between them.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "game/course/Course.h"
#include "game/course/CourseLooks.h"

namespace Dravent {
namespace {

using Json = nlohmann::ordered_json;

// ------------------------------------------------------------------ the file's layout

// A value on one line, with the spaces a person types: {"a": 1, "b": [0, 1, 2]}.
std::string OneLine(const Json& j) {
  std::string s;
  if (j.is_object()) {
    s = "{";
    // Keys go through dump() as well, so they come out quoted and escaped like any other string.
    // Members keep the order in which they were added, because Json is the ordered kind.
    for (auto it = j.begin(); it != j.end(); ++it)
      s += (it == j.begin() ? "" : ", ") + Json(it.key()).dump() + ": " + OneLine(it.value());
    return s + "}";
  }
  if (j.is_array()) {
    s = "[";
    for (size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + OneLine(j[i]);
    return s + "]";
  }
  return j.dump();
}

// As the shipped levels are laid out: a value that fits in the line stays on it, else its members
// go one a line, indented by one space a level.
constexpr size_t kLineWidth = 120;
// The caller has already written the indent and the key; used is the key's length. No newline
// follows the value, so the caller adds the comma or line end.
void Lay(const Json& j, size_t indent, size_t used, std::string& out) {
  const std::string line = OneLine(j);
  // The extra 1 leaves room for a comma. With indent 2 and a 12-character key, a value of 105
  // characters makes exactly 120 and stays on the line, while 106 is broken up. Scalars and empty
  // containers cannot be split, so they stay whole at any length.
  if (!j.is_structured() || j.empty() || indent + used + line.size() + 1 <= kLineWidth) {
    out += line;
    return;
  }
  out += j.is_object() ? "{\n" : "[\n";
  size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    out.append(indent + 1, ' ');
    std::string key = j.is_object() ? Json(it.key()).dump() + ": " : "";
    out += key;
    Lay(it.value(), indent + 1, key.size(), out);
    // The last member gets no comma, since JSON does not allow a trailing one.
    out += i + 1 < j.size() ? ",\n" : "\n";
  }
  out.append(indent, ' ');
  out += j.is_object() ? "}" : "]";
}

// ------------------------------------------------------------------ values

// Tenths of a unit as the file shows them: 30 is 3, 96 is 9.6.
Json Tenths(int t) { return t % 10 == 0 ? Json(t / 10) : Json(t / 10.0); }
// For scales and speeds, which need a finer step than positions: 80 is written as 0.8 and 100 as
// the integer 1.
Json Hundredths(int h) { return h % 100 == 0 ? Json(h / 100) : Json(h / 100.0); }
// All three arguments are tenths, the height too: At(0, 15, z) is 1.5 units up.
Json At(int x, int y, int z) { return Json::array({Tenths(x), Tenths(y), Tenths(z)}); }
// Lets a look's text enter the tree as the number or array it spells, not as a quoted string. The
// text must be valid JSON, as parse throws otherwise.
Json Literal(const std::string& text) { return Json::parse(text); }
std::string Material(const std::string& name) { return "scenes/materials/" + name + ".json"; }
// The shape an override needs to change an object's MeshRenderer; only the fields passed in are
// mentioned.
Json Renderer(const Json& fields) { return Json{{"fields", Json{{"MeshRenderer", fields}}}}; }

// The piece's colour must be a valid index into the ring, because it is used unchecked. The
// distance is already in whole units and so does not pass through Tenths.
Json TurelFields(const CoursePlan& plan, const Piece& p) {
  Json t{{"_color", plan.ring[static_cast<size_t>(p.colour)]}, {"_distToPlayer", p.dist}};
  // Left out when not positive; ReadCoursePlan reads a missing value as 0.
  if (p.toBreak > 0) t["_pointsToBrake"] = p.toBreak;
  return Json{{"Turel", t}};
}

// A wall or gate piece becomes two objects, the front one first and its gantry right after it.
// ReadCoursePlan pairs them by that order. The turret carries the name from PieceNames, so a
// message from CheckCourse points to the object of the same name in the scene.
void AddPieces(const CoursePlan& plan, Json& course) {
  const std::vector<std::string> names = PieceNames(plan);
  int walls = 0, gates = 0;
  for (size_t i = 0; i < plan.pieces.size(); ++i) {
    const Piece& p = plan.pieces[i];
    const std::string& name = names[i];
    switch (p.kind) {
      case PieceKind::RoadTurret:
      case PieceKind::SideTurret:
        course.push_back({{"template", "templates/Turret.json"}, {"name", name}, {"position", At(p.x, 0, p.z)},
                          {"fields", TurelFields(plan, p)}});
        break;
      // Here the turret is a child of the template, so its fields go under overrides, where a
      // plain turret has them at the top. The man's x is 1.6 when the turret's x is negative and
      // -1.6 otherwise.
      case PieceKind::MannedTurret:
        // His place on the road's side of the turret and behind it, where returned bullets reach him.
        course.push_back({{"template", "templates/MannedTurret.json"}, {"name", name}, {"position", At(p.x, 0, p.z)},
                          {"overrides", {{"Turret", {{"fields", TurelFields(plan, p)}}},
                                         {"Man", {{"position", At(p.x < 0 ? 16 : -16, 0, 18)}}}}}});
        break;
      case PieceKind::WallGantry:
      case PieceKind::StagedGantry: {
        const bool staged = p.kind == PieceKind::StagedGantry;
        // Between them the two templates record what the plan knew: the wall's tells staged from
        // plain, the gantry's tells manned or not. For a wall at z 1000 the file shows 100 for the
        // wall and 102 for the gantry.
        course.push_back({{"template", staged ? "templates/WallNew.json" : "templates/Wall.json"},
                          {"name", "Wall" + std::to_string(++walls)}, {"position", At(0, 0, p.z)}});
        course.push_back({{"template", p.manned ? "templates/MannedGantry.json" : "templates/TurretGantry.json"},
                          {"name", name}, {"position", At(0, 0, TurretZ(p))},
                          {"overrides", {{"Turret", {{"fields", TurelFields(plan, p)}}}}}});
        break;
      }
      case PieceKind::Gate:
        // The gate itself stays in the middle of the road; the piece's x goes to its gantry alone,
        // and ReadCoursePlan takes it from there.
        course.push_back({{"template", "templates/Switcher.json"}, {"name", "Gate" + std::to_string(++gates)},
                          {"position", At(0, 0, p.z)},
                          {"overrides", {{"Switch", {{"position", Json::array({0, 1.3, -0.45})}}}}}});
        course.push_back({{"template", "templates/TurretGantry.json"}, {"name", name},
                          {"position", At(p.x, 0, TurretZ(p))}, {"overrides", {{"Turret", {{"fields", TurelFields(plan, p)}}}}}});
        break;
      case PieceKind::Toll:
        // The label repeats the points as text, so the two values must be changed together.
        course.push_back({{"template", "templates/SmallObstacle.json"}, {"name", name}, {"position", At(0, 0, p.z)},
                          {"overrides", {{"Trigger", {{"fields", {{"KinematicSwitcherSmall", {{"points", 10}}}}}}},
                                         {"Points/Label", {{"fields", {{"Text", {{"text", "+10"}}}}}}}}}});
        break;
    }
  }
}

// Extras share the Course object with the pieces. ReadCoursePlan skips their templates, so they
// are lost when a scene is read back.
void AddExtras(const CoursePlan& plan, Json& course) {
  int flocks = 0, ponds = 0, beacons = 0;
  for (const Extra& e : plan.extras) switch (e.kind) {
      case Extra::Kind::FlockRight:
      case Extra::Kind::FlockLeft: {
        // The x and height below are written directly in units; only z is in tenths and needs
        // converting.
        const bool left = e.kind == Extra::Kind::FlockLeft;
        course.push_back({{"template", left ? "templates/BirdsLeft.json" : "templates/Birds.json"},
                          {"name", "Flock" + std::to_string(++flocks)},
                          {"position", Json::array({left ? -4 : 4, 0.24, Tenths(e.z)})},
                          {"scale", Json::array({0.8, 0.8, 0.8})}});
        break;
      }
      case Extra::Kind::Pond:
        // Pond and boat share one number and one position, so Boat2 belongs to Pond2.
        ++ponds;
        course.push_back({{"template", "templates/Water.json"}, {"name", "Pond" + std::to_string(ponds)},
                          {"position", At(e.x, 0, e.z)}});
        course.push_back({{"template", "templates/MovingBlock.json"}, {"name", "Boat" + std::to_string(ponds)},
                          {"position", At(e.x, 0, e.z)}, {"fields", {{"MoveAB", {{"speed", Hundredths(e.speed)}}}}}});
        break;
      case Extra::Kind::Beacons:
        // One beacon stands 6 units to each side. Only the right one overrides the lamp's offset;
        // the left keeps what its template sets.
        ++beacons;
        course.push_back({{"template", "templates/Pulse.json"}, {"name", "Beacon" + std::to_string(beacons) + "L"},
                          {"position", At(-60, 0, e.z)}});
        course.push_back({{"template", "templates/Pulse.json"}, {"name", "Beacon" + std::to_string(beacons) + "R"},
                          {"position", At(60, 0, e.z)},
                          {"overrides", {{"Lamp", {{"fields", {{"SinScale", {{"offset", 1.6}}}}}}}}}});
        break;
    }
}

// Posts along the kerbs, trees or cacti and rocks beside the road, hills or mesas far off.
Json Scenery(const CoursePlan& plan, const CourseLook& look) {
  // The candidate is mixed in so that two candidates of one seed get different scenery. All draws
  // below come from this one sequence: adding, removing or moving one changes everything drawn
  // after it, for existing seeds too.
  CourseRandom rng(plan.seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(plan.candidate) * 7919u + 0x5C3u);
  Json children = Json::array();
  const int end = plan.finishZ + 300;
  const Json cap = Renderer({{"material", Material(look.cap)}});
  // Posts stand every 24 units and may run up to 10 units past the finish, while the plants and
  // hills below may run up to 30.
  for (int z = 0, k = 0; z <= plan.finishZ + 100; z += 240, ++k)
    children.push_back({{"template", "templates/scenery/RoadPosts.json"}, {"name", "Posts" + std::to_string(k)},
                        {"position", At(0, 0, z)}, {"overrides", {{"PostL/Cap", cap}, {"PostR/Cap", cap}}}});
  int side = rng.Percent(50) ? -1 : 1, k = 0, rocks = 0;
  // Each step draws a gap of 7 to 16 units and changes sides, starting 8 units behind z 0.
  for (int z = -80; z <= end; z += rng.Range(70, 160), side = -side, ++k) {
    const Json at = At(side * rng.Range(86, 128), 0, z);
    const int turn = rng.Range(0, 359);
    if (look.desert) {
      const int s = rng.Range(80, 120);
      children.push_back({{"template", "templates/scenery/Cactus.json"}, {"name", "Cactus" + std::to_string(k)},
                          {"position", at}, {"rotation", Json::array({0, turn, 0})},
                          {"scale", Json::array({Hundredths(s), Hundredths(s), Hundredths(s)})}});
      // Every second cactus gets a rock on its own side, up to 2 units before or after it along
      // the road. The rocks have their own counter, so their names run without holes.
      if (k % 2 == 0) {
        const int r = rng.Range(70, 130);
        // One draw a statement where the order is not the language's: a function's arguments may
        // be evaluated in any order, and compilers differ.
        const int along = rng.Range(-20, 20);
        const int out = rng.Range(110, 150);
        children.push_back({{"template", "templates/scenery/Rock.json"}, {"name", "Rock" + std::to_string(rocks++)},
                            {"position", At(side * out, 0, z + along)},
                            {"rotation", Json::array({0, rng.Range(0, 359), 0})},
                            {"scale", Json::array({Hundredths(r), Hundredths(r), Hundredths(r)})},
                            {"overrides", {{"Shape", Renderer({{"material", Material(look.rock)}})}}}});
      }
      continue;
    }
    // The trunk is overridden only when the look names a material for it; otherwise the template's
    // own stays.
    Json overrides = Json::object();
    for (const char* tree : {"TreeA", "TreeB", "TreeC"}) {
      overrides[std::string(tree) + "/Crown"] = Renderer({{"material", Material(look.leaves)}});
      if (!look.trunk.empty()) overrides[std::string(tree) + "/Trunk"] = Renderer({{"material", Material(look.trunk)}});
    }
    children.push_back({{"template", "templates/scenery/Grove.json"}, {"name", "Grove" + std::to_string(k)},
                        {"position", at}, {"rotation", Json::array({0, turn, 0})}, {"overrides", overrides}});
  }
  // A second pass with its own starting side and numbering, farther out at 24 to 34 units from the
  // middle of the road.
  side = rng.Percent(50) ? -1 : 1, k = 0;
  for (int z = -100; z <= end; z += rng.Range(150, 230), side = -side, ++k) {
    const int s = rng.Range(80, 130);
    // Either branch makes one draw, so the shape of the hills does not shift the sequence for what
    // follows.
    const int h = look.hillBoxes ? rng.Range(120, 180) : rng.Range(80, 110);
    // The two draws inside the braces have a fixed order, since a braced list is evaluated from
    // left to right.
    children.push_back({{"template", "templates/scenery/Hill.json"},
                        {"name", (look.hillBoxes ? "Mesa" : "Hill") + std::to_string(k)},
                        {"position", At(side * rng.Range(240, 340), 0, z)},
                        {"rotation", Json::array({0, rng.Range(0, 89), 0})},
                        {"scale", Json::array({Hundredths(s), Hundredths(h), Hundredths(s)})},
                        {"overrides", {{"Shape", Renderer({{"mesh", look.hillBoxes ? "Box" : "Sphere"},
                                                           {"material", Material(look.hill)}})}}}});
  }
  return children;
}

}  // namespace

std::string CourseSceneText(const CoursePlan& plan) {
  // The remainder lets a look number past the end of the list wrap round: with four looks, 5 would
  // pick number 1. The list must not be empty.
  const CourseLook& look = CourseLooks()[static_cast<size_t>(plan.look) % CourseLooks().size()];
  Json objects = Json::array();
  // Both _scene and _analytics point back at this same object, which carries the SceneObjects and
  // Analytics components, so renaming it means changing those paths.
  objects.push_back({{"name", "Game"},
                     {"components",
                      {{{"type", "EcsStartup"},
                        {"fields", {{"m_config", "config/Configuration.json"}, {"_camera", "/CameraRig"},
                                    {"_ui", "/Screens/UI"}, {"_scene", "/Game"}, {"_analytics", "/Game"}}}},
                       {{"type", "SceneObjects"}, {"fields", {{"player", "/Runner"}, {"winZone", "/FinishArea/Zone"}}}},
                       {{"type", "Analytics"}}}}});
  // The bottom of the sky takes the fog's colour, so the two match in each look.
  objects.push_back({{"name", "Look"},
                     {"components",
                      {{{"type", "RenderSettings"},
                        {"fields", {{"ambientColor", Literal(look.ambient)}, {"fogColor", Literal(look.fog)},
                                    {"fogStart", look.fogStart}, {"fogEnd", look.fogEnd},
                                    {"skyTopColor", Literal(look.skyTop)}, {"skyBottomColor", Literal(look.fog)}}}}}}});
  objects.push_back({{"name", "Sun"},
                     {"rotation", Literal(look.sunRotation)},
                     {"components",
                      {{{"type", "Light"},
                        {"fields", {{"color", Literal(look.sunColour)}, {"intensity", Literal(look.sunIntensity)},
                                    {"shadowStrength", 0.5}, {"shadowDistance", 45}}}}}}});
  objects.push_back({{"name", "Respawn"}, {"tag", "Respawn"}, {"position", At(0, 0, 0)}});
  // The runner starts 4 units behind the respawn point. The ring is written in plan order, because
  // a piece's colour is an index into it and ReadCoursePlan rebuilds the index from this list.
  objects.push_back({{"template", "templates/Runner.json"},
                     {"position", At(0, 0, -40)},
                     {"overrides", {{"Ring", {{"fields", {{"PlayerShields", {{"colors", plan.ring}}}}}}}}}});
  objects.push_back({{"template", "templates/CameraRig.json"}});
  // Built on its own so that musicTrack can be added only when the look sets one.
  Json start{{"playerRands", Json::array({"/Runner/Body/Hips/Mesh", "/Runner/Body/Hips/Chest/Mesh"})},
             {"shield", "/Runner/Ring"}};
  if (look.musicTrack) start["musicTrack"] = look.musicTrack;
  objects.push_back({{"template", "templates/Screens.json"},
                     {"overrides", {{"UI/Start", {{"fields", {{"StartMenu", start}}}}}}}});
  // The road reaches from behind the start to 35 units past the finish line.
  const int roadFrom = -100, roadTo = plan.finishZ + 370;
  const Json kerb = Renderer({{"material", Material(look.kerb)}});
  // The road is placed by its middle and stretched to its length. With the finish at 3000 it runs
  // from -100 to 3370, which gives z 163.5 and a scale of 347; that covers the range if the
  // template is one unit long and centred on its origin.
  objects.push_back({{"template", "templates/scenery/Road.json"},
                     {"position", At(0, 0, (roadFrom + roadTo) / 2)},
                     {"scale", Json::array({1, 1, Tenths(roadTo - roadFrom)})},
                     {"overrides", {{"Floor/Mesh", Renderer({{"material", Material(look.ground)}})},
                                    {"Field", Renderer({{"material", Material(look.field)}})},
                                    {"KerbL", kerb},
                                    {"KerbR", kerb}}}});
  Json course = Json::array();
  AddPieces(plan, course);
  AddExtras(plan, course);
  objects.push_back({{"name", "Course"}, {"children", course}});
  // ReadCoursePlan takes finishZ from this object's z, not from the arch or from the Finish
  // object, which stands 2 units farther on.
  objects.push_back({{"template", "templates/scenery/FinishLine.json"}, {"position", At(0, 15, plan.finishZ)}});
  objects.push_back({{"template", "templates/scenery/FinishArch.json"},
                     {"position", At(0, 0, plan.finishZ)},
                     {"overrides", {{"Banner", Renderer({{"material", Material(look.banner)}})}}}});
  objects.push_back({{"template", "templates/Finish.json"}, {"position", At(0, 0, plan.finishZ + 20)}});
  if (look.desert)
    objects.push_back({{"template", "templates/scenery/CrateStacks.json"}, {"name", "Crates"},
                       {"position", At(0, 0, plan.finishZ + 210)}});
  // Kept outside the Course object, so reading a plan back does not walk through it.
  objects.push_back({{"name", "Scenery"}, {"children", Scenery(plan, look)}});

  Json scene{{"name", "Course" + std::to_string(plan.seed)}, {"objects", objects}};
  std::string text;
  Lay(scene, 0, 0, text);
  return text + "\n";
}

// ------------------------------------------------------------------ reading a course back

namespace {

// Rounds to the nearest tenth where a plain cast would cut towards zero: 9.96 becomes 100, not 99.
int ToTenths(const nlohmann::json& v) { return static_cast<int>(std::lround(v.get<double>() * 10.0)); }

// Follows the keys down through nested objects and gives null as soon as one is missing or its
// parent is not an object. The result points into j and is valid only as long as j is. The
// contains test must come first, because reading a missing key of a const object is undefined.
const nlohmann::json* Path(const nlohmann::json& j, std::initializer_list<const char*> keys) {
  const nlohmann::json* at = &j;
  for (const char* k : keys) {
    if (!at->is_object() || !at->contains(k)) return nullptr;
    at = &(*at)[k];
  }
  return at;
}

}  // namespace

// Returns false with a reason, if error is given, when the text does not describe a course. Text
// that is no scene leaves plan untouched; later failures leave it partly filled. Seed, difficulty,
// look and extras are not restored and keep their defaults.
bool ReadCoursePlan(const std::string& sceneText, CoursePlan& plan, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // The last argument turns off exceptions, so bad JSON comes back as a discarded value that the
  // next line tests.
  const nlohmann::json scene = nlohmann::json::parse(sceneText, nullptr, false);
  if (scene.is_discarded() || !scene.contains("objects") || !scene["objects"].is_array())
    return fail("not a scene file");
  plan = CoursePlan{};
  const nlohmann::json* course = nullptr;
  // The ring and the Course object are gathered before any piece is read, because turning colour
  // names into indices needs the whole ring. The runner may therefore come after the course in the
  // file.
  for (const nlohmann::json& o : scene["objects"]) {
    const std::string tmpl = o.value("template", "");
    if (tmpl == "templates/Runner.json")
      if (const auto* c = Path(o, {"overrides", "Ring", "fields", "PlayerShields", "colors"}))
        plan.ring = c->get<std::vector<std::string>>();
    if (tmpl == "templates/scenery/FinishLine.json" && o.contains("position")) plan.finishZ = ToTenths(o["position"][2]);
    if (o.value("name", "") == "Course") course = Path(o, {"children"});
  }
  if (plan.ring.empty()) return fail("no ring of colours on the runner");
  if (!course || !course->is_array()) return fail("no Course object");

  // Gives -1 for a missing turret or a colour that is not on the ring. That does not fail the
  // read; CheckCourse reports such a piece.
  auto colourOf = [&](const nlohmann::json* turel) {
    if (!turel) return -1;
    const auto it = std::find(plan.ring.begin(), plan.ring.end(), turel->value("_color", ""));
    return it == plan.ring.end() ? -1 : static_cast<int>(it - plan.ring.begin());
  };
  // Missing fields fall back to a distance of 14 and 0 points.
  auto fill = [&](Piece& p, const nlohmann::json* turel) {
    p.colour = colourOf(turel);
    p.dist = turel ? turel->value("_distToPlayer", 14) : 14;
    p.toBreak = turel ? turel->value("_pointsToBrake", 0) : 0;
  };
  // A wall or a gate waits for the gantry behind it.
  std::optional<Piece> front;
  for (const nlohmann::json& c : *course) {
    const std::string tmpl = c.value("template", "");
    if (!c.contains("position")) continue;
    Piece p;
    p.x = ToTenths(c["position"][0]);
    p.z = ToTenths(c["position"][2]);
    const nlohmann::json* overTurel = Path(c, {"overrides", "Turret", "fields", "Turel"});
    if (tmpl == "templates/Turret.json") {
      // Both kinds share one template, so x alone tells them apart: 0 means on the road.
      p.kind = p.x == 0 ? PieceKind::RoadTurret : PieceKind::SideTurret;
      fill(p, Path(c, {"fields", "Turel"}));
    } else if (tmpl == "templates/MannedTurret.json") {
      p.kind = PieceKind::MannedTurret;
      fill(p, overTurel);
    } else if (tmpl == "templates/Wall.json" || tmpl == "templates/WallNew.json" || tmpl == "templates/Switcher.json") {
      p.kind = tmpl == "templates/Wall.json"      ? PieceKind::WallGantry
               : tmpl == "templates/WallNew.json" ? PieceKind::StagedGantry
                                                  : PieceKind::Gate;
      // Nothing is added yet, because colour, distance and manning are known only once the gantry
      // is read.
      front = p;
      continue;
    } else if (tmpl == "templates/TurretGantry.json" || tmpl == "templates/MannedGantry.json") {
      if (!front) return fail("a gantry at z " + std::to_string(p.z / 10) + " with no wall or gate before it");
      // Starts from the wall or gate, so the finished piece keeps that z and kind, and takes the
      // rest from the gantry. Clearing front makes a second gantry in a row fail.
      Piece g = *front;
      front.reset();
      g.x = g.kind == PieceKind::Gate ? p.x : 0;
      g.manned = tmpl == "templates/MannedGantry.json";
      fill(g, overTurel);
      // The plan stores only the front's z, so a gantry placed elsewhere could not be represented.
      // A wall at 1000 needs its gantry at 1020, a gate at 1000 needs it at 1080.
      if (TurretZ(g) != p.z) return fail("a gantry that does not stand where its wall or gate wants it");
      p = g;
    } else if (tmpl == "templates/SmallObstacle.json") {
      p.kind = PieceKind::Toll;
    } else {
      continue;  // scenery beside the road
    }
    plan.pieces.push_back(p);
  }
  // Catches a front left over at the end of the list, which would otherwise vanish from the plan
  // unnoticed.
  if (front) return fail("a wall or gate with no gantry behind it");
  return true;
}

}  // namespace Dravent
