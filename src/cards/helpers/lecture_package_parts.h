// Five fixed XML parts of a lecture slide deck in the Office Open XML presentation format: the
// presentation and view properties, the table style list, relationship parts and the themes.
// Each answers the complete part text: the XML declaration, one line feed and the root element
// on one line. Attribute values are escaped, so a caller's text cannot change the markup; the
// fixed names the package writer passes come out unchanged. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::cards {

struct PackageRelationship {
  std::string type;  // short type name, e.g. "slide"
  std::uint32_t id = 0;  // written "rId<id>"
  std::string target;    // relative part path
};

std::string presentation_properties_xml();
std::string view_properties_xml();
std::string table_styles_xml();
std::string xml_part_with_prolog(const std::vector<PackageRelationship>& relationships);
std::string theme_xml(std::string_view name);

}  // namespace tamrel::cards
