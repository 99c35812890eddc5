/*
 * Turns a system error number into a result code and writes or copies whole files, throwing
 * CallFailure with that code when a step fails. Copying reads the whole source into memory and
 * then writes it the way WriteWholeFile does.
 */
#include "automation/office/FileWriting.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "automation/office/process/WholeFile.h"

namespace fv::office {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw CallFailure{ResultOfFileError(error), "cannot write " + path + ": " + std::strerror(error)};
}

}  // namespace

automation::HRESULT ResultOfFileError(int error) {
  // For example, ENOSPC and EDQUOT both give the full-disk code; any number not listed gives
  // E_FAIL.
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return static_cast<automation::HRESULT>(0x80070070);  // the disk is full
    case ENAMETOOLONG:
      return static_cast<automation::HRESULT>(0x800700CE);  // the name is too long
    case ENOENT:
    case ENOTDIR:
      return static_cast<automation::HRESULT>(0x80070003);  // no such folder
    case EACCES:
    case EPERM:
    case EROFS:
      return automation::E_ACCESSDENIED;
    default:
      return automation::E_FAIL;
  }
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  if (const int error = WriteFileWhole(path, bytes)) Fail(path, error);
}

void CopyWholeFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  // A failed open is reported against the destination path; when errno is 0, ENOENT stands in for
  // the reason.
  if (!in) Fail(to, errno ? errno : ENOENT);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A read error is reported as EIO.
  if (in.bad()) Fail(to, EIO);
  WriteWholeFile(to, bytes);
}

}  // namespace fv::office
