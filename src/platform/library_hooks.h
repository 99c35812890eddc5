// The library's load and unload hooks. The platform's entry points (the loader's constructor
// and destructor on POSIX, DllMain on Windows) call them when the system loads the library
// into a process and unloads it; the library's entry layer defines what they do, so that the
// platform never reaches up to it.
#pragma once

namespace fv::platform {

// Creates the controller (and with it the hidden progress window) and enters the loading
// thread's apartment.
void LibraryAttach();
// Destroys the controller and the window and leaves the apartment.
void LibraryDetach();

}  // namespace fv::platform
