// Package manifests read with the system's streaming XML reader (XmlLite),
// loaded when first needed: its events drive the manifest's reading in
// document order, and the first fault ends it.

#include "pickers/store_apps.h"

#include <windows.h>

#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <utility>
#include <vector>

#include "pickers/manifest_events.h"
#include "platform/windows/win_text.h"

namespace vx {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

CreateReader reader_factory()
{
    // The static initializer runs once, so xmllite.dll is loaded at most once and the result, even
    // a null one, is reused; the module is never freed.
    static CreateReader factory = [] {
        HMODULE module = LoadLibraryW(L"xmllite.dll");
        return module
            ? reinterpret_cast<CreateReader>(reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")))
            : nullptr;
    }();
    return factory;
}

// Owns one reference and releases it on destruction, so every early return in read_manifest frees
// the stream and the reader.
template <typename T>
struct ComRef {
    T* p = nullptr;
    ~ComRef()
    {
        if (p)
            p->Release();
    }
};

std::string name_of(IXmlReader* reader)
{
    const wchar_t* name = nullptr;
    UINT length = 0;
    // A failed call or null name gives an empty string, which matches no element the events look
    // for.
    if (FAILED(reader->GetQualifiedName(&name, &length)) || !name)
        return {};
    return utf8_from_utf16(std::wstring_view(name, length));
}

std::string value_of(IXmlReader* reader)
{
    const wchar_t* value = nullptr;
    UINT length = 0;
    if (FAILED(reader->GetValue(&value, &length)) || !value)
        return {};
    return utf8_from_utf16(std::wstring_view(value, length));
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

Attributes attributes_of(IXmlReader* reader)
{
    Attributes list;
    for (HRESULT hr = reader->MoveToFirstAttribute(); hr == S_OK; hr = reader->MoveToNextAttribute())
        list.emplace_back(name_of(reader), value_of(reader));
    // Returns the cursor from the last attribute to the element, so the next Read continues after
    // it.
    reader->MoveToElement();
    return list;
}

} // namespace

Manifest read_manifest(std::string_view text)
{
    while (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    ManifestEvents events;
    CreateReader factory = reader_factory();
    // Without XmlLite, or with only byte-order marks, the manifest stays empty.
    if (!factory || text.empty())
        return events.manifest;
    ComRef<IStream> stream;
    stream.p = SHCreateMemStream(reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT>(text.size()));
    ComRef<IXmlReader> reader;
    if (!stream.p || FAILED(factory(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader.p), nullptr)) || !reader.p)
        return events.manifest;
    if (FAILED(reader.p->SetInput(stream.p)))
        return events.manifest;
    XmlNodeType type = XmlNodeType_None;
    // S_FALSE is the end of the document; a failure code is a fault, and
    // what was read before it stands.
    while (reader.p->Read(&type) == S_OK) {
        switch (type) {
        case XmlNodeType_Element: {
            // IsEmptyElement is read before attributes_of moves the reader through the attributes.
            bool empty = reader.p->IsEmptyElement();
            std::string name = name_of(reader.p);
            Attributes attributes = attributes_of(reader.p);
            // The callback answers from the copied list, and the first attribute with a matching
            // local name wins, whatever its prefix.
            events.start(name, [&](std::string_view wanted) -> std::optional<std::string> {
                for (const auto& [attribute, value] : attributes) {
                    if (xml_local_name(attribute) == wanted)
                        return value;
                }
                return std::nullopt;
            });
            // The reader gives no EndElement for an empty element, so end() is called here to keep
            // the framework flag from lasting past it.
            if (empty)
                events.end();
            break;
        }
        case XmlNodeType_EndElement:
            events.end();
            break;
        case XmlNodeType_Text:
        // White-space nodes also reach text(), so white space right after Framework uses up the
        // flag before any later text.
        case XmlNodeType_Whitespace:
            events.text(value_of(reader.p));
            break;
        default:
            break;
        }
    }
    return events.manifest;
}

} // namespace vx
