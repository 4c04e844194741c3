#pragma once

#include "cleaning/nettoyage.h"

#include <QThread>

#include <functional>
#include <vector>

namespace sorvane {

// The slow work of the free-space window, each on a thread of its own so that
// the window stays alive while it runs. Each does one thing and hands its
// result over once, through `termine`, queued to the interface thread; none
// touches a widget. Register each with garder_en_vie before starting it and
// cut it off with detacher when the window closes.

// What the window's workers run; the tests put their own in place.
struct OperationsNettoyage {
  std::function<EstimationNettoyage()> estimer = estimer_nettoyage_automatique;
  std::function<ResultatNettoyage(const EstimationNettoyage&)> nettoyer = nettoyage_automatique;
  std::function<std::vector<ElementVolumineux>(int limite)> analyser = analyser_gros_elements;
  std::function<ResultatNettoyage(const std::vector<ElementVolumineux>&)> envoyer = supprimer_elements;
};

// What the automatic clean would free, and what the trashes hold.
class EstimationAutoThread : public QThread {
  Q_OBJECT

 public:
  explicit EstimationAutoThread(std::function<EstimationNettoyage()> estimer = estimer_nettoyage_automatique);

 signals:
  void termine(const EstimationNettoyage& estimation);

 protected:
  void run() override;

 private:
  std::function<EstimationNettoyage()> estimer_;
};

// The largest items of the personal folders, largest first.
class AnalyseElementsThread : public QThread {
  Q_OBJECT

 public:
  explicit AnalyseElementsThread(
      std::function<std::vector<ElementVolumineux>(int)> analyser = analyser_gros_elements);

 signals:
  void termine(const std::vector<ElementVolumineux>& elements);

 protected:
  void run() override;

 private:
  std::function<std::vector<ElementVolumineux>(int)> analyser_;
};

// The automatic clean: the temporary files, and what the user confirmed of
// the trashes.
class NettoyageAutoThread : public QThread {
  Q_OBJECT

 public:
  explicit NettoyageAutoThread(
      EstimationNettoyage confirmee,
      std::function<ResultatNettoyage(const EstimationNettoyage&)> nettoyer = nettoyage_automatique);

 signals:
  void termine(const ResultatNettoyage& resultat);

 protected:
  void run() override;

 private:
  EstimationNettoyage confirmee_;
  std::function<ResultatNettoyage(const EstimationNettoyage&)> nettoyer_;
};

// The items the user chose and confirmed, moved to the trash.
class EnvoiCorbeilleThread : public QThread {
  Q_OBJECT

 public:
  explicit EnvoiCorbeilleThread(
      std::vector<ElementVolumineux> elements,
      std::function<ResultatNettoyage(const std::vector<ElementVolumineux>&)> envoyer = supprimer_elements);

 signals:
  void termine(const ResultatNettoyage& resultat);

 protected:
  void run() override;

 private:
  std::vector<ElementVolumineux> elements_;
  std::function<ResultatNettoyage(const std::vector<ElementVolumineux>&)> envoyer_;
};

}  // namespace sorvane
