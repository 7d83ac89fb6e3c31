#include "app/terminate_requests.h"

#include <QMetaObject>

namespace corvantis {

void TerminateRequests::Post() {
  // Thread-safe: queued to the thread this object lives in.
  QMetaObject::invokeMethod(this, &TerminateRequests::Deliver, Qt::QueuedConnection);
}

void TerminateRequests::Deliver() {
  ++count_;
  emit Requested(count_);
}

}  // namespace corvantis
