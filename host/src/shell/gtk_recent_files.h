#pragma once
// The desktop's recent files (GtkRecentManager): files the host notes from any thread are added
// on the main thread, with their media type and the application's name.
namespace merkalo {

// Makes the host note its saved and opened files in the user's recent files.
void use_gtk_recent_files();

}  // namespace merkalo
