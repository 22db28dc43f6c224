// Test main of the tests in the web view: GTK first, then GoogleTest.
// With --host-child=DIR it runs the host on that data folder for a test that kills it (host_child.h).
// With --drag-source=URI it instead shows a small window at the top left of the screen from
// which that file can be dragged: a drag from another program, as from a file manager.
// With --save-child=FIRST:COUNT:PIECES:TARGET it is a host that saves files until it is killed
// (disk_faults_test.cpp).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace merkalo::test {
int run_save_child(const std::string& spec);
}

#include "host_child.h"

namespace {

int run_drag_source(const char* uri) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* area = gtk_event_box_new();
    gtk_widget_set_size_request(area, 120, 120);
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkTargetEntry target = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    auto give_uri = +[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uri) {
        gchar* uris[] = {static_cast<gchar*>(uri), nullptr};
        gtk_selection_data_set_uris(data, uris);
    };
    g_signal_connect(area, "drag-data-get", G_CALLBACK(give_uri), const_cast<char*>(uri));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    // Tell the test the window is up.
    std::printf("ready\n");
    std::fflush(stdout);
    gtk_main();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The build lists the tests to register each one; that needs no display and starts no GTK.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run these tests under host/tests/on_own_display.sh or xvfb-run\n");
        return 1;
    }
    constexpr const char* drag_flag = "--drag-source=";
    if (argc == 2 && std::strncmp(argv[1], drag_flag, std::strlen(drag_flag)) == 0)
        return run_drag_source(argv[1] + std::strlen(drag_flag));
    constexpr const char* save_flag = "--save-child=";
    if (argc == 2 && std::strncmp(argv[1], save_flag, std::strlen(save_flag)) == 0)
        return merkalo::test::run_save_child(argv[1] + std::strlen(save_flag));
    constexpr const char* child_flag = "--host-child=";
    if (argc == 2 && std::strncmp(argv[1], child_flag, std::strlen(child_flag)) == 0)
        return merkalo::test::run_host_child(argv[1] + std::strlen(child_flag));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
