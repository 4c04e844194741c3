#pragma once

#include "cleaning/demarrage.h"

#include <QThread>

#include <functional>
#include <vector>

namespace sorvane {

// Lists the autostart entries away from the interface: a session can hold
// thousands of them, each a file to read. Hands the list over once, through
// `termine`, queued to the interface thread. Register it with garder_en_vie
// before starting it and cut it off with detacher when its window closes.
class ListeDemarrageThread : public QThread {
  Q_OBJECT

 public:
  explicit ListeDemarrageThread(std::function<std::vector<ApplicationDemarrage>()> lister = lister_demarrage);

 signals:
  void termine(const std::vector<ApplicationDemarrage>& applications);

 protected:
  void run() override;

 private:
  std::function<std::vector<ApplicationDemarrage>()> lister_;
};

}  // namespace sorvane
