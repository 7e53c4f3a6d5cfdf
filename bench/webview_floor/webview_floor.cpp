// A bare WebKitGTK window: one GTK 3 window holding one web view that loads a page folder (the
// built front end by default) from the "floor" scheme, files read as they are asked for. It does
// nothing else, so the time from exec until its window is mapped, or until its page has loaded,
// is what any WebKitGTK program pays before its own work.
//
//   webview_floor [--report-load] [PAGE_DIR]
//     --report-load  prints "loaded UNIX_MS" on standard output when the page has loaded
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

std::string page_dir = TAMREL_FLOOR_PAGE_DIR;

const char* content_type_for(const std::string& path) {
  const auto ends_with = [&path](const char* suffix) {
    const std::string s(suffix);
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  if (ends_with(".html")) return "text/html";
  if (ends_with(".js")) return "text/javascript";
  if (ends_with(".css")) return "text/css";
  if (ends_with(".woff2")) return "font/woff2";
  return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  // Only plain names of the page folder; this program serves its own three files.
  if (path.find("..") != std::string::npos) path = "/index.html";
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents((page_dir + path).c_str(), &contents, &length, &error)) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), content_type_for(path));
  g_object_unref(stream);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_print("loaded %" G_GINT64_FORMAT "\n", g_get_real_time() / 1000);
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bool report_load = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--report-load") {
      report_load = true;
    } else {
      page_dir = argv[i];
    }
  }
  WebKitWebContext* web_context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(web_context, "floor", serve, nullptr, nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "webview_floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new_with_context(web_context);
  gtk_container_add(GTK_CONTAINER(window), view);
  if (report_load) g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
