// The POSIX counterpart of the library's entry point: the loader runs these when the
// library is loaded into and unloaded from a process.
#include "platform/library_hooks.h"

namespace {

__attribute__((constructor)) void OnLoad() {
  fv::platform::LibraryAttach();
}
__attribute__((destructor)) void OnUnload() {
  fv::platform::LibraryDetach();
}

}  // namespace
