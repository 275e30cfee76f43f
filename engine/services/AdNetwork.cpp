/*
 * Holds the one installed ad network and converts ad formats and error codes to and from their
 * names. Get() hands out the network in the slot, building a local one on first use if the slot is
 * empty. Install() replaces the slot's owner, which destroys the previous network.
 */
#include "engine/services/AdNetwork.h"

#include <array>
#include <utility>

#include "engine/services/LocalAdNetwork.h"

namespace engine {

namespace {
std::unique_ptr<AdNetwork>& Installed() {
  static std::unique_ptr<AdNetwork> network;
  return network;
}

// Both lookups below search this one table, so a code needs a row here to be printed and to be
// accepted by name.
constexpr std::array<std::pair<AdErrorCode, const char*>, 10> kCodeNames{{
    {AdErrorCode::Unspecified, "Unspecified"},
    {AdErrorCode::NoFill, "NoFill"},
    {AdErrorCode::AdLoadFailed, "AdLoadFailed"},
    {AdErrorCode::AdDisplayFailed, "AdDisplayFailed"},
    {AdErrorCode::NetworkError, "NetworkError"},
    {AdErrorCode::NetworkTimeout, "NetworkTimeout"},
    {AdErrorCode::NoNetwork, "NoNetwork"},
    {AdErrorCode::FullscreenAdAlreadyShowing, "FullscreenAdAlreadyShowing"},
    {AdErrorCode::FullscreenAdNotReady, "FullscreenAdNotReady"},
    {AdErrorCode::InvalidAdUnitId, "InvalidAdUnitId"},
}};
}  // namespace

const char* AdFormatName(AdFormat format) {
  return format == AdFormat::Rewarded ? "rewarded" : "interstitial";
}

const char* AdErrorCodeName(AdErrorCode code) {
  for (const auto& [c, name] : kCodeNames)
    if (c == code) return name;
  return "Unspecified";
}

// The match is exact, including case; `code` is left untouched when no name fits.
bool AdErrorCodeFromName(const std::string& name, AdErrorCode& code) {
  for (const auto& [c, n] : kCodeNames)
    if (name == n) {
      code = c;
      return true;
    }
  return false;
}

AdNetwork& AdNetwork::Get() {
  auto& network = Installed();
  if (!network) network = std::make_unique<LocalAdNetwork>();
  return *network;
}

// Destroys the old network, so references from an earlier Get() dangle; null makes the next Get()
// build a local network.
void AdNetwork::Install(std::unique_ptr<AdNetwork> network) {
  Installed() = std::move(network);
}

}  // namespace engine
