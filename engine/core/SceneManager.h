#pragma once
// Which scene runs: scenes by build index, and the switch from one to the next.
#include <functional>
#include <memory>

namespace engine {

class Scene;

// Scenes by build index. The scene loader (from files, or a test's builder) is
// installed by whoever owns the build list.
class SceneManager {
 public:
  using Loader = std::function<std::unique_ptr<Scene>(int buildIndex)>;

  // Installs the function that builds a scene from its build index, and the scene count.
  static void SetLoader(Loader loader, int sceneCount);
  // Number of scenes in the build.
  static int sceneCountInBuildSettings() { return sceneCount_; }
  // Asks for a scene to replace the current one at the end of this frame.
  static void LoadScene(int buildIndex);
  // Replaces the current scene now (start-up, tests). Returns false if the loader failed.
  // Called from inside a frame, it acts as LoadScene (the running scene cannot go
  // mid-step); from a scene's Awake or OnDestroy, it runs once the switch is done.
  static bool LoadSceneNow(int buildIndex);
  // Makes a ready-built scene the current one (tests), awakening it.
  static void SetActiveScene(std::unique_ptr<Scene> scene);
  // The current scene, or nullptr.
  static Scene* GetActiveScene() { return active_.get(); }
  // Build index of a load that was asked for in this frame, or -1.
  static int pendingLoad() { return pending_; }
  // Runs a requested load; called by the frame loop at the end of a frame.
  static void ApplyPendingLoad();
  // Destroys the current scene and forgets the loader.
  static void Shutdown();

 private:
  // Defined beside the functions, where Scene is a complete type.
  static Loader loader_;
  static int sceneCount_;
  static int pending_;
  static std::unique_ptr<Scene> active_;
  // While a frame runs on the scene, or a scene is being woken or torn down,
  // the current scene cannot be replaced in place; a load asked for "now" waits.
  static bool inFrame_;
  static int switching_;
  static int chained_;  // a load asked for "now" while a scene was switching
  friend class FrameLoop;
};

}  // namespace engine
