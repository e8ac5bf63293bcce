/*
 * Lends the print queues to a report's print manager for the length of one job. PrintOnPaper
 * installs the service, runs the job, then takes the service back and turns a refusal into the
 * report's message text.
 */
#include "host/print_paper.h"

#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/notify.h"
#include "definition/lorvantine.h"
#include "host/print_queue.h"
#include "paint/print_manager.h"
#include "platform/shr/text16.h"

namespace {

class QueuePaper : public PaperService {
public:
    std::string QueueFor(LXInstance* instance, std::string* why) override { return PrintQueueFor(instance, why); }
    bool Send(const std::string& queue, const std::string& file, const std::string& title,
              std::string* why) override {
        return SendToPrintQueue(queue, file, title, why);
    }
};

PrintManager* ManagerOf(LXInstance* instance) {
    return instance != nullptr && instance->root != nullptr ? instance->root->printManager : nullptr;
}

}  // namespace

int PrintOnPaper(LXInstance* instance, const std::function<int(LXInstance*)>& job) {
    PrintManager* manager = ManagerOf(instance);
    // Without a print manager the job still runs, just with no queue service.
    if (manager == nullptr) return job(instance);
    QueuePaper paper;
    manager->SetPaperService(&paper);
    int rc = job(instance);
    // A report destroyed by a handler of the job took its manager along.
    if (!IsLiveInstance(instance) || ManagerOf(instance) != manager) return rc;
    // The service lives on this function's stack, so a manager that survives the job must not keep
    // its address.
    manager->SetPaperService(nullptr);
    if (rc != 0 && !manager->DestinationRefusal().empty()) {
        SetEventText(instance, text16::FromUtf8(manager->DestinationRefusal()).c_str());
    }
    return rc;
}
