#include "cleaning/travaux_demarrage.h"

#include <utility>

namespace sorvane {

ListeDemarrageThread::ListeDemarrageThread(std::function<std::vector<ApplicationDemarrage>()> lister)
    : lister_(std::move(lister)) {}

void ListeDemarrageThread::run() {
  emit termine(lister_ ? lister_() : std::vector<ApplicationDemarrage>{});
}

}  // namespace sorvane
