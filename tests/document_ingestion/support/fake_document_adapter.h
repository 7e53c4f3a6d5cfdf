// A document adapter that answers a fixed descriptor for a set of formats and records nothing;
// its ingest is never expected to run in these tests.
#pragma once

#include <functional>
#include <utility>

#include "document_ingestion/support/document_adapter.h"

namespace tamrel::document_ingestion::testing {

class FakeDocumentAdapter final : public DocumentAdapter {
 public:
  FakeDocumentAdapter(std::function<bool(DocumentFormat)> serves, DocumentAdapterDescriptor descriptor,
                      CommandError refusal)
      : serves_(std::move(serves)), descriptor_(std::move(descriptor)), refusal_(std::move(refusal)) {}

  bool supports_format(DocumentFormat format) const override { return serves_(format); }
  Result<DocumentAdapterDescriptor> describe_adapter(DocumentFormat format) const override {
    if (!serves_(format)) return std::unexpected(refusal_);
    return descriptor_;
  }
  Result<bool> source_matches_format(DocumentFormat format, const std::filesystem::path&) const override {
    return serves_(format);
  }
  Result<AdapterOutput> ingest(const AdapterRequest&, AdapterProgressSink&) const override {
    return std::unexpected(CommandError("fake_adapter", "The fake adapter does not ingest."));
  }

 private:
  std::function<bool(DocumentFormat)> serves_;
  DocumentAdapterDescriptor descriptor_;
  CommandError refusal_;
};

}  // namespace tamrel::document_ingestion::testing
