// The page's requests for addresses of ours, answered from the embedded
// table under its lookup rules. Nothing of ours goes to the network.
#include <shlwapi.h>

#include <optional>

#include "platform/windows/win_text.h"
#include "webview/assets.h"
#include "webview/windows/host_window.h"
#include "webview/windows/webview2/handler.h"

namespace vx {

// Returning before put_Response leaves the request unanswered here, so only addresses that pass
// is_own_page get a response from this function.
void answer_page_request(const App::Impl& host, wv2::ICoreWebView2Environment* environment,
                         wv2::ICoreWebView2WebResourceRequestedEventArgs* args)
{
    using namespace wv2;
    ICoreWebView2WebResourceRequest* request = nullptr;
    // Only the address is needed, so the request is released as soon as it has been read.
    if (FAILED(args->lpVtbl->get_Request(args, &request)) || !request)
        return;
    CoString address;
    request->lpVtbl->get_Uri(request, address.put());
    request->lpVtbl->Release(request);
    const std::string uri = utf8_from_utf16(address.view());
    // Without an environment, no response object can be created.
    if (!host.is_own_page(uri) || !environment)
        return;
    const std::string path = host.page_path(uri);
    std::optional<ServedAsset> asset;
    if (const AssetTable* assets = host.app.context().assets)
        asset = serve_asset(*assets, path.empty() ? "/" : path);
    IStream* content = nullptr;
    std::wstring headers;
    if (asset) {
        // SHCreateMemStream copies the bytes into its own stream, so the stream does not depend on
        // the asset's buffer.
        content = SHCreateMemStream(reinterpret_cast<const BYTE*>(asset->bytes.data()),
                                    static_cast<UINT>(asset->bytes.size()));
        headers = L"Content-Type: " + utf16_from_utf8(asset->content_type);
    }
    ICoreWebView2WebResourceResponse* response = nullptr;
    HRESULT made = environment->lpVtbl->CreateWebResourceResponse(
        environment, content, asset ? 200 : 404, asset ? L"OK" : L"Not Found", headers.c_str(), &response);
    // Our reference to the stream goes once the response has been made, whether or not making it
    // succeeded.
    if (content)
        content->Release();
    if (SUCCEEDED(made) && response) {
        // This sets the answer to the page's request. Our reference to the response is then given
        // up.
        args->lpVtbl->put_Response(args, response);
        response->lpVtbl->Release(response);
    }
}

} // namespace vx
