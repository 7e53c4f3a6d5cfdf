// tamrel-pdf-probe: the native PDF primitives on one file, for tests and for people diagnosing a
// PDF. Output is JSON on standard output; diagnostic events go to standard error.
//
//   pages FILE                     the page count
//   text FILE [--page N]           the worker plan, then {"page":P,"failed":B,"text":T} per page
//   fragments FILE --page N        the page's positioned fragments
//   segments FILE --page N         {"horizontal":H,"vertical":V,"segments":[…]}
//   tables FILE --page N           the page's ruled tables as the rebuild finds them
//   reliability FILE --page N      the assessment of the page's text
//   ocr-tsv FILE|-                 one OCR line per output line
//   primitives FILE                fragments, segments and ruled tables of every page, one worker
//   fixtures DIR                   writes the generated test PDFs
//
// Exit 0 on success, 2 with the failure text on standard error when the PDF cannot be opened,
// 64 on a usage error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "logging/diagnostic_log.h"
#include "pdf_backend/extraction/page_text_workers.h"
#include "pdf_backend/extraction/worker_plan.h"
#include "pdf_backend/ocr/tesseract_tsv.h"
#include "pdf_backend/parser/pdf_parser.h"
#include "pdf_backend/ruled_tables/ruled_table_replacement.h"
#include "pdf_document_ingestion/text_layer_reliability.h"
#include "pdf_render_backend/pdf_page_operations.h"
#include "tests/pdf_backend/fixtures/pdf_fixtures.h"

namespace {

using namespace tamrel;
using namespace tamrel::pdf;

constexpr int kUsage = 64;
constexpr int kOpenFailed = 2;

// Diagnostics go to a private folder and are copied to standard error at exit.
class EventsToStandardError {
 public:
  EventsToStandardError() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamrel-pdf-probe.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      directory_ = pattern;
      init_diagnostics(directory_);
    }
  }
  ~EventsToStandardError() {
    if (directory_.empty()) return;
    flush_diagnostic_log(std::chrono::seconds(2));
    std::ifstream in(directory_ / "diagnostics" / "tamrel.jsonl");
    std::string line;
    while (std::getline(in, line)) std::cerr << line << '\n';
    shutdown_diagnostics();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

 private:
  std::filesystem::path directory_;
};

int usage() {
  std::cerr << "usage: tamrel-pdf-probe pages FILE | text FILE [--page N] | fragments FILE --page N |\n"
               "       segments FILE --page N | tables FILE --page N | reliability FILE --page N |\n"
               "       ocr-tsv FILE|- | primitives FILE | fixtures DIR |\n"
               "       render FILE --page N [--dpi D] | page-text FILE --page N | notation FILE\n";
  return kUsage;
}

std::optional<std::uint32_t> page_option(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--page") {
      const long value = std::strtol(args[i + 1].c_str(), nullptr, 10);
      if (value >= 1) return static_cast<std::uint32_t>(value);
    }
  }
  return std::nullopt;
}

void print(const json::Value& value) { std::cout << json::write(value) << '\n'; }

std::optional<double> dpi_option(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--dpi") {
      const double value = std::strtod(args[i + 1].c_str(), nullptr);
      if (value > 0 && value <= 2400) return value;
    }
  }
  return std::nullopt;
}

// The renderer commands bind the renderer the way start-up does, without a resource folder.
int renderer_command(const std::string& command, const std::string& file, const std::vector<std::string>& args) {
  auto runtime = bind_pdfium_runtime(std::nullopt);
  if (!runtime) {
    std::cerr << runtime.error() << '\n';
    return kOpenFailed;
  }
  const auto fail_with = [](const PdfRenderError& error) {
    std::cerr << error.message << '\n';
    return kOpenFailed;
  };
  if (command == "notation") {
    auto maps = scan_pdf_notation_glyphs(*runtime, file);
    if (!maps) return fail_with(maps.error());
    json::Object out;
    for (const auto& [page, map] : *maps) {
      json::Object entries;
      for (const auto& [plain, notation] : map) entries.insert_or_assign(plain, notation);
      out.insert_or_assign(std::to_string(page), std::move(entries));
    }
    print(json::Value(std::move(out)));
    return 0;
  }
  const auto page = page_option(args);
  if (!page) return usage();
  if (command == "page-text") {
    auto texts = pdfium_page_text(*runtime, file, {*page});
    if (!texts) return fail_with(texts.error());
    json::Object out;
    out.insert_or_assign("page", static_cast<std::int64_t>(*page));
    out.insert_or_assign("text", texts->empty() ? std::string() : texts->front().second);
    print(json::Value(std::move(out)));
    return 0;
  }
  auto document = open_pdf_with_renderer(*runtime, file);
  if (!document) return fail_with(document.error());
  if (*page > document->page_count()) {
    std::cerr << kPageOutsideRangeMessage << '\n';
    return kOpenFailed;
  }
  auto png = render_pdf_page_png(*document, *page - 1, dpi_option(args).value_or(kSourcePageDpi));
  if (!png) return fail_with(png.error());
  std::cout.write(png->data(), static_cast<std::streamsize>(png->size()));
  return std::cout.good() ? 0 : 1;
}

json::Value box_json(const PdfBox& box) {
  json::Value out = json::Value::object();
  out.as_object().insert_or_assign("x", box.x);
  out.as_object().insert_or_assign("y", box.y);
  out.as_object().insert_or_assign("width", box.width);
  out.as_object().insert_or_assign("height", box.height);
  return out;
}

json::Value fragment_json(const TextFragment& f) {
  json::Value out = json::Value::object();
  auto& o = out.as_object();
  o.insert_or_assign("text", f.text);
  o.insert_or_assign("x", f.x);
  o.insert_or_assign("y", f.y);
  o.insert_or_assign("width", f.width);
  o.insert_or_assign("height", f.height);
  o.insert_or_assign("fontSize", f.font_size);
  o.insert_or_assign("fontName", f.font_name ? json::Value(*f.font_name) : json::Value());
  return out;
}

json::Value segment_json(const PageLineSegment& s) {
  json::Value out = json::Value::object();
  auto& o = out.as_object();
  o.insert_or_assign("x1", s.x1);
  o.insert_or_assign("y1", s.y1);
  o.insert_or_assign("x2", s.x2);
  o.insert_or_assign("y2", s.y2);
  o.insert_or_assign("orientation", s.orientation == SegmentOrientation::horizontal ? "horizontal" : "vertical");
  return out;
}

std::expected<PdfDocument, int> open_or_report(const std::string& path) {
  auto document = PdfParser().open(path);
  if (!document) {
    std::cerr << document.error().text << '\n';
    return std::unexpected(kOpenFailed);
  }
  return std::move(*document);
}

int pages_command(const std::string& path) {
  auto document = open_or_report(path);
  if (!document) return document.error();
  std::cout << document->page_count() << '\n';
  return 0;
}

int text_command(const std::string& path, std::optional<std::uint32_t> page) {
  auto document = open_or_report(path);
  if (!document) return document.error();
  const std::uint64_t page_count = document->page_count();
  const WorkerPlan plan = plan_worker_count(page ? 1 : page_count, kPdfTextWorkerBytes, kPdfTextWorkersVariable);
  std::cout << "pages=" << page_count << " logical_cpus=" << plan.logical_cpus
            << " available_memory_mb=" << (plan.available_memory_bytes >> 20)
            << " working_budget_mb=" << (plan.working_budget_bytes >> 20)
            << " per_worker_mb=" << (plan.per_worker_bytes >> 20) << " workers=" << plan.workers << '\n';
  auto emit = [](std::uint64_t index, bool failed, const std::string& text) {
    json::Value line = json::Value::object();
    line.as_object().insert_or_assign("page", index + 1);
    line.as_object().insert_or_assign("failed", failed);
    line.as_object().insert_or_assign("text", text);
    print(line);
  };
  if (page) {
    if (*page > page_count) return usage();
    auto text = extract_page_text(*document, *page - 1);
    emit(*page - 1, !text, text ? text->text : text.error().text);
    return 0;
  }
  PageTextJob job;
  job.source_path = path;
  job.page_count = page_count;
  auto slots = run_page_text_job(job, plan.workers);
  // Pages no worker delivered are read here, as native extraction does.
  for (std::uint64_t i = 0; i < slots.size(); ++i) {
    if (slots[i]) {
      emit(i, slots[i]->failed, slots[i]->text);
      continue;
    }
    auto text = extract_page_text(*document, static_cast<std::uint32_t>(i));
    emit(i, !text, text ? text->text : text.error().text);
  }
  return 0;
}

int page_command(const std::string& command, const std::string& path, std::uint32_t page) {
  auto document = open_or_report(path);
  if (!document) return document.error();
  if (page > document->page_count()) {
    std::cerr << "The PDF has " << document->page_count() << " pages.\n";
    return kUsage;
  }
  const std::uint32_t index = page - 1;
  if (command == "fragments") {
    auto text = document->page_text(index);
    if (!text) {
      std::cerr << text.error().text << '\n';
      return 1;
    }
    json::Value list = json::Value::array();
    for (const TextFragment& f : text->fragments) list.as_array().push_back(fragment_json(f));
    print(list);
  } else if (command == "segments") {
    auto segments = document->page_segments(index);
    if (!segments) {
      std::cerr << segments.error().text << '\n';
      return 1;
    }
    json::Value out = json::Value::object();
    out.as_object().insert_or_assign("horizontal", segments->horizontal);
    out.as_object().insert_or_assign("vertical", segments->vertical);
    json::Value list = json::Value::array();
    for (const PageLineSegment& s : segments->segments) list.as_array().push_back(segment_json(s));
    out.as_object().insert_or_assign("segments", std::move(list));
    print(out);
  } else if (command == "tables") {
    const PageGeometrySource source = page_geometry_of(*document);
    PageTablesOutcome outcome = find_page_ruled_tables(source, index);
    if (outcome.skipped_limit) {
      log_app_info("pdf_ruled_tables_page_skipped",
                   "page=" + std::to_string(page) + " limit=" + std::string(*outcome.skipped_limit));
    }
    json::Value list = json::Value::array();
    for (const RuledTable& table : outcome.tables) {
      json::Value rows = json::Value::array();
      for (const auto& row : table.rows) {
        json::Value cells = json::Value::array();
        for (const std::string& cell : row) cells.as_array().push_back(json::Value(cell));
        rows.as_array().push_back(std::move(cells));
      }
      json::Value entry = json::Value::object();
      entry.as_object().insert_or_assign("rows", std::move(rows));
      entry.as_object().insert_or_assign("box", box_json(table.box));
      list.as_array().push_back(std::move(entry));
    }
    print(list);
  } else {
    auto text = document->page_text(index);
    if (!text) {
      std::cerr << text.error().text << '\n';
      return 1;
    }
    const TextLayerAssessment assessment = assess_text_layer_reliability(text->text);
    json::Value reasons = json::Value::array();
    for (const std::string& reason : assessment.reasons) reasons.as_array().push_back(json::Value(reason));
    json::Value out = json::Value::object();
    out.as_object().insert_or_assign("reasons", std::move(reasons));
    out.as_object().insert_or_assign("unreliable", assessment.unreliable);
    out.as_object().insert_or_assign("substantial", assessment.substantial);
    out.as_object().insert_or_assign("needsOcr", page_text_needs_ocr(text->text, assessment));
    print(out);
  }
  return 0;
}

// The work of the primitives benchmark: {"pages":P,"fragments":F,"segments":S,"tables":T}.
int primitives_command(const std::string& path) {
  auto document = open_or_report(path);
  if (!document) return document.error();
  std::uint64_t fragments = 0;
  std::uint64_t segments = 0;
  std::uint64_t tables = 0;
  for (std::uint32_t page = 0; page < document->page_count(); ++page) {
    auto page_segments = document->page_segments(page);
    auto page_text = document->page_text(page);
    if (!page_segments || !page_text) continue;
    fragments += page_text->fragments.size();
    segments += page_segments->segments.size();
    if (auto found = find_ruled_tables_within(page_segments->segments, page_text->fragments, RuledTableLimits{})) {
      tables += found->size();
    }
  }
  json::Value out = json::Value::object();
  out.as_object().insert_or_assign("pages", document->page_count());
  out.as_object().insert_or_assign("fragments", fragments);
  out.as_object().insert_or_assign("segments", segments);
  out.as_object().insert_or_assign("tables", tables);
  print(out);
  return 0;
}

int ocr_tsv_command(const std::string& path) {
  std::string input;
  if (path == "-") {
    input.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "The file could not be read: " << path << '\n';
      return 1;
    }
    input.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const OcrLine& line : parse_tesseract_tsv_lines(input)) {
    json::Value out = json::Value::object();
    auto& o = out.as_object();
    o.insert_or_assign("text", line.text);
    if (line.bounds) {
      json::Value bounds = json::Value::object();
      bounds.as_object().insert_or_assign("left", line.bounds->left);
      bounds.as_object().insert_or_assign("top", line.bounds->top);
      bounds.as_object().insert_or_assign("right", line.bounds->right);
      bounds.as_object().insert_or_assign("bottom", line.bounds->bottom);
      o.insert_or_assign("bounds", std::move(bounds));
    } else {
      o.insert_or_assign("bounds", json::Value());
    }
    o.insert_or_assign("group", line.group);
    o.insert_or_assign("confidence", line.confidence ? json::Value(*line.confidence) : json::Value());
    print(out);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return usage();
  const std::string& command = args[0];
  const std::string& target = args[1];
  if (command == "fixtures") {
    const std::string failure = pdf::testing::write_fixtures(target, pdf::testing::kSamplePdf);
    if (!failure.empty()) {
      std::cerr << failure << '\n';
      return 1;
    }
    return 0;
  }
  if (command == "ocr-tsv") return ocr_tsv_command(target);
  if (command == "render" || command == "page-text" || command == "notation") {
    return renderer_command(command, target, args);
  }
  EventsToStandardError events;
  if (command == "pages") return pages_command(target);
  if (command == "primitives") return primitives_command(target);
  if (command == "text") return text_command(target, page_option(args));
  if (command == "fragments" || command == "segments" || command == "tables" || command == "reliability") {
    const auto page = page_option(args);
    if (!page) return usage();
    return page_command(command, target, *page);
  }
  return usage();
}
