#include "app/SceneWatch.h"

#include <algorithm>
#include <ostream>
#include <system_error>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace deflect {
namespace fs = std::filesystem;

namespace {

// One spelling of a name inside the assets folder, so that "./scenes/A.json" is "scenes/A.json".
std::string Normal(const std::string& name) { return fs::path(name).lexically_normal().generic_string(); }

// A panel shows this many mistakes; the rest are on stderr, and one mended file shows the next.
constexpr size_t kPanelLines = 12;

}  // namespace

// ---------------------------------------------------------------- SceneSource

bool SceneSource::Open(const std::string& buildFile, std::string* error) {
  return engine::ReadBuildList(buildFile, list_, error);
}

void SceneSource::Install(std::ostream& err) {
  err_ = &err;
  engine::SceneManager::SetLoader([this](int buildIndex) { return std::move(Load(buildIndex).scene); }, count());
}

int SceneSource::Append(const std::string& file) {
  list_.scenes.push_back(file);
  // SceneManager counts the scenes it may be asked for; a later Install tells it the new count.
  return count() - 1;
}

int SceneSource::IndexOf(const std::string& file) const {
  const std::string want = Normal(file);
  for (int i = 0; i < count(); ++i)
    if (Normal(list_.scenes[static_cast<size_t>(i)]) == want) return i;
  return -1;
}

engine::SceneLoadResult SceneSource::Load(int buildIndex) {
  if (beforeBuild) beforeBuild(buildIndex);
  engine::SceneLoader loader(list_.assetsDir);
  engine::SceneLoadResult r = loader.Load(file(buildIndex), buildIndex);
  if (r.scene) {
    loaded_[buildIndex] = r.files;
    ++builds_;
    return r;
  }
  if (err_) {
    for (const std::string& e : r.errors) *err_ << "error: " << e << "\n";
    *err_ << "error: scene " << buildIndex << " (" << file(buildIndex) << ") was not loaded: " << r.errors.size()
          << " mistake(s)\n"
          << std::flush;
  }
  failure_ = Failure{buildIndex, file(buildIndex), r.errors, r.files};
  return r;
}

std::vector<std::string> SceneSource::FilesOf(int buildIndex) const {
  auto it = loaded_.find(buildIndex);
  return it == loaded_.end() ? std::vector<std::string>{} : it->second;
}

std::optional<SceneSource::Failure> SceneSource::TakeFailure() {
  std::optional<Failure> f = std::move(failure_);
  failure_.reset();
  return f;
}

// ---------------------------------------------------------------- FileWatch

void FileWatch::Watch(const std::string& dir, std::vector<std::string> files) {
  dir_ = dir;
  files_ = std::move(files);
  stamps_.clear();
  for (const std::string& f : files_) stamps_.push_back(Look(f));
}

FileWatch::Stamp FileWatch::Look(const std::string& file) const {
  Stamp s;
  std::error_code ec;
  const fs::path p = fs::path(dir_) / file;
  s.time = fs::last_write_time(p, ec);
  if (ec) return s;
  s.size = fs::file_size(p, ec);
  s.exists = !ec;
  return s;
}

bool FileWatch::Changed() {
  bool changed = false;
  for (size_t i = 0; i < files_.size(); ++i) {
    Stamp now = Look(files_[i]);
    if (now == stamps_[i]) continue;
    stamps_[i] = now;
    changed = true;
  }
  return changed;
}

// ---------------------------------------------------------------- LiveReload

void LiveReload::Follow(int buildIndex) {
  target_ = buildIndex;
  mistakes_.clear();
  watch_.Watch(source_.assetsDir(), source_.FilesOf(buildIndex));
}

void LiveReload::Fail(SceneSource::Failure failure, std::ostream& err) {
  target_ = failure.buildIndex;
  mistakes_ = std::move(failure.errors);
  // The running scene's own files still count: putting one back as it was is a fix too.
  std::vector<std::string> files = failure.files;
  if (engine::Scene* scene = engine::SceneManager::GetActiveScene())
    for (const std::string& f : source_.FilesOf(scene->buildIndex())) files.push_back(f);
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  watch_.Watch(source_.assetsDir(), std::move(files));
  err << "deflect: --watch: " << failure.file << " has " << mistakes_.size()
      << " mistake(s); the running scene stays until they are mended\n"
      << std::flush;
  if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) ShowMistakes(*scene, mistakes_);
}

bool LiveReload::Poll(std::ostream& err) {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (auto failure = source_.TakeFailure()) {
    Fail(std::move(*failure), err);
    return false;
  }
  // The game moved on (a retry, the next level): watch what it loaded now.
  if (scene && mistakes_.empty() && scene->buildIndex() != target_) Follow(scene->buildIndex());
  // A scene the game loaded while the mistakes stood has no panel yet.
  if (scene && !mistakes_.empty() && !scene->FindByPath(kMistakesPanelName)) ShowMistakes(*scene, mistakes_);
  if (target_ < 0 || !watch_.Changed()) return false;
  if (!engine::SceneManager::LoadSceneNow(target_)) {
    if (auto failure = source_.TakeFailure()) Fail(std::move(*failure), err);
    return false;
  }
  err << "deflect: --watch: reloaded " << source_.file(target_) << "\n" << std::flush;
  Follow(target_);
  return true;
}

// ---------------------------------------------------------------- the panel

void ShowMistakes(engine::Scene& scene, const std::vector<std::string>& mistakes) {
  const std::vector<engine::GameObject*> roots = scene.roots();  // a copy: destroying may touch the list
  for (engine::GameObject* root : roots)
    if (root->name == kMistakesPanelName) scene.Destroy(root);
  if (mistakes.empty()) return;

  engine::GameObject* root = scene.CreateGameObject(kMistakesPanelName);
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->sortingOrder = 1000;  // over every screen of the game
  engine::GameObject* panel = scene.CreateGameObject("Panel", &root->transform());
  auto* rect = panel->AddComponent<engine::RectTransform>();
  rect->anchorMin = {0, 0.45f, 0};  // the upper half and a little more: the game stays in sight below
  rect->anchorMax = {1, 1, 0};
  rect->sizeDelta = {0, 0, 0};
  auto* image = panel->AddComponent<engine::Image>();
  image->color = engine::Color(0.08f, 0.02f, 0.02f, 0.86f);
  image->raycastTarget = false;  // the game under it still takes taps

  std::string text = "The scene does not load: " + std::to_string(mistakes.size()) + " mistake(s)\n";
  for (size_t i = 0; i < mistakes.size() && i < kPanelLines; ++i) text += "\n" + mistakes[i];
  if (mistakes.size() > kPanelLines) text += "\n... and " + std::to_string(mistakes.size() - kPanelLines) + " more";
  text += "\n\nMend the file and save it: the scene reloads.";
  engine::GameObject* label = scene.CreateGameObject("Text", &panel->transform());
  auto* labelRect = label->AddComponent<engine::RectTransform>();
  labelRect->anchorMin = {0, 0, 0};
  labelRect->anchorMax = {1, 1, 0};
  labelRect->sizeDelta = {-60, -60, 0};  // a margin of 30 reference pixels all round
  auto* t = label->AddComponent<engine::Text>();
  t->text = std::move(text);
  t->fontSize = 34;
  t->color = engine::Color(1.0f, 0.86f, 0.8f, 1.0f);
  t->alignment = static_cast<int>(engine::TextAnchor::UpperLeft);
}

}  // namespace deflect
