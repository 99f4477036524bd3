#pragma once

#include <gtk/gtk.h>

namespace kova::gtk {

/// Styles `widget` alone with `css_text`, over the theme.
inline void add_css(GtkWidget* widget, const char* css_text) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, css_text, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace kova::gtk
