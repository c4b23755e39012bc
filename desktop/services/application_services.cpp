#include "services/application_services.h"

namespace {
// The one application object of the process; owned by main (or a test).
ApplicationServices* g_application_services = nullptr;
}  // namespace

ApplicationServices* application_services() { return g_application_services; }

void install_application_services(ApplicationServices* services) { g_application_services = services; }
