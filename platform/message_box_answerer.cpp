// The message-box test hook, one for both backends.
#include <atomic>

#include "platform/dialog.h"

namespace Tsumiki::Platform {

namespace {
std::atomic<MessageBoxAnswerer> messageBoxAnswerer{nullptr};
}  // namespace

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { messageBoxAnswerer.store(answerer); }

MessageBoxAnswerer GetMessageBoxAnswerer() { return messageBoxAnswerer.load(); }

}  // namespace Tsumiki::Platform
