#include "automation/office/SourceKinds.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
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
using automation::FV_E_EMPTY_FILE;
using automation::FV_E_NOT_A_DOCUMENT;
using automation::FV_E_PASSWORD_PROTECTED;
using automation::FV_E_PDF_DOCUMENT;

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

namespace {

// What the office's type detection says of a file: its type, and what the type's preferred
// filter makes of it.
struct DetectedType {
  std::string type;
  std::string documentService;  // the kind of document the filter makes
  bool imports = false;         // the filter reads files (not only writes them)
};

enum class SourceVerdict {
  Open,       // a document the office reads as text
  MaybeText,  // plain text or nothing known: opened only if its bytes are text
  Pdf,        // a PDF: refused, although the office has an import for it
  Refuse,     // nothing the word processor reads
};

SourceVerdict Judge(const DetectedType& detected) {
  const std::string& type = detected.type;
  if (type.empty() || type == "generic_Text") return SourceVerdict::MaybeText;
  if (type == "pdf_Portable_Document_Format") return SourceVerdict::Pdf;
  const std::string& service = detected.documentService;
  const bool text = service == "com.sun.star.text.TextDocument" ||
                    service == "com.sun.star.text.WebDocument" ||
                    service == "com.sun.star.text.GlobalDocument";
  return text && detected.imports ? SourceVerdict::Open : SourceVerdict::Refuse;
}

// How much of a file that may be plain text is looked at.
constexpr size_t kTextSample = 4 << 20;

// The filter flag of a filter that reads files.
constexpr sal_Int32 kFilterImports = 0x1;

std::string StringProperty(const uno::Sequence<css::beans::PropertyValue>& properties,
                           const char* name) {
  for (const auto& property : properties) {
    rtl::OUString value;
    if (property.Name.equalsAscii(name) && (property.Value >>= value)) return ToUtf8(value);
  }
  return "";
}

sal_Int32 IntegerProperty(const uno::Sequence<css::beans::PropertyValue>& properties,
                          const char* name) {
  sal_Int32 value = 0;
  for (const auto& property : properties) {
    if (property.Name.equalsAscii(name)) property.Value >>= value;
  }
  return value;
}

// The properties of an entry of the office's type or filter registry; none when unknown,
// or when it belongs to a module of the office that is not installed.
uno::Sequence<css::beans::PropertyValue> Entry(
    const uno::Reference<css::container::XNameAccess>& registry, const std::string& name) {
  uno::Sequence<css::beans::PropertyValue> properties;
  try {
    if (!name.empty()) registry->getByName(ToOUString(name)) >>= properties;
  } catch (const css::container::NoSuchElementException&) {
  }
  return properties;
}

DetectedType Detect(const uno::Reference<uno::XComponentContext>& context,
                    const rtl::OUString& url) {
  const auto manager = context->getServiceManager();
  uno::Reference<css::document::XTypeDetection> detection(
      manager->createInstanceWithContext("com.sun.star.document.TypeDetection", context),
      uno::UNO_QUERY_THROW);
  uno::Sequence<css::beans::PropertyValue> descriptor(1);
  descriptor.getArray()[0].Name = "URL";
  descriptor.getArray()[0].Value <<= url;
  DetectedType detected;
  detected.type = ToUtf8(detection->queryTypeByDescriptor(descriptor, true));
  const std::string filter = StringProperty(
      Entry(uno::Reference<css::container::XNameAccess>(detection, uno::UNO_QUERY_THROW),
            detected.type),
      "PreferredFilter");
  const auto filterProperties =
      Entry(uno::Reference<css::container::XNameAccess>(
                manager->createInstanceWithContext("com.sun.star.document.FilterFactory", context),
                uno::UNO_QUERY_THROW),
            filter);
  detected.documentService = StringProperty(filterProperties, "DocumentService");
  detected.imports = (IntegerProperty(filterProperties, "Flags") & kFilterImports) != 0;
  return detected;
}

// The first bytes of a file, up to kTextSample; a character that the sample cuts off at its
// end is left out.
std::string Sample(const std::string& path, uintmax_t size) {
  std::string bytes(std::min<uintmax_t>(size, kTextSample), '\0');
  std::ifstream(path, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (bytes.size() < size) {
    size_t end = bytes.size();
    while (end > bytes.size() - 3 && (static_cast<unsigned char>(bytes[end - 1]) & 0xC0) == 0x80) {
      --end;
    }
    if (static_cast<unsigned char>(bytes[end - 1]) >= 0xC0) --end;
    bytes.resize(end);
  }
  return bytes;
}

}  // namespace

void RefuseWhatIsNoDocument(const uno::Reference<uno::XComponentContext>& context,
                            const rtl::OUString& url, const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return;  // a file that cannot be found or read: the office's loading says why
  if (size == 0) throw CallFailure{FV_E_EMPTY_FILE, path + " is empty"};
  const DetectedType detected = Detect(context, url);
  switch (Judge(detected)) {
    case SourceVerdict::Open:
      return;
    case SourceVerdict::Pdf:
      throw CallFailure{FV_E_PDF_DOCUMENT, path + " is a PDF"};
    case SourceVerdict::MaybeText: {
      const std::string bytes = Sample(path, size);
      if (IsText(bytes)) return;
      // The containers of Word's files (a zip package, a compound file) that the detection
      // could not read into any type are damaged, not something else; but a Word 2007 file
      // protected by a password is a compound file holding the encrypted package.
      const bool compound = bytes.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") == 0;
      static const std::string kEncryptedPackage("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0",
                                                 32);
      if (compound && bytes.find(kEncryptedPackage) != std::string::npos) {
        throw CallFailure{FV_E_PASSWORD_PROTECTED, path + " is protected by a password"};
      }
      if (compound || bytes.compare(0, 4, "PK\x03\x04") == 0) {
        throw CallFailure{FV_E_DAMAGED_DOCUMENT, path + " is damaged"};
      }
      break;
    }
    case SourceVerdict::Refuse:
      break;
  }
  throw CallFailure{FV_E_NOT_A_DOCUMENT,
                    path + " is not a document the word processor can read" +
                        (detected.type.empty() ? "" : " (" + detected.type + ")")};
}

}  // namespace fv::office
