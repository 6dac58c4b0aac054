#include "web/CourseInPage.h"

#include <emscripten/emscripten.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Course.h"
#include "app/Startup.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/course/CourseOfTheDay.h"
#include "game/frame/Services.h"
#include "game/screens/StartMenu.h"

namespace deflect_web {

namespace {

using Dravent::CourseOfTheDay;

constexpr const char* kMaking = "MAKING TODAY'S COURSE...";
constexpr const char* kNone = "NO COURSE TODAY";
// Where the offered course is put for the page's own instance to load, as the desktop window's
// runner names it in its mirror folder.
constexpr const char* kOfferedScene = "scenes/CourseOfTheDay.json";

struct PageProof {
  std::unique_ptr<deflect::CourseProof> proof;
  std::string assets;
  enum class State { None, Waiting, Proving, Offered, GivenUp } state = State::None;
  bool running = false;  // a worker plays a run now
  std::string lines;     // the proof's verdict lines, as the desktop's --course writes them
  std::string why;       // why the proof gave up, when no candidate did
  double startMs = 0, endMs = 0;
  std::string offered;   // the scene file that passed
  long framesProving = 0; // drawn while the proof ran
};

PageProof& Proof() {
  static PageProof p;
  return p;
}

void GiveUp(PageProof& p, const std::string& why) {
  p.state = PageProof::State::GivenUp;
  p.why = why;
  p.endMs = emscripten_get_now();
  CourseOfTheDay::status = kNone;
  std::cerr << "deflect: warning: the course of the day was not made: " << why << "\n";
}

// Hands the next run of the proof to the page, which plays it in a worker of its own.
void PlayNextRun(PageProof& p) {
  const deflect::ProofRun& run = p.proof->next();
  std::string args;
  for (const std::string& a : deflect::ProofRunArguments(run, "scenes/" + p.proof->fileName())) args += a + "\n";
  p.running = true;
  const int started = EM_ASM_INT({
    if (!Module.deflectPlayProofRun) return 0;
    Module.deflectPlayProofRun(UTF8ToString($0).trim().split('\n'), UTF8ToString($1));
    return 1;
  }, args.c_str(), p.proof->text().c_str());
  if (!started) {
    p.running = false;
    GiveUp(p, "this page cannot start a worker to prove it");
  }
}

// A run's outcome from its worker: the summary line, or empty when the worker could not play it.
void RunDone(const std::string& line) {
  PageProof& p = Proof();
  if (!p.running || p.state != PageProof::State::Proving) return;
  p.running = false;
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  // A worker that failed is no lost run: counting it as one would reject a candidate that the
  // desktop offers, and the page would offer another course than every other device.
  if (j.is_discarded() || !j.is_object() || !j.contains("state")) {
    GiveUp(p, "a proof run did not finish" + (line.empty() ? std::string() : ": " + line));
    return;
  }
  std::ostringstream verdict;
  p.proof->Record(deflect::SummaryWon(line), verdict);
  p.lines += verdict.str();
  if (!verdict.str().empty()) std::cout << verdict.str();
  if (!p.proof->done()) {
    PlayNextRun(p);
    return;
  }
  if (!p.proof->passed()) {
    GiveUp(p, "no candidate passed the proof");
    return;
  }
  p.state = PageProof::State::Offered;
  p.endMs = emscripten_get_now();
  p.offered = p.proof->text();
  CourseOfTheDay::status.clear();
  std::cout << "deflect: --course " << p.proof->seed() << ": proven, " << p.proof->runs() << " runs in "
            << static_cast<long>(p.endMs - p.startMs) << " ms\n";
}

bool WriteText(const std::string& file, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  return static_cast<bool>(f);
}

// The offered course opens as the desktop's does: after the build's last scene, its progress kept
// apart from the main levels'.
void OpenOffered(PageProof& p, deflect::Startup& startup) {
  if (!WriteText(p.assets + "/" + kOfferedScene, p.offered)) {
    GiveUp(p, std::string("cannot write ") + kOfferedScene);
    return;
  }
  int k = startup.source.IndexOf(kOfferedScene);
  if (k < 0) k = startup.source.Append(kOfferedScene);
  Dravent::Services::courseScene = k;
  startup.source.Install(std::cerr);
  CourseOfTheDay::status.clear();
  CourseOfTheDay::playing = CourseOfTheDay::today;
  Dravent::Services::sceneNumber = k;
  Dravent::Services::levelNumber = k;
  Dravent::Services::LoadScene();
}

}  // namespace

bool InProofWorker() {
  return EM_ASM_INT({ return Module.deflectProofRun ? 1 : 0; }) != 0;
}

int PlayProofRun(deflect::AppOptions options, const std::string& assetsDir) {
  options.assetsDir = assetsDir;
  // The scene file the page handed over, where the run's --scene names it.
  const int size = EM_ASM_INT({ return lengthBytesUTF8(Module.deflectSceneText || "") + 1; });
  std::string text(static_cast<size_t>(size), '\0');
  EM_ASM({ stringToUTF8(Module.deflectSceneText || "", $0, $1); }, text.data(), size);
  text.resize(static_cast<size_t>(size - 1));
  std::ostringstream out, err;
  int code = deflect::kExitUsage;
  if (!options.scene || !options.headless || text.empty()) {
    err << "deflect: a proof run is headless and plays the scene file it is handed\n";
  } else if (!WriteText(assetsDir + "/" + *options.scene, text)) {
    err << "deflect: cannot write " << *options.scene << "\n";
  } else {
    code = deflect::PlayRun(options, out, err);
  }
  const std::string printed = out.str();
  const std::string line = printed.substr(0, printed.find('\n'));
  EM_ASM({ Module.deflectProofDone(UTF8ToString($0), UTF8ToString($1)); }, line.c_str(), err.str().c_str());
  return code;
}

void OfferCourse(uint64_t seed, int difficulty, const std::string& assetsDir) {
  PageProof& p = Proof();
  p = PageProof{};
  p.assets = assetsDir;
  p.proof = std::make_unique<deflect::CourseProof>(seed, difficulty);
  p.state = PageProof::State::Waiting;
  CourseOfTheDay::today = seed;
  CourseOfTheDay::status = kMaking;
}

void PollCourse(deflect::Startup& startup) {
  PageProof& p = Proof();
  // The first run starts after the page's first frame, so that the game shows before the proof
  // takes its share of the processor.
  if (p.state == PageProof::State::Waiting) {
    p.state = PageProof::State::Proving;
    p.startMs = emscripten_get_now();
    PlayNextRun(p);
  }
  if (p.state == PageProof::State::Proving) ++p.framesProving;
  if (!CourseOfTheDay::requested) return;
  CourseOfTheDay::requested = false;
  if (p.state == PageProof::State::Offered) OpenOffered(p, startup);
}

std::string CourseFigures() {
  const PageProof& p = Proof();
  static constexpr const char* kStates[] = {"none", "waiting", "proving", "offered", "given up"};
  nlohmann::json j;
  j["state"] = kStates[static_cast<int>(p.state)];
  j["seed"] = CourseOfTheDay::today;
  j["candidate"] = p.proof ? p.proof->candidate() : 0;
  j["runs"] = p.proof ? p.proof->runs() : 0;
  j["verdicts"] = p.lines;
  j["why"] = p.why;
  j["proof_ms"] = p.startMs > 0 ? (p.endMs > 0 ? p.endMs : emscripten_get_now()) - p.startMs : 0.0;
  j["frames_proving"] = p.framesProving;
  j["playing"] = CourseOfTheDay::playing;
  // What the start screen's entry reads, when it shows.
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  const Dravent::StartMenu* start = scene ? scene->FindObjectOfType<Dravent::StartMenu>() : nullptr;
  const bool shows = start && start->courseButton && start->courseButton->activeInHierarchy() && start->courseLabel;
  j["entry"] = shows ? start->courseLabel->text : std::string();
  return j.dump();
}

const std::string& OfferedCourseText() { return Proof().offered; }

}  // namespace deflect_web

extern "C" {

// A proof run's summary line from its worker (empty when the worker could not play it).
EMSCRIPTEN_KEEPALIVE void deflect_proof_run_done(const char* line) { deflect_web::RunDone(line ? line : ""); }

}  // extern "C"
