#pragma once
// The bow shop: an opaque screen over the lobby with the balance, the close button, the
// extra-money ad, the turning 3D preview of the chosen bow (the shop camera's render texture),
// the buy buttons and a tile per bow showing its price and state. The preview stage (camera,
// stand and spawn point) is built far below the world, where no level camera looks; the camera
// object is inactive until the shop opens. Buttons register under "shopView.<field>" and
// "shopView.ItemButtons[i]".
namespace engine {
class SceneObject;
}
class ShopFeature;
class ShopViewRefs;

namespace content::ui {

ShopViewRefs* BuildShop(engine::SceneObject* canvas, int moneyPerReward);
// The preview stage under `world`, wired into the shop hub (camera, spawn point) and the view.
void BuildShopStage(engine::SceneObject* world, ShopFeature& shop, ShopViewRefs& view);

}  // namespace content::ui
