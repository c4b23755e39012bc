/*
 * Keeps a single non-owning pointer through which callers reach the registered main frame.
 */
#include "platform/frame_services.h"

namespace {

CFrameServices* g_frameServices = nullptr;

}  // namespace

CFrameServices* frame_services() { return g_frameServices; }

void set_frame_services(CFrameServices* services) { g_frameServices = services; }
