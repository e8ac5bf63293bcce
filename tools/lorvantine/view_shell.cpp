#include "view_shell.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lorvantine.h"
#include "platform/win/winconst.h"
#include "view_events.h"

namespace lvcli {

namespace {

struct Shell {
    lvView* view = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    GtkIMContext* im = nullptr;
    GtkClipboard* clipboard = nullptr;
    guint timer = 0;
    int cursorId = -1;
    int busy = 0;             // inside a call of the library: nothing else enters it
    bool collecting = false;  // the input method is looking at a key
    std::string committed;    // what it committed meanwhile
    std::vector<ViewMessage> pending;  // input not yet handed on
    int newWidth = 0, newHeight = 0;   // a size not yet handed on
};

void Pump(Shell* s);

gboolean OnTimer(gpointer data) {
    auto* s = static_cast<Shell*>(data);
    s->timer = 0;
    Pump(s);
    return G_SOURCE_REMOVE;
}

void ScheduleTimer(Shell* s, int delay) {
    if (s->timer != 0) g_source_remove(s->timer);
    s->timer = delay >= 0 ? g_timeout_add(guint(delay), OnTimer, s) : 0;
}

void ShowCursor(Shell* s) {
    int id = lvViewCursor(s->view);
    GdkWindow* w = gtk_widget_get_window(s->area);
    if (id == s->cursorId || w == nullptr) return;
    s->cursorId = id;
    GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(w), CursorNameOf(id));
    gdk_window_set_cursor(w, c);
    if (c != nullptr) g_object_unref(c);
}

// Hands the size and the input on, runs the view, then shows what changed.
// Inside a call of the library (a message box of the report is open) it
// only asks to be called again.
void Pump(Shell* s) {
    if (s->busy > 0) {
        ScheduleTimer(s, 50);
        return;
    }
    ++s->busy;
    if (s->newWidth > 0) {
        lvViewResize(s->view, s->newWidth, s->newHeight);
        s->newWidth = s->newHeight = 0;
    }
    std::vector<ViewMessage> input;
    input.swap(s->pending);
    for (const ViewMessage& m : input) lvViewInput(s->view, m.message, m.wParam, m.lParam);
    int delay = lvViewRun(s->view);
    --s->busy;
    int32_t rects[4 * 64];
    size_t n = lvViewTakeChanges(s->view, rects, 64);
    for (size_t i = 0; i < n; ++i)
        gtk_widget_queue_draw_area(s->area, rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]);
    ShowCursor(s);
    char* copied = nullptr;
    if (lvViewTakeClipboard(s->view, &copied) != 0) {
        gtk_clipboard_set_text(s->clipboard, copied, -1);
        lvFreeText(copied);
    }
    ScheduleTimer(s, s->pending.empty() ? delay : 0);
}

void SendAndPump(Shell* s, const std::vector<ViewMessage>& messages) {
    if (messages.empty()) return;
    s->pending.insert(s->pending.end(), messages.begin(), messages.end());
    Pump(s);
}

// ---- Dialogs ------------------------------------------------------------------------

// A message box of the report, with its buttons by type; the answer as the
// report expects it.
int OnPrompt(void* context, const char* text, const char* caption, uint32_t type) {
    auto* s = static_cast<Shell*>(context);
    std::fprintf(stderr, "lorvantine view: %s: %s\n", caption, text);
    GtkMessageType kind = GTK_MESSAGE_INFO;
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    case MB_ICONEXCLAMATION: kind = GTK_MESSAGE_WARNING; break;
    default: break;
    }
    GtkWidget* d = gtk_message_dialog_new(GTK_WINDOW(s->window), GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s",
                                          text);
    gtk_window_set_title(GTK_WINDOW(d), caption);
    // The buttons in the report's order; the answer of a box closed without
    // one is its cancelling answer, as when nobody is asked.
    struct Choice {
        const char* label;
        int id;
    };
    std::vector<Choice> choices;
    int cancel = IDOK;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{"_OK", IDOK}, {"_Cancel", IDCANCEL}}, cancel = IDCANCEL; break;
    case MB_ABORTRETRYIGNORE:
        choices = {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}}, cancel = IDABORT;
        break;
    case MB_YESNOCANCEL: choices = {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}}, cancel = IDCANCEL; break;
    case MB_YESNO: choices = {{"_Yes", IDYES}, {"_No", IDNO}}, cancel = IDNO; break;
    case MB_RETRYCANCEL: choices = {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}}, cancel = IDCANCEL; break;
    default: choices = {{"_OK", IDOK}}; break;
    }
    for (const Choice& c : choices) gtk_dialog_add_button(GTK_DIALOG(d), c.label, c.id);
    size_t first = std::min(size_t((type & MB_DEFMASK) >> 8), choices.size() - 1);
    gtk_dialog_set_default_response(GTK_DIALOG(d), choices[first].id);
    int answer = gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
    return answer > 0 ? answer : cancel;
}

void ShowSaveError(Shell* s, const char* message) {
    std::fprintf(stderr, "lorvantine view: the changes were not saved: %s\n", message);
    GtkWidget* d = gtk_message_dialog_new(GTK_WINDOW(s->window), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_CLOSE, "The changes were not saved.");
    gtk_window_set_title(GTK_WINDOW(d), "Database error");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", message);
    gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
}

// Saves the changes; false (with the database's error shown) when refused.
bool Save(Shell* s) {
    if (s->busy > 0) return false;
    Pump(s);  // what was typed before counts
    char message[2048];
    ++s->busy;
    int rc = lvViewSave(s->view, message, sizeof message);
    --s->busy;
    Pump(s);
    if (rc == 0) return true;
    ShowSaveError(s, message);
    return false;
}

enum { kResponseDiscard = 1, kResponseSave = 2 };

// Whether the window may close: unsaved changes are saved, dropped or kept
// as the user says.
bool MayClose(Shell* s) {
    if (s->busy > 0) return false;
    Pump(s);
    ++s->busy;
    int pending = lvViewPendingChanges(s->view);
    --s->busy;
    Pump(s);
    if (pending < 0) return false;  // the edited text was refused; the report said why
    if (pending == 0) return true;
    GtkWidget* d = gtk_message_dialog_new(GTK_WINDOW(s->window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "Save the changes to the database before closing?");
    gtk_window_set_title(GTK_WINDOW(d), "Unsaved changes");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%d row(s) changed.", pending);
    gtk_dialog_add_button(GTK_DIALOG(d), "Close _without saving", kResponseDiscard);
    gtk_dialog_add_button(GTK_DIALOG(d), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(d), "_Save", kResponseSave);
    gtk_dialog_set_default_response(GTK_DIALOG(d), kResponseSave);
    int answer = gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
    if (answer == kResponseDiscard) return true;
    if (answer == kResponseSave) return Save(s);
    return false;
}

void RequestClose(Shell* s) {
    if (MayClose(s)) gtk_widget_destroy(s->window);
}

// ---- Events -------------------------------------------------------------------------

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    int w = 0, h = 0, stride = 0;
    const unsigned char* pixels = lvViewPixels(s->view, &w, &h, &stride);
    if (pixels == nullptr) return TRUE;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, w, h, stride);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
    return TRUE;
}

gboolean OnPointer(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    if (event->type == GDK_BUTTON_PRESS) gtk_widget_grab_focus(s->area);
    SendAndPump(s, MapGdkEvent(*event));
    return TRUE;
}

gboolean OnFocus(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    if (event->focus_change.in)
        gtk_im_context_focus_in(s->im);
    else
        gtk_im_context_focus_out(s->im);
    SendAndPump(s, MapGdkEvent(*event));
    return FALSE;
}

void OnCommit(GtkIMContext*, const gchar* text, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    if (s->collecting) {
        s->committed += text;
        return;
    }
    SendAndPump(s, MapCommittedText(text));
}

// The shell's own keys: Ctrl+S saves, Ctrl+W and Ctrl+Q close.
bool ShellKey(Shell* s, const GdkEventKey& key) {
    if ((key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) != GDK_CONTROL_MASK) return false;
    guint k = gdk_keyval_to_lower(key.keyval);
    if (k == GDK_KEY_s) {
        Save(s);
        return true;
    }
    if (k == GDK_KEY_w || k == GDK_KEY_q) {
        RequestClose(s);
        return true;
    }
    return false;
}

gboolean OnKey(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    if (event->type == GDK_KEY_PRESS && ShellKey(s, event->key)) return TRUE;
    s->collecting = true;
    s->committed.clear();
    bool taken = gtk_im_context_filter_keypress(s->im, &event->key);
    s->collecting = false;
    std::vector<ViewMessage> messages;
    if (event->type == GDK_KEY_PRESS) {
        messages = MapKeyPress(event->key, taken && s->committed.empty());
        std::vector<ViewMessage> text = MapCommittedText(s->committed);
        messages.insert(messages.end(), text.begin(), text.end());
    } else {
        messages = MapGdkEvent(*event);
    }
    SendAndPump(s, messages);
    return TRUE;
}

void OnSize(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    s->newWidth = std::max(allocation->width, 1);
    s->newHeight = std::max(allocation->height, 1);
    Pump(s);
}

void OnRealize(GtkWidget* widget, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    gtk_im_context_set_client_window(s->im, gtk_widget_get_window(widget));
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    return MayClose(s) ? FALSE : TRUE;
}

void OnClipboardText(GtkClipboard*, const gchar* text, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    if (s->view != nullptr && text != nullptr) lvViewSetClipboard(s->view, text);
}

void OnClipboardOwner(GtkClipboard* clipboard, GdkEvent*, gpointer data) {
    gtk_clipboard_request_text(clipboard, OnClipboardText, data);
}

}  // namespace

bool OpenDesktop() {
    return gtk_init_check(nullptr, nullptr) != FALSE;
}

void RunViewWindow(lvView* view, const std::string& title, int width, int height) {
    Shell s;
    s.view = view;
    lvViewSetPrompt(view, OnPrompt, &s);
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(s.window), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(s.window), width, height);
    s.area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(s.area, TRUE);
    gtk_widget_add_events(s.area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                      GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_LEAVE_NOTIFY_MASK);
    gtk_container_add(GTK_CONTAINER(s.window), s.area);
    s.im = gtk_im_multicontext_new();
    // The report draws no text being composed: the input method shows it.
    gtk_im_context_set_use_preedit(s.im, FALSE);
    g_signal_connect(s.im, "commit", G_CALLBACK(OnCommit), &s);
    g_signal_connect(s.area, "realize", G_CALLBACK(OnRealize), &s);
    g_signal_connect(s.area, "draw", G_CALLBACK(OnDraw), &s);
    g_signal_connect(s.area, "size-allocate", G_CALLBACK(OnSize), &s);
    for (const char* signal : {"motion-notify-event", "button-press-event", "button-release-event", "scroll-event",
                               "leave-notify-event"})
        g_signal_connect(s.area, signal, G_CALLBACK(OnPointer), &s);
    g_signal_connect(s.area, "key-press-event", G_CALLBACK(OnKey), &s);
    g_signal_connect(s.area, "key-release-event", G_CALLBACK(OnKey), &s);
    g_signal_connect(s.area, "focus-in-event", G_CALLBACK(OnFocus), &s);
    g_signal_connect(s.area, "focus-out-event", G_CALLBACK(OnFocus), &s);
    g_signal_connect(s.window, "delete-event", G_CALLBACK(OnDelete), &s);
    g_signal_connect(s.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    s.clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    g_signal_connect(s.clipboard, "owner-change", G_CALLBACK(OnClipboardOwner), &s);
    gtk_clipboard_request_text(s.clipboard, OnClipboardText, &s);
    gtk_widget_show_all(s.window);
    gtk_widget_grab_focus(s.area);
    Pump(&s);
    gtk_main();
    if (s.timer != 0) g_source_remove(s.timer);
    g_signal_handlers_disconnect_by_data(s.clipboard, &s);
    g_object_unref(s.im);
    lvViewSetPrompt(view, nullptr, nullptr);
}

}  // namespace lvcli
