/*
 * Holds the page's bridge script as one raw string. invoke posts a JSON request with a fresh call
 * id and keeps the promise in a map until the host calls settle with that id. dispatch gives a
 * parsed event payload to every local listener of that event. listen first registers with the host
 * and adds the local listener only after that.
 */
#include "webview/bridge_script.h"

namespace vx {

// The script does nothing if __VX__ already exists, and it defines __VX__ as a frozen,
// non-writable and non-configurable object. settle ignores unknown or already settled ids, and a
// listener that throws is logged so the others still run. With no channel, invoke rejects with
// "native bridge missing".
const std::string_view kBridgeScript = R"JS((function () {
  "use strict";
  if (window.__VX__) return;
  // WebKitGTK's script message handler, or WebView2's message channel.
  var channel = (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vx)
    || (window.chrome && window.chrome.webview);
  var pending = new Map();
  var listeners = new Map();
  var nextCall = 1;
  var nextListener = 1;
  function invoke(name, args) {
    return new Promise(function (resolve, reject) {
      if (!channel) { reject("native bridge missing"); return; }
      var id = nextCall++;
      pending.set(id, { resolve: resolve, reject: reject });
      channel.postMessage(JSON.stringify({ id: id, cmd: String(name), args: args === undefined ? {} : args }));
    });
  }
  function settle(id, ok, text) {
    var call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    var value = JSON.parse(text);
    if (ok) call.resolve(value); else call.reject(value);
  }
  function dispatch(event, text) {
    var payload = JSON.parse(text);
    listeners.forEach(function (entry) {
      if (entry.event !== event) return;
      try { entry.handler(payload); } catch (e) { console.error(e); }
    });
  }
  function listen(event, handler) {
    return invoke("plugin:event|listen", { event: String(event) }).then(function () {
      var id = nextListener++;
      listeners.set(id, { event: String(event), handler: handler });
      return id;
    });
  }
  function unlisten(id) {
    listeners.delete(id);
    return invoke("plugin:event|unlisten", { id: id });
  }
  Object.defineProperty(window, "__VX__", {
    value: Object.freeze({ invoke: invoke, listen: listen, unlisten: unlisten, settle: settle, dispatch: dispatch }),
    writable: false,
    configurable: false,
  });
})();)JS";

} // namespace vx
