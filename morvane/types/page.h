// The page records of a result: PageContent (one page's text, tables and images as derivation or
// an extractor built them), its optional PageHierarchy of text blocks, and the PageStructure kept
// in a document's metadata.
//
// Plain values; any thread may use its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/types/table.h"

namespace morvane {

// One block of text of a page, in reading order. `level` is "h1" to "h6" for headings.
struct HierarchicalBlock {
  std::string text;
  float font_size = 0.0F;
  std::string level;
  std::optional<std::array<float, 4>> bbox;  // x0, y0, x1, y1

  friend bool operator==(const HierarchicalBlock&, const HierarchicalBlock&) = default;
};

struct PageHierarchy {
  std::uint64_t block_count = 0;
  std::vector<HierarchicalBlock> blocks;

  friend bool operator==(const PageHierarchy&, const PageHierarchy&) = default;
};

// A region of a page's layout; its fields arrive with the layout analysis.
struct LayoutRegion {
  friend bool operator==(const LayoutRegion&, const LayoutRegion&) = default;
};

struct PageContent {
  std::uint32_t page_number = 0;
  std::string content;
  std::vector<SharedTable> tables;
  std::vector<std::uint32_t> image_indices;
  std::optional<PageHierarchy> hierarchy;
  std::optional<bool> is_blank;
  std::optional<std::vector<LayoutRegion>> layout_regions;
  std::optional<std::string> speaker_notes;
  std::optional<std::string> section_name;
  std::optional<std::string> sheet_name;

  // Shared tables compare by the tables they point to.
  friend bool operator==(const PageContent& a, const PageContent& b);
};

enum class PageUnitType : std::uint8_t { Page, Slide, Sheet };

// The byte range of one page inside the document's content text.
struct PageBoundary {
  std::uint64_t byte_start = 0;
  std::uint64_t byte_end = 0;
  std::uint32_t page_number = 0;

  friend bool operator==(const PageBoundary&, const PageBoundary&) = default;
};

struct PageDimensions {
  double width = 0.0;
  double height = 0.0;

  friend bool operator==(const PageDimensions&, const PageDimensions&) = default;
};

struct PageInfo {
  std::uint32_t number = 0;
  std::optional<std::string> title;
  std::optional<PageDimensions> dimensions;
  std::optional<std::uint32_t> image_count;
  std::optional<std::uint32_t> table_count;
  std::optional<bool> hidden;
  std::optional<bool> is_blank;
  std::optional<bool> has_vector_graphics;

  friend bool operator==(const PageInfo&, const PageInfo&) = default;
};

struct PageStructure {
  std::uint64_t total_count = 0;
  PageUnitType unit_type = PageUnitType::Page;
  std::optional<std::vector<PageBoundary>> boundaries;
  std::optional<std::vector<PageInfo>> pages;

  friend bool operator==(const PageStructure&, const PageStructure&) = default;
};

}  // namespace morvane
