// deflect in a browser: the desktop program's start (app/Startup.cpp) on the
// preloaded assets, then one drawn frame (app/Frames.h) on each animation frame
// of the page, drawn by the same GL backend into the page's canvas. The page reads
// the run through deflect_summary(), the same line a headless run prints.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Startup.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/web/BrowserStore.h"
#include "engine/platform/web/Canvas.h"
#include "engine/platform/web/WebAudio.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "game/bot/Sight.h"
#include "game/course/Course.h"
#include "game/frame/GameState.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/screens/PauseMenu.h"
#include "game/player/PlayerShields.h"
#include "web/CourseInPage.h"

namespace {

// Where the preload puts the assets, and the data folder in the browser's memory file system.
constexpr const char* kAssetsDir = "/assets";
constexpr const char* kDataDir = "/data";
constexpr int kHitVibrationMs = 60;

struct Game {
  deflect::AppOptions options;
  deflect::Startup startup;
  std::unique_ptr<engine::web::Canvas> canvas;
  std::unique_ptr<engine::Gles3Backend> backend;
  std::unique_ptr<engine::web::BrowserStore> store;
  std::shared_ptr<engine::web::WebAudioOutput> audio;  // null where the browser has no Web Audio
  engine::Scene empty{"Empty"};
  long frame = 0;  // drawn frames; the game's own frames are startup.frame
  int width = 1, height = 1;
  double lastNow = 0;
  int hitsSeen = 0;
  long pointerEvents = 0;  // from the page, so a test can see its touches arrive
  // Figures for the page: when the first frame was done (ms since the page began loading), and
  // the time the game's own work took per frame (update and GL calls, without waiting for vsync).
  double firstFrameMs = -1;
  double workMsSum = 0, workMsMax = 0;
  long workFrames = 0;
  std::string line;  // the text behind the last pointer handed to the page
  // The summary at the frame where the last level's end screen showed, as a headless run prints it.
  std::string levelEnd;
  bool levelEnded = false;
  const char* screen = "none";  // what the last frame showed, as the bot sees it
  // The page's life around the frames: out of sight, without a GL context, and how often the
  // context came back.
  bool hidden = false;
  bool contextLost = false;
  int contextRestores = 0;
};

Game* game = nullptr;

// The page's life, apart from the frames: what the browser takes away and gives back.

// The browser took the GL context: nothing drawn would show, so the game pauses, as for a hidden
// page, and the page says why the screen stands still.
void OnContextLost() {
  game->contextLost = true;
  deflect::TakeKey(game->startup, "focus-lost");
  EM_ASM({
    if (Module.deflectShow) Module.deflectShow('The screen was lost; waiting for the browser to give it back…');
  });
  std::cerr << "deflect: warning: the WebGL context was lost; the game is paused until it comes back\n";
}

// Back, and empty: every GL object is made anew; the game stays paused for the player to resume.
void OnContextRestored() {
  std::string error;
  if (!game->backend->RebuildGpuObjects(&error)) {
    std::cerr << "deflect: cannot draw again after the WebGL context came back: " << error << "\n";
    return;
  }
  game->contextLost = false;
  ++game->contextRestores;
  EM_ASM({
    if (Module.deflectHide) Module.deflectHide();
  });
  std::cout << "deflect: the WebGL context is back; drawing again\n";
}

// Sound follows the game: none while it is paused, out of sight or not drawn.
void FollowPage(Game& g) {
  if (g.audio) g.audio->SetHeld(g.hidden || g.contextLost || Dravent::PauseMenu::IsPaused());
  g.store->Sync();
}

void Frame() {
  Game& g = *game;
  const double start = emscripten_get_now();
  // The frame of every front end, drawn into the page's canvas. The page's events were taken as
  // they came; they go in at this drawn frame's first simulation frame, as a window's do. A hidden
  // tab gets no animation frames: the first one back runs a few simulation frames, not the time it
  // was away.
  // A lost context draws nothing until the browser gives it back; the game is paused meanwhile.
  engine::NullBackend unseen;
  engine::RenderBackend& picture = g.contextLost ? static_cast<engine::RenderBackend&>(unseen) : *g.backend;
  deflect::PlayFrame(g.startup, g.frame == 0 ? 0.0 : (start - g.lastNow) / 1000.0, picture);
  g.lastNow = start;
  deflect_web::PollCourse(g.startup);
  if (g.startup.source.failed() && g.frame % 60 == 0)
    std::cerr << "deflect: a scene did not load (its mistakes are above)\n";
  if (engine::SceneManager::GetActiveScene()) {
    using Screen = Dravent::Sight::Screen;
    const Screen screen = deflect::LookAtFrame(g.startup, g.startup.frame - 1).screen;
    static constexpr const char* kNames[] = {"none", "start", "running", "bonus", "won", "lost"};
    g.screen = kNames[static_cast<int>(screen)];
    const bool ended = screen == Screen::Won || screen == Screen::Lost;
    if (ended && !g.levelEnded) g.levelEnd = Dravent::SummaryLine(g.startup.frame);
    g.levelEnded = ended;
  }
  // A bullet that reached the runner is felt as well as seen; the count starts again each level.
  const int hits = Dravent::RunStats::Current().bulletsHitRunner;
  if (hits > g.hitsSeen) engine::web::Vibrate(kHitVibrationMs);
  g.hitsSeen = hits;
  FollowPage(g);
  const double end = emscripten_get_now();
  if (g.frame > 0) {  // the first frame also loads the scene's meshes onto the GPU
    g.workMsSum += end - start;
    g.workMsMax = std::max(g.workMsMax, end - start);
    ++g.workFrames;
  }
  if (g.frame == 0) {
    g.firstFrameMs = end;
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame();
    });
  }
  ++g.frame;
}

}  // namespace

// Where the ring of shields faces, in degrees about the vertical; 0 when there is no ring.
double RingDegrees() {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  Dravent::PlayerShields* ring = scene ? scene->FindObjectOfType<Dravent::PlayerShields>() : nullptr;
  if (!ring) return 0.0;
  const engine::Vec3 f = ring->transform().forward();
  return std::atan2(f.x, f.z) * 180.0 / 3.14159265358979323846;
}

extern "C" {

// The run as one JSON line, the same as a headless run's summary.
EMSCRIPTEN_KEEPALIVE const char* deflect_summary() {
  if (!game) return "";
  game->line = Dravent::SummaryLine(game->startup.frame);
  return game->line.c_str();
}

// The summary line at the end of the last level played (won or lost), taken at the frame where
// its end screen showed, as a headless run prints it; empty until a level has ended.
EMSCRIPTEN_KEEPALIVE const char* deflect_level_end() { return game ? game->levelEnd.c_str() : ""; }

// Figures of this page's run, as JSON: frames drawn, the screen shown (start, running, bonus,
// won, lost, or none while loading), where the ring of shields faces, the first frame's time, the game's work
// per frame, the canvas's size, the GL in use, the effects handed to the page's audio and the
// blocks it pulled (-1 without Web Audio) and whether it is held, whether the game is paused, and
// whether the GL context is lost and how often it came back.
EMSCRIPTEN_KEEPALIVE const char* deflect_stats() {
  if (!game) return "";
  const double mean = game->workFrames ? game->workMsSum / static_cast<double>(game->workFrames) : 0.0;
  game->line = "{\"frames\": " + std::to_string(game->frame) + ", \"screen\": \"" + game->screen +
               "\", \"first_frame_ms\": " +
               std::to_string(game->firstFrameMs) + ", \"work_ms_mean\": " + std::to_string(mean) +
               ", \"work_ms_max\": " + std::to_string(game->workMsMax) + ", \"pointer_events\": " + std::to_string(game->pointerEvents) + ", \"width\": " + std::to_string(game->width) +
               ", \"height\": " + std::to_string(game->height) + ", \"ring_deg\": " + std::to_string(RingDegrees()) + ", \"render_scale\": " +
               std::to_string(game->backend ? game->backend->renderScale() : 0.0f) + ", \"gl\": \"" +
               (game->canvas ? game->canvas->glDescription() : std::string()) + "\", \"audio_plays\": " +
               std::to_string(game->audio ? game->audio->plays() : -1) + ", \"audio_blocks\": " +
               std::to_string(game->audio ? game->audio->blocks() : -1) + ", \"audio_held\": " +
               (game->audio && game->audio->held() ? "true" : "false") + ", \"paused\": " +
               (Dravent::PauseMenu::IsPaused() ? "true" : "false") + ", \"context_lost\": " +
               (game->contextLost ? "true" : "false") + ", \"context_restores\": " +
               std::to_string(game->contextRestores) + ", \"course\": " + deflect_web::CourseFigures() + "}";
  return game->line.c_str();
}

// The scene file of a generated course, candidate `candidate` of (seed, difficulty): the same
// bytes as the desktop's for the same seed, which the browser test checks.
EMSCRIPTEN_KEEPALIVE const char* deflect_course_text(double seed, int difficulty, int candidate) {
  static std::string text;
  text = Dravent::CourseSceneText(Dravent::GenerateCourse(static_cast<uint64_t>(seed), difficulty, candidate));
  return text.c_str();
}

// The scene file of the course the start screen offers; empty until its proof has passed.
EMSCRIPTEN_KEEPALIVE const char* deflect_course_offered() { return deflect_web::OfferedCourseText().c_str(); }

}  // extern "C"

int main(int argc, char** argv) {
  deflect::ParseResult parsed = deflect::ParseOptions(argc, argv);
  if (parsed.exitCode) {
    (*parsed.exitCode == deflect::kExitOk ? std::cout : std::cerr) << parsed.message << "\n";
    return *parsed.exitCode;
  }
  // A worker that the page started for a run of the course's proof plays it and is done.
  if (deflect_web::InProofWorker()) return deflect_web::PlayProofRun(parsed.options, kAssetsDir);
  if (parsed.options.headless || parsed.options.checkScenes || parsed.options.watch ||
      !parsed.options.screenshot.empty() || !parsed.options.record.empty() || parsed.options.difficulty) {
    std::cerr << "deflect: in a browser the game plays in the page; --headless, --check-scenes, --watch, "
                 "--screenshot, --record and --difficulty belong to the desktop program\n";
    return deflect::kExitUsage;
  }
  // Held for the life of the page: the frame loop runs after main has returned.
  game = new Game();
  Game& g = *game;
  g.options = parsed.options;
  g.options.assetsDir = kAssetsDir;
  if (g.options.dataDir.empty()) g.options.dataDir = kDataDir;
  // Progress and settings, as the desktop keeps them; the page's lock says which tab writes them.
  engine::web::BrowserStore::UseThePageLock();
  g.store = std::make_unique<engine::web::BrowserStore>(
      g.options.dataDir, std::vector<std::string>{"prefs.json", "settings.json"}, "deflect/");
  std::string error;
  if (!g.store->Restore(&error)) std::cerr << "deflect: the stored progress could not be restored: " << error << "\n";

  g.canvas = engine::web::Canvas::Create("#canvas", &error);
  if (!g.canvas) {
    std::cerr << "deflect: cannot draw in this page: " << error << "\n";
    return deflect::kExitFailure;
  }
  g.backend = engine::Gles3Backend::Create(&error);
  if (!g.backend) {
    std::cerr << "deflect: cannot start drawing: " << error << "\n";
    return deflect::kExitFailure;
  }
  if (auto stop = deflect::Start(g.options, g.startup, std::cout, std::cerr)) return *stop;
  // The game's sounds go on from its counter to the page's audio, as a desktop window's go to SDL's.
  g.audio = engine::web::WebAudioOutput::Open();
  if (g.audio) Dravent::Services::sound.SetOutput(g.audio);
  else std::cerr << "deflect: warning: playing without sound: this browser has no Web Audio\n";
  std::cout << "deflect: " << g.canvas->glDescription() << "\n";
  // A phone's GPU and a software WebGL alike trade 3D resolution for frame rate, as a desktop
  // window does; the screens stay sharp.
  if (g.options.renderScale) g.backend->SetRenderScale(static_cast<float>(*g.options.renderScale));
  else g.backend->SetAutoRenderScale(true, 60);
  g.canvas->drawableSize(g.width, g.height);
  engine::Input::SetScreenSize(g.width, g.height);
  if (g.startup.bot) g.startup.bot = deflect::MakeBot(g.options, g.startup.seed, g.width, g.height);

  using Type = engine::InputScript::Type;
  engine::web::CanvasCallbacks callbacks;
  auto queue = [](Type type, float x, float y) {
    deflect::TakePointer(game->startup, type, x, y);
    ++game->pointerEvents;
  };
  callbacks.onPointerDown = [queue](float x, float y) { queue(Type::Down, x, y); };
  callbacks.onPointerMove = [queue](float x, float y) { queue(Type::Move, x, y); };
  callbacks.onPointerUp = [queue](float x, float y) { queue(Type::Up, x, y); };
  // Esc and P pause and resume, R restarts the level, as on the desktop; a page out of sight
  // pauses, as a window that lost the focus does.
  callbacks.onKeyDown = [](const std::string& key) {
    if (key == "Escape") deflect::TakeKey(game->startup, "escape");
    else if (key == "p" || key == "P") deflect::TakeKey(game->startup, "p");
    else if (key == "r" || key == "R") deflect::TakeKey(game->startup, "r");
  };
  callbacks.onHidden = [] {
    game->hidden = true;
    deflect::TakeKey(game->startup, "focus-lost");
    FollowPage(*game);  // no frame comes while hidden
  };
  callbacks.onShown = [] { game->hidden = false; };
  callbacks.onContextLost = OnContextLost;
  callbacks.onContextRestored = OnContextRestored;
  callbacks.onResize = [](int w, int h) {
    game->width = w;
    game->height = h;
    engine::Input::SetScreenSize(w, h);
  };
  g.canvas->SetCallbacks(std::move(callbacks));
  // The course of the day, proven in the background and then offered on the start screen, where a
  // desktop window offers it: not to a bot's, a script's or a single scene's run. --course SEED
  // offers that seed's course in place of the date's.
  if (!g.options.scene && !g.options.autoplay && g.options.inputScript.empty()) {
    uint64_t seed = g.options.course.value_or(0);
    if (!g.options.course) {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      ::localtime_r(&now, &local);
      seed = Dravent::CourseOfTheDaySeed(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    }
    deflect_web::OfferCourse(seed, g.options.course ? g.options.courseDifficulty : Dravent::kDefaultCourseDifficulty,
                             kAssetsDir);
  }
  engine::FrameLoop::Reset();
  // 0 frames a second: the browser's animation frame paces the loop; main returns at once.
  emscripten_set_main_loop(Frame, 0, 0);
  return deflect::kExitOk;
}

namespace deflect {
// Run() in Startup.cpp picks this for a windowed run. In a browser the page's frame loop is that
// run, and main starts it itself, since it must outlive main; nothing calls Run() here.
int RunWindowed(const AppOptions&, Startup&, std::ostream&, std::ostream& err) {
  err << "deflect: in a browser the game runs on the page's frame loop, started by main\n";
  return kExitFailure;
}
}  // namespace deflect
