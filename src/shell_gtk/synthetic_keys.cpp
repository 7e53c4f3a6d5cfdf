#include "shell_gtk/synthetic_keys.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace tamrel {
namespace {

GdkFilterReturn deliver_synthetic_key(GdkXEvent* native, GdkEvent*, gpointer) {
  auto* x = static_cast<XEvent*>(native);
  if ((x->type != KeyPress && x->type != KeyRelease) || !x->xkey.send_event) return GDK_FILTER_CONTINUE;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return GDK_FILTER_CONTINUE;
  GdkWindow* window = gdk_x11_window_lookup_for_display(display, x->xkey.window);
  if (window == nullptr) return GDK_FILTER_CONTINUE;

  const auto state = static_cast<GdkModifierType>(x->xkey.state & GDK_MODIFIER_MASK);
  guint keyval = 0;
  gint group = 0;
  if (!gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(display), x->xkey.keycode, state, 0, &keyval,
                                           &group, nullptr, nullptr)) {
    return GDK_FILTER_CONTINUE;
  }
  GdkEvent* event = gdk_event_new(x->type == KeyPress ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.send_event = TRUE;
  event->key.time = static_cast<guint32>(x->xkey.time);
  event->key.state = state;
  event->key.keyval = keyval;
  event->key.hardware_keycode = static_cast<guint16>(x->xkey.keycode);
  event->key.group = static_cast<guint8>(group);
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
  return GDK_FILTER_REMOVE;
}

void select_core_key_events(GtkWidget* widget, gpointer) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const Window id = GDK_WINDOW_XID(window);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, id, &attributes) == 0) return;
  XSelectInput(display, id, attributes.your_event_mask | KeyPressMask | KeyReleaseMask);
}

}  // namespace

void accept_synthetic_keys_for(GtkWidget* toplevel) {
  if (gtk_widget_get_realized(toplevel)) {
    select_core_key_events(toplevel, nullptr);
  } else {
    g_signal_connect_after(toplevel, "realize", G_CALLBACK(select_core_key_events), nullptr);
  }
}

void accept_synthetic_key_events() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  gdk_window_add_filter(nullptr, deliver_synthetic_key, nullptr);
}

}  // namespace tamrel
