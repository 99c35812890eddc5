// The application of a server, from the object that the component runtime hands out for it
// (platform/com.h): the one place that knows what that object is on each platform.
#pragma once

#include "automation/WordObjects.h"

namespace fv::automation {

// Takes over the runtime's reference to `object` (null gives null); the caller owns the one
// reference of the result.
Application* ApplicationOf(void* object);

}  // namespace fv::automation
