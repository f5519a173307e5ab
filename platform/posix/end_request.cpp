#include "platform/end_request.h"

#include "platform/posix/end_signals.h"

namespace Tsumiki::Platform {

EndRequestHold::EndRequestHold() { Posix::AcquireSignalHold(); }

// The holder answers what came during the hold; nothing is delivered later.
EndRequestHold::~EndRequestHold() { Posix::ReleaseSignalHold(); }

bool IsEndRequested() { return Posix::EndRequested(); }

}  // namespace Tsumiki::Platform
