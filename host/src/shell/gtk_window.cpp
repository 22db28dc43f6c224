// The GTK + WebKitGTK shell: filled in with the main window.
