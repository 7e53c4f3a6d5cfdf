#include "morvane/extractors/docx.h"

#include <algorithm>
#include <filesystem>

#include "morvane/core/zip/zip_archive.h"
#include "morvane/extraction/docx/docx_document.h"
#include "morvane/extraction/office/office_package.h"
#include "morvane/extraction/office_metadata/office_properties.h"
#include "morvane/extraction/ooxml_embedded/embedded_objects.h"

namespace morvane {
namespace {

constexpr std::uint64_t kEmuPerPixel = 9'525;
constexpr std::uint64_t kMaxImageBytes = 104'857'600;

std::string trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

void put(JsonMap& map, std::string key, tamrel::json::Value value) {
  map.insert_or_assign(std::move(key), std::move(value));
}

// Core, application and custom properties. A property part that cannot be read leaves its
// fields absent, without a warning.
void fill_metadata(ZipArchive& archive, Metadata& metadata) {
  DocxMetadata records;
  if (auto core = read_core_properties(archive)) {
    records.core_properties = *core;
    metadata.title = core->title;
    metadata.subject = core->subject;
    if (core->creator) {
      metadata.authors = std::vector<std::string>{*core->creator};
      metadata.created_by = core->creator;
    }
    if (core->keywords) {
      auto keywords = split_keywords(*core->keywords);
      if (!keywords.empty()) metadata.keywords = std::move(keywords);
    }
    metadata.language = core->language;
    metadata.created_at = core->created;
    metadata.modified_at = core->modified;
    metadata.modified_by = core->last_modified_by;
    if (core->description) put(metadata.additional, "description", *core->description);
    if (core->category) put(metadata.additional, "category", *core->category);
    if (core->revision) put(metadata.additional, "revision", *core->revision);
  }
  if (auto app = read_docx_app_properties(archive)) {
    records.app_properties = *app;
    if (app->application) put(metadata.additional, "application", *app->application);
    if (app->app_version) put(metadata.additional, "app_version", *app->app_version);
    if (app->template_name) put(metadata.additional, "template", *app->template_name);
    if (app->company) put(metadata.additional, "company", *app->company);
    if (app->pages) put(metadata.additional, "page_count", *app->pages);
    if (app->words) put(metadata.additional, "word_count", *app->words);
    if (app->characters) put(metadata.additional, "character_count", *app->characters);
    if (app->lines) put(metadata.additional, "line_count", *app->lines);
    if (app->paragraphs) put(metadata.additional, "paragraph_count", *app->paragraphs);
    if (app->total_time) put(metadata.additional, "total_editing_time", *app->total_time);
    if (app->doc_security) {
      put(metadata.additional, "doc_security", *app->doc_security);
      for (const auto& [name, on] : doc_security_flags(*app->doc_security)) {
        put(metadata.additional, std::string(name), on);
      }
    }
  }
  if (auto custom = read_custom_properties(archive)) {
    records.custom_properties = *custom;
    for (auto& [name, value] : *custom) put(metadata.additional, "custom_" + name, value);
  }
  metadata.format = std::move(records);
}

std::string extension_format(std::string_view target) {
  std::string extension = std::filesystem::path(target).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "jpg") extension = "jpeg";
  if (extension == "tif") extension = "tiff";
  return extension.empty() ? std::string("unknown") : extension;
}

// The page of an image at `offset` of the content text, by the pages' byte ranges.
std::uint32_t page_of(const std::vector<PageBoundary>& boundaries, std::size_t offset) {
  for (const auto& boundary : boundaries) {
    if (offset < boundary.byte_end) return boundary.page_number;
  }
  return boundaries.empty() ? 1 : boundaries.back().page_number;
}

}  // namespace

std::vector<std::string> split_keywords(std::string_view text) {
  std::vector<std::string> keywords;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    std::string keyword = trim(text.substr(at, comma - at));
    if (!keyword.empty()) keywords.push_back(std::move(keyword));
    at = comma + 1;
  }
  return keywords;
}

Result<InternalDocument> extract_docx(std::span<const std::uint8_t> bytes,
                                      std::string_view /*mime_type*/,
                                      const ExtractionConfig& config) {
  auto package = docx::parse_docx_package(bytes, config);
  if (!package) return std::unexpected(std::move(package.error()));

  docx::DocxBuildSettings settings;
  settings.markdown = config.output_format.kind() == OutputFormat::Kind::Markdown;
  settings.inject_placeholders = config.images && config.images->inject_placeholders;
  const bool keep_image_data = config.images && config.images->extract_images;

  InternalDocument document = docx::build_docx_document(*package, settings);
  document.mime_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

  // The second opening reads the property parts and the pictures.
  auto archive = ZipArchive::open_memory(bytes);
  if (!archive) {
    return std::unexpected(
        ExtractionError::parsing("DOCX metadata archive validation failed: " + archive.error()));
  }
  if (auto checked = validate_archive_limits(config.security_limits.value_or(SecurityLimits{}),
                                             *archive);
      !checked) {
    return std::unexpected(ExtractionError::parsing("DOCX metadata archive validation failed: " +
                                                    checked.error().text()));
  }
  fill_metadata(*archive, document.metadata);

  // Pages: the content text split at its form feeds.
  const docx::DocxContentText content = docx::render_docx_content(*package, settings);
  std::vector<PageBoundary> boundaries;
  std::vector<PageContent> pages;
  {
    std::size_t start = 0;
    std::uint32_t number = 1;
    while (true) {
      const std::size_t feed = content.text.find('\f', start);
      const std::size_t end = feed == std::string::npos ? content.text.size() : feed;
      boundaries.push_back(PageBoundary{start, end, number});
      PageContent page;
      page.page_number = number;
      page.content = content.text.substr(start, end - start);
      pages.push_back(std::move(page));
      if (feed == std::string::npos) break;
      start = feed + 1;
      ++number;
    }
  }

  // One image record per picture.
  std::uint32_t image_index = 0;
  for (std::size_t i = 0; i < package->body.drawings.size(); ++i) {
    const docx::DocxDrawing& drawing = package->body.drawings[i];
    if (!drawing.image_rel_id) continue;
    const auto target = package->relationships.find(*drawing.image_rel_id);
    if (target == package->relationships.end()) continue;
    ExtractedImage image;
    image.image_index = image_index;
    image.format = extension_format(target->second);
    image.description = docx::docx_drawing_alt_text(drawing);
    if (drawing.extent_cx && *drawing.extent_cx > 0) {
      image.width = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*drawing.extent_cx) /
                                               kEmuPerPixel);
    }
    if (drawing.extent_cy && *drawing.extent_cy > 0) {
      image.height = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*drawing.extent_cy) /
                                                kEmuPerPixel);
    }
    if (keep_image_data) {
      auto path = resolve_package_relative_path("word", target->second);
      if (path) {
        if (const auto index = archive->locate(*path)) {
          const auto info = archive->entry_info(*index);
          if (info && info->size <= kMaxImageBytes) {
            if (auto data = archive->read(*index, kMaxImageBytes)) {
              const std::string_view detected = detect_image_format(*data);
              if (detected != "unknown") image.format = std::string(detected);
              image.data = std::move(*data);
            }
          }
        }
      }
    }
    const std::uint32_t page = page_of(boundaries, content.drawing_offsets[i]);
    image.page_number = page;
    pages[page - 1].image_indices.push_back(image_index);
    document.images.push_back(std::move(image));
    ++image_index;
  }

  PageStructure structure;
  structure.total_count = pages.size();
  structure.boundaries = boundaries;
  document.metadata.pages = std::move(structure);
  document.pages = std::move(pages);

  // Tracked changes travel in the document's revisions once their record is filled.
  if (config.max_archive_depth > 0) {
    EmbeddedObjects embedded =
        extract_embedded_objects(bytes, "word/embeddings/", "docx", config);
    if (!embedded.entries.empty()) document.children = std::move(embedded.entries);
    for (auto& warning : embedded.warnings) document.processing_warnings.push_back(std::move(warning));
  }
  return document;
}

}  // namespace morvane
