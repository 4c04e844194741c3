// The free-space window's workers hand their result over once, to the
// interface thread, whatever its type.

#include "bridge/travaux.h"
#include "cleaning/travaux_nettoyage.h"
#include "environnement_nettoyage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace sorvane {
namespace {

// Starts the worker as the window does, then runs the event loop until it has
// left the registry; returns what its `termine` brought, and on which thread.
template <typename Thread, typename Valeur>
std::vector<std::pair<Valeur, bool>> livrer(Thread* thread) {
  std::vector<std::pair<Valeur, bool>> recus;
  QObject recepteur;
  QObject::connect(thread, &Thread::termine, &recepteur, [&recus](const Valeur& valeur) {
    recus.emplace_back(valeur, QThread::currentThread() == QCoreApplication::instance()->thread());
  });
  garder_en_vie(thread);
  thread->start();
  const QDeadlineTimer limite(10000);
  while (travaux_en_cours() > 0 && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::processEvents();
  return recus;
}

TEST(TravauxNettoyage, ChacunLivreSonResultatUneFoisAuFilDeLInterface) {
  const std::vector<ElementVolumineux> elements = {{"/h/Videos/film.mkv", 3000, false}, {"/h/Documents/x", 5, true}};
  const ResultatNettoyage nettoyage{3, 4096, 1};
  auto recus_par_envoi = std::make_shared<std::vector<ElementVolumineux>>();

  EstimationNettoyage estimation{350, 2, 4096, 1, {}};
  estimation.corbeille.push_back({"/h/.local/share/Trash", "film.mkv", "/h/Videos/film.mkv", 4096, false, 1, 2});
  EXPECT_EQ((livrer<EstimationAutoThread, EstimationNettoyage>(
                new EstimationAutoThread([&estimation] { return estimation; }))),
            (std::vector<std::pair<EstimationNettoyage, bool>>{{estimation, true}}));
  EXPECT_EQ((livrer<AnalyseElementsThread, std::vector<ElementVolumineux>>(
                new AnalyseElementsThread([&elements](int limite) {
                  EXPECT_EQ(limite, LIMITE_GROS_ELEMENTS);
                  return elements;
                }))),
            (std::vector<std::pair<std::vector<ElementVolumineux>, bool>>{{elements, true}}));
  // The clean empties what the estimate listed, and only that.
  auto confirmee = std::make_shared<EstimationNettoyage>();
  EXPECT_EQ((livrer<NettoyageAutoThread, ResultatNettoyage>(
                new NettoyageAutoThread(estimation, [&, confirmee](const EstimationNettoyage& e) {
                  *confirmee = e;
                  return nettoyage;
                }))),
            (std::vector<std::pair<ResultatNettoyage, bool>>{{nettoyage, true}}));
  EXPECT_EQ(*confirmee, estimation);
  EXPECT_EQ((livrer<EnvoiCorbeilleThread, ResultatNettoyage>(
                new EnvoiCorbeilleThread(elements, [recus_par_envoi](const std::vector<ElementVolumineux>& choisis) {
                  *recus_par_envoi = choisis;
                  return ResultatNettoyage{2, 3005, 0};
                }))),
            (std::vector<std::pair<ResultatNettoyage, bool>>{{{2, 3005, 0}, true}}));
  EXPECT_EQ(*recus_par_envoi, elements);
}

}  // namespace
}  // namespace sorvane
