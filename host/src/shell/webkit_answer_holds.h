#pragma once
// What an answer of the bridge holds (CommandReply::hold) is let go only once the page has the
// answer: the engine lets go of an answer's bytes as soon as it has read them, while copies of
// them are still on their way to the page's process. The view reports each of its page's loads
// finished; the answers to one command address are answered and finished in the same number,
// so the oldest hold of that address goes with each finished load. Main thread only.
#include <webkit2/webkit2.h>

#include <memory>

namespace merkalo {

// Watches the loads of the view's page; on a new load of the page everything kept is let go.
void attach_answer_holds(WebKitWebView* view);

// Notes the view a command request came from, while it is surely there: by the time the answer
// is ready the view may have gone, and the request cannot be asked for it then.
void remember_view(WebKitURISchemeRequest* request, WebKitWebView* view);

// Keeps `hold` (may be empty: every answer counts) until the next load of the request's address
// has finished in its view; nothing when that view has gone.
void keep_until_delivered(WebKitURISchemeRequest* request, std::shared_ptr<void> hold);

}  // namespace merkalo
