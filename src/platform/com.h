// The component runtime: apartments, and the servers registered under a programmatic
// identifier.
#pragma once

#include <cstdint>
#include <string>

namespace fv::platform {

// Enters (and leaves) the calling thread's single-threaded apartment; the calls nest.
void ComInitialize();
void ComUninitialize();

// The application object of the server registered under `progId`: the instance that is
// running and registered as the active one, or a new instance. `object` receives one
// reference to it as the runtime hands it out; its type is the server's and the caller's
// business (an IDispatch on Windows; where servers are shared objects, what the server's
// entry point made), and it stays null on failure. The result is an HRESULT:
// MK_E_UNAVAILABLE when no instance is active, REGDB_E_CLASSNOTREG when nothing is
// registered under `progId`.
int32_t GetActiveObject(const std::string& progId, void** object);
int32_t CreateInstance(const std::string& progId, void** object);

// Where servers are shared objects, the one registered exports these two entry points, each
// `int32_t entry(void** object)`, for the active and for a new instance.
inline constexpr char kServerActiveEntry[] = "FolivexGetActiveObject";
inline constexpr char kServerCreateEntry[] = "FolivexCreateInstance";

}  // namespace fv::platform
