#include "view_shell.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lorvantine.h"
#include "platform/win/winconst.h"
#include "view_choices.h"
#include "view_events.h"

namespace lvcli {

namespace {

// A desktop window showing the library's pixels, the view's or a dialog's,
// and carrying input to them.
struct Pane {
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    GtkIMContext* im = nullptr;
    guint timer = 0;
    int cursorId = -1;
    GdkRectangle caret{-1, -1, 0, 0};  // where the input method was last told typing goes
    int busy = 0;             // inside a call of the library: nothing else enters it
    bool collecting = false;  // the input method is looking at a key
    std::string committed;    // what it committed meanwhile
    std::vector<ViewMessage> pending;  // input not yet handed on

    virtual ~Pane() = default;
    // Hands the input on, runs the library, then shows what changed.
    virtual void Pump() = 0;
    virtual const unsigned char* Pixels(int* width, int* height, int* stride) = 0;
    virtual int Cursor() = 0;
    // The caret of the library's focused edit field in the pane: false when none shows.
    virtual bool Caret(GdkRectangle* at) = 0;
    // A key the desktop window takes itself.
    virtual bool OwnKey(const GdkEventKey&) { return false; }
    // After a right-button click: the pane's menu for the point, if any.
    virtual void ContextMenu(GdkEvent*) {}
};

struct Shell : Pane {
    lvView* view = nullptr;
    GtkClipboard* clipboard = nullptr;
    int newWidth = 0, newHeight = 0;  // a size not yet handed on

    void Pump() override;
    const unsigned char* Pixels(int* width, int* height, int* stride) override {
        return view != nullptr ? lvViewPixels(view, width, height, stride) : nullptr;
    }
    int Cursor() override { return lvViewCursor(view); }
    bool Caret(GdkRectangle* at) override {
        return lvViewCaret(view, &at->x, &at->y, &at->width, &at->height) != 0;
    }
    bool OwnKey(const GdkEventKey& key) override;
    void ContextMenu(GdkEvent* event) override;
    GtkWidget* graphMenu = nullptr;  // "Graph Properties...", over a graph
};

gboolean OnTimer(gpointer data) {
    auto* p = static_cast<Pane*>(data);
    p->timer = 0;
    p->Pump();
    return G_SOURCE_REMOVE;
}

void ScheduleTimer(Pane* p, int delay) {
    if (p->timer != 0) g_source_remove(p->timer);
    p->timer = delay >= 0 ? g_timeout_add(guint(delay), OnTimer, p) : 0;
}

void ShowCursor(Pane* p) {
    int id = p->Cursor();
    GdkWindow* w = gtk_widget_get_window(p->area);
    if (id == p->cursorId || w == nullptr) return;
    p->cursorId = id;
    GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(w), CursorNameOf(id));
    gdk_window_set_cursor(w, c);
    if (c != nullptr) g_object_unref(c);
}

// The input method shows what is being composed and its candidates beside
// the caret; it is told when the caret moved. Without a caret it keeps the
// last place.
void TellCaret(Pane* p) {
    GdkRectangle at{};
    if (!p->Caret(&at)) return;
    if (at.x == p->caret.x && at.y == p->caret.y && at.width == p->caret.width && at.height == p->caret.height)
        return;
    p->caret = at;
    gtk_im_context_set_cursor_location(p->im, &at);
}

// Asks for the parts the library drew anew to be shown.
void QueueChanges(GtkWidget* area, const int32_t* rects, size_t n) {
    for (size_t i = 0; i < n; ++i)
        gtk_widget_queue_draw_area(area, rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]);
}

// Inside a call of the library (a message box or dialog of the report is
// open) it only asks to be called again.
void Shell::Pump() {
    if (busy > 0) {
        ScheduleTimer(this, 50);
        return;
    }
    ++busy;
    if (newWidth > 0) {
        lvViewResize(view, newWidth, newHeight);
        newWidth = newHeight = 0;
    }
    std::vector<ViewMessage> input;
    input.swap(pending);
    for (const ViewMessage& m : input) lvViewInput(view, m.message, m.wParam, m.lParam);
    int delay = lvViewRun(view);
    --busy;
    int32_t rects[4 * 64];
    QueueChanges(area, rects, lvViewTakeChanges(view, rects, 64));
    ShowCursor(this);
    TellCaret(this);
    char* copied = nullptr;
    if (lvViewTakeClipboard(view, &copied) != 0) {
        gtk_clipboard_set_text(clipboard, copied, -1);
        lvFreeText(copied);
    }
    ScheduleTimer(this, pending.empty() ? delay : 0);
}

void SendAndPump(Pane* p, const std::vector<ViewMessage>& messages) {
    if (messages.empty()) return;
    p->pending.insert(p->pending.end(), messages.begin(), messages.end());
    p->Pump();
}

// ---- Dialogs ------------------------------------------------------------------------

// A box at least as wide as its caption, with room beside it for the
// title bar's buttons, so that the window manager does not cut the caption
// (the box is otherwise as wide as its text and buttons make it). Never
// wider than the screen.
void KeepCaptionWhole(GtkWidget* box, const char* caption) {
    PangoLayout* layout = gtk_widget_create_pango_layout(box, caption);
    // Title bars use a bold face a little larger than the dialog's text.
    PangoFontDescription* font = pango_font_description_copy(
        pango_context_get_font_description(pango_layout_get_context(layout)));
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_font_description_set_size(font, pango_font_description_get_size(font) * 6 / 5);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    constexpr int kTitleBarButtons = 140;
    int wanted = width + kTitleBarButtons;
    GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(box));
    GdkWindow* shown = owner != nullptr ? gtk_widget_get_window(GTK_WIDGET(owner)) : nullptr;
    if (GdkMonitor* monitor = shown != nullptr ? gdk_display_get_monitor_at_window(gdk_window_get_display(shown), shown)
                                               : nullptr) {
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        if (area.width > 0) wanted = std::min(wanted, area.width);
    }
    gtk_widget_set_size_request(box, wanted, -1);
}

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
    KeepCaptionWhole(d, caption);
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
    s->Pump();  // what was typed before counts
    char message[2048];
    ++s->busy;
    int rc = lvViewSave(s->view, message, sizeof message);
    --s->busy;
    s->Pump();
    if (rc == 0) return true;
    ShowSaveError(s, message);
    return false;
}

// Saves the data of the graph clicked last (or the report's first graph)
// in the file the desktop's chooser names.
void SaveGraph(Shell* s) {
    if (s->busy > 0) return;
    s->Pump();
    char message[2048];
    ++s->busy;
    int rc = lvViewSaveGraph(s->view, message, sizeof message);
    --s->busy;
    s->Pump();
    if (rc == 0) return;
    std::fprintf(stderr, "lorvantine view: the graph's data was not saved: %s\n", message);
    GtkWidget* d = gtk_message_dialog_new(GTK_WINDOW(s->window), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_CLOSE, "The graph's data was not saved.");
    gtk_window_set_title(GTK_WINDOW(d), "Save Graph As");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", message);
    gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
}

// The property sheet of the graph the menu was opened over: a dialog of the
// report's, which the shell shows as its other dialogs.
void OnGraphProperties(GtkMenuItem*, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    if (s->busy > 0) return;
    s->Pump();
    char message[2048];
    ++s->busy;
    int rc = lvViewGraphProperties(s->view, message, sizeof message);
    --s->busy;
    s->Pump();
    if (rc != 0) std::fprintf(stderr, "lorvantine view: the graph's properties cannot be shown: %s\n", message);
}

void Shell::ContextMenu(GdkEvent* event) {
    if (lvViewGraphAt(view, int(event->button.x), int(event->button.y)) == 0) return;
    if (graphMenu == nullptr) {
        graphMenu = gtk_menu_new();
        GtkWidget* item = gtk_menu_item_new_with_mnemonic("Graph _Properties...");
        g_signal_connect(item, "activate", G_CALLBACK(OnGraphProperties), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(graphMenu), item);
        gtk_widget_show_all(graphMenu);
        gtk_menu_attach_to_widget(GTK_MENU(graphMenu), area, nullptr);
    }
    gtk_menu_popup_at_pointer(GTK_MENU(graphMenu), event);
}

// Prints the report after the print dialog.
void Print(Shell* s) {
    if (s->busy > 0) return;
    s->Pump();  // what was typed before counts
    ++s->busy;
    lvViewPrint(s->view);
    --s->busy;
    s->Pump();
}

// The report's open and save file dialogs: the desktop's file chooser with
// the report's types, folder and name, modal over the view's window.
int ChooseFile(void* context, const lvViewFileRequest* request, char* path, size_t capacity, int* filterIndex) {
    auto* s = static_cast<Shell*>(context);
    bool save = request->save != 0;
    const char* title = request->title != nullptr && request->title[0] != 0 ? request->title : save ? "Save As" : "Open";
    GtkWidget* d = gtk_file_chooser_dialog_new(title, s->window != nullptr ? GTK_WINDOW(s->window) : nullptr,
                                               save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                               "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open",
                                               GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, request->overwritePrompt != 0);
    std::vector<GtkFileFilter*> filters;
    for (const FileType& type : ParseFileTypes(request->filter)) {
        GtkFileFilter* f = MakeFileFilter(type);
        g_object_ref_sink(f);
        gtk_file_chooser_add_filter(chooser, f);
        filters.push_back(f);
    }
    if (!filters.empty()) {
        size_t first = request->filterIndex >= 1 && size_t(request->filterIndex) <= filters.size()
                           ? size_t(request->filterIndex) - 1
                           : 0;
        gtk_file_chooser_set_filter(chooser, filters[first]);
    }
    if (request->folder != nullptr && request->folder[0] != 0) {
        if (gchar* folder = g_filename_from_utf8(request->folder, -1, nullptr, nullptr, nullptr)) {
            gtk_file_chooser_set_current_folder(chooser, folder);
            g_free(folder);
        }
    }
    // The report's own lists (a save dialog's encodings) as the chooser's
    // choices, their items named by number, and its check boxes as the
    // chooser's boolean choices ("true" or "false").
    std::vector<std::vector<std::string>> itemIds(size_t(std::max(request->choiceCount, 0)));
    for (int i = 0; i < request->choiceCount; ++i) {
        const lvViewFileChoice& c = request->choices[i];
        if (c.count == 0) {
            const std::string id = "list" + std::to_string(i);
            gtk_file_chooser_add_choice(chooser, id.c_str(), c.label, nullptr, nullptr);
            gtk_file_chooser_set_choice(chooser, id.c_str(), c.selected == 1 ? "true" : "false");
            continue;
        }
        std::vector<std::string>& ids = itemIds[size_t(i)];
        for (int k = 0; k < c.count; ++k) ids.push_back(std::to_string(k));
        std::vector<const char*> idTexts, labels;
        for (int k = 0; k < c.count; ++k) {
            idTexts.push_back(ids[size_t(k)].c_str());
            labels.push_back(c.items[k]);
        }
        idTexts.push_back(nullptr);
        labels.push_back(nullptr);
        std::string id = "list" + std::to_string(i);
        gtk_file_chooser_add_choice(chooser, id.c_str(), c.label, idTexts.data(), labels.data());
        if (c.selected >= 0 && c.selected < c.count)
            gtk_file_chooser_set_choice(chooser, id.c_str(), ids[size_t(c.selected)].c_str());
    }
    std::string offered = OfferedName(request->name);
    if (save && !offered.empty()) gtk_file_chooser_set_current_name(chooser, offered.c_str());
    int chosen = 0;
    if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
        gchar* file = gtk_file_chooser_get_filename(chooser);
        gchar* utf8 = file != nullptr ? g_filename_to_utf8(file, -1, nullptr, nullptr, nullptr) : nullptr;
        std::string result = utf8 != nullptr ? utf8 : "";
        if (save && !result.empty()) result = WithExtension(result, request->extension);
        g_free(utf8);
        g_free(file);
        if (!result.empty() && result.size() < capacity) {
            std::copy(result.begin(), result.end(), path);
            path[result.size()] = 0;
            GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
            auto at = std::find(filters.begin(), filters.end(), filter);
            if (at != filters.end()) *filterIndex = int(at - filters.begin()) + 1;
            for (int i = 0; i < request->choiceCount; ++i) {
                const char* item = gtk_file_chooser_get_choice(chooser, ("list" + std::to_string(i)).c_str());
                if (item == nullptr) continue;
                request->choices[i].selected = request->choices[i].count == 0 ? (std::strcmp(item, "true") == 0 ? 1 : 0)
                                                                              : std::atoi(item);
            }
            chosen = 1;
        }
    }
    gtk_widget_destroy(d);
    for (GtkFileFilter* f : filters) g_object_unref(f);
    return chosen;
}

// The report's print dialog: the desktop's, with the printers of the print
// server and printing to a file; the choices the report takes (printer or
// file, pages, copies, collation, orientation, paper) go back to it.
int ChoosePrint(void* context, lvViewPrintChoice* choice) {
    auto* s = static_cast<Shell*>(context);
    GtkWidget* d = gtk_print_unix_dialog_new("Print", s->window != nullptr ? GTK_WINDOW(s->window) : nullptr);
    GtkPrintUnixDialog* dialog = GTK_PRINT_UNIX_DIALOG(d);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    // The report writes the document itself: copies and collation, the even
    // or odd pages, their order, scale and pages per sheet are its own, and
    // it writes PDF and PostScript.
    gtk_print_unix_dialog_set_manual_capabilities(
        dialog, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                     GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                                     GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_NUMBER_UP |
                                     GTK_PRINT_CAPABILITY_GENERATE_PDF | GTK_PRINT_CAPABILITY_GENERATE_PS));
    gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
    GtkPrintSettings* settings = gtk_print_settings_new();
    GtkPageSetup* setup = gtk_page_setup_new();
    FillPrintSettings(*choice, settings, setup);
    gtk_print_unix_dialog_set_settings(dialog, settings);
    gtk_print_unix_dialog_set_page_setup(dialog, setup);
    int chosen = 0;
    if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_OK) {
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        GtkPrintSettings* picked = gtk_print_unix_dialog_get_settings(dialog);
        chosen = ReadPrintChoice(picked, gtk_print_unix_dialog_get_page_setup(dialog),
                                 printer != nullptr ? gtk_printer_get_name(printer) : nullptr, choice)
                     ? 1
                     : 0;
        g_object_unref(picked);
    }
    gtk_widget_destroy(d);
    g_object_unref(settings);
    g_object_unref(setup);
    return chosen;
}

enum { kResponseDiscard = 1, kResponseSave = 2 };

// Whether the window may close: unsaved changes are saved, dropped or kept
// as the user says.
bool MayClose(Shell* s) {
    if (s->busy > 0) return false;
    s->Pump();
    ++s->busy;
    int pending = lvViewPendingChanges(s->view);
    --s->busy;
    s->Pump();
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

// Paints pixels the window system drew (32-bit ARGB rows) at the origin.
void PaintPixels(cairo_t* cr, const unsigned char* pixels, int w, int h, int stride) {
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, w, h, stride);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* p = static_cast<Pane*>(data);
    int w = 0, h = 0, stride = 0;
    const unsigned char* pixels = p->Pixels(&w, &h, &stride);
    if (pixels != nullptr) PaintPixels(cr, pixels, w, h, stride);
    return TRUE;
}

gboolean OnPointer(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* p = static_cast<Pane*>(data);
    if (event->type == GDK_BUTTON_PRESS) gtk_widget_grab_focus(p->area);
    SendAndPump(p, MapGdkEvent(*event));
    if (event->type == GDK_BUTTON_RELEASE && event->button.button == 3 && p->busy == 0) p->ContextMenu(event);
    return TRUE;
}

gboolean OnFocus(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* p = static_cast<Pane*>(data);
    if (event->focus_change.in)
        gtk_im_context_focus_in(p->im);
    else
        gtk_im_context_focus_out(p->im);
    SendAndPump(p, MapGdkEvent(*event));
    return FALSE;
}

void OnCommit(GtkIMContext*, const gchar* text, gpointer data) {
    auto* p = static_cast<Pane*>(data);
    if (p->collecting) {
        p->committed += text;
        return;
    }
    SendAndPump(p, MapCommittedText(text));
}

// The shell's own keys: Ctrl+S saves, Ctrl+G saves a graph's data ("Save
// Graph As"), Ctrl+P prints, Ctrl+W and Ctrl+Q close.
bool Shell::OwnKey(const GdkEventKey& key) {
    if ((key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) != GDK_CONTROL_MASK) return false;
    guint k = gdk_keyval_to_lower(key.keyval);
    if (k == GDK_KEY_s) {
        Save(this);
        return true;
    }
    if (k == GDK_KEY_p) {
        Print(this);
        return true;
    }
    if (k == GDK_KEY_g) {
        SaveGraph(this);
        return true;
    }
    if (k == GDK_KEY_w || k == GDK_KEY_q) {
        RequestClose(this);
        return true;
    }
    return false;
}

gboolean OnKey(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* p = static_cast<Pane*>(data);
    if (event->type == GDK_KEY_PRESS && p->OwnKey(event->key)) return TRUE;
    p->collecting = true;
    p->committed.clear();
    bool taken = gtk_im_context_filter_keypress(p->im, &event->key);
    p->collecting = false;
    std::vector<ViewMessage> messages;
    if (event->type == GDK_KEY_PRESS) {
        messages = MapKeyPress(event->key, taken && p->committed.empty());
        std::vector<ViewMessage> text = MapCommittedText(p->committed);
        messages.insert(messages.end(), text.begin(), text.end());
    } else {
        messages = MapGdkEvent(*event);
    }
    SendAndPump(p, messages);
    return TRUE;
}

void OnRealize(GtkWidget* widget, gpointer data) {
    auto* p = static_cast<Pane*>(data);
    gtk_im_context_set_client_window(p->im, gtk_widget_get_window(widget));
}

// The drawing area of a pane in its window, with its input method and the
// signals that carry input across.
void MakeArea(Pane* p) {
    p->area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(p->area, TRUE);
    gtk_widget_add_events(p->area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                       GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                       GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_LEAVE_NOTIFY_MASK);
    gtk_container_add(GTK_CONTAINER(p->window), p->area);
    p->im = gtk_im_multicontext_new();
    // The report draws no text being composed: the input method shows it in
    // a window of its own beside the caret (TellCaret).
    gtk_im_context_set_use_preedit(p->im, FALSE);
    g_signal_connect(p->im, "commit", G_CALLBACK(OnCommit), p);
    g_signal_connect(p->area, "realize", G_CALLBACK(OnRealize), p);
    g_signal_connect(p->area, "draw", G_CALLBACK(OnDraw), p);
    for (const char* signal : {"motion-notify-event", "button-press-event", "button-release-event", "scroll-event",
                               "leave-notify-event"})
        g_signal_connect(p->area, signal, G_CALLBACK(OnPointer), p);
    g_signal_connect(p->area, "key-press-event", G_CALLBACK(OnKey), p);
    g_signal_connect(p->area, "key-release-event", G_CALLBACK(OnKey), p);
    g_signal_connect(p->area, "focus-in-event", G_CALLBACK(OnFocus), p);
    g_signal_connect(p->area, "focus-out-event", G_CALLBACK(OnFocus), p);
}

// ---- The report's dialogs -------------------------------------------------------------

// A modal dialog of the report in a desktop window of its own, over the
// view's window, until the dialog ends.
struct DialogPane : Pane {
    lvViewDialog* dialog = nullptr;
    Shell* owner = nullptr;
    GMainLoop* loop = nullptr;
    bool ended = false;
    int width = 0, height = 0;
    // The popup the dialog shows over itself (an open drop-down list), in a
    // window of its own at its place relative to the dialog's.
    GtkWidget* popup = nullptr;
    GtkWidget* popupArea = nullptr;
    int popupX = 0, popupY = 0;

    void Pump() override;
    void ShowPopup();
    const unsigned char* Pixels(int* w, int* h, int* stride) override {
        return lvViewDialogPixels(dialog, w, h, stride);
    }
    int Cursor() override { return lvViewDialogCursor(dialog); }
    bool Caret(GdkRectangle* at) override {
        return lvViewDialogCaret(dialog, &at->x, &at->y, &at->width, &at->height) != 0;
    }
};

void DialogPane::Pump() {
    if (busy > 0 || ended) {
        if (!ended) ScheduleTimer(this, 50);
        return;
    }
    ++busy;
    std::vector<ViewMessage> input;
    input.swap(pending);
    for (const ViewMessage& m : input) lvViewDialogInput(dialog, m.message, m.wParam, m.lParam);
    int delay = lvViewDialogRun(dialog);
    --busy;
    int w = 0, h = 0;
    lvViewDialogSize(dialog, &w, &h);
    if (w != width || h != height) {
        width = w, height = h;
        gtk_widget_set_size_request(area, w, h);
    }
    int32_t rects[4 * 64];
    QueueChanges(area, rects, lvViewDialogTakeChanges(dialog, rects, 64));
    // The report's window beneath shows what changed in it meanwhile.
    if (owner->view != nullptr && owner->area != nullptr)
        QueueChanges(owner->area, rects, lvViewTakeChanges(owner->view, rects, 64));
    ShowCursor(this);
    TellCaret(this);
    ShowPopup();
    if (delay == -2) {
        ended = true;
        g_main_loop_quit(loop);
        return;
    }
    ScheduleTimer(this, pending.empty() ? delay : 0);
}

gboolean OnPopupDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* p = static_cast<DialogPane*>(data);
    int w = 0, h = 0, stride = 0;
    const unsigned char* pixels = lvViewDialogPopupPixels(p->dialog, &w, &h, &stride);
    if (pixels != nullptr) PaintPixels(cr, pixels, w, h, stride);
    return TRUE;
}

// Pointer input on the popup goes to the dialog at the dialog's
// coordinates, where the window system has the popup.
gboolean OnPopupPointer(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* p = static_cast<DialogPane*>(data);
    std::vector<ViewMessage> messages = MapGdkEvent(*event);
    std::erase_if(messages, [](const ViewMessage& m) { return m.message == WM_MOUSELEAVE; });
    for (ViewMessage& m : messages) {
        int x = int16_t(LOWORD(m.lParam)) + p->popupX, y = int16_t(HIWORD(m.lParam)) + p->popupY;
        m.lParam = MAKELPARAM(WORD(x), WORD(y));
    }
    SendAndPump(p, messages);
    return TRUE;
}

void DialogPane::ShowPopup() {
    int x = 0, y = 0, w = 0, h = 0;
    int state = lvViewDialogPopup(dialog, &x, &y, &w, &h);
    if (state <= 0) {
        if (popup != nullptr && gtk_widget_get_visible(popup)) gtk_widget_hide(popup);
        return;
    }
    if (popup == nullptr) {
        popup = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_transient_for(GTK_WINDOW(popup), GTK_WINDOW(window));
        // A group of its own: the modal dialog's grab would keep the
        // pointer from it.
        GtkWindowGroup* group = gtk_window_group_new();
        gtk_window_group_add_window(group, GTK_WINDOW(popup));
        g_object_unref(group);
        gtk_window_set_type_hint(GTK_WINDOW(popup), GDK_WINDOW_TYPE_HINT_COMBO);
        popupArea = gtk_drawing_area_new();
        gtk_widget_add_events(popupArea, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                              GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
        gtk_container_add(GTK_CONTAINER(popup), popupArea);
        g_signal_connect(popupArea, "draw", G_CALLBACK(OnPopupDraw), this);
        for (const char* signal : {"motion-notify-event", "button-press-event", "button-release-event", "scroll-event"})
            g_signal_connect(popupArea, signal, G_CALLBACK(OnPopupPointer), this);
    }
    popupX = x, popupY = y;
    int ox = 0, oy = 0;
    if (GdkWindow* own = gtk_widget_get_window(area)) gdk_window_get_origin(own, &ox, &oy);
    gtk_widget_set_size_request(popupArea, w, h);
    gtk_window_resize(GTK_WINDOW(popup), w, h);
    gtk_window_move(GTK_WINDOW(popup), ox + x, oy + y);
    if (!gtk_widget_get_visible(popup)) gtk_widget_show_all(popup);
    if (state == 2) gtk_widget_queue_draw(popupArea);
}

gboolean OnDialogDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* p = static_cast<DialogPane*>(data);
    // As the dialog's close button: IDCANCEL.
    if (p->busy == 0) lvViewDialogClose(p->dialog);
    p->Pump();
    return TRUE;
}

void RunDialog(void* context, lvViewDialog* dialog) {
    auto* s = static_cast<Shell*>(context);
    DialogPane p;
    p.dialog = dialog;
    p.owner = s;
    p.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(p.window), lvViewDialogTitle(dialog));
    gtk_window_set_modal(GTK_WINDOW(p.window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(p.window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(p.window), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (s->window != nullptr) {
        gtk_window_set_transient_for(GTK_WINDOW(p.window), GTK_WINDOW(s->window));
        gtk_window_set_position(GTK_WINDOW(p.window), GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_position(GTK_WINDOW(p.window), GTK_WIN_POS_CENTER);
    }
    MakeArea(&p);
    lvViewDialogSize(dialog, &p.width, &p.height);
    gtk_widget_set_size_request(p.area, p.width, p.height);
    g_signal_connect(p.window, "delete-event", G_CALLBACK(OnDialogDelete), &p);
    p.loop = g_main_loop_new(nullptr, FALSE);
    gtk_widget_show_all(p.window);
    gtk_widget_grab_focus(p.area);
    p.Pump();
    if (!p.ended) g_main_loop_run(p.loop);
    if (p.timer != 0) g_source_remove(p.timer);
    g_signal_handlers_disconnect_by_data(p.im, &p);
    if (p.popup != nullptr) gtk_widget_destroy(p.popup);
    gtk_widget_destroy(p.window);
    g_object_unref(p.im);
    g_main_loop_unref(p.loop);
}

void OnSize(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto* s = static_cast<Shell*>(data);
    s->newWidth = std::max(allocation->width, 1);
    s->newHeight = std::max(allocation->height, 1);
    s->Pump();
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

void ShowOpeningDialogs() {
    // The dialogs and boxes shown while the view opens have no window to
    // stand over yet.
    static Shell opening;
    lvViewSetPrompt(nullptr, OnPrompt, &opening);
    lvViewSetDialogRunner(nullptr, RunDialog, &opening);
}

void RunViewWindow(lvView* view, const std::string& title, int width, int height) {
    Shell s;
    s.view = view;
    lvViewSetPrompt(view, OnPrompt, &s);
    lvViewSetDialogRunner(view, RunDialog, &s);
    lvViewSetFileChooser(view, ChooseFile, &s);
    lvViewSetPrintChooser(view, ChoosePrint, &s);
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(s.window), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(s.window), width, height);
    MakeArea(&s);
    g_signal_connect(s.area, "size-allocate", G_CALLBACK(OnSize), &s);
    g_signal_connect(s.window, "delete-event", G_CALLBACK(OnDelete), &s);
    g_signal_connect(s.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    s.clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    g_signal_connect(s.clipboard, "owner-change", G_CALLBACK(OnClipboardOwner), &s);
    gtk_clipboard_request_text(s.clipboard, OnClipboardText, &s);
    gtk_widget_show_all(s.window);
    gtk_widget_grab_focus(s.area);
    s.Pump();
    gtk_main();
    if (s.timer != 0) g_source_remove(s.timer);
    g_signal_handlers_disconnect_by_data(s.clipboard, &s);
    g_object_unref(s.im);
    lvViewSetPrompt(view, nullptr, nullptr);
    lvViewSetDialogRunner(view, nullptr, nullptr);
    lvViewSetFileChooser(view, nullptr, nullptr);
    lvViewSetPrintChooser(view, nullptr, nullptr);
}

}  // namespace lvcli
