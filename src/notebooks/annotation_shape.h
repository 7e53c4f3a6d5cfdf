// AnnotationShape: one mark a learner draws or writes on a page — a pen stroke, a highlight, a
// line or arrow, a rectangle or ellipse, a text note or a picture — shared by material ink,
// document annotations and notebook items, with the sub-records of a text note (MapTopic,
// NoteLink) and of a clipped picture (ClipSource).
//
// These are the records as the wire form reads them: `kind` names the mark anywhere among its
// keys, every other key belongs to the kind's record (unknown keys are refused per kind), null
// for an optional key is the same as leaving it out, number keys take any JSON number and the
// page numbers take integers. Written back, `kind` comes first and absent optional keys are
// left out. Whether a mark's values make sense (colours, ranges, identifiers) is judged by the
// stores' shape validation, not here. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

enum class StrokeDash { dashed, dotted };
constexpr auto describe_json(json::For<StrokeDash>) {
  return json::enumeration<StrokeDash>("StrokeDash", {{StrokeDash::dashed, "dashed"}, {StrokeDash::dotted, "dotted"}});
}

enum class MapTopicSide { left, right };
constexpr auto describe_json(json::For<MapTopicSide>) {
  return json::enumeration<MapTopicSide>("MapTopicSide", {{MapTopicSide::left, "left"}, {MapTopicSide::right, "right"}});
}

enum class MapLayout { both, right, down };
constexpr auto describe_json(json::For<MapLayout>) {
  return json::enumeration<MapLayout>("MapLayout",
                                      {{MapLayout::both, "both"}, {MapLayout::right, "right"}, {MapLayout::down, "down"}});
}

// The note is one topic of a mind map.
struct MapTopic {
  std::string map;
  std::optional<std::string> parent;
  std::uint32_t order = 0;
  std::optional<MapTopicSide> side;
  std::optional<MapLayout> layout;
  std::optional<bool> folded;
  std::optional<std::vector<double>> offset;
  std::optional<bool> free;
  friend bool operator==(const MapTopic&, const MapTopic&) = default;
};
constexpr auto describe_json(json::For<MapTopic>) {
  return json::record<MapTopic>(
      "MapTopic", json::required("map", &MapTopic::map), json::optional("parent", &MapTopic::parent).omit_when_none(),
      json::required("order", &MapTopic::order), json::optional("side", &MapTopic::side).omit_when_none(),
      json::optional("layout", &MapTopic::layout).omit_when_none(),
      json::optional("folded", &MapTopic::folded).omit_when_none(),
      json::optional("offset", &MapTopic::offset).omit_when_none(),
      json::optional("free", &MapTopic::free).omit_when_none());
}

// What a link note points at.
struct DocumentPageTarget {
  std::string document_id;
  std::int64_t page_number = 0;
  friend bool operator==(const DocumentPageTarget&, const DocumentPageTarget&) = default;
};
constexpr auto describe_json(json::For<DocumentPageTarget>) {
  return json::record<DocumentPageTarget>("DocumentPageTarget",
                                          json::required("documentId", &DocumentPageTarget::document_id),
                                          json::required("pageNumber", &DocumentPageTarget::page_number));
}
struct StudyGuideTarget {
  std::string document_id;
  friend bool operator==(const StudyGuideTarget&, const StudyGuideTarget&) = default;
};
constexpr auto describe_json(json::For<StudyGuideTarget>) {
  return json::record<StudyGuideTarget>("StudyGuideTarget", json::required("documentId", &StudyGuideTarget::document_id));
}
struct DeckTarget {
  std::string deck_id;
  friend bool operator==(const DeckTarget&, const DeckTarget&) = default;
};
constexpr auto describe_json(json::For<DeckTarget>) {
  return json::record<DeckTarget>("DeckTarget", json::required("deckId", &DeckTarget::deck_id));
}
struct NotebookPageTarget {
  std::string notebook_id;
  std::string page_id;
  friend bool operator==(const NotebookPageTarget&, const NotebookPageTarget&) = default;
};
constexpr auto describe_json(json::For<NotebookPageTarget>) {
  return json::record<NotebookPageTarget>("NotebookPageTarget",
                                          json::required("notebookId", &NotebookPageTarget::notebook_id),
                                          json::required("pageId", &NotebookPageTarget::page_id));
}

using LinkTarget = std::variant<DocumentPageTarget, StudyGuideTarget, DeckTarget, NotebookPageTarget>;

// The note is a link.
struct NoteLink {
  LinkTarget target;
  std::optional<bool> button;
  friend bool operator==(const NoteLink&, const NoteLink&) = default;
};

// A picture clipped from a document page: that page.
struct ClipSource {
  std::string document_id;
  std::int64_t page_number = 0;
  friend bool operator==(const ClipSource&, const ClipSource&) = default;
};
constexpr auto describe_json(json::For<ClipSource>) {
  return json::record<ClipSource>("ClipSource", json::required("documentId", &ClipSource::document_id),
                                  json::required("pageNumber", &ClipSource::page_number));
}

// Kind "ink": a flat list of x, y, pressure triples.
struct InkStroke {
  std::vector<double> points;
  std::string color;
  double stroke_width = 0;
  bool simulate_pressure = false;
  std::optional<std::string> group;
  friend bool operator==(const InkStroke&, const InkStroke&) = default;
};
constexpr auto describe_json(json::For<InkStroke>) {
  return json::record<InkStroke>("InkStroke", json::required("points", &InkStroke::points),
                                 json::required("color", &InkStroke::color),
                                 json::required("strokeWidth", &InkStroke::stroke_width),
                                 json::required("simulatePressure", &InkStroke::simulate_pressure),
                                 json::optional("group", &InkStroke::group).omit_when_none());
}

// Kind "highlight": a free stroke of x, y pairs, or boxes over the page's text.
struct HighlightStroke {
  std::vector<double> points;
  std::string color;
  double stroke_width = 0;
  std::optional<std::vector<double>> rects;
  std::optional<std::string> text;
  std::optional<std::string> group;
  friend bool operator==(const HighlightStroke&, const HighlightStroke&) = default;
};
constexpr auto describe_json(json::For<HighlightStroke>) {
  return json::record<HighlightStroke>(
      "HighlightStroke", json::required("points", &HighlightStroke::points),
      json::required("color", &HighlightStroke::color), json::required("strokeWidth", &HighlightStroke::stroke_width),
      json::optional("rects", &HighlightStroke::rects).omit_when_none(),
      json::optional("text", &HighlightStroke::text).omit_when_none(),
      json::optional("group", &HighlightStroke::group).omit_when_none());
}

// Kinds "line" and "arrow".
struct Segment {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  std::string color;
  double stroke_width = 0;
  std::optional<StrokeDash> dash;
  std::optional<bool> both_ends;
  std::optional<std::vector<double>> curve;
  std::optional<std::string> group;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> label;
  friend bool operator==(const Segment&, const Segment&) = default;
};
struct LineMark : Segment {};
struct ArrowMark : Segment {};

template <class T>
constexpr auto segment_record(std::string_view name) {
  return json::record<T>(name, json::required("x1", &Segment::x1), json::required("y1", &Segment::y1),
                         json::required("x2", &Segment::x2), json::required("y2", &Segment::y2),
                         json::required("color", &Segment::color), json::required("strokeWidth", &Segment::stroke_width),
                         json::optional("dash", &Segment::dash).omit_when_none(),
                         json::optional("bothEnds", &Segment::both_ends).omit_when_none(),
                         json::optional("curve", &Segment::curve).omit_when_none(),
                         json::optional("group", &Segment::group).omit_when_none(),
                         json::optional("from", &Segment::from).omit_when_none(),
                         json::optional("to", &Segment::to).omit_when_none(),
                         json::optional("label", &Segment::label).omit_when_none());
}
constexpr auto describe_json(json::For<LineMark>) { return segment_record<LineMark>("Segment"); }
constexpr auto describe_json(json::For<ArrowMark>) { return segment_record<ArrowMark>("Segment"); }

// Kinds "rectangle" and "ellipse".
struct Frame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::string color;
  double stroke_width = 0;
  std::optional<StrokeDash> dash;
  std::optional<std::string> fill;
  std::optional<bool> border;
  std::optional<std::string> group;
  friend bool operator==(const Frame&, const Frame&) = default;
};
struct RectangleMark : Frame {};
struct EllipseMark : Frame {};

template <class T>
constexpr auto frame_record(std::string_view name) {
  return json::record<T>(name, json::required("x", &Frame::x), json::required("y", &Frame::y),
                         json::required("width", &Frame::width), json::required("height", &Frame::height),
                         json::required("color", &Frame::color), json::required("strokeWidth", &Frame::stroke_width),
                         json::optional("dash", &Frame::dash).omit_when_none(),
                         json::optional("fill", &Frame::fill).omit_when_none(),
                         json::optional("border", &Frame::border).omit_when_none(),
                         json::optional("group", &Frame::group).omit_when_none());
}
constexpr auto describe_json(json::For<RectangleMark>) { return frame_record<RectangleMark>("Frame"); }
constexpr auto describe_json(json::For<EllipseMark>) { return frame_record<EllipseMark>("Frame"); }

// Kind "text".
struct TextNote {
  double x = 0;
  double y = 0;
  double width = 0;
  std::string text;
  std::string color;
  double font_size = 0;
  std::optional<bool> sticky;
  std::optional<bool> collapsed;
  std::optional<NoteLink> link;
  std::optional<std::string> group;
  std::optional<MapTopic> topic;
  friend bool operator==(const TextNote&, const TextNote&) = default;
};

// Kind "image".
struct ImageMark {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::string asset_id;
  std::optional<std::string> group;
  std::optional<ClipSource> source;
  friend bool operator==(const ImageMark&, const ImageMark&) = default;
};
constexpr auto describe_json(json::For<ImageMark>) {
  return json::record<ImageMark>("ImageMark", json::required("x", &ImageMark::x), json::required("y", &ImageMark::y),
                                 json::required("width", &ImageMark::width),
                                 json::required("height", &ImageMark::height),
                                 json::required("assetId", &ImageMark::asset_id),
                                 json::optional("group", &ImageMark::group).omit_when_none(),
                                 json::optional("source", &ImageMark::source).omit_when_none());
}

using AnnotationShape =
    std::variant<InkStroke, HighlightStroke, LineMark, ArrowMark, RectangleMark, EllipseMark, TextNote, ImageMark>;

// A change that removes a mark by its identifier: the "delete" variant of every change list.
struct ShapeRemoval {
  std::string id;
  friend bool operator==(const ShapeRemoval&, const ShapeRemoval&) = default;
};
constexpr auto describe_json(json::For<ShapeRemoval>) {
  return json::record<ShapeRemoval>("ShapeRemoval", json::required("id", &ShapeRemoval::id));
}

}  // namespace tamrel

// LinkTarget and AnnotationShape are variants of this namespace's types, described where the
// codec finds a description for a std::variant.
template <>
struct tamrel::json::Description<tamrel::LinkTarget> {
  static constexpr auto value = tagged<tamrel::LinkTarget>(
      "LinkTarget", "kind", variant<tamrel::DocumentPageTarget>("documentPage"),
      variant<tamrel::StudyGuideTarget>("studyGuide"), variant<tamrel::DeckTarget>("deck"),
      variant<tamrel::NotebookPageTarget>("notebookPage"));
};

template <>
struct tamrel::json::Description<tamrel::AnnotationShape> {
  static constexpr auto value = tagged<tamrel::AnnotationShape>(
      "AnnotationShape", "kind", variant<tamrel::InkStroke>("ink"), variant<tamrel::HighlightStroke>("highlight"),
      variant<tamrel::LineMark>("line"), variant<tamrel::ArrowMark>("arrow"),
      variant<tamrel::RectangleMark>("rectangle"), variant<tamrel::EllipseMark>("ellipse"),
      variant<tamrel::TextNote>("text"), variant<tamrel::ImageMark>("image"));
};

namespace tamrel {

constexpr auto describe_json(json::For<NoteLink>) {
  return json::record<NoteLink>("NoteLink", json::required("target", &NoteLink::target),
                                json::optional("button", &NoteLink::button).omit_when_none());
}

constexpr auto describe_json(json::For<TextNote>) {
  return json::record<TextNote>(
      "TextNote", json::required("x", &TextNote::x), json::required("y", &TextNote::y),
      json::required("width", &TextNote::width), json::required("text", &TextNote::text),
      json::required("color", &TextNote::color), json::required("fontSize", &TextNote::font_size),
      json::optional("sticky", &TextNote::sticky).omit_when_none(),
      json::optional("collapsed", &TextNote::collapsed).omit_when_none(),
      json::optional("link", &TextNote::link).omit_when_none(),
      json::optional("group", &TextNote::group).omit_when_none(),
      json::optional("topic", &TextNote::topic).omit_when_none());
}

}  // namespace tamrel
