/*
 * Builds the script that gives the page its bridge, and the short scripts that bring host events
 * to it. A call from the page goes through invoke as a POST, and the reply's status and content
 * type decide whether it resolves with bytes or JSON, or rejects. Events come in through deliver,
 * which calls a copy of the event's handler set, so handlers may subscribe others meanwhile, and
 * logs a handler that throws without skipping the rest. Handlers live in the script's closure; a
 * second run on the same page returns at once and keeps them.
 */
#include "core/bridge_script.h"

#include "core/bridge_protocol.h"
#include "core/save_session.h"  // kMaxSaveBlock: the largest raw body of any command

namespace merkalo {
namespace {

// Placeholders are filled from bridge_protocol.h so both sides agree on one wire form.
constexpr std::string_view script_template = R"JS((() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'merkaloHost')) return;
  // Taken before any page script can replace them.
  const fetchFn = window.fetch.bind(window);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const isView = ArrayBuffer.isView;
  const BASE = '@BASE@';
  const MAX_RAW = @MAX_RAW@;
  const CLOSE = '@CLOSE@';
  const TRANSPORT = 'Keine Verbindung zum Programm.';
  const listeners = new Map();
  let closeHandler = null;

  // `at`: where raw bytes belong in the file being written (save_chunk), so that several blocks
  // may be on their way at once.
  async function invoke(command, args, at) {
    let body;
    const headers = {};
    if (args instanceof ArrayBuffer || isView(args)) {
      headers['Content-Type'] = '@RAW@';
      if (at !== undefined) headers['@OFFSET@'] = String(at);
      // No command takes more: the host refuses by the length alone, without the bytes.
      if (args.byteLength > MAX_RAW) headers['@WITHHELD@'] = String(args.byteLength);
      else body = args;
    } else {
      body = stringify(args === undefined || args === null ? {} : args);
      headers['Content-Type'] = '@JSON@';
    }
    let response;
    let text;
    try {
      response = await fetchFn(BASE + encodeURIComponent(String(command)), {
        method: 'POST', headers, body, cache: 'no-store', credentials: 'omit',
      });
      if (response.status === @OK@ && (response.headers.get('Content-Type') || '').startsWith('@RAW@')) {
        return new Uint8Array(await response.arrayBuffer());
      }
      text = await response.text();
    } catch (e) {
      throw new Error(TRANSPORT);
    }
    if (response.status === @OK@) {
      try { return parse(text); } catch (e) { throw new Error(TRANSPORT); }
    }
    // A command's own German text is passed on as a string; refusals of the bridge as Errors.
    if (response.status === @COMMAND_ERROR@) throw text;
    throw new Error(text || TRANSPORT);
  }

  async function listen(event, handler) {
    if (typeof event !== 'string' || typeof handler !== 'function') throw new TypeError('listen(event, handler)');
    // In place before the host hears of it: an event the host sends on subscribing is not lost.
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const added = !set.has(handler);
    set.add(handler);
    try {
      await invoke('@LISTEN@', { event });
    } catch (e) {
      if (added) set.delete(handler);
      throw e;
    }
  }

  async function onCloseRequested(handler) {
    if (typeof handler !== 'function') throw new TypeError('onCloseRequested(handler)');
    await invoke('@LISTEN@', { event: CLOSE });
    closeHandler = handler;
  }

  async function destroy() {
    await invoke('@DESTROY@', {});
  }

  async function closeRequested() {
    const handler = closeHandler;
    if (!handler) return;
    let prevented = false;
    // A handler that fails keeps the window: closing on a failure could lose work.
    await handler({ preventDefault() { prevented = true; } });
    if (!prevented) await destroy();
  }

  function deliver(event, payload) {
    const set = listeners.get(event);
    if (set) {
      for (const handler of [...set]) {
        try { handler({ event, payload }); } catch (e) { console.error(e); }
      }
    }
    if (event === CLOSE) closeRequested().catch((e) => console.error(e));
  }

  Object.defineProperty(window, '__merkaloHostEvent', { value: deliver });
  Object.defineProperty(window, 'merkaloHost', {
    value: Object.freeze({ invoke, listen, onCloseRequested, destroy }),
    enumerable: true,
  });
})();
)JS";

// Searches on from behind the inserted value, so a value that contains its own key cannot loop for
// ever. A key that does not occur leaves the text as it is.
void replace_all(std::string& text, std::string_view key, std::string_view value) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

// The order of the replacements does not matter: each key carries an @ at both ends, so @RAW@ is
// not found inside @MAX_RAW@, and no value brings in a new key. Text values land unescaped between
// single quotes in the script and must therefore hold no quote, backslash or line break; the
// numbers stand bare.
std::string build_script() {
    std::string script(script_template);
    replace_all(script, "@BASE@", bridge::ipc_base);
    replace_all(script, "@CLOSE@", bridge::close_requested_event);
    replace_all(script, "@RAW@", bridge::raw_type);
    // A body of exactly this size is still sent; one byte more and only its length goes out.
    replace_all(script, "@MAX_RAW@", std::to_string(kMaxSaveBlock));
    replace_all(script, "@WITHHELD@", bridge::withheld_length_header);
    replace_all(script, "@OFFSET@", bridge::block_offset_header);
    replace_all(script, "@JSON@", bridge::json_type);
    // Only this status can make invoke resolve: with the raw type as a Uint8Array, otherwise as
    // parsed JSON. An empty reply with this status does not parse and rejects with the transport
    // error.
    replace_all(script, "@OK@", std::to_string(bridge::status_ok));
    replace_all(script, "@COMMAND_ERROR@", std::to_string(bridge::status_command_error));
    // listen stores its handler before this call and takes it back on failure, unless it was there
    // already. onCloseRequested stores its handler only after the call succeeded, so a failed
    // attempt leaves the former one in force.
    replace_all(script, "@LISTEN@", bridge::event_listen);
    // Also sent after a close handler has finished without calling preventDefault. The handler is
    // awaited first, so it may decide after asynchronous work.
    replace_all(script, "@DESTROY@", bridge::window_destroy);
    return script;
}

}  // namespace

// Built on the first call, which the language makes thread-safe for a local static; the reference
// stays valid until the program ends.
const std::string& bridge_script() {
    static const std::string script = build_script();
    return script;
}

// The leading test makes the script do nothing in a page without the bridge. Event close-requested
// with a null payload gives: window.__merkaloHostEvent &&
// window.__merkaloHostEvent("close-requested", null);
std::string event_delivery_script(std::string_view event, const nlohmann::json& payload) {
    // ASCII-only JSON is also a valid JavaScript literal.
    constexpr auto replace = nlohmann::json::error_handler_t::replace;
    // The replace handler puts U+FFFD in place of invalid UTF-8, on which dump would otherwise
    // throw.
    return "window.__merkaloHostEvent && window.__merkaloHostEvent(" +
           nlohmann::json(std::string(event)).dump(-1, ' ', true, replace) + ", " + payload.dump(-1, ' ', true, replace) +
           ");";
}

}  // namespace merkalo
