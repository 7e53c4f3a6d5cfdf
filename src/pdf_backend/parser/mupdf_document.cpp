// The one file that calls MuPDF. MuPDF reports failures with setjmp/longjmp (fz_try, fz_catch):
// no object with a non-trivial destructor lives inside an fz_try block, no C++ exception crosses
// a MuPDF frame, and every callback MuPDF calls is noexcept and records a failure in a flag
// instead of throwing. State that fz_try blocks change lives behind pointers, so a longjmp never
// leaves a local in an indeterminate state.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/utf8.h"
#include "logging/diagnostic_event.h"
#include "pdf_backend/parser/pdf_parser.h"
#include "task_cancellation/cancellation_scope.h"

#if FZ_VERSION_MAJOR != 1 || FZ_VERSION_MINOR != 21
#error "The PDF parser layer is written for MuPDF 1.21; check what a different release extracts and raise the layer's version."
#endif

namespace tamrel::pdf {
namespace {

// Room MuPDF's object store may use inside the allocation cap (fonts, decoded streams).
constexpr std::size_t kStoreBytes = 8u << 20;
// Parser messages logged per document before the rest are only counted.
constexpr std::uint32_t kLoggedMessagesPerDocument = 16;
constexpr std::size_t kLoggedMessageCharacters = 300;

// Segment rules of the ruled-table rebuild.
constexpr double kMinimumSegmentLength = 1.0;
constexpr double kStraightTolerance = 0.1;
constexpr double kClosingTolerance = 0.01;

// Counting allocator: each block carries its size in a 16-byte header so that frees and
// reallocations can be accounted. An allocation that would pass the cap fails, which MuPDF
// reports as its out-of-memory error.
struct AllocationBudget {
  std::size_t limit = 0;
  std::size_t used = 0;
};

constexpr std::size_t kHeaderBytes = 16;

void* budget_malloc(void* user, std::size_t size) noexcept {
  auto* budget = static_cast<AllocationBudget*>(user);
  if (size > budget->limit || budget->used > budget->limit - size) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeaderBytes));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  budget->used += size;
  return block + kHeaderBytes;
}

void budget_free(void* user, void* pointer) noexcept {
  if (pointer == nullptr) return;
  auto* budget = static_cast<AllocationBudget*>(user);
  auto* block = static_cast<unsigned char*>(pointer) - kHeaderBytes;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  budget->used -= size;
  std::free(block);
}

void* budget_realloc(void* user, void* pointer, std::size_t size) noexcept {
  if (pointer == nullptr) return budget_malloc(user, size);
  if (size == 0) {
    budget_free(user, pointer);
    return nullptr;
  }
  auto* budget = static_cast<AllocationBudget*>(user);
  auto* block = static_cast<unsigned char*>(pointer) - kHeaderBytes;
  std::size_t old_size = 0;
  std::memcpy(&old_size, block, sizeof old_size);
  const std::size_t others = budget->used - old_size;
  if (size > budget->limit || others > budget->limit - size) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeaderBytes));
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  budget->used = others + size;
  return grown + kHeaderBytes;
}

// Parser warnings and errors, bounded per document and written to the diagnostics log only.
struct MessageLog {
  std::uint32_t logged = 0;
  std::uint64_t suppressed = 0;
};

void log_parser_message(void* user, const char* message) noexcept {
  auto* log = static_cast<MessageLog*>(user);
  if (log->logged >= kLoggedMessagesPerDocument) {
    ++log->suppressed;
    return;
  }
  ++log->logged;
  try {
    std::string text;
    utf8::append_lossy(text, utf8::prefix_scalars(message == nullptr ? "" : message, kLoggedMessageCharacters));
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    emit_diagnostic_event(DiagnosticLevel::debug, "app", "pdf_parser_message", "detail=" + text, json::Value());
  } catch (...) {
    // Logging is best effort; a failure here must not cross the parser's frames.
  }
}

SegmentOrientation orientation_of(double x1, double y1, double x2, double y2) {
  if (std::fabs(y1 - y2) < kStraightTolerance) return SegmentOrientation::horizontal;
  if (std::fabs(x1 - x2) < kStraightTolerance) return SegmentOrientation::vertical;
  return SegmentOrientation::diagonal;
}

// The content-stream processor that collects line segments. Only the operators that build,
// transform and stroke paths have callbacks; form XObjects, text, images and curves add nothing.
struct SegmentProcessor {
  pdf_processor super;  // first member: MuPDF hands this pointer to every callback
  PageSegments* out;
  std::size_t limit;
  bool failed;
  std::vector<fz_matrix>* saved;
  fz_matrix ctm;
  float line_width;
  // The path under construction, in page space; only m/l/h segments wait for a stroke.
  std::vector<PageLineSegment>* pending;
  fz_point start;
  fz_point current;
  bool has_current;
};

void report(SegmentProcessor* p, std::vector<PageLineSegment>& into, fz_point a, fz_point b) noexcept {
  const double length = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
  if (!(length >= kMinimumSegmentLength)) return;
  const SegmentOrientation orientation = orientation_of(a.x, a.y, b.x, b.y);
  if (orientation == SegmentOrientation::diagonal) return;
  try {
    into.push_back(PageLineSegment{a.x, a.y, b.x, b.y, p->line_width, orientation});
  } catch (...) {
    p->failed = true;
  }
}

void publish(SegmentProcessor* p, const PageLineSegment& segment) noexcept {
  if (p->out->segments.size() >= p->limit) {
    p->out->over_limit = true;
    return;
  }
  try {
    p->out->segments.push_back(segment);
  } catch (...) {
    p->failed = true;
    return;
  }
  if (segment.orientation == SegmentOrientation::horizontal) ++p->out->horizontal;
  else ++p->out->vertical;
}

SegmentProcessor* as_segments(pdf_processor* proc) { return reinterpret_cast<SegmentProcessor*>(proc); }

void op_q(fz_context*, pdf_processor* proc) noexcept {
  auto* p = as_segments(proc);
  try {
    p->saved->push_back(p->ctm);
  } catch (...) {
    p->failed = true;
  }
}

void op_Q(fz_context*, pdf_processor* proc) noexcept {
  auto* p = as_segments(proc);
  if (!p->saved->empty()) {
    p->ctm = p->saved->back();
    p->saved->pop_back();
  }
}

void op_cm(fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f) noexcept {
  auto* p = as_segments(proc);
  p->ctm = fz_concat(fz_make_matrix(a, b, c, d, e, f), p->ctm);
}

void op_w(fz_context*, pdf_processor* proc, float width) noexcept { as_segments(proc)->line_width = width; }

void op_m(fz_context*, pdf_processor* proc, float x, float y) noexcept {
  auto* p = as_segments(proc);
  p->start = p->current = fz_transform_point_xy(x, y, p->ctm);
  p->has_current = true;
}

void op_l(fz_context*, pdf_processor* proc, float x, float y) noexcept {
  auto* p = as_segments(proc);
  const fz_point to = fz_transform_point_xy(x, y, p->ctm);
  if (p->has_current) report(p, *p->pending, p->current, to);
  else p->start = to;
  p->current = to;
  p->has_current = true;
}

void move_without_segment(pdf_processor* proc, float x, float y) {
  auto* p = as_segments(proc);
  const fz_point to = fz_transform_point_xy(x, y, p->ctm);
  if (!p->has_current) p->start = to;
  p->current = to;
  p->has_current = true;
}

void op_c(fz_context*, pdf_processor* proc, float, float, float, float, float x3, float y3) noexcept {
  move_without_segment(proc, x3, y3);
}
void op_v(fz_context*, pdf_processor* proc, float, float, float x3, float y3) noexcept {
  move_without_segment(proc, x3, y3);
}
void op_y(fz_context*, pdf_processor* proc, float, float, float x3, float y3) noexcept {
  move_without_segment(proc, x3, y3);
}

void op_h(fz_context*, pdf_processor* proc) noexcept {
  auto* p = as_segments(proc);
  if (!p->has_current) return;
  if (std::fabs(p->current.x - p->start.x) > kClosingTolerance ||
      std::fabs(p->current.y - p->start.y) > kClosingTolerance) {
    report(p, *p->pending, p->current, p->start);
  }
  p->current = p->start;
}

void op_re(fz_context*, pdf_processor* proc, float x, float y, float w, float h) noexcept {
  auto* p = as_segments(proc);
  const fz_point corners[4] = {fz_transform_point_xy(x, y, p->ctm), fz_transform_point_xy(x + w, y, p->ctm),
                               fz_transform_point_xy(x + w, y + h, p->ctm), fz_transform_point_xy(x, y + h, p->ctm)};
  std::vector<PageLineSegment> edges;
  for (int i = 0; i < 4; ++i) report(p, edges, corners[i], corners[(i + 1) % 4]);
  for (const PageLineSegment& edge : edges) publish(p, edge);
  p->start = p->current = corners[0];
  p->has_current = true;
}

void end_path(pdf_processor* proc, bool stroked) noexcept {
  auto* p = as_segments(proc);
  if (stroked) {
    for (const PageLineSegment& segment : *p->pending) publish(p, segment);
  }
  p->pending->clear();
  p->has_current = false;
}

void op_stroke(fz_context*, pdf_processor* proc) noexcept { end_path(proc, true); }
void op_close_stroke(fz_context* ctx, pdf_processor* proc) noexcept {
  op_h(ctx, proc);
  end_path(proc, true);
}
// Fills, fill-and-stroke operators and clips ended by n: the m/l/h segments count only for the
// plain stroke operators.
void op_no_stroke(fz_context*, pdf_processor* proc) noexcept { end_path(proc, false); }

// The document's parser state: the context with its allocation budget, the document, and the
// cookie that cancellation aborts.
struct ParserState {
  AllocationBudget budget;
  MessageLog messages;
  fz_alloc_context allocator{};
  fz_context* context = nullptr;
  pdf_document* document = nullptr;
  std::uint32_t page_count = 0;
  fz_cookie cookie{};
  std::atomic<bool> cancelled{false};
};

std::string caught_text(fz_context* ctx) {
  const char* message = fz_caught_message(ctx);
  std::string text;
  utf8::append_lossy(text, message == nullptr ? std::string_view("unknown PDF parser error") : message);
  return text;
}

}  // namespace

class PdfDocument::Impl {
 public:
  ParserState state;
  CancellationCallback cancellation;

  ~Impl() {
    if (state.context != nullptr) {
      pdf_drop_document(state.context, state.document);
      if (state.messages.suppressed > 0) {
        emit_diagnostic_event(DiagnosticLevel::debug, "app", "pdf_parser_messages_suppressed",
                              "count=" + std::to_string(state.messages.suppressed), json::Value());
      }
      fz_drop_context(state.context);
    }
  }

  bool begin_page_call() {
    state.cookie = fz_cookie{};
    state.cookie.abort = state.cancelled.load() ? 1 : 0;
    return state.cookie.abort == 0;
  }
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::uint32_t PdfDocument::page_count() const { return impl_->state.page_count; }

void PdfDocument::bind_cancellation(const CancellationScope& scope) {
  ParserState* state = &impl_->state;
  impl_->cancellation = scope.on_cancel([state] {
    state->cancelled.store(true);
    // MuPDF polls this field while it interprets a page.
    reinterpret_cast<volatile int&>(state->cookie.abort) = 1;
  });
}

namespace {

struct OpenOutcome {
  int needs_password = 0;
  int repaired = 0;
  int pages = 0;
  int failed = 0;
};

void open_in(ParserState* s, const char* path, OpenOutcome* outcome) {
  fz_context* ctx = s->context;
  fz_try(ctx) {
    s->document = pdf_open_document(ctx, path);
    outcome->needs_password = pdf_needs_password(ctx, s->document);
    if (!outcome->needs_password) {
      outcome->pages = pdf_count_pages(ctx, s->document);
      outcome->repaired = pdf_was_repaired(ctx, s->document);
    }
  }
  fz_catch(ctx) { outcome->failed = 1; }
}

}  // namespace

std::expected<PdfDocument, PdfParserFailure> PdfParser::open(const std::filesystem::path& path) const {
  auto impl = std::make_unique<PdfDocument::Impl>();
  ParserState* s = &impl->state;
  s->budget.limit = limits_.memory_limit_bytes;
  s->allocator = fz_alloc_context{&s->budget, budget_malloc, budget_realloc, budget_free};
  s->context = fz_new_context(&s->allocator, nullptr, std::min(kStoreBytes, limits_.memory_limit_bytes / 4));
  if (s->context == nullptr) return std::unexpected(PdfParserFailure{"The PDF parser could not be started."});
  fz_set_warning_callback(s->context, log_parser_message, &s->messages);
  fz_set_error_callback(s->context, log_parser_message, &s->messages);
  fz_disable_icc(s->context);

  const std::string native_path = path.string();
  OpenOutcome outcome;
  open_in(s, native_path.c_str(), &outcome);
  if (outcome.failed) return std::unexpected(PdfParserFailure{caught_text(s->context)});
  if (outcome.needs_password) return std::unexpected(PdfParserFailure{std::string(kPdfNeedsPasswordText)});
  if (outcome.repaired && outcome.pages <= 0) return std::unexpected(PdfParserFailure{std::string(kPdfDamagedText)});
  s->page_count = outcome.pages > 0 ? static_cast<std::uint32_t>(outcome.pages) : 0;
  return PdfDocument(std::move(impl));
}

namespace {

struct SegmentRun {
  SegmentProcessor* processor = nullptr;
  pdf_page* page = nullptr;
  int failed = 0;
};

void run_segments(ParserState* s, int page_number, SegmentRun* run) {
  fz_context* ctx = s->context;
  fz_try(ctx) {
    run->page = pdf_load_page(ctx, s->document, page_number);
    pdf_obj* resources = pdf_page_resources(ctx, run->page);
    pdf_obj* contents = pdf_page_contents(ctx, run->page);
    pdf_process_contents(ctx, &run->processor->super, s->document, resources, contents, &s->cookie);
    pdf_close_processor(ctx, &run->processor->super);
  }
  fz_always(ctx) {
    fz_drop_page(ctx, reinterpret_cast<fz_page*>(run->page));
    run->page = nullptr;
  }
  fz_catch(ctx) { run->failed = 1; }
}

void drop_processor(fz_context* ctx, pdf_processor* proc) { pdf_drop_processor(ctx, proc); }

void new_segment_processor(ParserState* s, SegmentProcessor** out) {
  fz_context* ctx = s->context;
  *out = nullptr;
  fz_try(ctx) { *out = static_cast<SegmentProcessor*>(pdf_new_processor(ctx, sizeof(SegmentProcessor))); }
  fz_catch(ctx) { *out = nullptr; }
}

}  // namespace

std::expected<PageSegments, PdfParserFailure> PdfDocument::page_segments(std::uint32_t page_index,
                                                                          std::size_t limit) {
  ParserState* s = &impl_->state;
  if (page_index >= s->page_count) return std::unexpected(PdfParserFailure{"PDF page index is out of range."});
  if (!impl_->begin_page_call()) return std::unexpected(PdfParserFailure{std::string(kPdfCancelledText)});
  PageSegments out;
  std::vector<fz_matrix> saved;
  std::vector<PageLineSegment> pending;
  SegmentProcessor* p = nullptr;
  new_segment_processor(s, &p);
  if (p == nullptr) return std::unexpected(PdfParserFailure{caught_text(s->context)});
  p->out = &out;
  p->limit = limit;
  p->failed = false;
  p->saved = &saved;
  p->ctm = fz_identity;
  p->line_width = 1.0f;
  p->pending = &pending;
  p->has_current = false;
  p->super.op_q = op_q;
  p->super.op_Q = op_Q;
  p->super.op_cm = op_cm;
  p->super.op_w = op_w;
  p->super.op_m = op_m;
  p->super.op_l = op_l;
  p->super.op_c = op_c;
  p->super.op_v = op_v;
  p->super.op_y = op_y;
  p->super.op_h = op_h;
  p->super.op_re = op_re;
  p->super.op_S = op_stroke;
  p->super.op_s = op_close_stroke;
  p->super.op_F = op_no_stroke;
  p->super.op_f = op_no_stroke;
  p->super.op_fstar = op_no_stroke;
  p->super.op_n = op_no_stroke;
  p->super.op_B = op_no_stroke;
  p->super.op_Bstar = op_no_stroke;
  p->super.op_b = op_no_stroke;
  p->super.op_bstar = op_no_stroke;

  SegmentRun run;
  run.processor = p;
  run_segments(s, static_cast<int>(page_index), &run);
  const bool processor_failed = p->failed;
  drop_processor(s->context, &p->super);
  if (s->cookie.abort != 0) return std::unexpected(PdfParserFailure{std::string(kPdfCancelledText)});
  if (run.failed) return std::unexpected(PdfParserFailure{caught_text(s->context)});
  if (processor_failed) return std::unexpected(PdfParserFailure{"The PDF page's drawing could not be read: out of memory."});
  return out;
}

namespace {

struct TextRun {
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  fz_device* device = nullptr;
  fz_rect bounds{};
  fz_matrix page_to_user{};
  int failed = 0;
};

void run_text(ParserState* s, int page_number, const fz_stext_options* options, TextRun* run) {
  fz_context* ctx = s->context;
  fz_try(ctx) {
    pdf_page* page = pdf_load_page(ctx, s->document, page_number);
    run->page = reinterpret_cast<fz_page*>(page);
    run->bounds = fz_bound_page(ctx, run->page);
    fz_rect mediabox;
    fz_matrix ctm;
    pdf_page_transform(ctx, page, &mediabox, &ctm);
    run->page_to_user = fz_invert_matrix(ctm);
    run->text = fz_new_stext_page(ctx, run->bounds);
    run->device = fz_new_stext_device(ctx, run->text, options);
    fz_run_page(ctx, run->page, run->device, fz_identity, &s->cookie);
    fz_close_device(ctx, run->device);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, run->device);
    run->device = nullptr;
    fz_drop_page(ctx, run->page);
    run->page = nullptr;
  }
  fz_catch(ctx) { run->failed = 1; }
}

bool inside(const fz_rect& r, fz_point p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

bool is_space(int c) { return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A); }

// The word-level fragments and the plain text of a structured-text page.
void collect_text(fz_context* ctx, const TextRun& run, PageText& out) {
  struct Word {
    std::string text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double size = 0;
    fz_font* font = nullptr;
    bool open = false;
  } word;
  auto close_word = [&] {
    if (!word.open) return;
    TextFragment fragment;
    fragment.text = std::move(word.text);
    fragment.x = word.x0;
    fragment.y = word.y0;
    fragment.width = word.x1 - word.x0;
    fragment.height = word.y1 - word.y0;
    fragment.font_size = word.size;
    if (word.font != nullptr) {
      const char* name = fz_font_name(ctx, word.font);
      if (name != nullptr && *name != '\0') {
        std::string valid;
        utf8::append_lossy(valid, name);
        fragment.font_name = std::move(valid);
      }
    }
    out.fragments.push_back(std::move(fragment));
    word = Word{};
  };
  bool first_block = true;
  for (fz_stext_block* block = run.text->first_block; block != nullptr; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    std::string block_text;
    for (fz_stext_line* line = block->u.t.first_line; line != nullptr; line = line->next) {
      std::string line_text;
      for (fz_stext_char* ch = line->first_char; ch != nullptr; ch = ch->next) {
        const fz_quad& q = ch->quad;
        const fz_point centre{(q.ll.x + q.lr.x + q.ul.x + q.ur.x) / 4, (q.ll.y + q.lr.y + q.ul.y + q.ur.y) / 4};
        if (!inside(run.bounds, centre)) continue;
        const char32_t code = ch->c < 0 ? U'\uFFFD' : static_cast<char32_t>(ch->c);
        utf8::append_scalar(line_text, code);
        if (is_space(ch->c)) {
          close_word();
          continue;
        }
        if (word.open && (word.font != ch->font || word.size != ch->size)) close_word();
        const fz_point corners[4] = {fz_transform_point(q.ll, run.page_to_user), fz_transform_point(q.lr, run.page_to_user),
                                     fz_transform_point(q.ul, run.page_to_user), fz_transform_point(q.ur, run.page_to_user)};
        for (const fz_point& corner : corners) {
          if (!word.open) {
            word.x0 = word.x1 = corner.x;
            word.y0 = word.y1 = corner.y;
            word.open = true;
            word.font = ch->font;
            word.size = ch->size;
          } else {
            word.x0 = std::min<double>(word.x0, corner.x);
            word.x1 = std::max<double>(word.x1, corner.x);
            word.y0 = std::min<double>(word.y0, corner.y);
            word.y1 = std::max<double>(word.y1, corner.y);
          }
        }
        utf8::append_scalar(word.text, code);
      }
      close_word();
      if (line_text.empty()) continue;
      block_text += line_text;
      block_text += '\n';
    }
    if (block_text.empty()) continue;
    if (!first_block) out.text += '\n';
    out.text += block_text;
    first_block = false;
  }
}

}  // namespace

std::expected<PageText, PdfParserFailure> PdfDocument::page_text(std::uint32_t page_index,
                                                                 const PageTextOptions& options) {
  ParserState* s = &impl_->state;
  if (page_index >= s->page_count) return std::unexpected(PdfParserFailure{"PDF page index is out of range."});
  if (!impl_->begin_page_call()) return std::unexpected(PdfParserFailure{std::string(kPdfCancelledText)});
  fz_stext_options stext_options{};
  if (options.preserve_ligatures) stext_options.flags |= FZ_STEXT_PRESERVE_LIGATURES;
  if (options.preserve_whitespace) stext_options.flags |= FZ_STEXT_PRESERVE_WHITESPACE;
  if (options.dehyphenate) stext_options.flags |= FZ_STEXT_DEHYPHENATE;
  TextRun run;
  run_text(s, static_cast<int>(page_index), &stext_options, &run);
  std::expected<PageText, PdfParserFailure> result;
  if (s->cookie.abort != 0) {
    result = std::unexpected(PdfParserFailure{std::string(kPdfCancelledText)});
  } else if (run.failed) {
    result = std::unexpected(PdfParserFailure{caught_text(s->context)});
  } else {
    try {
      PageText text;
      collect_text(s->context, run, text);
      result = std::move(text);
    } catch (const std::bad_alloc&) {
      result = std::unexpected(PdfParserFailure{"The PDF page's text could not be collected: out of memory."});
    }
  }
  fz_drop_stext_page(s->context, run.text);
  return result;
}

}  // namespace tamrel::pdf
