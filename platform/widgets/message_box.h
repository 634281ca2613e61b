#pragma once

#include "platform/os/message_service.h"

class QMessageBox;

namespace widgets {

// The message service that shows real boxes: modal QMessageBoxes owned by
// the active window (no owner when none is active). Constructing it makes
// it the current service; destroying it puts back the previous one.
class MessageBoxService : public os::MessageService {
  public:
    MessageBoxService();
    ~MessageBoxService() override;

    os::MessageResult show(const os::MessageRequest& request) override;

    // The box for a request, not yet shown (for tests of its looks).
    static QMessageBox* createBox(const os::MessageRequest& request);

  private:
    os::ScopedMessageService scope_;
};

}  // namespace widgets
