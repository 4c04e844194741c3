#pragma once

#include "bridge/rapport.h"

#include <QFrame>

// One finding in the findings area. For now it says what was found, why and
// the technical line; the advice, the place to act and the fix button come
// with the fix handlers.
class CarteConstat : public QFrame {
  Q_OBJECT

 public:
  explicit CarteConstat(const Constat& constat, QWidget* parent = nullptr);

  const Constat& constat() const { return constat_; }

 private:
  Constat constat_;
};
