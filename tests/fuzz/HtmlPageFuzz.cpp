// libFuzzer target for web pages: parsing any text into a document, the document's
// walks (text, markup, searches) and laying the page out as the web view shows it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/Log.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebPageView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (kit::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = kit::HtmlDocument::parse(text);
  if (!document) return 0;
  document->title();
  document->baseHref();
  if (auto* body = document->body()) {
    body->innerText();
    body->innerHTML();
  }
  document->elementsByTag("*");
  auto page = std::make_shared<kit::WebPageView>(kit::WebPageView::Hooks{});
  page->show(document.get(), 320, 480);
  page->imageSources();
  page->links();
  page->relayout(200, 100);
  page->show(nullptr, 320);
  return 0;
}
