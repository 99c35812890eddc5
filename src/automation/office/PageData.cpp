/*
 * Reads from a running office what the page data file reports: the product's name and version from
 * its configuration, and for each laid-out page its printed label and whether it continues the
 * paragraph of the page before. LaidOutPages first collects every page's start, turns the number
 * restarts into page numbers, then labels each page by the numbering type of its page style.
 * Office failures other than a disposed office are swallowed and leave empty or default values;
 * DisposedException is always passed on to the caller.
 */
#include "automation/office/PageData.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

#include <map>

#include "automation/office/PageLabels.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

using css::beans::XPropertySet;
using css::container::XNameAccess;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace NT = css::style::NumberingType;
// The PageNumbering values equal the office's NumberingType constants, so a style's NumberingType
// can be cast to a PageNumbering directly; the build stops if any of them differ.
static_assert(static_cast<int16_t>(PageNumbering::UpperLetters) == NT::CHARS_UPPER_LETTER &&
              static_cast<int16_t>(PageNumbering::LowerLetters) == NT::CHARS_LOWER_LETTER &&
              static_cast<int16_t>(PageNumbering::UpperRoman) == NT::ROMAN_UPPER &&
              static_cast<int16_t>(PageNumbering::LowerRoman) == NT::ROMAN_LOWER &&
              static_cast<int16_t>(PageNumbering::Arabic) == NT::ARABIC &&
              static_cast<int16_t>(PageNumbering::None) == NT::NUMBER_NONE &&
              static_cast<int16_t>(PageNumbering::UpperLettersRepeated) ==
                  NT::CHARS_UPPER_LETTER_N &&
              static_cast<int16_t>(PageNumbering::LowerLettersRepeated) ==
                  NT::CHARS_LOWER_LETTER_N);

OfficeIdentity IdentifyOffice(const Reference<uno::XComponentContext>& context) {
  OfficeIdentity identity;
  try {
    Reference<css::lang::XMultiServiceFactory> provider =
        css::configuration::theDefaultProvider::get(context);
    // The configuration access is opened on the product node, given as its single "nodepath"
    // argument.
    css::beans::NamedValue path("nodepath",
                                uno::Any(rtl::OUString("/org.openoffice.Setup/Product")));
    const uno::Any argument(path);
    const uno::Sequence<uno::Any> arguments(&argument, 1);
    Reference<XNameAccess> product(provider->createInstanceWithArguments(
                                       "com.sun.star.configuration.ConfigurationAccess", arguments),
                                   UNO_QUERY_THROW);
    rtl::OUString name;
    rtl::OUString version;
    // >>= leaves the string empty when the value is missing or is not a string.
    product->getByName("ooName") >>= name;
    // The whole version ("7.4.7.2"); ooSetupVersion holds its first two parts only.
    product->getByName("ooSetupVersionAboutBox") >>= version;
    identity.name = ToUtf8(name);
    identity.version = ToUtf8(version);
  } catch (const css::lang::DisposedException&) {
    // A disposed office is thrown again, so the caller sees the office gone rather than an empty
    // identity.
    throw;
  } catch (const uno::Exception&) {
    // An office without the product's settings: its name and version stay unknown.
  }
  return identity;
}

std::vector<PageData::Page> LaidOutPages(PageLayout& layout) {
  const int32_t count = layout.PageCount();
  std::vector<PageStart> starts;
  std::map<int32_t, int32_t> restarts;
  // restarts holds only the pages whose start sets a number offset: page 5 setting offset 1 adds
  // {5: 1}; LayoutPageNumbers then gives one number per page.
  for (int32_t page = 1; page <= count; ++page) {
    starts.push_back(layout.StartOf(page));
    if (starts.back().numberOffset) restarts[page] = *starts.back().numberOffset;
  }
  const std::vector<int32_t> numbers = LayoutPageNumbers(count, restarts);
  Reference<XNameAccess> styles;
  // Without the PageStyles family, styles stays empty and every page falls back to NUMBER_NONE.
  try {
    styles.set(Reference<css::style::XStyleFamiliesSupplier>(layout.Document(), UNO_QUERY_THROW)
                   ->getStyleFamilies()
                   ->getByName("PageStyles"),
               UNO_QUERY);
  } catch (const css::lang::DisposedException&) {
    throw;
  } catch (const uno::Exception&) {
  }
  std::map<rtl::OUString, sal_Int16> numberings;  // by page style
  // Each style's numbering is read once and cached, the fallback after a failure included.
  auto numberingOf = [&](const rtl::OUString& style) {
    if (const auto found = numberings.find(style); found != numberings.end()) return found->second;
    sal_Int16 numbering = NT::NUMBER_NONE;  // unknown: the physical number
    try {
      if (styles.is() && styles->hasByName(style)) {
        Reference<XPropertySet>(styles->getByName(style), UNO_QUERY_THROW)
            ->getPropertyValue("NumberingType") >>= numbering;
      }
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const uno::Exception&) {
    }
    numberings.emplace(style, numbering);
    return numbering;
  };
  std::vector<PageData::Page> pages;
  for (int32_t page = 1; page <= count; ++page) {
    const PageStart& start = starts[static_cast<size_t>(page - 1)];
    PageData::Page out;
    out.number = page;
    // numbers is indexed from 0 for page 1; the physical page number goes along for a numbering
    // that prints none of its own.
    out.label = PageLabel(numberingOf(start.style), numbers[static_cast<size_t>(page - 1)], page);
    // Page 1 never continues, whatever its start says.
    out.continues = page > 1 && start.continues;
    pages.push_back(std::move(out));
  }
  return pages;
}

}  // namespace fv::office
