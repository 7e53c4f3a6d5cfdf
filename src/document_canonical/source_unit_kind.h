// SourceUnitKind: the unit a document's source is divided into (pages, slides, chapters,
// sections, segments, images, time segments), with its stored word, its plural for messages and
// its reader. Pure; any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/command_error.h"
#include "document_canonical/json_words.h"

namespace tamrel::document_canonical {

enum class SourceUnitKind : std::uint8_t { Page, Slide, Chapter, Section, Segment, Image, TimeSegment };

// "page", "slide", "chapter", "section", "segment", "image", "time_segment".
std::string_view source_unit_kind_word(SourceUnitKind kind);
// "pages", "slides", "chapters", "sections", "segments", "images", "time segments".
std::string_view source_unit_kind_plural(SourceUnitKind kind);

// Reads a stored unit-kind word: the seven words, and "block", which older libraries stored
// for sections. Anything else is "invalid_document_source_unit".
Result<SourceUnitKind> parse_source_unit_kind(std::string_view word);

// The JSON form is the word alone; only the seven words read back.
inline constexpr WordTable<SourceUnitKind, 7> source_unit_kind_words{"SourceUnitKind",
                                                                     {{{SourceUnitKind::Page, "page"},
                                                                       {SourceUnitKind::Slide, "slide"},
                                                                       {SourceUnitKind::Chapter, "chapter"},
                                                                       {SourceUnitKind::Section, "section"},
                                                                       {SourceUnitKind::Segment, "segment"},
                                                                       {SourceUnitKind::Image, "image"},
                                                                       {SourceUnitKind::TimeSegment, "time_segment"}}}};

}  // namespace tamrel::document_canonical

template <>
struct tamrel::json::Codec<tamrel::document_canonical::SourceUnitKind>
    : tamrel::document_canonical::WordCodec<tamrel::document_canonical::source_unit_kind_words> {};
