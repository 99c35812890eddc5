// The office server's side of the agent: loading it into the office, and the operations
// as calls to it.
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/loader/XImplementationLoader.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "automation/office/AgentProtocol.h"
#include "automation/office/LocalOps.h"
#include "automation/office/OfficeOps.h"
#include "automation/office/process/FileUrl.h"

namespace fv::office {
namespace {

using css::beans::NamedValue;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

// The office's operations as calls to the agent loaded into the office: each call is one
// XJob.execute whose named arguments carry the command and its values.
class AgentOps : public OfficeOps {
 public:
  explicit AgentOps(Reference<css::task::XJob> agent) : agent_(std::move(agent)) {}

  // The agent answers with two numbers, the document's number and its page count; an answer of any
  // other length leaves Opened as it is made.
  Opened Open(const std::string& path, const std::string& pageData) override {
    Sequence<sal_Int32> result;
    Call("Open", {{"Path", Any(PathBytes(path))}, {"PageData", Any(PathBytes(pageData))}}) >>=
        result;
    Opened opened;
    if (result.getLength() == 2) {
      opened.document = result[0];
      opened.pages = result[1];
    }
    return opened;
  }
  // An answer that holds no integer gives 0 through Int.
  SpanContent Copy(int32_t document, int32_t from, int32_t to) override {
    return static_cast<SpanContent>(
        Int(Call("Copy", {{"Document", Any(document)}, {"From", Any(from)}, {"To", Any(to)}})));
  }
  // The frame goes as EncodeFrame's numbers: none for no frame, else the alignment and the four
  // borders.
  void Write(int32_t document, int32_t from, int32_t to, const std::string& path,
             const std::optional<ExportedPages::Frame>& frame) override {
    Call("Write", {{"Document", Any(document)},
                   {"From", Any(from)},
                   {"To", Any(to)},
                   {"Path", Any(PathBytes(path))},
                   {"Frame", Any(EncodeFrame(frame))}});
  }
  void Close(int32_t document) override { Call("Close", {{"Document", Any(document)}}); }

 private:
  // The sequence holds one entry more than the arguments: the first is "Command" with the
  // command's name, the rest follow in the order given.
  Any Call(const char* command, std::initializer_list<std::pair<const char*, Any>> arguments) {
    Sequence<NamedValue> named(static_cast<sal_Int32>(arguments.size() + 1));
    NamedValue* at = named.getArray();
    at->Name = "Command";
    at->Value <<= rtl::OUString::createFromAscii(command);
    for (const auto& [name, value] : arguments) {
      // `at` moves on before each write because the first entry already holds the command.
      ++at;
      at->Name = rtl::OUString::createFromAscii(name);
      at->Value = value;
    }
    return agent_->execute(named);
  }
  // 0 when the value holds no integer, since a failed extraction leaves `n` unchanged.
  static int32_t Int(const Any& value) {
    sal_Int32 n = 0;
    value >>= n;
    return n;
  }

  Reference<css::task::XJob> agent_;
};

// The agent's library: beside this server's own shared object.
std::string AgentLibrary() {
  // dladdr on a function of this file gives the path of the shared object that holds it; canonical
  // resolves links so the folder is the real one. Empty when dladdr fails, the path cannot be
  // resolved or the agent's library is not there.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&AgentLibrary), &info) || !info.dli_fname) return "";
  std::error_code ec;
  const auto folder = std::filesystem::canonical(info.dli_fname, ec).parent_path();
  const auto library = folder / "libfolivex-office-agent.so";
  return !ec && std::filesystem::exists(library, ec) ? library.string() : "";
}

}  // namespace

// The agent serves unless FOLIVEX_OFFICE_AGENT is "0" or its library is not found; in those cases,
// and when loading it throws a UNO exception, LocalOps serves instead.
std::unique_ptr<OfficeOps> ConnectOps(const Reference<css::uno::XComponentContext>& context) {
  const char* wanted = std::getenv("FOLIVEX_OFFICE_AGENT");
  const std::string library = AgentLibrary();
  if ((!wanted || std::string(wanted) != "0") && !library.empty()) {
    try {
      Reference<css::loader::XImplementationLoader> loader(
          context->getServiceManager()->createInstanceWithContext(
              "com.sun.star.loader.SharedLibrary", context),
          UNO_QUERY_THROW);
      // The factory is asked for under kAgentImplementation; an office that makes none under that
      // name gives an empty reference, which UNO_QUERY_THROW turns into an exception caught below.
      Reference<css::lang::XSingleComponentFactory> factory(
          loader->activate(rtl::OUString::createFromAscii(kAgentImplementation), rtl::OUString(),
                           ToOUString(FileUrl(library)), nullptr),
          UNO_QUERY_THROW);
      Reference<css::task::XJob> agent(factory->createInstanceWithContext(context),
                                       UNO_QUERY_THROW);
      return std::make_unique<AgentOps>(agent);
    } catch (const css::lang::DisposedException&) {
      // A disposed office is passed on to the caller rather than met by falling back to LocalOps.
      throw;
    } catch (const css::uno::Exception&) {
      // An office that cannot load it is served over the pipe.
    }
  }
  return std::make_unique<LocalOps>(context);
}

}  // namespace fv::office
