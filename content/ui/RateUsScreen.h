#pragma once
// The rate-us prompt on the main canvas: a card with five stars, OK and a close cross, over the
// end-of-level screens. Its buttons are registered as "rateUsView.BtnClose", "rateUsView.BtnOk"
// and "rateUsView.BtnStars[0]" .. "[4]" (one to five stars).
namespace engine {
class SceneObject;
}
class RateUsViewRefs;

namespace content::ui {

RateUsViewRefs* BuildRateUs(engine::SceneObject* canvas);

}  // namespace content::ui
