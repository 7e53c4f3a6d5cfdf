// The URL parser against the JavaScript URL class as reference: every input of the committed
// corpus must give the reference's href, or fail where it fails. Inputs of other schemes need
// only the scheme. Plus the cases the rest of the application leans on, and the form encoding.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/json/text_reader.h"
#include "base/url/url.h"

namespace tamrel {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string href_or_failure(std::string_view input, std::string_view base = {}) {
  std::optional<url::Url> base_url;
  if (!base.empty()) base_url = url::parse(base);
  const auto parsed = url::parse(input, base_url ? &*base_url : nullptr);
  return parsed ? parsed->href() : "failure";
}

TEST(WhatwgUrl, TheCorpusGivesTheReferenceParsersAnswers) {
  if (::access("/usr/bin/node", X_OK) != 0 && std::system("command -v node >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "node is not installed: the reference URL parser is not available";
  }
  const std::string corpus_path = TAMREL_URL_CORPUS;
  const std::string command = "node " + std::string(TAMREL_URL_ORACLE) + " " + corpus_path;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string answer;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) answer.append(chunk, got);
  ASSERT_EQ(::pclose(pipe), 0) << "the reference script failed";

  const auto cases = json::parse(read_file(corpus_path)).value();
  const auto expected = json::parse(answer).value();
  ASSERT_EQ(cases.as_array().size(), expected.as_array().size());
  ASSERT_GE(cases.as_array().size(), 190U);
  for (std::size_t i = 0; i < cases.as_array().size(); ++i) {
    const json::Value& entry = cases.as_array()[i];
    const std::string& input = entry.find("input")->as_string();
    const json::Value* base = entry.find("base");
    std::optional<url::Url> base_url;
    if (base != nullptr) base_url = url::parse(base->as_string());
    const auto parsed = url::parse(input, base_url ? &*base_url : nullptr);
    const json::Value& reference = expected.as_array()[i];
    SCOPED_TRACE("input #" + std::to_string(i) + " [" + input + "]");
    if (reference.find("failure") != nullptr) {
      EXPECT_FALSE(parsed.has_value()) << parsed->href();
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << "the reference gives " << reference.find("href")->as_string();
    const std::string& protocol = reference.find("protocol")->as_string();
    if (protocol != "http:" && protocol != "https:") {
      EXPECT_TRUE(parsed->scheme_only);
      EXPECT_EQ(parsed->scheme + ":", protocol);
      continue;
    }
    EXPECT_EQ(parsed->href(), reference.find("href")->as_string());
  }
}

TEST(WhatwgUrl, PartsTheApplicationReads) {
  const url::Url u = url::parse("HTTP://ExAmPlE.COM:80/a/../b?").value();
  EXPECT_EQ(u.scheme, "http");
  EXPECT_EQ(url::serialize_host(*u.host), "example.com");
  EXPECT_FALSE(u.port.has_value());
  EXPECT_EQ(u.pathname(), "/b");
  ASSERT_TRUE(u.query.has_value());
  EXPECT_EQ(*u.query, "");
  EXPECT_FALSE(u.fragment.has_value());

  const url::Url v6 = url::parse("http://[::1]:8080/v1").value();
  EXPECT_EQ(v6.host->kind, url::HostKind::ipv6);
  EXPECT_EQ(url::serialize_host(*v6.host), "[::1]");
  EXPECT_EQ(v6.port, 8080);

  EXPECT_EQ(url::parse("http://0x7f.1/")->host->ipv4, 0x7F000001U);
  EXPECT_TRUE(url::parse("ftp://h/")->scheme_only);
  EXPECT_EQ(href_or_failure("../props", "http://h:8080/v1/"), "http://h:8080/props");
  EXPECT_EQ(href_or_failure("v1/models", "https://h/api/"), "https://h/api/v1/models");
  EXPECT_EQ(href_or_failure("v1/models"), "failure");
}

TEST(WhatwgUrl, FormEncodingBothWays) {
  EXPECT_EQ(url::form_urlencode_component("http://localhost:5/openrouter-callback"),
            "http%3A%2F%2Flocalhost%3A5%2Fopenrouter-callback");
  EXPECT_EQ(url::form_urlencode_component("a b"), "a+b");
  EXPECT_EQ(url::form_urlencode_component("*-._"), "*-._");
  EXPECT_EQ(url::form_urlencode_component("~!'()é"), "%7E%21%27%28%29%C3%A9");
  EXPECT_EQ(url::form_urlencode({{"limit", "1000"}, {"model", "a/b c"}}), "limit=1000&model=a%2Fb+c");

  const auto pairs = url::form_urldecode("limit=1000&&model=a%2Fb+c&flag&bad=%FF&=v");
  ASSERT_EQ(pairs.size(), 5U);
  EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"limit", "1000"}));
  EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"model", "a/b c"}));
  EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"flag", ""}));
  EXPECT_EQ(pairs[3].second, "\xEF\xBF\xBD");
  EXPECT_EQ(pairs[4], (std::pair<std::string, std::string>{"", "v"}));
}

}  // namespace
}  // namespace tamrel
