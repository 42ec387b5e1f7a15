// Package manifests read with pugixml: its tree walked in document order
// gives the events a streaming reader would.

#include <pugixml.hpp>

#include "pickers/manifest_events.h"
#include "pickers/store_apps.h"

namespace vx {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

void walk(const pugi::xml_node& node, ManifestEvents& events)
{
    events.start(node.name(), [&](std::string_view name) { return xml_attr(node, name); });
    for (const auto& child : node.children()) {
        switch (child.type()) {
        case pugi::node_element:
            walk(child, events);
            break;
        case pugi::node_pcdata:
            events.text(child.value());
            break;
        default:
            break;
        }
    }
    // An end tag clears the mark, whether written out or implied.
    events.end();
}

} // namespace

std::optional<std::string> xml_attr(const pugi::xml_node& element, std::string_view name)
{
    for (const auto& attribute : element.attributes()) {
        if (xml_local_name(attribute.name()) == name)
            return std::string(attribute.value());
    }
    return std::nullopt;
}

Manifest read_manifest(std::string_view text)
{
    while (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    pugi::xml_document document;
    // Text made only of white space is kept: it is a text event that ends
    // a framework element's reading like any other. A malformed document
    // keeps the nodes read before the fault.
    unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    ManifestEvents events;
    for (const auto& child : document.children()) {
        if (child.type() == pugi::node_element)
            walk(child, events);
    }
    return events.manifest;
}

} // namespace vx
