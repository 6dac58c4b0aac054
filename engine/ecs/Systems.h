#pragma once
// System groups: an ordered list of systems that share one world and one shared object.

#include <memory>
#include <vector>

namespace engine::ecs {

class World;
class Systems;

namespace detail {
// One address per type, standing for the type of a group's shared object.
template <class T>
inline constexpr char kSharedType = 0;
}  // namespace detail

// Base of every system; a system with neither step below is allowed (it does nothing).
struct ISystem {
  virtual ~ISystem() = default;
};
// A system with an initialisation step, called once by Systems::Init.
struct IInitSystem : virtual ISystem {
  // Initialises the system; `systems` gives the group's world and shared object.
  virtual void Init(Systems& systems) = 0;
};
// A system with a run step, called by every Systems::Run.
struct IRunSystem : virtual ISystem {
  // Runs the system once; `systems` gives the group's world and shared object.
  virtual void Run(Systems& systems) = 0;
};

class Systems {
 public:
  // Builds an empty group over `world`, with no shared object.
  explicit Systems(World& world) : world_(&world) {}
  // Builds an empty group over `world`; `shared` (not owned) is handed to every system, as the
  // type it is given as here and no other.
  template <class T>
  Systems(World& world, T* shared)
      : world_(&world), shared_(shared), sharedType_(&detail::kSharedType<T>) {}
  // Releases the group if Destroy() has not been called.
  ~Systems() { Destroy(); }
  Systems(const Systems&) = delete;
  Systems& operator=(const Systems&) = delete;

  // Appends a system; the group owns it. Returns the group for chaining.
  Systems& Add(std::unique_ptr<ISystem> system);
  // Calls Init of every system that has one, in the order of adding.
  void Init();
  // Calls Run of every system that has one, in the order of adding.
  void Run();
  // Releases every system (last added first); Init and Run do nothing afterwards.
  void Destroy();

  // The group's world.
  World& GetWorld() const { return *world_; }
  // The shared object when the group was built with one of type T; nullptr otherwise (none, or
  // one of another type), so that a system never reads an object as what it is not.
  template <class T>
  T* GetShared() const {
    return sharedType_ == &detail::kSharedType<T> ? static_cast<T*>(shared_) : nullptr;
  }
  // Number of systems in the group.
  int GetCount() const { return static_cast<int>(all_.size()); }

 private:
  World* world_;
  void* shared_ = nullptr;
  const void* sharedType_ = nullptr;  // detail::kSharedType of the shared object's type
  std::vector<std::unique_ptr<ISystem>> all_;
  std::vector<IInitSystem*> init_;  // resolved once at Add, so Run makes one virtual call per system
  std::vector<IRunSystem*> run_;
};

}  // namespace engine::ecs
