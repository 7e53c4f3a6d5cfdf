#include "cards/helpers/lecture_package_parts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tamrel::cards {
namespace {

constexpr const char* kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kNamespaces =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// True when xmllint reads the text as well-formed XML with its namespaces.
bool well_formed(const std::string& text) {
  char path[] = "/tmp/lecture_part_XXXXXX";
  const int fd = mkstemp(path);
  FILE* file = fdopen(fd, "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  const int status = std::system((std::string("xmllint --noout ") + path + " 2>/dev/null").c_str());
  std::remove(path);
  return status == 0;
}

void expect_part(const std::string& text, const std::string& root) {
  EXPECT_EQ(text, kProlog + root);
  EXPECT_EQ(text.find('\n'), text.size() - root.size() - 1);
  EXPECT_TRUE(well_formed(text)) << text;
}

TEST(LecturePackageParts, GoldenTexts) {
  expect_part(presentation_properties_xml(), std::string("<p:presentationPr") + kNamespaces + "/>");
  expect_part(view_properties_xml(),
              std::string("<p:viewPr") + kNamespaces +
                  "><p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"80000\"/></p:normalViewPr>"
                  "<p:gridSpacing cx=\"76200\" cy=\"76200\"/></p:viewPr>");
  expect_part(table_styles_xml(),
              "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
              "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>");
  expect_part(xml_part_with_prolog({{"slideLayout", 1, "../slideLayouts/slideLayout1.xml"},
                                    {"notesMaster", 2, "../notesMasters/notesMaster1.xml"}}),
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout\" "
              "Target=\"../slideLayouts/slideLayout1.xml\"/>"
              "<Relationship Id=\"rId2\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesMaster\" "
              "Target=\"../notesMasters/notesMaster1.xml\"/></Relationships>");
  expect_part(xml_part_with_prolog({}),
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>");

  const std::string solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  const std::string font = "<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
  const std::string theme_body =
      "<a:themeElements><a:clrScheme name=\"Tamrel\"><a:dk1><a:srgbClr val=\"1F2328\"/></a:dk1><a:lt1><a:srgbClr "
      "val=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"24343A\"/></a:dk2><a:lt2><a:srgbClr val=\"F4F6F6\"/></a:lt2>"
      "<a:accent1><a:srgbClr val=\"2F6F7E\"/></a:accent1><a:accent2><a:srgbClr val=\"C2703D\"/></a:accent2>"
      "<a:accent3><a:srgbClr val=\"5B8C5A\"/></a:accent3><a:accent4><a:srgbClr val=\"7A5C99\"/></a:accent4>"
      "<a:accent5><a:srgbClr val=\"B5485D\"/></a:accent5><a:accent6><a:srgbClr val=\"8A7A3C\"/></a:accent6>"
      "<a:hlink><a:srgbClr val=\"2F6F7E\"/></a:hlink><a:folHlink><a:srgbClr val=\"7A5C99\"/></a:folHlink>"
      "</a:clrScheme><a:fontScheme name=\"Tamrel\"><a:majorFont>" +
      font + "</a:majorFont><a:minorFont>" + font +
      "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Tamrel\"><a:fillStyleLst>" + solid + solid + solid +
      "</a:fillStyleLst><a:lnStyleLst><a:ln w=\"9525\">" + solid + "</a:ln><a:ln w=\"9525\">" + solid +
      "</a:ln><a:ln w=\"9525\">" + solid +
      "</a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle>"
      "<a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
      "<a:bgFillStyleLst>" +
      solid + solid + solid + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
  const std::string theme_root = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"";
  expect_part(theme_xml("Tamrel"), theme_root + "Tamrel\">" + theme_body);
  expect_part(theme_xml("Tamrel notes"), theme_root + "Tamrel notes\">" + theme_body);
}

TEST(LecturePackageParts, AttributeTextIsEscaped) {
  const std::string theme = theme_xml("A \"quoted\" <name> & 'more'");
  EXPECT_NE(theme.find("name=\"A &quot;quoted&quot; &lt;name&gt; &amp; &apos;more&apos;\""), std::string::npos);
  EXPECT_TRUE(well_formed(theme));
  EXPECT_TRUE(well_formed(xml_part_with_prolog({{"slide\"/><x y=\"", 3, "a&b"}})));
}

}  // namespace
}  // namespace tamrel::cards
