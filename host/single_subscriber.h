// SPDX-License-Identifier: MIT
// An announcement with at most one listener, for the process-wide events of
// host/ (screen_events.h, idle_wait.h): the side that announces and the side
// that listens know only the event, not each other.
#pragma once

namespace host {

template <typename... Args>
class SingleSubscriber {
 public:
  // The context is handed back to the handler unchanged, after the
  // announcement's own arguments.
  using Handler = void (*)(void* context, Args... args);

  // A new subscriber replaces the old; nullptr removes it.
  void Set(Handler handler, void* context) {
    handler_ = handler;
    context_ = context;
  }
  // Removes the subscriber if it is still this one (its object goes away).
  void Cancel(Handler handler, void* context) {
    if (handler_ == handler && context_ == context) Set(nullptr, nullptr);
  }
  // Calls the subscriber, if any.
  void Announce(Args... args) const {
    if (handler_ != nullptr) handler_(context_, args...);
  }

 private:
  Handler handler_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace host
