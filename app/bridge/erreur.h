#pragma once

#include <QString>

#include <stdexcept>

namespace sorvane {

// The failure of an analysis. Its text is already worded for the user and is
// shown as it is, line breaks included.
class ErreurAnalyse : public std::runtime_error {
 public:
  explicit ErreurAnalyse(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const noexcept { return message_; }

 private:
  QString message_;
};

}  // namespace sorvane
