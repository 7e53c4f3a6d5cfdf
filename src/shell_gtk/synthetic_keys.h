// Key presses that another program sends to one of the application's windows with XSendEvent
// (automation and accessibility tools do) reach GTK like typed ones. GTK reads the keyboard
// through XInput2 and drops such core events otherwise, so a dialog could not be answered that
// way, so the toplevel windows also ask the X server for core key events (real typing still
// arrives through XInput2, which the server prefers for the same client). Installed once on the
// user-interface thread after GTK started, and for each toplevel before it is shown; only on X11.
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace tamrel {

void accept_synthetic_key_events();
// Call before the toplevel is realised (shown).
void accept_synthetic_keys_for(GtkWidget* toplevel);

}  // namespace tamrel
