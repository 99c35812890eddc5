// The POSIX component runtime: a per-thread apartment count, and servers found by their
// registration and loaded as shared objects.
#include "platform/com.h"

#include <dlfcn.h>

#include <map>
#include <string>

#include "platform/registry.h"

namespace fv::platform {
namespace {

// The runtime's own results.
constexpr int32_t kSucceeded = 0;
constexpr int32_t kClassNotRegistered = static_cast<int32_t>(0x80040154);  // REGDB_E_CLASSNOTREG
constexpr int32_t kServerFailed = static_cast<int32_t>(0x80080005);  // CO_E_SERVER_EXEC_FAILURE

using ServerEntry = int32_t (*)(void** object);

thread_local int t_apartments = 0;

std::optional<std::string> DefaultString(RegistryRoot root, const std::string& path) {
  auto key = OpenRegistryKey(root, path, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  auto value = key->QueryValue("");
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  std::string text(value->data.begin(), value->data.end());
  return text.substr(0, text.find('\0'));
}

// The shared object registered for `progId`, loaded once and kept for the life of the
// process (a server may run threads of its own, which unloading would cut off).
void* ServerSymbol(const std::string& progId, const char* symbol, int32_t& hr) {
  static std::map<std::string, void*> loaded;
  auto clsid = DefaultString(RegistryRoot::ClassesRoot, progId + "\\CLSID");
  auto path =
      clsid ? DefaultString(RegistryRoot::ClassesRoot, "CLSID\\" + *clsid + "\\InprocServer32")
            : std::nullopt;
  if (!path || path->empty()) {
    hr = kClassNotRegistered;
    return nullptr;
  }
  void*& handle = loaded[*path];
  if (!handle) handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  void* fn = handle ? dlsym(handle, symbol) : nullptr;
  hr = fn ? kSucceeded : kServerFailed;
  return fn;
}

// Calls the server's entry point `name`.
int32_t CallEntry(const std::string& progId, const char* name, void** object) {
  *object = nullptr;
  int32_t hr;
  auto entry = reinterpret_cast<ServerEntry>(ServerSymbol(progId, name, hr));
  return entry ? entry(object) : hr;
}

}  // namespace

void ComInitialize() {
  ++t_apartments;
}

void ComUninitialize() {
  if (t_apartments > 0) --t_apartments;
}

int32_t GetActiveObject(const std::string& progId, void** object) {
  return CallEntry(progId, kServerActiveEntry, object);
}

int32_t CreateInstance(const std::string& progId, void** object) {
  return CallEntry(progId, kServerCreateEntry, object);
}

}  // namespace fv::platform
