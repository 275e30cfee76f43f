#pragma once
// The tornado that tornado arrows raise: funnel and ground triggers and one visual per kind.
namespace content {

void RegisterTornadoTemplate();

}  // namespace content
