#include "cards/helpers/lecture_package_parts.h"

#include <array>

namespace tamrel::cards {
namespace {

constexpr std::string_view kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kDrawingNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPresentationNamespace = "http://schemas.openxmlformats.org/presentationml/2006/main";
constexpr std::string_view kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

std::string escape_attribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\'':
        out.append("&apos;");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string three_namespaces() {
  return std::string(" xmlns:a=\"") + std::string(kDrawingNamespace) + "\" xmlns:r=\"" +
         std::string(kRelationshipsNamespace) + "\" xmlns:p=\"" + std::string(kPresentationNamespace) + "\"";
}

std::string solid_fill() { return "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"; }

std::string three_times(const std::string& element) { return element + element + element; }

}  // namespace

std::string presentation_properties_xml() {
  return std::string(kProlog) + "<p:presentationPr" + three_namespaces() + "/>";
}

std::string view_properties_xml() {
  return std::string(kProlog) + "<p:viewPr" + three_namespaces() +
         "><p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"80000\"/></p:normalViewPr>"
         "<p:gridSpacing cx=\"76200\" cy=\"76200\"/></p:viewPr>";
}

std::string table_styles_xml() {
  return std::string(kProlog) + "<a:tblStyleLst xmlns:a=\"" + std::string(kDrawingNamespace) +
         "\" def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>";
}

std::string xml_part_with_prolog(const std::vector<PackageRelationship>& relationships) {
  std::string out = std::string(kProlog) + "<Relationships xmlns=\"" + std::string(kPackageRelationshipsNamespace) + "\">";
  for (const PackageRelationship& relationship : relationships) {
    out += "<Relationship Id=\"rId" + std::to_string(relationship.id) + "\" Type=\"" +
           std::string(kRelationshipsNamespace) + "/" + escape_attribute(relationship.type) + "\" Target=\"" +
           escape_attribute(relationship.target) + "\"/>";
  }
  return out + "</Relationships>";
}

std::string theme_xml(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kColours{{
      {"dk1", "1F2328"},
      {"lt1", "FFFFFF"},
      {"dk2", "24343A"},
      {"lt2", "F4F6F6"},
      {"accent1", "2F6F7E"},
      {"accent2", "C2703D"},
      {"accent3", "5B8C5A"},
      {"accent4", "7A5C99"},
      {"accent5", "B5485D"},
      {"accent6", "8A7A3C"},
      {"hlink", "2F6F7E"},
      {"folHlink", "7A5C99"},
  }};
  std::string out = std::string(kProlog) + "<a:theme xmlns:a=\"" + std::string(kDrawingNamespace) + "\" name=\"" +
                    escape_attribute(name) + "\"><a:themeElements><a:clrScheme name=\"Tamrel\">";
  for (const auto& [slot, value] : kColours) {
    out += "<a:" + std::string(slot) + "><a:srgbClr val=\"" + std::string(value) + "\"/></a:" + std::string(slot) + ">";
  }
  const std::string font = "<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
  out += "</a:clrScheme><a:fontScheme name=\"Tamrel\"><a:majorFont>" + font + "</a:majorFont><a:minorFont>" + font +
         "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Tamrel\"><a:fillStyleLst>" + three_times(solid_fill()) +
         "</a:fillStyleLst><a:lnStyleLst>" + three_times("<a:ln w=\"9525\">" + solid_fill() + "</a:ln>") +
         "</a:lnStyleLst><a:effectStyleLst>" + three_times("<a:effectStyle><a:effectLst/></a:effectStyle>") +
         "</a:effectStyleLst><a:bgFillStyleLst>" + three_times(solid_fill()) +
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
  return out;
}

}  // namespace tamrel::cards
