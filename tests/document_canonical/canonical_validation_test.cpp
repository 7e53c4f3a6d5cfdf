// validate_canonical_document: a valid record passes, and each single fault answers the code and
// sentence of the first check it breaks.
#include "document_canonical/canonical_validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "canonical_fixture.h"
#include "document_canonical/field_checks.h"

namespace tamrel::document_canonical {
namespace {

using testing::seal;
using testing::valid_document;

constexpr std::string_view canonical = "invalid_canonical_document";
constexpr std::string_view text_rule =
    "A canonical document text field is empty, oversized, or contains invalid controls.";
constexpr std::string_view path_rule = "A canonical source or asset path is not a safe managed relative path.";

struct Fault {
  std::string name;
  std::function<void(CanonicalDocument&)> mutate;
  std::string_view code;
  std::string_view message;
  bool reseal = true;  // false for faults in the digests themselves
};

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void expect_fault(const Fault& fault) {
  SCOPED_TRACE(fault.name);
  CanonicalDocument document = valid_document();
  fault.mutate(document);
  if (fault.reseal) seal(document);
  const auto result = validate_canonical_document(document);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, fault.code);
  EXPECT_EQ(result.error().message, fault.message);
}

TEST(CanonicalValidation, ValidRecordPasses) {
  const CanonicalDocument document = valid_document();
  const auto result = validate_canonical_document(document);
  EXPECT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(document, valid_document());  // validation changes nothing
}

TEST(CanonicalValidation, EachSingleFaultAnswersItsCheck) {
  const auto nan = std::numeric_limits<double>::quiet_NaN();
  const auto infinity = std::numeric_limits<double>::infinity();
  const std::vector<Fault> faults = {
      {"no units",
       [](auto& d) {
         d.descriptor.source_unit_count = 0;
         d.units.clear();
       },
       "document_has_no_source_units", "The document did not contain any pages that tamrel could process."},
      {"no time segments",
       [](auto& d) {
         d.descriptor.source_unit_kind = SourceUnitKind::TimeSegment;
         d.descriptor.source_unit_count = 0;
       },
       "document_has_no_source_units", "The document did not contain any time segments that tamrel could process."},
      {"no source files", [](auto& d) { d.source_files.clear(); }, canonical,
       "A canonical document must contain a bounded source-file bundle."},
      {"4097 source files", [](auto& d) { d.source_files.resize(4097, d.source_files[0]); }, canonical,
       "A canonical document must contain a bounded source-file bundle."},
      {"descriptor counts 4", [](auto& d) { d.descriptor.source_unit_count = 4; }, canonical,
       "Canonical source-unit count does not match the document descriptor."},
      {"200001 assets", [](auto& d) { d.assets.resize(200'001, d.assets[0]); }, canonical,
       "The canonical document exceeds the bounded block or asset limit."},
      {"file ordinal 3", [](auto& d) { d.source_files[1].file_ordinal = 3; }, canonical,
       "Canonical source-file ordinals must be contiguous and one-based."},
      {"file name ends in CR", [](auto& d) { d.source_files[0].original_filename = "Lecture.pdf\r"; }, canonical,
       text_rule},
      {"file name blank", [](auto& d) { d.source_files[0].original_filename = " \t "; }, canonical, text_rule},
      {"media type without slash", [](auto& d) { d.source_files[0].media_type = "pdf"; }, canonical,
       "A canonical source or asset has an invalid media type."},
      {"media type with tab", [](auto& d) { d.source_files[0].media_type = "application/\tpdf"; }, canonical,
       "A canonical source or asset has an invalid media type."},
      {"file path climbs", [](auto& d) { d.source_files[0].relative_path = "../source.pdf"; }, canonical, path_rule},
      {"file paths repeat", [](auto& d) { d.source_files[1].relative_path = d.source_files[0].relative_path; },
       canonical, "Canonical source files must have unique paths and positive sizes."},
      {"file empty", [](auto& d) { d.source_files[1].byte_size = 0; }, canonical,
       "Canonical source files must have unique paths and positive sizes."},
      {"file digest of 63 digits", [](auto& d) { d.source_files[0].sha256.pop_back(); }, canonical,
       "A canonical record has an invalid SHA-256 identity."},
      {"units numbered 1, 3", [](auto& d) { d.units[1].unit_number = 3; }, canonical,
       "Canonical source units must be contiguous and use the descriptor unit kind."},
      {"unit of another kind", [](auto& d) { d.units[2].unit_kind = SourceUnitKind::Slide; }, canonical,
       "Canonical source units must be contiguous and use the descriptor unit kind."},
      {"unit of an unknown file", [](auto& d) { d.units[2].source_file_ordinal = 3; }, canonical,
       "A canonical source unit references an unknown source file."},
      {"unit label blank", [](auto& d) { d.units[0].label = ""; }, canonical, text_rule},
      {"unit title blank", [](auto& d) { d.units[0].title = "  "; }, canonical, text_rule},
      {"unit text with U+0085", [](auto& d) { d.units[1].plain_text = "a\u0085b"; }, canonical, text_rule},
      {"unit digest upper case", [](auto& d) { d.units[0].text_sha256 = upper(d.units[0].text_sha256); }, canonical,
       "A canonical source unit does not match its text hash.", false},
      {"unit digest with a letter g", [](auto& d) { d.units[0].text_sha256[5] = 'g'; }, canonical,
       "A canonical record has an invalid SHA-256 identity.", false},
      {"asset identity with a space", [](auto& d) { d.assets[1].asset_id = "fig 2"; },
       "invalid_document_asset_identity", "A document asset has an invalid stable identity."},
      {"asset identities repeat", [](auto& d) { d.assets[1].asset_id = d.assets[0].asset_id; }, canonical,
       "Canonical document asset identities must be unique."},
      {"asset of unit 4", [](auto& d) { d.assets[1].source_unit_number = 4; }, canonical,
       "A canonical asset has invalid source provenance."},
      {"asset of block 3", [](auto& d) { d.assets[1].block_index = 3; }, canonical,
       "A canonical asset has invalid source provenance."},
      {"asset media type", [](auto& d) { d.assets[0].media_type = ""; }, canonical,
       "A canonical source or asset has an invalid media type."},
      {"asset path with drive", [](auto& d) { d.assets[0].relative_path = "C:renders/1.png"; }, canonical, path_rule},
      {"asset paths repeat", [](auto& d) { d.assets[1].relative_path = d.assets[0].relative_path; }, canonical,
       "Canonical assets must have unique paths and positive sizes."},
      {"asset of negative size", [](auto& d) { d.assets[0].byte_size = -1; }, canonical,
       "Canonical assets must have unique paths and positive sizes."},
      {"asset digest of 65 digits", [](auto& d) { d.assets[0].sha256 += "0"; }, canonical,
       "A canonical record has an invalid SHA-256 identity."},
      {"asset width 0", [](auto& d) { d.assets[0].width = 0; }, canonical,
       "Canonical asset dimensions must be positive when present."},
      {"asset alt text with CR", [](auto& d) { d.assets[1].alt_text = "a\rb"; }, canonical, text_rule},
      {"block index 5", [](auto& d) { d.blocks[1].block_index = 5; }, canonical,
       "Canonical block identities or source-unit provenance are invalid."},
      {"block ordinal -1", [](auto& d) { d.blocks[1].block_ordinal = -1; }, canonical,
       "Canonical block identities or source-unit provenance are invalid."},
      {"block of unit 0", [](auto& d) { d.blocks[1].source_unit_number = 0; }, canonical,
       "Canonical block identities or source-unit provenance are invalid."},
      {"block text with U+0000", [](auto& d) { d.blocks[1].text = std::string("a\0b", 3); }, canonical, text_rule},
      {"65 headings", [](auto& d) { d.blocks[1].heading_path.assign(65, "H"); }, canonical,
       "A canonical block contains too many heading ancestors."},
      {"blank heading",
       [](auto& d) {
         d.blocks[1].heading_path = {"Cells", " "};
       },
       canonical, text_rule},
      {"blank parent heading", [](auto& d) { d.blocks[1].parent_heading = ""; }, canonical, text_rule},
      {"geometry width -0.5", [](auto& d) { d.blocks[1].geometry->width = -0.5; }, canonical,
       "Canonical block geometry or confidence is invalid."},
      {"geometry width NaN", [nan](auto& d) { d.blocks[1].geometry->width = nan; }, canonical,
       "Canonical block geometry or confidence is invalid."},
      {"geometry x infinite", [infinity](auto& d) { d.blocks[1].geometry->x = -infinity; }, canonical,
       "Canonical block geometry or confidence is invalid."},
      {"confidence 1.5", [](auto& d) { d.blocks[1].confidence = 1.5; }, canonical,
       "Canonical block geometry or confidence is invalid."},
      {"confidence NaN", [nan](auto& d) { d.blocks[1].confidence = nan; }, canonical,
       "Canonical block geometry or confidence is invalid."},
      {"block of an unknown asset", [](auto& d) { d.blocks[1].asset_ids = {"fig-3"}; }, canonical,
       "A canonical block references an unknown asset."},
      {"65 block attributes",
       [](auto& d) {
         for (int i = 0; i < 65; ++i) d.blocks[1].attributes["k" + std::to_string(i)] = "v";
       },
       canonical, "Canonical metadata contains too many adapter attributes."},
      {"attribute key blank", [](auto& d) { d.blocks[1].attributes[""] = "v"; }, canonical, text_rule},
      {"structure version 2", [](auto& d) { d.blocks[2].structure->version = 2; }, canonical,
       "Unsupported canonical block structure."},
      {"table on a paragraph", [](auto& d) { d.blocks[2].role = CanonicalBlockRole::Paragraph; }, canonical,
       "Table structure belongs to a table block."},
      {"table text differs", [](auto& d) { d.blocks[2].text = "a b"; }, canonical,
       "The table text projection disagrees with its structured cells."},
      {"block digest upper case", [](auto& d) { d.blocks[0].content_sha256 = upper(d.blocks[0].content_sha256); },
       canonical, "A canonical block does not match its stable content hash.", false},
      {"block text changed after sealing", [](auto& d) { d.blocks[0].text = "Cells!"; }, canonical,
       "A canonical block does not match its stable content hash.", false},
      {"65 authors", [](auto& d) { d.metadata.authors.assign(65, "A"); }, canonical,
       "Canonical document metadata contains too many authors."},
      {"metadata title blank", [](auto& d) { d.metadata.title = ""; }, canonical, text_rule},
      {"short text of 81", [](auto& d) { d.metadata.short_text = std::string(81, 'x'); }, canonical, text_rule},
      {"adapter backend blank", [](auto& d) { d.adapter_backend = " "; }, canonical, text_rule},
      {"extraction mode of 81", [](auto& d) { d.extraction_mode = std::string(81, 'm'); }, canonical, text_rule},
      {"OCR confidence 1.5", [](auto& d) { d.ocr_mean_confidence = 1.5; }, canonical,
       "Canonical OCR confidence must be between zero and one."},
      {"OCR confidence NaN", [nan](auto& d) { d.ocr_mean_confidence = nan; }, canonical,
       "Canonical OCR confidence must be between zero and one."},
      {"200001 chunks", [](auto& d) { d.semantic_chunks.resize(200'001); }, canonical,
       "The canonical document contains too many semantic chunks.", false},
      {"chunk index 2", [](auto& d) { d.semantic_chunks[1].chunk_index = 2; }, canonical,
       "Canonical semantic chunk identities must be contiguous and zero-based."},
      {"chunk text blank", [](auto& d) { d.semantic_chunks[0].text = "\n"; }, canonical, text_rule},
      {"chunk heading not UTF-8", [](auto& d) { d.semantic_chunks[0].heading_context = "Cells \xFF"; }, canonical,
       text_rule},
      {"chunk of unit 4", [](auto& d) { d.semantic_chunks[1].source_locator.unit_numbers = {4}; },
       "invalid_document_source_locator", "A semantic source referenced a unit outside the document."},
      {"chunk of slides", [](auto& d) { d.semantic_chunks[1].source_locator.unit_kind = SourceUnitKind::Slide; },
       canonical, "A canonical semantic chunk uses the wrong source-unit kind."},
      {"chunk of an unknown asset", [](auto& d) { d.semantic_chunks[1].source_locator.asset_ids = {"fig-9"}; },
       canonical, "A canonical semantic chunk references an unknown visual asset."},
      {"element type of 81", [](auto& d) { d.semantic_chunks[0].element_types = {std::string(81, 'p')}; }, canonical,
       "A canonical semantic chunk contains invalid element-type metadata."},
      {"element type with a tab", [](auto& d) { d.semantic_chunks[0].element_types = {"para\tgraph"}; }, canonical,
       "A canonical semantic chunk contains invalid element-type metadata."},
      {"element type empty", [](auto& d) { d.semantic_chunks[0].element_types = {""}; }, canonical,
       "A canonical semantic chunk contains invalid element-type metadata."},
      {"129 element types", [](auto& d) { d.semantic_chunks[0].element_types.assign(129, "paragraph"); }, canonical,
       "A canonical semantic chunk contains invalid element-type metadata."},
      {"chunk short text changed after sealing", [](auto& d) { d.semantic_chunks[0].full_text += "!"; }, canonical,
       "A canonical semantic chunk does not match its stable content hash.", false},
  };
  for (const Fault& fault : faults) expect_fault(fault);
}

TEST(CanonicalValidation, SchemaVersionIsCheckedBeforeAnythingElse) {
  CanonicalDocument document;  // no files, no units, nothing valid at all
  document.canonical_schema_version = 2;
  const auto result = validate_canonical_document(document);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            CommandError("invalid_canonical_document", "The canonical document uses an unsupported schema version."));
}

TEST(CanonicalValidation, ManagedRelativePaths) {
  for (const std::string_view refused : {"../a", "a/../b", "/a", "\\a", "\\\\server\\share", "C:a", "c:\\a", "a\\..\\b",
                                         "..", "", "a/..", "a:b/c", "documents/d1/\xFF.pdf"}) {
    SCOPED_TRACE(std::string(refused));
    const auto result = check_managed_relative_path(refused);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, path_rule);
  }
  // A NUL would cut the path short at every file interface: refused like the others.
  EXPECT_FALSE(check_managed_relative_path(std::string("documents/a\0/../../b", 20)).has_value());
  EXPECT_FALSE(check_managed_relative_path(std::string("a\0b", 3)).has_value());
  EXPECT_FALSE(check_managed_relative_path(std::string(1025, 'a')).has_value());
  for (const std::string_view accepted : {"./a", "a//b", "a/./b", "a..b/c", "documents/d1/source.pdf", "..."}) {
    SCOPED_TRACE(std::string(accepted));
    EXPECT_TRUE(check_managed_relative_path(accepted).has_value());
  }
  EXPECT_TRUE(check_managed_relative_path(std::string(1024, 'a')).has_value());
  // 1024 characters of two bytes each are still 1024 characters.
  std::string wide;
  for (int i = 0; i < 1024; ++i) wide += "\u00e9";
  EXPECT_TRUE(check_managed_relative_path(wide).has_value());
}

TEST(CanonicalValidation, TextRuleRefusesControlsAndIllFormedText) {
  for (const std::string_view refused :
       {std::string_view("a\rb"), std::string_view("a\0b", 3), std::string_view("a\x7f"), std::string_view("\u0085"),
        std::string_view("\u009f"), std::string_view("\xFF"), std::string_view("\xC0\xAF"),
        std::string_view("\xED\xA0\x80"), std::string_view("ab\xE2\x82")}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(refused)));
    const auto result = check_canonical_text(refused, 100, true);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), CommandError(std::string(canonical), std::string(text_rule)));
  }
  EXPECT_TRUE(check_canonical_text("no\u00a0break\ttab\nline", 100, false).has_value());
  EXPECT_TRUE(check_canonical_text("", 100, true).has_value());
  EXPECT_FALSE(check_canonical_text("", 100, false).has_value());
  // U+3000 and U+00A0 are white space; a zero-width space is not.
  EXPECT_FALSE(check_canonical_text("\u3000\u00a0", 100, false).has_value());
  EXPECT_TRUE(check_canonical_text("\u200b", 100, false).has_value());
}

TEST(CanonicalValidation, LimitsCountCharactersNotBytes) {
  std::string text;
  for (int i = 0; i < 250'000; ++i) text += "\u00e9";
  CanonicalDocument document = valid_document();
  document.blocks[0].text = text;
  seal(document);
  EXPECT_TRUE(validate_canonical_document(document).has_value());
  document.blocks[0].text += "\u00e9";
  seal(document);
  const auto result = validate_canonical_document(document);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, text_rule);
}

TEST(CanonicalValidation, OptionalProvenanceAndEmptyBlockTextsPass) {
  CanonicalDocument document = valid_document();
  document.assets[1].source_unit_number.reset();
  document.assets[1].block_index.reset();
  document.blocks[0].text = "";
  document.semantic_chunks[0].heading_context = "";
  seal(document);
  EXPECT_TRUE(validate_canonical_document(document).has_value());
}

TEST(CanonicalValidation, ChunkAssetInDocumentWithoutAssets) {
  CanonicalDocument document = valid_document();
  document.assets.clear();
  for (CanonicalBlock& block : document.blocks) block.asset_ids.clear();
  document.semantic_chunks[0].source_locator.asset_ids.clear();
  seal(document);
  const auto result = validate_canonical_document(document);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "A canonical semantic chunk references an unknown visual asset.");
}

TEST(CanonicalValidation, AssetChecksAnswerTheIdentitySet) {
  const CanonicalDocument document = valid_document();
  const auto identities = validate_canonical_assets(document);
  ASSERT_TRUE(identities.has_value());
  EXPECT_EQ(identities->size(), 2u);
  EXPECT_TRUE(identities->contains("unit-render:000001"));
  EXPECT_TRUE(identities->contains("fig-2"));
  EXPECT_FALSE(identities->contains("fig"));
}

}  // namespace
}  // namespace tamrel::document_canonical
