#include "automation/office/SourceKinds.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "automation/office/CallFailure.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

namespace uno = css::uno;
using automation::FV_E_DAMAGED_DOCUMENT;
using automation::FV_E_NOT_A_DOCUMENT;

bool IsWordDocumentType(const std::string& type) {
  static const std::array<const char*, 13> kWordTypes = {"writer_MS_WinWord_60",
                                                         "writer_MS_Word_95",
                                                         "writer_MS_Word_95_Vorlage",
                                                         "writer_MS_Word_97",
                                                         "writer_MS_Word_97_Vorlage",
                                                         "writer_MS_Word_2007",
                                                         "writer_MS_Word_2007_Template",
                                                         "writer_MS_Word_2007_VBA",
                                                         "writer_OOXML",
                                                         "writer_OOXML_Text_Template",
                                                         "writer_Rich_Text_Format",
                                                         "writer_MS_Word_2003_XML",
                                                         "generic_HTML"};
  for (const char* known : kWordTypes) {
    if (type == known) return true;
  }
  return false;
}

bool IsText(const std::string& bytes) {
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    return bytes.size() % 2 == 0;
  }
  size_t i = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
      if (c == 0x7F) return false;
      ++i;
      continue;
    }
    // A lead byte, then its continuation bytes; overlong forms and surrogates are not text.
    const int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    uint32_t code = c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

// How much of a file that may be plain text is looked at.
constexpr size_t kTextSample = 4 << 20;

void RefuseWhatIsNotAWordDocument(const uno::Reference<uno::XComponentContext>& context,
                                  const rtl::OUString& url, const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return;  // a file that cannot be found or read: the office's loading says why
  if (size == 0) throw CallFailure{FV_E_NOT_A_DOCUMENT, path + " is empty"};
  uno::Reference<css::document::XTypeDetection> detection(
      context->getServiceManager()->createInstanceWithContext("com.sun.star.document.TypeDetection",
                                                              context),
      uno::UNO_QUERY_THROW);
  uno::Sequence<css::beans::PropertyValue> descriptor(1);
  descriptor.getArray()[0].Name = "URL";
  descriptor.getArray()[0].Value <<= url;
  const std::string type = ToUtf8(detection->queryTypeByDescriptor(descriptor, true));
  if (IsWordDocumentType(type)) return;
  if (type.empty() || type == "generic_Text") {
    // Its start tells; a character that the sample cuts off at its end is left out.
    std::string bytes(std::min<uintmax_t>(size, kTextSample), '\0');
    std::ifstream(path, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (bytes.size() < size) {
      size_t end = bytes.size();
      while (end > bytes.size() - 3 &&
             (static_cast<unsigned char>(bytes[end - 1]) & 0xC0) == 0x80) {
        --end;
      }
      if (static_cast<unsigned char>(bytes[end - 1]) >= 0xC0) --end;
      bytes.resize(end);
    }
    if (IsText(bytes)) return;
    // The containers of Word's files (a zip package, a compound file) that the detection
    // could not read into any type are damaged, not something else.
    if (bytes.compare(0, 4, "PK\x03\x04") == 0 ||
        bytes.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") == 0) {
      throw CallFailure{FV_E_DAMAGED_DOCUMENT, path + " is damaged"};
    }
  }
  throw CallFailure{FV_E_NOT_A_DOCUMENT,
                    path + " is not a Word document" + (type.empty() ? "" : " (" + type + ")")};
}

}  // namespace fv::office
