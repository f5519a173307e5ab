#include "platform/end_request.h"

namespace Tsumiki::Platform {

// A GUI program without a console gets no Ctrl-C or close event, and the
// session's end reaches its windows, not this seam: nothing to hold.
EndRequestHold::EndRequestHold() {}

EndRequestHold::~EndRequestHold() {}

bool IsEndRequested() { return false; }

}  // namespace Tsumiki::Platform
