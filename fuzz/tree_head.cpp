// The head of a stored or posted tree document, and the head written back as JSON.
#include "fuzz/check.h"
#include "host/json_read.h"
#include "store/tree_head.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  auto head = headOf(bytesOf(data, size));
  if (!head) {
    CHECK(!head.error().text.empty());
    return 0;
  }
  CHECK(head->people >= 0);
  std::string written = headJson(*head);
  CHECK(json::checkDocument(written).ok());
  auto fields = json::readDocumentObject(written);
  CHECK(fields && fields->integer("people").ok() && *fields->integer("people") == head->people);
  CHECK(json::checkDocument(headsJson({*head, *head})).ok());
  return 0;
}
