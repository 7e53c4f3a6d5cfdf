#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "morvane/core/xml/xml_pull_reader.h"
#include "morvane/core/xml/xml_tree.h"
#include "test_support.h"

namespace morvane::xml {
namespace {

// Every event as "KIND:name:text", up to the end of input or the first error ("ERR:text").
std::vector<std::string> pull_all(std::string_view source) {
  XmlPullReader reader(source);
  std::vector<std::string> out;
  while (true) {
    auto event = reader.next();
    if (!event) {
      out.push_back("ERR:" + event.error().text());
      return out;
    }
    static constexpr const char* kNames[] = {"start", "end", "empty", "text", "ref", "cdata",
                                             "comment", "decl", "pi", "doctype", "eof"};
    out.push_back(fmt::format("{}:{}:{}", kNames[static_cast<int>(event->kind)], event->name,
                              event->text));
    if (event->kind == XmlEventKind::EndOfInput) return out;
  }
}

TEST(MorvaneXml, PullReaderReportsEveryPieceAsItsOwnEvent) {
  EXPECT_EQ(pull_all("<a><b/>x&amp;y<![CDATA[z]]>&nbsp;&bogus;</a>"),
            (std::vector<std::string>{"start:a:", "empty:b:", "text::x", "ref:amp:", "text::y",
                                      "cdata::z", "ref:nbsp:", "ref:bogus:", "end:a:", "eof::"}));
  EXPECT_EQ(pull_all("<?xml version=\"1.0\"?><!-- c --><?pi data?><r>  a\r\n</r>\n"),
            (std::vector<std::string>{"decl:xml:version=\"1.0\"", "comment:: c ", "pi:pi:data",
                                      "start:r:", "text::  a\r\n", "end:r:", "text::\n", "eof::"}));
  // The internal subset is skipped whole: nothing in it is read or expanded.
  EXPECT_EQ(pull_all("<!DOCTYPE l [<!ENTITY a \"x>\"><!ENTITY b \"&a;&a;\">]><l>&b;</l>"),
            (std::vector<std::string>{
                "doctype:: l [<!ENTITY a \"x>\"><!ENTITY b \"&a;&a;\">]", "start:l:", "ref:b:",
                "end:l:", "eof::"}));
}

TEST(MorvaneXml, NamesMayHoldNonAsciiLetters) {
  EXPECT_EQ(pull_all("<\xC3\xA9t\xC3\xA9 \xC3\xA0='1'/>"),
            (std::vector<std::string>{"empty:\xC3\xA9t\xC3\xA9:", "eof::"}));
}

TEST(MorvaneXml, PullReaderKeepsRawAttributes) {
  XmlPullReader reader("<p:a x='1 &amp; 2' p:y=\"&#x41;\"/>");
  const auto event = reader.next();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->kind, XmlEventKind::EmptyTag);
  EXPECT_EQ(event->name, "p:a");
  ASSERT_EQ(reader.attributes().size(), 2u);
  EXPECT_EQ(reader.attributes()[0].name, "x");
  EXPECT_EQ(reader.attributes()[0].value, "1 &amp; 2");
  EXPECT_EQ(reader.attributes()[1].name, "p:y");
  EXPECT_EQ(reader.attributes()[1].value, "&#x41;");
}

TEST(MorvaneXml, FailureTextsNameTheFaultAndItsPosition) {
  struct Case {
    std::string_view source;
    std::string_view text;
  };
  const Case cases[] = {
      {"<a></b>", "mismatched end tag: expected </a>, found </b> at line 1 column 4"},
      {"<a>", "unexpected end of input at line 1 column 4"},
      {"", "unexpected end of input at line 1 column 1"},
      {"<a>\n  </a></b>", "unexpected end tag </b> at line 2 column 7"},
      {"<a>&#0;</a>", "invalid character reference at line 1 column 4"},
      {"<a>&#x110000;</a>", "invalid character reference at line 1 column 4"},
      {"<a>& b</a>", "invalid entity reference at line 1 column 4"},
      {"<a x='1' x='2'/>", "duplicate attribute `x` at line 1 column 10"},
      {"<a x='1'y='2'/>", "whitespace is required between attributes at line 1 column 9"},
      {"<a x=1/>", "attribute value must be quoted at line 1 column 6"},
      {"<a x='<'/>", "'<' is not allowed in an attribute value at line 1 column 7"},
      {"<a/><b/>", "extra content after the root element at line 1 column 5"},
      {"x<a/>", "text before the root element at line 1 column 1"},
      {"<a>]]></a>", "']]>' is not allowed in character data at line 1 column 4"},
      {"<a><!-- a -- b --></a>", "'--' is not allowed in a comment at line 1 column 11"},
      {"<!DOCTYPE a><!DOCTYPE a><a/>", "a second document type declaration at line 1 column 13"},
      {"<a/><?xml version='1.0'?>",
       "XML declaration allowed only at the start of the document at line 1 column 5"},
      // Columns count characters, not bytes.
      {"<a>\xC3\xA9\xC3\xA9</b>", "mismatched end tag: expected </a>, found </b> at line 1 column 6"},
      {"<a>\x01</a>", "invalid character at line 1 column 4"},
      {"<a\xC3>", "invalid element name at line 1 column 2"},
      {"<a>\xFF</a>", "invalid character at line 1 column 4"},
  };
  for (const auto& c : cases) {
    const auto events = pull_all(c.source);
    EXPECT_EQ(events.back(), "ERR:" + std::string(c.text)) << c.source;
  }
}

TEST(MorvaneXml, ReaderMovesOnAfterAnErrorSoASkippingLoopEnds) {
  const std::string_view inputs[] = {"<a></b></c><d", "<a x='1' x='2'><<<&&&</a>", "<", "]]>",
                                     "<a>&#xZZ;<![CDATA[", "</x></y></z>"};
  for (const auto input : inputs) {
    XmlPullReader reader(input);
    int steps = 0;
    while (steps < 1000) {
      ++steps;
      const auto event = reader.next();
      if (event && event->kind == XmlEventKind::EndOfInput) break;
    }
    EXPECT_LT(steps, 1000) << input;
  }
}

TEST(MorvaneXml, TreeResolvesScopedNamespacesAndMergesText) {
  const std::string source =
      "<r xmlns='urn:d' xmlns:p='urn:p'><p:a p:x='1' y='&lt;&#65;&nbsp;&bogus;'>"
      "one&amp;<![CDATA[<two>]]>&bogus;\r\nthree<!--c-->four</p:a>"
      "<b xmlns='' xmlns:p='urn:q'><p:c/></b></r>";
  const auto document = parse_xml_tree(source);
  ASSERT_TRUE(document) << document.error().text();
  const auto& nodes = document->nodes();
  const XmlNode& root = nodes[document->root()];
  EXPECT_EQ(root.namespace_uri, "urn:d");
  const std::uint32_t a = root.first_child;
  EXPECT_TRUE(document->is_element(a, "urn:p", "a"));
  EXPECT_EQ(nodes[a].qualified_name, "p:a");
  ASSERT_NE(document->attribute(a, "urn:p", "x"), nullptr);
  EXPECT_EQ(document->attribute(a, "urn:p", "x")->value, "1");
  // Unprefixed attributes have no namespace; the qualified-name fallback finds them.
  EXPECT_EQ(document->attribute(a, "urn:d", "y"), nullptr);
  EXPECT_EQ(document->attribute(a, "urn:d", "y", "y")->value, "<A\xC2\xA0");
  // Text, references and CDATA merge into one node up to the comment; line ends fold to "\n".
  ASSERT_EQ(*document->first_child_text(a), "one&<two>\nthree");
  const std::uint32_t comment = nodes[nodes[a].first_child].next_sibling;
  EXPECT_EQ(nodes[comment].kind, XmlNodeKind::Comment);
  EXPECT_EQ(nodes[nodes[comment].next_sibling].text, "four");
  // Declarations are scoped: inside b the default namespace is gone and p is rebound.
  const std::uint32_t b = nodes[a].next_sibling;
  EXPECT_TRUE(document->is_element(b, "", "b"));
  EXPECT_TRUE(document->is_element(nodes[b].first_child, "urn:q", "c"));
  EXPECT_EQ(document->element_count(), 4u);
  EXPECT_EQ(document->max_depth(), 3u);
}

TEST(MorvaneXml, ByteRangesSliceBackToTheSource) {
  const std::string source =
      "<?xml version='1.0'?>\n<r a='1'>\n  <x>t&amp;u<![CDATA[v]]></x><!--c--><?p q?><y/></r>\n";
  const auto document = parse_xml_tree(source);
  ASSERT_TRUE(document);
  std::vector<std::string> slices;
  for (const auto& node : document->nodes()) {
    slices.push_back(source.substr(node.begin, node.end - node.begin));
  }
  EXPECT_EQ(slices, (std::vector<std::string>{
                        "<r a='1'>\n  <x>t&amp;u<![CDATA[v]]></x><!--c--><?p q?><y/></r>",
                        "\n  ", "<x>t&amp;u<![CDATA[v]]></x>", "t&amp;u<![CDATA[v]]>",
                        "<!--c-->", "<?p q?>", "<y/>"}));
  // A subtree is the contiguous index range up to subtree_end.
  EXPECT_EQ(document->nodes()[0].subtree_end, document->nodes().size());
  EXPECT_EQ(document->nodes()[2].subtree_end, 4u);
}

TEST(MorvaneXml, TreeLimitsAndRefusals) {
  const auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
  };
  const auto at_limit = parse_xml_tree(nested(1024));
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->max_depth(), 1024u);
  const auto over = parse_xml_tree(nested(1025));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text(), "element nesting deeper than 1024 at line 1 column 3073");
  // A caller's own limit; 100,000 levels are refused before any walk could run.
  EXPECT_EQ(parse_xml_tree(nested(4), {.max_depth = 3}).error().message,
            "element nesting deeper than 3");
  EXPECT_FALSE(parse_xml_tree(nested(100000)));
  EXPECT_TRUE(parse_xml_tree(nested(5000), {.max_depth = 100000}));

  const std::string lol =
      "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><l>&b;</l>";
  EXPECT_EQ(parse_xml_tree(lol).error().text(),
            "document type declaration is not allowed at line 1 column 22");
  const auto allowed = parse_xml_tree(lol, {.allow_doctype = true});
  ASSERT_TRUE(allowed);
  // The undeclared reference stays unexpanded: it reads as empty.
  EXPECT_EQ(allowed->first_child_text(allowed->root()), "");
  EXPECT_EQ(parse_xml_tree("<p:a/>").error().text(),
            "unbound namespace prefix `p` at line 1 column 1");
  EXPECT_EQ(parse_xml_tree("<a p:x='1'/>").error().message, "unbound namespace prefix `p`");
}

TEST(MorvaneXml, EntityResolution) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"lt", "<"},   {"gt", ">"},       {"amp", "&"},         {"apos", "'"},
      {"quot", "\""}, {"nbsp", "\xC2\xA0"}, {"bogus", ""},     {"#65", "A"},
      {"#x1F600", "\xF0\x9F\x98\x80"},   {"#xD800", ""},      {"#0", ""},
      {"#x110000", ""}, {"#", ""},       {"#x", ""},          {"#12a", ""},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(resolve_xml_entity(name), text) << name;
}

TEST(MorvaneXml, StripDoctype) {
  struct Case {
    std::string_view input;
    std::string_view output;
    bool borrowed;
  };
  const Case cases[] = {
      {"<a/>", "<a/>", true},
      {"<!doctype a><a/>", "<!doctype a><a/>", true},
      {"<!DOCTYPE a>", "", false},
      {"<?xml version='1.0'?>\n<!DOCTYPE m SYSTEM \"x\">\n<m/>", "<?xml version='1.0'?>\n\n<m/>",
       false},
      {"<!DOCTYPE a [<!ENTITY x \">\">]><a/>", "<a/>", false},
      {"<!DOCTYPE a [[]>]><a/>", "<a/>", false},
      {"<!DOCTYPE a ]]>[x]><a/>", "[x]><a/>", false},
      {"<!DOCTYPE a ] [ ] ><a/>", "<a/>", false},
      {"<!DOCTYPE a [<!ENTITY x 'y'>", "<!DOCTYPE a [<!ENTITY x 'y'>", true},
      {"<a/><!DOCTYPE", "<a/><!DOCTYPE", true},
      {"<!DOCTYPE a><!DOCTYPE b><a/>", "<!DOCTYPE b><a/>", false},
      {"\xC3\xA9<!DOCTYPE \xE2\x82\xAC>\xC3\xA9", "\xC3\xA9\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    const auto stripped = strip_xml_doctype(c.input);
    EXPECT_EQ(stripped.text(), c.output) << c.input;
    EXPECT_EQ(stripped.is_borrowed(), c.borrowed) << c.input;
    if (stripped.is_borrowed()) {
      EXPECT_EQ(stripped.text().data(), c.input.data());
    }
  }
}

// The pull reader and xmllint agree on which documents are well-formed, over a corpus of small
// documents mutated at random (without document type declarations or undeclared references,
// which this reader accepts by design).
TEST(MorvaneXml, PullReaderAgreesWithXmllint) {
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
  const std::vector<std::string> seeds = {
      "<a><b x=\"1\" y='2'>t&amp;u</b><c/></a>",
      "<r>\n <p>one &lt; two</p>\n <q z=\"&quot;\"><![CDATA[x]]></q><!-- c --></r>",
      "<w:document><w:body><w:p><w:r><w:t>Hi</w:t></w:r></w:p></w:body></w:document>",
      "<a>&#65;&#x42;<b>t</b>tail</a>",
      "<?pi data?><a/><!-- after -->",
  };
  const std::string alphabet = "<>/&;=\"' !-[]ab#x?";
  std::mt19937 random(20240601);
  testing::TempFolder folder;
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    std::string doc = seeds[i % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % (doc.size() + 1);
      switch (random() % 3) {
        case 0:
          if (at < doc.size()) doc.erase(at, 1);
          break;
        case 1:
          doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at), alphabet[random() % alphabet.size()]);
          break;
        default:
          if (at < doc.size()) doc[at] = alphabet[random() % alphabet.size()];
      }
    }
    if (doc.find("DOCTYPE") != std::string::npos) continue;
    // Only the five predefined names and character references.
    bool undeclared = false;
    for (std::size_t p = doc.find('&'); p != std::string::npos; p = doc.find('&', p + 1)) {
      const std::size_t semicolon = doc.find(';', p);
      if (semicolon == std::string::npos) continue;
      const std::string name = doc.substr(p + 1, semicolon - p - 1);
      const bool known = name == "amp" || name == "lt" || name == "gt" || name == "quot" ||
                         name == "apos" || (!name.empty() && name[0] == '#');
      bool plain = !name.empty();
      for (const char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) != 0);
      if (plain && !known) undeclared = true;
    }
    if (undeclared) continue;
    XmlPullReader reader(doc);
    bool ours = true;
    while (true) {
      const auto event = reader.next();
      if (!event) {
        ours = false;
        break;
      }
      if (event->kind == XmlEventKind::EndOfInput) break;
    }
    const auto path = folder.write("doc.xml", doc);
    const int status =
        std::system(fmt::format("xmllint --noout '{}' > /dev/null 2>&1", path.string()).c_str());
    const bool theirs = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_EQ(ours, theirs) << doc;
    ++compared;
  }
  EXPECT_GT(compared, 200);
}

}  // namespace
}  // namespace morvane::xml
