// A server that wraps another: every call is forwarded to the wrapped server (the office
// server, with a real office behind it), and any member can be made to fail on its k-th
// call. A failed call is not forwarded, so the wrapped server never sees it; a call made to
// hand back null forwards nothing either. This lets the failure sequences that the scripted
// server plays run against the real thing.
//
// A test links this library and registers it as the word processor; the library under test
// loads the same shared object through the registration, so both see one wrapper.
#pragma once

#include <cstdint>
#include <string>

#define FAULT_WRAPPER_API __attribute__((visibility("default")))

namespace fv::faults {

// Forgets every fault and count; later instances come from the server at `serverPath`
// (loaded on first use).
FAULT_WRAPPER_API void Reset(const std::string& serverPath);

// Makes the k-th call (from 1, counted since Reset) of `member` fail with `hr`, or succeed
// with a null interface when `nullInterface` is set. Members are named as the scripted
// server names them: "Documents.Open", "Range.Copy", "Document.SaveAs", "Server.CreateInstance".
FAULT_WRAPPER_API void FailCall(const std::string& member, int k, int32_t hr);
FAULT_WRAPPER_API void NullResult(const std::string& member, int k);

// How often `member` was called since Reset, failed calls included.
FAULT_WRAPPER_API int Calls(const std::string& member);

}  // namespace fv::faults
