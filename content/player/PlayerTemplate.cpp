#include "content/player/PlayerTemplate.h"

#include "content/scenery/SkyTemplates.h"
#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/level/PlayerRefs.h"

namespace content {

void RegisterPlayerTemplate() {
  engine::Assets::RegisterTemplate(kPlayerTemplateKey, [](engine::SceneObject& root) {
    root.SetLayer(engine::Layers::Player);
    auto* refs = root.AddComponent<PlayerRefs>();

    // The body: from the feet on the path (3.3 m below the eyes) to just above the head.
    auto* body = root.AddComponent<engine::CapsuleCollider>();
    body->radius = 0.45f;
    body->height = 3.5f;
    body->center = glm::vec3(0.0f, -1.6f, 0.0f);
    body->isTrigger = true;
    auto* rb = root.AddComponent<engine::Rigidbody>();
    rb->SetKinematic(true);
    rb->SetUseGravity(false);

    // Eyes: a slight downward look so the ground ahead and the camps fill the view.
    engine::SceneObject* camObj = root.AddChild("Camera");
    camObj->transform().SetLocalEulerAngles({9.0f, 0.0f, 0.0f});
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->fieldOfView = 62.0f;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 220.0f;

    // The bow is held low and to the right; the container turns to aim. An arrow flies parallel
    // to the eye's ray through the tapped point, from the container, so it lands off that point
    // by the container's offset across the ray: held close to the eye (and scaled down to look
    // the same size in the lower right as at arm's length), that offset is a few centimetres, and
    // BowSettings.AimCorrector takes out what is left at the camps' distances (13 to 23 m).
    engine::SceneObject* bow = camObj->AddChild("BowContainer");
    bow->transform().SetLocalPosition({0.06f, -0.07f, 0.22f});
    bow->transform().SetLocalScale(glm::vec3(0.14f));
    refs->BowContainer = &bow->transform();

    AddPlayerSkyParts(root, *camObj, *refs);
  });
}

}  // namespace content
