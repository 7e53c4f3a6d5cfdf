#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "archive_builders.h"
#include "morvane/core/mime/extension_guesser.h"
#include "morvane/core/mime/format_table.h"
#include "morvane/core/mime/magic_signatures.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/core/mime/text_rules.h"
#include "test_support.h"

namespace morvane {
namespace {

using testing::TempFolder;

class MorvaneMime : public testing::WithRecordedEvents {};

constexpr std::string_view kDocx =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

std::string bytes_of(std::initializer_list<unsigned> values) {
  std::string out;
  for (const unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

// --- Tables ---

TEST_F(MorvaneMime, TablesHaveTheirSizes) {
  EXPECT_EQ(FORMAT_TABLE.size(), 100u);
  EXPECT_EQ(EXT_TO_MIME->size(), 120u);
  EXPECT_EQ(SUPPORTED_MIME_TYPES->size(), 151u);
  const auto mixed_case = std::count_if(
      SUPPORTED_MIME_TYPES->begin(), SUPPORTED_MIME_TYPES->end(), [](std::string_view type) {
        return std::any_of(type.begin(), type.end(), [](char c) { return std::isupper(c) != 0; });
      });
  EXPECT_EQ(mixed_case, 8);
  // Every row's canonical type is supported; extensions are lower case.
  for (const auto& row : FORMAT_TABLE) {
    EXPECT_TRUE(SUPPORTED_MIME_TYPES->contains(row.mime_type)) << row.mime_type;
    for (const auto ext : row.extensions) {
      EXPECT_TRUE(std::none_of(ext.begin(), ext.end(), [](char c) { return std::isupper(c); }));
    }
  }
}

TEST_F(MorvaneMime, DeliberateOddRulesAreKept) {
  EXPECT_EQ(EXT_TO_MIME->at("xla"), "application/vnd.ms-excel.template.macroEnabled.12");
  EXPECT_EQ(EXT_TO_MIME->at("mpeg"), "video/mp4");
  EXPECT_FALSE(SUPPORTED_MIME_TYPES->contains("application/vnd.ms-excel.addin.macroEnabled"));
  EXPECT_FALSE(validate_mime_type("application/vnd.ms-excel.addin.macroEnabled"));
  EXPECT_TRUE(validate_mime_type("application/vnd.ms-excel.addin.macroEnabled.12"));
}

// --- Extension lookup ---

struct PathCase {
  std::string path;
  std::string result;  // the type, or the error's display text
  bool ok;
};

TEST_F(MorvaneMime, DetectMimeFromPathUsesTheLastExtension) {
  const std::vector<PathCase> cases = {
      {"Scan.PDF", "application/pdf", true},
      {"report.tar.gz", "application/gzip", true},
      {"dir.d/notes.MD", "text/markdown", true},
      {"deck.mpeg", "video/mp4", true},
      {"style.CSS", "text/css", true},  // the guesser, ignoring case
      {"dir/", "Validation error: Could not determine MIME type from file path: dir/", false},
      {"README", "Validation error: Could not determine MIME type from file path: README", false},
      {".bashrc", "Validation error: Could not determine MIME type from file path: .bashrc", false},
      {"file.", "Unsupported format: Unknown extension: .", false},
      {"x.QQQ", "Unsupported format: Unknown extension: .qqq", false},
      {"a/b.c/noext", "Validation error: Could not determine MIME type from file path: a/b.c/noext",
       false},
      {"bad.\xFF", "Validation error: Could not determine MIME type from file path: bad.\xEF\xBF\xBD",
       false},
  };
  for (const auto& c : cases) {
    const auto result = detect_mime_from_path(c.path, /*check_exists=*/false);
    ASSERT_EQ(result.has_value(), c.ok) << c.path;
    EXPECT_EQ(c.ok ? *result : result.error().to_string(), c.result) << c.path;
  }
}

TEST_F(MorvaneMime, ExistenceIsCheckedOnlyWhenAsked) {
  const TempFolder folder;
  const auto missing = folder.path() / "missing.pdf";
  EXPECT_EQ(detect_mime_from_path(missing, false).value(), "application/pdf");
  const auto result = detect_mime_from_path(missing, true);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ExtractionError::Kind::Io);
  EXPECT_TRUE(result.error().io_error()->is_not_found());
  EXPECT_EQ(result.error().to_string(), "IO error: File does not exist: " + missing.string());
}

TEST_F(MorvaneMime, ExtensionGuesserTable) {
  EXPECT_EQ(guess_mime_from_extension("css"), "text/css");
  EXPECT_EQ(guess_mime_from_extension("Css"), "text/css");
  EXPECT_EQ(guess_mime_from_extension(""), std::nullopt);
  EXPECT_EQ(guess_mime_from_extension("qqq"), std::nullopt);
}

TEST_F(MorvaneMime, PathEventsMarkDocumentDerivedFields) {
  ASSERT_TRUE(detect_mime_from_path("/home/learner/Private Notes.md", false));
  const auto events = sink_->with_message("detecting MIME type from path");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "morvane::core::mime");
  const auto* path = events[0].field("path");
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(path->document_derived);
  EXPECT_EQ(path->text, "/home/learner/Private Notes.md");
  ASSERT_EQ(sink_->with_message("matched via EXT_TO_MIME").size(), 1u);
  EXPECT_FALSE(sink_->with_message("matched via EXT_TO_MIME")[0].field("mime_type")->document_derived);
}

// --- Validation ---

TEST_F(MorvaneMime, ValidateMimeType) {
  const std::vector<PathCase> cases = {
      {"application/pdf", "application/pdf", true},
      {"APPLICATION/PDF", "application/pdf", true},
      {"IMAGE/PNG", "image/png", true},
      {"application/vnd.ms-excel.sheet.macroenabled.12",
       "application/vnd.ms-excel.sheet.macroEnabled.12", true},
      {"image/x-foo", "image/x-foo", true},
      {"image/", "image/", true},
      {"IMAGE/X-FOO", "Unsupported format: IMAGE/X-FOO", false},
      {"text/plain; charset=utf-8", "Unsupported format: text/plain; charset=utf-8", false},
      {" text/plain", "Unsupported format:  text/plain", false},
      {"image", "Unsupported format: image", false},
  };
  for (const auto& c : cases) {
    const auto result = validate_mime_type(c.path);
    ASSERT_EQ(result.has_value(), c.ok) << c.path;
    EXPECT_EQ(c.ok ? *result : result.error().to_string(), c.result) << c.path;
  }
}

// --- Content detection over bytes ---

struct ContentCase {
  std::string name;
  std::string bytes;
  std::string type;
};

TEST_F(MorvaneMime, TextRules) {
  const std::string deep_json = std::string(200, '[') + std::string(200, ']');
  const std::vector<ContentCase> cases = {
      {"empty", "", "text/plain"},
      {"json object after blanks", "  {\"a\": [1, 2]}", "application/json"},
      {"json after unicode space", "\xC2\xA0[1]\r\n\t ", "application/json"},
      {"json with trailing text", "{\"a\":1} x", "text/plain"},
      {"two json documents", "{} {}", "text/plain"},
      {"broken json", "{\"a\":", "text/plain"},
      {"json deeper than the reader's limit", deep_json, "text/plain"},
      {"json within the limit", std::string(100, '[') + std::string(100, ']'), "application/json"},
      {"div element", "<div>hi</div>", "text/html"},
      {"div start tag then markdown", "<div>hi</div>\n# x\n", "text/html"},
      {"tag name at end of text", "<div", "application/xml"},
      {"unknown element", "<doctag><text>x</text></doctag>", "application/xml"},
      {"known name followed by another character", "<p:note>x</p:note>", "application/xml"},
      {"capitals with attributes", "<HTML lang=\"en\"><body>", "text/html"},
      {"doctype html", "<!DOCTYPE html><p>", "text/html"},
      {"upper-case known tag", "<TABLE border=1>", "text/html"},
      {"self-closing br", "<br/>", "text/html"},
      {"xml declaration", "<?xml version=\"1.0\"?><root/>", "application/xml"},
      {"docbook namespace",
       "<?xml version=\"1.0\"?>\n<article xmlns=\"http://docbook.org/ns/docbook\"/>",
       "application/docbook+xml"},
      {"jats doctype",
       "<!DOCTYPE article PUBLIC \"-//NLM//DTD JATS (Z39.96) Journal Publishing DTD v1.2//EN\" "
       "\"x.dtd\"><article/>",
       "application/x-jats+xml"},
      {"pdf text", "%PDF-1.7\n%%EOF", "application/pdf"},
      {"prose", "Dear learner,\n", "text/plain"},
      {"text beginning with BM", "BMW 320i service notes", "text/plain"},
      {"text beginning with ID3", "ID3 tags explained", "text/plain"},
  };
  for (const auto& c : cases) {
    const auto result = detect_zip_container_mime(std::string_view(c.bytes));
    ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    EXPECT_EQ(*result, c.type) << c.name;
  }
}

TEST_F(MorvaneMime, HugeBracketRunEndsAsPlainText) {
  const std::string brackets(10'000'000, '[');
  EXPECT_EQ(detect_zip_container_mime(std::string_view(brackets)).value(), "text/plain");
}

TEST_F(MorvaneMime, BinarySignatures) {
  std::string tar(512, '\0');
  tar.replace(0, 8, "file.txt");
  tar.replace(257, 6, std::string("ustar\0", 6));
  std::string bmp = "BM" + std::string(4, '\x10') + std::string(4, '\0') + std::string(4, '\x36') +
                    bytes_of({40, 0, 0, 0});
  const std::vector<ContentCase> cases = {
      {"png", bytes_of({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}), "image/png"},
      {"jpeg", bytes_of({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}), "image/jpeg"},
      {"gif", "GIF89a" + bytes_of({1, 0, 1, 0}), "image/gif"},
      {"webp", "RIFF" + bytes_of({4, 0, 0, 0}) + "WEBPVP8 ", "image/webp"},
      {"wav", "RIFF" + bytes_of({4, 0, 0, 0}) + "WAVEfmt ", "audio/x-wav"},
      {"tiff", bytes_of({'I', 'I', 0x2A, 0, 8, 0, 0, 0}), "image/tiff"},
      {"bmp", bmp, "image/bmp"},
      {"icon", bytes_of({0, 0, 1, 0, 1, 0, 16, 16}), "image/vnd.microsoft.icon"},
      {"photoshop", "8BPS" + bytes_of({0, 1, 0, 0}), "image/vnd.adobe.photoshop"},
      {"jpeg 2000", bytes_of({0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}), "image/jp2"},
      {"avif", bytes_of({0, 0, 0, 0x1C}) + "ftypavif", "image/avif"},
      {"heic", bytes_of({0, 0, 0, 0x18}) + "ftypheic", "image/heif"},
      {"mp4", bytes_of({0, 0, 0, 0x18}) + "ftypisom", "video/mp4"},
      {"webm", bytes_of({0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x86, 0x81, 1, 0x42, 0x82, 0x84}) +
                   "webm",
       "video/webm"},
      {"mpeg", bytes_of({0, 0, 1, 0xBA, 0x44}), "video/mpeg"},
      {"mp3 id3", "ID3" + bytes_of({3, 0, 0, 0, 0, 0x10, 0x7F}), "audio/mpeg"},
      {"mp3 frame", bytes_of({0xFF, 0xFB, 0x90, 0x64}), "audio/mpeg"},
      {"rtf", "{\\rtf1\\ansi hello}", "application/rtf"},
      {"gzip", bytes_of({0x1F, 0x8B, 8, 0, 0, 0}), "application/gzip"},
      {"7z", bytes_of({'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4}), "application/x-7z-compressed"},
      {"tar", tar, "application/x-tar"},
      {"wordperfect", bytes_of({0xFF, 0x57, 0x50, 0x43, 0x10}), "application/vnd.wordperfect"},
      {"outlook store", "!BDN" + bytes_of({0x80, 0x81}), "application/vnd.ms-outlook-pst"},
      {"matroska is not answered, bytes are text", bytes_of({0x1A, 0x45, 0xDF, 0xA3}),
       "text/plain"},
  };
  for (const auto& c : cases) {
    const auto result = detect_zip_container_mime(std::string_view(c.bytes));
    ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    EXPECT_EQ(*result, c.type) << c.name;
  }
}

TEST_F(MorvaneMime, BytesThatAreNeitherKnownNorText) {
  for (const std::string& bytes :
       {bytes_of({0x80, 0x81, 0x82, 0x83}), bytes_of({0x00, 0x00, 0x00, 0x1C}) + "ftypqt  \xFF",
        std::string("\xFF\xFE", 2)}) {
    const auto result = detect_zip_container_mime(std::string_view(bytes));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(),
              "Unsupported format: Could not determine MIME type from bytes");
  }
}

TEST_F(MorvaneMime, CompoundFilesAnswerByTheirRootStreams) {
  const std::vector<ContentCase> cases = {
      {"word", testing::build_compound_file({"WordDocument", "1Table"}), "application/msword"},
      {"excel", testing::build_compound_file({"Workbook"}), "application/vnd.ms-excel"},
      {"old excel", testing::build_compound_file({"Book"}), "application/vnd.ms-excel"},
      {"powerpoint", testing::build_compound_file({"Current User", "PowerPoint Document"}),
       "application/vnd.ms-powerpoint"},
      // A Word document embedded in a workbook's storage does not make the workbook a Word file.
      {"excel with embedded word",
       testing::build_compound_file({"Workbook"}, "MBD0001", "WordDocument"),
       "application/vnd.ms-excel"},
  };
  for (const auto& c : cases) {
    const auto bytes = std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(detect_magic_mime(bytes), c.type) << c.name;
    EXPECT_EQ(detect_zip_container_mime(std::string_view(c.bytes)).value_or("error"), c.type)
        << c.name;
  }
}

TEST_F(MorvaneMime, CompoundFilesWithoutAnAnswer) {
  const std::vector<std::string> files = {
      testing::build_compound_file({"Contents"}),  // some other compound document
      testing::build_compound_file({"WordDocument"}, {}, {}, /*directory_sector=*/1000),
      testing::build_compound_file({"WordDocument"}, {}, {}, /*directory_sector=*/0xFFFFFFFA),
      testing::build_compound_file({"WordDocument"}).substr(0, 1000),  // directory cut off
  };
  for (const auto& file : files) {
    const auto bytes = std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    EXPECT_EQ(detect_magic_mime(bytes), std::nullopt);
    EXPECT_FALSE(detect_zip_container_mime(std::string_view(file)));
  }
}

TEST_F(MorvaneMime, ZipHeadsAnswerEpubAndOdfOnlyFromAStoredMimetypeEntry) {
  const auto epub = testing::build_zip({{"mimetype", "application/epub+zip"}, {"a.xhtml", "<p/>"}});
  EXPECT_EQ(detect_zip_container_mime(std::string_view(epub.bytes)).value(), "application/epub+zip");
  const auto odt = testing::build_zip(
      {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}});
  EXPECT_EQ(detect_zip_container_mime(std::string_view(odt.bytes)).value(),
            "application/vnd.oasis.opendocument.text");
  // An ODF head over bytes that fail the container checks becomes a plain archive.
  EXPECT_EQ(detect_zip_container_mime(std::string_view(odt.bytes + "junk")).value(),
            "application/zip");
  const auto other = testing::build_zip({{"mimetype", "application/x-other"}, {"x", "y"}});
  EXPECT_EQ(detect_zip_container_mime(std::string_view(other.bytes)).value(), "application/zip");
  const auto plain = testing::build_zip({{"notes.txt", "hello"}});
  EXPECT_EQ(detect_zip_container_mime(std::string_view(plain.bytes)).value(), "application/zip");
}

TEST_F(MorvaneMime, RawZipBytesSearchPutsIWorkNamesFirst) {
  const auto both = testing::build_zip({{"word/document.xml", "<w/>"}, {"Index/Document.iwa", ""}});
  // Complete archive: the container identification decides (OOXML names first).
  EXPECT_EQ(detect_zip_container_mime(std::string_view(both.bytes)).value(), kDocx);
  // Head only: the raw byte search decides (iWork names first).
  const std::string head = both.bytes.substr(0, both.central_directory);
  EXPECT_EQ(detect_zip_container_mime(std::string_view(head)).value(),
            "application/x-iwork-pages-sffpages");
  const auto sheet = testing::build_zip({{"xl/workbook.xml", "<w/>"}});
  EXPECT_EQ(detect_zip_container_mime(std::string_view(sheet.bytes.substr(0, 50))).value(),
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

// --- XML dialects ---

TEST_F(MorvaneMime, XmlDoctypeAndDialects) {
  EXPECT_EQ(find_xml_doctype("<?xml?><!DOCTYPE a [<!ENTITY x \"a>b\">]><a/>"),
            "<!DOCTYPE a [<!ENTITY x \"a>b\">]");
  EXPECT_EQ(find_xml_doctype("<!DOCTYPE a [ ]] >"), "<!DOCTYPE a [ ]] ");
  EXPECT_EQ(find_xml_doctype("<!DOCTYPE a [<!ENTITY x 'y'>"), std::nullopt);
  EXPECT_EQ(find_xml_doctype("<!doctype html>"), std::nullopt);

  struct DialectCase {
    std::string text;
    std::optional<std::string_view> dialect;
  };
  const std::vector<DialectCase> cases = {
      {"<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" \"d.dtd\"><book/>",
       "application/docbook+xml"},
      {"<!DOCTYPE article PUBLIC \"-//NLM//DTD Journal Archiving DTD v3.0//EN\"><article/>",
       "application/x-jats+xml"},
      {"<?xml version='1.0'?><!-- c --><db:book xmlns:db='http://docbook.org/ns/docbook'/>",
       "application/docbook+xml"},
      {"<db:book xmlns=\"http://docbook.org/ns/docbook\"/>", std::nullopt},  // prefix not bound
      {"<book xmlns=\"http://docbook.org/ns/docbook/\"/>", std::nullopt},
      {"<book xmlns = \"http://docbook.org/ns/docbook\"/>", std::nullopt},
      {"<book xmlns=\"http://docbook.org/ns/docbook/>", std::nullopt},  // no closing quote
      {"<!DOCTYPE x [<!ENTITY a \">\">]><article xmlns=\"http://docbook.org/ns/docbook\">",
       "application/docbook+xml"},
      {"<!-- unterminated", std::nullopt},
      {"no markup at all", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detect_xml_dialect_mime(c.text), c.dialect) << c.text;
  }
}

TEST_F(MorvaneMime, JsonLikeTypes) {
  EXPECT_FALSE(is_json_like_mime("application/json"));
  EXPECT_TRUE(is_json_like_mime("application/x-ipynb+json"));
  EXPECT_TRUE(is_json_like_mime("application/csl+json"));
  EXPECT_TRUE(is_json_like_mime("application/x-ndjson"));
  EXPECT_TRUE(is_json_like_mime("application/jsonl"));
  EXPECT_TRUE(is_json_like_mime("application/x-jsonlines"));
  EXPECT_FALSE(is_json_like_mime("text/json"));
  EXPECT_FALSE(is_json_like_mime("application/x-yaml"));
}

TEST_F(MorvaneMime, LossyDecodingReplacesEachMaximalSubpartOnce) {
  const auto decode = [](const std::string& bytes) {
    return decode_utf8_lossy(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  };
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(decode("a\xE2\x82" "b"), "a" + r + "b");       // truncated sequence: one
  EXPECT_EQ(decode("\xF0\x80\x80"), r + r + r);            // invalid second byte: each alone
  EXPECT_EQ(decode("\xED\xA0\x80"), r + r + r);            // surrogate
  EXPECT_EQ(decode("\xC0\xAF"), r + r);                    // overlong lead
  EXPECT_EQ(decode("\xF4\x8F\xBF\xBF"), "\xF4\x8F\xBF\xBF");  // U+10FFFF is kept
  EXPECT_EQ(decode("\xE2\x82\xAC\xFF"), "\xE2\x82\xAC" + r);
}

// --- Deciding the type of a file ---

struct FileCase {
  std::string name;
  std::string content;
  std::string type;
};

TEST_F(MorvaneMime, FileTypeFromExtensionAndContent) {
  const TempFolder folder;
  const auto docx = testing::build_zip({{"[Content_Types].xml", "<Types/>"},
                                        {"word/document.xml", "<w:document/>"}});
  const auto odt = testing::build_zip(
      {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}});
  const auto two_mimetypes =
      testing::build_zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                          {"mimetype", "application/vnd.oasis.opendocument.text"}});
  std::string long_json = "[";
  for (int i = 0; i < 3000; ++i) long_json += std::to_string(i) + ", ";
  long_json += "0]";
  const std::string cut_character = std::string(4095, 'a') + "\xC3\xA9 and more";

  const std::vector<FileCase> cases = {
      {"a.docx", docx.bytes, std::string(kDocx)},
      {"a.zip", docx.bytes, std::string(kDocx)},
      {"a.txt", docx.bytes, std::string(kDocx)},
      {"b.odt", odt.bytes, "application/vnd.oasis.opendocument.text"},
      {"b.zip", odt.bytes, "application/vnd.oasis.opendocument.text"},
      {"c.odt", two_mimetypes.bytes, "application/zip"},
      {"data.txt", "{\"a\": [1, 2]}", "application/json"},
      {"big.txt", long_json, "text/plain"},
      {"r.jsonl", "{\"a\":1}\n", "application/x-ndjson"},
      {"n.ipynb", "{\"cells\": []}", "application/x-ipynb+json"},
      {"p.md", "<div>hi</div>\n# x\n", "text/html"},
      {"x.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>",
       "image/svg+xml"},
      {"o.opml", "<?xml version=\"1.0\"?><opml/>", "application/xml+opml"},
      {"d.xml", "<?xml version=\"1.0\"?>\n<article xmlns=\"http://docbook.org/ns/docbook\"/>",
       "application/docbook+xml"},
      {"plain.xml", "<?xml version=\"1.0\"?><root/>", "application/xml"},
      // DocTags keep their extension's type when the root element is "doctag"; other XML
      // under the extension is typed by its content.
      {"p.doctags", "<doctag><text>x</text></doctag>", "text/vnd.docling.doctags"},
      {"q.doctags", "<?xml version=\"1.0\"?><!-- made by hand --><doctag/>",
       "text/vnd.docling.doctags"},
      {"r.doctags", "<doctags><text>x</text></doctags>", "application/xml"},
      {"s.doctags", "<root><doctag/></root>", "application/xml"},
      {"doctag.xml", "<doctag><text>x</text></doctag>", "application/xml"},
      {"empty.pdf", "", "application/pdf"},
      {"notes.md", cut_character, "text/markdown"},
      {"scan.txt", "%PDF-1.4\n", "application/pdf"},
      {"image.txt", bytes_of({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), "image/png"},
      {"legacy.xls", testing::build_compound_file({"WordDocument"}), "application/msword"},
      {"binary.csv", bytes_of({0x80, 0x81, 0x82}), "text/csv"},
  };
  for (const auto& c : cases) {
    const auto path = folder.write(c.name, c.content);
    const auto result = detect_or_validate_mime(path, std::nullopt);
    ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    EXPECT_EQ(*result, c.type) << c.name;
  }
}

TEST_F(MorvaneMime, ContentPreferenceIsLogged) {
  const TempFolder folder;
  const auto path = folder.write("data.txt", "[1, 2]");
  ASSERT_EQ(detect_or_validate_mime(path, std::nullopt).value(), "application/json");
  const auto events = sink_->with_message("extension/content MIME disagree; preferring content");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].field("extension_mime")->text, "text/plain");
  EXPECT_EQ(events[0].field("magic_mime")->text, "application/json");
  EXPECT_TRUE(events[0].field("path")->document_derived);
}

TEST_F(MorvaneMime, CallerTypeWinsAndMissingInputsFail) {
  const TempFolder folder;
  const auto pdf = folder.write("real.pdf", "%PDF-1.4\n");
  EXPECT_EQ(detect_or_validate_mime(pdf, std::string("text/html")).value(), "text/html");
  EXPECT_EQ(detect_or_validate_mime(folder.path() / "gone.pdf", std::string("APPLICATION/PDF"))
                .value(),
            "application/pdf");

  const auto neither = detect_or_validate_mime(std::nullopt, std::nullopt);
  ASSERT_FALSE(neither);
  EXPECT_EQ(neither.error().to_string(), "Validation error: Must provide either path or mime_type");

  const auto missing = detect_or_validate_mime(folder.path() / "missing.pdf", std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().io_error()->is_not_found());
  EXPECT_EQ(missing.error().to_string(),
            "IO error: File does not exist: " + (folder.path() / "missing.pdf").string());

  // The extension decides before any content is read.
  const auto no_extension = folder.write("README", "%PDF-1.4\n");
  EXPECT_EQ(detect_or_validate_mime(no_extension, std::nullopt).error().kind(),
            ExtractionError::Kind::Validation);
  const auto guessed = folder.write("unknown.a2l", "plain text");
  EXPECT_EQ(detect_or_validate_mime(guessed, std::nullopt).error().to_string(),
            "Unsupported format: application/A2L");
}

}  // namespace
}  // namespace morvane
