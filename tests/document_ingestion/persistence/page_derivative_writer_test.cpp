#include "document_ingestion/persistence/page_derivative_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/hash.h"
#include "tests/document_ingestion/persistence/persistence_fixture.h"

namespace tamrel::document_ingestion {
namespace {

using namespace testing;
using tamrel::testing::query_text;

Result<void> write(const database::Database& database, const PageDerivatives& derivatives) {
  return database::with_connection(database, [&](sqlite::Connection& connection) {
    return write_page_derivatives(connection, kDocumentId, derivatives, kNow);
  });
}

TEST(PageDerivatives, ElementTypesAreNormalisedToTheNineStoredNames) {
  const std::vector<std::pair<std::string, std::optional<std::string_view>>> cases = {
      {"Paragraph", "paragraph"}, {"TITLE", "title"},         {"list-item", "list_item"}, {"listitem", "list_item"},
      {"keyvalue", "key_value"},  {"Key-Value", "key_value"}, {"CODE_BLOCK", "code_block"}, {"codeblock", "code_block"},
      {"header", "header"},       {"Footer", "footer"},       {"image", "image"},         {"table", "table"},
      {"heading", std::nullopt},  {"caption", std::nullopt},  {"list item", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [given, stored] : cases) {
    SCOPED_TRACE(given);
    EXPECT_EQ(stored_semantic_element_type(given), stored);
  }
  auto database = library_with_document();
  PageDerivatives derivatives = fixture_pages();
  derivatives.elements.front().element_type = "caption";
  auto written = write(database, derivatives);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), CommandError("document_semantic_element_unsupported",
                                          "The extraction adapter returned an unsupported semantic element type."));
}

TEST(PageDerivatives, RowsAreCleanedClampedAndHashedAsStored) {
  auto database = library_with_document();
  PageDerivatives derivatives = fixture_pages();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Shape {
    double width, height, confidence;
  };
  const std::vector<Shape> shapes = {{-3, 2, 1.5}, {nan, -0.5, -0.2}, {0.5, nan, nan}};
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    DerivedSemanticElement element = derivatives.elements.front();
    element.element_index = i + 1;
    element.element_type = "list-item";
    element.bounding_box.width = shapes[i].width;
    element.bounding_box.height = shapes[i].height;
    element.confidence = shapes[i].confidence;
    derivatives.elements.push_back(element);
  }
  derivatives.chunks.front().bounding_boxes.clear();
  derivatives.chunks.front().text = "\x02 Cells divide. \x7f";
  ASSERT_TRUE(write(database, derivatives));

  EXPECT_EQ(query_text(database, "SELECT element_index, element_type, bbox_width, bbox_height, confidence FROM "
                                 "document_semantic_elements ORDER BY element_index"),
            "0|paragraph|0.500000|0.100000|0.900000\n1|list_item|0.000000|2.000000|1.000000\n"
            "2|list_item|0.000000|0.000000|0.000000\n3|list_item|0.500000|0.000000|0.000000");
  EXPECT_EQ(query_text(database, "SELECT text, text_sha256 FROM document_semantic_elements WHERE element_index = 0"),
            "Cells divide.|" + sha256_hex("Cells divide."));
  EXPECT_EQ(query_text(database, "SELECT text, bounding_boxes_json, page_numbers_json, text_sha256 FROM "
                                 "document_semantic_chunks"),
            "Cells divide.|[]|[1]|" + sha256_hex("Cells divide."));
  // Page rows keep the adapter's text and hash exactly.
  EXPECT_EQ(query_text(database, "SELECT plain_text, text_sha256, render_mime_type FROM document_pages WHERE "
                                 "page_number = 1"),
            "Page\r text 1|" + std::string(64, 'a') + "|image/png");
}

}  // namespace
}  // namespace tamrel::document_ingestion
