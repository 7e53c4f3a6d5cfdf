#include "morvane/extraction/derive/output_format.h"

#include "morvane/core/log/log.h"
#include "morvane/extraction/derive/derive.h"
#include "morvane/extraction/transform/elements.h"

namespace morvane {

namespace {

constexpr std::string_view kLogTarget = "morvane::extraction::derive";

Result<std::string> render_with_entry(const RendererEntry& entry, const InternalDocument& document) {
  if (entry.internal_renderer) return entry.internal_renderer->render(document);
  // A renderer of finished results gets a second, plain derivation of a copy, carrying another
  // copy as its internal document and its element list.
  ExtractedDocument temporary =
      derive_document(document, /*include_document_structure=*/true, OutputFormat::plain());
  temporary.internal_document = document;
  temporary.elements = build_element_list(temporary);
  return entry.renderer->render(temporary);
}

std::optional<std::string> render_custom(const InternalDocument& document, std::string_view name,
                                         std::vector<ProcessingWarning>& warnings) {
  const auto handle_outcome = [&](Result<std::string> rendered) -> std::optional<std::string> {
    if (rendered) return std::move(*rendered);
    const std::string error = rendered.error().to_string();
    log::emit(log::Level::Warn, kLogTarget, "Custom renderer failed, falling back to plain",
              {log::field("renderer", name), log::field("error", std::string_view(error))});
    push_processing_warning_once(
        warnings, ProcessingWarning{"output-format",
                                    "requested output format '" + std::string(name) +
                                        "' has no registered renderer (" + error +
                                        "); returned plain text instead"});
    return std::nullopt;
  };

  std::optional<std::string> formatted;
  // The outcome is handled while the registry's read lock is still held.
  const bool found = with_registered_renderer(name, [&](const RendererEntry& entry) {
    formatted = handle_outcome(render_with_entry(entry, document));
  });
  if (found) return formatted;
  return handle_outcome(std::unexpected(ExtractionError::plugin(
      "Renderer '" + std::string(name) + "' not registered", std::string(name))));
}

}  // namespace

DocumentRenderFunction builtin_render_function(OutputFormat::Kind kind) {
  const BuiltinRenderers renderers = builtin_renderers();
  switch (kind) {
    case OutputFormat::Kind::Markdown: return renderers.markdown;
    case OutputFormat::Kind::Djot: return renderers.djot;
    case OutputFormat::Kind::Html: return renderers.html;
    case OutputFormat::Kind::Json: return renderers.json;
    case OutputFormat::Kind::Doctags: return renderers.doctags;
    default: return nullptr;
  }
}

std::optional<std::string> render_formatted_content(InternalDocument& document,
                                                    const OutputFormat& output_format,
                                                    std::vector<ProcessingWarning>& warnings) {
  const auto kind = output_format.kind();
  if (kind == OutputFormat::Kind::Plain || kind == OutputFormat::Kind::Structured) {
    return std::nullopt;
  }
  const std::string_view name = output_format.name();
  if (kind != OutputFormat::Kind::Custom) {
    if (document.pre_rendered_content && document.metadata.output_format == name) {
      std::optional<std::string> formatted = std::move(document.pre_rendered_content);
      document.pre_rendered_content.reset();
      return formatted;
    }
    if (const auto render = builtin_render_function(kind)) return render(document);
    // A built-in format whose renderer is not installed is handled like an unregistered name.
  }
  return render_custom(document, name, warnings);
}

}  // namespace morvane
