#pragma once
// Procedural animator for our primitive-built characters and props.
//
// Parameters are bools and triggers, addressed by name or by integer id (StringToHash: 32-bit
// FNV-1a of the name, the same everywhere and on every run). A controller is a small state
// machine of clips defined in code (AnimClips.cpp); every LateUpdate the current clip poses
// the named bones found under the animator's object: local rotation = rest rotation x clip
// rotation, local position = rest position + clip offset. The rest pose is taken from the
// bones when the animator is first enabled. Bones a controller names but the body lacks are
// skipped. A disabled animator touches nothing, so physics owns the parts (a ragdoll).
//
// Triggers stay set until a transition consumes them or ResetTrigger. One-shot clips (attack,
// shoot, reload, catch) raise OnClipEnd with the state name when they end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Transform;

enum class AnimController {
  Humanoid,  // Idle, Walk ("isWalk"), Attack (trigger "Attack"), Dance ("isDance")
  Bow,       // Idle, Move ("Move"), Shoot (trigger "Shoot"), Reload (trigger "Reload")
  Catch,     // Idle, Catch (trigger "Catch"), Hold: a hand or a claw closing on its prey
};

class Animator : public Component {
  ENGINE_COMPONENT(Animator)
 public:
  // Room for the parameters an animator is given in play, so that setting one for the first
  // time in a frame does not allocate.
  static constexpr size_t kParameterRoom = 8;
  Animator();
  Animator(const Animator& other);

  static int StringToHash(std::string_view name);

  AnimController controller = AnimController::Humanoid;
  float speed = 1.0f;  // playback speed; 0 holds the pose

  void SetBool(int id, bool value);
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  bool GetBool(int id) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  void SetTrigger(int id);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  bool IsTriggerSet(int id) const;

  const std::string& currentState() const { return state_; }
  // Time in the current state divided by its clip length (grows past 1 for looping clips).
  float normalizedTime() const;

  // Advances the state machine and poses the bones by dt seconds of animation time (before
  // speed). LateUpdate calls it with the frame time; tests may call it directly.
  void Advance(float dt);

  // A resting animator keeps its clock and state machine going but leaves the bones where they
  // stand (nothing follows a body no one can see move). Woken, it poses them at once as it
  // would have all along.
  void SetResting(bool resting);
  bool isResting() const { return resting_; }

  Channel<std::string> OnClipEnd{"Animator", "OnClipEnd"};

  struct Bone {
    std::string name;
    int index = 0;  // into AnimClips::BoneNames of the controller
    Ref<Transform> transform;
    glm::vec3 restPosition{0.0f};
    glm::quat restRotation{1, 0, 0, 0};
    glm::quat heldRotation{1, 0, 0, 0};  // the rest rotation as a clip that does not turn it sets it
  };
  const std::vector<Bone>& bones() const { return bones_; }

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void BindBones();
  void Enter(const std::string& state);
  bool ConsumeTrigger(int id);
  void Pose();
  // The current clip's length and whether it loops, looked up once per state (and controller).
  struct Clip {
    float length = 0.0f;
    bool loops = true;
  };
  const Clip& CurrentClip();

  std::vector<std::pair<int, bool>> bools_;
  std::vector<int> triggers_;
  std::string state_ = "Idle";
  float time_ = 0.0f;  // seconds in the current state
  bool bound_ = false;
  bool resting_ = false;
  std::vector<Bone> bones_;
  Clip clip_;
  bool clipKnown_ = false;
  AnimController clipController_ = AnimController::Humanoid;
};

}  // namespace engine
