// Diagram is a small directed graph of nodes and edges that an extractor recorded beside a
// document's elements; the renderer named "dot" writes them as Graphviz digraphs.
//
// Plain values; any thread may use its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

enum class DiagramShape : std::uint8_t { Box, Ellipse, Diamond, Polygon };

struct DiagramNode {
  std::string identifier;  // written unquoted: extractors give valid DOT identifiers
  std::string label;
  std::optional<std::string> fill_colour;
  std::optional<std::string> border_colour;
  std::optional<float> pen_width;
  bool dashed = false;
  DiagramShape shape = DiagramShape::Box;

  friend bool operator==(const DiagramNode&, const DiagramNode&) = default;
};

struct DiagramEdge {
  std::optional<std::string> label;
  std::optional<std::string> colour;
  std::uint64_t from = 0;  // positions in the diagram's nodes
  std::uint64_t to = 0;
  bool both_directions = false;
  bool dashed = false;

  friend bool operator==(const DiagramEdge&, const DiagramEdge&) = default;
};

struct Diagram {
  std::vector<DiagramNode> nodes;
  std::vector<DiagramEdge> edges;
  std::optional<std::string> name;

  friend bool operator==(const Diagram&, const Diagram&) = default;
};

}  // namespace morvane
