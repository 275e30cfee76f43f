#pragma once
namespace app {
const char* VersionString();
}  // namespace app
