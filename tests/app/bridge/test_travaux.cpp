// The registry of workers on plain threads: what it keeps, what it deletes and
// when, apart from any engine.

#include "bridge/travaux.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace sorvane {
namespace {

using namespace std::chrono_literals;

bool attendre(const std::function<bool()>& condition, int ms = 10'000) {
  const QDeadlineTimer limite(ms);
  while (!condition() && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

TEST(Travaux, UnTravailleurGardeDeuxFoisNEstRetireQuUneFois) {
  std::atomic<bool> partir{false};
  QPointer<QThread> travail = QThread::create([&] {
    while (!partir) QThread::msleep(5);
  });
  garder_en_vie(travail);
  garder_en_vie(travail);
  garder_en_vie(nullptr);
  EXPECT_EQ(travaux_en_cours(), 1u);
  travail->start();
  partir = true;
  EXPECT_TRUE(attendre([&] { return travail.isNull(); }));
  EXPECT_EQ(travaux_en_cours(), 0u);
}

// Quitting must never destroy a thread that still runs: Qt aborts the program
// on that. One that stops when asked is deleted at once; one that does not is
// kept, and goes once it has ended on its own.
TEST(Travaux, ArreterNeDetruitQueCeuxQuiOntFini) {
  std::atomic<bool> lache{false};
  QPointer<QThread> docile = QThread::create([] {
    while (!QThread::currentThread()->isInterruptionRequested()) QThread::msleep(5);
  });
  QPointer<QThread> tetu = QThread::create([&] {
    while (!lache) QThread::msleep(5);
  });
  int livres = 0;
  QObject fenetre;
  QObject::connect(tetu, &QThread::finished, &fenetre, [&] { ++livres; });
  for (QThread* t : {docile.data(), tetu.data()}) {
    garder_en_vie(t);
    t->start();
  }

  EXPECT_FALSE(arreter_travaux(200ms));
  EXPECT_TRUE(docile.isNull());
  ASSERT_FALSE(tetu.isNull());
  EXPECT_TRUE(tetu->isRunning());
  EXPECT_EQ(travaux_en_cours(), 1u);

  lache = true;
  EXPECT_TRUE(attendre([&] { return tetu.isNull(); }));
  EXPECT_EQ(travaux_en_cours(), 0u);
  EXPECT_EQ(livres, 0) << "a stopped worker is cut off from its window";
  EXPECT_TRUE(arreter_travaux(0ms));
}

}  // namespace
}  // namespace sorvane
