#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"

namespace engine {
namespace {

using ObjectTest = test::SceneTest;

// Records its lifecycle calls as "name:Call".
std::vector<std::string> events;

// On an active object Awake and OnEnable run inside AddComponent, before a caller can set the
// label, so those calls are logged under "L". Tests that want another name there clear the list
// afterwards, attach under an inactive parent, or set the label before attaching.
struct Lifecycle : BehaviourT<Lifecycle> {
  std::string label = "L";
  void Awake() override { events.push_back(label + ":Awake"); }
  void OnEnable() override { events.push_back(label + ":OnEnable"); }
  void OnDisable() override { events.push_back(label + ":OnDisable"); }
  void OnDestroy() override { events.push_back(label + ":OnDestroy"); }
  void Start() override { events.push_back(label + ":Start"); }
};

// Holds references the way game behaviours do: into its own tree and outside it.
struct Linker : BehaviourT<Linker> {
  // Handles, not raw pointers, so a reference to something destroyed tests false instead of
  // dangling.
  Handle<GameObject> target;
  Handle<Linker> peer;
  Handle<Transform> outside;
  int value = 0;
  // Called on the copy when a tree is cloned. A handle to something inside the copied tree is
  // switched to its twin, and one that points outside is left as it is, so it is fine to pass
  // every handle without asking which kind it is. A handle left out here would go on pointing into
  // the original.
  void RemapReferences(const CloneMap& map) override {
    map.Remap(target);
    map.Remap(peer);
    map.Remap(outside);
  }
};

// Carries no data or callbacks; it exists to be looked up by type.
struct Marker : ComponentT<Marker> {};

TEST_F(ObjectTest, HandlesTestFalseFromTheMomentOfDestroy) {
  GameObject* go = scene().CreateGameObject("Box");
  auto* comp = go->AddComponent<Marker>();
  GameObject* child = scene().CreateGameObject("Lid", &go->transform());
  Handle<GameObject> hGo(go), hChild(child);
  Handle<Marker> hComp(comp);
  Handle<Transform> hTransform(&go->transform());
  // Handles to the object, its component, its child and its transform are all live here, so the
  // failures after Destroy come from that call.
  ASSERT_TRUE(hGo && hComp && hChild && hTransform);

  scene().Destroy(go);
  EXPECT_FALSE(hGo);
  EXPECT_FALSE(hComp);
  EXPECT_FALSE(hChild);
  EXPECT_FALSE(hTransform);
  // WasSet tells a handle whose target died from one that was never assigned, though both test
  // false.
  EXPECT_TRUE(hGo.WasSet());
  EXPECT_EQ(hGo.Get(), nullptr);
  // Gone for lookups at once, though the memory stays to the end of the frame.
  EXPECT_EQ(scene().FindByPath("Box"), nullptr);
  EXPECT_EQ(scene().FindObjectOfType<Marker>(), nullptr);
  // Box and Lid are still counted, because destroyed objects are released when the frame ends and
  // not inside Destroy.
  EXPECT_EQ(scene().objectCount(), 2u);
  Frames(1);
  EXPECT_EQ(scene().objectCount(), 0u);
  EXPECT_TRUE(scene().roots().empty());

  // A new object in a reused slot is never mistaken for the old one.
  for (int i = 0; i < 8; ++i) scene().CreateGameObject("New");
  // The eight new objects may take over the freed places. A handle that compared only the place or
  // address would come alive again here and point at a stranger.
  EXPECT_FALSE(hGo);
  EXPECT_FALSE(hChild);
}

// Destroys another object when it is destroyed, as a holder takes its labels with it.
struct TakesAlong : BehaviourT<TakesAlong> {
  GameObject* other = nullptr;
  void OnDestroy() override {
    if (other) scene().Destroy(other);
  }
};

// Destructions set off by destructions settle in the same frame, however long the chain.
TEST_F(ObjectTest, AChainOfDestructionsEndsInOneFrame) {
  GameObject* last = scene().CreateGameObject("Last");
  Handle<GameObject> watch(last);
  GameObject* next = last;
  for (int i = 0; i < 5; ++i) {
    GameObject* go = scene().CreateGameObject("Link" + std::to_string(i));
    go->AddComponent<TakesAlong>()->other = next;
    next = go;
  }
  GameObject* keep = scene().CreateGameObject("Keep");
  scene().Destroy(next);
  EXPECT_TRUE(watch) << "the chain runs at the end of the frame";
  Frames(1);
  EXPECT_FALSE(watch);
  EXPECT_EQ(scene().objectCount(), 1u);
  EXPECT_EQ(scene().roots(), std::vector<GameObject*>{keep});
}

// The end of the frame tells of destructions in the scene's order of objects and each object's
// order of components, whatever order they were destroyed in; a destruction set off by one of them
// (here on an object earlier in the scene) comes in the next round, and a survivor keeps its place.
TEST_F(ObjectTest, DestructionsAreToldInTheScenesOrder) {
  events.clear();
  std::vector<GameObject*> gos;
  for (const char* name : {"A", "B", "C", "D"}) {
    GameObject* go = scene().CreateGameObject(name);
    for (int k = 0; k < 2; ++k) go->AddComponent<Lifecycle>()->label = std::string(name) + std::to_string(k);
    gos.push_back(go);
  }
  GameObject* early = scene().CreateGameObject("Early");
  early->AddComponent<Lifecycle>()->label = "E";
  // Made after "Early", so later in the scene's list; destroying it takes "Early" along.
  GameObject* holder = scene().CreateGameObject("Holder");
  holder->AddComponent<TakesAlong>()->other = early;
  GameObject* survivor = scene().CreateGameObject("Survivor");
  auto* kept = survivor->AddComponent<Lifecycle>();
  kept->label = "S0";
  auto* lost = survivor->AddComponent<Lifecycle>();
  lost->label = "S1";
  events.clear();
  scene().Destroy(gos[3]);
  scene().Destroy(lost);
  scene().Destroy(gos[1]);
  scene().Destroy(holder);
  scene().Destroy(gos[0]->GetComponents<Lifecycle>()[1]);
  scene().Destroy(gos[2]);
  Frames(1);
  std::vector<std::string> told;
  for (const std::string& e : events)
    if (e.ends_with(":OnDestroy")) told.push_back(e);
  EXPECT_EQ(told, (std::vector<std::string>{"A1:OnDestroy", "B0:OnDestroy", "B1:OnDestroy", "C0:OnDestroy",
                                              "C1:OnDestroy", "D0:OnDestroy", "D1:OnDestroy", "S1:OnDestroy",
                                              "E:OnDestroy"}));
  std::vector<std::string> left;
  for (GameObject* r : scene().roots()) left.push_back(r->name);
  EXPECT_EQ(left, (std::vector<std::string>{"A", "Survivor"}));
  EXPECT_EQ(gos[0]->GetComponents<Lifecycle>().size(), 1u);
  EXPECT_EQ(survivor->GetComponents<Lifecycle>(), std::vector<Lifecycle*>{kept});
  // Nothing is told twice in later frames.
  events.clear();
  Frames(2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "S0:OnDestroy") + std::count(events.begin(), events.end(), "A0:OnDestroy"), 0);
}

// Behaviours with steps of their own, some defined in a base between the type and Behaviour.
struct Stepper : BehaviourT<Stepper> {
  std::string label = "S";
  void Update() override { events.push_back(label + ":Update"); }
};
struct FixedBase : BehaviourT<FixedBase> {
  std::string label = "F";
  void FixedUpdate() override { events.push_back(label + ":FixedUpdate"); }
};
struct FixedAndLate : ComponentT<FixedAndLate, FixedBase> {
  void LateUpdate() override { events.push_back(label + ":LateUpdate"); }
};
// Attaches a Stepper in its first Update, and another in its Start.
struct AttachesMore : BehaviourT<AttachesMore> {
  bool spawned = false;
  void Start() override {
    events.push_back("P:Start");
    gameObject().AddComponent<Lifecycle>()->label = "FromStart";
  }
  void Update() override {
    events.push_back("P:Update");
    if (spawned) return;
    spawned = true;
    gameObject().AddComponent<Stepper>()->label = "FromUpdate";
  }
};

// The frame calls each behaviour for the steps its type has, whether the type defines them or a
// base between it and Behaviour does, in the order the behaviours were attached; a behaviour
// attached in a Start starts in the same pass, one attached in an Update steps from the next
// frame, and a destroyed one is called no more.
TEST_F(ObjectTest, EachBehaviourIsCalledForTheStepsItsTypeHas) {
  EXPECT_EQ(Lifecycle().OwnSteps(), 0);
  EXPECT_EQ(Stepper().OwnSteps(), kUpdateStep);
  EXPECT_EQ(FixedBase().OwnSteps(), kFixedUpdateStep);
  EXPECT_EQ(FixedAndLate().OwnSteps(), kFixedUpdateStep | kLateUpdateStep);
  GameObject* go = scene().CreateGameObject("Go");
  go->AddComponent<Stepper>()->label = "A";
  go->AddComponent<FixedAndLate>()->label = "M";
  go->AddComponent<AttachesMore>();
  auto* b = go->AddComponent<Stepper>();
  b->label = "B";
  events.clear();
  // The physics steps of the first frame come before anything has started, and step nothing.
  Frames(1, 0.05f);
  EXPECT_EQ(events, (std::vector<std::string>{"P:Start", "L:Awake", "L:OnEnable", "FromStart:Start", "A:Update",
                                              "P:Update", "B:Update", "M:LateUpdate"}));
  events.clear();
  scene().Destroy(b);
  Frames(1, 0.01f);  // one physics step, with what the first frame left
  EXPECT_EQ(events, (std::vector<std::string>{"M:FixedUpdate", "A:Update", "P:Update", "FromUpdate:Update",
                                              "M:LateUpdate"}));
}

// Slots of freed objects are taken again: a long run that makes and frees bullets, pieces and
// labels keeps its table as large as what is alive at once.
TEST_F(ObjectTest, FreedSlotsAreReused) {
  const size_t before = ObjectTable::LiveCount();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20; ++i) scene().CreateGameObject("Shot")->AddComponent<Marker>();
    for (GameObject* r : std::vector<GameObject*>(scene().roots().begin(), scene().roots().end())) scene().Destroy(r);
    Frames(1);
    EXPECT_EQ(ObjectTable::LiveCount(), before) << round;
  }
}

TEST_F(ObjectTest, DestroyingAComponentLeavesItsObject) {
  GameObject* go = scene().CreateGameObject("Box");
  auto* m = go->AddComponent<Marker>();
  auto* l = go->AddComponent<Lifecycle>();
  Handle<Marker> hm(m);
  scene().Destroy(m);
  EXPECT_FALSE(hm);
  EXPECT_EQ(go->GetComponent<Marker>(), nullptr);
  // Destroying one component must not disturb its neighbours or the pointers to them.
  EXPECT_EQ(go->GetComponent<Lifecycle>(), l);
  // The transform is part of the object and stays.
  scene().Destroy(&go->transform());
  Frames(1);
  // What remains is the transform and the Lifecycle: the request to destroy the transform was
  // ignored, and the Marker was released with the frame.
  EXPECT_EQ(go->components().size(), 2u);
  EXPECT_EQ(&go->transform(), go->GetComponent<Transform>());
}

TEST_F(ObjectTest, InstantiateCopiesTheTreeAndRemapsReferencesInsideIt) {
  GameObject* outsider = scene().CreateGameObject("Outsider");
  GameObject* root = scene().CreateGameObject("Turret");
  root->tag = "Enemy";
  root->SetLayer(11);
  GameObject* barrel = scene().CreateGameObject("Barrel", &root->transform());
  barrel->transform().SetLocalPosition({0, 1, 2});
  GameObject* hidden = scene().CreateGameObject("Spare", &root->transform());
  hidden->SetActive(false);
  auto* rootLink = root->AddComponent<Linker>();
  auto* barrelLink = barrel->AddComponent<Linker>();
  rootLink->target = barrel;
  rootLink->peer = barrelLink;
  rootLink->outside = &outsider->transform();
  rootLink->value = 7;
  // The two links refer to each other, so neither can be remapped until both copies exist;
  // remapping while copying would miss one of them.
  barrelLink->peer = rootLink;
  barrelLink->SetEnabled(false);

  // The position and rotation place the copy's root in the world.
  GameObject* copy = scene().Instantiate(*root, {10, 0, 0}, Quat::Euler(0, 90, 0));
  ASSERT_NE(copy, root);
  EXPECT_EQ(copy->name, "Turret");
  EXPECT_EQ(copy->tag, "Enemy");
  EXPECT_EQ(copy->layer(), 11);
  ASSERT_EQ(copy->transform().childCount(), 2);
  GameObject& copyBarrel = copy->transform().GetChild(0)->gameObject();
  GameObject& copySpare = copy->transform().GetChild(1)->gameObject();
  EXPECT_FALSE(copySpare.activeSelf());
  // The world pose is the one asked for; children keep their local pose.
  EXPECT_NEAR(copy->transform().position().x, 10.0f, 1e-5f);
  // The barrel sits at local {0, 1, 2}. A yaw of 90 turns forward into right, so its 2 along z
  // becomes 2 along x: 10 + 2 = 12, with the height still 1.
  EXPECT_NEAR(copyBarrel.transform().position().x, 12.0f, 1e-4f);
  EXPECT_NEAR(copyBarrel.transform().position().y, 1.0f, 1e-4f);

  auto* copyLink = copy->GetComponent<Linker>();
  auto* copyBarrelLink = copyBarrel.GetComponent<Linker>();
  ASSERT_TRUE(copyLink && copyBarrelLink);
  EXPECT_NE(copyLink, rootLink);
  // Plain fields travel with the copy without being named in RemapReferences.
  EXPECT_EQ(copyLink->value, 7);
  EXPECT_EQ(copyLink->target.Get(), &copyBarrel);
  EXPECT_EQ(copyLink->peer.Get(), copyBarrelLink);
  EXPECT_EQ(copyBarrelLink->peer.Get(), copyLink);
  EXPECT_EQ(copyLink->outside.Get(), &outsider->transform()) << "references out of the tree stay";
  // The component's own enabled switch is copied too, not reset to on.
  EXPECT_FALSE(copyBarrelLink->enabled());
  // The original is untouched.
  EXPECT_EQ(rootLink->target.Get(), barrel);
  EXPECT_EQ(barrelLink->peer.Get(), rootLink);
}

TEST_F(ObjectTest, InstantiateWakesTheCopyOnceItIsWhole) {
  GameObject* tmpl = scene().CreateGameObject("Template");
  tmpl->AddComponent<Lifecycle>()->label = "T";
  scene().CreateGameObject("Child", &tmpl->transform())->AddComponent<Lifecycle>()->label = "C";
  // Building the template logged its own callbacks under "L"; they are dropped so that the list
  // holds the copy's alone.
  events.clear();
  scene().Instantiate(*tmpl);
  // An object gets both of its calls before its child gets any. The labels read T and C because
  // the fields were copied before waking, so an Awake sees finished data.
  EXPECT_EQ(events, (std::vector<std::string>{"T:Awake", "T:OnEnable", "C:Awake", "C:OnEnable"}));
  // A copy of an inactive template stays asleep.
  tmpl->SetActive(false);
  events.clear();
  GameObject* sleeping = scene().Instantiate(*tmpl);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(sleeping->activeInHierarchy());
}

TEST_F(ObjectTest, InstantiateUnderTheOriginalCopiesTheTreeOnce) {
  GameObject* root = scene().CreateGameObject("Root");
  scene().CreateGameObject("Leaf", &root->transform());
  // The new copy becomes a child of the very tree being copied. If the children were walked after
  // it was attached, the copy would contain itself and the walk might not end.
  GameObject* copy = scene().Instantiate(*root, &root->transform());
  EXPECT_EQ(copy->transform().parent(), &root->transform());
  // The two children are the original Leaf and the copy.
  EXPECT_EQ(root->transform().childCount(), 2);
  EXPECT_EQ(copy->transform().childCount(), 1);
  EXPECT_EQ(copy->transform().GetChild(0)->gameObject().name, "Leaf");
}

TEST_F(ObjectTest, FindingSkipsInactiveObjectsExceptByPath) {
  GameObject* a = scene().CreateGameObject("A");
  a->AddComponent<Marker>();
  a->tag = "Wall";
  GameObject* b = scene().CreateGameObject("B");
  b->AddComponent<Marker>();
  b->tag = "Wall";
  GameObject* inner = scene().CreateGameObject("Inner", &b->transform());
  inner->AddComponent<Marker>();
  inner->tag = "Wall";
  EXPECT_EQ(scene().FindObjectsOfType<Marker>().size(), 3u);

  // Inner keeps its own active flag but counts as inactive through its parent, so two of the three
  // markers drop out.
  b->SetActive(false);
  auto found = scene().FindObjectsOfType<Marker>();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(&found[0]->gameObject(), a);
  EXPECT_EQ(scene().FindGameObjectsWithTag("Wall"), std::vector<GameObject*>{a});
  a->SetActive(false);
  EXPECT_EQ(scene().FindWithTag("Wall"), nullptr);
  EXPECT_EQ(scene().FindObjectOfType<Marker>(), nullptr);
  // A path lookup finds inactive objects, which lets code reach one in order to switch it on. It
  // starts at the roots and does not search by bare name, so "Inner" alone finds nothing.
  EXPECT_EQ(scene().FindByPath("B/Inner"), inner);
  EXPECT_EQ(scene().FindByPath("B/Missing"), nullptr);
  EXPECT_EQ(scene().FindByPath("Inner"), nullptr);
  b->SetActive(true);
  // A is still off. The parent comes before its child in the result.
  EXPECT_EQ(scene().FindGameObjectsWithTag("Wall"), (std::vector<GameObject*>{b, inner}));
}

TEST_F(ObjectTest, SetActiveWakesAndSendsEnableAndDisable) {
  GameObject* parent = scene().CreateGameObject("Parent");
  parent->SetActive(false);
  GameObject* child = scene().CreateGameObject("Child", &parent->transform());
  events.clear();
  // The object is inactive through its parent, so the label is in place before Awake runs.
  child->AddComponent<Lifecycle>()->label = "C";
  EXPECT_TRUE(events.empty()) << "nothing wakes under an inactive parent";
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  parent->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"C:Awake", "C:OnEnable"}));
  events.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"C:OnDisable", "C:OnEnable"})) << "Awake runs only once";

  events.clear();
  auto* l = child->GetComponent<Lifecycle>();
  // The component is off before its object is toggled, so neither toggle reaches it: callbacks
  // follow the combined state of component and object, not each switch.
  l->SetEnabled(false);
  child->SetActive(false);  // already off: no second OnDisable
  child->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"C:OnDisable"}));

  events.clear();
  l->SetEnabled(true);
  // OnDisable is sent inside Destroy, while OnDestroy waits for the frame to end.
  scene().Destroy(child);
  EXPECT_EQ(events, (std::vector<std::string>{"C:OnEnable", "C:OnDisable"}));
  Frames(1);
  EXPECT_EQ(events.back(), "C:OnDestroy");
}

TEST_F(ObjectTest, StartRunsOnceWhenFirstActiveAndEnabled) {
  GameObject* go = scene().CreateGameObject("Go");
  auto* l = go->AddComponent<Lifecycle>();
  l->SetEnabled(false);
  events.clear();
  Frames(2);
  EXPECT_TRUE(events.empty());
  // Enabling sends OnEnable straight away, but Start is held until a frame runs. Three frames
  // follow, so a Start repeated each frame would show up.
  l->SetEnabled(true);
  Frames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"L:OnEnable", "L:Start"}));
}

TEST_F(ObjectTest, SceneTeardownDisablesAndDestroysEverything) {
  GameObject* go = scene().CreateGameObject("Go");
  go->AddComponent<Lifecycle>();
  Handle<GameObject> h(go);
  events.clear();
  // No frame runs here: shutting down must itself disable and then destroy what is left. The
  // handle outlives the scene it pointed into and still has to test false.
  SceneManager::Shutdown();
  EXPECT_EQ(events, (std::vector<std::string>{"L:OnDisable", "L:OnDestroy"}));
  EXPECT_FALSE(h);
}

TEST_F(ObjectTest, WhatJoinsADestroyedTreeIsGoneAtOnce) {
  GameObject* doomed = scene().CreateGameObject("Doomed");
  GameObject* survivor = scene().CreateGameObject("Survivor");
  scene().Destroy(doomed);
  events.clear();

  // The object is destroyed but its memory lasts until the frame ends, so the call still returns a
  // usable component. The label set next is what OnDestroy later logs.
  auto* late = doomed->AddComponent<Lifecycle>();
  late->label = "Late";
  GameObject* child = scene().CreateGameObject("Child", &doomed->transform());
  GameObject* copy = scene().Instantiate(*survivor, &doomed->transform());
  // The move is refused and survivor stays a root; were it accepted, survivor would be released
  // along with doomed.
  survivor->transform().SetParent(&doomed->transform());
  EXPECT_FALSE(Handle<Lifecycle>(late));
  EXPECT_FALSE(Handle<GameObject>(child));
  EXPECT_FALSE(Handle<GameObject>(copy));
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(survivor->transform().parent(), nullptr) << "a live object does not move under a destroyed one";
  EXPECT_TRUE(events.empty()) << "nothing wakes on a destroyed object";

  Frames(2);
  // OnDestroy arrives even though the component never woke, so it cannot count on Awake having
  // run.
  EXPECT_EQ(events, (std::vector<std::string>{"Late:OnDestroy"}));
  EXPECT_EQ(scene().objectCount(), 1u);
  EXPECT_EQ(scene().roots(), std::vector<GameObject*>{survivor});
}

// Does something to its own object in Awake.
struct Saboteur : BehaviourT<Saboteur> {
  // Chosen by the test after attaching, which works only while the object is still asleep.
  bool destroy = false;
  void Awake() override {
    if (destroy) scene().Destroy(&gameObject());
    else gameObject().SetActive(false);
  }
};

TEST_F(ObjectTest, WakingStopsWhenAnAwakeDeactivatesOrDestroysItsObject) {
  // The two rounds share one scene, so each ends by destroying its objects and running a frame.
  for (bool destroy : {false, true}) {
    GameObject* parent = scene().CreateGameObject("Parent");
    parent->SetActive(false);
    GameObject* go = scene().CreateGameObject("Go", &parent->transform());
    // Added before the Lifecycle on the same object, so its Awake comes first and can stop the
    // components and children behind it.
    go->AddComponent<Saboteur>()->destroy = destroy;
    go->AddComponent<Lifecycle>()->label = "B";
    scene().CreateGameObject("Kid", &go->transform())->AddComponent<Lifecycle>()->label = "K";
    events.clear();
    parent->SetActive(true);
    EXPECT_TRUE(events.empty()) << (destroy ? "destroyed" : "deactivated") << ": the rest stay asleep";
    if (!destroy) {
      // The Saboteur has already had its one Awake and does not switch the object off again, so
      // the components that were passed over now wake in the usual order.
      go->SetActive(true);
      EXPECT_EQ(events, (std::vector<std::string>{"B:Awake", "B:OnEnable", "K:Awake", "K:OnEnable"}));
    }
    scene().Destroy(parent);
    Frames(1);
  }
}

TEST(ObjectBuild, ActiveInHierarchyFollowsBeforeTheSceneWakes) {
  // This scene is built directly and never made active, so it is not awake. The hierarchy state
  // must still be right, since scenes can be put together before they run.
  Scene cold("Cold");
  GameObject* parent = cold.CreateGameObject("Parent");
  GameObject* child = cold.CreateGameObject("Child", &parent->transform());
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
}

// Leaves something behind when it is switched off, as an effect on death does.
struct Spawner : BehaviourT<Spawner> {
  // Adds forty objects while the scene is being taken apart, so the list of objects grows during
  // teardown, and a loop holding iterators into it could be left with stale ones.
  void OnDisable() override {
    for (int i = 0; i < 40; ++i) {
      auto spark = std::make_unique<Lifecycle>();
      spark->label = "S";  // set before it is attached, which is when it would wake
      scene().CreateGameObject("Spark")->AddComponent(std::move(spark));
    }
  }
};

TEST_F(ObjectTest, ObjectsMadeWhileTheSceneIsTornDownNeverWake) {
  // Attaching to an active object enables the behaviour, so the shutdown below sends it an
  // OnDisable.
  scene().CreateGameObject("Ship")->AddComponent<Spawner>();
  events.clear();
  SceneManager::Shutdown();
  EXPECT_EQ(std::count(events.begin(), events.end(), "S:Awake"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "S:OnEnable"), 0);
  // The late objects are not leaked: each of the forty gets its OnDestroy although it never woke.
  EXPECT_EQ(std::count(events.begin(), events.end(), "S:OnDestroy"), 40);
}

TEST_F(ObjectTest, LayerOutsideTheRangeIsRefused) {
  GameObject* go = scene().CreateGameObject("Go");
  go->SetLayer(12);
  go->SetLayer(32);
  go->SetLayer(-1);
  // Both 32 and -1 lie just outside 0 to 31. A refused call keeps the earlier layer instead of
  // clamping to 31 or falling back to 0.
  EXPECT_EQ(go->layer(), 12);
}

}  // namespace
}  // namespace engine
