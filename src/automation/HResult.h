// Result codes of automation calls, with the values the word processor's servers use.
#pragma once

#include <cstdint>

namespace fv::automation {

using HRESULT = int32_t;

// S_FALSE is positive, so Succeeded treats it as success just like S_OK; a caller that must tell
// them apart compares the value itself.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// Each failure code is a hex literal above INT32_MAX cast to int32_t, so it becomes negative:
// 0x80004005 gives -2147467259, which Failed reports.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005);
// The object model's calls fail with these once the document or the word processor is gone or
// stops answering.
constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108);
constexpr HRESULT RPC_E_SERVERDIED = static_cast<HRESULT>(0x80010007);
constexpr HRESULT RPC_E_CALL_REJECTED = static_cast<HRESULT>(0x80010001);
constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = static_cast<HRESULT>(0x800706BA);
constexpr HRESULT RPC_E_TIMEOUT = static_cast<HRESULT>(0x8001011F);
// Why the office server's word processor refused to open a document (interface-specific
// codes of the server's own; the system message table has their texts).
constexpr HRESULT FV_E_PASSWORD_PROTECTED = static_cast<HRESULT>(0x80041001);
// Like the codes above, these are negative, so Failed is true for each.
constexpr HRESULT FV_E_DAMAGED_DOCUMENT = static_cast<HRESULT>(0x80041002);
constexpr HRESULT FV_E_NOT_A_DOCUMENT = static_cast<HRESULT>(0x80041003);
constexpr HRESULT FV_E_PDF_DOCUMENT = static_cast<HRESULT>(0x80041004);
constexpr HRESULT FV_E_EMPTY_FILE = static_cast<HRESULT>(0x80041005);

// Only the sign bit decides: zero and every positive value count as success.
constexpr bool Succeeded(HRESULT hr) {
  return hr >= 0;
}
// The exact complement of Succeeded, so each value is either one or the other.
constexpr bool Failed(HRESULT hr) {
  return hr < 0;
}

}  // namespace fv::automation
