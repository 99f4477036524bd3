#include "app/gtk/executable/later_start.h"

#include <gio/gio.h>

#include "app/gtk/executable/one_instance.h"
#include "build_config.h"

namespace kova::gtk {
namespace {

// An application that is only ever a later start: it never owns the name, and its requests
// carry the startup-notification id and the token this start was launched with.
struct KovaRequest {
  GApplication parent;
  // The caller's, for as long as the request lives.
  const std::string* start_token;
};
struct KovaRequestClass {
  GApplicationClass parent_class;
};
G_DEFINE_TYPE(KovaRequest, kova_request, G_TYPE_APPLICATION)

void kova_request_add_platform_data(GApplication* application, GVariantBuilder* builder) {
  G_APPLICATION_CLASS(kova_request_parent_class)->add_platform_data(application, builder);
  add_request_data(builder, *reinterpret_cast<KovaRequest*>(application)->start_token);
}

void kova_request_class_init(KovaRequestClass* type) {
  G_APPLICATION_CLASS(type)->add_platform_data = kova_request_add_platform_data;
}

void kova_request_init(KovaRequest*) {}

}  // namespace

HandOver hand_to_running_launcher(const LaunchOptions& launch, const std::string& start_token) {
  auto* request = G_APPLICATION(g_object_new(kova_request_get_type(), "application-id", KOVA_APP_ID,
                                             "flags", G_APPLICATION_IS_LAUNCHER, nullptr));
  reinterpret_cast<KovaRequest*>(request)->start_token = &start_token;
  const Registration registration = register_within(request, kRunningLauncherWait);
  if (registration == Registration::kDone) hand_over(request, launch);
  g_object_unref(request);
  switch (registration) {
    case Registration::kDone:
      return HandOver::kDone;
    case Registration::kGivenUp:
      return HandOver::kNoAnswer;
    case Registration::kFailed:
      break;
  }
  return HandOver::kNoLauncher;
}

}  // namespace kova::gtk
