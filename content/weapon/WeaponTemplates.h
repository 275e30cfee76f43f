#pragma once
// Bow templates for every bow type (shop data included) and arrow templates for every arrow kind,
// each with its skins, impact effects and head-hit effect.
namespace content {

void RegisterWeaponTemplates();

}  // namespace content
