#pragma once
// The native drop relay: files dropped from another program onto the main window go to the
// host, which keeps them and announces them to the page ("foto-drop"). WebKitGTK hands the page
// only the files' addresses, never their contents. Main thread only.
#include <webkit2/webkit2.h>

namespace merkalo {

class Shell;

// Hooks the relay into a web view of `shell`, right after the view is made (before anything
// else connects to its drag signals). Only the main window's view relays, and only while its
// page listens for the event; every other drop takes the engine's course unchanged.
void attach_drop_relay(Shell& shell, WebKitWebView* view);

}  // namespace merkalo
